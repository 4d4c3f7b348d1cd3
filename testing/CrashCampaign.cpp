#include "testing/CrashCampaign.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include "engine/file/OrvRollbackJournal.h"
#include "platform/os/FileSystem.h"
#include "testing/ChildProcess.h"
#include "testing/FaultFileSystem.h"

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

TCrashPoint::TCrashPoint(uint64_t point, int workloads, int64_t writes)
    : Point(point),
      Write(1 + static_cast<int64_t>(Mix(point) % static_cast<uint64_t>(writes))),
      Torn((point / static_cast<uint64_t>(workloads)) % 2 == 1) {}

void TCrashPoint::Arm(TFaultFileSystem& faults) const {
  constexpr int32_t kTornBytes = 512;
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
  for (size_t i = 0; i < figures.Failures.size() && i < 10; ++i) ADD_FAILURE() << figures.Failures[i];
  EXPECT_GT(figures.JournalsLeft, 0) << "no crash fell inside a commit";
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
  child.Kill();
  while (child.WaitReady()) ++reported;
  return reported;
}

}  // namespace orv::testing
