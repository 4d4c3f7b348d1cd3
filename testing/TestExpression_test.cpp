// The expression double: conditions over a record with three-valued logic, value expressions,
// the default-expression test of its services, and taking nodes out and giving them back.
#include "testing/TestExpression.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvContainers.h"
#include "engine/storage/OrvFieldDefs.h"
#include "testing/RaisedErrors.h"
#include "testing/TableDefinitions.h"

namespace orv::testing {
namespace {

// Holds one in-memory record with an integer N (field 0) and a text NAME (field 1). Expressions
// read Record in place, so a test can change a field between two evaluations.
class TestExpressionTest : public ::testing::Test {
protected:
  // The order matters: the offsets are computed once both fields are known, and only then is the
  // buffer size asked for. Both fields start as NULL.
  TestExpressionTest() {
    AddField("N", aftInteger);
    AddField("NAME", aftString, 8);
    Fields.RecalcFieldOffsets();
    Record.assign(Fields.GetMemoryRecordBufferSize(), 0);
    SetNullFlag(true, 0, Record.data());
    SetNullFlag(true, 1, Record.data());
  }
  // The qualified call is needed because this member hides the namespace function of the same
  // name.
  void AddField(const char* name, TOrvAdvancedFieldType type, int32_t size = 0) {
    testing::AddField(Fields, name, type, size);
  }

  // Stores the value and clears the NULL flag. The fixture has no setter back to NULL, so tests
  // check the NULL case before calling this.
  void SetN(int32_t value) {
    StoreValue(Record.data() + Fields.GetDef(0)->GetMemoryOffset(), value);
    SetNullFlag(false, 0, Record.data());
  }
  // The value must fit the size declared for NAME, since strcpy checks no length.
  void SetName(const char* value) {
    std::strcpy(reinterpret_cast<char*>(Record.data() + Fields.GetDef(1)->GetMemoryOffset()),
                value);
    SetNullFlag(false, 1, Record.data());
  }
  // The expression keeps references to Fields and Record instead of copies, so both must outlive
  // it.
  TTestExpression& Bound(TTestExpression& expression) {
    expression.BindFields(Fields);
    expression.AssignCursorBuffer(Record.data(), false);
    return expression;
  }
  // The condition's value over the record: 1 true, 0 false, -1 NULL.
  int Truth(const std::string& condition) {
    TTestExpression expression;
    EXPECT_TRUE(expression.Parse(condition)) << condition;
    // The returned pointer refers to a value inside the local expression, so it is turned into an
    // int before the expression goes away.
    const TOrvVariant* value = Bound(expression).GetValue(true);
    return value->IsNull() ? -1 : value->GetAsBoolean();
  }

