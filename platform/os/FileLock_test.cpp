/*
 * Exercises the byte-range locks by opening one scratch file several times and letting the opens
 * compete for the same bytes. Each test takes a range through one open, then checks what another
 * open, or the same one, is answered when it locks, tests or releases bytes around it. Two tests
 * go further: one closes the holder, and one has a child process take a lock and then be killed.
 * The last test needs no file and checks how error numbers are sorted into results.
 */
#include "platform/os/FileLock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/FileSystem.h"
#include "testing/ChildProcess.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

using testing::TChildProcess;
using testing::TScratchFolder;

// Several opens of one file, each with its own locks.
class FileLockTest : public ::testing::Test {
protected:
  // The file is created under a lasting name (not temporary) so that Open can find it again. It
  // stays empty, so the ranges in these tests lie past its end; a lock does not need the bytes to
  // exist.
  FileLockTest() { FileSystem().CreateFile(FileName, false)->Close(); }

  // Each call makes a separate open with its own set of locks, which is what lets two objects in
  // one process conflict. The default mode is 0x0002 | 0x0040 = 0x0042.
  std::unique_ptr<TFile> Open(uint16_t access = fmOpenReadWrite) {
    return FileSystem().OpenFile(FileName, access | fmShareDenyNone);
  }

  // Must stay declared before FileName, whose initializer calls it; members are initialized in the
  // order of declaration.
  TScratchFolder Folder;
  const std::string FileName = Folder.File("locks.dat");
};

// The range 10+5 covers bytes 10 to 14. The attempts probe both edges: 14+1 hits the last byte,
// 5+6 ends on byte 10, and 15+1 starts just behind the range.
TEST_F(FileLockTest, ARangeHeldThroughOneOpenIsRefusedToAnother) {
  auto first = Open();
  auto second = Open();
  ASSERT_EQ(first->LockRange(10, 5, lkExclusive), lrDone);

  EXPECT_EQ(second->LockRange(14, 1, lkExclusive), lrConflict);
  EXPECT_EQ(second->LockRange(5, 6, lkShared), lrConflict);
  EXPECT_EQ(second->TestRange(12, 1), lrConflict);
  EXPECT_EQ(second->LockRange(15, 1, lkExclusive), lrDone) << "the byte after the range is free";

  ASSERT_EQ(first->UnlockRange(10, 5), lrDone);
  // The second open already holds byte 15; 10 to 14 only adjoins it, so this is no overlap with
  // its own range.
  EXPECT_EQ(second->LockRange(10, 5, lkExclusive), lrDone);
}

// Left to the system, a second lock through the same open would succeed and simply replace the
// first, and a test would not report the open's own locks. These refusals therefore depend on the
// ranges the open remembers.
TEST_F(FileLockTest, ARangeHeldThroughAnOpenCannotBeTakenAgainThroughIt) {
  auto holder = Open();
  auto other = Open();
  ASSERT_EQ(holder->LockRange(10, 5, lkExclusive), lrDone);

  EXPECT_EQ(holder->LockRange(10, 5, lkExclusive), lrConflict);
  // Covers bytes 14 to 16, so only byte 14 overlaps. Passed on to the system, it would turn that
  // byte's exclusive lock into a shared one.
  EXPECT_EQ(holder->LockRange(14, 3, lkShared), lrConflict);
  EXPECT_EQ(holder->TestRange(11, 1), lrConflict);

  // Neither the refused lock nor the test released anything.
  EXPECT_EQ(other->TestRange(10, 5), lrConflict);
  EXPECT_EQ(holder->UnlockRange(10, 5), lrDone);
  EXPECT_EQ(holder->UnlockRange(10, 5), lrNotLocked) << "one release for one lock";
}

// The system itself accepts a release of part of a range, of more than the range, or of bytes not
// held at all, so exactness has to be enforced before the call.
TEST_F(FileLockTest, AReleaseNamesExactlyTheRangeThatWasTaken) {
  auto holder = Open();
  auto other = Open();
  ASSERT_EQ(holder->LockRange(10, 5, lkExclusive), lrDone);

  struct TCase {
    int64_t Offset;
    int64_t Count;
  };
  // Against the held 10+5 these are: too short, the tail only, too long, elsewhere, and a range
  // that encloses it.
  for (const TCase& c : {TCase{10, 4}, TCase{11, 4}, TCase{10, 6}, TCase{20, 1}, TCase{0, 100}})
    EXPECT_EQ(holder->UnlockRange(c.Offset, c.Count), lrNotLocked) << c.Offset << "+" << c.Count;
  // Byte 12 lies in each of the wrong ranges except 20+1, so a release that slipped through would
  // show here.
  EXPECT_EQ(other->LockRange(12, 1, lkExclusive), lrConflict) << "still held";

  EXPECT_EQ(holder->UnlockRange(10, 5), lrDone);
  EXPECT_EQ(other->LockRange(12, 1, lkExclusive), lrDone);
}

