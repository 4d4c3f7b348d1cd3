// Crash campaigns over streams of committed page transactions (testing/PageWorkload.h): the
// system crashes at a seeded write, each unflushed write is dropped or kept by a seeded coin and
// the crashing write may be torn after 512 bytes; then the file is opened again and must hold
// every commit that returned and nothing of the one under way, or all of it. The same campaign
// without the journal counts what the two-phase protocol alone leaves. Real programs killed in
// the middle of a commit stream are rolled back by the next taker of the header lock.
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
#include "testing/PageWorkload.h"
#include "testing/ScratchFolder.h"
#include "testing/TestDatabase.h"

namespace orv {
namespace {

using testing::TPageModel;
using testing::TPageStream;

constexpr int kStreams = 2;
constexpr int kTransactions = 8;  // per stream and run
constexpr int kWorkloads = 8;     // distinct workload seeds
constexpr uint16_t kPageSize = 1024;

using testing::FullCampaigns;

// What the check of a reopened file found wrong, by kind.
std::string KindOf(const std::string& damage) {
  const auto has = [&](const char* text) { return damage.find(text) != std::string::npos; };
  if (has("matching none") || has("does not hold version"))
    return "a committed state missing or mixed";
  if (has("the header counts")) return "the header's State disagrees with the pages";
  if (has("the file holds") || has("marked as being changed"))
    return "pages whole; the header marked, or the size wrong";
  if (has("Native error")) return "an error reading the file";
  return "pages whole; the maps wrong";
}

void Print(const testing::TCrashFigures& figures, const char* title) {
  figures.Print(title, "committed pages lost or damaged maps", "pages checked");
}

// A base file with one directory page per stream; every point works on a fresh copy of it.
class CommitCrashTest : public ::testing::Test {
protected:
  CommitCrashTest() {
    TOrvDiskPageManager manager;
    manager.CreateAndOpenDatabase(FBase, {}, kPageSize, 8);
    for (int s = 0; s < kStreams; ++s)
      FDirectories.push_back(TPageStream::CreateDirectory(manager));
    FBaseState = manager.GetDBHeader().State;
    for (int w = 0; w < kWorkloads; ++w)
      for (int s = 0; s < kStreams; ++s)
        FModels[w].push_back(TPageStream::Models(StreamSeed(w, s), kTransactions + 1));
  }

  static uint64_t StreamSeed(int workload, int stream) { return 1000 + workload * 10 + stream; }

  // Runs the workload on the copy, the commits of stream s by the program of stream s when
  // programs share the file.
  void RunWorkload(int workload, bool multiUser, bool useJournal,
                   testing::TCommitProgress& progress) {
    std::vector<std::unique_ptr<TOrvDiskPageManager>> managers;
    for (int m = 0; m < (multiUser ? kStreams : 1); ++m) {
      managers.push_back(testing::OpenDatabaseFile(FFile, multiUser, !multiUser));
      managers.back()->SetUseJournal(useJournal);
    }
    std::vector<TPageStream> streams;
    for (int s = 0; s < kStreams; ++s)
      streams.emplace_back(StreamSeed(workload, s), FDirectories[s]);
    for (int t = 0; t < kTransactions; ++t)
      for (int s = 0; s < kStreams; ++s)
        progress.Commit(s, [&] { streams[s].Commit(*managers[multiUser ? s : 0]); });
  }

  // Opens the file after a crash and checks it against the states it may hold.
  std::string CheckReopened(int workload, bool multiUser, const testing::TCommitProgress& progress,
                            bool& repairNeeded, testing::TCrashFigures& figures) {
    auto reopened = std::make_unique<TOrvDiskPageManager>();
    TOrvPassword password;
    bool readOnly = false;
    bool multi = multiUser;
    reopened->OpenDatabase(FFile, password, readOnly, repairNeeded, !multiUser, multi);
    return CheckStreams(*reopened, workload, progress, figures);
  }

  // Checks every stream, then the header; then commits more pages through the maps and checks
  // that no page in use was handed out again.
  std::string CheckStreams(TOrvDiskPageManager& manager, int workload,
                           const testing::TCommitProgress& progress,
                           testing::TCrashFigures& figures) {
    std::string reason;
    std::vector<const TPageModel*> found(kStreams);
    int32_t commits = 0;
    for (int s = 0; s < kStreams; ++s) {
      const auto& models = FModels[workload][s];
      const int reported = progress.Returned[s];
      std::vector<const TPageModel*> candidates{&models[reported]};
      if (progress.UnderWay == s) candidates.push_back(&models[reported + 1]);
      const int match =
          testing::CheckStream(manager, FDirectories[s], candidates, figures.Checked, reason);
      if (match < 0) return "stream " + std::to_string(s) + ": " + reason;
      if (match == 1) ++figures.InFlightKept;
      found[s] = candidates[match];
      commits += static_cast<int32_t>(found[s]->Commits);
    }
    if (manager.GetDBHeader().State != FBaseState + commits)
      return "the header counts " + std::to_string(manager.GetDBHeader().State - FBaseState) +
             " commits, the pages show " + std::to_string(commits);
    reason = testing::CheckHeaderAndSize(manager, FFile);
    if (!reason.empty()) return reason;
    for (int i = 0; i < 16; ++i) TOrvPageGuard::Add(manager, 0, ptTableRecord);
    manager.ApplyChanges(0);
    for (int s = 0; s < kStreams; ++s)
      if (testing::CheckStream(manager, FDirectories[s], {found[s]}, figures.Checked, reason) != 0)
        return "after more pages were added, stream " + std::to_string(s) + ": " + reason;
    return testing::CheckHeaderAndSize(manager, FFile);
  }

