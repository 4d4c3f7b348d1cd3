/*
 * Parses short SQL expression texts and compares the results with written expectations. The first
 * three tests run tables of rows through helpers that turn a parsed tree into a string, so a tree
 * of several levels is checked in one comparison. The failure table compares error codes and
 * complete messages instead. The remaining tests drive a lexer by hand to check where a parse
 * begins and stops, then use generated texts to check the amount of work, the nesting limit and
 * the tree height limit. Each test builds its own lexer, parameters and expressions, so their
 * order does not matter.
 */
#include "engine/sql/OrvExprParser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvLexer.h"
#include "engine/sql/OrvSQLParams.h"
#include "testing/ExprTesting.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::ConditionShape;
using testing::NativeMessage;
using testing::ValueShape;

// One row: the text to parse and the exact string expected back. Shape is either the tree in
// prefix form, with the root first and its operands in parentheses, or E followed by the error
// code when the parse must raise. Suffixes such as /2VL, /PK and /ESC=! belong to the compared
// string, so a row also fails when the tree is right but one of its flags differs.
struct TShapeCase {
  const char* Text;
  const char* Shape;
};

// Operator structure is pinned as well as meaning. OR nests to the left, one node per operator,
// while AND collects its operands in one node. For `a AND (b AND c) AND d` the parenthesised AND
// is dissolved and its operands go behind the outer ones, giving AND(a,d,b,c).
TEST(ExprGrammar, ConditionShapes) {
  // Several rows guard choices between alternatives. `LIKE 'abc%'` becomes a prefix comparison
  // with 'abc', but a `_`, a leading `%` or an ESCAPE clause keeps the real LIKE node. In `x
  // BETWEEN 1 AND 2 AND y` the first AND belongs to BETWEEN and only the second joins conditions.
  // The IN list accepts `1 2, 3`, so the comma is optional there. Brackets turn a reserved word
  // into a column name: `[select] = 1` compares a column, while a bare `select` is read as a
  // sub-query and raises 20462.
  const std::vector<TShapeCase> cases = {
      {"a OR b OR c", "OR(OR(a,b),c)"},
      {"a AND b AND c", "AND(a,b,c)"},
      {"a AND (b AND c) AND d", "AND(a,d,b,c)"},
      {"NOT (NOT a)", "NOT(NOT(a))"},
      {"NOT NOT a", "E30066"},
      {"x IS TRUE", "x"},
      {"x IS NOT FALSE", "x"},
      {"x IS FALSE", "NOT(x)"},
      {"x IS UNKNOWN", "ISNULL(x)"},
      {"x IS NOT UNKNOWN", "ISNOTNULL(x)"},
      {"x IS MAYBE", "E30067"},
      {"col = NULL", "EQ/2VL(col,NULL:INTEGER)"},
      {"n <= 5", "LE(n,INTEGER:5)"},
      {"5 < n", "LT(INTEGER:5,n)"},
      {"n <> 'a'", "NE/2VL(n,STRING:'a')"},
      {"UPPER(n) = 'AB'", "EQ/2VL(UPPER(n),STRING:'AB')"},
      {"1 = 2", "EQ(INTEGER:1,INTEGER:2)"},
      {"col LIKE 'abc%'", "EQ/2VL/PK(col,STRING:'abc')"},
      {"col NOT LIKE 'abc%'", "NE/2VL/PK(col,STRING:'abc')"},
      {"col LIKE 'a_c%'", "LIKE(col,STRING:'a_c%')"},
      {"col LIKE '%abc'", "LIKE(col,STRING:'%abc')"},
      {"col LIKE 'abc%' ESCAPE '!'", "LIKE/ESC=!(col,STRING:'abc%')"},
      {"col LIKE 'a' ESCAPE '!!'", "E20294"},
      {"x IN (1 2, 3)", "IN(x,INTEGER:1,INTEGER:2,INTEGER:3)"},
      {"x NOT IN ('a')", "NOTIN(x,STRING:'a')"},
      {"x BETWEEN 1 AND 2 AND y", "AND(BETWEEN(x,INTEGER:1,INTEGER:2),y)"},
      {"x NOT BETWEEN 1 AND 2", "NOTBETWEEN(x,INTEGER:1,INTEGER:2)"},
      {"x IS NOT NULL", "ISNOTNULL(x)"},
      {"(a = 1)", "EQ(a,INTEGER:1)"},
      {"((a + 1)) = 2", "EQ(ADD(a,INTEGER:1),INTEGER:2)"},
      {"TRUE", "LOGICAL:True"},
      {"[select] = 1", "EQ(select,INTEGER:1)"},
      {"t.[select] = 1", "EQ(t.select,INTEGER:1)"},
      {"select = 1", "E20462"},
      {"order = 1", "E30066"},
      {"a AND", "E30069"},
      {"a OR", "E30070"},
      {"x = (SELECT 1)", "E20462"},
      {"x IN (SELECT y FROM t)", "E20462"},
      {"EXISTS (SELECT 1)", "E20462"},
      {"x > ALL (SELECT y FROM t)", "E20462"},
  };
  // The rows share this one assertion, so the streamed text is what identifies a failing row.
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
  for (const auto& c : cases) EXPECT_EQ(ConditionShape(c.Text), c.Shape) << c.Text;
}