TEST_F(FileLockTest, ReleasingOneRangeKeepsItsNeighbours) {
  // The system merges adjacent ranges of one open; releasing one must not free the others.
  auto holder = Open();
  auto other = Open();
  ASSERT_EQ(holder->LockRange(0, 1, lkExclusive), lrDone);
  ASSERT_EQ(holder->LockRange(1, 1, lkExclusive), lrDone);
  ASSERT_EQ(holder->LockRange(2, 1, lkExclusive), lrDone);

  // The middle byte is released because that forces a merged lock over bytes 0 to 2 to be split,
  // with a held neighbour on each side.
  ASSERT_EQ(holder->UnlockRange(1, 1), lrDone);
  EXPECT_EQ(other->TestRange(0, 1), lrConflict);
  EXPECT_EQ(other->TestRange(1, 1), lrDone);
  EXPECT_EQ(other->TestRange(2, 1), lrConflict);
}

TEST_F(FileLockTest, ATestTakesAndReleasesNothing) {
  auto holder = Open();
  auto tester = Open();
  auto third = Open();
  ASSERT_EQ(holder->LockRange(0, 1, lkExclusive), lrDone);

  // Only byte 0 of the two is held; one held byte is enough to make the whole range a conflict.
  EXPECT_EQ(tester->TestRange(0, 2), lrConflict);
  EXPECT_EQ(tester->TestRange(5, 1), lrDone);

  // A third open asks, because a byte taken by the tester by mistake would then show up as a
  // conflict.
  EXPECT_EQ(third->LockRange(0, 1, lkExclusive), lrConflict) << "the holder keeps its byte";
  EXPECT_EQ(third->LockRange(5, 1, lkExclusive), lrDone) << "the tester took nothing";
  // The test must not have entered the range among those the tester holds either.
  EXPECT_EQ(tester->UnlockRange(5, 1), lrNotLocked);
}

TEST_F(FileLockTest, ARangeOfNoBytesLocksNothing) {
  auto first = Open();
  auto second = Open();
  // Handed to the system, a length of 0 would lock from the offset to any end of the file.
  EXPECT_EQ(first->LockRange(10, 0, lkExclusive), lrDone);
  // Covers bytes 10 to 1009 and succeeds only if the empty lock before it left nothing behind.
  EXPECT_EQ(second->LockRange(10, 1000, lkExclusive), lrDone);
  // Byte 10 is held by the second open at this point, yet an empty range contains no byte that
  // could conflict.
  EXPECT_EQ(first->TestRange(10, 0), lrDone);
  EXPECT_EQ(first->UnlockRange(10, 0), lrDone);
}

TEST_F(FileLockTest, ARangeOutsideTheFileOffsetsIsRefused) {
  auto file = Open();
  EXPECT_EQ(file->LockRange(-1, 1, lkExclusive), lrFailed);
  EXPECT_EQ(file->LockRange(0, -1, lkExclusive), lrFailed);
  // The range would need a byte at INT64_MAX + 1, which a 64-bit offset cannot express; computing
  // its end naively would overflow.
  EXPECT_EQ(file->LockRange(INT64_MAX, 2, lkExclusive), lrFailed);
  EXPECT_EQ(file->TestRange(-5, 1), lrFailed);
  EXPECT_EQ(file->LockRange(int64_t{1} << 62, 1, lkExclusive), lrDone) << "far past the end";
}

TEST_F(FileLockTest, SharedLocksExcludeOnlyExclusiveOnes) {
  auto first = Open();
  auto second = Open();
  auto writer = Open();
  ASSERT_EQ(first->LockRange(0, 1, lkShared), lrDone);
  EXPECT_EQ(second->LockRange(0, 1, lkShared), lrDone);
  EXPECT_EQ(writer->LockRange(0, 1, lkExclusive), lrConflict);
  EXPECT_EQ(writer->TestRange(0, 1), lrConflict) << "a test finds shared holders too";
}

