// Replacing a database file by its rebuilt working copy, under failures and crashes at every file
// step, and the free-space check and backup copy that come before.
#include "engine/components/OrvDatabaseReplace.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/file/OrvRollbackJournal.h"
#include "platform/os/Exception.h"
#include "testing/ChildProcess.h"
#include "testing/DatabaseComponents.h"
#include "testing/FaultFileSystem.h"
#include "testing/FileBytes.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::TFaultFileSystem;
using testing::TFileOp;

// db.orv holding two rows and its rebuilt working copy db.orv.tmp holding five, both closed with
// their ended journals beside them.
class DatabaseReplace : public testing::TDatabaseComponentTest {
protected:
  void SetUp() override { MakeFiles(); }
  // Both files made anew, everything else in the folder gone.
  void MakeFiles() {
    for (const auto& entry : std::filesystem::directory_iterator(FFolder.Path()))
      std::filesystem::remove(entry.path());
    for (const auto& [name, rows] : {std::pair{Target, 2}, {Copy, 5}}) {
      testing::CreateDatabaseWithTable(name);
      auto database = NewDatabase(name);
      database->Open();
      InsertRows(*database, 1, rows);
      database->Close();
      ASSERT_TRUE(std::filesystem::exists(JournalFileName(name)));
    }
    OldBytes = testing::ReadFileBytes(Target);
    NewBytes = testing::ReadFileBytes(Copy);
  }
  int64_t RowsUnderTheName() {
    auto database = NewDatabase(Target);
    database->Open();
    const int64_t rows = RowCount(*database);
    database->Close();
    return rows;
  }

  const std::string Target = File();
  const std::string Copy = File("db.orv.tmp");
  std::vector<uint8_t> OldBytes, NewBytes;  // as MakeFiles left them
};

TEST_F(DatabaseReplace, TheWorkingCopyTakesTheNameAndNoJournalIsLeft) {
  ReplaceDatabaseFile(Copy, Target, false);
  EXPECT_EQ(testing::ReadFileBytes(Target), NewBytes);
  for (const std::string& gone : {Copy, JournalFileName(Copy), JournalFileName(Target)})
    EXPECT_FALSE(std::filesystem::exists(gone)) << gone;
  EXPECT_EQ(RowsUnderTheName(), 5);
}

TEST_F(DatabaseReplace, AFileAnotherProgramHoldsIsNotReplaced) {
  testing::TChildProcess child([&](testing::TChildProcess& self) {
    TOrvSession session(nullptr);
    session.SetSessionName("Child");
    auto* holder = new TOrvDatabase(&session);
    holder->SetDatabaseName("DB");
    holder->SetDatabaseFileName(Target);
    holder->SetMultiUser(true);
    holder->Open();
    self.SignalReady();
    testing::TChildProcess::Hold();
  });
  ASSERT_TRUE(child.WaitReady());
  EXPECT_EQ(NativeErrorOf([&] { ReplaceDatabaseFile(Copy, Target, false); }), 20531);
  EXPECT_EQ(testing::ReadFileBytes(Target), OldBytes);
  EXPECT_EQ(testing::ReadFileBytes(Copy), NewBytes);
}

// Whatever step fails, and whether a crash after the failure keeps or drops what was not yet
// durable, the name holds one of the two files whole; a failure before the rename leaves the old
// one.
TEST_F(DatabaseReplace, AFailureOrACrashAtAnyStepLeavesOneWholeFileUnderTheName) {
  bool keptNewAfterAFailure = false;
  for (TFileOp op : {TFileOp::Open, TFileOp::Flush, TFileOp::Rename, TFileOp::Delete}) {
    bool failed = true;
    for (int64_t n = 1; failed; ++n) {
      for (bool keep : {false, true}) {
        SCOPED_TRACE(::testing::Message() << "operation " << static_cast<int>(op) << " call " << n
                                          << (keep ? " kept" : " dropped"));
        MakeFiles();
        TFaultFileSystem fs;
        failed = false;
        {
          testing::TFileSystemOverride install(fs);
          fs.FailOnly(op, n);
          try {
            ReplaceDatabaseFile(Copy, Target, false);
          } catch (const EOrvException& error) {
            EXPECT_EQ(error.NativeError, 20531);
            failed = true;
          }
          if (failed && std::filesystem::exists(Copy)) {
            EXPECT_EQ(testing::ReadFileBytes(Target), OldBytes);
          }
          fs.KeepOnCrash = [keep](TFileOp, int64_t) { return keep; };
          fs.SimulateCrash();
        }
        const std::vector<uint8_t> left = testing::ReadFileBytes(Target);
        EXPECT_TRUE(left == OldBytes || left == NewBytes);
        EXPECT_EQ(RowsUnderTheName(), left == OldBytes ? 2 : 5);
        if (!failed) {
          EXPECT_EQ(left, NewBytes) << "a replacement that returned is durable";
        } else if (!keep) {
          EXPECT_EQ(left, OldBytes) << "a rename not made durable is lost";
        }
        keptNewAfterAFailure = keptNewAfterAFailure || (failed && left == NewBytes);
      }
    }
  }
  // The folder flush after the rename failed: the rename is kept or lost with the crash.
  EXPECT_TRUE(keptNewAfterAFailure);
}

TEST_F(DatabaseReplace, TheFreeSpaceCheckComparesWithWhatTheFolderLeaves) {
  TFaultFileSystem fs;
  testing::TFileSystemOverride install(fs);
  const int64_t size = DatabaseFileSize(Target);
  EXPECT_EQ(size, static_cast<int64_t>(OldBytes.size()));
  fs.DiskFullAfter(size);
  EXPECT_NO_THROW(CheckFreeSpace(size, Copy));
  EXPECT_EQ(NativeErrorOf([&] { CheckFreeSpace(size + 1, Copy); }), 20303);
}

TEST_F(DatabaseReplace, TheBackupIsAFlushedCopyNamedByTheTime) {
  const std::string backup =
      BackupFileName(Target, EncodeDate(2026, 3, 4) + EncodeTime(5, 6, 7, 999));
  EXPECT_EQ(backup, Target + ".20260304_050607.bak");
  TFaultFileSystem fs;
  {
    testing::TFileSystemOverride install(fs);
    MakeBackupCopy(Target, backup);
    EXPECT_THROW(MakeBackupCopy(Copy, backup), EOSError) << "an existing backup is kept";
  }
  EXPECT_EQ(testing::ReadFileBytes(backup), OldBytes);
  EXPECT_GE(fs.GetFlushCount(), 2) << "the copy and its folder";
}

}  // namespace
}  // namespace orv
