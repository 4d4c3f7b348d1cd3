/*
 * Drives the fault file system against real files in a scratch folder and compares what is left on
 * disk with strings worked out by hand. A test sets up a fault, works through handles taken from
 * fs, and then reads the files back by name with helpers that are not given fs. Call numbers run
 * on for the whole life of fs, so a fault is mostly aimed at the current count plus an offset.
 * Crash tests must set KeepOnCrash or the seed before the crash, since each unflushed change is
 * decided while it happens.
 */
#include "testing/FaultFileSystem.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <utility>
#include <functional>
#include <set>
#include <string>

#include "platform/os/Exception.h"
#include "testing/FileBytes.h"
#include "testing/ScratchFolder.h"

namespace orv::testing {
namespace {

class FaultFileSystemTest : public ::testing::Test {
protected:
  // Runs the call and answers the errno of the EOSError it raised (0 when it raised nothing).
  static int ErrnoOf(const std::function<void()>& call) {
    // Catches EOSError alone. ESimulatedCrash does not derive from it and passes through, so crash
    // tests use EXPECT_THROW instead.
    try {
      call();
    } catch (const EOSError& e) {
      return e.ErrorCode;
    }
    return 0;
  }
  // Demands the full count, so a test that expects a short write has to call Write or WriteAt
  // itself. Exceptions of the write pass through to the caller.
  static void Put(TFile& file, int64_t position, const std::string& text) {
    ASSERT_EQ(file.WriteAt(text.data(), static_cast<int32_t>(text.size()), position),
              static_cast<int32_t>(text.size()));
  }
  std::string Contents(const std::string& name) const {
    const std::vector<uint8_t> bytes = ReadFileBytes(folder.File(name));
    return {bytes.begin(), bytes.end()};
  }
  // A file "f" holding the text, flushed.
  std::unique_ptr<TFile> Flushed(const std::string& text) {
    // Costs one create, one write and one flush of the counts. The handle comes back open, and
    // later writes through it are the changes a crash can drop.
    auto file = fs.CreateFile(folder.File("f"), false);
    Put(*file, 0, text);
    file->Flush();
    return file;
  }
  void KeepOnly(std::set<int64_t> writes) {
    // The set is captured by value because the hook outlives this call. Size changes and renames
    // are answered with false, so a crash drops them along with the writes not listed.
    fs.KeepOnCrash = [writes](TFileOp op, int64_t n) {
      return op == TFileOp::Write && writes.count(n) > 0;
    };
  }
  void KeepAll() {
    fs.KeepOnCrash = [](TFileOp, int64_t) { return true; };
  }