// Sums are flat and products are not. `a - b - c` becomes one ADD whose later operands are wrapped
// in SUB, whereas `2 * 3 * 4` nests to the left. The sign binds tighter than the product, so `-a *
// b` is MUL(SUB(a),b).
TEST(ExprGrammar, ValueShapes) {
  // Operand kinds steer the result. `'x' + name` becomes CONCAT because of the string literal,
  // while `price + 1` stays ADD. Adding to a date wraps the offset, as in
  // ADD(CURRENT_DATE,ADD(INTEGER:1)). 2147483646 is the last value expected as INTEGER: 2147483647
  // is already LARGEINT, and its minus sign is a separate SUB node. The comma in FLOAT:1,5 is a
  // decimal separator in the printed value, not a break between operands.
  const std::vector<TShapeCase> cases = {
      {"a - b - c", "ADD(a,SUB(b),SUB(c))"},
      {"5 - 2 - 1", "ADD(INTEGER:5,SUB(INTEGER:2),SUB(INTEGER:1))"},
      {"2 * 3 * 4", "MUL(MUL(INTEGER:2,INTEGER:3),INTEGER:4)"},
      {"-a * b", "MUL(SUB(a),b)"},
      {"a + b * c", "ADD(a,MUL(b,c))"},
      {"name || 'x'", "CONCAT(name,STRING:'x')"},
      {"'x' + name", "CONCAT(STRING:'x',name)"},
      {"price + 1", "ADD(price,INTEGER:1)"},
      {"2147483646", "INTEGER:2147483646"},
      {"2147483647", "LARGEINT:2147483647"},
      {"-2147483647", "SUB(LARGEINT:2147483647)"},
      {"1.5", "FLOAT:1,5"},
      {"'caffè'", "STRING:'caffè'"},
      {"'\xd0\x96'", "WIDESTRING:'\xd0\x96'"},
      {"COUNT(*)", "COUNTALL"},
      {"COUNT DISTINCT (x)", "COUNT DISTINCT(x)"},
      {"COUNT(DISTINCT x)", "E30102"},
      {"SUM(a) + 1", "ADD(SUM(a),INTEGER:1)"},
      {"EXTRACT(YEAR FROM SYSDATE)", "E20281"},
      {"EXTRACT(YEAR FROM (SYSDATE))", "EXTRACT:YEAR(SYSDATE)"},
      {"EXTRACT(MONTH FROM d)", "EXTRACT:MONTH(d)"},
      {"CAST(x AS VARCHAR(10))", "CAST:STRING(x,INTEGER:10)"},
      {"CAST(x VARCHAR)", "CAST:STRING(x)"},
      {"CAST(NULL AS INTEGER)", "CAST:INTEGER(NULL:INTEGER)"},
      {"COALESCE(a b)", "COALESCE(a,b)"},
      {"COALESCE(a, b, 0)", "COALESCE(a,b,INTEGER:0)"},
      {"COALESCE(a FROM b)", "E20276"},
      {"CASE x WHEN 1 THEN 'a' ELSE 'b' END", "SIMPLE(x,INTEGER:1,STRING:'a',STRING:'b')"},
      {"CASE WHEN x > 1 THEN 1 END", "SEARCHED(GT(x,INTEGER:1),INTEGER:1)"},
      {"ROUND(a, 2, HALFUP)", "ROUND(a,INTEGER:2,INTEGER:287)"},
      {"ROUND(a)", "ROUND(a)"},
      {"POWER(2, 10)", "POWER(INTEGER:2,INTEGER:10)"},
      {"SUBSTRING(s FROM 2 FOR 3)", "SUBSTRING(s,INTEGER:2,INTEGER:3)"},
      {"POS('b' IN s)", "POS(STRING:'b',s)"},
      {"LENGTH(s) * 2", "MUL(LENGTH(s),INTEGER:2)"},
      {"UPPER(s) || LOWER(t)", "CONCAT(UPPER(s),LOWER(t))"},
      {"TRIM(s)", "TRIM(s)"},
      {"SYSDATE - 1", "ADD(SYSDATE,SUB(INTEGER:1))"},
      {"CURRENT_DATE + 1", "ADD(CURRENT_DATE,ADD(INTEGER:1))"},
      {"TOSTRING(d, 'dd/mm/yyyy')", "TOSTRING(d)"},
      {"TODATE('01/02/2024', 'dd/mm/yyyy')", "TODATE(STRING:'01/02/2024')"},
      {"DATE '2024-03-05'", "DATE:05/03/2024"},
      {"MIMETOBIN('QUJD')", "MIMETOBIN(STRING:'QUJD')"},
      {"ROWNUM", "ROWNUM"},
      {"LASTAUTOINC(t, ID)", "E20462"},
  };
  // These rows enter through the value production, so a comparison can appear only inside a
  // construct that takes a condition, such as CASE WHEN.
  for (const auto& c : cases) EXPECT_EQ(ValueShape(c.Text), c.Shape) << c.Text;
}

