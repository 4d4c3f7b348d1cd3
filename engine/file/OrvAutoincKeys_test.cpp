// A database file whose most-updated state was damaged so that a table's autoinc counter lies
// below the highest key its records hold, or where no counter can lie: the counter is set from
// that key at open, so the next insert gets a new key (not a key refused for ever by the primary
// key or by the column's range, nor one given twice where nothing refuses it), and a connection
// that reads only sees the same counter and writes nothing.
#include "engine/file/OrvAutoincKeys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/components/OrvLocalSession.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "testing/FileBytes.h"
#include "testing/MemoryTableCursor.h"
#include "testing/RaisedErrors.h"
#include "testing/ScopedEngineDatabases.h"
#include "testing/ScratchFolder.h"
#include "testing/StaffDatabase.h"

namespace orv {
namespace {

using testing::TMemoryTableCursor;

constexpr int32_t kRows = 40;
// The counter each table is left with before the damage: a value found once in the file, so that
// the test can find the counter's bytes.
constexpr int64_t kMarker = 0x5EC0DE5EC0DE11;

// KEYED: the staff table, whose primary index carries a primary-key constraint. LOOSE: the same
// fields, ID with a descending index and no constraint of any kind.
void DefineLoose(TOrvFieldDefs& fields, TOrvIndexDefs& indexes) {
  TOrvConstraintDefs unused;
  testing::DefineStaff(fields, indexes, unused);
  TOrvIndexDef* byId = indexes.GetIndexDef(0);
  byId->SetName("BY_ID_DOWN");
  byId->AssignByNames({"ID"}, {"DESC"}, {"CASE"});
  byId->SetPrimary(false);
  byId->SetUnique(false);
}

class AutoincKeysTest : public ::testing::Test {
protected:
  void SetUp() override {
    TOrvLocalSession session;
    Prepare(session, false);
    session.CreateDatabase();
    session.SetConnected(true);
    for (const char* name : {"KEYED", "LOOSE"}) {
      TOrvFieldDefs fields;
      TOrvIndexDefs indexes;
      TOrvConstraintDefs constraints;
      if (std::string(name) == "KEYED") {
        testing::DefineStaff(fields, indexes, constraints);
      } else {
        DefineLoose(fields, indexes);
      }
      TMemoryTableCursor table(session, name);
      table->CreateTable(fields, indexes, constraints);
      table.Open();
      for (int32_t i = 1; i <= kRows; ++i)
        ASSERT_EQ(testing::AddStaff(table, "N" + std::to_string(i), 20 + i), 0);
      // A gap low down, so that a counter damaged below it would give a free key first.
      ASSERT_TRUE(table.Find("ID", 4));
      ASSERT_EQ(table.Delete(), 0);
      table->ContinueAutoincCounter(0, kMarker);
    }
    session.SetConnected(false);
    FUndamaged = testing::ReadFileBytes(FFileName);
  }

  void Prepare(TOrvLocalSession& session, bool readOnly) {
    testing::PrepareStaffSession(session, FFileName, "", false);
    session.SetReadOnly(readOnly);
  }

  // The file with both tables' counters set to counter.
  void Damage(int64_t counter) {
    std::vector<uint8_t> bytes = FUndamaged;
    uint8_t marker[8];
    for (int i = 0; i < 8; ++i) marker[i] = static_cast<uint8_t>(kMarker >> (8 * i));
    int found = 0;
    for (auto at = bytes.begin();
         (at = std::search(at, bytes.end(), marker, marker + 8)) != bytes.end(); at += 8) {
      for (int i = 0; i < 8; ++i) at[i] = static_cast<uint8_t>(counter >> (8 * i));
      ++found;
    }
    ASSERT_EQ(found, 2) << "one counter of each table";
    testing::WriteFileBytes(FFileName, bytes);
  }

  // Opens the file (for writing or reading only) and each table in turn for check(table).
  template <class Check>
  void OnEachTable(bool readOnly, Check check) {
    TOrvLocalSession session;
    Prepare(session, readOnly);
    session.SetConnected(true);
    for (const char* name : {"KEYED", "LOOSE"}) {
      SCOPED_TRACE(name);
      TMemoryTableCursor table(session, name);
      table.Open();
      check(table);
    }
    session.SetConnected(false);
  }