  // Declared before fs and so destroyed after it. Handles are locals of the test bodies and go
  // before both, which they must, since an open file stays registered with fs until it is
  // destroyed.
  TScratchFolder folder;
  TFaultFileSystem fs;
};

TEST_F(FaultFileSystemTest, WritesGiveShortCountsWhenTheDiskFillsThenErrors) {
  auto file = fs.CreateFile(folder.File("a"), false);

  // Of the ten bytes the first write takes seven, so the six-byte write at 7 moves three and ends
  // the file at 10. The write after that finds no room at all and raises.
  fs.DiskFullAfter(10);
  EXPECT_EQ(file->Write("0123456", 7), 7);
  EXPECT_EQ(file->WriteAt("abcdef", 6, 7), 3);  // only three bytes still fit
  EXPECT_EQ(ErrnoOf([&] { file->Write("z", 1); }), ENOSPC);
  EXPECT_EQ(file->GetSize(), 10);

  fs.DiskFullAfter(-1);
  // Three writes have been counted, the one refused for lack of space included, so the fault
  // starts at number 5: write 4 succeeds, 5 and 6 fail.
  fs.FailWritesFrom(fs.GetWriteCount() + 2, EIO);
  EXPECT_EQ(file->Write("z", 1), 1);
  EXPECT_EQ(ErrnoOf([&] { file->Write("z", 1); }), EIO);
  EXPECT_EQ(ErrnoOf([&] { file->Write("z", 1); }), EIO);  // and every later write

  int64_t seen = 0;
  fs.FailWritesFrom(0);
  fs.BeforeWrite = [&](int64_t writeNo) { seen = writeNo; };
  file->Write("z", 1);
  // The hook runs before the write but already gets that write's own number, which equals the
  // count once the write is done.
  EXPECT_EQ(seen, fs.GetWriteCount());

  fs.FailReadsFrom(1, EIO);
  char byte;
  EXPECT_EQ(ErrnoOf([&] { file->ReadAt(&byte, 1, 0); }), EIO);
}

// Each kind of call fails at the second of three calls only, and that call changes nothing.
TEST_F(FaultFileSystemTest, EveryOperationFailsAtTheChosenCallAndChangesNothing) {
  const std::string a = folder.File("a"), b = folder.File("b");
  WriteFileBytes(a, {'a', 'b', 'c'});
  std::unique_ptr<TFile> open = fs.OpenFile(a, fmOpenReadWrite);
  auto text = [](const std::string& name) {
    const std::vector<uint8_t> bytes = ReadFileBytes(name);
    return std::string(bytes.begin(), bytes.end());
  };
  struct Case {
    TFileOp op;
    // A call of the tested kind in here would shift the numbering, and the fault would hit the
    // wrong one of the three calls. It also restores what an earlier successful call used up, such
    // as the source of a rename.
    std::function<void()> prepare;  // before each call; not a call of the kind
    std::function<void()> call;
    std::function<std::string()> state;  // what the failed call must leave as it was
  };
  // Reads, writes, closes and locks have their faults checked in other tests. The flush case has
  // to come before the rename case: the list of unflushed changes follows a file to its new name,
  // so the count asked for under a would no longer show them.
  const Case cases[] = {
      {TFileOp::Create, [&] { WriteFileBytes(b, {'k'}); }, [&] { fs.CreateFile(b, false); },
       [&] { return text(b); }},
      {TFileOp::Open, [] {}, [&] { fs.OpenFile(a, fmOpenRead); }, [] { return std::string(); }},
      {TFileOp::SetSize, [] {}, [&] { open->SetSize(open->GetSize() + 1); },
       [&] { return std::to_string(open->GetSize()); }},
      {TFileOp::Flush, [&] { Put(*open, 0, "x"); }, [&] { open->Flush(); },
       [&] { return std::to_string(fs.GetUnflushedCount(a)); }},
      {TFileOp::Rename, [&] { WriteFileBytes(a, {'r'}); }, [&] { fs.RenameFile(a, b, true); },
       [&] { return text(a) + "|" + text(b); }},
      {TFileOp::Delete, [&] { WriteFileBytes(b, {'d'}); }, [&] { fs.DeleteFile(b); },
       [&] { return std::to_string(fs.FileExists(b)); }},
      {TFileOp::Copy, [&] { WriteFileBytes(a, {'c'}), WriteFileBytes(b, {'o'}); },
       [&] { fs.CopyFile(a, b, false); }, [&] { return text(b); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.op));
    // Relative to the count so far, because the setup may have used the kind already: the OpenFile
    // above is open number 1, so the failing open is number 3. ENOSPC differs from the default EIO
    // and so proves that the chosen errno arrives.
    fs.FailOnly(c.op, fs.GetCount(c.op) + 2, ENOSPC);
    for (int call = 1; call <= 3; ++call) {
      c.prepare();
      const std::string before = c.state();
      EXPECT_EQ(ErrnoOf(c.call), call == 2 ? ENOSPC : 0) << "call " << call;
      if (call == 2) {
        EXPECT_EQ(c.state(), before);
      }
    }
  }
}

TEST_F(FaultFileSystemTest, AFailedCloseStillClosesTheFile) {
  auto file = fs.CreateFile(folder.File("a"), false);
  fs.FailFrom(TFileOp::Close, 1, EIO);
  EXPECT_EQ(ErrnoOf([&] { file->Close(); }), EIO);
  EXPECT_FALSE(file->IsOpen());
  EXPECT_EQ(fs.GetCount(TFileOp::Close), 1);
}

TEST_F(FaultFileSystemTest, AFailingLockCallAnswersTheClassOfItsErrorAndTakesNothing) {
  WriteFileBytes(folder.File("a"), {'a'});
  auto file = fs.OpenFile(folder.File("a"), fmOpenReadWrite | fmShareDenyNone);
  // Opened past fs, so its range tests neither count as lock calls nor meet the planned faults,
  // and they show the locks really held.
  auto other = PosixFileSystem().OpenFile(folder.File("a"), fmOpenReadWrite | fmShareDenyNone);
  struct TCase {
    int Error;
    TLockResult Result;
  };
  for (const TCase& c :
       {TCase{EIO, lrCritical}, TCase{ENOLCK, lrFailed}, TCase{EBADF, lrInvalidHandle}}) {
    fs.FailOnly(TFileOp::Lock, fs.GetCount(TFileOp::Lock) + 1, c.Error);
    EXPECT_EQ(file->LockRange(0, 1, lkExclusive), c.Result) << c.Error;
    EXPECT_EQ(other->TestRange(0, 1), lrDone) << "nothing was taken";
  }
  ASSERT_EQ(file->LockRange(0, 1, lkExclusive), lrDone);
  fs.FailOnly(TFileOp::Lock, fs.GetCount(TFileOp::Lock) + 1, EIO);
  EXPECT_EQ(file->UnlockRange(0, 1), lrCritical);
  EXPECT_EQ(other->TestRange(0, 1), lrConflict) << "nothing was released";
  // Three failed locks in the loop, one that succeeded and one failed release make 5.
  EXPECT_EQ(fs.GetCount(TFileOp::Lock), 5);
}

TEST_F(FaultFileSystemTest, KilledHandlesLoseTheirLocksAndFailEveryCall) {
  WriteFileBytes(folder.File("a"), {'a', 'b'});
  auto file = fs.OpenFile(folder.File("a"), fmOpenReadWrite | fmShareDenyNone);
  ASSERT_EQ(file->LockRange(0, 1, lkExclusive), lrDone);

  fs.KillHandles();
  auto other = fs.OpenFile(folder.File("a"), fmOpenReadWrite | fmShareDenyNone);
  EXPECT_EQ(other->LockRange(0, 1, lkExclusive), lrDone) << "the lock died with its handle";
  EXPECT_EQ(ErrnoOf([&] { file->GetSize(); }), EBADF);
  char byte;
  EXPECT_EQ(ErrnoOf([&] { file->ReadAt(&byte, 1, 0); }), EBADF);
  EXPECT_EQ(ErrnoOf([&] { file->WriteAt("x", 1, 0); }), EBADF);
  // Byte 1 is free, while other holds byte 0, so the answer can come only from the dead handle and
  // not from a conflict.
  EXPECT_EQ(file->LockRange(1, 1, lkExclusive), lrInvalidHandle);
  EXPECT_EQ(ErrnoOf([&] { file->Close(); }), 0);
  EXPECT_EQ(other->GetSize(), 2) << "a file opened after the kill works";
}

TEST_F(FaultFileSystemTest, FlushesAreCountedAndMakeTheChangesDurable) {
  auto file = Flushed("AAAA");
  Put(*file, 1, "BB");
  EXPECT_EQ(fs.GetUnflushedCount(folder.File("f")), 1);
  file->Flush();
  // One flush from Flushed and one from this test.
  EXPECT_EQ(fs.GetFlushCount(), 2);
  EXPECT_EQ(fs.GetUnflushedCount(folder.File("f")), 0);
  Put(*file, 0, "C");
  fs.KeepOnCrash = [](TFileOp, int64_t) { return false; };
  fs.SimulateCrash();
  // The second flush fixed "ABBA" (BB over positions 1 and 2 of "AAAA"); the C written after it is
  // dropped.
  EXPECT_EQ(Contents("f"), "ABBA");
}

// What a crash leaves: the flushed contents with the kept changes applied in their order.
TEST_F(FaultFileSystemTest, ACrashKeepsOnlyTheChosenUnflushedChanges) {
  const struct {
    const char* scenario;
    std::set<int64_t> kept;  // of the writes 2, 3 and 4 below
    const char* left;
  } cases[] = {
      {"all dropped", {}, "0123456789"},
      {"all kept", {2, 3, 4}, "0aXXX56789cc"},
      {"a later write kept over a dropped one", {3}, "01XXX56789"},
      {"an extension dropped, the rest kept", {2, 3}, "0aXXX56789"},
      {"an extension kept past a dropped one", {4}, "0123456789cc"},
  };
  // With all kept, "abc" at 1 gives 0abc456789, "XXX" at 2 overwrites its b and c to give
  // 0aXXX56789, and "cc" extends that by two bytes. With write 3 alone, XXX lands on the flushed
  // digits, so the 1 before it is back.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    {
      auto file = fs.CreateFile(folder.File("f"), false);
      Put(*file, 0, "0123456789");  // write 1
      file->Flush();
      const int64_t first = fs.GetWriteCount();
      Put(*file, 1, "abc");    // write first + 1
      Put(*file, 2, "XXX");    // write first + 2
      Put(*file, 10, "cc");    // write first + 3, past the end
      std::set<int64_t> kept;
      // The table counts the flushed write as 1, while first is that write's real number, so entry
      // 2 becomes first + 1. The numbers go on rising from case to case.
      for (int64_t n : c.kept) kept.insert(first + n - 1);
      KeepOnly(kept);
      fs.SimulateCrash();
      EXPECT_THROW(file->Write("z", 1), ESimulatedCrash) << "the file died with the system";
      EXPECT_NO_THROW(file->Close());
    }
    EXPECT_EQ(Contents("f"), c.left);
  }
}

