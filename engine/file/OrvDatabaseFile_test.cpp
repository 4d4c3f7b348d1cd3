/*
 * Exercises TOrvDatabaseFile against files in a scratch folder, and through a fault-injecting file
 * system for failures that a disk does not give on demand. A base fixture supplies a file name and
 * byte patterns; derived fixtures add three shared opens for lock tests, a search helper, or an
 * injected file system with one file already open through it. Outcomes are checked through
 * answers, raised codes and texts, the bytes on disk, and often a second object on the same file.
 * The fault tests count system calls, so adding or moving a call before a check changes the
 * numbers it expects.
 */
#include "engine/file/OrvDatabaseFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "engine/file/OrvDiskFileLayout.h"
#include "testing/ChildProcess.h"
#include "testing/FakeClock.h"
#include "testing/FaultFileSystem.h"
#include "testing/FileBytes.h"
#include "testing/RaisedErrors.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::Raised;
using testing::ReadFileBytes;
using testing::TChildProcess;
using testing::TFakeClock;
using testing::TFileOp;
using testing::TFaultFileSystem;
using testing::TFileSystemOverride;
using testing::TScratchFolder;
using testing::WriteFileBytes;
using TBytes = std::vector<uint8_t>;

// Compared literally together with error number 16, both when opening and when creating meets a
// presence lock held by another open.
const std::string kSharingViolation =
    "The process cannot access the file because it is being used by another process.";

// GoogleTest builds a new fixture for each test, so the file does not exist until a test makes it
// with MakeFile or creates it through the object. Several tests rely on that absence to get a
// failed open.
class DatabaseFileTest : public ::testing::Test {
protected:
  // A file of the given bytes under the test's name.
  void MakeFile(const TBytes& bytes) { WriteFileBytes(FileName, bytes); }
  // Byte i is (i * 7 + 1) mod 256, so Counting(10) runs 1, 8, 15 up to 64. As 7 is odd the pattern
  // repeats only after 256 bytes, and bytes returned from a slightly wrong position do not match.
  static TBytes Counting(size_t size) {
    TBytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
    return bytes;
  }
  // The first bytes of a database header: the signature and HeaderSize 76.
  static TBytes SignatureBytes() {
    // Exactly 16 characters are copied, with no terminator, because HeaderSize must follow them
    // directly.
    TBytes bytes(OrvDatabaseSignature, OrvDatabaseSignature + 16);
    // HeaderSize is a 16-bit value with its low byte first: 76, then 0. The whole mark is 18 bytes
    // long.
    bytes.push_back(76);
    bytes.push_back(0);
    return bytes;
  }
  static void Put(TBytes& bytes, size_t at, const TBytes& part) {
    // Grows the buffer with zeros only when the part ends past it; otherwise the length stays and
    // bytes are overwritten in place. Putting 18 bytes at 100000 into 100000 bytes gives 100018.
    if (bytes.size() < at + part.size()) bytes.resize(at + part.size());
    std::copy(part.begin(), part.end(), bytes.begin() + static_cast<ptrdiff_t>(at));
  }

  // Must be declared before FileName, whose initializer calls it: members are initialized in the
  // order of their declaration.
  TScratchFolder Folder;
  const std::string FileName = Folder.File("Cedolini.orv");
};

// ---- Codes and messages ----

TEST_F(DatabaseFileTest, EveryOperationOnAClosedFileNamesItself) {
  TOrvDatabaseFile file;
  uint8_t buffer[4] = {};
  // Pairs the operation name expected in the message with the call. Both ReadBuffer forms share
  // one name, and the codes passed as arguments (10464, 10462) must not surface: the closed-file
  // check comes before the caller's code matters.
  const std::vector<std::pair<std::string, std::function<void()>>> calls = {
      {"SetPosition", [&] { file.SetPosition(0); }},
      {"GetPosition", [&] { file.GetPosition(); }},
      {"SetSize", [&] { file.SetSize(0); }},
      {"GetSize", [&] { file.GetSize(); }},
      {"CloseFile", [&] { file.CloseFile(); }},
      {"ReadBuffer", [&] { file.ReadBuffer(buffer, 4, 0); }},
      {"ReadBuffer", [&] { file.ReadBuffer(buffer, 4, 0, 10464); }},
      {"WriteBuffer", [&] { file.WriteBuffer(buffer, 4, 0, 10462); }},
      {"FlushFileBuffers", [&] { file.FlushFileBuffers(); }},
      {"LockByte", [&] { file.LockByte(0, 1); }},
      {"UnlockByte", [&] { file.UnlockByte(0, 1); }},
      {"IsByteLocked", [&] { file.IsByteLocked(0); }},
      {"IsRegionLocked", [&] { file.IsRegionLocked(0, 1); }},
      {"GetPosition", [&] {
         // Only an output argument for the call. The search reports a closed file under the name
         // GetPosition, hence the second entry of that name.
         int64_t offset = 0;
         file.FindSignature(offset);
       }},
  };
  for (const auto& [name, call] : calls) {
    const EOrvException error = Raised(call);
    EXPECT_EQ(error.NativeError, 30376) << name;
    EXPECT_EQ(error.Message, "Cannot perform this operation (" + name +
                                 ") on a closed file - Native error: 30376");
  }
  EXPECT_FALSE(file.ReopenDatabaseFile()) << "a closed file is not opened behind its back";
  EXPECT_FALSE(file.GetIsOpened());
}

