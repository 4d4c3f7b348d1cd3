/*
 * Checks the evaluation of SQL expressions, mainly by parsing short texts and comparing a textual
 * dump of each result with the expected one. Where a text cannot reach the case, such as an
 * operator handed to a node of another class, the nodes are built directly. Longer tests keep the
 * parsed expression so that they can evaluate it repeatedly or look at its tree and data sizes.
 * Aggregates go through a small helper class that changes the operand's value before each
 * accumulation. Tests that need exact times or random numbers put a fixed clock or a seeded
 * generator in place for their scope.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/sql/OrvExprNodesLogic.h"
#include "engine/sql/OrvExprNodesMath.h"
#include "engine/sql/OrvExprNodesValue.h"
#include "engine/sql/OrvExprRoutines.h"
#include "engine/sql/OrvSQLParams.h"
#include "platform/os/DateTime.h"
#include "platform/os/Random.h"
#include "testing/ExprTesting.h"
#include "testing/ExprTreeDump.h"
#include "testing/FakeClock.h"
#include "testing/RaisedErrors.h"
#include "testing/ScopedRandom.h"

namespace orv {
namespace {

using testing::EvaluateCondition;
using testing::EvaluateValue;

struct TTextCase {
  std::string Text;
  // For a condition this is TRUE, FALSE or NULL. For a value it is the type and the value, as in
  // "INTEGER:3", or "NULL:" and the type for a typed NULL. An expected error is "E" and its native
  // code, so "E30128" means that the evaluation raised 30128. Fractions are dumped with a decimal
  // comma, as in "FLOAT:3,5".
  std::string Expected;
};

void ExpectConditions(const std::vector<TTextCase>& cases) {
  // The text is streamed into the failure message because every row shares this one source line;
  // without it a failing row could not be told from its neighbours.
  for (const auto& c : cases) EXPECT_EQ(EvaluateCondition(c.Text), c.Expected) << c.Text;
}

void ExpectValues(const std::vector<TTextCase>& cases) {
  for (const auto& c : cases) EXPECT_EQ(EvaluateValue(c.Text), c.Expected) << c.Text;
}

// Builds an integer constant, or an integer NULL when text is a null pointer. Clear alone leaves
// the value NULL with its type set, and SetAsAnsiString then fills it, so the NULL operands in the
// comparison tests still carry a data type.
std::unique_ptr<TOrvExprNodeConst> Constant(const char* text) {
  auto node = std::make_unique<TOrvExprNodeConst>();
  if (text) {
    node->Value.Clear(bftSignedInt32);
    node->Value.SetAsAnsiString(AnsiString(text));
  } else {
    node->Value.Clear(bftSignedInt32);
  }
  return node;
}

// FALSE decides an AND and TRUE decides an OR whatever the other side holds, so a NULL shows
// through only beside the operand that does not decide. Both operand orders are listed because a
// short cut on the left operand alone would miss "NULL AND FALSE".
TEST(ExprLogic, ThreeValuedConnectives) {
  ExpectConditions({
      {"NULL AND FALSE", "FALSE"}, {"FALSE AND NULL", "FALSE"}, {"NULL AND TRUE", "NULL"},
      {"TRUE AND TRUE", "TRUE"},   {"NULL OR TRUE", "TRUE"},    {"TRUE OR NULL", "TRUE"},
      {"NULL OR FALSE", "NULL"},   {"FALSE OR FALSE", "FALSE"}, {"NOT NULL", "NULL"},
      {"NOT FALSE", "TRUE"},       {"NULL IS UNKNOWN", "TRUE"}, {"NULL IS NOT NULL", "FALSE"},
  });
}

// Pins the NULL rules that differ between predicates. A list element that is NULL does not make IN
// unknown, while a NULL on the left does. A pattern such as 'a%' is parsed into a two-valued
// prefix comparison, so a NULL text gives FALSE for LIKE and TRUE for NOT LIKE, whereas a NULL
// pattern gives NULL. BETWEEN does not swap its limits: 5 BETWEEN 9 AND 1 is FALSE. IN and BETWEEN
// ignore case here, LIKE does not.
TEST(ExprLogic, InBetweenAndLike) {
  ExpectConditions({
      {"2 IN (1, NULL)", "FALSE"},
      {"NULL IN (1, 2)", "NULL"},
      {"'a' IN ('A')", "TRUE"},
      {"2 NOT IN (1, 3)", "TRUE"},
      {"NULL NOT IN (1)", "NULL"},
      {"5 BETWEEN 1 AND NULL", "NULL"},
      {"5 BETWEEN 9 AND 1", "FALSE"},
      {"'b' BETWEEN 'A' AND 'C'", "TRUE"},
      {"5 NOT BETWEEN 1 AND 9", "FALSE"},
      {"NULL LIKE 'a%'", "FALSE"},
      {"NULL NOT LIKE 'a%'", "TRUE"},
      {"NULL LIKE 'a_'", "FALSE"},
      {"NULL LIKE '%'", "TRUE"},
      {"'abc' LIKE NULL", "NULL"},
      {"'abc' NOT LIKE NULL", "NULL"},
      {"'ABC' LIKE 'a%'", "FALSE"},
      {"'abc' LIKE 'a_c'", "TRUE"},
      {"'a%c' LIKE 'a!%c' ESCAPE '!'", "TRUE"},
      {"'abc' LIKE 'a!%c' ESCAPE '!'", "FALSE"},
      {"1 LIKE 2", "E30120"},
      {"NULL = NULL", "FALSE"},
      {"NULL <> 1", "FALSE"},
      {"1 < NULL", "FALSE"},
  });
}

// Every comparison with NULL on the left, right or both sides, three- and two-valued.
TEST(ExprLogic, ComparisonsWithNull) {
  struct TCase {
    const char* Left;
    const char* Right;
    // Worked row: NULL ranks below 5, so "=" is F, "<>" T, "<" T, ">" F, "<=" T and ">=" F, which
    // reads FTTFTF. The position in this string is the index into the operators array below, so
    // the two must keep the same order.
    const char* TwoValued;  // results of = <> < > <= >= without three-valued logic
  };
  const std::vector<TCase> cases = {
      {nullptr, "5", "FTTFTF"},
      {"5", nullptr, "FTFTFT"},
      {nullptr, nullptr, "TFFFTT"},
      {"5", "5", "TFFFTT"},
      {"4", "5", "FTTFTF"},
  };
  const TOrvDataOperator operators[] = {doEQ, doNE, doLT, doGT, doLE, doGE};
  for (const auto& c : cases) {
    for (int32_t i = 0; i < 6; ++i) {
      for (const bool threeValued : {false, true}) {
        TOrvExprNodeComparison node(operators[i], Constant(c.Left), Constant(c.Right),
                                    threeValued, false, false);
        const bool anyNull = !c.Left || !c.Right;
        // With three-valued logic a comparison that meets a NULL comes out as FALSE, not as NULL;
        // the assertion below checks that the node's value is never NULL in either mode.
        const bool expected = threeValued && anyNull ? false : c.TwoValued[i] == 'T';
        const TOrvVariant& value = node.GetDataValue();
        ASSERT_FALSE(value.GetIsNull());
        EXPECT_EQ(value.GetAsBoolean(), expected)
            << (c.Left ? c.Left : "NULL") << " " << OperatorToText(operators[i]) << " "
            << (c.Right ? c.Right : "NULL") << (threeValued ? " 3VL" : " 2VL");
      }
    }
  }
}

// A node class accepts any operator at construction and rejects a foreign one only when its value,
// type or size is asked for, or when it accumulates. Each class has its own error code, so these
// checks also show which class raised. The exact message is compared where the text carries the
// operator or the failed task.
TEST(ExprLogic, NodesOfAnotherClassRaiseUnknownOperator) {
  EXPECT_EQ(testing::Raised([] { TOrvExprNodeBoolean(doADD, true, false).GetDataValue(); })
                .Message,
            testing::NativeMessage("Unknown operator: '+'", 30116));
  EXPECT_EQ(testing::NativeErrorOf([] {
              TOrvExprNodeComparison(doAND, Constant("1"), Constant("2"), true, false, false)
                  .GetDataValue();
            }),
            30117);
  EXPECT_EQ(testing::NativeErrorOf([] { TOrvExprNodeArithmetic(doUPPER).GetDataValue(); }),
            30121);
  EXPECT_EQ(testing::NativeErrorOf([] {
              TOrvExprNodeStringFunction node(doADD);
              node.AddChild(Constant("1"));
              node.GetDataValue();
            }),
            30131);
  EXPECT_EQ(testing::NativeErrorOf([] { TOrvExprNodeSystem(doLASTAUTOINC).GetDataValue(); }),
            30338);
  EXPECT_EQ(testing::NativeErrorOf([] { TOrvExprNodeDateFunction(doADD).GetDataValue(); }),
            30130);
  EXPECT_EQ(testing::NativeErrorOf([] { TOrvExprNodeDateFunction(doADD).GetDataType(); }),
            30287);
  EXPECT_EQ(testing::NativeErrorOf([] {
              TOrvExprNodeAggregated(doADD, false, Constant("1")).Accumulate();
            }),
            30134);
  EXPECT_EQ(testing::Raised([] { TOrvExprNodeArithmetic(doADD).GetDataType(); }).Message,
            testing::NativeMessage("Cannot determine expression type", 30283));
  EXPECT_EQ(testing::NativeErrorOf([] {
              // This constant is never given a type through Clear, and the cast gets no size
              // expression, so the cast has nothing to derive a text size from and raises 30466.
              auto unknown = std::make_unique<TOrvExprNodeConst>();
              TOrvExprNodeCast(std::move(unknown), aftString, nullptr).GetDataSize();
            }),
            30466);
}

// Subtraction groups from the left: 5 - 2 - 1 is 2, where grouping from the right would give 4.
// Two integers divide to an integer, so 7 / 2 is 3, and one float operand makes the result a
// float. A sum beyond 32 bits widens to LARGEINT, but one beyond 64 bits raises 20310.
// Concatenation skips a NULL operand, while arithmetic with a NULL gives NULL.
TEST(ExprArithmetic, OperatorsAndNull) {
  ExpectValues({
      {"7 / 2", "INTEGER:3"},
      {"7.0 / 2", "FLOAT:3,5"},
      {"1 / 0", "E30128"},
      {"5 - 2 - 1", "INTEGER:2"},
      {"2 * 3 + 4", "INTEGER:10"},
      {"NULL + 1", "NULL:INTEGER"},
      {"'a' || NULL", "STRING:'a'"},
      {"'a' || 'b' || 'c'", "STRING:'abc'"},
      {"2147483647 + 1", "LARGEINT:2147483648"},
      {"9223372036854775807 + 1", "E20310"},
      {"CAST('a' AS VARCHAR) * 2", "E30126"},
  });
}

// One-argument ROUND, CEIL and FLOOR stay in 32 bits; ABS keeps its type; the math functions
// never let NaN or infinity out.
TEST(ExprArithmetic, NumericFunctions) {
  // ROUND without a mode sends a tie to the even neighbour: 2.5 gives 2 and 3.5 gives 4. HALFUP
  // moves a tie away from zero (-1.25 to -1.3) and HALFDOWN towards it (-1.2); RNDPOS goes up
  // (1.21 to 1.3) and RNDDOWN drops the rest (-1.29 to -1.2). A result outside 32 bits raises
  // 20310, an argument outside a function's domain 20460 and an infinite result 20461. ABS passes
  // a NULL on, but SQRT and ROUND raise 30016 for it.
  ExpectValues({
      {"ROUND(2.5)", "INTEGER:2"},
      {"ROUND(3.5)", "INTEGER:4"},
      {"ROUND(-2.5)", "INTEGER:-2"},
      {"ROUND(2.675, 2)", "FLOAT:2,68"},
      {"ROUND(1234.5678, -2)", "FLOAT:1200"},
      {"ROUND(-1.25, 1, HALFUP)", "FLOAT:-1,3"},
      {"ROUND(-1.25, 1, HALFDOWN)", "FLOAT:-1,2"},
      {"ROUND(1.21, 1, RNDPOS)", "FLOAT:1,3"},
      {"ROUND(-1.29, 1, RNDDOWN)", "FLOAT:-1,2"},
      {"ROUND(2.0, 0, RNDPOS)", "FLOAT:2"},
      {"ROUND(3000000000.2)", "E20310"},
      {"ROUND(-2147483648.4)", "INTEGER:-2147483648"},
      {"ROUND(1.5, 5000)", "FLOAT:1,5"},
      {"ROUND(15, -5000)", "FLOAT:0"},
      {"ROUND(NULL, 2)", "E30016"},
      {"CEIL(2.1)", "INTEGER:3"},
      {"FLOOR(-2.5)", "INTEGER:-3"},
      {"CEIL(3000000000.5)", "E20310"},
      {"FLOOR(-3000000000.5)", "E20310"},
      {"ABS(-5)", "INTEGER:5"},
      {"ABS(-2.5)", "FLOAT:2,5"},
      {"ABS(CAST(-2.5 AS CURRENCY))", "CURRENCY:2,5"},
      {"ABS(NULL)", "NULL:INTEGER"},
      {"SQR(3)", "INTEGER:9"},
      {"SQRT(NULL)", "E30016"},
      {"SQRT(16)", "FLOAT:4"},
      {"SQRT(-1)", "E20460"},
      {"LOG(0)", "E20460"},
      {"LOG(-1)", "E20460"},
      {"ACOS(2)", "E20460"},
      {"ASIN(-1.5)", "E20460"},
      {"POWER(-8, 0.5)", "E20460"},
      {"POWER(0, -1)", "E20460"},
      {"RAND(0)", "E20460"},
      {"EXP(1000)", "E20461"},
      {"POWER(10, 400)", "E20461"},
      {"POWER(2, 10)", "FLOAT:1024"},
      {"POWER(2, -2)", "FLOAT:0,25"},
      {"POWER(-2, 3)", "FLOAT:-8"},
      {"POWER(1, 1000000000000)", "FLOAT:1"},
      {"POWER(4, 0.5)", "FLOAT:2"},
      {"SIGN(-3)", "INTEGER:-1"},
      {"SIGN(0)", "INTEGER:0"},
      {"EXP(0)", "FLOAT:1"},
  });
  // The table compares codes only; these two checks add the message, which has to name the
  // function that failed.
  EXPECT_EQ(testing::Raised([] { testing::ParseValue("SQRT(-1)")->GetValue(true); }).Message,
            testing::NativeMessage("Invalid argument for function 'SQRT'", 20460));
  EXPECT_EQ(testing::Raised([] { testing::ParseValue("EXP(1000)")->GetValue(true); }).Message,
            testing::NativeMessage("Floating point overflow in function 'EXP'", 20461));
  // RAND(3) may return 0, 1 or 2 but not 3. One draw could satisfy the range by luck, so it is
  // repeated.
  for (int32_t i = 0; i < 50; ++i) {
    const int32_t r = testing::ParseValue("RAND(3)")->GetValue(true)->GetAsInteger();
    EXPECT_TRUE(r >= 0 && r < 3) << r;
  }
}

// A node whose evaluation raises is left NULL, never holding the result of the evaluation before
// it or a part of this one, and so is each node above it.
TEST(ExprArithmetic, AFailedEvaluationLeavesTheNodesNull) {
  const struct {
    TOrvDataOperator Op;
    double Good;
    double Bad;  // the argument that makes the function raise
  } functions[] = {{doEXP, 1, 1000}, {doSQRT, 16, -1}, {doLOG, 1, 0}};
  for (const auto& f : functions) {
    SCOPED_TRACE(MathFunctionName(f.Op));
    auto argument = std::make_unique<TOrvExprNodeConst>();
    // Ownership of both inner nodes moves into the tree below, so plain references are kept to
    // change the argument and to look at the function's value afterwards. They stay valid while
    // negation, which owns the tree, is alive.
    TOrvExprNodeConst& argumentNode = *argument;
    argument->Value.Clear(bftDouble);
    auto function = std::make_unique<TOrvExprNodeArithmetic>(f.Op);
    TOrvExprNodeArithmetic& functionNode = *function;
    function->AddChild(std::move(argument));
    TOrvExprNodeArithmetic negation(doSUB);
    negation.AddChild(std::move(function));

    // The successful evaluation comes first on purpose: it leaves a result in both nodes, so the
    // checks after the failure can tell a value that was cleared from one that was never set.
    argumentNode.Value.SetAsDouble(f.Good);
    EXPECT_FALSE(negation.GetDataValue().GetIsNull());
    argumentNode.Value.SetAsDouble(f.Bad);
    EXPECT_NE(testing::NativeErrorOf([&] { negation.GetDataValue(); }), 0);
    EXPECT_TRUE(functionNode.Value.GetIsNull());
    EXPECT_TRUE(negation.Value.GetIsNull());
  }

  // "+" builds its result in its own value: the first operand stood there when the sum failed.
  auto expression = testing::ParseValue("9223372036854775807 + 1");
  EXPECT_EQ(testing::NativeErrorOf([&] { expression->GetValue(true); }), 20310);
  EXPECT_TRUE(expression->GetRoot()->Value.GetIsNull());
}

// RAND draws from the engine's random source: a seeded source replays its numbers.
TEST(ExprArithmetic, RandDrawsFromTheSeededRandomSource) {
  std::vector<int32_t> expected;
  {
    // This source has to go out of scope before the second one is made with the same seed. The
    // expected numbers are drawn straight from Random, with the same bound that RAND gets below.
    testing::TScopedRandom seeded(77);
    for (int32_t i = 0; i < 20; ++i) expected.push_back(Random(1000));
  }
  testing::TScopedRandom seeded(77);
  // The expression is parsed after the seed is set, so the comparison also fails if parsing itself
  // draws a number, or if one evaluation of RAND draws more than one.
  auto expression = testing::ParseValue("RAND(1000)");
  std::vector<int32_t> drawn;
  for (int32_t i = 0; i < 20; ++i) drawn.push_back(expression->GetValue(true)->GetAsInteger());
  EXPECT_EQ(drawn, expected);
}

// SQR reads its operand once: the square of ROWNUM, not ROWNUM times the next ROWNUM.
TEST(ExprArithmetic, SqrEvaluatesItsOperandOnce) {
  // The expression is parsed once and evaluated three times, so ROWNUM counts 1, 2, 3. If SQR read
  // its operand twice the first results would be 1 * 2 = 2 and 3 * 4 = 12.
  auto expression = testing::ParseValue("SQR(ROWNUM)");
  std::vector<int32_t> results;
  for (int32_t i = 0; i < 3; ++i) results.push_back(expression->GetValue(true)->GetAsInteger());
  EXPECT_EQ(results, (std::vector<int32_t>{1, 4, 9}));
}

// Lengths and positions count characters from 1, not bytes: the last letter of the LENGTH text
// takes two UTF-8 bytes, yet the length is 5. SUBSTRING treats start 0 like start 1 and cuts a
// length that runs past the end. The literals for UPPER are split after the hex escape because "b"
// and "B" are hex digits and would otherwise become part of it.
TEST(ExprStrings, Functions) {
  ExpectValues({
      {"LENGTH(NULL)", "INTEGER:0"},
      {"LENGTH('caff\xc3\xa8')", "INTEGER:5"},
      {"LENGTH(12345)", "INTEGER:5"},
      {"POS('b', 'abc')", "INTEGER:2"},
      {"POS('x', NULL)", "INTEGER:0"},
      {"POS('d', 'abc')", "INTEGER:0"},
      {"SUBSTRING('abcdef', 2, 3)", "STRING:'bcd'"},
      {"SUBSTRING('abcdef', 4)", "STRING:'def'"},
      {"SUBSTRING('abc', 0, 2)", "STRING:'ab'"},
      {"SUBSTRING('abc', 3, 9)", "STRING:'c'"},
      {"SUBSTRING(NULL, 1, 2)", "NULL:STRING"},
      {"UPPER(NULL)", "NULL:STRING"},
      {"UPPER('\xc3\xa0" "b')", "STRING:'\xc3\x80" "B'"},
      {"LOWER('AbC')", "STRING:'abc'"},
      {"TRIM('  a b ')", "STRING:'a b'"},
      {"LTRIM('  a ')", "STRING:'a '"},
      {"RTRIM('  a ')", "STRING:'  a'"},
  });
  EXPECT_EQ(EvaluateCondition("TRIM('   ') = ''"), "TRUE");
}

// A size cuts the text after the conversion, so 12345 as VARCHAR(2) is '12'. A negative size
// raises 20465, both when the value and when the data size is asked for.
TEST(ExprCast, CutsAndSizes) {
  ExpectValues({
      {"CAST('abcdef' AS VARCHAR(3))", "STRING:'abc'"},
      {"CAST(12345 AS VARCHAR(2))", "STRING:'12'"},
      {"CAST('12' AS INTEGER) + 1", "INTEGER:13"},
      {"CAST(NULL AS VARCHAR)", "NULL:STRING"},
      {"CAST('x' AS VARCHAR(-1))", "E20465"},
      {"CAST('x' AS INTEGER)", "E30051"},
      {"CAST(2.5 AS CURRENCY)", "CURRENCY:2,5"},
  });
  const std::string long5000(5000, 'x');
  auto cut = testing::ParseValue("CAST('" + long5000 + "' AS VARCHAR)");
  // A VARCHAR without a size still has a limit: 4096 of the 5000 characters remain.
  EXPECT_EQ(cut->GetValue(true)->StrLen(), 4096);
  EXPECT_EQ(testing::ParseValue("CAST('abc' AS VARCHAR(7))")->GetDataSize(), 7);
  EXPECT_EQ(testing::ParseValue("CAST(1 AS INTEGER)")->GetDataSize(), 0);
  EXPECT_EQ(testing::NativeErrorOf(
                [] { testing::ParseValue("CAST('x' AS VARCHAR(-2))")->GetDataSize(); }),
            20465);
}

// A simple CASE matches NULL with NULL and ignores case, although the condition NULL = NULL is
// FALSE. In a searched CASE a NULL condition does not select its branch. Without a match and
// without ELSE the result is a NULL of unknown type.
TEST(ExprCase, SimpleSearchedAndCoalesce) {
  ExpectValues({
      {"CASE NULL WHEN NULL THEN 1 ELSE 2 END", "INTEGER:1"},
      {"CASE 'a' WHEN 'A' THEN 1 END", "INTEGER:1"},
      {"CASE 3 WHEN 1 THEN 'x' WHEN 3 THEN 'y' END", "STRING:'y'"},
      {"CASE 9 WHEN 1 THEN 'x' END", "NULL:Unknown"},
      {"CASE WHEN NULL THEN 1 END", "NULL:Unknown"},
      {"CASE WHEN 1 = 2 THEN 1 WHEN 2 = 2 THEN 2 ELSE 3 END", "INTEGER:2"},
      {"CASE WHEN 1 = 2 THEN 1 ELSE 3 END", "INTEGER:3"},
      {"COALESCE(NULL, 2, 3)", "INTEGER:2"},
      {"COALESCE(NULL, NULL)", "NULL:INTEGER"},
  });
}

// The data size casts every branch of another type to the CASE's type, once.
TEST(ExprCase, SizeUnifiesTheBranchesOnce) {
  auto expression = testing::ParseValue("CASE 1 WHEN 1 THEN 'abc' ELSE 12 END");
  const TOrvAdvancedFieldType type = expression->GetDataType();
  ASSERT_TRUE(IsStringAdvancedType(type));
  // Asking for the size rewrites the tree, so this call has to come before the look at the
  // children. The ELSE branch 12 is the last child and gets wrapped in a cast to text; 'abc' at
  // index 2 already has the right type and stays as it is.
  const int32_t size = expression->GetDataSize();
  const auto* root = expression->GetRoot();
  EXPECT_NE(dynamic_cast<const TOrvExprNodeCast*>(root->Children.back().get()), nullptr);
  const size_t children = root->Children.size();
  // A second request must find the branches already unified: the size is the same and the tree has
  // not grown.
  EXPECT_EQ(expression->GetDataSize(), size);
  EXPECT_EQ(root->Children.size(), children);
  EXPECT_EQ(dynamic_cast<const TOrvExprNodeCast*>(&root->Child(2)), nullptr);
  EXPECT_EQ(testing::DumpValue(*expression->GetValue(true)), "STRING:'abc'");
}

// A SUBSTRING of a text of size 0 takes its size from the length asked for; a negative length
// takes nothing, so the size is 0, never negative.
TEST(ExprStrings, SubstringSizeOfANegativeLengthIsZero) {
  EXPECT_EQ(testing::ParseValue("SUBSTRING('' FROM 1 FOR 3)")->GetDataSize(), 3);
  EXPECT_EQ(testing::ParseValue("SUBSTRING('' FROM 1 FOR -5)")->GetDataSize(), 0);
}

// A concatenation's data size casts each operand of another type to text, once.
TEST(ExprStrings, ConcatenationSizeCastsItsOperandsOnce) {
  auto concat = testing::ParseValue("'ab' || 12");
  // 'ab' counts 2 and the cast integer 11, not the 2 digits of this particular value. The tree
  // dump below shows a single CAST after both calls.
  EXPECT_EQ(concat->GetDataSize(), 2 + 11);
  EXPECT_EQ(concat->GetDataSize(), 2 + 11);
  EXPECT_EQ(testing::DumpExprTree(concat->GetRoot()),
            "CONCAT(STRING:'ab',CAST:STRING(INTEGER:12))");
  EXPECT_EQ(testing::DumpValue(*concat->GetValue(true)), "STRING:'ab12'");
}

TEST(ExprDates, FunctionsUnderAFixedClock) {
  // 0.75 of a day is 18:00, so SYSDATE carries a time part while CURRENT_DATE and CURRENT_TIME
  // each show one half of it. The type TODATE returns follows its format: date parts alone give
  // DATE, time parts alone TIME, and both together DATETIME.
  const testing::TFakeClock clock(EncodeDate(2024, 3, 5) + 0.75);
  ExpectValues({
      {"SYSDATE", "DATETIME:05/03/2024 18:00:00"},
      {"CURRENT_DATE", "DATE:05/03/2024"},
      {"CURRENT_TIME", "TIME:18:00:00"},
      {"EXTRACT(MONTH FROM (SYSDATE))", "WORD:3"},
      {"EXTRACT(YEAR FROM (CURRENT_DATE))", "WORD:2024"},
      {"EXTRACT(HOUR FROM (SYSDATE))", "WORD:18"},
      {"EXTRACT(DAY FROM (NULL))", "NULL:WORD"},
      {"TODATE('07/03/2024', 'dd/mm/yyyy')", "DATE:07/03/2024"},
      {"TODATE('00:00', 'hh24:nn')", "TIME:00:00:00"},
      {"TODATE('07/03/2024 10:30', 'dd/mm/yyyy hh24:nn')", "DATETIME:07/03/2024 10:30:00"},
      {"TODATE(NULL, 'dd/mm/yyyy')", "NULL:DATE"},
      {"TOSTRING(DATE '2024-03-05', 'dd month yyyy')", "STRING:'05 marzo 2024'"},
      {"TOSTRING(NULL, 'yyyy')", "NULL:STRING"},
      {"CURRENT_DATE - 1", "DATE:04/03/2024"},
  });
  auto mime = testing::ParseValue("MIMETOBIN('QUJD')");
  const TOrvVariant* blob = mime->GetValue(true);
  ASSERT_EQ(blob->GetDataType(), bftBlob);
  // The length is passed to the string constructor because a blob is raw bytes with no promise of
  // a closing zero. The pointer leads into a value of the parsed expression, so mime has to stay
  // alive up to here.
  EXPECT_EQ(std::string(static_cast<const char*>(blob->GetPData()), blob->GetDataSize()), "ABC");
  EXPECT_EQ(testing::ParseValue("MIMETOBIN('QUJD')")->GetDataType(), aftBlob);
  EXPECT_EQ(testing::ParseValue("TODATE('00:00', 'hh24:nn')")->GetDataType(), aftTime);
}

// An aggregate fed value by value, as the grouping operator feeds it.
class Aggregate {
public:
  Aggregate(TOrvDataOperator op, bool distinct) {
    auto feed = std::make_unique<TOrvExprNodeConst>();
    Feed = feed.get();
    Node = std::make_unique<TOrvExprNodeAggregated>(op, distinct, std::move(feed));
    Node->Init();
  }
  Aggregate& Add(const char* text, TOrvBaseFieldType type = bftSignedInt32) {
    // Clear sets the type and leaves a NULL, which stays when text is a null pointer. Each call
    // may use another type, which is how the tests mix 64-bit and 32-bit values in one group.
    Feed->Value.Clear(type);
    if (text) Feed->Value.SetAsAnsiString(AnsiString(text));
    Node->Accumulate();
    return *this;
  }
  std::string Result() { return testing::DumpValue(Node->GetDataValue()); }

  TOrvExprNodeConst* Feed;
  std::unique_ptr<TOrvExprNodeAggregated> Node;
};

TEST(ExprAggregates, NullAndEmptyGroups) {
  // A group without rows and a group of NULLs must look alike: COUNT gives 0 and the other four
  // give NULL. Both are checked because the first never calls Accumulate at all.
  for (const TOrvDataOperator op : {doSUM, doAVG, doMIN, doMAX, doCOUNT}) {
    Aggregate empty(op, false);
    Aggregate allNull(op, false);
    allNull.Add(nullptr).Add(nullptr);
    for (Aggregate* group : {&empty, &allNull}) {
      const TOrvVariant& value = group->Node->GetDataValue();
      if (op == doCOUNT) EXPECT_EQ(testing::DumpValue(value), "INTEGER:0");
      else EXPECT_TRUE(value.GetIsNull()) << OperatorToText(op);
    }
  }
  TOrvExprNodeAggregated countAll(doCOUNTALL);
  countAll.Init();
  for (int32_t i = 0; i < 3; ++i) countAll.Accumulate();
  EXPECT_EQ(testing::DumpValue(countAll.GetDataValue()), "INTEGER:3");
  // SetCountAll replaces the count rather than adding to it: 3 rows were counted, and the result
  // is 7, not 10.
  countAll.SetCountAll(7);
  EXPECT_EQ(testing::DumpValue(countAll.GetDataValue()), "INTEGER:7");
}

TEST(ExprAggregates, Results) {
  EXPECT_EQ(Aggregate(doAVG, false).Add("1").Add("2").Result(), "FLOAT:1,5");
  Aggregate avg(doAVG, false);
  avg.Add("1").Add("2");
  // The result is read twice because computing an average must not disturb the running sum and
  // count: 3 / 2 has to stay 1.5.
  EXPECT_EQ(avg.Result(), "FLOAT:1,5");
  EXPECT_EQ(avg.Result(), "FLOAT:1,5");
  EXPECT_EQ(Aggregate(doMAX, false).Add("b", bftVarchar).Add("B", bftVarchar).Result(),
            "STRING:'b'");
  EXPECT_EQ(Aggregate(doMIN, false).Add(nullptr).Add("3").Add("2").Result(), "INTEGER:2");
  EXPECT_EQ(Aggregate(doSUM, false).Add("2147483647").Add("2147483647").Result(),
            "LARGEINT:4294967294");
  EXPECT_EQ(Aggregate(doSUM, false).Add("1.5", bftDouble).Add("2", bftDouble).Result(),
            "FLOAT:3,5");
  EXPECT_EQ(Aggregate(doCOUNT, false).Add("1").Add(nullptr).Add("1").Result(), "INTEGER:2");
  EXPECT_EQ(Aggregate(doCOUNT, true).Add("1").Add(nullptr).Add("1").Add("2").Result(),
            "INTEGER:2");
  // DISTINCT drops the repeated value before it reaches the sum or the count: 5, 5, 1 sums to 6,
  // and 4, 4, 2 averages to 6 / 2 = 3.
  EXPECT_EQ(Aggregate(doSUM, true).Add("5").Add("5").Add("1").Result(), "LARGEINT:6");
  EXPECT_EQ(Aggregate(doAVG, true).Add("4").Add("4").Add("2").Result(), "FLOAT:3");
  // The sum already stands at the largest 64-bit value, so adding 1 has to raise instead of
  // wrapping to a negative number.
  EXPECT_EQ(testing::NativeErrorOf([] {
              Aggregate(doSUM, false)
                  .Add("9223372036854775807", bftSignedInt64)
                  .Add("1");
            }),
            20310);
  EXPECT_EQ(testing::NativeErrorOf([] { Aggregate(doSUM, false).Add("x", bftVarchar); }),
            30132);
  EXPECT_EQ(testing::NativeErrorOf([] { Aggregate(doAVG, false).Add("x", bftVarchar); }),
            30133);
  TOrvExprNodeAggregated count(doCOUNTALL);
  // Setting the counter to its limit stands in for that many rows; the next row must raise 20310,
  // not wrap.
  count.SetCountAll(INT32_MAX);
  EXPECT_EQ(testing::NativeErrorOf([&] { count.Accumulate(); }), 20310);
}

TEST(ExprRoutines, NameListsAndOperators) {
  std::vector<std::string> list;
  // Names are trimmed and put in upper case, and each call replaces the previous content of the
  // list. An empty name between two separators is kept, but a separator at the end adds none, so
  // "a;;b;" gives three entries.
  SplitNameList(list, "a; b");
  EXPECT_EQ(list, (std::vector<std::string>{"A", "B"}));
  SplitNameList(list, "a;;b;");
  EXPECT_EQ(list, (std::vector<std::string>{"A", "", "B"}));
  SplitNameList(list, "");
  EXPECT_TRUE(list.empty());
  // Swapping is for exchanged operands: a >= b says the same as b <= a. Negating keeps the
  // operands and reverses the answer: not a >= b is a < b. Operators outside the six comparisons
  // give doUNDEFINED in both functions.
  EXPECT_EQ(SwapComparisonOperator(doGE), doLE);
  EXPECT_EQ(SwapComparisonOperator(doNE), doNE);
  EXPECT_EQ(SwapComparisonOperator(doAND), doUNDEFINED);
  EXPECT_EQ(NegateComparisonOperator(doGE), doLT);
  EXPECT_EQ(NegateComparisonOperator(doEQ), doNE);
  EXPECT_EQ(NegateComparisonOperator(doLIKE), doUNDEFINED);
  EXPECT_EQ(OperatorToText(doCOUNTALL), "COUNT(*)");
  EXPECT_EQ(OperatorToText(doROUND), "unknown");
}

}  // namespace
}  // namespace orv
