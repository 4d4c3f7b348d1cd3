/*
 * Puts a stream of commits through simulated crashes or a real SIGKILL, then tallies what the
 * reopened file lost. In the crash campaign, each workload first runs once uncrashed to count its
 * writes; a point then repeats it on a fresh copy with a crash armed at one of those writes. The
 * kill campaign forks a child that reports each finished commit through a pipe, so the parent
 * knows how many commits the file must still hold. Both look for a journal under way before
 * anything reopens or locks the file, since that step may clear it.
 */
#include "testing/CrashCampaign.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <random>

#include "engine/file/OrvRollbackJournal.h"
#include "platform/os/FileSystem.h"
#include "testing/ChildProcess.h"
#include "testing/FaultFileSystem.h"
#include "testing/PageWorkload.h"

namespace orv::testing {

bool FullCampaigns() { return std::getenv("ORV_FULL_CAMPAIGNS") != nullptr; }

uint64_t Mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

void FreshCopy(const std::string& base, const std::string& file) {
  PosixFileSystem().CopyFile(base, file, false);
  if (PosixFileSystem().FileExists(JournalFileName(file)))
    PosixFileSystem().DeleteFile(JournalFileName(file));
}

// The remainder plus one stays within 1..writes, so writes must be above zero. With 4 workloads,
// points 0..3 crash whole and 4..7 torn: point 6 gives 6 / 4 = 1, which is odd.
TCrashPoint::TCrashPoint(uint64_t point, int workloads, int64_t writes)
    : Point(point),
      Write(1 + static_cast<int64_t>(Mix(point) % static_cast<uint64_t>(writes))),
      Torn((point / static_cast<uint64_t>(workloads)) % 2 == 1) {}

void TCrashPoint::Arm(TFaultFileSystem& faults) const {
  constexpr int32_t kTornBytes = 512;
  // The xor gives the coin a seed other than Mix(Point), which already chose the write.
  faults.SetCrashSeed(Mix(Point ^ 0x5EED));
  faults.CrashAtWrite(Write, Torn ? kTornBytes : 0);
}

std::string TCrashPoint::Where() const {
  return "point " + std::to_string(Point) + " (write " + std::to_string(Write) +
         (Torn ? ", torn" : "") + ")";
}

void ExpectNoLoss(const TCrashFigures& figures) {
  EXPECT_EQ(figures.Crashed, figures.Points);
  EXPECT_EQ(figures.RepairNeeded, 0);
  EXPECT_EQ(figures.CommittedLost, 0);
  for (size_t i = 0; i < figures.Failures.size() && i < 10; ++i)
    ADD_FAILURE() << figures.Failures[i];
  // With no journal left at any point, the zero counts above would say nothing about recovery.
  EXPECT_GT(figures.JournalsLeft, 0) << "no crash fell inside a commit";
}

void TCrashFigures::Print(const char* title, const char* lost, const char* checked) const {
  std::printf(
      "%s: %d crash points, %d crashed, %d journals left, %d commits under way found "
      "whole, %d RepairNeeded, %d with %s (%d of them opened without RepairNeeded), %lld "
      "%s\n",
      title, Points, Crashed, JournalsLeft, InFlightKept, RepairNeeded, CommittedLost, lost,
      SilentDamage, static_cast<long long>(Checked), checked);
  for (const auto& [kind, count] : Kinds) std::printf("  %s: %d\n", kind.c_str(), count);
}

int KillDuringCommits(const std::function<void(const std::function<void()>& committed)>& commits,
                      int waitCommits, useconds_t pause) {
  TChildProcess child([&](TChildProcess& self) {
    commits([&] { self.SignalReady(); });
    TChildProcess::Hold();
  });
  int reported = 0;
  while (reported < waitCommits && child.WaitReady()) ++reported;
  ::usleep(pause);
  // The kill comes before the drain: a child in Hold keeps its pipe end open, so reading on would
  // block. Once it is dead, the bytes already sent are still read, then WaitReady returns false.
  child.Kill();
  while (child.WaitReady()) ++reported;
  return reported;
}

// When commit throws, UnderWay keeps the stream and Returned stays as it was, which tells the
// check which commit may be found either whole or absent.
void TCommitProgress::Commit(int stream, const std::function<void()>& commit) {
  UnderWay = stream;
  commit();
  UnderWay = -1;
  ++Returned[stream];
}

TCrashFigures TCommitCrashCampaign::RunPoints(int points) {
  TCrashFigures figures;
  for (int p = 0; p < points; ++p) RunPoint(static_cast<uint64_t>(p), figures);
  return figures;
}

int64_t TCommitCrashCampaign::CountWrites(int workload) {
  if (const auto found = FWrites.find(workload); found != FWrites.end()) return found->second;
  FreshCopy(Base, File);
  TFaultFileSystem faults;
  TFileSystemOverride installed(faults);
  TCommitProgress progress(Streams);
  Run(workload, progress);
  return FWrites[workload] = faults.GetWriteCount();
}

void TCommitCrashCampaign::RunPoint(uint64_t point, TCrashFigures& figures) {
  const int workload = static_cast<int>(point % static_cast<uint64_t>(Workloads));
  // CountWrites may run the whole workload on File, so it has to come before the fresh copy below.
  const TCrashPoint crash(point, Workloads, CountWrites(workload));
  ++figures.Points;
  FreshCopy(Base, File);
  TFaultFileSystem faults;
  TFileSystemOverride installed(faults);
  crash.Arm(faults);
  TCommitProgress progress(Streams);
  try {
    Run(workload, progress);
  } catch (const ESimulatedCrash&) {
    ++figures.Crashed;
  } catch (const std::exception&) {
    // Fewer writes than crash.Write means the error arose before the simulated crash, so it is
    // passed on.
    if (!CrashMayBeAnError || faults.GetWriteCount() < crash.Write) throw;
    ++figures.Crashed;
  }
  // The override stays installed during the check, whose own writes must not meet the armed crash.
  faults.CrashAtWrite(0);
  if (JournalIsUnderWay(File)) ++figures.JournalsLeft;

  bool repairNeeded = false;
  std::string damage;
  try {
    damage = CheckReopened(workload, progress, repairNeeded, figures);
  } catch (const std::exception& e) {
    // repairNeeded is set through a reference, so it keeps its value even when the check throws.
    damage = e.what();
  }
  if (repairNeeded) ++figures.RepairNeeded;
  if (!damage.empty()) {
    ++figures.CommittedLost;
    if (!repairNeeded) ++figures.SilentDamage;
    if (KindOf) ++figures.Kinds[KindOf(damage)];
  }
  if (UseJournal && (repairNeeded || !damage.empty()))
    figures.Failures.push_back(crash.Where() + ": " + (repairNeeded ? "RepairNeeded; " : "") +
                               damage);
}

int TKillCampaign::Run() const {
  std::mt19937_64 random(Seed);
  int rolledBack = 0;
  for (int kill = 0; kill < Kills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill));
    FreshCopy(Base, File);
    std::function<void()> takeHeaderLock = OpenSurvivor();
    const int waitCommits = static_cast<int>(random() % static_cast<uint64_t>(MaxWaitCommits));
    const auto pause = static_cast<useconds_t>(random() % MaxPause);
    const int reported = KillDuringCommits(RunCommits, waitCommits, pause);
    if (reported >= Commits) {
      ADD_FAILURE() << "the stream ended before the kill";
      return rolledBack;
    }

    const bool hot = JournalIsUnderWay(File);
    takeHeaderLock();
    EXPECT_FALSE(JournalIsUnderWay(File));
    if (hot) ++rolledBack;
    // Dropping the call closes the survivor's file before the check opens it again.
    takeHeaderLock = nullptr;

    EXPECT_EQ(CheckReopened(reported), "");
  }
  // A short run may miss every commit by chance, so only the full one demands a rollback.
  if (FullCampaigns()) {
    EXPECT_GT(rolledBack, 0) << "no kill fell inside a commit";
  }
  return rolledBack;
}

}  // namespace orv::testing
