// Crash campaigns over streams of committed page transactions (testing/PageWorkload.h): the
// system crashes at a seeded write, each unflushed write is dropped or kept by a seeded coin and
// the crashing write may be torn after 512 bytes; then the file is opened again and must hold
// every commit that returned and nothing of the one under way, or all of it. The same campaign
// without the journal counts what the two-phase protocol alone leaves. Real programs killed in
// the middle of a commit stream are rolled back by the next taker of the header lock.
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
#include "platform/os/Exception.h"
#include "testing/CrashCampaign.h"
#include "testing/FaultFileSystem.h"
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

struct TFigures : testing::TCrashFigures {
  int64_t PagesChecked = 0;
  std::map<std::string, int> Kinds;  // what the check found wrong, by kind

  void Count(const std::string& failure) {
    const auto has = [&](const char* text) { return failure.find(text) != std::string::npos; };
    if (has("matching none") || has("does not hold version"))
      ++Kinds["a committed state missing or mixed"];
    else if (has("the header counts"))
      ++Kinds["the header's State disagrees with the pages"];
    else if (has("the file holds") || has("marked as being changed"))
      ++Kinds["pages whole; the header marked, or the size wrong"];
    else if (has("Native error"))
      ++Kinds["an error reading the file"];
    else
      ++Kinds["pages whole; the maps wrong"];
  }
  void Print(const char* title) const {
    std::printf("%s: %d crash points, %d crashed, %d journals left, %d commits under way found "
                "whole, %d RepairNeeded, %d with committed pages lost or damaged maps (%d of "
                "them opened without RepairNeeded), %lld pages checked\n",
                title, Points, Crashed, JournalsLeft, InFlightKept, RepairNeeded, CommittedLost,
                SilentDamage, static_cast<long long>(PagesChecked));
    for (const auto& [kind, count] : Kinds) std::printf("  %s: %d\n", kind.c_str(), count);
  }
};

// A base file with one directory page per stream; every point works on a fresh copy of it.
class CommitCrashTest : public ::testing::Test {
protected:
  CommitCrashTest() {
    TOrvDiskPageManager manager;
    manager.CreateAndOpenDatabase(FBase, {}, kPageSize, 8);
    for (int s = 0; s < kStreams; ++s) FDirectories.push_back(TPageStream::CreateDirectory(manager));
    FBaseState = manager.GetDBHeader().State;
    for (int w = 0; w < kWorkloads; ++w)
      for (int s = 0; s < kStreams; ++s)
        FModels[w].push_back(TPageStream::Models(StreamSeed(w, s), kTransactions + 1));
  }

  static uint64_t StreamSeed(int workload, int stream) { return 1000 + workload * 10 + stream; }

  void FreshCopy() { testing::FreshCopy(FBase, FFile); }

  // Runs the workload on the copy; reported[s] counts the commits of stream s that returned,
  // inFlight is the stream whose commit was under way when a crash stopped it (-1: none).
  void RunWorkload(int workload, bool multiUser, bool useJournal, std::vector<int>& reported,
                   int& inFlight) {
    reported.assign(kStreams, 0);
    std::vector<std::unique_ptr<TOrvDiskPageManager>> managers;
    for (int m = 0; m < (multiUser ? kStreams : 1); ++m) {
      managers.push_back(testing::OpenDatabaseFile(FFile, multiUser, !multiUser));
      managers.back()->SetUseJournal(useJournal);
    }
    std::vector<TPageStream> streams;
    for (int s = 0; s < kStreams; ++s)
      streams.emplace_back(StreamSeed(workload, s), FDirectories[s]);
    for (int t = 0; t < kTransactions; ++t) {
      for (int s = 0; s < kStreams; ++s) {
        inFlight = s;
        streams[s].Commit(*managers[multiUser ? s : 0]);
        inFlight = -1;
        ++reported[s];
      }
    }
  }

  // The writes of one whole run of the workload.
  int64_t CountWrites(int workload, bool multiUser, bool useJournal) {
    const std::string key = std::to_string(workload) + (multiUser ? "m" : "s") + (useJournal ? "j" : "-");
    if (const auto found = FWriteCounts.find(key); found != FWriteCounts.end())
      return found->second;
    FreshCopy();
    testing::TFaultFileSystem faults;
    testing::TFileSystemOverride installed(faults);
    std::vector<int> reported;
    int inFlight = -1;
    RunWorkload(workload, multiUser, useJournal, reported, inFlight);
    return FWriteCounts[key] = faults.GetWriteCount();
  }

  // One crash point, then the reopened file checked against the states it may hold.
  void RunPoint(uint64_t point, bool multiUser, bool useJournal, TFigures& figures) {
    const int workload = static_cast<int>(point % kWorkloads);
    const int64_t writes = CountWrites(workload, multiUser, useJournal);
    const testing::TCrashPoint crash(point, kWorkloads, writes);
    ++figures.Points;
    FreshCopy();
    testing::TFaultFileSystem faults;
    testing::TFileSystemOverride installed(faults);
    crash.Arm(faults);
    std::vector<int> reported;
    int inFlight = -1;
    try {
      RunWorkload(workload, multiUser, useJournal, reported, inFlight);
    } catch (const testing::ESimulatedCrash&) {
      ++figures.Crashed;
    }
    faults.CrashAtWrite(0);
    if (testing::JournalIsUnderWay(FFile)) ++figures.JournalsLeft;

    std::string failure;
    bool repairNeeded = false;
    try {
      auto reopened = std::make_unique<TOrvDiskPageManager>();
      TOrvPassword password;
      bool readOnly = false;
      bool multi = multiUser;
      reopened->OpenDatabase(FFile, password, readOnly, repairNeeded, !multiUser, multi);
      if (repairNeeded) {
        ++figures.RepairNeeded;
        if (useJournal) failure = "RepairNeeded";
      }
      failure += CheckStreams(*reopened, workload, reported, inFlight, figures);
    } catch (const Exception& e) {
      failure += e.Message;
    }
    if (failure.empty()) return;
    if (failure != "RepairNeeded") {
      ++figures.CommittedLost;
      figures.Count(failure);
      if (!repairNeeded) ++figures.SilentDamage;
    }
    if (useJournal) figures.Failures.push_back(crash.Where() + ": " + failure);
  }

