// Expressions bound to a cursor: columns found by physical then visible name, read from the
// cursor's current record as the cursor moves over a table in memory, NULLs included; outer
// columns from a parent cursor; and index conditions over the cursor's own indexes.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/sql/OrvExprNode.h"
#include "engine/sql/OrvExpressions.h"
#include "engine/storage/OrvIndex.h"
#include "engine/storage/OrvScanConditions.h"
#include "platform/os/Variant.h"
#include "testing/ExprTesting.h"
#include "testing/RaisedErrors.h"
#include "testing/TestIndexTable.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::TTestCursor;
using testing::TTestIndexTable;

constexpr int32_t Session = 0;

class ExprOnCursor : public ::testing::Test {
protected:
  ExprOnCursor() {
    FTable.AddField("ID", bftSignedInt32);
    FTable.AddField("N", bftSignedInt32);
    FTable.AddField("NAME", bftVarchar, 8);
    FTable.Open();
    FCursor = std::make_unique<TTestCursor>(FTable, Session);
    Add(1, 10, "ROSSI");
    Add(2, std::nullopt, "BIANCHI");
    Add(3, 30, std::nullopt);
    Add(4, 5, "ROSA");
    FByID = AddIndex("BY_ID", {"ID"});
    FByNName = AddIndex("BY_N_NAME", {"N", "NAME"});
    // The cursor takes the table's index definitions as a cursor does when it opens.
    FCursor->GetIndexDefs().Assign(FTable.Indexes().GetIndexDefs());
  }

  void Add(int32_t id, std::optional<int32_t> n, std::optional<std::string> name) {
    FCursor->NewRecord();
    FCursor->SetInt("ID", id);
    if (n) FCursor->SetInt("N", *n);
    if (name) FCursor->SetText("NAME", *name);
    FCursor->Insert();
  }
  int32_t AddIndex(const std::string& name, const std::vector<std::string>& fields) {
    TOrvIndexDef def;
    def.SetName(name);
    def.AssignByNames(fields, std::vector<std::string>(fields.size()),
                      std::vector<std::string>(fields.size()));
    return FTable.Indexes().CreateIndex(FCursor.get(), def);
  }
  // The IDs of the records the expression accepts, read through the cursor in ID order.
  std::vector<int32_t> Accepted(TOrvBaseExpression& expression) {
    std::vector<int32_t> ids;
    FCursor->First();
    while (FCursor->Move(FByID, grmNext) == grrOK)
      if (expression.GetResult()) ids.push_back(FCursor->GetInt("ID"));
    return ids;
  }

  TTestIndexTable FTable;
  std::unique_ptr<TTestCursor> FCursor;
  int32_t FByID = -1;
  int32_t FByNName = -1;
};

// An SQL filter given to the cursor reads each record the cursor moves to. A number compared with
// a NULL column gives False, never NULL, so NOT accepts the record; NULL arithmetic stays NULL and
// a NULL result rejects it.
TEST_F(ExprOnCursor, SQLFilterReadsTheCursorsCurrentRecord) {
  struct TCase {
    const char* Where;
    std::vector<int32_t> Ids;
  };
  const std::vector<TCase> cases = {
      {"N <= 10", {1, 4}},
      {"N <= 10 OR NAME LIKE 'RO%'", {1, 4}},
      {"NOT (N <= 10)", {2, 3}},
      {"N IS NULL OR NAME IS NULL", {2, 3}},
      {"NAME = 'BIANCHI' AND ID > 1", {2}},
      {"N + ID > 12", {3}},
  };
  for (const auto& c : cases) {
    auto expression = testing::ParseCondition(c.Where);
    FCursor->SetSQLFilter(expression.get(), nullptr, nullptr);
    EXPECT_EQ(Accepted(*expression), c.Ids) << c.Where;
  }
  FCursor->SetSQLFilter(nullptr, nullptr, nullptr);
}

// A Locate probe compares two-valued: a NULL key finds the records whose column is NULL.
TEST_F(ExprOnCursor, LocateProbeOverTheCursor) {
  TOrvExpression expression;
  expression.ParseForLocate(FCursor->GetFieldDefs(), "N;NAME",
                            {TVariant::Null(), TVariant::FromString(AnsiString("BIANCHI"))},
                            true, false, false);
  expression.AssignCursor(FCursor.get(), nullptr, nullptr);
  EXPECT_EQ(Accepted(expression), (std::vector<int32_t>{2}));
  expression.ParseForLocate(FCursor->GetFieldDefs(), "NAME",
                            {TVariant::FromString(AnsiString("ro"))}, false, true, true);
  expression.AssignCursor(FCursor.get(), nullptr, nullptr);
  EXPECT_EQ(Accepted(expression), (std::vector<int32_t>{1, 4})) << "partial, any case";
}

