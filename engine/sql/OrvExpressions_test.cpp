/*
 * Checks how SQL expressions are parsed, bound, evaluated and planned against indexes, using
 * tables and records built in memory with no cursor behind them. In the fixture tests SQL text
 * becomes a tree, the tree is bound to the table's field definitions, and the expression is then
 * pointed at one record after another. Planning fills a shared array of index conditions; the
 * chosen ones take their nodes out of the tree and later give them back. Binding has to come
 * before evaluation or planning, because unbound columns raise native errors that the tests pin by
 * number. Trees and values are compared as dumped text, so a change of the dump format shows up
 * here as well.
 */
#include "engine/sql/OrvExpressions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvContainers.h"
#include "engine/sql/OrvExprNodesLogic.h"
#include "engine/sql/OrvLexer.h"
#include "engine/sql/OrvRoundDecimal.h"
#include "engine/sql/OrvSQLParams.h"
#include "engine/storage/OrvIndexDefs.h"
#include "engine/storage/OrvScanConditions.h"
#include "testing/ExprRecords.h"
#include "testing/ExprTesting.h"
#include "testing/ExprTreeDump.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::TRecord;

// A table ID, N, SM (SMALLINT), D (DATE), COGNOME VARCHAR(10), NAME VARCHAR(4), with indexes I1
// on ID, I2 on N then NAME, I3 on NAME ignoring case, I4 on ID descending.
class ExprOnRecords : public ::testing::Test {
protected:
  // The order of the columns matters: field numbers count from 0, so ID is field 0 in the key
  // checks. The indexes are added in the order of their ids, which puts I1 at position 0 and makes
  // the next index added by a test number 4.
  ExprOnRecords() {
    Table.AddField("ID", aftInteger);
    Table.AddField("N", aftInteger);
    Table.AddField("SM", aftSmallint);
    Table.AddField("D", aftDate);
    Table.AddField("COGNOME", aftString, 10);
    Table.AddField("NAME", aftString, 4);
    Table.Ready();
    AddIndex(1, {"ID"}, {"ASC"}, {"CASE"});
    AddIndex(2, {"N", "NAME"}, {"ASC", "ASC"}, {"CASE", "CASE"});
    AddIndex(3, {"NAME"}, {"ASC"}, {"NO_CASE"});
    AddIndex(4, {"ID"}, {"DESC"}, {"CASE"});
  }
  // The three vectors run in parallel, one entry for each key column.
  void AddIndex(int32_t id, const std::vector<std::string>& names,
                const std::vector<std::string>& order, const std::vector<std::string>& caseRule) {
    testing::AddIndexDef(Indexes, id, names, order, caseRule);
  }
  // A condition parsed from SQL text and bound to the table.
  std::unique_ptr<TOrvExpression> Where(const std::string& text,
                                           const TOrvSQLParams* params = nullptr) {
    // Parsing alone leaves the columns unbound; the binding on the next line is what lets the tree
    // be evaluated or planned.
    auto expression = testing::ParseCondition(text, params);
    expression->AssignFieldDefs(Table.Fields());
    return expression;
  }
  // The records among the given ones that the expression accepts, by number.
  std::vector<int32_t> Accepted(TOrvExpression& expression, std::vector<TRecord>& records) {
    // Moves the same expression from record to record without parsing again. A condition that
    // comes out unknown counts as not accepted, and the expression stays pointed at the last
    // record afterwards.
    std::vector<int32_t> accepted;
    for (size_t i = 0; i < records.size(); ++i) {
      expression.AssignCursorBuffer(records[i].data(), false);
      if (expression.GetResult()) accepted.push_back(static_cast<int32_t>(i));
    }
    return accepted;
  }
  // Index conditions of the expression over the table's indexes, in the session 0.
  void Plan(TOrvExpression& expression) {
    // Registering the expression puts an item for it into the array ahead of its index conditions.
    // With one expression, item 0 is therefore the expression and index conditions are numbered
    // from 1. The array refers to the expression by address, so it must stay alive while the
    // conditions are used.
    Conditions.AddExpression(&expression);
    Conditions.CreateIndexScanConditionsFromExpressions(Indexes, 0);
  }
  std::string DescribeConditions() const {
    std::string text;
    for (int32_t i = 0; i < Conditions.GetCount(); ++i) {
      const TOrvScanSearchCondition& c = Conditions.GetItem(i);
      // Items that stand for a registered expression carry no index and are left out of the text,
      // though they still take up a number in the array.
      if (c.Expression) continue;
      text += "I" + std::to_string(c.IndexID) + ":" + std::to_string(c.Condition) + "/" +
              std::to_string(c.KeyFieldCount) + "/" + std::to_string(c.ParentExpressions.size()) +
              " ";
    }
    return text;
  }
  // The key buffer is laid out like a table record, so the column's own memory offset finds its
  // value there.
  int32_t KeyInteger(const TOrvScanSearchCondition& c, int32_t fieldNo) const {
    const int32_t offset = Table.Fields().GetDef(fieldNo)->GetMemoryOffset();
    return LoadValue<int32_t>(c.KeyRecordBuffer + offset);
  }