TEST_F(FileLockTest, AReadOnlyOpenTakesReadLocks) {
  ASSERT_EQ(::chmod(FileName.c_str(), 0444), 0);
  auto reader = Open(fmOpenRead);
  auto otherReader = Open(fmOpenRead);
  auto writer = Open();

  // The open can only read, so the exclusive request is taken as a shared one. That is why the
  // second reader gets the same byte, while the writer's exclusive request still conflicts.
  EXPECT_EQ(reader->LockRange(0, 1, lkExclusive), lrDone);
  EXPECT_EQ(otherReader->LockRange(0, 1, lkExclusive), lrDone);
  EXPECT_EQ(writer->LockRange(0, 1, lkExclusive), lrConflict);

  ASSERT_EQ(writer->LockRange(8, 1, lkExclusive), lrDone);
  EXPECT_EQ(reader->TestRange(8, 1), lrConflict) << "a read-only open sees every holder";
  EXPECT_EQ(reader->LockRange(8, 1, lkShared), lrConflict);
}

TEST_F(FileLockTest, ClosingAnOpenReleasesItsLocksAndForgetsThem) {
  auto holder = Open();
  auto other = Open();
  ASSERT_EQ(holder->LockRange(3, 2, lkExclusive), lrDone);
  holder->Close();

  // The object outlives its descriptor. The closed state is checked before the remembered ranges,
  // so even the release answers lrInvalidHandle and not lrNotLocked.
  EXPECT_EQ(holder->LockRange(3, 2, lkExclusive), lrInvalidHandle);
  EXPECT_EQ(holder->UnlockRange(3, 2), lrInvalidHandle);
  EXPECT_EQ(holder->TestRange(3, 2), lrInvalidHandle);
  EXPECT_EQ(other->LockRange(3, 2, lkExclusive), lrDone);
}

TEST_F(FileLockTest, AnotherProgramSeesTheLocksAndLosesThemWhenKilled) {
  auto parent = Open();
  ASSERT_EQ(parent->LockRange(100, 1, lkExclusive), lrDone);

  TChildProcess child([&](TChildProcess& self) {
    // The child opens the file itself, since locks belong to the open: a descriptor shared with
    // the parent would share the parent's locks and conflict with nothing.
    auto file = Open();
    // Each failed step leaves with its own exit code, which the parent prints as the child status.
    // _exit skips the exit handlers and static destructors the child has in common with the
    // parent.
    if (file->LockRange(100, 1, lkExclusive) != lrConflict) ::_exit(3);
    if (file->TestRange(100, 1) != lrConflict) ::_exit(4);
    if (file->LockRange(7, 1, lkExclusive) != lrDone) ::_exit(5);
    // Signalled only after byte 7 is locked, so the parent's checks cannot run ahead of the lock.
    self.SignalReady();
    TChildProcess::Hold();
  });
  ASSERT_TRUE(child.WaitReady()) << "child status " << child.Wait();

  EXPECT_EQ(parent->LockRange(7, 1, lkExclusive), lrConflict);
  EXPECT_EQ(parent->TestRange(7, 1), lrConflict);
  child.Kill();
  // Asked straight after Kill, so it relies on the child being gone when Kill returns; the child
  // never released byte 7 itself.
  EXPECT_EQ(parent->TestRange(7, 1), lrDone);
  EXPECT_EQ(parent->LockRange(7, 1, lkExclusive), lrDone);
}

TEST(LockResultOfTest, SortsTheSystemErrorsIntoTheEngineClasses) {
  struct TCase {
    int Error;
    TLockResult Result;
  };
  // EAGAIN and EACCES are both listed because POSIX lets a system report a held lock with either
  // one.
  for (const TCase& c : {TCase{EAGAIN, lrConflict}, TCase{EACCES, lrConflict},
                         TCase{EBADF, lrInvalidHandle}, TCase{ESTALE, lrCritical},
                         TCase{EIO, lrCritical}, TCase{ENETDOWN, lrCritical},
                         TCase{ECONNRESET, lrCritical}, TCase{ENOLCK, lrFailed},
                         TCase{EINVAL, lrFailed}})
    EXPECT_EQ(LockResultOf(c.Error), c.Result) << "errno " << c.Error;
}

}  // namespace
}  // namespace orv