// Each kind of parameter value is taken by the first production that accepts its type.
TEST(ExprGrammar, ParametersAtTheirProductions) {
  // The list is filled once and passed to each parse below, so a row may use any of the parameters
  // by name.
  TOrvSQLParams params;
  // The explicit reference return type matters: with plain deduction the lambda would return a
  // copy, and the setters called on the result would leave the stored parameter unchanged. Each
  // returned reference is used before the next parameter is added, so the test does not depend on
  // references surviving growth of the list.
  const auto add = [&](const char* name) -> TOrvSQLParam& {
    TOrvSQLParam& param = params.AddCreated();
    param.Name = name;
    return param;
  };
  add("n").SetAsInteger(5);
  // The value counts days: 45000 days after 30 December 1899 is 15 March 2023, the date the rows
  // below expect.
  add("d").SetAsTDate(45000);
  add("s").SetAsAnsiString(AnsiString("ab"));
  add("b").SetAsBoolean(true);
  // This parameter gets no value and no type. Comparing with it keeps an ordinary EQ against
  // NULL:INTEGER, unlike the typed null that follows.
  add("nothing");
  TOrvSQLParam& nullText = add("nulltext");
  // A null that still has a text type. Here `=` turns into ISNULL and `<>` into ISNOTNULL, so the
  // type given to Clear decides the expected tree.
  nullText.Clear(bftVarchar);
  add("esc").SetAsAnsiString(AnsiString("!"));
  // The type of a parameter's value selects the production just as a literal's would. The integer
  // in `1 + :n` gives a plain ADD, while the date in `:d + 1` gives the wrapped offset of date
  // arithmetic.
  const std::vector<TShapeCase> cases = {
      {"1 + :n", "ADD(INTEGER:1,INTEGER:5)"},
      {"D <= :d", "LE/2VL(D,DATE:15/03/2023)"},
      {":d + 1", "ADD(DATE:15/03/2023,ADD(INTEGER:1))"},
      {":s || 'x'", "CONCAT(STRING:'ab',STRING:'x')"},
      {":b", "LOGICAL:True"},
      {"c = :nothing", "EQ/2VL(c,NULL:INTEGER)"},
      {"c = :nulltext", "ISNULL(c)"},
      {"c <> :nulltext", "ISNOTNULL(c)"},
      {"c LIKE 'a!%' ESCAPE :esc", "LIKE/ESC=!(c,STRING:'a!%')"},
  };
  // Rows without a comparison, such as `:s || 'x'`, also go through the condition entry, which
  // returns the bare value as the root.
  for (const auto& c : cases) EXPECT_EQ(ConditionShape(c.Text, &params), c.Shape) << c.Text;
}