TEST_F(FaultFileSystemTest, ACrashTakesBackUnflushedSizeChanges) {
  for (bool keep : {false, true}) {
    auto file = Flushed("0123456789");
    file->SetSize(4);
    // Cutting to 4 loses "456789", and growing to 6 brings back two zero bytes, not "45". Undoing
    // both changes must therefore restore the cut bytes from what was saved at the cut.
    file->SetSize(6);  // the cut bytes come back as zeros
    fs.KeepOnCrash = [keep](TFileOp, int64_t) { return keep; };
    fs.SimulateCrash();
    // The explicit length 6 is needed, as a string built from the bare literal would end at its
    // first zero byte.
    EXPECT_EQ(Contents("f"), keep ? std::string("0123\0\0", 6) : "0123456789") << keep;
  }
}

TEST_F(FaultFileSystemTest, TheSeedDecidesWhichChangesSurviveAndReplaysTheSame) {
  auto outcome = [&](uint64_t seed) {
    auto file = Flushed(std::string(16, '.'));
    // Sixteen separate one-byte changes, so each position shows the outcome of its own coin: # if
    // the write survived, a dot if not. KeepOnCrash must stay empty here, or the seed would have
    // no say.
    for (int i = 0; i < 16; ++i) Put(*file, i, "#");
    // Reseeded before every crash; otherwise the generator would carry on from the previous run
    // and the same seed would not replay.
    fs.SetCrashSeed(seed);
    fs.SimulateCrash();
    return Contents("f");
  };
  std::set<std::string> seen;
  for (uint64_t seed = 1; seed <= 8; ++seed) {
    const std::string left = outcome(seed);
    EXPECT_EQ(left.size(), 16u);
    EXPECT_EQ(left.find_first_not_of(".#"), std::string::npos) << left;
    EXPECT_EQ(outcome(seed), left) << "seed " << seed << " replays";
    seen.insert(left);
  }
  EXPECT_GT(seen.size(), 4u) << "the seeds choose differently";
}