  // Checks every stream, then the header; then commits more pages through the maps and checks
  // that no page in use was handed out again.
  std::string CheckStreams(TOrvDiskPageManager& manager, int workload,
                           const std::vector<int>& reported, int inFlight, TFigures& figures) {
    std::string reason;
    std::vector<const TPageModel*> found(kStreams);
    int32_t commits = 0;
    for (int s = 0; s < kStreams; ++s) {
      const auto& models = FModels[workload][s];
      std::vector<const TPageModel*> candidates{&models[reported[s]]};
      if (inFlight == s) candidates.push_back(&models[reported[s] + 1]);
      const int match =
          testing::CheckStream(manager, FDirectories[s], candidates, figures.PagesChecked, reason);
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
      if (testing::CheckStream(manager, FDirectories[s], {found[s]}, figures.PagesChecked,
                               reason) != 0)
        return "after more pages were added, stream " + std::to_string(s) + ": " + reason;
    return testing::CheckHeaderAndSize(manager, FFile);
  }

  TFigures Campaign(bool multiUser, bool useJournal, int points) {
    TFigures figures;
    for (int p = 0; p < points; ++p) RunPoint(static_cast<uint64_t>(p), multiUser, useJournal, figures);
    return figures;
  }

  testing::TScratchFolder FFolder;
  std::string FBase = FFolder.File("base.orv");
  std::string FFile = FFolder.File("Cedolini.orv");
  std::vector<int32_t> FDirectories;
  int32_t FBaseState = 0;
  std::map<int, std::vector<std::vector<TPageModel>>> FModels;  // workload -> stream -> models
  std::map<std::string, int64_t> FWriteCounts;
};

// One program holding the file exclusively.
TEST_F(CommitCrashTest, EveryCommitThatReturnedSurvivesACrashOfOneProgram) {
  const TFigures figures = Campaign(false, true, FullCampaigns() ? 1200 : 200);
  figures.Print("one program, journal");
  testing::ExpectNoLoss(figures);
}

TEST_F(CommitCrashTest, EveryCommitThatReturnedSurvivesACrashOfProgramsSharingTheFile) {
  const TFigures figures = Campaign(true, true, FullCampaigns() ? 1200 : 200);
  figures.Print("two programs, journal");
  testing::ExpectNoLoss(figures);
}

// The two-phase protocol alone: the campaign counts the files left marked for repair and the
// commits lost; the figures are the reason for the journal.
TEST_F(CommitCrashTest, WithoutTheJournalCrashesLeaveFilesToRepair) {
  for (const bool multiUser : {false, true}) {
    const TFigures figures = Campaign(multiUser, false, FullCampaigns() ? 1200 : 100);
    figures.Print(multiUser ? "two programs, no journal" : "one program, no journal");
    EXPECT_GT(figures.RepairNeeded, 0);
  }
}

// A program killed at a random moment of a stream of commits, each reported on a pipe once it
// returned; another program that had the file open all along takes the header lock next and
// rolls the killed commit back before anything else reads the file.
TEST_F(CommitCrashTest, AProgramKilledInACommitIsRolledBackByTheNextTakerOfTheHeaderLock) {
  const int kills = FullCampaigns() ? 200 : 12;
  constexpr int kCommits = 200;
  const std::vector<TPageModel> models = TPageStream::Models(StreamSeed(0, 0), kCommits);
  std::mt19937_64 random(2112);
  int rolledBack = 0;
  int64_t pagesChecked = 0;
  for (int kill = 0; kill < kills; ++kill) {
    FreshCopy();
    auto survivor = testing::OpenDatabaseFile(FFile, true);
    const int waitCommits = static_cast<int>(random() % 6);
    const auto pause = static_cast<useconds_t>(random() % 3000);
    const int reported = testing::KillDuringCommits(
        [&](const std::function<void()>& committed) {
          auto manager = testing::OpenDatabaseFile(FFile, true);
          TPageStream stream(StreamSeed(0, 0), FDirectories[0]);
          for (int c = 0; c < kCommits; ++c) {
            stream.Commit(*manager);
            committed();
          }
        },
        waitCommits, pause);
    ASSERT_LT(reported, kCommits) << "the stream ended before the kill";

    const bool hot = testing::JournalIsUnderWay(FFile);
    survivor->GetPageCount();  // takes the header lock
    EXPECT_FALSE(testing::JournalIsUnderWay(FFile)) << kill;
    if (hot) ++rolledBack;
    survivor->CloseDatabase();

    auto reopened = testing::OpenDatabaseFile(FFile, true);
    EXPECT_EQ(testing::CheckHeaderAndSize(*reopened, FFile), "") << kill;
    std::string reason;
    const int match = testing::CheckStream(*reopened, FDirectories[0],
                                           {&models[reported], &models[reported + 1]},
                                           pagesChecked, reason);
    EXPECT_GE(match, 0) << kill << ": " << reason;
  }
  std::printf("%d kills, %d journals left by the killed program and cleared by the survivor, %lld pages checked\n", kills,
              rolledBack, static_cast<long long>(pagesChecked));
}

}  // namespace
}  // namespace orv