// One row: the text, its error code and its message before NativeMessage combines it with the
// code. Code 0 marks a text that must parse, and its Message is not looked at.
struct TFailureCase {
  const char* Text;
  int32_t Code;
  const char* Message;
};

// The grammar's errors: code, text, line and column.
TEST(ExprGrammar, Failures) {
  // Columns count from 1 and point at the start of the reported token: in `a AND = 1` the `=` is
  // at column 7. When the text ends too early, the found text is empty and the column is that of
  // the last token, so `a OR` reports column 3. Equal wording can carry different codes, such as
  // 30075 for AVG and 30082 for POS, so the code tells which place in the grammar raised the
  // error.
  const std::vector<TFailureCase> cases = {
      {"a AND = 1", 30069, "Boolean expression expected, but '=' found at line 1, column 7"},
      {"a OR", 30070, "Boolean expression expected, but '' found at line 1, column 3"},
      {"a IS b", 30067,
       "Token 'TRUE, FALSE or UNKNOWN' expected, but 'b' found at line 1, column 6"},
      {"c LIKE 'x' ESCAPE 'ab'", 20294,
       "Invalid escape character length (should be a single character) at line 1, column 19"},
      {"COUNT(* = 1)", 30073, "Token ')' expected, but '=' found at line 1, column 9"},
      {"SUM x", 30074, "Token '(' expected, but 'x' found at line 1, column 5"},
      {"MAX() = 1", 30102, "Argument expected for function 'MAX' at line 1, column 5"},
      {"AVG(x = 1)", 30075, "Token ')' expected, but '=' found at line 1, column 7"},
      {"CAST(x AS NUMBER) = 1", 30077,
       "Cannot convert an expression to specified type: 'Unknown'"},
      {"CAST(x AS BLOB) = 1", 30077, "Cannot convert an expression to specified type: 'BLOB'"},
      {"CAST(x AS VARCHAR(2 = 1))", 30465,
       "Token ')' expected, but '=' found at line 1, column 21"},
      {"CAST(x AS INTEGER = 1)", 30076, "Token ')' expected, but '=' found at line 1, column 19"},
      {"POS 'a'", 30078, "Token '(' expected, but 'a' found at line 1, column 5"},
      {"POS() = 1", 30079, "Argument expected for function 'POS' at line 1, column 5"},
      {"POS('a' 'b') = 1", 30080,
       "Token ',' or 'IN' expected, but 'b' found at line 1, column 9"},
      {"POS('a',) = 1", 30081, "Argument expected for function 'POS' at line 1, column 9"},
      {"POS('a','b' = 1)", 30082, "Token ')' expected, but '=' found at line 1, column 13"},
      {"EXTRACT YEAR", 20277, "Token '(' expected, but 'YEAR' found at line 1, column 9"},
      {"EXTRACT(x FROM d)", 20278,
       "Token 'YEAR or MONTH or DAY or HOUR or MINUTE or SECOND' expected, but 'x' found at "
       "line 1, column 9"},
      {"EXTRACT(WEEK FROM d)", 20278,
       "Token 'YEAR or MONTH or DAY or HOUR or MINUTE or SECOND' expected, but 'WEEK' found at "
       "line 1, column 9"},
      {"EXTRACT(TIME FROM d)", 20279,
       "Token 'YEAR or MONTH or DAY or HOUR or MINUTE or SECOND' expected, but 'TIME' found at "
       "line 1, column 9"},
      {"EXTRACT(DAY d)", 20280, "Token 'FROM' expected, but 'd' found at line 1, column 13"},
      {"EXTRACT(DAY FROM )", 20281,
       "Argument expected for function 'EXTRACT (... FROM ...)' at line 1, column 18"},
      {"EXTRACT(DAY FROM d x)", 20282, "Token ')' expected, but 'x' found at line 1, column 20"},
      {"LENGTH 'a'", 30083, "Token '(' expected, but 'a' found at line 1, column 8"},
      {"LENGTH() = 1", 30085, "Argument expected for function 'LENGTH' at line 1, column 8"},
      {"LENGTH('a' = 1)", 30084, "Token ')' expected, but '=' found at line 1, column 12"},
      {"LASTAUTOINC t", 30086, "Token '(' expected, but 't' found at line 1, column 13"},
      {"LASTAUTOINC(t ID)", 30334, "Token ',' expected, but 'ID' found at line 1, column 15"},
      {"LASTAUTOINC(t, ID x)", 30089, "Token ')' expected, but 'x' found at line 1, column 19"},
      {"LASTAUTOINC(t, ID) = 1", 20462,
       "'LASTAUTOINC' is not allowed in this expression at line 1, column 1"},
      {"ABS 1", 20261, "Token '(' expected, but '1' found at line 1, column 5"},
      {"SQRT() = 1", 20262, "Argument expected for function 'SQRT' at line 1, column 6"},
      {"ABS(1 = 1)", 20263, "Token ')' expected, but '=' found at line 1, column 7"},
      {"POWER 1", 20264, "Token '(' expected, but '1' found at line 1, column 7"},
      {"POWER() = 1", 20265, "Argument expected for function 'POWER' at line 1, column 7"},
      {"POWER(1 2)", 20267, "comma (\",\") expected but not found at line 1, column 9"},
      {"POWER(1,) = 1", 20268, "Argument expected for function 'POWER' at line 1, column 9"},
      {"POWER(1,2 = 1)", 20266, "Token ')' expected, but '=' found at line 1, column 11"},
      {"ROUND 1", 30502, "Token '(' expected, but '1' found at line 1, column 7"},
      {"ROUND() = 1", 30503, "Argument expected for function 'ROUND' at line 1, column 7"},
      {"ROUND(1,) = 1", 30504, "Argument expected for function 'ROUND' at line 1, column 9"},
      {"ROUND(1,2,x) = 1", 30505, "Argument expected for function 'ROUND' at line 1, column 11"},
      {"ROUND(1,2,SELECT) = 1", 20463,
       "Rounding mode expected, but 'SELECT' found at line 1, column 11"},
      {"ROUND(1,2 = 1)", 30506, "Token ')' expected, but '=' found at line 1, column 11"},
      {"UPPER 'a'", 30090, "Token '(' expected, but 'a' found at line 1, column 7"},
      {"UPPER('a' = 1)", 30091, "Token ')' expected, but '=' found at line 1, column 11"},
      {"UPPER() = 1", 30092,
       "String argument expected for function 'UPPER', but '=' found at line 1, column 9"},
      {"SUBSTRING 'a'", 30098, "Token '(' expected, but 'a' found at line 1, column 11"},
      {"SUBSTRING() = 1", 30099, "Argument expected for function 'SUBSTRING' at line 1, column 11"},
      {"SUBSTRING('a' 1)", 30100,
       "Token ',' or 'from' expected, but '1' found at line 1, column 15"},
      {"SUBSTRING('a',) = 1", 30101,
       "Argument expected for function 'SUBSTRING' at line 1, column 15"},
      {"SUBSTRING('a',1 = 1)", 30103,
       "Token ')' or ',' or 'FOR' expected, but '=' found at line 1, column 17"},
      {"SUBSTRING('a',1,2 = 1)", 30104, "Token ')' expected, but '=' found at line 1, column 19"},
      {"TOSTRING d", 30093, "Token '(' expected, but 'd' found at line 1, column 10"},
      {"TOSTRING() = 1", 30094, "Argument expected for function 'TOSTRING' at line 1, column 10"},
      {"TOSTRING(d 'yyyy')", 30095, "Token ',' expected, but 'yyyy' found at line 1, column 12"},
      {"TOSTRING(d, yyyy)", 30096,
       "Const DateFormat string expected, but 'yyyy' found at line 1, column 13"},
      {"TOSTRING(d, 'yyyy' = 1)", 30097, "Token ')' expected, but '=' found at line 1, column 20"},
      {"TODATE s", 30105, "Token '(' expected, but 's' found at line 1, column 8"},
      {"TODATE() = 1", 30107, "Argument expected for function 'ToDate' at line 1, column 8"},
      {"TODATE(s 'yyyy')", 30108, "Token ',' expected, but 'yyyy' found at line 1, column 10"},
      {"TODATE(s, yyyy)", 30109,
       "Const DateFormat string expected, but 'yyyy' found at line 1, column 11"},
      {"TODATE(s, 'yyyy' = 1)", 30106, "Token ')' expected, but '=' found at line 1, column 18"},
      {"COALESCE a", 20275, "Token '(' expected, but 'a' found at line 1, column 10"},
      {"COALESCE() = 1", 20276, "COALESCE arguments are missing at line 1, column 10"},
      {"CASE WHEN 1 THEN 2 END", 0, ""},
      {"CASE = 1", 30467,
       "Input expression for CASE function expected, but '=' found at line 1, column 6"},
      {"CASE x THEN", 30468, "Token 'WHEN' expected, but 'THEN' found at line 1, column 8"},
      {"CASE x WHEN THEN", 30469,
       "When Expression for CASE function expected, but 'THEN' found at line 1, column 13"},
      {"CASE x WHEN 1 2", 30470, "Token 'THEN' expected, but '2' found at line 1, column 15"},
      {"CASE x WHEN 1 THEN 2 ELSE END", 30471,
       "'Else Result Expression' for CASE function expected, but 'END' found at line 1, column 27"},
      {"CASE x WHEN 1 THEN 2", 30472, "Token 'END' expected, but '' found at line 1, column 20"},
      {"CASE WHEN THEN", 30474,
       "Search Condition for CASE function expected, but 'THEN' found at line 1, column 11"},
      {"CASE WHEN a 1", 30475, "Token 'THEN' expected, but '1' found at line 1, column 13"},
      {"CASE WHEN a THEN END", 30476,
       "When Expression for CASE function expected, but 'END' found at line 1, column 18"},
      {"CASE WHEN a THEN 1 ELSE END", 30477,
       "'Else Result Expression' for CASE function expected, but 'END' found at line 1, column 25"},
      {"CASE WHEN a THEN 1", 30478, "Token 'END' expected, but '' found at line 1, column 18"},
      {"MIMETOBIN 'a'", 30479, "Token '(' expected, but 'a' found at line 1, column 11"},
      {"MIMETOBIN(a)", 30480,
       "String argument expected for function 'MimeToBin()', but 'a' found at line 1, column 11"},
      {"MIMETOBIN('a' = 1)", 30481, "Token ')' expected, but '=' found at line 1, column 15"},
      {"DATE 5", 20283, "Date string expected \"YYYY-MM-DD\", but found \"5\" at line 1, column 6"},
      {"DATE '2024-13-01'", 20284,
       "Token 'YYYY-MM-DD' expected, but '2024-13-01' found at line 1, column 6"},
      {"DATE 'x'", 20284, "Token 'YYYY-MM-DD' expected, but 'x' found at line 1, column 6"},
      {"TIME 5", 20285, "Time string expected \"HH:MM:SS\", but found \"5\" at line 1, column 6"},
      {"TIME '25:00:00'", 20286,
       "Token 'HH:MM:SS' expected, but '25:00:00' found at line 1, column 6"},
      {"TIMESTAMP 5", 20287,
       "Time string expected \"HH:MM:SS\", but found \"5\" at line 1, column 11"},
      {"TIMESTAMP '2024-02-30 10:00:00'", 20288,
       "Token 'YYYY-MM-DD' expected, but '2024-02-30 10:00:00' found at line 1, column 11"},
      {"x = (SELECT 1)", 20462, "'SELECT' is not allowed in this expression at line 1, column 6"},
  };
  for (const auto& c : cases) {
    // For a text that must parse, only the absence of an error string is checked, by its first
    // letter. A new row with Code 0 therefore needs a tree whose string does not itself begin with
    // E, as EQ(...) does.
    if (c.Code == 0) {
      EXPECT_NE(ConditionShape(c.Text).substr(0, 1), "E") << c.Text;
      continue;
    }
    // The exception is kept as a value so that its code and its message are checked separately
    // from a single parse.
    const EOrvException e = testing::Raised([&] { testing::ParseCondition(c.Text); });
    EXPECT_EQ(e.NativeError, c.Code) << c.Text;
    EXPECT_EQ(e.Message, NativeMessage(c.Message, c.Code)) << c.Text;
  }
}