  testing::TExprTable Table;
  TOrvIndexDefs Indexes;
  TOrvScanSearchConditionArray Conditions;
};

// A comparison of a column with a date constant is two-valued: NULL ranks below every date and
// so passes "<="; with a number it is three-valued and NULL fails.
TEST_F(ExprOnRecords, TwoAndThreeValuedComparisonsOnRecords) {
  // A new record has NULL in its columns. After the settings below, record 0 is all NULL, record 1
  // has D = 45000 and N = 3, and record 2 has N = 9 with D still NULL.
  std::vector<TRecord> records(3, Table.NewRecord());
  TOrvVariant date(bftDate);
  date.SetAsTDate(45000);
  Table.Set(records[1], "D", date);
  Table.SetInteger(records[1], "N", 3);
  Table.SetInteger(records[2], "N", 9);
  TOrvSQLParams params;
  TOrvSQLParam& d = params.AddCreated();
  d.Name = "d";
  d.SetAsTDate(45001);
  auto dates = Where("D <= :d", &params);
  EXPECT_EQ(testing::DumpExprTree(dates->GetRoot()), "LE/2VL(D,DATE:16/03/2023)");
  // Record 1 passes because 45000 <= 45001; records 0 and 2 pass because their NULL dates rank
  // below the constant.
  EXPECT_EQ(Accepted(*dates, records), (std::vector<int32_t>{0, 1, 2}));
  auto numbers = Where("N <= 5");
  EXPECT_EQ(Accepted(*numbers, records), (std::vector<int32_t>{1}));
  auto notFive = Where("N <> 5");
  // 3 and 9 differ from 5, but the NULL in record 0 makes the comparison unknown, so it is
  // rejected even by "<>".
  EXPECT_EQ(Accepted(*notFive, records), (std::vector<int32_t>{1, 2}));
  auto names = Where("COGNOME <> 'x'");
  EXPECT_EQ(Accepted(*names, records), (std::vector<int32_t>{0, 1, 2})) << "NULL <> 'x' in 2VL";
}

TEST_F(ExprOnRecords, ColumnsReadTheBoundRecord) {
  TRecord record = Table.NewRecord();
  Table.SetText(record, "COGNOME", "Rossi");
  Table.SetInteger(record, "N", 4);
  auto value = testing::ParseValue("UPPER(COGNOME) || (N * 2)");
  value->AssignFieldDefs(Table.Fields());
  value->AssignCursorBuffer(record.data(), false);
  EXPECT_EQ(testing::DumpValue(*value->GetValue(true)), "STRING:'ROSSI8'");
  Table.Set(record, "N", TOrvVariant());
  // The value is read from the bound buffer at evaluation time, so the change shows without
  // binding again. N * 2 is now NULL, and "||" treats it as empty text instead of making the whole
  // result NULL.
  EXPECT_EQ(testing::DumpValue(*value->GetValue(true)), "STRING:'ROSSI'");
  value->AssignCursorBuffer(record.data(), true);  // outer references only: nothing moves
  EXPECT_EQ(testing::DumpValue(*value->GetValue(true)), "STRING:'ROSSI'");

  // A visible name (a projection's alias) reads the physical field it shows.
  TOrvFieldDefs visible;
  TOrvFieldDef* alias = visible.AddCreated();
  alias->SetName("SURNAME");
  alias->SetFieldNoReference(Table.Fields().GetDefNumberByName("COGNOME"));
  auto aliased = testing::ParseValue("LOWER(SURNAME)");
  aliased->AssignFieldDefs(Table.Fields(), &visible);
  aliased->AssignCursorBuffer(record.data(), false);
  EXPECT_EQ(testing::DumpValue(*aliased->GetValue(true)), "STRING:'rossi'");
  // A reference to a field number beyond the table's six columns is reported as a column not
  // found.
  alias->SetFieldNoReference(99);
  EXPECT_EQ(NativeErrorOf([&] { aliased->AssignFieldDefs(Table.Fields(), &visible); }), 30115);

  auto unknown = testing::ParseValue("NOPE + 1");
  EXPECT_EQ(testing::Raised([&] { unknown->AssignFieldDefs(Table.Fields()); }).Message,
            testing::NativeMessage("Field 'NOPE' not found", 30115));
  // Without a binding, asking for the value and asking for the type fail with different numbers.
  // Binding to a nil cursor has an error of its own.
  auto unbound = testing::ParseValue("N");
  EXPECT_EQ(NativeErrorOf([&] { unbound->GetValue(true); }), 30196);
  EXPECT_EQ(NativeErrorOf([&] { unbound->GetDataType(); }), 30284);
  EXPECT_EQ(NativeErrorOf([&] { unbound->AssignCursor(nullptr, nullptr, nullptr); }), 30202);
}