  TOrvFieldDefs Fields;
  std::vector<uint8_t> Record;
};

// Each condition is tried with N NULL and then with N = 5. An unknown operand decides nothing by
// itself: with N NULL, "N = 5 AND NAME = 'x'" is NULL AND false, which is false, while with 'abc'
// it is NULL AND true, which stays NULL.
TEST_F(TestExpressionTest, ConditionsFollowThreeValuedLogic) {
  struct TCase {
    const char* Condition;
    int NullN, NIs5;  // the truth with N NULL and with N = 5 (NAME 'abc' in both)
  };
  // The lower case "n < 6" also shows that field names match regardless of case, and "N = -5" that
  // a constant may carry a sign.
  const TCase cases[] = {
      {"N = 5", -1, 1},          {"N <> 5", -1, 0},          {"n < 6", -1, 1},
      {"N > 5", -1, 0},          {"N <= 5", -1, 1},          {"N >= 6", -1, 0},
      {"N IS NULL", 1, 0},       {"N IS NOT NULL", 0, 1},    {"NAME = 'abc'", 1, 1},
      {"N = 5 AND NAME = 'abc'", -1, 1},  {"N = 5 AND NAME = 'x'", 0, 0},
      {"N = 5 OR NAME = 'abc'", 1, 1},    {"N = 5 OR NAME = 'x'", -1, 1},
      {"(N = 4 OR N = 5) AND NAME IS NOT NULL", -1, 1},  {"N = -5", -1, 0},
  };
  // The NULL column has to run first, because SetN clears N's NULL flag for the rest of the test.
  SetName("abc");
  for (const TCase& c : cases) EXPECT_EQ(Truth(c.Condition), c.NullN) << c.Condition;
  SetN(5);
  for (const TCase& c : cases) EXPECT_EQ(Truth(c.Condition), c.NIs5) << c.Condition;
}

TEST_F(TestExpressionTest, RowTestCountsNullAsFalse) {
  TTestExpression expression;
  ASSERT_TRUE(expression.Parse("N = 5"));
  Bound(expression);
  EXPECT_FALSE(expression.GetResult());
  // With false as argument, GetValue gives false for the unknown result where true would give
  // NULL.
  EXPECT_FALSE(expression.GetValue(false)->GetAsBoolean());
  // No new binding is needed, as the expression reads the same buffer again.
  SetN(5);
  EXPECT_TRUE(expression.GetResult());

  // Without a root, GetValue returns a null pointer while GetResult raises 30110.
  TTestExpression empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.GetValue(true), nullptr);
  EXPECT_EQ(NativeErrorOf([&] { empty.GetResult(); }), 30110);
  // Parsing succeeds without field definitions, because names are looked up only on evaluation,
  // which then raises 20254.
  TTestExpression unbound;
  ASSERT_TRUE(unbound.Parse("N = 5"));
  EXPECT_EQ(NativeErrorOf([&] { unbound.GetResult(); }), 20254);
}

// Covers missing operands, unbalanced brackets, an open quote, an unknown operator, a complete
// condition with text left over, and a constant on the left, where the grammar wants a field. A
// refused text must leave no partial tree behind.
TEST_F(TestExpressionTest, TextThatIsNotOneCompleteExpressionIsRefused) {
  for (const char* text : {"", "N =", "N = 5 AND", "(N = 5", "N = 5)", "N = 'open", "N ! 5",
                           "N = 5 N = 6", "5 = N"}) {
    TTestExpression expression;
    EXPECT_FALSE(expression.Parse(text)) << text;
    EXPECT_TRUE(expression.IsEmpty()) << text;
  }
  TTestExpression value;
  EXPECT_FALSE(value.ParseForDefaultValueExpression("1 +"));
  EXPECT_FALSE(value.ParseForDefaultValueExpression("COUNTER("));
}

// The counter moves on with each GetValue call: 1 + 10 gives 11, then 2 + 10 gives 12. For text, +
// joins the parts and a doubled quote stands for one, so 'it''s' + 'ok' gives it'sok.
TEST_F(TestExpressionTest, ValuesAreEvaluatedAnewEachTime) {
  TTestExpression counter;
  ASSERT_TRUE(counter.ParseForDefaultValueExpression("COUNTER() + 10"));
  EXPECT_EQ(counter.GetValue(true)->GetAsInt64(), 11);
  EXPECT_EQ(counter.GetValue(true)->GetAsInt64(), 12);
  TTestExpression text;
  ASSERT_TRUE(text.ParseForDefaultValueExpression("'it''s' + 'ok'"));
  EXPECT_EQ(text.GetValue(true)->GetAsAnsiString(), AnsiString("it'sok"));
  TTestExpression field;
  ASSERT_TRUE(field.ParseForDefaultValueExpression("N + 1"));
  SetN(4);
  EXPECT_EQ(Bound(field).GetValue(true)->GetAsInt64(), 5);
  EXPECT_EQ(field.FieldReferenceCount(), 1);
}

// The lambda calls the engine's free function, which asks the installed services. Text counts as
// an expression only if it parses, refers to no field and yields something other than itself:
// "1+2" gives 3, but "42" gives 42. Numbers and a text variant with no value set do not count,
// while wide text is treated like narrow text.
TEST(TestExpressionServicesTest, DefaultIsAnExpressionWhenItsValueDiffersFromItsText) {
  TScopedTestExpressions installed;
  auto isExpression = [](const char* text) {
    TOrvVariant value(bftVarchar);
    value.SetAsAnsiString(AnsiString(text));
    return IsDefaultValueExpression(value);
  };
  EXPECT_TRUE(isExpression("COUNTER()"));
  EXPECT_TRUE(isExpression("1+2"));
  EXPECT_FALSE(isExpression("42")) << "its value's text is the text itself";
  EXPECT_FALSE(isExpression("ab")) << "refers to a field";
  EXPECT_FALSE(isExpression("a b")) << "not one expression";
  TOrvVariant number(bftSignedInt32);
  number.SetAsInteger(3);
  EXPECT_FALSE(IsDefaultValueExpression(number));
  EXPECT_FALSE(IsDefaultValueExpression(TOrvVariant(bftVarchar)));
  TOrvVariant wide(bftWideVarchar);
  wide.SetAsWideString(u"COUNTER()");
  EXPECT_TRUE(IsDefaultValueExpression(wide));
}

TEST(TestExpressionServicesTest, WithoutServicesExpressionsCannotBeMade) {
  // Every test program starts the SQL engine's services; this test takes them out for its length.
  struct TWithoutServices {
    // The destructor restores the services even when an assertion ends the test early.
    TOrvExpressionServices* FPrevious = InstallExpressionServices(nullptr);
    ~TWithoutServices() { InstallExpressionServices(FPrevious); }
  } withoutServices;
  EXPECT_EQ(NativeErrorOf([] { CreateExpression(); }), 20320);
  TOrvVariant text(bftVarchar);
  text.SetAsAnsiString(AnsiString("COUNTER()"));
  const auto error = Raised([&] { IsDefaultValueExpression(text); });
  EXPECT_EQ(error.NativeError, 20320);
  EXPECT_NE(error.Message.find("SQL engine services are not installed"), std::string::npos);
  TOrvVariant number(bftSignedInt32);
  number.SetAsInteger(3);
  EXPECT_FALSE(IsDefaultValueExpression(number)) << "no text is no expression, without asking";
  {
    // The inner guard found no services when it was built, so leaving this scope puts that state
    // back.
    TScopedTestExpressions installed;
    EXPECT_NE(CreateExpression(), nullptr);
  }
  EXPECT_EQ(NativeErrorOf([] { CreateExpression(); }), 20320) << "the guard uninstalled them";
}

TEST_F(TestExpressionTest, NodesTakenOutAndGivenBackChangeWhatIsTested) {
  SetN(5);
  SetName("xyz");
  TTestExpression expression;
  ASSERT_TRUE(expression.Parse("N = 5"));
  Bound(expression);
  TOrvExprNode* byN = expression.GetRoot();
  // The expression still owns the node it gave up, so byN stays valid and can be added again.
  expression.TakeOutNode(byN);
  EXPECT_TRUE(expression.IsEmpty());
  expression.AddNode(byN);
  EXPECT_TRUE(expression.GetResult());

  // A node of another expression joins this one under an AND, and leaves it again.
  TTestExpression other;
  ASSERT_TRUE(other.Parse("NAME = 'abc'"));
  TOrvExprNode* byName = other.GetRoot();
  other.TakeOutNode(byName);
  // The two nodes now stand under an AND: N = 5 holds but NAME is 'xyz', so the result is false.
  // The node still belongs to the other expression, which must live for as long as this tree uses
  // it.
  expression.AddNode(byName);
  EXPECT_FALSE(expression.GetResult());
  expression.TakeOutNode(byName);
  EXPECT_TRUE(expression.GetResult());
  // The root is now the AND made by AddNode, so this removes its last child, not the root itself.
  expression.TakeOutNode(byN);
  EXPECT_TRUE(expression.IsEmpty()) << "an AND without children is empty";
}

}  // namespace
}  // namespace orv::testing
