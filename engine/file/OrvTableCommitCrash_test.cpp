// Crash campaigns over streams of committed table transactions (testing/TableWorkload.h): inserts,
// updates and deletes with BLOBs, bursts that split and merge index pages, tables created and
// dropped. The system crashes at a seeded write, each unflushed write is dropped or kept by a
// seeded coin and the crashing write may be torn after 512 bytes; then the file is opened again
// and must open without RepairNeeded, pass the integrity checks of its trees and maps, hold every
// commit that returned and nothing of the one under way, or all of it, and take more rows
// through its maps without harm. The same campaign without the journal counts what the
// two-phase protocol alone leaves.
//
// A seeded slice runs in the suite; ORV_FULL_CAMPAIGNS=1 runs the full campaigns.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/file/OrvDiskPageManager.h"
#include "testing/CrashCampaign.h"
#include "testing/DiskTableSample.h"
#include "testing/FaultFileSystem.h"
#include "testing/PageWorkload.h"
#include "testing/ScratchFolder.h"
#include "testing/TableIntegrity.h"
#include "testing/TableWorkload.h"

namespace orv {
namespace {

using testing::TTableModel;
using testing::TTableStream;

constexpr int kTransactions = 12;  // per run
constexpr int kWorkloads = 6;      // distinct workload seeds
constexpr int32_t kCheckInserts = 30;

using testing::FullCampaigns;

// Who makes the commits of a run: one program; programs sharing the file (multi-user), each
// commit made by one that connects for it while another keeps the table open; or two multi-user
// programs that keep the table open all along and take turns, each commit made by the other one
// than the commit before.
enum TPrograms { OneProgram, ProgramsSharing, TwoTakingTurns };

struct TFigures : testing::TCrashFigures {
  int64_t RowsChecked = 0;

  void Print(const char* title) const {
    std::printf("%s: %d crash points, %d crashed, %d journals left, %d commits under way found "
                "whole, %d RepairNeeded, %d with committed rows lost or damaged trees or maps (%d "
                "of them opened without RepairNeeded), %lld rows checked\n",
                title, Points, Crashed, JournalsLeft, InFlightKept, RepairNeeded, CommittedLost,
                SilentDamage, static_cast<long long>(RowsChecked));
  }
};

// A base file holding the empty sample table; every point works on a fresh copy of it.
class TableCommitCrashTest : public ::testing::Test {
protected:
  TableCommitCrashTest() {
    testing::CreateDatabaseWithTable(FBase);
    for (int w = 0; w < kWorkloads; ++w) FModels[w] = TTableStream::Models(Seed(w), kTransactions + 1);
  }

  static uint64_t Seed(int workload) { return 7000 + workload; }

  void FreshCopy() { testing::FreshCopy(FBase, FFile); }

  // Runs the workload on the copy; reported counts the commits that returned, inFlight tells
  // whether a commit was under way when a crash stopped the run.
  void RunWorkload(int workload, TPrograms programs, bool useJournal, int& reported,
                   bool& inFlight) {
    reported = 0;
    auto open = [&] {
      auto program = std::make_unique<testing::TOpenSampleTable>(FFile, programs != OneProgram);
      program->Database().SetUseJournal(useJournal);
      program->Cursor().UseIndex("PK_ID");
      return program;
    };
    const std::unique_ptr<testing::TOpenSampleTable> kept[2] = {
        open(), programs == TwoTakingTurns ? open() : nullptr};
    TTableStream stream(Seed(workload));
    for (int t = 0; t < kTransactions; ++t) {
      const auto turn = programs == ProgramsSharing ? open() : nullptr;
      testing::TOpenSampleTable& program = turn ? *turn : *kept[kept[1] ? t % 2 : 0];
      inFlight = true;
      stream.Commit(program.Database(), program.Session(), program.Cursor());
      inFlight = false;
      ++reported;
    }
  }

  // The writes of one whole run of the workload.
  int64_t CountWrites(int workload, TPrograms programs, bool useJournal) {
    const std::string key =
        std::to_string(workload) + "/" + std::to_string(programs) + (useJournal ? "j" : "-");
    if (const auto found = FWriteCounts.find(key); found != FWriteCounts.end()) return found->second;
    FreshCopy();
    testing::TFaultFileSystem faults;
    testing::TFileSystemOverride installed(faults);
    int reported = 0;
    bool inFlight = false;
    RunWorkload(workload, programs, useJournal, reported, inFlight);
    return FWriteCounts[key] = faults.GetWriteCount();
  }

