// Scan conditions: the array's own rules, and the planning workflow driven through the expression
// double over a small table.
#include "engine/storage/OrvScanConditions.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "testing/RaisedErrors.h"
#include "testing/TableDefinitions.h"
#include "testing/TestExpression.h"

namespace orv {
namespace {

using testing::NativeErrorOf;

TEST(ScanConditionArray, ConditionWithoutExpressionOrIndexIsRefused) {
  TOrvScanSearchConditionArray conditions;
  TOrvScanSearchCondition empty;
  EXPECT_EQ(NativeErrorOf([&] { conditions.AddCondition(empty); }), 10388);
  EXPECT_EQ(conditions.GetCount(), 0);
  // The refused condition left the array empty, so even item 0 is out of range.
  EXPECT_EQ(NativeErrorOf([&] { conditions.Delete(0); }), 10413);
}

// The source points at an array on the stack, so freeing it through the memory manager would be an
// error. The external flag prevents that when source is destroyed, and the copy must not inherit
// the flag.
TEST(ScanConditionArray, CopyOfAnExternalKeyOwnsItsOwnBytes) {
  uint8_t external[4] = {1, 2, 3, 4};
  TOrvScanSearchCondition source(true);
  source.KeyRecordBuffer = external;
  source.KeyRecordBufferSize = 4;
  source.IndexID = 3;
  // Taken after the source is set up, so the only key bytes counted from here on are the 4 of the
  // copy.
  const int64_t before = MemoryManager().GetTotalMemAllocated();
  {
    TOrvScanSearchConditionArray conditions;
    conditions.AddCondition(source);
    const TOrvScanSearchCondition& copy = conditions.GetItem(0);
    EXPECT_FALSE(copy.FExternalKeyRecordBuffer);
    EXPECT_NE(copy.KeyRecordBuffer, external);
    EXPECT_EQ(std::memcmp(copy.KeyRecordBuffer, external, 4), 0);
    EXPECT_EQ(MemoryManager().GetTotalMemAllocated(), before + 4);
  }
  EXPECT_EQ(MemoryManager().GetTotalMemAllocated(), before) << "the copy freed its bytes";
}

TEST(ScanConditionArray, DroppingUnusedConditionsRenumbersTheChosenOnes) {
  TOrvScanSearchConditionArray conditions;
  for (int i = 0; i < 6; ++i) {
    TOrvScanSearchCondition condition;
    condition.IndexID = i;
    // Entries 0, 2, 3 and 5 count as made from expressions; 1 and 4 stand for ready-made
    // conditions, which stay whether chosen or not.
    condition.CreatedFromExpression = i == 0 || i == 3 || i == 2 || i == 5;
    conditions.AddCondition(condition);
  }
  // Entries 0 and 3 go. Losing 0 shifts the pair (2, 5) to (1, 4), and losing the former 3, by
  // then at 2, shifts it to (1, 3). IndexID equals the original number, which shows that the new
  // numbers still name the same conditions.
  int32_t scan = 2, scanEnd = 5;
  conditions.RemoveUnusedConditionsCreatedFromExpressions(scan, scanEnd);
  EXPECT_EQ(scan, 1);
  EXPECT_EQ(scanEnd, 3);
  ASSERT_EQ(conditions.GetCount(), 4);
  EXPECT_EQ(conditions.GetItem(scan).IndexID, 2);
  EXPECT_EQ(conditions.GetItem(scanEnd).IndexID, 5);

  // Both numbers lie outside 0..255, so the two entries made from expressions that were kept
  // before now go, leaving the ready-made 1 and 4.
  int32_t none = -1, alsoNone = 300;
  conditions.RemoveUnusedConditionsCreatedFromExpressions(none, alsoNone);
  EXPECT_EQ(conditions.GetCount(), 2) << "nothing chosen keeps nothing made from expressions";
}

// Plans over a table of two fields with four indexes that differ in one respect each: a single
// column, a second column to extend over, a text column that ignores case, and a descending
// column.
class ScanPlanning : public ::testing::Test {
protected:
  ScanPlanning() {
    AddField("N", aftInteger);
    AddField("NAME", aftString, 8);
    // Runs once both fields are present, because the tests find key and record values through the
    // memory offsets of the fields.
    Fields.RecalcFieldOffsets();
    AddIndex(1, {"N"}, {"ASC"}, {"CASE"});
    AddIndex(2, {"N", "NAME"}, {"ASC", "ASC"}, {"CASE", "CASE"});
    AddIndex(3, {"NAME"}, {"ASC"}, {"NO_CASE"});
    AddIndex(4, {"N"}, {"DESC"}, {"CASE"});
  }
  void AddField(const char* name, TOrvAdvancedFieldType type, int32_t size = 0) {
    testing::AddField(Fields, name, type, size);
  }
  void AddIndex(int32_t id, const std::vector<std::string>& names,
                const std::vector<std::string>& order, const std::vector<std::string>& caseRule) {
    testing::AddIndexDef(Indexes, id, names, order, caseRule);
  }

  // Plans with one expression entry holding the condition.
  void Plan(const char* condition) {
    // A failed ASSERT leaves only this helper, not the test that called it.
    ASSERT_TRUE(Where.Parse(condition));
    // Has to come before planning: an unbound expression raises 20254 when asked for index
    // conditions.
    Where.BindFields(Fields);
    // The expression takes number 0, so the index conditions it creates are numbered from 1.
    Conditions.AddExpression(&Where);
    Conditions.CreateIndexScanConditionsFromExpressions(Indexes, 0);
  }
  // A key buffer is laid out like a record in memory, so a field's record offset also finds its
  // key value.
  const uint8_t* KeyField(const TOrvScanSearchCondition& condition, int32_t fieldNo) const {
    return condition.KeyRecordBuffer + Fields.GetDef(fieldNo)->GetMemoryOffset();
  }

