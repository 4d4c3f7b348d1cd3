// The storage engine's contract with the expression object, run on both the SQL engine's
// expression and the test double that the storage tests use, so that the two cannot drift apart:
// an empty expression, DEFAULT texts, the row test over record buffers, and index conditions taken
// out and given back. Only what both understand is asked: conditions "field op constant" and
// IS [NOT] NULL under AND and OR, and value expressions of constants and "+".
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <string>
#include <vector>

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvContainers.h"
#include "engine/sql/OrvExpressions.h"
#include "engine/sql/OrvLexer.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "engine/storage/OrvScanConditions.h"
#include "testing/ExprRecords.h"
#include "testing/RaisedErrors.h"
#include "testing/TestExpression.h"

namespace orv::testing {
namespace {

// The double behind the contract's operations.
struct TDoubleSide {
  static bool IsDefault(const TOrvVariant& value) {
    TTestExpressionServices services;
    return services.IsDefaultValueExpression(value);
  }
  TTestExpression Expression;
  bool ParseCondition(const std::string& text) { return Expression.Parse(text); }
  void Bind(const TOrvFieldDefs& fields) { Expression.BindFields(fields); }
};

// The SQL engine's expression behind them; a condition is the whole text.
struct TSQLSide {
  static bool IsDefault(const TOrvVariant& value) {
    // IsDefaultValueExpression is a free function that takes no services object, so the SQL
    // services are installed around the call and taken out again, leaving none in force for the
    // next test.
    InstallSQLExpressionServices();
    const bool result = IsDefaultValueExpression(value);
    InstallExpressionServices(nullptr);
    return result;
  }
  TOrvExpression Expression;
  bool ParseCondition(const std::string& text) {
    TOrvLexer lexer(text, nullptr, false);
    // A text without a command gives false here, before the expression is touched.
    if (!lexer.GetNextCommand()) return false;
    Expression.ParseForBooleanExpression(lexer);
    TToken token;
    // True only when the parser has used up the text: a token left behind the condition means that
    // just a part of it was understood.
    return !lexer.GetCurrentToken(token);
  }
  void Bind(const TOrvFieldDefs& fields) { Expression.AssignFieldDefs(fields); }
};

// The fixture gives each side the same table and indexes. Side needs a static IsDefault, an
// Expression, ParseCondition and Bind, and a condition must be bound to the table's fields before
// RowTest can evaluate it.
template <typename Side>
class ExpressionContract : public ::testing::Test {
protected:
  ExpressionContract() {
    Table.AddField("N", aftInteger);
    Table.AddField("NAME", aftString, 8);
    Table.Ready();
    // The three indexes all begin with N but differ in what they can serve: 1 has N alone, 2 can
    // also use NAME, and 3 is descending, which turns a "greater" search into a "lower" one.
    AddIndex(1, {"N"}, {"ASC"});
    AddIndex(2, {"N", "NAME"}, {"ASC", "ASC"});
    AddIndex(3, {"N"}, {"DESC"});
  }
  void AddIndex(int32_t id, const std::vector<std::string>& names,
                const std::vector<std::string>& order) {
    AddIndexDef(Indexes, id, names, order, std::vector<std::string>(names.size(), "CASE"));
  }
  // The condition's row test on a record with N and NAME (nullptr: NULL).
  bool RowTest(Side& side, const int32_t* n, const char* name) {
    TRecord record = Table.NewRecord();
    if (n) Table.SetInteger(record, "N", *n);
    if (name) Table.SetText(record, "NAME", name);
    // The buffer belongs to the local record, so it is assigned anew in each call and the result
    // is taken before the record goes.
    side.Expression.AssignCursorBuffer(record.data(), false);
    return side.Expression.GetResult();
  }

