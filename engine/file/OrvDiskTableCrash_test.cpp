// Programs killed while they commit: a child process writes a stream of committed transactions into
// a copy of a clean database file and dies at a seeded write; the file is then opened again, and
// its rollback journal must have put back any commit that was cut. The
// suite runs a seeded slice of the trials; ORV_CRASH_TRIALS sets their number for a full campaign.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/file/OrvDiskDatabaseData.h"
#include "testing/ChildProcess.h"
#include "testing/DiskTableCursor.h"
#include "testing/DiskTableSample.h"
#include "testing/FaultFileSystem.h"
#include "testing/ScratchFolder.h"
#include "testing/TestSession.h"

namespace orv {
namespace {

using testing::TDiskTableCursor;
using testing::TTestSession;

constexpr int32_t kRowsPerTransaction = 3;
constexpr int32_t kTransactions = 30;
constexpr int32_t kSliceTrials = 40;

// What the child tells the parent, one byte at a time: a transaction number (1..kTransactions)
// after its Commit returned, then how it ended.
constexpr uint8_t kCutInCommit = 0xF1;     // killed after the commit's first write, before its last
constexpr uint8_t kKilledElsewhere = 0xF2;  // killed where no commit was under way
constexpr uint8_t kRanToTheEnd = 0xF3;

// The outcome of one trial as the parent saw it.
struct TTrial {
  std::vector<int32_t> Committed;
  bool Cut = false;
  bool Killed = false;
};

// Counts the writes of a commit and kills the process before the chosen write of the run.
class TKiller {
public:
  TKiller(int fd, int64_t killAtWrite) : FFd(fd), FKillAtWrite(killAtWrite) {}

  void BeforeWrite(int64_t writeNo) {
    if (FInCommit) ++FCommitWrites;
    if (writeNo != FKillAtWrite) return;
    // The first write of a commit is its mark; once it is on the disk the commit is under way.
    Send(FInCommit && FCommitWrites >= 2 ? kCutInCommit : kKilledElsewhere);
    ::_exit(3);
  }
  void BeginCommit() {
    FInCommit = true;
    FCommitWrites = 0;
  }
  void EndCommit(int32_t transaction) {
    FInCommit = false;
    Send(static_cast<uint8_t>(transaction));
  }
  void Send(uint8_t byte) const {
    if (::write(FFd, &byte, 1) != 1) ::_exit(4);
  }

private:
  int FFd;
  int64_t FKillAtWrite;
  bool FInCommit = false;
  int32_t FCommitWrites = 0;
};

class DiskTableCrashTest : public ::testing::Test {
protected:
  void SetUp() override { testing::CreateDatabaseWithTable(FCleanFile); }

  // Runs one child on a fresh copy of the clean file, killed before its killAtWrite-th write.
  TTrial RunTrial(int64_t killAtWrite) {
    std::filesystem::copy_file(FCleanFile, FTrialFile,
                               std::filesystem::copy_options::overwrite_existing);
    int pipe[2];
    if (::pipe(pipe) != 0) throw std::runtime_error("cannot make a pipe");
    testing::TChildProcess child([&](testing::TChildProcess&) {
      ::close(pipe[0]);
      testing::TFaultFileSystem faults;
      testing::TFileSystemOverride installed(faults);
      TKiller killer(pipe[1], killAtWrite);
      faults.BeforeWrite = [&](int64_t writeNo) { killer.BeforeWrite(writeNo); };
      testing::TOpenSampleTable open(FTrialFile);
      TTestSession& session = open.Session();
      for (int32_t t = 1; t <= kTransactions; ++t) {
        session.StartTransaction();
        for (int32_t r = 0; r < kRowsPerTransaction; ++r)
          testing::InsertRow(open.Cursor(), (t - 1) * kRowsPerTransaction + r + 1);
        killer.BeginCommit();
        open.Database().Commit(session.GetSessionID(), true);
        session.Commit(true);
        killer.EndCommit(t);
      }
      killer.Send(kRanToTheEnd);
      ::_exit(0);
    });
    ::close(pipe[1]);
    TTrial trial;
    uint8_t byte;
    while (::read(pipe[0], &byte, 1) == 1) {
      if (byte == kCutInCommit || byte == kKilledElsewhere) {
        trial.Killed = true;
        trial.Cut = byte == kCutInCommit;
      } else if (byte != kRanToTheEnd) {
        trial.Committed.push_back(byte);
      }
    }
    ::close(pipe[0]);
    child.Wait();
    return trial;
  }