// Names are looked up among the physical fields, then among the visible ones (a projection's
// aliases); a name in neither, or no cursor, is refused.
TEST_F(ExprOnCursor, PhysicalThenVisibleNames) {
  FCursor->ApplyProjection({"ID", "NAME", "N"}, {"", "COGNOME", "NAME"});
  auto byAlias = testing::ParseCondition("COGNOME = 'ROSA'");
  byAlias->AssignCursor(FCursor.get(), nullptr, nullptr);
  EXPECT_EQ(Accepted(*byAlias), (std::vector<int32_t>{4}));
  // "NAME" is a physical name before it is the alias of N.
  auto physicalFirst = testing::ParseCondition("NAME = 'ROSA'");
  physicalFirst->AssignCursor(FCursor.get(), nullptr, nullptr);
  EXPECT_EQ(Accepted(*physicalFirst), (std::vector<int32_t>{4}));

  auto unknown = testing::ParseCondition("NOPE = 1");
  EXPECT_EQ(testing::Raised([&] { unknown->AssignCursor(FCursor.get(), nullptr, nullptr); })
                .Message,
            testing::NativeMessage("Field 'NOPE' not found", 30115));
  EXPECT_EQ(NativeErrorOf([&] { unknown->AssignCursor(nullptr, nullptr, FCursor.get()); }),
            30202);
}

// A column the cursor lacks is read from the parent cursor's current record.
TEST_F(ExprOnCursor, ColumnsOfTheParentCursor) {
  TTestIndexTable parentTable;
  parentTable.AddField("LIMITE", bftSignedInt32);
  parentTable.Open();
  TTestCursor parent(parentTable, Session);
  parent.NewRecord();
  parent.SetInt("LIMITE", 10);
  auto expression = testing::ParseCondition("N >= LIMITE");
  expression->AssignCursor(FCursor.get(), nullptr, &parent);
  EXPECT_EQ(Accepted(*expression), (std::vector<int32_t>{1, 3}));
  parent.SetNull("LIMITE");
  EXPECT_EQ(Accepted(*expression), (std::vector<int32_t>{}));

  // An outer reference is sought only in the parent cursor; without one it stays for the parent
  // query to bind, and it follows the buffer given for outer references.
  auto outer = testing::ParseCondition("N >= LIMITE");
  auto& limit = static_cast<TOrvExprNodeField&>(outer->GetRoot()->Child(1));
  limit.FGetFromParent = true;
  outer->AssignCursor(FCursor.get(), nullptr, nullptr);
  EXPECT_FALSE(limit.IsBound());
  outer->AssignCursor(FCursor.get(), nullptr, &parent);
  EXPECT_TRUE(limit.IsBound());
  parent.SetInt("LIMITE", 30);
  EXPECT_EQ(Accepted(*outer), (std::vector<int32_t>{3}));
  const uint8_t* parentRecord = limit.LRecordBuffer;
  outer->AssignCursorBuffer(FCursor->GetCurrentRecordBuffer(), false);
  EXPECT_EQ(limit.LRecordBuffer, parentRecord) << "inner buffers leave outer references alone";
}

// Conditions over the cursor's indexes hold their key in the layout of the cursor's records: the
// index finds the key equal to the record it stands for.
TEST_F(ExprOnCursor, IndexConditionsOverTheCursorsIndexes) {
  auto expression = testing::ParseCondition("N = 30 AND NAME IS NULL AND ID = 3");
  expression->AssignCursor(FCursor.get(), nullptr, nullptr);
  TOrvScanSearchConditionArray conditions;
  conditions.AddExpression(expression.get());
  conditions.CreateIndexScanConditionsFromExpressions(FCursor->GetIndexDefs(),
                                                      FCursor->GetSessionID());
  std::vector<std::pair<int32_t, int32_t>> chosen;  // index, key columns
  TOrvIndex& byID = FTable.Indexes().OpenIndex(FByID);
  for (int32_t i = 0; i < conditions.GetCount(); ++i) {
    const TOrvScanSearchCondition& c = conditions.GetItem(i);
    if (c.Expression) continue;
    EXPECT_EQ(c.Condition, scEqual);
    chosen.emplace_back(c.IndexID, c.KeyFieldCount);
    if (c.IndexID != FByID) continue;
    FCursor->First();
    while (FCursor->Move(FByID, grmNext) == grrOK) {
      const bool same = byID.CompareRecordBuffersByIndex(
                            c.KeyRecordBuffer, FCursor->GetCurrentRecordBuffer(), 1) == 0;
      EXPECT_EQ(same, FCursor->GetInt("ID") == 3);
    }
  }
  EXPECT_EQ(chosen, (std::vector<std::pair<int32_t, int32_t>>{{FByNName, 2}, {FByID, 1}}));
}

}  // namespace
}  // namespace orv
