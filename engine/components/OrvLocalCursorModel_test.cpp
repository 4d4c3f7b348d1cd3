// Random inserts, updates and deletes through the local cursor on a MEMORY table, against a plain
// model of the rows: after every batch each index holds exactly the model's (key, record) pairs
// in key order, and storage order holds every row once. Unique violations must change nothing.
// The suite runs a seeded slice; ORV_FULL_CAMPAIGNS=1 runs 10,000 steps on several seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/components/OrvLocalCursor.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexConstraint.h"
#include "engine/storage/OrvIndexDefs.h"
#include "platform/os/Random.h"
#include "testing/MemoryTableCursor.h"
#include "testing/ScopedEngineDatabases.h"
#include "testing/ScopedRandom.h"
#include "testing/TableDefinitions.h"

namespace orv {
namespace {

using testing::TMemorySession;
using testing::TMemoryTableCursor;

// ID AUTOINC primary; A INTEGER, nullable, many rows per value; U INTEGER unique, nullable (a
// second NULL is a duplicate); S VARCHAR(6) descending.
void BuildTable(TOrvFieldDefs& fields, TOrvIndexDefs& indexes, TOrvConstraintDefs& constraints) {
  testing::AddField(fields, "ID", aftAutoInc);
  testing::AddField(fields, "A", aftInteger);
  testing::AddField(fields, "U", aftInteger);
  testing::AddField(fields, "S", aftString, 6);
  // The primary key and the unique index are also entered as constraints, while IX_A and IX_S stay
  // plain indexes that accept duplicates.
  IndexDefToConstraintDef(testing::AddPrimaryKey(indexes, "PK", {"ID"}, {"CASE"}, {"ASC"}), constraints);
  testing::AddIndex(indexes, "IX_A", {"A"}, {"CASE"}, {"ASC"});
  TOrvIndexDef& byU = testing::AddIndex(indexes, "IX_U", {"U"}, {"CASE"}, {"ASC"});
  byU.SetUnique(true);
  IndexDefToConstraintDef(byU, constraints);
  testing::AddIndex(indexes, "IX_S", {"S"}, {"CASE"}, {"DESC"});
}

struct TRow {
  std::optional<int32_t> A, U;
  std::string S;
};

// Makes each random write on both the table and FRows, a map from ID to row. The table is asked
// first and its code is compared with what the model predicts; FRows changes only after a success,
// so a refused write leaves it as the expected state.
class CursorModel {
public:
  explicit CursorModel(TMemoryTableCursor& table) : FTable(table) {}

  void Step() {
    const int32_t choice = Random(10);
    // An empty model forces an insert, because AnyID needs a row to pick. Otherwise 0-3 inserts,
    // 4-7 updates and 8-9 deletes, so the table tends to grow.
    if (FRows.empty() || choice < 4) {
      Insert();
    } else if (choice < 8) {
      Update();
    } else {
      Delete();
    }
  }

  // Every index walked in its order against the model.
  void Check() {
    std::vector<int32_t> ids;
    for (const auto& [id, row] : FRows) ids.push_back(id);
    std::vector<int32_t> physical = FTable.Column("ID");
    // Storage order need not follow ID, so it is sorted first. A row stored twice would still show
    // up as an extra entry.
    std::sort(physical.begin(), physical.end());
    ASSERT_EQ(physical, ids);
    ASSERT_EQ(FTable.Column("ID", "PK"), ids);
    ASSERT_EQ(FTable->GetRecordCount(), static_cast<int64_t>(ids.size()));
    CheckIndex("IX_A", [](const TRow& row) { return Key(row.A); }, false);
    CheckIndex("IX_U", [](const TRow& row) { return Key(row.U); }, false);
    CheckIndex("IX_S", [](const TRow& row) { return row.S; }, true);
  }

private:
  // NULL orders lowest; numbers keep their order as zero-padded text.
  static std::string Key(const std::optional<int32_t>& value) {
    // The empty text sorts before anything starting with "#". 42 becomes "#000042", so text order
    // equals number order for non-negative values of up to six digits; RandomRow stays below 3000.
    if (!value) return "";
    std::string digits = std::to_string(*value);
    return "#" + std::string(6 - digits.size(), '0') + digits;
  }

  // Checks the order of neighbouring keys first, then the set of (key, ID) pairs. Rows with equal
  // keys may come in any order of ID.
  template <typename KeyOf>
  void CheckIndex(const std::string& indexName, KeyOf keyOf, bool descending) {
    std::vector<std::pair<std::string, int32_t>> walked;
    FTable.First(indexName);
    while (FTable.Next()) {
      const int32_t id = *FTable.GetInt("ID");
      ASSERT_TRUE(FRows.count(id)) << indexName << " holds a gone row " << id;
      walked.emplace_back(keyOf(RowOf()), id);
    }
    for (size_t i = 1; i < walked.size(); ++i) {
      ASSERT_TRUE(descending ? walked[i - 1].first >= walked[i].first
                             : walked[i - 1].first <= walked[i].first)
          << indexName << " out of order at " << i;
    }
    std::multimap<std::string, int32_t> model;
    for (const auto& [id, row] : FRows) model.emplace(keyOf(row), id);
    using TEntries = std::vector<std::pair<std::string, int32_t>>;
    // Sorting drops the walked order, which is already checked. The model needs no sort: the
    // multimap keeps equal keys in insertion order, and FRows supplies them by ascending ID.
    std::sort(walked.begin(), walked.end());
    const TEntries expected(model.begin(), model.end());
    ASSERT_EQ(walked, expected) << indexName;
  }