TEST_F(ExprOnRecords, EvaluationEntries) {
  // An expression without a root answers nullptr from GetValue but raises from GetResult, so
  // callers that may hold an empty one need to test IsEmpty first.
  TOrvExpression empty;
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(empty.GetValue(true), nullptr);
  EXPECT_EQ(testing::Raised([&] { empty.GetResult(); }).Message,
            testing::NativeMessage("Value is Null", 30110));
  // NULL AND TRUE is unknown. Asked with three-valued logic, GetValue keeps the NULL; asked
  // without it, the same tree gives a logical FALSE.
  auto unknown = testing::ParseCondition("NULL AND TRUE");
  EXPECT_TRUE(unknown->GetValue(true)->GetIsNull());
  const TOrvVariant* asFalse = unknown->GetValue(false);
  ASSERT_EQ(asFalse->GetDataType(), bftLogical);
  EXPECT_FALSE(asFalse->GetAsBoolean());
  std::string table, field;
  // The table and column names come from the parsed reference itself, so no binding is needed
  // here.
  auto column = testing::ParseValue("t.N");
  column->GetFieldInfo(table, field);
  EXPECT_EQ(table + "." + field, "t.N");
  EXPECT_EQ(NativeErrorOf([&] { testing::ParseValue("1")->GetFieldInfo(table, field); }), 30198);
}

TEST_F(ExprOnRecords, MergingConditions) {
  // A null first text stands for an empty target, whose root is then simply taken over from the
  // source. The check on the source pins the transfer of ownership: its root must be gone after
  // the merge.
  const auto merged = [](const char* into, const char* from) {
    auto target = into ? testing::ParseCondition(into) : std::make_unique<TOrvExpression>();
    auto source = testing::ParseCondition(from);
    target->AddAndMoveNodesFromExpression(*source);
    EXPECT_EQ(source->GetRoot(), nullptr);
    return testing::DumpExprTree(target->GetRoot());
  };
  EXPECT_EQ(merged(nullptr, "a = 1"), "EQ(a,INTEGER:1)");
  EXPECT_EQ(merged("a = 1", "b = 2"), "AND(EQ(a,INTEGER:1),EQ(b,INTEGER:2))");
  // Both sides are AND roots, and the result is one AND with four children in their original
  // order, not an AND nested in another. Index planning and filter placement work on the children
  // of the root, so nesting would hide conditions from them.
  EXPECT_EQ(merged("a = 1 AND b = 2", "c = 3 AND d = 4"),
            "AND(EQ(a,INTEGER:1),EQ(b,INTEGER:2),EQ(c,INTEGER:3),EQ(d,INTEGER:4))");
  // An OR root cannot be split, so it enters the new AND as a single child.
  EXPECT_EQ(merged("a = 1 OR b = 2", "c = 3"),
            "AND(OR(EQ(a,INTEGER:1),EQ(b,INTEGER:2)),EQ(c,INTEGER:3))");
}

// No NaN or infinity read from a record gets through a numeric function.
TEST(ExprMath, NaNAndInfiniteArgumentsAreRefused) {
  testing::TExprTable table;
  table.AddField("F", aftDouble);
  table.Ready();
  for (const double bad : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
    testing::TRecord record = table.NewRecord();
    TOrvVariant f(bftDouble);
    f.SetAsDouble(bad);
    table.Set(record, "F", f);
    // POWER appears twice so that both the base and the exponent are tested with the bad value.
    for (const char* text : {"SQRT(F)", "ROUND(F, 2)", "SIGN(F)", "CEIL(F)", "EXP(F)",
                             "POWER(F, 2)", "POWER(2, F)", "ATAN(F)"}) {
      auto value = testing::ParseValue(text);
      value->AssignFieldDefs(table.Fields());
      value->AssignCursorBuffer(record.data(), false);
      EXPECT_EQ(NativeErrorOf([&] { value->GetValue(true); }), 20460) << text << " of " << bad;
    }
  }
}

// A BLOB column's data lives behind its slot in the record: only a cursor's table data reads it.
TEST(ExprBlobColumns, ABlobColumnWithoutACursorIsRefused) {
  testing::TExprTable table;
  table.AddField("NOTE", aftMemo);
  table.Ready();
  testing::TRecord record = table.NewRecord();
  auto value = testing::ParseValue("NOTE");
  value->AssignFieldDefs(table.Fields());
  value->AssignCursorBuffer(record.data(), false);
  // The slot is still flagged NULL, so the answer is NULL without any need for the BLOB's data.
  EXPECT_TRUE(value->GetValue(true)->GetIsNull());
  // Clearing the NULL flag of field 0 makes the same record claim that it holds a BLOB. Evaluation
  // then needs a dataset to fetch the data from and raises.
  SetNullFlag(false, 0, record.data());
  EXPECT_EQ(testing::Raised([&] { value->GetValue(true); }).Message,
            testing::NativeMessage("Dataset and AO not assigned", 30196));
}

