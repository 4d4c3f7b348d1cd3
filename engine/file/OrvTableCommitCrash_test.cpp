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

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/file/OrvDiskPageManager.h"
#include "testing/CrashCampaign.h"
#include "testing/DiskTableSample.h"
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

void Print(const testing::TCrashFigures& figures, const char* title) {
  figures.Print(title, "committed rows lost or damaged trees or maps", "rows checked");
}

// A base file holding the empty sample table; every point works on a fresh copy of it.
class TableCommitCrashTest : public ::testing::Test {
protected:
  TableCommitCrashTest() {
    testing::CreateDatabaseWithTable(FBase);
    for (int w = 0; w < kWorkloads; ++w)
      FModels[w] = TTableStream::Models(Seed(w), kTransactions + 1);
  }

  static uint64_t Seed(int workload) { return 7000 + workload; }

  // Runs the workload on the copy, one stream of commits made by the programs given.
  void RunWorkload(int workload, TPrograms programs, bool useJournal,
                   testing::TCommitProgress& progress) {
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
      progress.Commit(
          0, [&] { stream.Commit(program.Database(), program.Session(), program.Cursor()); });
    }
  }

  // Opens the file after a crash: the tables against the states they may hold, the trees and the
  // maps; then more rows through the maps, which must land on free pages and leave everything
  // else as it was.
  std::string CheckReopened(int workload, TPrograms programs,
                            const testing::TCommitProgress& progress, bool& repairNeeded,
                            testing::TCrashFigures& figures) {
    const auto& models = FModels[workload];
    std::vector<const TTableModel*> candidates{&models[progress.Returned[0]]};
    if (progress.UnderWay == 0) candidates.push_back(&models[progress.Returned[0] + 1]);
    testing::TOpenSampleTable reopened(FFile, programs != OneProgram);
    repairNeeded = reopened.Session().GetRepairNeeded();
    std::string reason;
    const int match = testing::CheckTables(reopened.Database(), reopened.Cursor(), candidates,
                                           figures.Checked, reason);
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
                               figures.Checked, reason) != 0)
        return "after more rows were added: " + reason;
    }
    return {};
  }

  testing::TCrashFigures Campaign(TPrograms programs, bool useJournal, int points) {
    testing::TCommitCrashCampaign campaign;
    campaign.Base = FBase;
    campaign.File = FFile;
    campaign.Workloads = kWorkloads;
    campaign.UseJournal = useJournal;
    campaign.CrashMayBeAnError = true;
    campaign.Run = [&](int workload, testing::TCommitProgress& progress) {
      RunWorkload(workload, programs, useJournal, progress);
    };
    campaign.CheckReopened = [&](int workload, const testing::TCommitProgress& progress,
                                 bool& repairNeeded, testing::TCrashFigures& figures) {
      return CheckReopened(workload, programs, progress, repairNeeded, figures);
    };
    return campaign.RunPoints(points);
  }

  static void ExpectNoLoss(const testing::TCrashFigures& figures) {
    testing::ExpectNoLoss(figures);
    EXPECT_GT(figures.InFlightKept, 0) << "no crash fell after a commit's last write";
  }

  testing::TScratchFolder FFolder;
  std::string FBase = FFolder.File("base.orv");
  std::string FFile = FFolder.File("Famiglia.orv");
  std::map<int, std::vector<TTableModel>> FModels;  // workload -> models after 0.. commits
};

TEST_F(TableCommitCrashTest, EveryTableCommitThatReturnedSurvivesACrashOfOneProgram) {
  const testing::TCrashFigures figures = Campaign(OneProgram, true, FullCampaigns() ? 1200 : 120);
  Print(figures, "one program, journal");
  ExpectNoLoss(figures);
}

TEST_F(TableCommitCrashTest, EveryTableCommitThatReturnedSurvivesACrashOfProgramsSharingTheFile) {
  const testing::TCrashFigures figures =
      Campaign(ProgramsSharing, true, FullCampaigns() ? 1200 : 120);
  Print(figures, "two programs, journal");
  ExpectNoLoss(figures);
}

// Each commit is made by the other of two programs that keep the table open all along, so every
// commit starts from pages and a shared state the other program replaced since.
TEST_F(TableCommitCrashTest, EveryTableCommitThatReturnedSurvivesACrashOfTwoProgramsTakingTurns) {
  const testing::TCrashFigures figures =
      Campaign(TwoTakingTurns, true, FullCampaigns() ? 1200 : 120);
  Print(figures, "two programs taking turns, journal");
  ExpectNoLoss(figures);
}

// The two-phase protocol alone: the campaign counts the files left marked for repair and the
// committed rows lost; the figures are the reason for the journal.
TEST_F(TableCommitCrashTest, WithoutTheJournalTableCrashesLeaveFilesToRepair) {
  for (const TPrograms programs : {OneProgram, ProgramsSharing}) {
    const testing::TCrashFigures figures = Campaign(programs, false, FullCampaigns() ? 1200 : 40);
    Print(figures,
          programs == ProgramsSharing ? "two programs, no journal" : "one program, no journal");
    EXPECT_GT(figures.RepairNeeded + figures.CommittedLost, 0);
  }
}

// A program killed at a random moment of a stream of table commits, each reported on a pipe once
// it returned; another program that had the table open all along takes the header lock next and
// rolls the cut commit back before anything else reads the file.
TEST_F(TableCommitCrashTest,
       AProgramKilledInATableCommitIsRolledBackByTheNextTakerOfTheHeaderLock) {
  constexpr int kCommits = 80;
  const std::vector<TTableModel> models = TTableStream::Models(Seed(0), kCommits);
  int64_t rowsChecked = 0;
  testing::TKillCampaign kills;
  kills.Base = FBase;
  kills.File = FFile;
  kills.Kills = FullCampaigns() ? 200 : 16;
  kills.Commits = kCommits;
  kills.Seed = 2121;
  kills.MaxWaitCommits = 30;
  kills.MaxPause = 4000;
  kills.RunCommits = [&](const std::function<void()>& committed) {
    testing::TOpenSampleTable program(FFile, true);
    program.Cursor().UseIndex("PK_ID");
    TTableStream stream(Seed(0));
    for (int c = 0; c < kCommits; ++c) {
      stream.Commit(program.Database(), program.Session(), program.Cursor());
      committed();
    }
  };
  kills.OpenSurvivor = [&]() -> std::function<void()> {
    auto survivor = std::make_shared<testing::TOpenSampleTable>(FFile, true);
    return [survivor] { survivor->Database().GetDiskPageManager()->GetPageCount(); };
  };
  kills.CheckReopened = [&](int reported) {
    testing::TOpenSampleTable reopened(FFile, true);
    if (reopened.Session().GetRepairNeeded()) return std::string("RepairNeeded");
    std::string reason;
    if (testing::CheckTables(reopened.Database(), reopened.Cursor(),
                             {&models[reported], &models[reported + 1]}, rowsChecked, reason) < 0)
      return reason;
    const std::vector<int32_t> pages = testing::CheckTableIndexes(
        reopened.Cursor().DiskTable(), reopened.Session().GetSessionID());
    return testing::CheckFreeSpace(*reopened.Database().GetDiskPageManager(), FFile, pages);
  };
  const int rolledBack = kills.Run();
  std::printf(
      "%d kills, %d journals left by the killed program and rolled back by the survivor, "
      "%lld rows checked\n",
      kills.Kills, rolledBack, static_cast<long long>(rowsChecked));
}

}  // namespace
}  // namespace orv