TEST(ExprGrammar, EntryErrors) {
  TOrvLexer lexer("WHERE", nullptr, false);
  lexer.GetNextCommand();
  // WHERE is the only word in the text, so neither entry finds an expression to read.
  lexer.SetCurrentTokenNo(1);
  TOrvExpression expression;
  // Each entry has its own error for a missing expression: 30118 for a condition, 30136 for a
  // value. The second call uses the same lexer straight after the first one raised, without
  // setting the position again.
  EXPECT_EQ(testing::Raised([&] { expression.ParseForBooleanExpression(lexer); }).NativeError,
            30118);
  EXPECT_EQ(testing::Raised([&] { expression.ParseForValueExpression(lexer); }).NativeError,
            30136);
  // A token that is present but cannot start a condition gives a different error from a missing
  // expression, one that names the token and its position.
  EXPECT_EQ(testing::Raised([&] { testing::ParseCondition("= 1"); }).Message,
            NativeMessage("Boolean expression expected, but '=' found at line 1, column 1", 30066));
}

// The parse stops at the first token that cannot continue the production and leaves it current.
TEST(ExprGrammar, StopsAtTheFirstTokenItCannotUse) {
  TOrvLexer lexer("a = 1 ORDER BY a", nullptr, false);
  lexer.GetNextCommand();
  TOrvExpression expression;
  // The parse moves the lexer it is given, so the position can be read back from that same lexer
  // afterwards.
  expression.ParseForBooleanExpression(lexer);
  TToken token;
  // ASSERT stops the test here because, without a current token, the text compared next would mean
  // nothing.
  ASSERT_TRUE(lexer.GetCurrentToken(token));
  EXPECT_EQ(token.Text, "ORDER");
}