TEST_F(ExprOnRecords, LocateRequests) {
  TOrvExpression expression;
  EXPECT_EQ(testing::Raised([&] {
              expression.ParseForLocate(Table.Fields(), "ID;N;D",
                                        {TVariant::FromInteger(1), TVariant::FromInteger(2)},
                                        true, false, false);
            }).Message,
            testing::NativeMessage(
                "Count of FieldNames (3) does not equal counts of KeyValues (2)", 30112));
  // A single key that is not passed as an array still has to match the number of listed columns.
  EXPECT_EQ(testing::Raised([&] {
              expression.ParseForLocate(Table.Fields(), "ID; N", {TVariant::FromInteger(1)},
                                        false, false, false);
            }).Message,
            testing::NativeMessage(
                "Count of FieldNames (2) does not equal counts of KeyValues (1)", 30112));

  std::vector<TRecord> records(3, Table.NewRecord());
  TOrvVariant date(bftDate);
  date.SetAsTDate(45000);
  Table.Set(records[1], "D", date);
  Table.SetText(records[2], "COGNOME", "Rossi");
  // The column is found although its name is given in lower case, and the integer 45000 is taken
  // as a day count equal to record 1's date.
  expression.ParseForLocate(Table.Fields(), "d", {TVariant::FromInteger(45000)}, false, false,
                            false);
  EXPECT_EQ(Accepted(expression, records), (std::vector<int32_t>{1}));
  expression.ParseForLocate(Table.Fields(), "D", {TVariant::Null()}, false, false, false);
  EXPECT_EQ(Accepted(expression, records), (std::vector<int32_t>{0, 2})) << "NULL finds NULL";
  // The request's case rule is put on both comparisons, as the dump shows, even on the NULL key
  // for the date. Record 2 matches because 'Rossi' equals 'ROSSI' without regard to case and its D
  // is NULL.
  expression.ParseForLocate(Table.Fields(), "COGNOME;D",
                            {TVariant::FromString(AnsiString("ROSSI")), TVariant::Null()}, true,
                            true, false);
  EXPECT_EQ(testing::DumpExprTree(expression.GetRoot()),
            "AND(EQ/2VL/CI(COGNOME,STRING:'ROSSI'),EQ/2VL/CI(D,NULL:Unknown))");
  EXPECT_EQ(Accepted(expression, records), (std::vector<int32_t>{2}));
  expression.ParseForLocate(Table.Fields(), "COGNOME", {TVariant::FromString(AnsiString("Ro"))},
                            false, false, true);
  EXPECT_EQ(Accepted(expression, records), (std::vector<int32_t>{2})) << "partial key";
}

TEST_F(ExprOnRecords, Filters) {
  std::vector<TRecord> records(3, Table.NewRecord());
  Table.SetText(records[0], "COGNOME", "Rossi");
  Table.SetText(records[1], "COGNOME", "Ro*");
  Table.SetText(records[2], "COGNOME", "rossini");
  TOrvExpression filter;
  // With partial keys on, the trailing "*" is taken off the constant and the rest is matched as a
  // prefix. 'Ro' therefore finds both 'Rossi' and 'Ro*', but not 'rossini', which differs in case.
  filter.ParseForFilter(Table.Fields(), "COGNOME = 'Ro*'", false, true);
  EXPECT_EQ(testing::DumpExprTree(filter.GetRoot()), "EQ/2VL/PK(COGNOME,STRING:'Ro')");
  EXPECT_EQ(Accepted(filter, records), (std::vector<int32_t>{0, 1}));
  filter.ParseForFilter(Table.Fields(), "COGNOME = 'Ro*'", true, true);
  EXPECT_EQ(Accepted(filter, records), (std::vector<int32_t>{0, 1, 2}));
  // With partial keys off, the "*" is an ordinary character, and just the record holding exactly
  // 'Ro*' matches.
  filter.ParseForFilter(Table.Fields(), "COGNOME = 'Ro*'", false, false);
  EXPECT_EQ(Accepted(filter, records), (std::vector<int32_t>{1}));
  // N is NULL in these records. The filter's comparison is two-valued, so N > 1 is false and NOT
  // makes it true; under three-valued logic the NOT would stay unknown and no record would pass.
  filter.ParseForFilter(Table.Fields(), "cognome LIKE 'ross%' AND NOT (N > 1)", true, false);
  EXPECT_EQ(Accepted(filter, records), (std::vector<int32_t>{0, 2}));

  EXPECT_EQ(testing::Raised([&] { filter.ParseForFilter(Table.Fields(), "  ", false, false); })
                .Message,
            testing::NativeMessage("Blank SQL command", 30119));
  EXPECT_EQ(testing::Raised([&] {
              filter.ParseForFilter(Table.Fields(), "N = 1 x", false, false);
            }).Message,
            testing::NativeMessage("End of filter expected, but 'x' found at line 1, column 7",
                                   20464));
  EXPECT_EQ(testing::Raised([&] {
              filter.ParseForFilter(Table.Fields(), "N IN (1, )", false, false);
            }).NativeError,
            20464);
  // A second command after ";" is refused like any other text after the condition.
  EXPECT_EQ(testing::Raised([&] {
              filter.ParseForFilter(Table.Fields(), "N = 1; N = 2", false, false);
            }).NativeError,
            20464);
  // The failed parses have left no tree behind, not even the one from the last successful filter.
  EXPECT_TRUE(filter.IsEmpty());
  // Filters bind columns while parsing, so an unknown column raises from the parse itself and not
  // from a later binding step.
  EXPECT_EQ(NativeErrorOf([&] { filter.ParseForFilter(Table.Fields(), "X = 1", false, false); }),
            30115);
  EXPECT_EQ(NativeErrorOf([&] {
              filter.ParseForFilter(Table.Fields(), "N IN (SELECT 1)", false, false);
            }),
            20462);
}