  TExprTable Table;
  TOrvIndexDefs Indexes;
};

using Sides = ::testing::Types<TDoubleSide, TSQLSide>;
// Every TYPED_TEST below runs once per side, with TypeParam as the side; this is what holds the
// two expressions to the same answers.
TYPED_TEST_SUITE(ExpressionContract, Sides);

TYPED_TEST(ExpressionContract, AnEmptyExpression) {
  TypeParam side;
  TOrvBaseExpression& expression = side.Expression;
  EXPECT_TRUE(expression.IsEmpty());
  EXPECT_EQ(expression.GetValue(true), nullptr);
  // The two ways to evaluate differ on an empty expression: GetValue answers nullptr, while
  // GetResult raises.
  EXPECT_EQ(NativeErrorOf([&] { expression.GetResult(); }), 30110);
  uint8_t byte = 0;
  // Passes if nothing is raised. One byte is no whole record, so an empty expression must not read
  // from the buffer.
  expression.AssignCursorBuffer(&byte, false);
}

TYPED_TEST(ExpressionContract, DefaultTexts) {
  TypeParam side;
  TOrvBaseExpression& expression = side.Expression;
  EXPECT_FALSE(expression.ParseForDefaultValueExpression(""));
  // "1 2" starts with a valid value, but the text must be used up, so the token left over makes
  // the parse fail.
  EXPECT_FALSE(expression.ParseForDefaultValueExpression("1 2"));
  ASSERT_TRUE(expression.ParseForDefaultValueExpression("1 + 2 + 3"));
  TOrvVariant* value = expression.GetValue(true);
  ASSERT_NE(value, nullptr);
  EXPECT_EQ(value->GetAsInteger(), 6);
  value->Cast(bftDouble);  // the field manager casts the value in place
  EXPECT_EQ(expression.GetValue(true)->GetAsInteger(), 6) << "each evaluation starts anew";
  // The same object is parsed again, and the new text has to replace the old one: the value is now
  // 'ab' and no longer 6.
  ASSERT_TRUE(expression.ParseForDefaultValueExpression("'ab'"));
  EXPECT_EQ(expression.GetValue(true)->GetAsAnsiString(), AnsiString("ab"));
}

TYPED_TEST(ExpressionContract, DefaultsThatAreExpressions) {
  const auto text = [](const char* value) {
    TOrvVariant v(bftVarchar);
    // For nullptr the variant keeps its type but gets no text, which is the NULL case below.
    if (value) v.SetAsAnsiString(AnsiString(value));
    return TypeParam::IsDefault(v);
  };
  // Only a text that combines constants counts. A lone constant, a text that names a column, one
  // that does not parse as a whole, an empty or NULL text and a value that is not a text are all
  // refused.
  EXPECT_TRUE(text("1 + 1"));
  EXPECT_FALSE(text("5"));
  EXPECT_FALSE(text("N"));
  EXPECT_FALSE(text("1 + N"));
  EXPECT_FALSE(text("1 2"));
  EXPECT_FALSE(text(""));
  EXPECT_FALSE(text(nullptr));
  TOrvVariant number(bftSignedInt32);
  number.SetAsInteger(5);
  EXPECT_FALSE(TypeParam::IsDefault(number));
}

TYPED_TEST(ExpressionContract, TheRowTest) {
  const int32_t five = 5, one = 1;
  TypeParam side;
  ASSERT_TRUE(side.ParseCondition("N = 5 AND NAME = 'abc' OR N IS NULL"));
  side.Bind(this->Table.Fields());
  EXPECT_TRUE(this->RowTest(side, &five, "abc"));
  EXPECT_FALSE(this->RowTest(side, &five, "abd"));
  EXPECT_FALSE(this->RowTest(side, &one, "abc"));
  // N = 5 is unknown here, but the second arm of the OR is true, and that decides the result.
  EXPECT_TRUE(this->RowTest(side, nullptr, nullptr));
  // NAME = 'abc' is unknown for a NULL name, so the AND is unknown; N IS NULL is false, so the OR
  // stays unknown, and the row is rejected.
  EXPECT_FALSE(this->RowTest(side, &five, nullptr)) << "NULL counts as False";
  TypeParam unknown;
  ASSERT_TRUE(unknown.ParseCondition("N > 1"));
  unknown.Bind(this->Table.Fields());
  // No field is set, so N > 1 compares a NULL; the value read through GetValue must give False as
  // well, not just GetResult.
  TRecord record = this->Table.NewRecord();
  unknown.Expression.AssignCursorBuffer(record.data(), false);
  EXPECT_FALSE(unknown.Expression.GetValue(false)->GetAsBoolean());
}

TYPED_TEST(ExpressionContract, IndexConditionsTakenOutAndGivenBack) {
  TypeParam side;
  ASSERT_TRUE(side.ParseCondition("N = 5 AND NAME = 'ab' AND N > 1 AND NAME IS NOT NULL"));
  side.Bind(this->Table.Fields());
  TOrvScanSearchConditionArray conditions;
  conditions.AddExpression(&side.Expression);
  // The conditions can be built only after Bind: with unbound columns the expression raises 20254,
  // as the last test shows.
  conditions.CreateIndexScanConditionsFromExpressions(this->Indexes, 0);
  // N = 5 by I1, I2 (with NAME = 'ab') and I3; N > 1 by the three, lower on the descending I3.
  ASSERT_EQ(conditions.GetCount(), 7);
  const std::vector<std::tuple<int32_t, TOrvSearchCondition, int32_t>> expected = {
      {1, scEqual, 1},   {2, scEqual, 2},   {3, scEqual, 1},
      {1, scGreater, 1}, {2, scGreater, 1}, {3, scLower, 1}};
  // The six conditions sit at 1 to 6, which is why the count above is seven; item 0 is not
  // checked. Each has as many parent nodes as key fields, so the one on index 2 stems from two
  // nodes, N = 5 and NAME = 'ab'.
  for (int32_t i = 0; i < 6; ++i) {
    const TOrvScanSearchCondition& c = conditions.GetItem(i + 1);
    EXPECT_EQ(std::make_tuple(c.IndexID, c.Condition, c.KeyFieldCount), expected[i]) << i;
    EXPECT_TRUE(c.CreatedFromExpression);
    EXPECT_EQ(c.ParentExpressionNodes.size(), static_cast<size_t>(c.KeyFieldCount));
  }
  // Item 2 is the search on index 2; its key is laid out like a record, so N is read at the
  // field's own offset.
  EXPECT_EQ(LoadValue<int32_t>(conditions.GetItem(2).KeyRecordBuffer +
                               this->Table.Fields().GetDef(0)->GetMemoryOffset()),
            5);
  const int32_t five = 5;
  EXPECT_FALSE(this->RowTest(side, &five, "x"));
  // Item 2 covers N = 5 and NAME = 'ab', item 4 covers N > 1. The row (5, 'x') fails only on NAME
  // = 'ab', so it passes while that node is out and fails again once it is back.
  conditions.ExtractChosenConditionsFromExpressions(2, 4);
  EXPECT_FALSE(side.Expression.IsEmpty()) << "NAME IS NOT NULL is left";
  EXPECT_TRUE(this->RowTest(side, &five, "x")) << "the scan guarantees what was taken out";
  conditions.ReturnExtractedConditionsToExpressions(2, 4);
  EXPECT_FALSE(this->RowTest(side, &five, "x"));

  TypeParam single;
  ASSERT_TRUE(single.ParseCondition("N IS NULL"));
  single.Bind(this->Table.Fields());
  TOrvScanSearchConditionArray nullScan;
  nullScan.AddExpression(&single.Expression);
  nullScan.CreateIndexScanConditionsFromExpressions(this->Indexes, 0);
  // One condition for each of the three indexes, again from item 1 on. IS NULL becomes a search
  // for equality with a key whose null flag is set.
  ASSERT_EQ(nullScan.GetCount(), 4);
  EXPECT_EQ(nullScan.GetItem(1).Condition, scEqual);
  EXPECT_TRUE(GetNullFlag(0, nullScan.GetItem(1).KeyRecordBuffer));
  // With -1 there is no second condition. The expression has a single node, so taking it out
  // leaves the expression empty until it is given back.
  nullScan.ExtractChosenConditionsFromExpressions(1, -1);
  EXPECT_TRUE(single.Expression.IsEmpty());
  nullScan.ReturnExtractedConditionsToExpressions(1, -1);
  EXPECT_FALSE(single.Expression.IsEmpty());
}

TYPED_TEST(ExpressionContract, UnboundNodesAndIndexesWithoutColumns) {
  TypeParam side;
  ASSERT_TRUE(side.ParseCondition("N IS NULL"));
  TOrvScanSearchConditionArray conditions;
  EXPECT_EQ(NativeErrorOf([&] {
              side.Expression.CreateIndexScanConditions(this->Indexes, conditions, 0);
            }),
            20254);
  // Once the columns are bound, the first error no longer hides the second, which is about an
  // index definition that has an ID but no columns.
  side.Bind(this->Table.Fields());
  TOrvIndexDefs empty;
  empty.AddCreated()->SetObjectID(9);
  EXPECT_EQ(NativeErrorOf([&] { side.Expression.CreateIndexScanConditions(empty, conditions, 0); }),
            20255);
}

}  // namespace
}  // namespace orv::testing