// Wraps inner in depth pairs of parentheses: depth 2 around `1` gives `((1))`, and depth 0 returns
// inner unchanged. The depth must not be negative, because it is converted to an unsigned length.
std::string Nested(int32_t depth, const std::string& inner) {
  return std::string(depth, '(') + inner + std::string(depth, ')');
}

// Every production runs at most once per token: the work grows with the nesting, not with the
// ways to read it.
TEST(ExprGrammar, BacktrackingIsLinearInDepth) {
  // Parses once and returns the number of productions run. The root check makes sure the count
  // comes from a parse that produced a tree.
  const auto attempts = [](const std::string& text, bool condition) {
    auto expression = condition ? testing::ParseCondition(text) : testing::ParseValue(text);
    EXPECT_NE(expression->GetRoot(), nullptr) << text;
    return expression->GetProductionAttempts();
  };
  for (const bool condition : {false, true}) {
    for (const std::string inner : {"'a'", "a = 1", "x || 'b'"}) {
      // A comparison is not a value, so this text is left out when the value entry is measured.
      if (!condition && inner == "a = 1") continue;
      const int64_t at20 = attempts(Nested(20, inner), condition);
      const int64_t at40 = attempts(Nested(40, inner), condition);
      const int64_t at80 = attempts(Nested(80, inner), condition);
      // Taking differences removes the fixed cost. If a level costs b, going from 20 to 40 adds
      // 20b and going from 40 to 80 adds 40b, exactly twice as much. Quadratic growth would add
      // four times as much, and doubling per level far more.
      EXPECT_EQ(at80 - at40, 2 * (at40 - at20)) << inner;
    }
  }
}