TEST_F(FaultFileSystemTest, ATornWriteLeavesItsFirstBytesAndTheRestOfTheCrash) {
  auto file = Flushed("0123456789");
  Put(*file, 0, "ab");  // unflushed, dropped by the crash below
  fs.KeepOnCrash = [](TFileOp, int64_t) { return false; };
  fs.CrashAtWrite(fs.GetWriteCount() + 1, 3);
  EXPECT_THROW(Put(*file, 4, "XXXXXX"), ESimulatedCrash);
  // The torn write puts three of its six X at positions 4 to 6. They stay although KeepOnCrash
  // refuses everything, while the "ab" at the start is taken back.
  EXPECT_EQ(Contents("f"), "0123XXX789");

  // After the crash the system serves new calls as after a restart.
  auto again = fs.OpenFile(folder.File("f"), fmOpenReadWrite);
  Put(*again, 0, "Z");
  EXPECT_EQ(Contents("f"), "Z123XXX789");
}

TEST_F(FaultFileSystemTest, AHookCanCrashTheSystemBeforeAWriteLands) {
  auto file = Flushed("0123");
  // Flushed made write 1, so the crash comes before write 3, the "b".
  const int64_t crashAt = fs.GetWriteCount() + 2;
  fs.BeforeWrite = [&](int64_t writeNo) {
    if (writeNo == crashAt) fs.SimulateCrash();
  };
  KeepAll();
  Put(*file, 0, "a");
  EXPECT_THROW(file->WriteAt("b", 1, 1), ESimulatedCrash);
  // Even with everything kept the b is missing: the crash came before it was written, so it was no
  // change to keep.
  EXPECT_EQ(Contents("f"), "a123");
}