  static std::vector<int32_t> Ids(TMemoryTableCursor& table) {
    std::vector<int32_t> ids = table.Column("ID");
    std::sort(ids.begin(), ids.end());
    return ids;
  }

  testing::TScopedEngineDatabases FDatabases;
  testing::TScratchFolder FFolder;
  std::string FFileName = FFolder.File("staff.orv");
  std::vector<uint8_t> FUndamaged;
};

// One below the highest key and far below it (under a gap too): each table's next inserts take
// 41 and 42, and the counter written with them holds at a later open.
TEST_F(AutoincKeysTest, ACounterBelowTheHighestKeyIsRaisedToItOnAWritableOpen) {
  for (const int64_t damaged : {int64_t{kRows - 1}, int64_t{2}}) {
    SCOPED_TRACE(damaged);
    Damage(damaged);
    OnEachTable(false, [](TMemoryTableCursor& table) {
      EXPECT_EQ(table->GetAutoincCounter(0), kRows);
      ASSERT_EQ(testing::AddStaff(table, "NEW", 50), 0) << table->GetErrorMessage();
      EXPECT_EQ(table.GetInt("ID"), kRows + 1);
      ASSERT_EQ(testing::AddStaff(table, "NEWER", 51), 0) << table->GetErrorMessage();
      EXPECT_EQ(table.GetInt("ID"), kRows + 2);
      const std::vector<int32_t> ids = Ids(table);
      EXPECT_EQ(std::set<int32_t>(ids.begin(), ids.end()).size(), ids.size()) << "a key twice";
      EXPECT_EQ(ids.back(), kRows + 2);
    });
    OnEachTable(true, [](TMemoryTableCursor& table) {
      EXPECT_EQ(table->GetAutoincCounter(0), kRows + 2);
    });
  }
}

// A counter that cannot be right (below the initial value 0, or at or past the largest value an
// AUTOINC column can give out, as a flipped top bit leaves it) or that lies more than 2^30 above
// the highest key (one below the largest value: one more insert, then none) starts again from the
// highest key; any other counter above the key is kept, the keys given out before staying given
// out.
TEST_F(AutoincKeysTest, ACounterThatCannotBeRightStartsAgainFromTheHighestKey) {
  const std::pair<int64_t, int64_t> cases[] = {{-1, kRows},
                                               {INT64_MIN, kRows},
                                               {INT32_MAX, kRows},
                                               {INT64_MAX, kRows},
                                               {int64_t{INT32_MAX} + 1, kRows},
                                               {kRows + 100, kRows + 100},
                                               {kRows + (1 << 30), kRows + (1 << 30)},
                                               {kRows + (1 << 30) + 1, kRows},
                                               {INT32_MAX - 1, kRows}};
  for (const auto& [damaged, mended] : cases) {
    SCOPED_TRACE(damaged);
    const int64_t counter = mended;
    Damage(damaged);
    OnEachTable(false, [&](TMemoryTableCursor& table) {
      EXPECT_EQ(table->GetAutoincCounter(0), counter);
      ASSERT_EQ(testing::AddStaff(table, "NEW", 50), 0) << table->GetErrorMessage();
      EXPECT_EQ(table.GetInt("ID"), counter + 1);
    });
    OnEachTable(true, [&](TMemoryTableCursor& table) {
      EXPECT_EQ(table->GetAutoincCounter(0), counter + 1);
    });
  }
}

// A connection that reads only reads every row and the raised counter, and the file stays as the
// damage left it: nothing is mended in it.
TEST_F(AutoincKeysTest, AReadOnlyOpenSeesTheCounterRaisedAndWritesNothing) {
  Damage(kRows - 1);
  const std::vector<uint8_t> damaged = testing::ReadFileBytes(FFileName);
  OnEachTable(true, [](TMemoryTableCursor& table) {
    EXPECT_EQ(table->GetAutoincCounter(0), kRows);
    EXPECT_EQ(Ids(table).size(), size_t{kRows - 1});
    EXPECT_EQ(testing::NativeErrorOf([&] { testing::AddStaff(table, "NEW", 50); }), 20557);
  });
  EXPECT_EQ(testing::ReadFileBytes(FFileName), damaged);
}

}  // namespace
}  // namespace orv
