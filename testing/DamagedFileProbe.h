// What a program meets when it opens a damaged database file: the file opened through a local
// session as the program opens it, every table read in storage order and in the order of each of
// its indexes (every BLOB value whole), one row inserted into each table and committed, the file
// cut after its last used page, and the file opened and read again. The probe runs in a child process of the damaged-file campaign
// (DamagedFileProbeMain.cpp), which writes its report for the parent to judge, and in the parent
// itself on the undamaged file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orv::testing {

// How one step ended: "ok", "engine <code>" (the engine's own error, raised or answered as a
// record operation's -8 with its text), or, for what a damaged file must never give, "nocode
// <what>" (a refusal without an engine code and message), "twice <index> <key>" (a unique
// index that gives a key twice) and "foreign <class>: <message>" (any other exception).
struct TProbeStep {
  std::string Name;  // "open", "scan <table> <index or ->", "insert <table>", "commit",
                     // "truncate", ...
  std::string Outcome;
  int64_t Rows = 0;     // scans: the rows read
  uint64_t Digest = 0;  // scans: the rows read as a set of values, order aside
  std::string Message;  // an engine error's own text (one line), so that it can be classed
};

struct TProbeReport {
  std::vector<TProbeStep> Steps;

  // One step a line: name, outcome, rows, digest and message separated by tabs.
  std::string ToText() const;
  static TProbeReport FromText(const std::string& text);
};

// Probes the file (password empty for a plain file). Never raises.
TProbeReport ProbeDatabaseFile(const std::string& fileName, const std::string& password);

// Repairs the file as the program's "Ripara archivio" does, through a database component: the
// engine's repair copies what it can read into a new file, repairedName. Answers "" when it did,
// else why not (the repair's log or the error it raised). Needs the engine's sessions
// (InitializeOrvMain) and an engine UI installed; never raises.
std::string RepairDatabaseFile(const std::string& fileName, const std::string& password,
                               const std::string& repairedName);

}  // namespace orv::testing