TEST_F(ExprOnRecords, MatchProbe) {
  std::vector<TRecord> records(3, Table.NewRecord());
  Table.SetInteger(records[1], "N", 3);
  Table.SetInteger(records[2], "N", 7);
  TOrvVariant five(bftSignedInt32);
  five.SetAsInteger(5);
  TOrvExpression probe;
  probe.ParseForIsAnyRecordMatchCondition(Table.Fields(), "N", doLT, five);
  EXPECT_EQ(testing::DumpExprTree(probe.GetRoot()), "LT/2VL(N,INTEGER:5)");
  EXPECT_EQ(Accepted(probe, records), (std::vector<int32_t>{0, 1})) << "NULL ranks lowest";
  // The NULL in record 0 ranks below 5, so it passes "<" above but fails ">=" here.
  probe.ParseForIsAnyRecordMatchCondition(Table.Fields(), "N", doGE, five);
  EXPECT_EQ(Accepted(probe, records), (std::vector<int32_t>{2}));
}

TEST(ExprDefaults, DefaultTexts) {
  TOrvExpression expression;
  EXPECT_FALSE(expression.ParseForDefaultValueExpression(""));
  EXPECT_TRUE(expression.ParseForDefaultValueExpression("NOW"));
  // A default text must be one whole expression: anything left over after it, be it a number, a
  // word or a second command, makes the entry answer false instead of raising.
  EXPECT_FALSE(expression.ParseForDefaultValueExpression("5 6"));
  EXPECT_FALSE(expression.ParseForDefaultValueExpression("5 6 7"));
  EXPECT_FALSE(expression.ParseForDefaultValueExpression("5; 6"));
  EXPECT_FALSE(expression.ParseForDefaultValueExpression("10 pezzi"));
  EXPECT_EQ(expression.GetRoot(), nullptr);
  EXPECT_TRUE(expression.ParseForDefaultValueExpression("1 + 1"));
  EXPECT_EQ(testing::DumpValue(*expression.GetValue(true)), "INTEGER:2");

  // Installing twice checks that a repeated start-up call does no harm.
  InstallSQLExpressionServices();
  InstallSQLExpressionServices();
  const auto text = [](const char* value) {
    TOrvVariant v(bftVarchar);
    v.SetAsAnsiString(AnsiString(value));
    return IsDefaultValueExpression(v);
  };
  // "5" evaluates to 5, whose text is the same as the input, so it is a plain value and not an
  // expression. "1+1" gives 2, which differs from its text and so counts as one.
  EXPECT_FALSE(text("5"));
  EXPECT_TRUE(text("NOW"));
  EXPECT_TRUE(text("CURRENT_DATE"));
  EXPECT_TRUE(text("1+1"));
  // A text that names a column is refused, since a default has no record to read it from.
  EXPECT_FALSE(text("COGNOME"));
  EXPECT_FALSE(text("1+A*2"));
  EXPECT_FALSE(text("10 pezzi"));
  EXPECT_TRUE(text("NULL")) << "evaluated, it gives NULL rather than the text NULL";
  EXPECT_FALSE(text("SQRT(-1)")) << "any error";
  EXPECT_FALSE(text("(SELECT 1)"));
  EXPECT_FALSE(text(""));
  // A NULL text and, below, a value that is not text are both answered with false.
  EXPECT_FALSE(IsDefaultValueExpression(TOrvVariant(bftVarchar)));
  TOrvVariant number(bftSignedInt32);
  number.SetAsInteger(5);
  EXPECT_FALSE(IsDefaultValueExpression(number));
  EXPECT_NE(dynamic_cast<TOrvExpression*>(CreateExpression().get()), nullptr);
  // Replaces the installed services with none, so that this test's installation does not carry
  // over to tests run after it in the same process.
  InstallExpressionServices(nullptr);
}