TEST_F(FaultFileSystemTest, RenamedAndWriteOnlyFilesAreTakenBackToo) {
  {
    auto file = Flushed("0123");
    Put(*file, 0, "ab");
  }
  fs.RenameFile(folder.File("f"), folder.File("g"), false);
  // Makes the rename durable, so the file stays under g in the crash. The file's own changes
  // remain unflushed.
  fs.FlushFolder(folder.Path());
  auto writeOnly = fs.OpenFile(folder.File("g"), fmOpenWrite);
  Put(*writeOnly, 2, "cd");
  // The "ab" written under the old name through a handle since closed, and the "cd" just written:
  // neither closing nor renaming empties the list.
  EXPECT_EQ(fs.GetUnflushedCount(folder.File("g")), 2);
  fs.KeepOnCrash = [](TFileOp, int64_t) { return false; };
  fs.SimulateCrash();
  EXPECT_EQ(Contents("g"), "0123");
}

// A rename not yet made durable by a flush of its folder may be lost: the file goes back to its
// old name, with its unflushed changes, and what it replaced comes back as it stood.
TEST_F(FaultFileSystemTest, ACrashUndoesRenamesWhoseFolderWasNotFlushed) {
  const struct {
    const char* scenario;
    bool flushFolder;
    std::set<int64_t> keptRenames;  // of the renames 1 (f to g) and 2 (h to f)
    const char* f;                  // what each name holds after the crash ("-": missing)
    const char* g;
    const char* h;
  } cases[] = {
      {"both kept", false, {1, 2}, "HHHH", "0123", "-"},
      {"the second lost", false, {1}, "-", "0123", "HHHH"},
      {"the first lost takes the second with it", false, {2}, "0123", "-", "HHHH"},
      {"a flushed folder keeps both", true, {}, "HHHH", "0123", "-"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scenario);
    // Removes what the previous case left without going through fs. This is harmless to the
    // tracking because the crash has left no unflushed changes behind.
    for (const char* name : {"f", "g", "h"}) std::filesystem::remove(folder.File(name));
    Flushed("0123").reset();
    {
      auto h = fs.CreateFile(folder.File("h"), false);
      Put(*h, 0, "HHHH");
      h->Flush();
    }
    fs.FlushFolder(folder.Path());
    const int64_t first = fs.GetCount(TFileOp::Rename) + 1;
    fs.RenameFile(folder.File("f"), folder.File("g"), false);
    fs.RenameFile(folder.File("h"), folder.File("f"), false);
    // The trailing slash checks that the folder is recognised however it is spelled. Both names of
    // each rename lie in this folder, so one flush settles both renames.
    if (c.flushFolder) fs.FlushFolder(folder.Path() + "/");
    EXPECT_EQ(fs.GetUnflushedRenameCount(), c.flushFolder ? 0 : 2);
    // Captures c and first by reference, so the hook is valid only within this pass of the loop;
    // the next pass replaces it before its own crash.
    fs.KeepOnCrash = [&](TFileOp op, int64_t n) {
      return op == TFileOp::Rename && c.keptRenames.count(n - first + 1) > 0;
    };
    fs.SimulateCrash();
    EXPECT_EQ(fs.GetUnflushedRenameCount(), 0);
    for (const auto& [name, held] : {std::pair{"f", c.f}, {"g", c.g}, {"h", c.h}}) {
      const bool present = std::string(held) != "-";
      EXPECT_EQ(fs.FileExists(folder.File(name)), present) << name;
      if (present) {
        EXPECT_EQ(Contents(name), held) << name;
      }
    }
  }
}

