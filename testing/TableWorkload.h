// A stream of committed transactions on the sample table "Rows" of testing/DiskTableSample.h, and
// the states it must leave, for crash tests at table level. Each step is one commit: a transaction
// of inserts, updates and deletes (now and then a burst of inserts that splits index pages, or of
// deletes that merges them; BLOB values of every size class, some longer than a page), or the
// creation or the drop of a table of its own ("EXTRA<n>").
//
// What a step does is decided from the model alone, never from what the file holds, so a checker
// that only replays the decisions (Models) knows every state the file may hold after any number of
// commits.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/file/OrvDiskDatabaseData.h"
#include "testing/DiskTableCursor.h"
#include "testing/TestSession.h"

namespace orv::testing {

// The content of the stream's tables after some commits.
struct TTableModel {
  std::map<int32_t, int32_t> Rows;  // ID -> version of the row's values
  int32_t LastID = 0;               // the table's last autoinc value
  std::set<std::string> Tables;     // the tables made by the stream and not dropped
  int32_t NextTable = 1;
  int32_t Commits = 0;
};

// The values of version v of row id.
std::string RowName(int32_t id, int32_t version);
std::vector<uint8_t> RowBlob(int32_t id, int32_t version);

class TTableStream {
public:
  explicit TTableStream(uint64_t seed, const TTableModel& start = {});

  // The models after 0 .. count commits of the stream of that seed.
  static std::vector<TTableModel> Models(uint64_t seed, int32_t count);

  // Runs and commits the next step through the database object, its connected session and a
  // cursor open on "Rows" in the PK_ID order; the model advances only when the commit returned.
  void Commit(TOrvDiskDatabaseData& database, TTestSession& session, TDiskTableCursor& rows);
  // A transaction of count inserts only, committed; the model advances when the commit returned.
  void CommitInserts(TOrvDiskDatabaseData& database, TTestSession& session,
                     TDiskTableCursor& rows, int32_t count);
  const TTableModel& GetModel() const { return FModel; }

private:
  struct TStep {
    std::string CreateTable, DropTable;
    int32_t Inserts = 0;
    std::vector<int32_t> Updated, Deleted;
  };
  TStep NextStep();
  void Run(const TStep& step, TOrvDiskDatabaseData& database, TTestSession& session,
           TDiskTableCursor& rows);
  static void Apply(TTableModel& model, const TStep& step);

  std::mt19937_64 FRandom;
  TTableModel FModel;
};

// Reads the tables of the file through the database object, its connected session and a cursor on
// "Rows" (reset to PK_ID order) and compares them with the states the file may hold (candidates).
// Answers the index of the matching candidate, or -1 with the reason; rowsChecked counts the rows
// read.
int CheckTables(TOrvDiskDatabaseData& database, TDiskTableCursor& rows,
                const std::vector<const TTableModel*>& candidates, int64_t& rowsChecked,
                std::string& reason);

}  // namespace orv::testing