// The descending index I4 mirrors the direction: ID > 5 is scGreater on I1 but scLower on I4. "5
// >= ID" is read as ID <= 5 and has no parents, so the comparison stays in the row test; NULL keys
// rank lowest and would fall into that range. Equality on N lets I2 take NAME as a second key
// column, while IS NOT NULL cannot extend it. I3 ignores case, so it serves UPPER(NAME) = 'AB' but
// not 'ab', which no upper-cased value equals, nor 'ABCDE', which is longer than the column.
TEST_F(ExprOnRecords, IndexConditionsByOperatorAndDirection) {
  struct TCase {
    const char* Where;
    const char* Conditions;  // index:condition/key columns/parents for each index condition
  };
  // scEqual 1, scLower 2, scGreater 3, scLowerEqual 4, scGreaterEqual 5.
  const std::vector<TCase> cases = {
      {"ID = 5", "I1:1/1/1 I4:1/1/1 "},
      {"5 < ID", "I1:3/1/1 I4:2/1/1 "},
      {"ID > 5", "I1:3/1/1 I4:2/1/1 "},
      {"5 >= ID", "I1:4/1/0 I4:5/1/0 "},
      {"ID <> 5", ""},
      {"ID = 5 OR ID = 6", ""},
      {"NOT (ID = 5)", ""},
      {"ID = 5.7", ""},
      {"ID = 5.0", "I1:1/1/1 I4:1/1/1 "},
      {"N = 2 AND NAME = 'ab'", "I2:1/2/2 "},
      {"N = 2 AND NAME IS NULL", "I2:1/2/2 I3:1/1/1 "},
      {"N = 2 AND NAME IS NOT NULL", "I2:1/1/1 I3:3/1/1 "},
      {"UPPER(NAME) = 'AB'", "I3:1/1/1 "},
      {"UPPER(NAME) = 'ab'", ""},
      {"LOWER(NAME) = 'ab'", "I3:1/1/1 "},
      {"NAME = 'ab'", ""},
      {"UPPER(NAME) = 'ABCD'", "I3:1/1/1 "},
      {"UPPER(NAME) = 'ABCDE'", ""},
      {"UPPER(NAME) IS NULL", ""},
      {"ID IS NULL", "I1:1/1/1 I4:1/1/1 "},
      {"ID IS NOT NULL", "I1:3/1/1 I4:2/1/1 "},
  };
  for (const auto& c : cases) {
    // Starts each case with an empty array; otherwise the conditions of the previous case would be
    // described again.
    Conditions.Items.clear();
    auto where = Where(c.Where);
    Plan(*where);
    EXPECT_EQ(DescribeConditions(), c.Conditions) << c.Where;
  }
}

// A constant serves an index only when the key holds exactly the same value; the key is written
// from a copy, so the constant keeps its own type.
TEST_F(ExprOnRecords, KeysHoldExactlyTheConstant) {
  // SM and D get indexes of their own, so that whether a constant serves is decided by the key
  // type alone. 100000 exceeds the SMALLINT maximum of 32767, and 10:00 is a time of day that a
  // date key cannot hold, while midnight loses nothing.
  AddIndex(5, {"SM"}, {"ASC"}, {"CASE"});
  AddIndex(6, {"D"}, {"ASC"}, {"CASE"});
  const std::vector<std::pair<const char*, bool>> cases = {
      {"SM = 100000", false},
      {"SM = 1000", true},
      {"D = TIMESTAMP '2024-01-01 10:00:00'", false},
      {"D = TIMESTAMP '2024-01-01 00:00:00'", true},
      {"D = DATE '2024-01-01'", true},
  };
  for (const auto& [text, serves] : cases) {
    Conditions.Items.clear();
    auto where = Where(text);
    Plan(*where);
    // One item is the expression itself, so a count of 2 means one index condition and a count of
    // 1 means none.
    EXPECT_EQ(Conditions.GetCount(), serves ? 2 : 1) << text;
  }
  Conditions.Items.clear();
  auto where = Where("ID = 5.0");
  Plan(*where);
  // The expression is item 0, and the conditions for I1 and I4 follow. The key of I1 holds the
  // integer 5, while the constant in the tree is still the FLOAT it was parsed as.
  ASSERT_EQ(Conditions.GetCount(), 3);
  EXPECT_EQ(KeyInteger(Conditions.GetItem(1), 0), 5);
  EXPECT_EQ(testing::DumpExprTree(where->GetRoot()), "EQ(ID,FLOAT:5)");
}