  // The keys of the rows of the trial file, read in key order, and whether the file asked for a
  // repair; readable is False when reading raised an engine error.
  void ReadTrialFile(bool& repairNeeded, bool& readable, std::vector<int32_t>& keys,
                     bool& rowsWhole) {
    auto database = testing::NewDatabase(FTrialFile);
    TTestSession session(-1, false);
    database->ConnectSession(session);
    repairNeeded = session.GetRepairNeeded();
    readable = true;
    rowsWhole = true;
    try {
      TDiskTableCursor cursor(*database, session, "Rows");
      cursor.Open();
      cursor.UseIndex("PK_ID");
      cursor.First();
      while (cursor.Next() == grrOK) {
        const int32_t key = cursor.GetInt("ID");
        keys.push_back(key);
        rowsWhole = rowsWhole && cursor.GetText("NAME") == testing::NameOf(key) &&
                    cursor.GetBlob("DATA") == testing::BlobOf(key);
      }
    } catch (const EOrvException&) {
      readable = false;
    }
    database->DisconnectSession(session);
  }

  testing::TScratchFolder FFolder;
  std::string FCleanFile = FFolder.File("clean.orv");
  std::string FTrialFile = FFolder.File("trial.orv");
};

int32_t TrialCount() {
  const char* text = std::getenv("ORV_CRASH_TRIALS");
  return text ? std::atoi(text) : kSliceTrials;
}

TEST_F(DiskTableCrashTest, AKilledProgramLeavesAFileThatOpensAndKeepsWhatItCommitted) {
  std::mt19937 random(20261212);
  int32_t kills = 0, cuts = 0, cutUnreadable = 0, cutKeptReported = 0, cutKeptTheCutOne = 0,
          cutOther = 0;
  for (int32_t t = 0; t < TrialCount(); ++t) {
    const int64_t killAt = 1 + static_cast<int64_t>(random() % 400);
    SCOPED_TRACE("kill before write " + std::to_string(killAt));
    const TTrial trial = RunTrial(killAt);
    bool repairNeeded = false, readable = false, rowsWhole = false;
    std::vector<int32_t> keys;
    ASSERT_NO_THROW(ReadTrialFile(repairNeeded, readable, keys, rowsWhole));
    // The rollback journal puts back a cut commit before the file is read.
    EXPECT_FALSE(repairNeeded);
    kills += trial.Killed;
    const int32_t committedRows =
        static_cast<int32_t>(trial.Committed.size()) * kRowsPerTransaction;
    std::vector<int32_t> reported(committedRows);
    for (int32_t k = 0; k < committedRows; ++k) reported[k] = k + 1;
    if (!trial.Cut) {
      EXPECT_TRUE(readable);
      EXPECT_TRUE(rowsWhole);
      EXPECT_EQ(keys, reported);
      continue;
    }
    ++cuts;
    std::vector<int32_t> withTheCutOne(committedRows + kRowsPerTransaction);
    for (size_t k = 0; k < withTheCutOne.size(); ++k) withTheCutOne[k] = static_cast<int32_t>(k) + 1;
    if (!readable)
      ++cutUnreadable;
    else if (rowsWhole && keys == reported)
      ++cutKeptReported;
    else if (rowsWhole && keys == withTheCutOne)
      ++cutKeptTheCutOne;
    else
      ++cutOther;
  }
  EXPECT_EQ(cutUnreadable, 0);
  EXPECT_EQ(cutOther, 0);
  // What a cut commit leaves behind, for the work on crash safety.
  std::cout << "trials " << TrialCount() << ", kills " << kills << ", cut commits " << cuts
            << ": unreadable " << cutUnreadable << ", reported rows only " << cutKeptReported
            << ", reported rows and the cut transaction " << cutKeptTheCutOne << ", other "
            << cutOther << "\n";
}

}  // namespace
}  // namespace orv
