// Two database objects of one process on one file, each a multi-user program with a cursor on the
// sample table, take turns committing the transactions of a table stream (inserts, updates and
// deletes with BLOBs, bursts that split and merge index pages, tables created and dropped). Both
// programs then read the table in each index order and in physical order and must find exactly
// the rows the stream committed: what one program wrote reaches the other at its next read or
// transaction, whatever pages and state it had kept from before.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>
#include <vector>

#include "testing/DiskTableSample.h"
#include "testing/ScratchFolder.h"
#include "testing/TableWorkload.h"

namespace orv {
namespace {

using testing::TTableModel;
using testing::TTableStream;

using TRow = std::tuple<int32_t, std::string, std::vector<uint8_t>>;

std::vector<TRow> RowsOf(const TTableModel& model) {
  std::vector<TRow> rows;
  for (const auto& [id, version] : model.Rows)
    rows.emplace_back(id, testing::RowName(id, version), testing::RowBlob(id, version));
  return rows;
}

// The rows read in the order given (checked to be in that order), sorted by key.
std::vector<TRow> ReadIn(testing::TDiskTableCursor& cursor, const std::string& order) {
  cursor.UseIndex(order);
  std::vector<TRow> rows = cursor.ReadAll([&] {
    return TRow{cursor.GetInt("ID"), cursor.GetText("NAME"), cursor.GetBlob("DATA")};
  });
  if (order == "PK_ID") {
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end())) << "PK_ID order";
  } else if (order == "IX_NAME") {
    EXPECT_TRUE(std::is_sorted(rows.begin(), rows.end(), [](const TRow& a, const TRow& b) {
      return std::get<1>(a) < std::get<1>(b);
    })) << "IX_NAME order";
  }
  std::sort(rows.begin(), rows.end());
  return rows;
}

// Both programs read after every commit, or only the writer's own transactions read until both
// read at the end: a program that last touched the table in its own commit must still start its
// next transaction from what the other committed since.
TEST(DiskTableTurnsTest, TwoProgramsTakingTurnsEachReadEveryCommitOfTheOther) {
  constexpr int kCommits = 16;
  for (const bool readEveryCommit : {true, false}) {
    SCOPED_TRACE(readEveryCommit ? "read after every commit" : "read at the end");
    testing::TScratchFolder folder;
    const std::string file = folder.File("Famiglia.orv");
    testing::CreateDatabaseWithTable(file);
    testing::TOpenSampleTable programs[2] = {testing::TOpenSampleTable(file, true),
                                             testing::TOpenSampleTable(file, true)};
    for (auto& program : programs) program.Cursor().UseIndex("PK_ID");
    TTableStream stream(7000);
    for (int t = 1; t <= kCommits; ++t) {
      testing::TOpenSampleTable& writer = programs[t % 2];
      ASSERT_NO_THROW(stream.Commit(writer.Database(), writer.Session(), writer.Cursor()))
          << "commit " << t;
      if (!readEveryCommit && t < kCommits) continue;
      const std::vector<TRow> expected = RowsOf(stream.GetModel());
      for (int side = 0; side < 2; ++side) {
        for (const std::string order : {"PK_ID", "IX_NAME", ""}) {
          SCOPED_TRACE("after commit " + std::to_string(t) + ", program " +
                       std::to_string(side) + ", order \"" + order + "\"");
          ASSERT_EQ(ReadIn(programs[side].Cursor(), order), expected);
        }
        programs[side].Cursor().UseIndex("PK_ID");
      }
    }
  }
}

}  // namespace
}  // namespace orv