TEST_F(ExprOnRecords, IndexesOfOtherSessionsAndErrors) {
  AddIndex(7, {"N"}, {"ASC"}, {"CASE"});
  // Position 4 is the index I7 just added. As a temporary index of session 1 it is passed over
  // when planning for session 0, and it is used once it belongs to session 0.
  Indexes.GetIndexDef(4)->SetTemporary(true);
  Indexes.GetIndexDef(4)->SetSessionID(1);
  auto where = Where("N = 1");
  Plan(*where);
  EXPECT_EQ(DescribeConditions(), "I2:1/1/1 ");
  Conditions.Items.clear();
  Indexes.GetIndexDef(4)->SetSessionID(0);
  Plan(*where);
  EXPECT_EQ(DescribeConditions(), "I2:1/1/1 I7:1/1/1 ");

  // A separate array keeps these failing calls away from the fixture's conditions. Comparisons and
  // IS NULL tests have error numbers of their own for an unbound column.
  TOrvScanSearchConditionArray conditions;
  auto unbound = testing::ParseCondition("ID = 1");
  EXPECT_EQ(NativeErrorOf([&] { unbound->CreateIndexScanConditions(Indexes, conditions, 0); }),
            20054);
  auto unboundNull = testing::ParseCondition("ID IS NULL");
  EXPECT_EQ(NativeErrorOf([&] { unboundNull->CreateIndexScanConditions(Indexes, conditions, 0); }),
            20254);
  TOrvIndexDefs withoutColumns;
  withoutColumns.AddCreated()->SetObjectID(9);
  EXPECT_EQ(NativeErrorOf([&] {
              Where("ID = 1")->CreateIndexScanConditions(withoutColumns, conditions, 0);
            }),
            20057);
  // Handing the node an index definition without columns directly bypasses the expression's walk
  // over the indexes, so the node's own check is what raises.
  TOrvIndexDef empty;
  EXPECT_EQ(NativeErrorOf([&] {
              static_cast<TOrvExprTreeNode*>(Where("ID = 1")->GetRoot())
                  ->AddAsIndexScanCondition(conditions, empty, *where);
            }),
            20057);
  EXPECT_EQ(NativeErrorOf([&] {
              Where("ID IS NULL")->GetRoot()->AddAsIndexScanCondition(conditions, empty, *where);
            }),
            20255);
  // A comparison of two columns has no constant to build a key from and is refused with its own
  // number.
  EXPECT_EQ(NativeErrorOf([&] {
              Where("ID = N")->GetRoot()->AddAsIndexScanCondition(conditions, empty, *where);
            }),
            20055);
}

// The chosen conditions' nodes leave the row test and come back where they stood.
TEST_F(ExprOnRecords, RemovalThenGiveBackRestoresTheTree) {
  struct TCase {
    const char* Where;
    const char* Planned;
    int32_t Scan, ScanEnd;
    const char* WhileOut;
  };
  const std::vector<TCase> cases = {
      // ID = 5: I1 (1), I4 (2); N > 1: I2 (3); ID < 9: I1 (4), I4 (5), both kept in the row test.
      {"N > 1 AND ID = 5 AND COGNOME = 'x' AND ID < 9",
       "I2:3/1/1 I1:1/1/1 I4:1/1/1 I1:2/1/0 I4:3/1/0 ", 2, 1,
       "AND(EQ/2VL(COGNOME,STRING:'x'),LT(ID,INTEGER:9))"},
      {"ID = 5", "I1:1/1/1 I4:1/1/1 ", 1, 300, "<none>"},
      {"ID = 5 AND N = 1", "I1:1/1/1 I4:1/1/1 I2:1/1/1 ", 1, 3, "AND"},
      {"ID = 5 AND N = 1", "I1:1/1/1 I4:1/1/1 I2:1/1/1 ", 3, 1, "AND"},
  };
  for (const auto& c : cases) {
    Conditions.Items.clear();
    auto where = Where(c.Where);
    const std::string before = testing::DumpExprTree(where->GetRoot());
    Plan(*where);
    EXPECT_EQ(DescribeConditions(), c.Planned) << c.Where;
    Conditions.ExtractChosenConditionsFromExpressions(c.Scan, c.ScanEnd);
    EXPECT_EQ(testing::DumpExprTree(where->GetRoot()), c.WhileOut) << c.Where;
    // An AND root that has lost all its children counts as empty, just like a missing root, so a
    // root that is present does not prove that a condition is left.
    EXPECT_EQ(where->IsEmpty(), std::string(c.WhileOut) == "AND" ||
                                    std::string(c.WhileOut) == "<none>");
    // The same two numbers must be passed again, as they identify the conditions whose nodes are
    // given back.
    Conditions.ReturnExtractedConditionsToExpressions(c.Scan, c.ScanEnd);
    EXPECT_EQ(testing::DumpExprTree(where->GetRoot()), before) << c.Where;
  }
}