  testing::TCrashFigures Campaign(bool multiUser, bool useJournal, int points) {
    testing::TCommitCrashCampaign campaign;
    campaign.Base = FBase;
    campaign.File = FFile;
    campaign.Workloads = kWorkloads;
    campaign.Streams = kStreams;
    campaign.UseJournal = useJournal;
    campaign.Run = [&](int workload, testing::TCommitProgress& progress) {
      RunWorkload(workload, multiUser, useJournal, progress);
    };
    campaign.CheckReopened = [&](int workload, const testing::TCommitProgress& progress,
                                 bool& repairNeeded, testing::TCrashFigures& figures) {
      return CheckReopened(workload, multiUser, progress, repairNeeded, figures);
    };
    campaign.KindOf = KindOf;
    return campaign.RunPoints(points);
  }

  testing::TScratchFolder FFolder;
  std::string FBase = FFolder.File("base.orv");
  std::string FFile = FFolder.File("Cedolini.orv");
  std::vector<int32_t> FDirectories;
  int32_t FBaseState = 0;
  std::map<int, std::vector<std::vector<TPageModel>>> FModels;  // workload -> stream -> models
};

// One program holding the file exclusively.
TEST_F(CommitCrashTest, EveryCommitThatReturnedSurvivesACrashOfOneProgram) {
  const testing::TCrashFigures figures = Campaign(false, true, FullCampaigns() ? 1200 : 200);
  Print(figures, "one program, journal");
  testing::ExpectNoLoss(figures);
}

TEST_F(CommitCrashTest, EveryCommitThatReturnedSurvivesACrashOfProgramsSharingTheFile) {
  const testing::TCrashFigures figures = Campaign(true, true, FullCampaigns() ? 1200 : 200);
  Print(figures, "two programs, journal");
  testing::ExpectNoLoss(figures);
}

// The two-phase protocol alone: the campaign counts the files left marked for repair and the
// commits lost; the figures are the reason for the journal.
TEST_F(CommitCrashTest, WithoutTheJournalCrashesLeaveFilesToRepair) {
  for (const bool multiUser : {false, true}) {
    const testing::TCrashFigures figures = Campaign(multiUser, false, FullCampaigns() ? 1200 : 100);
    Print(figures, multiUser ? "two programs, no journal" : "one program, no journal");
    EXPECT_GT(figures.RepairNeeded, 0);
  }
}

// A program killed at a random moment of a stream of commits, each reported on a pipe once it
// returned; another program that had the file open all along takes the header lock next and
// rolls the killed commit back before anything else reads the file.
TEST_F(CommitCrashTest, AProgramKilledInACommitIsRolledBackByTheNextTakerOfTheHeaderLock) {
  constexpr int kCommits = 200;
  const std::vector<TPageModel> models = TPageStream::Models(StreamSeed(0, 0), kCommits);
  int64_t pagesChecked = 0;
  testing::TKillCampaign kills;
  kills.Base = FBase;
  kills.File = FFile;
  kills.Kills = FullCampaigns() ? 200 : 12;
  kills.Commits = kCommits;
  kills.Seed = 2112;
  kills.MaxWaitCommits = 6;
  kills.MaxPause = 3000;
  kills.RunCommits = [&](const std::function<void()>& committed) {
    auto manager = testing::OpenDatabaseFile(FFile, true);
    TPageStream stream(StreamSeed(0, 0), FDirectories[0]);
    for (int c = 0; c < kCommits; ++c) {
      stream.Commit(*manager);
      committed();
    }
  };
  kills.OpenSurvivor = [&]() -> std::function<void()> {
    std::shared_ptr<TOrvDiskPageManager> survivor = testing::OpenDatabaseFile(FFile, true);
    return [survivor] { survivor->GetPageCount(); };
  };
  kills.CheckReopened = [&](int reported) {
    auto reopened = testing::OpenDatabaseFile(FFile, true);
    std::string reason = testing::CheckHeaderAndSize(*reopened, FFile);
    if (!reason.empty()) return reason;
    if (testing::CheckStream(*reopened, FDirectories[0], {&models[reported], &models[reported + 1]},
                             pagesChecked, reason) < 0)
      return reason;
    return std::string();
  };
  const int rolledBack = kills.Run();
  std::printf(
      "%d kills, %d journals left by the killed program and cleared by the survivor, %lld "
      "pages checked\n",
      kills.Kills, rolledBack, static_cast<long long>(pagesChecked));
}

}  // namespace
}  // namespace orv