TEST(ExprGrammar, NestingIsBounded) {
  // 256 levels at four productions each make 1024, the full nesting allowance, so this is the
  // depth that must still parse through either entry.
  EXPECT_EQ(ValueShape(Nested(256, "1")), "INTEGER:1");
  EXPECT_EQ(ConditionShape(Nested(256, "a = 1")), "EQ(a,INTEGER:1)");
  // 1024 blanks before the number must not count towards the limit, which concerns open
  // productions and not the length of the text.
  EXPECT_EQ(ValueShape(std::string(256 * 4, ' ') + "1"), "INTEGER:1");
  std::string calls = "1";
  for (int32_t i = 0; i < 256; ++i) calls = "ABS(" + calls + ")";
  // Function calls use the same allowance as parentheses. Only the nesting error is ruled out,
  // which avoids spelling out a tree of 256 levels.
  EXPECT_NE(ValueShape(calls), "E20466");
  // At this depth an unbounded recursive parse would risk exhausting the stack, so both entries
  // must raise while descending.
  const std::string deep = Nested(100000, "1");
  EXPECT_EQ(ValueShape(deep), "E20466");
  EXPECT_EQ(ConditionShape(deep), "E20466");
  // The first 30 characters are exactly the fixed wording. The line and column after them depend
  // on where the limit is reached and are left out.
  EXPECT_EQ(testing::Raised([&] { testing::ParseValue(Nested(5000, "1")); }).Message.substr(0, 30),
            "Expression nesting too deep at");
}