  // One crash point, then the reopened file checked against the states it may hold.
  void RunPoint(uint64_t point, TPrograms programs, bool useJournal, TFigures& figures) {
    const int workload = static_cast<int>(point % kWorkloads);
    const int64_t writes = CountWrites(workload, programs, useJournal);
    const testing::TCrashPoint crash(point, kWorkloads, writes);
    ++figures.Points;
    FreshCopy();
    testing::TFaultFileSystem faults;
    testing::TFileSystemOverride installed(faults);
    crash.Arm(faults);
    int reported = 0;
    bool inFlight = false;
    try {
      RunWorkload(workload, programs, useJournal, reported, inFlight);
    } catch (const testing::ESimulatedCrash&) {
      ++figures.Crashed;
    } catch (const std::exception&) {
      // The engine may report the crash as a refused write; any other failure is the test's.
      if (faults.GetWriteCount() < crash.Write) throw;
      ++figures.Crashed;
    }
    faults.CrashAtWrite(0);
    if (testing::JournalIsUnderWay(FFile)) ++figures.JournalsLeft;

    const auto& models = FModels[workload];
    std::vector<const TTableModel*> candidates{&models[reported]};
    if (inFlight) candidates.push_back(&models[reported + 1]);
    bool repairNeeded = false;
    std::string failure;
    try {
      testing::TOpenSampleTable reopened(FFile, programs != OneProgram);
      repairNeeded = reopened.Session().GetRepairNeeded();
      if (repairNeeded) ++figures.RepairNeeded;
      failure = CheckReopened(reopened, candidates, figures);
    } catch (const std::exception& e) {
      failure = e.what();
    }
    if (repairNeeded && useJournal) failure = "RepairNeeded; " + failure;
    if (failure.empty()) return;
    if (failure != "RepairNeeded; ") {
      ++figures.CommittedLost;
      if (!repairNeeded) ++figures.SilentDamage;
    }
    if (useJournal) figures.Failures.push_back(crash.Where() + ": " + failure);
  }

  // The tables against the candidates, the trees and the maps; then more rows through the maps,
  // which must land on free pages and leave everything else as it was.
  std::string CheckReopened(testing::TOpenSampleTable& reopened,
                            const std::vector<const TTableModel*>& candidates, TFigures& figures) {
    std::string reason;
    const int match = testing::CheckTables(reopened.Database(), reopened.Cursor(), candidates,
                                           figures.RowsChecked, reason);
    if (match < 0) return reason;
    if (match == 1) ++figures.InFlightKept;
    TTableStream more(0, *candidates[match]);
    for (int round = 0; round < 2; ++round) {
      const std::vector<int32_t> pages = testing::CheckTableIndexes(
          reopened.Cursor().DiskTable(), reopened.Session().GetSessionID());
      reason = testing::CheckFreeSpace(*reopened.Database().GetDiskPageManager(), FFile, pages);
      if (!reason.empty()) return reason;
      if (round == 1) break;
      more.CommitInserts(reopened.Database(), reopened.Session(), reopened.Cursor(), kCheckInserts);
      if (testing::CheckTables(reopened.Database(), reopened.Cursor(), {&more.GetModel()},
                               figures.RowsChecked, reason) != 0)
        return "after more rows were added: " + reason;
    }
    return {};
  }

  TFigures Campaign(TPrograms programs, bool useJournal, int points) {
    TFigures figures;
    for (int p = 0; p < points; ++p)
      RunPoint(static_cast<uint64_t>(p), programs, useJournal, figures);
    return figures;
  }

  static void ExpectNoLoss(const TFigures& figures) {
    testing::ExpectNoLoss(figures);
    EXPECT_GT(figures.InFlightKept, 0) << "no crash fell after a commit's last write";
  }

