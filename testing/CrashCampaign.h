// Pieces shared by the crash campaigns over a database file: the switch to the full campaigns, the
// spreading of point numbers into seeds, fresh copies of a base file, the figures of a campaign
// and what a journaled one must show, and a forked program killed in a stream of commits.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orv::testing {

class TFaultFileSystem;

// True when ORV_FULL_CAMPAIGNS is set: the campaigns run in full rather than a seeded slice.
bool FullCampaigns();
// Spreads x over 64 bits (splitmix64), so that neighbouring points get unrelated seeds.
uint64_t Mix(uint64_t x);
// Copies base to file and removes a journal left beside file.
void FreshCopy(const std::string& base, const std::string& file);

// What a campaign of simulated crashes found.
struct TCrashFigures {
  int Points = 0;
  int Crashed = 0;
  int JournalsLeft = 0;   // a journal under way was beside the file at the reopen
  int InFlightKept = 0;   // the commit under way at the crash was found whole
  int RepairNeeded = 0;
  int CommittedLost = 0;  // a committed state missing or mixed, damaged structures, unreadable
  int SilentDamage = 0;   // ... in a file that opened without RepairNeeded
  std::vector<std::string> Failures;  // where and why, kept by journaled campaigns
};

// The simulated crash of one point of a campaign over several workloads: at a write of the run
// (1..writes) spread by the point, torn after 512 bytes on every other pass over the workloads,
// each unflushed write kept or dropped by a coin seeded from the point.
struct TCrashPoint {
  TCrashPoint(uint64_t point, int workloads, int64_t writes);
  // Makes the fault file system crash there.
  void Arm(TFaultFileSystem& faults) const;
  // "point P (write W[, torn])", for failure reports.
  std::string Where() const;

  uint64_t Point;
  int64_t Write;
  bool Torn;
};

// A journaled campaign: every point crashed, no file asked for a repair or lost a commit, and
// some crash fell inside a commit.
void ExpectNoLoss(const TCrashFigures& figures);

// Forks a program that runs commits, which calls committed after each commit that returned, and
// kills it (SIGKILL) once waitCommits were reported and pause microseconds more have passed.
// Answers the commits reported, also those reported before the kill took effect.
int KillDuringCommits(const std::function<void(const std::function<void()>& committed)>& commits,
                      int waitCommits, useconds_t pause);

}  // namespace orv::testing