TEST_F(DatabaseFileTest, CreatingOpeningOrDeletingThroughAnOpenObjectIsRefused) {
  TOrvDatabaseFile file;
  file.CreateAndOpenFile(FileName);
  // The message says CreateFile where the method is CreateAndOpenFile. The object itself holds the
  // file exclusively here, so getting 30377 rather than 30361, 30364 or 30362 shows that the state
  // check precedes any sharing conflict.
  const std::vector<std::pair<std::string, std::function<void()>>> calls = {
      {"CreateFile", [&] { file.CreateAndOpenFile(FileName); }},
      {"OpenFile", [&] { file.OpenFile(FileName, amReadWrite, smShareDenyNone); }},
      {"DeleteFile", [&] { file.DeleteFile(FileName); }},
  };
  for (const auto& [name, call] : calls) {
    const EOrvException error = Raised(call);
    EXPECT_EQ(error.NativeError, 30377) << name;
    EXPECT_EQ(error.Message, "Cannot perform this operation (" + name +
                                 ") on a opened file - Native error: 30377");
  }
  // A refused call must not close or replace the handle that was already open.
  EXPECT_TRUE(file.GetIsOpened());
}

TEST_F(DatabaseFileTest, FailuresOfTheSystemGiveTheirCodeAndText) {
  const std::string missing = Folder.File("missing.orv");
  // The parent folder is absent here, while for the other path only the file is. The system
  // answers error 2 for both.
  const std::string noFolder = Folder.File("none/db.orv");
  TOrvDatabaseFile file;
  struct TCase {
    std::function<void()> Call;
    int32_t Code;
    std::string Message;
  };
  // FileName does not exist either, so 30366 and 30367 instead of 30364 show that the modes are
  // checked before the system is asked to open. Spacing and punctuation differ between the
  // templates and are compared exactly.
  const std::vector<TCase> cases = {
      {[&] { file.CreateAndOpenFile(""); }, 30374, "Cannot create file with blank FileName"},
      {[&] { file.CreateAndOpenFile(noFolder); }, 30361,
       "Cannot create file: '" + noFolder +
           "' Error code: 2. ErrorMessage: No such file or directory"},
      {[&] { file.OpenFile(missing, amReadWrite, smShareDenyNone); }, 30364,
       "Cannot open file:'" + missing + "' Error code: 2. ErrorMessage: No such file or directory"},
      {[&] { file.OpenFile(FileName, static_cast<TOrvAccessMode>(7), smShareDenyNone); }, 30366,
       "Unknown Access mode: '7'"},
      {[&] { file.OpenFile(FileName, amReadOnly, static_cast<TOrvShareMode>(3)); }, 30367,
       "Unknown Share mode: '3'"},
      {[&] { file.DeleteFile(missing); }, 30362,
       "Cannot delete file: '" + missing +
           "' Error code: 2. ErrorMessage: No such file or directory"},
      {[&] { file.RenameFile(missing, FileName); }, 30378,
       "Cannot rename file '" + missing + "' to '" + FileName +
           "' ErrorCode:2. ErrorMessage: No such file or directory"},
  };
  for (const TCase& c : cases) {
    const EOrvException error = Raised(c.Call);
    EXPECT_EQ(error.NativeError, c.Code);
    // The native code is appended to the text of the template, so it is checked twice: as a field
    // and as part of the message.
    EXPECT_EQ(error.Message, c.Message + " - Native error: " + std::to_string(c.Code));
  }
  EXPECT_FALSE(file.GetIsOpened());
}

TEST_F(DatabaseFileTest, AFailedOpenKeepsTheNameAndModesItWasGiven) {
  TOrvDatabaseFile file;
  // Both modes differ from the object's initial amReadWrite and smExclusive, so the checks below
  // cannot pass on values that were never stored.
  EXPECT_EQ(NativeErrorOf([&] { file.OpenFile(FileName, amReadOnly, smShareDenyWrite); }), 30364);
  EXPECT_EQ(file.GetFileName(), FileName);
  EXPECT_EQ(file.GetAccessMode(), amReadOnly);
  EXPECT_EQ(file.GetShareMode(), smShareDenyWrite);
  EXPECT_FALSE(file.GetIsOpened());
}