  // The current record as a row, read back from the cursor.
  TRow RowOf() {
    return {FTable.GetInt("A"), FTable.GetInt("U"), FTable.GetText("S").value_or("")};
  }

  TRow RandomRow() {
    TRow row;
    // About one A in eight is NULL and the rest share 50 values, so IX_A gets long runs of
    // duplicates. U draws from 3000 values, so clashes occur but many writes succeed.
    if (Random(8) != 0) row.A = Random(50);
    if (Random(10) != 0) row.U = Random(3000);
    // One to five letters from A to D: never empty, within the field's six characters, and often
    // repeated.
    for (int32_t length = 1 + Random(5); length > 0; --length) row.S += char('A' + Random(4));
    return row;
  }

  bool TakesTakenUnique(const TRow& row, int32_t exceptID) const {
    for (const auto& [id, other] : FRows) {
      // Two empty optionals compare equal, which makes a second NULL a duplicate. exceptID lets an
      // updated row keep its own U.
      if (id != exceptID && other.U == row.U) return true;
    }
    return false;
  }

  void Fill(const TRow& row) {
    // NULL is written explicitly, since during an edit the field may still hold the row's former
    // value.
    row.A ? FTable.SetInt("A", *row.A) : FTable.SetNull("A");
    row.U ? FTable.SetInt("U", *row.U) : FTable.SetNull("U");
    FTable.SetText("S", row.S);
  }

  void Insert() {
    const TRow row = RandomRow();
    FTable.NewRecord();
    Fill(row);
    const int32_t code = FTable.Insert();
    // No row has ID -1, so an insert is compared with all rows.
    if (TakesTakenUnique(row, -1)) {
      ASSERT_EQ(code, -8);
      FTable.Cancel(true);
      return;
    }
    ASSERT_EQ(code, 0) << FTable->GetErrorMessage();
    // FLastID advances only on success, so a refused insert must not use up a number: after ID 7
    // and a refusal, the next row must get 8. Deleted IDs are not reused either.
    FRows[++FLastID] = row;
    ASSERT_EQ(FTable.GetInt("ID"), FLastID);
  }

  int32_t AnyID() const {
    auto it = FRows.begin();
    // Needs at least one row, which Step ensures.
    std::advance(it, Random(static_cast<int32_t>(FRows.size())));
    return it->first;
  }

  void Update() {
    const int32_t id = AnyID();
    ASSERT_TRUE(FTable.Find("ID", id));
    ASSERT_EQ(FTable.Edit(), 0);
    const TRow row = RandomRow();
    Fill(row);
    const int32_t code = FTable.Post();
    // FRows still holds the old row here, hence the exception for its ID.
    if (TakesTakenUnique(row, id)) {
      ASSERT_EQ(code, -8);
      FTable.Cancel(false);
      return;
    }
    ASSERT_EQ(code, 0) << FTable->GetErrorMessage();
    FRows[id] = row;
  }

  void Delete() {
    const int32_t id = AnyID();
    ASSERT_TRUE(FTable.Find("ID", id));
    ASSERT_EQ(FTable.Delete(), 0);
    FRows.erase(id);
  }

  TMemoryTableCursor& FTable;
  std::map<int32_t, TRow> FRows;
  int32_t FLastID = 0;
};

TEST(LocalCursorModel, RandomWritesKeepEveryIndexEqualToTheModel) {
  // Any value turns the full run on, even an empty one or 0.
  const bool full = std::getenv("ORV_FULL_CAMPAIGNS") != nullptr;
  const std::vector<uint64_t> seeds = full ? std::vector<uint64_t>{1, 2, 3, 4} : std::vector<uint64_t>{7};
  const int32_t steps = full ? 10000 : 3000;
  // Both step counts are multiples of this, so the last step is always followed by a check.
  const int32_t checkEvery = full ? 500 : 100;
  for (uint64_t seed : seeds) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    testing::TScopedEngineDatabases databases;
    testing::TScopedRandom seeded(seed);
    TMemorySession session;
    TMemoryTableCursor table(session, "MODEL");
    {
      TOrvFieldDefs fields;
      TOrvIndexDefs indexes;
      TOrvConstraintDefs constraints;
      BuildTable(fields, indexes, constraints);
      table->CreateTable(fields, indexes, constraints);
    }
    table.Open();
    CursorModel model(table);
    for (int32_t step = 1; step <= steps; ++step) {
      // A fatal assertion returns only from the helper it is in; this wrapper ends the test at the
      // first failing step.
      ASSERT_NO_FATAL_FAILURE(model.Step()) << "step " << step;
      if (step % checkEvery == 0) {
        ASSERT_NO_FATAL_FAILURE(model.Check()) << "step " << step;
      }
    }
    table.Close();
    table->DeleteTable();
  }
}

}  // namespace
}  // namespace orv
