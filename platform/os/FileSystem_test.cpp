/*
 * Checks the file system service against real files in a scratch folder, looking at both the
 * results and what is left on disk. Test bodies build their names with folder.File, call through
 * the fixture's fs reference and compare failures as errno numbers taken from ErrnoOf, so a call
 * that fails for a different reason still fails the test. Two cases install a TFaultFileSystem for
 * a scope. Those must call FileSystem() afresh, because fs was bound before the replacement was
 * installed.
 */
#include "platform/os/FileSystem.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/Exception.h"
#include "testing/FaultFileSystem.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

using testing::TFaultFileSystem;
using testing::TFileOp;
using testing::TFileSystemOverride;
using testing::TScratchFolder;

// GoogleTest builds a new fixture for each test, so files made by one test are not part of the
// next one's folder object.
class FileSystemTest : public ::testing::Test {
protected:
  // The unnamed stream is destroyed at the end of the statement, so the bytes are handed to the
  // system before the next line of a test runs. Existing contents are replaced.
  void WriteText(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  // A file that cannot be opened also reads as an empty string, so an empty result does not prove
  // that the file exists.
  std::string ReadText(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  // Runs the call and answers the errno of the EOSError it raised (0 when it raised nothing).
  template <typename Call>
  int ErrnoOf(Call call) {
    // Only EOSError is turned into a number; another exception type escapes and fails the test.
    // Since success answers 0, expecting a nonzero errno also proves that the call raised.
    try {
      call();
    } catch (const EOSError& e) {
      return e.ErrorCode;
    }
    return 0;
  }

  TScratchFolder folder;
  // Bound once when the fixture is constructed, so it keeps naming the same object even while a
  // TFileSystemOverride is in force.
  TFileSystem& fs = FileSystem();
};

TEST_F(FileSystemTest, SameFileSeesThroughSpellingsAndLinks) {
  const std::string a = folder.File("a");
  WriteText(a, "x");
  // The same contents as "a", so a comparison by contents instead of identity would be caught
  // below.
  WriteText(folder.File("b"), "x");
  ASSERT_EQ(::link(a.c_str(), folder.File("hard").c_str()), 0);
  EXPECT_TRUE(fs.SameFile(a, a));
  EXPECT_TRUE(fs.SameFile(a, folder.Path() + "/./a"));
  EXPECT_TRUE(fs.SameFile(a, folder.File("hard")));
  EXPECT_FALSE(fs.SameFile(a, folder.File("b")));
  EXPECT_FALSE(fs.SameFile(a, folder.File("missing")));
  // Two equal strings are still not the same file when nothing exists under the name.
  EXPECT_FALSE(fs.SameFile(folder.File("missing"), folder.File("missing")));
}

// One file keeps one canonical name however its folder is reached; the name itself is kept as
// written, so another letter case names another file.
TEST_F(FileSystemTest, CanonicalFileNameResolvesTheFolderAndKeepsTheName) {
  ASSERT_EQ(::mkdir(folder.File("sub").c_str(), 0700), 0);
  ASSERT_EQ(::symlink(folder.File("sub").c_str(), folder.File("link").c_str()), 0);
  // The file db.orv is never created, only its folder is, so a canonical name must be available
  // before the file exists.
  const std::string real = fs.CanonicalFileName(folder.File("sub/db.orv"));
  // "/sub/db.orv" is 11 characters long. Only the tail is compared, because the scratch folder's
  // own path may itself be changed by resolving links.
  EXPECT_EQ(real.substr(real.size() - 11), "/sub/db.orv");
  EXPECT_EQ(real.front(), '/');
  EXPECT_EQ(fs.CanonicalFileName(folder.File("link/db.orv")), real);
  EXPECT_EQ(fs.CanonicalFileName(folder.Path() + "/./sub/../sub/db.orv"), real);
  EXPECT_NE(fs.CanonicalFileName(folder.File("sub/DB.orv")), real);
  // The folder "missing" does not exist, yet the ".." after it must cancel it rather than make the
  // call fail.
  EXPECT_EQ(fs.CanonicalFileName(folder.File("missing/../sub/x")),
            fs.CanonicalFileName(folder.File("sub/x")));
  // With no folder to resolve, the call still answers a name ending as written instead of raising.
  const std::string noFolder = fs.CanonicalFileName(folder.File("none/db.orv"));
  EXPECT_EQ(noFolder.substr(noFolder.size() - 12), "/none/db.orv");
}

TEST_F(FileSystemTest, CreatedFileReadsWritesAtPositionsAndResizes) {
  auto file = fs.CreateFile(folder.File("a.bin"), false);
  EXPECT_EQ(file->GetMode(), fmCreate);
  EXPECT_EQ(file->Write("hello world", 11), 11);
  EXPECT_EQ(file->GetSize(), 11);
  EXPECT_EQ(file->Seek(0, TSeekOrigin::soCurrent), 11);

  // Positioned transfers leave the file position alone.
  EXPECT_EQ(file->WriteAt("J", 1, 0), 1);
  char buf[16] = {};
  // Sixteen bytes are asked for at offset 6, but only 11 - 6 = 5 are there; the short count is the
  // answer, not an error.
  EXPECT_EQ(file->ReadAt(buf, 16, 6), 5);
  EXPECT_EQ(std::string(buf, 5), "world");
  EXPECT_EQ(file->Seek(0, TSeekOrigin::soCurrent), 11);

  // Five back from the end of 11 bytes is offset 6, the "w" of "world". Reading 3 moves to 9,
  // which leaves the 2 bytes that the next read gets.
  EXPECT_EQ(file->Seek(-5, TSeekOrigin::soEnd), 6);
  EXPECT_EQ(file->Read(buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "wor");
  EXPECT_EQ(file->Read(buf, 16), 2);  // short only at the end
  EXPECT_EQ(file->Read(buf, 16), 0);
  // A negative count transfers nothing and does not raise.
  EXPECT_EQ(file->Read(buf, -1), 0);

  // Extension reads as zeros; the position stays where it was.
  file->SetSize(14);
  // The size is now 14, so 4 bytes remain from offset 10: the old "d" and three added zeros.
  EXPECT_EQ(file->ReadAt(buf, 16, 10), 4);
  EXPECT_EQ(std::string(buf, 4), std::string("d\0\0\0", 4));
  file->SetSize(5);
  EXPECT_EQ(file->GetSize(), 5);
  // Position 11 now lies beyond the 5 bytes left; shrinking does not pull it back.
  EXPECT_EQ(file->Seek(0, TSeekOrigin::soCurrent), 11);
  file->Flush();
  file->Close();
  EXPECT_FALSE(file->IsOpen());
  // The "J" written at offset 0 and the cut to 5 bytes together turn "hello world" into this.
  EXPECT_EQ(ReadText(folder.File("a.bin")), "Jello");
}

TEST_F(FileSystemTest, InvalidPositionsAndClosedFilesRaise) {
  auto file = fs.CreateFile(folder.File("a.bin"), false);
  char byte = 0;
  EXPECT_EQ(ErrnoOf([&] { file->Seek(-1, TSeekOrigin::soBeginning); }), EINVAL);
  EXPECT_EQ(ErrnoOf([&] { file->ReadAt(&byte, 1, -1); }), EINVAL);
  // The offset itself is valid, but one byte more would pass the largest 64-bit position, so the
  // error is about size and not EINVAL.
  EXPECT_EQ(ErrnoOf([&] { file->WriteAt(&byte, 1, INT64_MAX); }), EFBIG);
  EXPECT_EQ(ErrnoOf([&] { file->SetSize(-1); }), EINVAL);
  file->Close();
  EXPECT_EQ(ErrnoOf([&] { file->Read(&byte, 1); }), EBADF);
  EXPECT_EQ(ErrnoOf([&] { file->Write(&byte, 1); }), EBADF);
  EXPECT_EQ(ErrnoOf([&] { file->GetSize(); }), EBADF);
  // A second Close raises like the other calls on a closed file, so it is not a harmless repeat.
  EXPECT_EQ(ErrnoOf([&] { file->Close(); }), EBADF);
}

TEST_F(FileSystemTest, CreateReplacesAnExistingFile) {
  WriteText(folder.File("a.bin"), "old contents");
  auto file = fs.CreateFile(folder.File("a.bin"), false);
  EXPECT_EQ(file->GetSize(), 0);
}

TEST_F(FileSystemTest, OpenHonoursTheAccessValueAndRefusesBadModes) {
  const std::string name = folder.File("a.bin");
  WriteText(name, "abc");
  char buf[4] = {};

  // The mode is the access value combined with the sharing value, and GetMode answers both
  // together.
  auto reader = fs.OpenFile(name, fmOpenRead | fmShareDenyWrite);
  EXPECT_EQ(reader->GetMode(), fmOpenRead | fmShareDenyWrite);
  EXPECT_EQ(reader->Read(buf, 4), 3);
  EXPECT_EQ(ErrnoOf([&] { reader->Write("x", 1); }), EBADF);

  // The reader is still open here, so this open must succeed in the same process despite both
  // sharing values.
  auto writer = fs.OpenFile(name, fmOpenWrite | fmShareExclusive);
  EXPECT_EQ(ErrnoOf([&] { writer->Read(buf, 1); }), EBADF);
  EXPECT_EQ(writer->Write("X", 1), 1);

  auto both = fs.OpenFile(name, fmOpenReadWrite | fmShareDenyNone);
  EXPECT_EQ(both->Read(buf, 4), 3);
  EXPECT_EQ(std::string(buf, 3), "Xbc");  // opening never truncates

  struct Case {
    std::string name;
    uint16_t mode;
    int error;
  };
  // The first three rows name a file that exists, so their EINVAL can only come from the mode.
  const Case cases[] = {
      {name, 3, EINVAL},                          // no such access value
      {name, fmOpenRead | 0x50, EINVAL},          // no such sharing value
      {name, fmCreate, EINVAL},                   // creating is not opening
      {folder.File("missing.bin"), fmOpenRead, ENOENT},
      {folder.Path(), fmOpenRead, EISDIR},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ErrnoOf([&] { fs.OpenFile(c.name, c.mode); }), c.error) << c.name << " " << c.mode;
}

TEST_F(FileSystemTest, TemporaryFileLeavesNothingBehind) {
  const std::string name = folder.File("Orv1.tmp");
  auto file = fs.CreateFile(name, true);
  // The name is already gone while the file is open; the data stays reachable through the open
  // file until it is closed.
  EXPECT_FALSE(fs.FileExists(name));
  EXPECT_EQ(file->Write("data", 4), 4);
  char buf[4] = {};
  EXPECT_EQ(file->ReadAt(buf, 4, 0), 4);
  EXPECT_EQ(std::string(buf, 4), "data");
  file->Close();
  EXPECT_TRUE(folder.Entries().empty());
}

TEST_F(FileSystemTest, TempFileIsMadeInTheTemporaryFolderWithoutAName) {
  // Sends temporary files to the scratch folder, where Entries can show whether a name was left.
  testing::TTmpDirOverride tmpdir(folder.Path());
  auto first = fs.CreateTempFile("Orv");
  auto second = fs.CreateTempFile("Orv");
  EXPECT_TRUE(folder.Entries().empty()) << "no name is left in the folder";
  // Both names have been removed from the folder, yet the objects still report the distinct names
  // they were made with.
  EXPECT_NE(first->GetFileName(), second->GetFileName());
  for (const auto* file : {first.get(), second.get()}) {
    const std::string& name = file->GetFileName();
    EXPECT_EQ(name.rfind(folder.Path() + "/Orv", 0), 0u) << name;
    // The X's only stand for length: six characters vary between the prefix and ".tmp".
    EXPECT_EQ(name.size(), folder.Path().size() + std::string("/OrvXXXXXX.tmp").size()) << name;
    EXPECT_EQ(file->GetMode(), fmCreate);
  }
  EXPECT_EQ(first->GetSize(), 0);
  EXPECT_EQ(first->Write("data", 4), 4);
  char buf[4] = {};
  EXPECT_EQ(first->ReadAt(buf, 4, 0), 4);
  EXPECT_EQ(std::string(buf, 4), "data");
  EXPECT_EQ(second->GetSize(), 0) << "two files, not one";
}

TEST_F(FileSystemTest, TempFileInAMissingFolderRaisesTheSystemsReason) {
  testing::TTmpDirOverride tmpdir(folder.File("missing"));
  EXPECT_EQ(ErrnoOf([&] { fs.CreateTempFile("Orv"); }), ENOENT);
}

TEST_F(FileSystemTest, RenameRefusesToReplaceUnlessAsked) {
  const std::string a = folder.File("a"), b = folder.File("b");
  WriteText(a, "A");
  WriteText(b, "B");
  EXPECT_EQ(ErrnoOf([&] { fs.RenameFile(a, b, false); }), EEXIST);
  // A refused rename must leave both files as they were.
  EXPECT_EQ(ReadText(a), "A");
  EXPECT_EQ(ReadText(b), "B");
  fs.RenameFile(a, b, true);
  EXPECT_FALSE(fs.FileExists(a));
  EXPECT_EQ(ReadText(b), "A");
  // The name "a" was freed by the rename before, so this one succeeds without permission to
  // replace.
  fs.RenameFile(b, a, false);
  EXPECT_EQ(ReadText(a), "A");
}

TEST_F(FileSystemTest, CopyDeleteAndExists) {
  const std::string a = folder.File("a"), b = folder.File("b");
  std::string big(200000, 'x');
  // Stepping by 7 runs through all 256 byte values, zeros and line ends included, so a copy that
  // treated the data as text would show.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  WriteText(a, big);
  // The last argument true means that an existing target is refused, as the second copy shows with
  // EEXIST.
  fs.CopyFile(a, b, true);
  EXPECT_EQ(ReadText(b), big);
  EXPECT_EQ(ErrnoOf([&] { fs.CopyFile(a, b, true); }), EEXIST);
  WriteText(b, "short");
  // The target held 200000 bytes; the 5-byte copy must not leave the old tail behind.
  fs.CopyFile(b, a, false);
  EXPECT_EQ(ReadText(a), "short");

  // A copy onto itself would truncate the source before reading it.
  EXPECT_EQ(ErrnoOf([&] { fs.CopyFile(a, a, false); }), EINVAL);
  EXPECT_EQ(ReadText(a), "short");
  // A copy from a missing file creates nothing.
  EXPECT_EQ(ErrnoOf([&] { fs.CopyFile(folder.File("none"), folder.File("c"), false); }), ENOENT);
  EXPECT_FALSE(fs.FileExists(folder.File("c")));

  EXPECT_TRUE(fs.FileExists(a));
  EXPECT_FALSE(fs.FileExists(folder.Path()));  // a folder is not a file
  fs.DeleteFile(a);
  EXPECT_FALSE(fs.FileExists(a));
  EXPECT_EQ(ErrnoOf([&] { fs.DeleteFile(a); }), ENOENT);

  // A folder's entries are flushed through the folder itself; a file or a missing name is refused.
  fs.FlushFolder(folder.Path());
  WriteText(a, "x");
  EXPECT_EQ(ErrnoOf([&] { fs.FlushFolder(a); }), ENOTDIR);
  EXPECT_EQ(ErrnoOf([&] { fs.FlushFolder(folder.File("none")); }), ENOENT);
}

TEST_F(FileSystemTest, FreeSpaceIsWhatAnOrdinaryWriterMayStillUse) {
  // The standard library asks the same question its own way; other programs write meanwhile, so
  // the two answers need only agree within a margin far below the root reserve of the disk.
  const int64_t ours = fs.GetFreeSpace(folder.Path());
  const auto available = static_cast<int64_t>(std::filesystem::space(folder.Path()).available);
  ASSERT_GT(ours, 0);
  // The margin is 256 x 2^20 = 268435456 bytes.
  EXPECT_LT(std::llabs(ours - available), int64_t{256} << 20);
  EXPECT_EQ(ErrnoOf([&] { fs.GetFreeSpace(folder.File("none")); }), ENOENT);
}

TEST(FolderOfTest, IsWhatComesBeforeTheLastSlash) {
  // The root keeps its slash, a bare name gives ".", and a trailing slash counts as the last one,
  // so "a/b/" gives "a/b".
  for (const auto& [name, folder] : {std::pair{"/a/b/c.orv", "/a/b"}, {"/c.orv", "/"},
                                     {"c.orv", "."}, {"a/c.orv", "a"}, {"a/b/", "a/b"}}) {
    EXPECT_EQ(FolderOf(name), folder) << name;
  }
}

TEST_F(FileSystemTest, ReadOnlyComesFromThePermissionBitsNotFromWhoAsks) {
  const std::string a = folder.File("a");
  WriteText(a, "x");
  struct TCase {
    mode_t Mode;
    bool ReadOnly;
  };
  // Tests may run as root, who could write all of these.
  for (const TCase& c : {TCase{0444, true}, TCase{0400, true}, TCase{0000, true},
                         TCase{0644, false}, TCase{0200, false}, TCase{0402, false}}) {
    ASSERT_EQ(::chmod(a.c_str(), c.Mode), 0);
    EXPECT_EQ(fs.FileIsReadOnly(a), c.ReadOnly) << std::oct << c.Mode;
  }
  EXPECT_EQ(ErrnoOf([&] { fs.FileIsReadOnly(folder.File("missing")); }), ENOENT);
}

TEST_F(FileSystemTest, AnInstalledFileSystemServesEveryCallUntilRemoved) {
  // Declared outside the inner block so that it outlives the override that refers to it.
  TFaultFileSystem fault;
  {
    TFileSystemOverride install(fault);
    EXPECT_EQ(&FileSystem(), &fault);
    auto file = FileSystem().CreateFile(folder.File("a"), false);
    EXPECT_EQ(file->Write("abc", 3), 3);
    EXPECT_EQ(fault.GetWriteCount(), 1);
  }
  EXPECT_EQ(&FileSystem(), &PosixFileSystem());
}

TEST_F(FileSystemTest, ForceDirectoriesMakesEveryMissingParent) {
  const std::string deep = folder.File("a/b/c");
  EXPECT_FALSE(fs.DirectoryExists(deep));
  fs.ForceDirectories(deep);
  EXPECT_TRUE(fs.DirectoryExists(folder.File("a/b")));
  EXPECT_TRUE(fs.DirectoryExists(deep));
  fs.ForceDirectories(deep + "/");  // there already: nothing
  EXPECT_TRUE(fs.DirectoryExists(deep));
  // A folder exists for DirectoryExists only, never for FileExists.
  EXPECT_FALSE(fs.FileExists(deep));
}

TEST_F(FileSystemTest, ForceDirectoriesRefusesANameTakenByAFile) {
  WriteText(folder.File("Database"), "x");
  EXPECT_FALSE(fs.DirectoryExists(folder.File("Database")));
  EXPECT_EQ(ErrnoOf([&] { fs.ForceDirectories(folder.File("Database")); }), EEXIST);
  // A file in the middle of the path gives the same EEXIST as one at its end.
  EXPECT_EQ(ErrnoOf([&] { fs.ForceDirectories(folder.File("Database/sub")); }), EEXIST);
  EXPECT_EQ(ErrnoOf([&] { fs.ForceDirectories(""); }), ENOENT);
}

// A folder lists what it holds by kind, a link as a link whatever it leads to; the age of a file
// is its last change of contents in local time.
TEST_F(FileSystemTest, ListFolderReportsKindsWithoutFollowingLinksAndFileAgeIsLocal) {
  WriteText(folder.File("doc.pdf"), "x");
  fs.ForceDirectories(folder.File("sub"));
  ASSERT_EQ(::symlink(folder.File("doc.pdf").c_str(), folder.File("to-file").c_str()), 0);
  ASSERT_EQ(::symlink(folder.File("sub").c_str(), folder.File("to-folder").c_str()), 0);
  ASSERT_EQ(::symlink(folder.File("missing").c_str(), folder.File("dangling").c_str()), 0);
  std::map<std::string, TFolderEntry::TKind> kinds;
  // Collecting into a map makes the comparison independent of the order in which the folder is
  // listed. An entry for "." or ".." would make it fail.
  for (const TFolderEntry& entry : fs.ListFolder(folder.Path())) kinds[entry.Name] = entry.Kind;
  EXPECT_EQ(kinds, (std::map<std::string, TFolderEntry::TKind>{
                       {"dangling", TFolderEntry::fekLink},
                       {"doc.pdf", TFolderEntry::fekFile},
                       {"sub", TFolderEntry::fekFolder},
                       {"to-file", TFolderEntry::fekLink},
                       {"to-folder", TFolderEntry::fekLink}}));
  EXPECT_TRUE(fs.ListFolder(folder.File("sub")).empty());
  EXPECT_EQ(ErrnoOf([&] { fs.ListFolder(folder.File("missing")); }), ENOENT);

  const char* zone = std::getenv("TZ");
  // Copied before setenv, which may invalidate the text that getenv pointed to.
  const std::string savedZone = zone ? zone : "";
  ::setenv("TZ", "Europe/Rome", 1);
  ::tzset();
  // 2026-07-06 08:05:30 UTC is 10:05:30 in Rome (summer time).
  const timespec times[2] = {{1783325130, 0}, {1783325130, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, folder.File("doc.pdf").c_str(), times, 0), 0);
  const TDateTime age = fs.FileAge(folder.File("doc.pdf"));
  const int missing = ErrnoOf([&] { fs.FileAge(folder.File("missing")); });
  // Here zone only tells whether the variable was set: an unset one is removed again rather than
  // left defined as empty.
  if (zone) ::setenv("TZ", savedZone.c_str(), 1); else ::unsetenv("TZ");
  ::tzset();
  // Checked after the old zone is back, so the value must already hold local time from the moment
  // FileAge answered.
  EXPECT_EQ(FormatDateTime("yyyy-mm-dd hh:nn:ss", age), "2026-07-06 10:05:30");
  EXPECT_EQ(missing, ENOENT);
}

TEST_F(FileSystemTest, TheFaultFileSystemFailsAFolderCreation) {
  TFaultFileSystem fault;
  TFileSystemOverride install(fault);
  // Arms the first creation only, which is why the same call succeeds further down without
  // disarming anything.
  fault.FailOnly(TFileOp::Create, 1, EACCES);
  EXPECT_EQ(ErrnoOf([&] { FileSystem().ForceDirectories(folder.File("x/y")); }), EACCES);
  // The failure hits the outermost missing folder, so not even "x" may remain.
  EXPECT_FALSE(FileSystem().DirectoryExists(folder.File("x")));
  FileSystem().ForceDirectories(folder.File("x/y"));
  EXPECT_TRUE(FileSystem().DirectoryExists(folder.File("x/y")));
}

}  // namespace
}  // namespace orv