TEST_F(FaultFileSystemTest, AFileReplacedByALostRenameComesBackWithItsBytesAtTheRename) {
  Flushed("old").reset();
  {
    auto copy = fs.CreateFile(folder.File("f.tmp"), false);
    Put(*copy, 0, "new!");
    copy->Flush();
  }
  // Comes before the rename and so does not make it durable; only a flush of the folder after the
  // rename would.
  fs.FlushFolder(folder.Path());
  fs.RenameFile(folder.File("f.tmp"), folder.File("f"), true);
  {
    auto renamed = fs.OpenFile(folder.File("f"), fmOpenReadWrite);
    Put(*renamed, 0, "N");  // unflushed: follows the file back to its old name and is dropped
  }
  fs.KeepOnCrash = [](TFileOp, int64_t) { return false; };
  fs.SimulateCrash();
  EXPECT_EQ(Contents("f"), "old");
  EXPECT_EQ(Contents("f.tmp"), "new!");
}

TEST_F(FaultFileSystemTest, FreeSpaceIsTheLesserOfTheDisksAndWhatTheFullDiskLeaves) {
  const int64_t real = PosixFileSystem().GetFreeSpace(folder.Path());
  // Half leaves room for other programs using the disk between the two calls, where an exact
  // comparison could fail by chance.
  EXPECT_GT(fs.GetFreeSpace(folder.Path()), real / 2) << "no limit: the disk's own answer";
  fs.DiskFullAfter(10);
  auto file = Flushed("0123");
  // Ten bytes allowed less the four just written; the next six use up the rest.
  EXPECT_EQ(fs.GetFreeSpace(folder.Path()), 6);
  Put(*file, 4, "456789");
  EXPECT_EQ(fs.GetFreeSpace(folder.Path()), 0);
  EXPECT_EQ(ErrnoOf([&] { fs.GetFreeSpace(folder.File("none")); }), ENOENT);
}

TEST_F(FaultFileSystemTest, TemporaryFilesAreCreatedThroughItButNotTracked) {
  // Sends temporary files to the scratch folder, so that the check at the end would see any left
  // there.
  TTmpDirOverride tmpdir(folder.Path());
  auto file = fs.CreateTempFile("Orv");
  EXPECT_EQ(fs.GetCount(TFileOp::Create), 1);
  Put(*file, 0, "data");
  EXPECT_EQ(fs.GetUnflushedCount(file->GetFileName()), 0);
  fs.FailOnly(TFileOp::Create, 2, EMFILE);
  EXPECT_EQ(ErrnoOf([&] { fs.CreateTempFile("Orv"); }), EMFILE);
  // Holds while the first temporary file is still open, so that file has no entry in the folder
  // either, and the failed create left none.
  EXPECT_TRUE(folder.Entries().empty());
}

}  // namespace
}  // namespace orv::testing