  testing::TScratchFolder FFolder;
  std::string FBase = FFolder.File("base.orv");
  std::string FFile = FFolder.File("Famiglia.orv");
  std::map<int, std::vector<TTableModel>> FModels;  // workload -> models after 0.. commits
  std::map<std::string, int64_t> FWriteCounts;
};

TEST_F(TableCommitCrashTest, EveryTableCommitThatReturnedSurvivesACrashOfOneProgram) {
  const TFigures figures = Campaign(OneProgram, true, FullCampaigns() ? 1200 : 120);
  figures.Print("one program, journal");
  ExpectNoLoss(figures);
}

TEST_F(TableCommitCrashTest, EveryTableCommitThatReturnedSurvivesACrashOfProgramsSharingTheFile) {
  const TFigures figures = Campaign(ProgramsSharing, true, FullCampaigns() ? 1200 : 120);
  figures.Print("two programs, journal");
  ExpectNoLoss(figures);
}

// Each commit is made by the other of two programs that keep the table open all along, so every
// commit starts from pages and a shared state the other program replaced since.
TEST_F(TableCommitCrashTest, EveryTableCommitThatReturnedSurvivesACrashOfTwoProgramsTakingTurns) {
  const TFigures figures = Campaign(TwoTakingTurns, true, FullCampaigns() ? 1200 : 120);
  figures.Print("two programs taking turns, journal");
  ExpectNoLoss(figures);
}

// The two-phase protocol alone: the campaign counts the files left marked for repair and the
// committed rows lost; the figures are the reason for the journal.
TEST_F(TableCommitCrashTest, WithoutTheJournalTableCrashesLeaveFilesToRepair) {
  for (const TPrograms programs : {OneProgram, ProgramsSharing}) {
    const TFigures figures = Campaign(programs, false, FullCampaigns() ? 1200 : 40);
    figures.Print(programs == ProgramsSharing ? "two programs, no journal"
                                              : "one program, no journal");
    EXPECT_GT(figures.RepairNeeded + figures.CommittedLost, 0);
  }
}

// A program killed at a random moment of a stream of table commits, each reported on a pipe once
// it returned; another program that had the table open all along takes the header lock next and
// rolls the cut commit back before anything else reads the file.
TEST_F(TableCommitCrashTest, AProgramKilledInATableCommitIsRolledBackByTheNextTakerOfTheHeaderLock) {
  const int kills = FullCampaigns() ? 200 : 16;
  constexpr int kCommits = 80;
  const std::vector<TTableModel> models = TTableStream::Models(Seed(0), kCommits);
  std::mt19937_64 random(2121);
  int rolledBack = 0;
  int64_t rowsChecked = 0;
  for (int kill = 0; kill < kills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    FreshCopy();
    auto survivor = std::make_unique<testing::TOpenSampleTable>(FFile, true);
    const int waitCommits = static_cast<int>(random() % 30);
    const auto pause = static_cast<useconds_t>(random() % 4000);
    const int reported = testing::KillDuringCommits(
        [&](const std::function<void()>& committed) {
          testing::TOpenSampleTable program(FFile, true);
          program.Cursor().UseIndex("PK_ID");
          TTableStream stream(Seed(0));
          for (int c = 0; c < kCommits; ++c) {
            stream.Commit(program.Database(), program.Session(), program.Cursor());
            committed();
          }
        },
        waitCommits, pause);
    ASSERT_LT(reported, kCommits) << "the stream ended before the kill";

    const bool hot = testing::JournalIsUnderWay(FFile);
    survivor->Database().GetDiskPageManager()->GetPageCount();  // takes the header lock
    EXPECT_FALSE(testing::JournalIsUnderWay(FFile));
    rolledBack += hot;
    survivor.reset();

    testing::TOpenSampleTable reopened(FFile, true);
    EXPECT_FALSE(reopened.Session().GetRepairNeeded());
    std::string reason;
    EXPECT_GE(testing::CheckTables(reopened.Database(), reopened.Cursor(),
                                   {&models[reported], &models[reported + 1]}, rowsChecked, reason),
              0)
        << reason;
    const std::vector<int32_t> pages = testing::CheckTableIndexes(
        reopened.Cursor().DiskTable(), reopened.Session().GetSessionID());
    EXPECT_EQ(testing::CheckFreeSpace(*reopened.Database().GetDiskPageManager(), FFile, pages), "");
  }
  if (FullCampaigns()) {
    EXPECT_GT(rolledBack, 0) << "no kill fell inside a commit";
  }
  std::printf("%d kills, %d journals left by the killed program and rolled back by the survivor, "
              "%lld rows checked\n",
              kills, rolledBack, static_cast<long long>(rowsChecked));
}

}  // namespace
}  // namespace orv