  TOrvFieldDefs Fields;
  TOrvIndexDefs Indexes;
  TOrvScanSearchConditionArray Conditions;
  testing::TTestExpression Where;
};

TEST_F(ScanPlanning, ChosenConditionsAreTakenOutOfTheExpressionAndGivenBack) {
  Plan("N = 5 AND NAME = 'abc' AND N > 1");

  // N = 5 by I1, I2 (extended by NAME = 'abc') and I4; N > 1 by I1, I2 and I4 (as lower on the
  // descending column); NAME = 'abc' by no index (I3 ignores case, the expression does not).
  ASSERT_EQ(Conditions.GetCount(), 7);
  struct TExpected {
    int32_t IndexID;
    TOrvSearchCondition Condition;
    int32_t KeyFieldCount;
  };
  // Listed in the order of creation: the nodes as they stand in the text, and for each node the
  // indexes by position. Together with the expression entry they make 7.
  const TExpected expected[] = {{1, scEqual, 1},   {2, scEqual, 2}, {4, scEqual, 1},
                                {1, scGreater, 1}, {2, scGreater, 1}, {4, scLower, 1}};
  for (int32_t i = 0; i < 6; ++i) {
    const TOrvScanSearchCondition& c = Conditions.GetItem(i + 1);
    EXPECT_EQ(c.IndexID, expected[i].IndexID) << i;
    EXPECT_EQ(c.Condition, expected[i].Condition) << i;
    EXPECT_EQ(c.KeyFieldCount, expected[i].KeyFieldCount) << i;
    EXPECT_TRUE(c.CreatedFromExpression);
    // Each key column comes from one node, so the condition over N and NAME has two parents and
    // the others have one.
    EXPECT_EQ(c.ParentExpressions.size(), static_cast<size_t>(c.KeyFieldCount));
  }
  const TOrvScanSearchCondition& both = Conditions.GetItem(2);
  EXPECT_EQ(LoadValue<int32_t>(KeyField(both, 0)), 5);
  EXPECT_STREQ(reinterpret_cast<const char*>(KeyField(both, 1)), "abc");
  EXPECT_FALSE(GetNullFlag(1, both.KeyRecordBuffer));

  // An equality bounds the scan at both ends, so one condition takes both roles. Dropping
  // condition 1 moves it from 2 to 1; the later ones go without shifting it.
  int32_t scan = 2, scanEnd = 2;
  Conditions.RemoveUnusedConditionsCreatedFromExpressions(scan, scanEnd);
  ASSERT_EQ(Conditions.GetCount(), 2);
  EXPECT_EQ(scan, 1);

  // The record has N = 5 and NAME = 'x'. It fails on NAME = 'abc' at first, passes when only N > 1
  // is left, and fails again once the nodes are back.
  std::vector<uint8_t> record(Fields.GetMemoryRecordBufferSize());
  StoreValue<int32_t>(record.data() + Fields.GetDef(0)->GetMemoryOffset(), 5);
  std::strcpy(reinterpret_cast<char*>(record.data() + Fields.GetDef(1)->GetMemoryOffset()), "x");
  Where.AssignCursorBuffer(record.data(), false);
  EXPECT_FALSE(Where.GetResult());
  Conditions.ExtractChosenConditionsFromExpressions(scan, scanEnd);
  EXPECT_FALSE(Where.IsEmpty()) << "N > 1 is left to filter";
  EXPECT_TRUE(Where.GetResult()) << "the index scan guarantees what was taken out";
  Conditions.ReturnExtractedConditionsToExpressions(scan, scanEnd);
  EXPECT_FALSE(Where.GetResult());
}

TEST_F(ScanPlanning, NullTestsAndUnservableNodes) {
  Plan("NAME IS NULL AND N IS NOT NULL AND N <> 3 AND N = 'x'");
  // NAME IS NULL by I3 (no text is compared), N IS NOT NULL by I1, I2, I4; <> and a constant
  // that is no integer by none.
  ASSERT_EQ(Conditions.GetCount(), 5);
  // The null test becomes an equality with a key whose null flag is set. Index 2 cannot serve it,
  // as NAME is only its second column.
  EXPECT_EQ(Conditions.GetItem(1).IndexID, 3);
  EXPECT_EQ(Conditions.GetItem(1).Condition, scEqual);
  EXPECT_TRUE(GetNullFlag(1, Conditions.GetItem(1).KeyRecordBuffer));
  // IS NOT NULL is planned as greater than a null key; on the descending index 4 the direction
  // turns round and it becomes lower.
  EXPECT_EQ(Conditions.GetItem(2).Condition, scGreater);
  EXPECT_EQ(Conditions.GetItem(4).Condition, scLower);
}

TEST_F(ScanPlanning, UnboundExpressionsAndIndexesWithoutColumnsAreRefused) {
  // A separate expression that is not yet bound, so the first call fails with 20254 and the
  // second, after binding, gets as far as the indexes.
  testing::TTestExpression where;
  ASSERT_TRUE(where.Parse("N = 1"));
  EXPECT_EQ(NativeErrorOf([&] { where.CreateIndexScanConditions(Indexes, Conditions, 0); }),
            20254);
  where.BindFields(Fields);
  // Index 9 is given an id but no columns, which is what raises 20255.
  Indexes.AddCreated()->SetObjectID(9);
  Indexes.GetIndexDef(0)->SetTemporary(true);  // another session's index is not looked at
  EXPECT_EQ(NativeErrorOf([&] { where.CreateIndexScanConditions(Indexes, Conditions, 0); }),
            20255);
}

}  // namespace
}  // namespace orv