// A chain of operators that builds one node per operator on its left (products, quotients, OR)
// deepens the tree without opening a production; the tree is as bounded as nesting is.
TEST(ExprGrammar, LongOperatorChainsAreBounded) {
  // count is the number of operands, so there is one operator fewer: three operands of `1` with
  // `*` give `1*1*1`. A count of 1 or less gives the operand alone.
  const auto chain = [](const std::string& operand, const std::string& op, int32_t count) {
    std::string text = operand;
    for (int32_t i = 1; i < count; ++i) text += op + operand;
    return text;
  };
  // The chains are evaluated as well as parsed, so the descent through the finished tree is
  // exercised too. 200 operands stay far below the height limit of 4096.
  EXPECT_EQ(testing::EvaluateValue(chain("1", "*", 200)), "INTEGER:1");
  EXPECT_EQ(testing::EvaluateCondition(chain("1 = 1", " OR ", 200)), "TRUE");
  // Without parentheses this text hardly nests, so the nesting count alone would let it through.
  // The height check has to stop it, long before its 299,999 operators are read.
  EXPECT_EQ(testing::EvaluateValue(chain("1", "*", 300000)), "E20466");
  EXPECT_EQ(testing::EvaluateValue(chain("1", "/", 300000)), "E20466");
  // OR has to be checked separately because its chain is built by the condition productions, not
  // by those for products and quotients.
  EXPECT_EQ(testing::EvaluateCondition(chain("1 = 1", " OR ", 300000)), "E20466");
}

}  // namespace
}  // namespace orv
