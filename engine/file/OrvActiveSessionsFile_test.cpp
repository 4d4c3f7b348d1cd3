/*
 * Checks how programs share the session bytes of one database file, by giving each program its own
 * page manager and its own open of the file. The programs share the test's process except in the
 * last test, where one runs in a child process that is then killed. The tests connect, disconnect
 * and count in turn, and the session ids and counts they get back show which bytes are held. The
 * database is made for three sessions, which fixes the expected numbers.
 */
#include "engine/file/OrvActiveSessionsFile.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvLockWait.h"
#include "testing/ChildProcess.h"
#include "testing/FakeClock.h"
#include "testing/RaisedErrors.h"
#include "testing/TestDatabase.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::Raised;
using testing::TChildProcess;
using testing::TFakeClock;
using testing::TTestDatabase;

// A database for three sessions, and programs on it: each a page manager with its own open of
// the file and the active sessions file opened through it.
class ActiveSessionsFileTest : public ::testing::Test {
protected:
  ActiveSessionsFileTest() { FDatabase.CreateSystemFiles(3); }
  struct TProgram {
    // Sessions keeps a plain pointer to the manager; declared after it, it is destroyed first.
    std::unique_ptr<TOrvDiskPageManager> Manager;
    std::unique_ptr<TOrvActiveSessionsFile> Sessions;
  };
  TProgram Program(bool multiUser = true) const {
    TProgram program{FDatabase.Open(multiUser), nullptr};
    program.Sessions = std::make_unique<TOrvActiveSessionsFile>(*program.Manager);
    program.Sessions->OpenFile(
        TTestDatabase::FirstPageOf(*program.Manager, dbftActiveSessionsList));
    return program;
  }

  TTestDatabase FDatabase;
};

TEST_F(ActiveSessionsFileTest, ProgramsGetTheFirstFreeSessionsUntilNoneIsLeft) {
  std::vector<TProgram> programs;
  for (int32_t expected : {0, 1, 2}) {
    programs.push_back(Program());
    EXPECT_EQ(programs.back().Sessions->GetMaxSessionCount(), 3);
    EXPECT_EQ(programs.back().Sessions->MultiUserConnect(), expected);
  }
  // Bytes 0 to 2 are held by the programs in the vector, so the scan finds none to lock.
  TProgram fourth = Program();
  const EOrvException e = Raised([&] { fourth.Sessions->MultiUserConnect(); });
  EXPECT_EQ(e.NativeError, 20094);
  EXPECT_EQ(e.Message,
            "Cannot connect session. Maximum connections quantity exceeded or database is open "
            "in single-user mode - Native error: 20094");
  programs[1].Sessions->MultiUserDisconnect(1);
  EXPECT_EQ(fourth.Sessions->MultiUserConnect(), 1);
  // Byte 1 now belongs to the fourth program, and its former holder cannot release it.
  EXPECT_EQ(NativeErrorOf([&] { programs[1].Sessions->MultiUserDisconnect(1); }), 20095);
}

TEST_F(ActiveSessionsFileTest, SingleUserConnectHoldsEverySessionOnlyWhenNoneIsHeld) {
  TProgram multi = Program();
  TProgram single = Program();
  ASSERT_EQ(multi.Sessions->MultiUserConnect(), 0);
  EXPECT_FALSE(single.Sessions->SingleUserConnect());
  EXPECT_EQ(single.Sessions->GetDBFileConnectionsCount(), 1);  // it holds nothing after the try
  multi.Sessions->MultiUserDisconnect(0);
  EXPECT_TRUE(single.Sessions->SingleUserConnect());
  EXPECT_EQ(NativeErrorOf([&] { multi.Sessions->MultiUserConnect(); }), 20094);
  // The range lock is counted byte by byte, so one single-user program shows as 3.
  EXPECT_EQ(multi.Sessions->GetDBFileConnectionsCount(), 3);
  single.Sessions->SingleUserDisconnect();
  EXPECT_EQ(multi.Sessions->MultiUserConnect(), 0);
}

TEST_F(ActiveSessionsFileTest, CountingConnectionsLeavesTheCountersOwnSessionHeld) {
  TProgram counter = Program();
  ASSERT_EQ(counter.Sessions->MultiUserConnect(), 0);
  EXPECT_EQ(counter.Sessions->GetDBFileConnectionsCount(), 1);
  EXPECT_EQ(counter.Sessions->GetDBFileConnectionsCount(), 1);
  // Had counting dropped the counter's own lock, this program would get 0.
  EXPECT_EQ(Program().Sessions->MultiUserConnect(), 1);
}

TEST_F(ActiveSessionsFileTest, SingleUserProgramConnectsAsSessionZeroTouchingNothing) {
  TProgram single = Program(false);
  EXPECT_EQ(single.Sessions->MultiUserConnect(), 0);
  EXPECT_EQ(single.Sessions->GetDBFileConnectionsCount(), 0);
}

TEST_F(ActiveSessionsFileTest, ConnectWaitsForTheSessionsFileAndFailsBeforeDoingAnything) {
  TProgram holder = Program();
  // A second handle on the same internal file holds the whole-file lock, as a program in the
  // middle of connecting would.
  TOrvInternalDBDirectAccessFile whole(*holder.Manager, ptActiveSessionList);
  whole.OpenFile(holder.Sessions->GetStartPageNo());
  ASSERT_TRUE(whole.LockFile());
  TProgram waiting = Program();
  // Counts the sleeps; in real time 4500 tries 20 ms apart would take 90 seconds.
  TFakeClock clock;
  const EOrvException e = Raised([&] { waiting.Sessions->MultiUserConnect(); });
  EXPECT_EQ(e.NativeError, 20410);
  EXPECT_EQ(e.Message, "Cannot lock sessions file - Native error: 20410");
  EXPECT_EQ(clock.GetSleepCount(), OrvLockTryCount);
  EXPECT_EQ(holder.Sessions->GetDBFileConnectionsCount(), 0);  // nothing was taken
  ASSERT_TRUE(whole.UnlockFile());
  EXPECT_EQ(waiting.Sessions->MultiUserConnect(), 0);
}

TEST_F(ActiveSessionsFileTest, SessionHeldByAnotherProcessIsSeenAndGoesWithIt) {
  TChildProcess child([this](TChildProcess& self) {
    TProgram program = Program();
    // Leaving before SignalReady reports the failure to the parent, which waits for that signal.
    if (program.Sessions->MultiUserConnect() != 0) ::_exit(3);
    self.SignalReady();
    TChildProcess::Hold();
  });
  ASSERT_TRUE(child.WaitReady());
  TProgram parent = Program();
  EXPECT_FALSE(parent.Sessions->SingleUserConnect());
  EXPECT_EQ(parent.Sessions->MultiUserConnect(), 1);
  EXPECT_EQ(parent.Sessions->GetDBFileConnectionsCount(), 2);
  child.Kill();
  // The child calls no disconnect; the system drops the locks of a dead process, so only the
  // parent's byte 1 is left and byte 0 can be had again.
  EXPECT_EQ(parent.Sessions->GetDBFileConnectionsCount(), 1);
  EXPECT_EQ(Program().Sessions->MultiUserConnect(), 0);
}

}  // namespace
}  // namespace orv
