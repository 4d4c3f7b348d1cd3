// Pieces shared by the crash campaigns over a database file: the switch to the full campaigns, the
// spreading of point numbers into seeds, fresh copies of a base file, the figures of a campaign
// and what a journaled one must show, a forked program killed in a stream of commits, and the two
// drivers of campaigns over streams of commits: simulated crashes and killed programs.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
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
  int JournalsLeft = 0;  // a journal under way was beside the file at the reopen
  int InFlightKept = 0;  // the commit under way at the crash was found whole
  int RepairNeeded = 0;
  int CommittedLost = 0;  // a committed state missing or mixed, damaged structures, unreadable
  int SilentDamage = 0;   // ... in a file that opened without RepairNeeded
  int64_t Checked = 0;    // pages or rows the checks compared with the models
  std::map<std::string, int> Kinds;   // the damages found, by kind, when the campaign tells kinds
  std::vector<std::string> Failures;  // where and why, kept by journaled campaigns

  // One line of figures under title, lost naming what a damaged file lost and checked what
  // Checked counts, then one line for each kind of damage.
  void Print(const char* title, const char* lost, const char* checked) const;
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

// Which commits of a run had returned when it stopped: for each stream of commits, how many
// returned, and the stream whose commit was under way (-1: none).
struct TCommitProgress {
  explicit TCommitProgress(int streams) : Returned(streams, 0) {}
  // Runs one commit of stream, counting it once it returned.
  void Commit(int stream, const std::function<void()>& commit);

  std::vector<int> Returned;
  int UnderWay = -1;
};

// A campaign of simulated crashes over the runs of a workload of commits. Each point runs one of
// Workloads seeded workloads (point % Workloads) on a fresh copy of Base at File, with the crash
// of TCrashPoint armed, then has the reopened file checked against what the run had committed.
// A file that asks for repair or shows damage is counted; in a journaled campaign it is also a
// failure.
struct TCommitCrashCampaign {
  std::string Base;
  std::string File;
  int Workloads = 1;
  int Streams = 1;
  bool UseJournal = true;
  // The engine may report the crash as an error of its own rather than let the simulated crash
  // through; an error raised before the crash's write still fails the test.
  bool CrashMayBeAnError = false;
  // Runs workload from its start on File, each commit through progress.Commit.
  std::function<void(int workload, TCommitProgress& progress)> Run;
  // Opens File again after a crash and answers what is wrong ("" for nothing), setting
  // repairNeeded as soon as the open tells it and counting in figures what it checked and the
  // commit under way it found whole; the text of what it throws is the damage.
  std::function<std::string(int workload, const TCommitProgress& progress, bool& repairNeeded,
                            TCrashFigures& figures)>
      CheckReopened;
  // The kind of a damage found, counted in the figures' Kinds (none: kinds are not counted).
  std::function<std::string(const std::string& damage)> KindOf;

  // Runs points 0..points-1 and answers what they found.
  TCrashFigures RunPoints(int points);

private:
  void RunPoint(uint64_t point, TCrashFigures& figures);
  int64_t CountWrites(int workload);

  std::map<int, int64_t> FWrites;  // the writes of one whole run, by workload
};

// A campaign of programs killed with SIGKILL at a seeded moment of a stream of commits
// (KillDuringCommits) on a fresh copy of Base at File, while a survivor had the file open all
// along; the survivor takes the header lock next and must leave no journal under way, then the
// file opened again must hold every commit reported and nothing of the next one, or all of it.
struct TKillCampaign {
  std::string Base;
  std::string File;
  int Kills = 0;
  int Commits = 0;          // the commits of the killed program's stream
  uint64_t Seed = 0;        // of the moments of the kills
  int MaxWaitCommits = 1;   // a kill waits for 0..MaxWaitCommits-1 reported commits
  useconds_t MaxPause = 1;  // and 0..MaxPause-1 microseconds more
  // In the program to be killed: runs the stream, calling committed after each commit.
  std::function<void(const std::function<void()>& committed)> RunCommits;
  // Opens File in the survivor and answers the call that takes its header lock; the survivor
  // closes the file when that call is destroyed.
  std::function<std::function<void()>()> OpenSurvivor;
  // Opens File again and answers what is wrong ("" for nothing) after reported commits.
  std::function<std::string(int reported)> CheckReopened;

  // Runs the kills and answers how many left a journal under way that the survivor cleared.
  int Run() const;
};

}  // namespace orv::testing