// ROUND against exact decimal arithmetic on values with two and three decimals.
TEST(ExprRounding, AgreesWithExactDecimalRounding) {
  // The fixed seed makes a failing value appear again on the next run.
  std::mt19937 random(24);
  for (int32_t i = 0; i < 20000; ++i) {
    const int32_t places = 2 + static_cast<int32_t>(random() % 2);
    // Rounds away one or two decimals, so the divisor below becomes 10 or 100 and the target keeps
    // between 0 and 2 decimals.
    const int32_t digits = places - 1 - static_cast<int32_t>(random() % 2);
    const int64_t units = static_cast<int64_t>(random() % 2000001) - 1000000;
    const uint8_t mode = static_cast<uint8_t>(1 + random() % RoundModeCount);
    int64_t divisor = 1;
    for (int32_t k = digits; k < places; ++k) divisor *= 10;
    // units / divisor in whole steps of the target, with its remainder.
    int64_t quotient = units / divisor;
    // Integer division truncates toward zero and the remainder takes the sign of units. For units
    // = -1235 and divisor 10 the quotient is -123 and the remainder -5; twice its size equals the
    // divisor, so it is a tie.
    const int64_t remainder = units % divisor;
    const int64_t twice = 2 * (remainder < 0 ? -remainder : remainder);
    const bool negative = units < 0;
    const int64_t away = negative ? -1 : 1;
    // An exact multiple must stay as it is in all modes; without this test modes 6, 7 and 9 would
    // move it by a whole step.
    if (remainder != 0) {
      const bool tie = twice == divisor;
      const bool aboveHalf = twice > divisor;
      // Modes 1 to 5 round to the nearest step and differ only on ties: to even, up, down, toward
      // zero, away from zero. Modes 6 to 9 ignore the distance: down, up, toward zero, away from
      // zero. The tie -123.5 becomes -124 in modes 1, 3, 5, 6 and 9, and -123 in the others.
      switch (mode) {
        case 1: if (aboveHalf || (tie && quotient % 2 != 0)) quotient += away; break;
        case 2: if (aboveHalf || (tie && !negative)) quotient += away; break;
        case 3: if (aboveHalf || (tie && negative)) quotient += away; break;
        case 4: if (aboveHalf) quotient += away; break;
        case 5: if (aboveHalf || tie) quotient += away; break;
        case 6: if (negative) quotient -= 1; break;
        case 7: if (!negative) quotient += 1; break;
        case 8: break;
        case 9: quotient += away; break;
      }
    }
    double scale = 1;
    for (int32_t k = 0; k < places; ++k) scale *= 10;
    // Most such decimals have no exact binary form: 1.005 is stored slightly below its value, yet
    // rounding to two digits in mode 5 must give 1.01. That is why the expected result is worked
    // out in integers.
    const double x = static_cast<double>(units) / scale;
    long double target = 1;
    for (int32_t k = 0; k < digits; ++k) target *= 10;
    const long double rounded = RoundDecimal(digits, mode, x);
    // Scaling back and taking the nearest integer removes the representation error of the result,
    // so whole steps are compared exactly.
    ASSERT_EQ(static_cast<int64_t>(std::nearbyintl(rounded * target)), quotient)
        << x << " digits " << digits << " mode " << int(mode);
  }
  // The bare function hands NaN and infinity through, whereas ROUND in SQL refuses them with
  // 20460. Mode 0 returns the value unrounded.
  EXPECT_TRUE(std::isnan(RoundDecimal(2, 1, std::nan(""))));
  EXPECT_TRUE(std::isinf(RoundDecimal(2, 1, HUGE_VAL)));
  EXPECT_EQ(RoundDecimal(2, 0, 1.234), static_cast<long double>(1.234));
}

TEST(ExprCast, DisplayWidthsOfEveryType) {
  // The integer widths are those of the longest text with its sign: 4 for -128, 11 for
  // -2147483648, 20 for the lowest 64-bit value. Unsigned types need no place for a sign, so the
  // 32-bit one takes 10.
  const std::vector<std::pair<TOrvAdvancedFieldType, int32_t>> widths = {
      {aftShortint, 4},  {aftSmallint, 6},  {aftInteger, 11},  {aftAutoInc, 11},
      {aftLargeint, 20}, {aftByte, 3},      {aftWord, 5},      {aftCardinal, 10},
      {aftSingle, 26},   {aftDouble, 26},   {aftExtended, 26}, {aftDate, 26},
      {aftTime, 26},     {aftDateTime, 26}, {aftBoolean, 5},   {aftCurrency, 21},
      {aftMemo, 4096},   {aftWideMemo, 4096}, {aftGuid, 38},
  };
  for (const auto& [type, width] : widths) {
    testing::TExprTable table;
    table.AddField("C", type, type == aftGuid ? 38 : 0);
    table.Ready();
    auto cast = testing::ParseValue("CAST(C AS VARCHAR)");
    cast->AssignFieldDefs(table.Fields());
    // The size follows from the column's definition alone, so no record is bound.
    EXPECT_EQ(cast->GetDataSize(), width) << AdvancedFieldTypeName(type);
  }
  testing::TExprTable table;
  table.AddField("C", aftString, 12);
  table.Ready();
  auto cast = testing::ParseValue("CAST(C AS VARCHAR)");
  cast->AssignFieldDefs(table.Fields());
  // A string column gives one more than its declared length of 12, unlike the fixed widths above.
  EXPECT_EQ(cast->GetDataSize(), 13);
}

}  // namespace
}  // namespace orv