TEST_F(DatabaseFileTest, PositioningAndTransferFailuresReportPositionAndSize) {
  TOrvDatabaseFile file;
  file.CreateAndOpenFile(FileName);
  const uint8_t data[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  file.WriteBuffer(data, 10, 0, 10462);
  // The write left the pointer at 10. Moving it to 4 lets the next message show that a refused
  // seek leaves the pointer where it was.
  file.SetPosition(4);

  EXPECT_EQ(Raised([&] { file.SetPosition(-3); }).Message,
            "Cannot Set File Position to -3. FileName='" + FileName +
                "'. FilePosition = 4, FileSize = 10 - Native error: 30372");
  // The position is as invalid as in the seek above, but a write raises the code of its caller
  // instead of 30372.
  EXPECT_EQ(Raised([&] { file.WriteBuffer(data, 1, -3, 10475); }).NativeError, 10475);

  uint8_t buffer[8];
  // A negative count counts as a failed transfer: the plain read answers False, while the raising
  // forms below give the caller's code.
  EXPECT_FALSE(file.ReadBuffer(buffer, -1, 0));
  EXPECT_EQ(NativeErrorOf([&] { file.ReadBuffer(buffer, -1, 0, 10464); }), 10464);
  EXPECT_EQ(NativeErrorOf([&] { file.WriteBuffer(data, -1, 0, 10475); }), 10475);
  // Bytes 6 to 13 are asked for and the file ends at 10, so 4 bytes are read and the pointer stops
  // at 10. ErrorCode 0 marks the end of the file as distinct from a failure of the system.
  EXPECT_EQ(Raised([&] { file.ReadBuffer(buffer, 8, 6, 10464); }).Message,
            "Cannot Read from file: '" + FileName +
                "' Position = 6, Count = 8, FilePosition = 10, FileSize = 10, ErrorCode:0. "
                "ErrorMessage: Reached end of file. - Native error: 10464");
}

// ---- Reading and writing ----

TEST_F(DatabaseFileTest, ThePlainReadFillsOnlyTheBytesThatExist) {
  MakeFile(Counting(10));
  TOrvDatabaseFile file;
  file.OpenFile(FileName, amReadOnly, smShareDenyNone);
  // The filler 0xEE is larger than any byte of Counting(10), whose last is 64, so an untouched
  // byte can be told from a read one.
  TBytes buffer(8, 0xEE);
  EXPECT_TRUE(file.ReadBuffer(buffer.data(), 8, 6));
  const TBytes expected = {Counting(10)[6], Counting(10)[7], Counting(10)[8], Counting(10)[9],
                           0xEE, 0xEE, 0xEE, 0xEE};
  EXPECT_EQ(buffer, expected);
  // Position 1000 is far past the 10 bytes, so nothing is read and the answer is still True.
  EXPECT_TRUE(file.ReadBuffer(buffer.data(), 8, 1000)) << "a read past the end is fine";
}

TEST_F(DatabaseFileTest, EveryReadAndWriteLeavesThePointerAfterItsBytes) {
  MakeFile(Counting(10));
  TOrvDatabaseFile file;
  file.OpenFile(FileName, amReadWrite, smExclusive);
  uint8_t buffer[8];
  // Starts the pointer away from the range read next, so that the 6 expected below can come only
  // from 2 + 4.
  file.SetPosition(9);
  EXPECT_EQ(file.ReadAvailable(buffer, 4, 2), 4);
  EXPECT_EQ(file.GetPosition(), 6);
  // The first query may have to set a pointer kept in memory on the handle; the second must find
  // the same value once nothing is pending.
  EXPECT_EQ(file.GetPosition(), 6) << "asking again";
  EXPECT_EQ(file.ReadAvailable(buffer, 8, 7), 3);
  EXPECT_EQ(file.GetPosition(), 10) << "a short read stops at the end";
  const uint8_t written[3] = {0xA1, 0xA2, 0xA3};
  file.WriteBuffer(written, 3, 1, 10475);
  EXPECT_EQ(file.GetPosition(), 4) << "a write stops after its bytes";
  EXPECT_EQ(file.ReadAvailable(buffer, 5, 0), 5);
  const TBytes before = Counting(10);
  EXPECT_EQ(TBytes(buffer, buffer + 5), (TBytes{before[0], 0xA1, 0xA2, 0xA3, before[4]}));
  file.SetPosition(8);
  // The file has 10 bytes, so writing 2 bytes at 11 skips byte 10 and makes the size 13. The
  // pointer was at 8 and plays no part in where the bytes go.
  file.WriteBuffer(written, 2, 11, 10475);
  EXPECT_EQ(file.GetPosition(), 13) << "a write past the end grows the file";
  EXPECT_EQ(file.GetSize(), 13);
  file.ReadBuffer(buffer, 2, 1, 10474);
  file.SetPosition(3);
  EXPECT_EQ(file.GetPosition(), 3) << "a seek after a read wins";
  // Leaves a pointer of 1 pending. The size change that follows must discard it, or GetPosition
  // would answer 1 instead of 5.
  EXPECT_EQ(file.ReadAvailable(buffer, 1, 0), 1);
  file.SetSize(5);
  EXPECT_EQ(file.GetPosition(), 5) << "a size change leaves the pointer at the new end";
  // Leaves the pointer at 5, so the 0 after the new open shows that nothing is carried over from
  // the old one.
  EXPECT_EQ(file.ReadAvailable(buffer, 2, 4), 1);
  file.CloseFile();
  file.OpenFile(FileName, amReadOnly, smShareDenyNone);
  EXPECT_EQ(file.GetPosition(), 0) << "a new open starts at the beginning";
}

TEST_F(DatabaseFileTest, WritesAndReadsReachPositionsPastFourGigabytes) {
  // This is 5368709123. Cut to 32 bits it would become 1073741827, and the size and position
  // checks below would fail.
  const int64_t far = (int64_t{5} << 30) + 3;
  TOrvDatabaseFile file;
  file.CreateAndOpenFile(FileName);
  const TBytes data = Counting(100);
  file.WriteBuffer(data.data(), 100, far, 10475);
  EXPECT_EQ(file.GetSize(), far + 100);
  EXPECT_EQ(file.GetPosition(), far + 100);

  TBytes back(100);
  file.ReadBuffer(back.data(), 100, far, 10474);
  EXPECT_EQ(back, data);

  // Cuts away 90 of the 100 bytes, which checks that shrinking also works with a 64-bit size.
  file.SetSize(far + 10);
  EXPECT_EQ(file.GetSize(), far + 10);
  EXPECT_EQ(file.GetPosition(), far + 10) << "the pointer stays at the new end";
}

TEST_F(DatabaseFileTest, CreatingReplacesAReadOnlyFile) {
  MakeFile(Counting(50));
  // With mode 0444 an ordinary user cannot open the file for writing, so creating has to replace
  // it or lift the protection, not merely open and truncate it.
  ASSERT_EQ(::chmod(FileName.c_str(), 0444), 0);
  TOrvDatabaseFile file;
  file.CreateAndOpenFile(FileName);
  EXPECT_EQ(file.GetSize(), 0);
  EXPECT_EQ(file.GetAccessMode(), amReadWrite);
  EXPECT_EQ(file.GetShareMode(), smExclusive);
  EXPECT_FALSE(FileSystem().FileIsReadOnly(FileName));
}

// ---- Sharing ----

TEST_F(DatabaseFileTest, AnExclusiveOpenIsRefusedWhileAnyoneHasTheFileOpen) {
  MakeFile(Counting(20));
  // Held by pointer so that reset() below closes the file through the destructor, without a
  // CloseFile call.
  auto reader = std::make_unique<TOrvDatabaseFile>();
  reader->OpenFile(FileName, amReadOnly, smShareDenyNone);

  TOrvDatabaseFile exclusive;
  // A reader that only shares the file is enough to refuse this: the exclusive presence lock
  // conflicts with the reader's shared one, whatever the access modes.
  const EOrvException error =
      Raised([&] { exclusive.OpenFile(FileName, amReadWrite, smExclusive); });
  EXPECT_EQ(error.NativeError, 30364);
  EXPECT_EQ(error.Message, "Cannot open file:'" + FileName + "' Error code: 16. ErrorMessage: " +
                               kSharingViolation + " - Native error: 30364");
  EXPECT_FALSE(exclusive.GetIsOpened());

  reader.reset();
  exclusive.OpenFile(FileName, amReadWrite, smExclusive);
  TOrvDatabaseFile shared;
  // The conflict works in the other direction too: while the exclusive open lasts, both shared
  // modes are refused, even for reading.
  EXPECT_EQ(NativeErrorOf([&] { shared.OpenFile(FileName, amReadOnly, smShareDenyNone); }), 30364);
  EXPECT_EQ(NativeErrorOf([&] { shared.OpenFile(FileName, amReadWrite, smShareDenyWrite); }),
            30364);
  exclusive.CloseFile();
  // The same object was refused twice above and must still be usable once the exclusive holder is
  // gone.
  shared.OpenFile(FileName, amReadWrite, smShareDenyWrite);
}

TEST_F(DatabaseFileTest, CreatingOrDeletingAnOpenDatabaseIsRefusedAndKeepsItsBytes) {
  MakeFile(Counting(300));
  TOrvDatabaseFile user;
  user.OpenFile(FileName, amReadWrite, smShareDenyNone);

  TOrvDatabaseFile creator;
  const EOrvException error = Raised([&] { creator.CreateAndOpenFile(FileName); });
  EXPECT_EQ(error.NativeError, 30361);
  EXPECT_EQ(error.Message, "Cannot create file: '" + FileName + "' Error code: 16. ErrorMessage: " +
                               kSharingViolation + " - Native error: 30361");
  EXPECT_EQ(NativeErrorOf([&] { creator.DeleteFile(FileName); }), 30362);
  // The refusal has to come before anything is truncated or removed; a create that emptied the
  // file first would lose the 300 bytes in use.
  EXPECT_EQ(ReadFileBytes(FileName), Counting(300));

  user.CloseFile();
  creator.CreateAndOpenFile(FileName);
  EXPECT_EQ(creator.GetSize(), 0);
  // DeleteFile raises 30377 on an open object, so the creator must close its file before removing
  // it.
  creator.CloseFile();
  creator.DeleteFile(FileName);
  EXPECT_FALSE(FileSystem().FileExists(FileName));
}

// ---- Byte locks ----

class DatabaseFileLockTest : public DatabaseFileTest {
protected:
  // The file has to exist before the opens, since OpenFile creates nothing. The share mode lets
  // all three hold it together; with smExclusive the second open would be refused.
  DatabaseFileLockTest() {
    MakeFile(Counting(1000));
    for (TOrvDatabaseFile* file : {&First, &Second, &Third})
      file->OpenFile(FileName, amReadWrite, smShareDenyNone);
  }
  // Three opens on one file: a test can let one hold a range, one probe it and one confirm from
  // outside. As members of the derived class they are closed before the base's Folder is
  // destroyed.
  TOrvDatabaseFile First, Second, Third;
};

TEST_F(DatabaseFileLockTest, AByteHeldByOneObjectIsRefusedToAnother) {
  ASSERT_TRUE(First.LockByte(380, 1));
  EXPECT_FALSE(Second.LockByte(380, 1));
  EXPECT_TRUE(Second.IsByteLocked(380));
  // The region is bytes 370 to 389 and contains 380. The next one starts at 381, just past the
  // held byte, and must be free.
  EXPECT_TRUE(Second.IsRegionLocked(370, 20));
  EXPECT_FALSE(Second.IsRegionLocked(381, 20));

  EXPECT_TRUE(First.UnlockByte(380, 1));
  EXPECT_TRUE(Second.LockByte(380, 1));
}

TEST_F(DatabaseFileLockTest, ReLockingAHeldByteFailsAndTestingItKeepsItHeld) {
  ASSERT_TRUE(First.LockByte(360, 1));
  EXPECT_FALSE(First.LockByte(360, 1));
  EXPECT_TRUE(First.IsByteLocked(360));
  EXPECT_TRUE(First.IsRegionLocked(355, 10));

  // Asked through another object because a test that worked by locking and unlocking could have
  // dropped First's own hold.
  EXPECT_TRUE(Third.IsByteLocked(360)) << "the tests took nothing away";
  EXPECT_FALSE(Third.LockByte(360, 1));
  // A refusal because the byte is held is an ordinary answer and must not be recorded as a storage
  // failure.
  EXPECT_FALSE(First.GetWasCriticalError());
}

TEST_F(DatabaseFileLockTest, UnlockingARangeNeverLockedFails) {
  EXPECT_FALSE(First.UnlockByte(10, 1));
  ASSERT_TRUE(First.LockByte(10, 4));
  EXPECT_FALSE(First.UnlockByte(10, 1)) << "only the exact range is released";
  // Byte 13 is the last of the range 10 to 13, so the refused release of byte 10 has not split or
  // shortened the lock.
  EXPECT_TRUE(Second.IsByteLocked(13));
  EXPECT_TRUE(First.UnlockByte(10, 4));
}

TEST_F(DatabaseFileLockTest, TestingALockDisturbsNothing) {
  ASSERT_TRUE(First.LockByte(500, 1));
  EXPECT_TRUE(Second.IsByteLocked(500));
  EXPECT_FALSE(Second.IsByteLocked(501));
  EXPECT_FALSE(Second.IsRegionLocked(501, 100));

  EXPECT_FALSE(Third.LockByte(500, 1)) << "the holder still holds";
  // Takes the same range Second has just tested; a lock left behind by that test would refuse it.
  EXPECT_TRUE(Third.LockByte(501, 100)) << "the tester took nothing";
}

TEST_F(DatabaseFileLockTest, ClosingReleasesEveryLockOfTheObject) {
  ASSERT_TRUE(First.LockByte(0, 10));
  ASSERT_TRUE(First.LockByte(20, 1));
  First.CloseFile();
  // The region 0 to 999 covers both locks, so a single one surviving the close would make this
  // True.
  EXPECT_FALSE(Second.IsRegionLocked(0, 1000));
  First.OpenFile(FileName, amReadWrite, smShareDenyNone);
  EXPECT_FALSE(First.UnlockByte(0, 10)) << "a reopened file holds nothing";
}

TEST_F(DatabaseFileLockTest, AChildKilledWhileHoldingALockFreesIt) {
  // Taken before the child starts, so that the child meets a lock of another process.
  ASSERT_TRUE(First.LockByte(100, 1));
  TChildProcess child([&](TChildProcess& self) {
    TOrvDatabaseFile file;
    file.OpenFile(FileName, amReadWrite, smShareDenyNone);
    // Exit status 3 means the parent's byte was obtained or seemed free, 4 that byte 200 could not
    // be taken. _exit ends the child without running destructors, so it does not clean up objects
    // that belong to the test in the parent.
    if (file.LockByte(100, 1) || !file.IsByteLocked(100)) ::_exit(3);
    if (!file.LockByte(200, 1)) ::_exit(4);
    // Signalled only after byte 200 is locked, so the parent does not test the byte too early. The
    // child then stays alive with the file open.
    self.SignalReady();
    TChildProcess::Hold();
  });
  ASSERT_TRUE(child.WaitReady()) << "child status " << child.Wait();

  EXPECT_FALSE(Second.LockByte(200, 1));
  EXPECT_TRUE(Second.IsByteLocked(200));
  // The child never releases the byte or closes the file; the end of its process alone has to free
  // the lock.
  child.Kill();
  EXPECT_FALSE(Second.IsByteLocked(200));
  EXPECT_TRUE(Second.LockByte(200, 1));
}

TEST_F(DatabaseFileLockTest, DesignTimeReleaseOfALockTheObjectNoLongerHoldsSucceeds) {
  // A global switch. It is set back right after the one call, before any check, so that the next
  // release runs under normal rules and answers False for the same byte.
  DesignTimeMode = true;
  const bool released = First.UnlockByte(42, 1);
  DesignTimeMode = false;
  EXPECT_TRUE(released);
  EXPECT_FALSE(First.UnlockByte(42, 1));
}

// ---- Design-time bracket ----

TEST_F(DatabaseFileTest, DesignTimeBracketsOpenAndCloseOnceWhenNested) {
  MakeFile(Counting(10));
  TOrvDatabaseFile file;
  // Opened and closed once to store a name and modes, because the bracket opens whatever the last
  // open named.
  file.OpenFile(FileName, amReadOnly, smShareDenyNone);
  file.CloseFile();

  file.OpenFileForDesignTime();
  file.OpenFileForDesignTime();
  EXPECT_TRUE(file.GetIsOpened());
  // The nesting count goes from 2 to 1 here and to 0 at the next close, which is the one that
  // closes the file. The third close finds 0 and must not take it below.
  file.CloseFileForDesignTime();
  EXPECT_TRUE(file.GetIsOpened());
  file.CloseFileForDesignTime();
  EXPECT_FALSE(file.GetIsOpened());
  file.CloseFileForDesignTime();
  EXPECT_FALSE(file.GetIsOpened());
  EXPECT_EQ(file.GetAccessMode(), amReadOnly);
}

// ---- Signature search ----

class FindSignatureTest : public DatabaseFileTest {
protected:
  // Opens the file, sets the pointer to 7 and searches; checks the pointer came back.
  bool Find(int64_t& offset) {
    TOrvDatabaseFile file;
    file.OpenFile(FileName, amReadOnly, smShareDenyNone);
    // A fresh open stands at 0, so 7 shows a real restore. With an empty file, 7 lies past the end
    // and still has to come back.
    file.SetPosition(7);
    const bool found = file.FindSignature(offset);
    EXPECT_EQ(file.GetPosition(), 7);
    return found;
  }
};

TEST_F(FindSignatureTest, ADatabaseAtTheStartIsFoundAtZero) {
  TBytes bytes = Counting(2000);
  Put(bytes, 0, SignatureBytes());
  // A second complete mark, which must lose to the earlier one: the first in file order wins.
  Put(bytes, 900, SignatureBytes());
  MakeFile(bytes);
  int64_t offset = -1;
  EXPECT_TRUE(Find(offset));
  EXPECT_EQ(offset, 0);
}

TEST_F(FindSignatureTest, ADatabaseAppendedAfterForeignDataIsFoundWhereItStarts) {
  TBytes bytes(100000, 'x');
  // A decoy: the signature without HeaderSize 76.
  Put(bytes, 40000, TBytes(OrvDatabaseSignature, OrvDatabaseSignature + 16));
  // One less than the required 76, so the 16 characters alone must not be accepted and the search
  // has to go on.
  Put(bytes, 40016, {75, 0});
  // Starts exactly at the end of the filler, which makes the buffer grow; the bytes put at 100018
  // stand for what follows the mark.
  Put(bytes, 100000, SignatureBytes());
  Put(bytes, 100018, Counting(500));
  MakeFile(bytes);
  int64_t offset = -1;
  EXPECT_TRUE(Find(offset));
  EXPECT_EQ(offset, 100000);
}

TEST_F(FindSignatureTest, ACandidateWhoseHeaderSizeCrossesABlockEndIsTested) {
  // Blocks are 10000 bytes: a signature at 9983 ends at 9999, its HeaderSize field crosses the
  // end of the first block.
  for (const int64_t at : {9982, 9983, 9984, 9990, 19964, 19965}) {
    // The mark takes 18 bytes. At 9982 it ends with byte 9999 and fits the first block; at 9983
    // HeaderSize lies on bytes 9999 and 10000; at 9984 it lies wholly in the next block; at 9990
    // the 16 characters themselves are split.
    TBytes bytes(30000, 0);
    Put(bytes, static_cast<size_t>(at), SignatureBytes());
    MakeFile(bytes);
    int64_t offset = -1;
    EXPECT_TRUE(Find(offset)) << at;
    EXPECT_EQ(offset, at);
  }
}

TEST_F(FindSignatureTest, NoDatabaseLeavesOffsetAndPositionAlone) {
  TBytes bytes(25000, 'O');
  // A signature cut by the end of the file: its HeaderSize is not there to be read.
  Put(bytes, 25000 - 17, SignatureBytes());
  // The mark was put at 24983 and made the buffer 25001 long. Cutting it to 25000 removes the high
  // byte of HeaderSize and leaves 17 of the 18 bytes.
  bytes.resize(25000);
  MakeFile(bytes);
  int64_t offset = 1234;
  EXPECT_FALSE(Find(offset));
  EXPECT_EQ(offset, 1234);

  MakeFile({});
  EXPECT_FALSE(Find(offset));
  EXPECT_EQ(offset, 1234);
}

// ---- Injected faults ----

class DatabaseFileFaultTest : public DatabaseFileTest {
protected:
  // The file under test, opened shared so that other objects can open it beside it.
  DatabaseFileFaultTest() {
    // Creating gives exclusive sharing, under which no second object could open the file, so it is
    // closed and opened again as shared. These calls already go through Faults and advance its
    // counters.
    File.CreateAndOpenFile(FileName);
    File.CloseFile();
    File.OpenFile(FileName, amReadWrite, smShareDenyNone);
  }

  // The order of these members matters: the override is in place before File is used, and File is
  // destroyed first, while the file system it was opened through still exists.
  TFaultFileSystem Faults;
  TFileSystemOverride Override{Faults};
  TOrvDatabaseFile File;
};

TEST_F(DatabaseFileFaultTest, AWriteThatCannotFinishRaisesTheCallersCodeWithTheSystemError) {
  const TBytes data = Counting(100);
  // Of the 100 bytes 60 fit, so the message reports FileSize 60, while FilePosition stays 0
  // because a failed write does not move the pointer.
  Faults.DiskFullAfter(60);
  const EOrvException error = Raised([&] { File.WriteBuffer(data.data(), 100, 0, 10475); });
  EXPECT_EQ(error.NativeError, 10475);
  EXPECT_EQ(error.Message, "Cannot Write to file: '" + FileName +
                               "' Position = 0, Count = 100, FilePosition = 0, FileSize = 60, "
                               "ErrorCode:28. ErrorMessage: No space left on device - Native "
                               "error: 10475");
}

TEST_F(DatabaseFileFaultTest, AFailingWriteIsTriedOnceMoreThenRaises) {
  const TBytes data = Counting(10);
  Faults.FailWritesFrom(1, EIO);
  EXPECT_EQ(NativeErrorOf([&] { File.WriteBuffer(data.data(), 10, 0, 10462); }), 10462);
  // One attempt and one retry. The handle still answers, so no reopen is needed between them.
  EXPECT_EQ(Faults.GetWriteCount(), 2);
}

TEST_F(DatabaseFileFaultTest, AFailingReadFailsThePlainReadAndRaisesInTheRaisingOne) {
  const TBytes data = Counting(10);
  File.WriteBuffer(data.data(), 10, 0, 10462);
  Faults.FailReadsFrom(1, EIO);
  uint8_t buffer[10];
  EXPECT_FALSE(File.ReadBuffer(buffer, 10, 0));
  const EOrvException error = Raised([&] { File.ReadBuffer(buffer, 10, 0, 10464); });
  EXPECT_EQ(error.NativeError, 10464);
  EXPECT_NE(error.Message.find("ErrorCode:5. ErrorMessage: Input/output error"), std::string::npos)
      << error.Message;
}

TEST_F(DatabaseFileFaultTest, AReadFailingDuringTheSignatureSearchRaisesAndKeepsThePosition) {
  const TBytes data = Counting(20000);
  File.WriteBuffer(data.data(), 20000, 0, 10462);
  File.SetPosition(777);
  // Counts from the reads made so far, so the next read fails and so does its retry.
  Faults.FailReadsFrom(Faults.GetCount(TFileOp::Read) + 1, EIO);
  int64_t offset = 42;
  const EOrvException error = Raised([&] { File.FindSignature(offset); });
  // The search takes no error code from its caller, so a failed read surfaces as 30372. Offset and
  // pointer must be intact on this path as well.
  EXPECT_EQ(error.NativeError, 30372);
  EXPECT_NE(error.Message.find("ErrorCode:5. ErrorMessage: Input/output error"), std::string::npos)
      << error.Message;
  EXPECT_EQ(offset, 42);
  EXPECT_EQ(File.GetPosition(), 777);
}

TEST_F(DatabaseFileFaultTest, AFailingFlushIsTriedOnceMoreThenRaises) {
  const uint8_t byte = 7;
  File.WriteBuffer(&byte, 1, 0, 0);
  // Only flush call 1 fails; the retry is call 2 and succeeds, so nothing is raised.
  Faults.FailOnly(TFileOp::Flush, 1, EIO);
  File.FlushFileBuffers();
  EXPECT_EQ(Faults.GetFlushCount(), 2);

  File.WriteBuffer(&byte, 1, 1, 0);
  // Calls 3 and 4, the attempt and its retry, both fail, which brings the count to 4 and raises.
  Faults.FailFrom(TFileOp::Flush, 3, EIO);
  const EOrvException error = Raised([&] { File.FlushFileBuffers(); });
  EXPECT_EQ(error.NativeError, 30379);
  EXPECT_EQ(error.Message, "Cannot flush file buffers for file: '" + FileName +
                               "'. ErrorCode:5. ErrorMessage: Input/output error - Native error: "
                               "30379");
  // What a failed flush left unflushed is flushed by the next one.
  Faults.FailFrom(TFileOp::Flush, 1000, EIO);
  // Nothing was written since the failure, so this reaches the system as call 5 only if the failed
  // flush left the file marked as unflushed.
  File.FlushFileBuffers();
  EXPECT_EQ(Faults.GetFlushCount(), 5);
}

TEST_F(DatabaseFileFaultTest, AFlushAsksTheSystemOnlyAfterAWriteOrASizeChange) {
  const uint8_t byte = 7;
  const int64_t atOpen = Faults.GetFlushCount();
  File.FlushFileBuffers();  // a fresh open may follow unflushed writes of another
  File.FlushFileBuffers();
  // Two flushes were asked for but only one reached the system; each later pair checks the same
  // after a change.
  EXPECT_EQ(Faults.GetFlushCount(), atOpen + 1);
  File.WriteBuffer(&byte, 1, 0, 0);
  File.FlushFileBuffers();
  File.FlushFileBuffers();
  EXPECT_EQ(Faults.GetFlushCount(), atOpen + 2);
  File.SetSize(10);
  File.FlushFileBuffers();
  EXPECT_EQ(Faults.GetFlushCount(), atOpen + 3);
  File.CloseFile();
  File.OpenFile(FileName, amReadWrite, smShareDenyNone);
  File.FlushFileBuffers();
  // One more than before: the new open needs its own first flush, and closing a file with nothing
  // unflushed added none.
  EXPECT_EQ(Faults.GetFlushCount(), atOpen + 4);
}

TEST_F(DatabaseFileFaultTest, ReadsAheadServeTheFilesBytesAndForgetThemAtEveryChange) {
  TBytes data = Counting(100);
  File.WriteBuffer(data.data(), 100, 0, 0);
  const int64_t reads = Faults.GetReadCount();
  // Reads of 10 bytes at the positions given, each against the file's bytes at that moment.
  const auto readAll = [&](std::initializer_list<int64_t> positions) {
    for (const int64_t at : positions) {
      TBytes back(10, 0xEE);
      const int64_t got = File.ReadAvailableAhead(back.data(), 10, at, 40);
      // The bytes left after the position, held between 0 and 10: with 100 bytes, position 95
      // expects 5; after the cut to 15, position 10 also expects 5.
      const int64_t expected = std::clamp<int64_t>(static_cast<int64_t>(data.size()) - at, 0, 10);
      ASSERT_EQ(got, expected) << at;
      back.resize(static_cast<size_t>(got));
      EXPECT_EQ(back, TBytes(data.begin() + at, data.begin() + at + got)) << at;
      // The pointer must follow the bytes handed out, even when they came from memory and the
      // handle was not touched.
      EXPECT_EQ(File.GetPosition(), at + got) << at;
    }
  };
  readAll({0, 10, 20, 30, 5});  // one read of 40 bytes serves all five
  // The first read keeps bytes 0 to 39. The read at 30 ends with byte 39, the last one kept, and
  // going back to 5 is still inside.
  EXPECT_EQ(Faults.GetReadCount() - reads, 1);
  // 35 is not all kept, 45 is within 35's 40 bytes, 70 is not; 95 meets the end. A read that
  // meets the end asks the system once more to find it.
  readAll({35, 45, 70, 95});
  // One call from before, one for 35 (keeps 35 to 74), none for 45, two for 70 (its 40 bytes would
  // run to 109, past the end at 100) and two for 95, of which only 5 bytes are kept: 6 in all.
  EXPECT_EQ(Faults.GetReadCount() - reads, 6);

  // Each change also updates data where the file's content changes, because readAll compares with
  // data as it is at that moment.
  const struct {
    const char* Name;
    std::function<void()> Change;
  } changes[] = {
      {"write", [&] { data[12] = 0xAB; File.WriteBuffer(&data[12], 1, 12, 0); }},
      {"size change", [&] { data.resize(15); File.SetSize(15); }},
      {"close and open", [&] {
         File.CloseFile();
         File.OpenFile(FileName, amReadWrite, smShareDenyNone);
       }},
  };
  for (const auto& change : changes) {
    SCOPED_TRACE(change.Name);
    // Keeps bytes from 0 on, so the read at 10 after the change would be served from memory if
    // they had not been forgotten.
    readAll({0});
    change.Change();
    const int64_t before = Faults.GetReadCount();
    readAll({10});
    // At least one, not exactly one: a read that meets the end of the file asks the system a
    // second time.
    EXPECT_GE(Faults.GetReadCount() - before, 1);
  }

  // A failed read keeps nothing, and an ahead count no larger than the read is a plain read.
  Faults.FailFrom(TFileOp::Read, Faults.GetReadCount() + 1, EIO);
  TBytes back(10);
  // What was kept last starts at 10, so position 0 has to go to the system, where both tries fail.
  EXPECT_EQ(File.ReadAvailableAhead(back.data(), 10, 0, 40), -1);
  Faults.FailFrom(TFileOp::Read, 0);
  readAll({0});
  const int64_t before = Faults.GetReadCount();
  // Bytes 0 to 4 were kept by the read just before, yet this goes to the system, since nothing is
  // to be read ahead. All 5 bytes exist, so one call is enough.
  EXPECT_EQ(File.ReadAvailableAhead(back.data(), 5, 0, 5), 5);
  EXPECT_EQ(Faults.GetReadCount() - before, 1);
}

TEST_F(DatabaseFileFaultTest, AReadThatFailsOnceSucceedsOnItsSecondTry) {
  const TBytes data = Counting(10);
  File.WriteBuffer(data.data(), 10, 0, 10462);
  // The first read fails and the retry succeeds, so the caller sees neither an error nor a partial
  // buffer.
  Faults.FailOnly(TFileOp::Read, 1, EIO);
  TBytes back(10);
  File.ReadBuffer(back.data(), 10, 0, 10464);
  EXPECT_EQ(back, data);
}

TEST_F(DatabaseFileFaultTest, AFailedLockAnswersFalseWhateverItsClass) {
  TOrvDatabaseFile other;
  other.OpenFile(FileName, amReadWrite, smShareDenyNone);
  // All three errors make the lock fail; EIO and ESTALE count as critical failures of the storage,
  // ENOLCK does not.
  for (const int error : {EIO, ENOLCK, ESTALE}) {
    // The count is taken anew in each round because earlier rounds advanced it. The fault covers
    // the retry and the second LockByte too.
    Faults.FailFrom(TFileOp::Lock, Faults.GetCount(TFileOp::Lock) + 1, error);
    EXPECT_FALSE(File.LockByte(10, 1)) << error;
    EXPECT_FALSE(File.LockByte(10, 1)) << "a critical failure is not sticky: " << error;
    EXPECT_EQ(File.GetWasCriticalError(), error != ENOLCK) << error;
    // The fault has to be lifted before the other object asks: it uses the same file system, and a
    // test that cannot be answered counts as locked.
    Faults.FailFrom(TFileOp::Lock, 0);
    EXPECT_FALSE(other.IsByteLocked(10)) << "nothing was taken: " << error;
  }
  EXPECT_TRUE(File.LockByte(10, 1));
  // A lock that succeeds does not clear the record.
  EXPECT_TRUE(File.GetWasCriticalError()) << "the record stays until a reopen";
  EXPECT_TRUE(other.IsByteLocked(10));

  Faults.FailFrom(TFileOp::Lock, Faults.GetCount(TFileOp::Lock) + 1, EIO);
  EXPECT_FALSE(File.UnlockByte(10, 1));
  EXPECT_TRUE(File.IsByteLocked(10)) << "an unanswerable test counts as locked";
  Faults.FailFrom(TFileOp::Lock, 0);
  EXPECT_TRUE(other.IsByteLocked(10)) << "the failed release left the lock held";
}

TEST_F(DatabaseFileFaultTest, ADeadHandleIsReopenedAndItsLocksAreGone) {
  // Replaces the clock, so that the pauses between reopen tries cost no real time and can be
  // counted.
  TFakeClock clock;
  TOrvDatabaseFile other;
  other.OpenFile(FileName, amReadWrite, smShareDenyNone);
  const TBytes data = Counting(50);
  File.WriteBuffer(data.data(), 50, 0, 10462);
  ASSERT_TRUE(File.LockByte(5, 1));
  ASSERT_TRUE(File.LockByte(6, 1));

  Faults.KillHandles();
  EXPECT_FALSE(other.IsByteLocked(5)) << "the locks died with the handle";
  EXPECT_TRUE(File.UnlockByte(5, 1)) << "nothing is left to release";

  TBytes back(50);
  // The first attempt meets the dead handle, the file is reopened with its stored modes, and the
  // retry reads the bytes written before.
  File.ReadBuffer(back.data(), 50, 0, 10464);
  EXPECT_EQ(back, data);
  EXPECT_EQ(clock.GetSleepCount(), 0) << "the first reopen succeeded";
  // Byte 6 was locked on the old handle and never released. After the reopen its release answers
  // False, unlike byte 5 on the dead handle, and a caller that still needs it must lock it again.
  EXPECT_FALSE(File.UnlockByte(6, 1)) << "the new handle holds nothing";
  EXPECT_TRUE(File.LockByte(6, 1));
  EXPECT_TRUE(other.IsByteLocked(6));
}

TEST_F(DatabaseFileFaultTest, AReopenedHandleStandsAtTheStartWhateverTheLastReadLeft) {
  const TBytes data = Counting(50);
  File.WriteBuffer(data.data(), 50, 0, 10462);
  TBytes back(10);
  File.ReadBuffer(back.data(), 10, 20, 10464);
  Faults.KillHandles();
  // The read left a pointer of 30 kept in memory. The reopen must discard it, or it would be set
  // on the new handle.
  EXPECT_EQ(File.GetPosition(), 0);
}

TEST_F(DatabaseFileFaultTest, AFileThatCannotBeReopenedFailsEveryCallAndStillCloses) {
  TFakeClock clock;
  Faults.KillHandles();
  // Starts at the next open, leaving the fixture's own opens out of it, so each try to reopen
  // fails.
  Faults.FailFrom(TFileOp::Open, Faults.GetCount(TFileOp::Open) + 1, ENOENT);

  EXPECT_FALSE(File.LockByte(0, 1));
  // Three tries have two pauses of one second between them. This is checked before GetSize, which
  // would try to reopen again and add to the count.
  EXPECT_EQ(clock.GetSleepCount(), 2);
  EXPECT_EQ(clock.GetSleptMilliseconds(), 2000);
  // The object still counts as open, so the call raises its own 30371 and not the closed-file
  // error 30376.
  EXPECT_EQ(NativeErrorOf([&] { File.GetSize(); }), 30371);
  EXPECT_TRUE(File.GetIsOpened());

  // Must work without a usable handle; otherwise the object could never return to the closed
  // state.
  File.CloseFile();
  EXPECT_FALSE(File.GetIsOpened());
}

}  // namespace
}  // namespace orv
