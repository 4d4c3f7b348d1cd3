/*
 * Checks how the processor splits SQL text into commands, picks a statement for each by its first
 * words, runs them in turn and adds up the rows affected. The statements used here come from a
 * table of logging ones, so no table data is touched. They append their creation, parse, run and
 * release to the shared Events log and store the arguments of the latest run in LastRun, and the
 * tests compare those records with the exact sequence expected. The fixture empties Events before
 * a test starts, while LastRun and the result cursor carry over from one test to the next.
 */
#include "engine/sql/OrvSQLProcessor.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundations/OrvVariant.h"
#include "engine/storage/OrvCursor.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using orv::testing::Raised;

// Indexed by the numeric value of the statement kind, so the order here must follow
// TOrvSQLStatementKind. A name out of place would make the expected Events texts name the wrong
// statement.
const char* const KindNames[SQLStatementKindCount] = {
    "AlterTable", "Commit",      "CreateTable", "CreateIndex", "Delete",
    "DropTable",  "DropIndex",   "Insert",      "RenameTable", "Rollback",
    "Query",      "StartTransaction", "TruncateTable", "Update"};

// What the test statements did, in order.
std::vector<std::string> Events;

// What the last run statement was given.
struct TRunArguments {
  TDataSet* Query = nullptr;
  bool IsRoot = false;
  bool RequestLive = false;
  TOrvAO* ParentQueryAO = nullptr;
  TOrvCursor* ParentCursor = nullptr;
} LastRun;

// The cursor a query statement answers as its result: it counts the moves to its first row.
class TResultCursor : public TOrvCursor {
public:
  void InternalFirst() override { ++Firsts; }
  // Never reset, so a test reads the count before its run and checks the difference.
  int Firsts = 0;
};

// Built on first use and then shared by the later tests; its address is what identifies a query's
// result.
TResultCursor& ResultCursor() {
  static TResultCursor cursor;
  return cursor;
}

// The address the processor is given as its query dataset; never read through.
char QueryAddress;

// A statement of one kind that logs its life. It takes the tokens of its command up to the end or
// a "!": an integer gives its rows affected, a parameter's value is logged, the word BROKEN makes
// the parse fail and FAIL the run. A query sets the read-only output and answers ResultCursor().
template <TOrvSQLStatementKind Kind>
class TLoggedStatement : public TOrvSQLCommand {
public:
  TLoggedStatement(TOrvLexer& lexer, TDataSet* query) : TOrvSQLCommand(lexer, query) {
    Events.push_back(std::string("create ") + KindNames[Kind]);
  }
  ~TLoggedStatement() override { Events.push_back(std::string("free ") + KindNames[Kind]); }

  void Parse() override {
    // Loads the token at which the processor left the lexer. Logging its text shows how many
    // leading words were consumed before the statement took over: CREATE is already gone for
    // "CREATE TABLE T", but DELETE is still there for "DELETE FROM T".
    ReadCurrentToken();
    Events.push_back(std::string("parse ") + KindNames[Kind] + " at " + Token.Text);
    while (Token.TokenType != tktNone && Token.Text != "!") {
      if (Token.Text == "BROKEN") throw Exception("parse refused");
      // Only noted here, so that the parse succeeds and the error comes from ExecSQL. BROKEN
      // throws straight away, which gives the tests both points of failure.
      if (Token.Text == "FAIL") FFailRun = true;
      // A later integer replaces an earlier one; they are not added up.
      if (Token.TokenType == tktInt) FRows = static_cast<int32_t>(std::stol(Token.Text));
      if (Token.TokenType == tktParameter) {
        Events.push_back("value " + std::to_string(Token.ParamValue->GetAsInteger()));
      }
      ReadNextToken();
    }
  }

  void ExecSQL(TDataSet* query, bool isRoot, bool requestLive, bool& readOnly,
               TOrvAO* parentQueryAO, TOrvCursor* parentCursor) override {
    Events.push_back(std::string("run ") + KindNames[Kind]);
    LastRun = {query, isRoot, requestLive, parentQueryAO, parentCursor};
    // Thrown after the run is logged but before RowsAffected is set, so a failed run leaves its
    // "run" entry and hands over no rows.
    if (FFailRun) throw Exception("run failed");
    RowsAffected = FRows;
    // Other kinds leave the flag as they found it, which lets a test see the value of an earlier
    // query survive a DELETE.
    if (Kind == skQuery) readOnly = true;
  }

  TOrvCursor* GetResultCursor() override { return Kind == skQuery ? &ResultCursor() : nullptr; }

private:
  int32_t FRows = 0;
  bool FFailRun = false;
};

// Expands to one creator function per index, from 0 up, so the entry at position k creates the
// logging statement of kind k.
template <size_t... Kinds>
TOrvSQLStatementTable MakeLoggedStatements(std::index_sequence<Kinds...>) {
  return {&CreateSQLCommand<TLoggedStatement<static_cast<TOrvSQLStatementKind>(Kinds)>>...};
}

const TOrvSQLStatementTable LoggedStatements =
    MakeLoggedStatements(std::make_index_sequence<SQLStatementKindCount>());

class SQLProcessorTest : public ::testing::Test {
protected:
  // Events is global, so entries of the previous test would otherwise stand in front of this
  // one's.
  SQLProcessorTest() { Events.clear(); }

  // Builds the full text the engine's exceptions carry: "Blank SQL command" with 30145 becomes
  // "Blank SQL command - Native error: 30145".
  static std::string Native(const std::string& message, int32_t code) {
    return message + " - Native error: " + std::to_string(code);
  }

  // A processor over the logged statements with sql prepared.
  std::unique_ptr<TOrvSQLProcessor> Prepared(
      const std::string& sql, const TOrvSQLStatementTable& table = LoggedStatements) {
    auto processor = std::make_unique<TOrvSQLProcessor>(QueryMarker(), table);
    processor->PrepareStatement(sql);
    return processor;
  }

  static TDataSet* QueryMarker() { return reinterpret_cast<TDataSet*>(&QueryAddress); }
};

// The second part of each case is the log entry of the parse, so it checks both the kind chosen
// and the token the statement starts from. RENAME starts at A with or without the word TABLE, and
// a query may start with a parenthesis.
TEST_F(SQLProcessorTest, FirstWordsChooseTheStatementAndItsStart) {
  const std::pair<std::string, std::string> cases[] = {
      {"ALTER TABLE T ADD A INTEGER", "parse AlterTable at TABLE"},
      {"COMMIT", "parse Commit at COMMIT"},
      {"CREATE TABLE T (A INTEGER)", "parse CreateTable at TABLE"},
      {"CREATE UNIQUE INDEX I ON T (A)", "parse CreateIndex at UNIQUE"},
      {"CREATE INDEX I ON T (A)", "parse CreateIndex at INDEX"},
      {"DELETE FROM T", "parse Delete at DELETE"},
      {"DROP TABLE T", "parse DropTable at TABLE"},
      {"DROP INDEX T.I", "parse DropIndex at INDEX"},
      {"INSERT INTO T VALUES (1)", "parse Insert at INSERT"},
      {"RENAME TABLE A TO B", "parse RenameTable at A"},
      {"RENAME A TO B", "parse RenameTable at A"},
      {"ROLLBACK", "parse Rollback at ROLLBACK"},
      {"select * FROM T", "parse Query at select"},
      {"(SELECT 1)", "parse Query at ("},
      {"START TRANSACTION", "parse StartTransaction at START"},
      {"TRUNCATE TABLE T", "parse TruncateTable at TRUNCATE"},
      {"UPDATE T SET A = 1", "parse Update at UPDATE"},
  };
  for (const auto& [sql, parsed] : cases) {
    Events.clear();
    Prepared(sql)->ExecuteQuery();
    // Stops the test before Events[1] is read from a log that is too short. A good case logs
    // create, parse, run and free, the last when the temporary processor goes.
    ASSERT_GE(Events.size(), 2u) << sql;
    EXPECT_EQ(Events[1], parsed) << sql;
  }
}

TEST_F(SQLProcessorTest, CommandsThatStartNoStatementRaise) {
  struct TCase {
    std::string Sql;
    int32_t Code;
    std::string Message;
  } cases[] = {
      {"GRANT X", 30153, "SQL token expected, but 'GRANT' found at line 1, column 1"},
      {"5", 30154, "SQL token expected, but '5' found at line 1, column 1"},
      {"[SELECT] 1", 30154, "SQL token expected, but 'SELECT' found at line 1, column 1"},
      {"CREATE VIEW V", 30147,
       "Object type keyword expected, but 'VIEW' found at line 1, column 8"},
      {"CREATE", 30148, "Unexpected end of SQL command found at line 1, column 1"},
      {"DROP X", 30149, "Object type keyword expected, but 'X' found at line 1, column 6"},
      {"DROP", 30150, "Unexpected end of SQL command found at line 1, column 1"},
      {"ALTER INDEX I", 30151,
       "Object type keyword expected, but 'INDEX' found at line 1, column 7"},
      {"ALTER", 30152, "Unexpected end of SQL command found at line 1, column 1"},
      {"RENAME", 30353, "Unexpected end of SQL command found at line 1, column 1"},
      {"\n  RENAME TABLE", 30353, "Unexpected end of SQL command found at line 2, column 3"},
      {"   \r\n\t", 30145, "Blank SQL command"},
      {"-- nothing\n/* at all */ ;", 30145, "Blank SQL command"},
      {"SELECT a ! b", 20260, "End of SQL command expected, but '!' found at line 1, column 10"},
  };
  for (const TCase& c : cases) {
    const EOrvException e = Raised([&] { Prepared(c.Sql)->OpenQuery(); });
    EXPECT_EQ(e.NativeError, c.Code) << c.Sql;
    EXPECT_EQ(e.Message, Native(c.Message, c.Code)) << c.Sql;
  }
  // Only a query is held to reading its whole command.
  EXPECT_NO_THROW(Prepared("DELETE a ! b")->OpenQuery());
}

TEST_F(SQLProcessorTest, StatementWithoutAnEntryIsNotSupported) {
  // Works on a copy, so the shared table keeps its entry for the other tests.
  TOrvSQLStatementTable withoutInsert = LoggedStatements;
  withoutInsert[skInsert] = nullptr;
  // The missing entry is noticed only when its command is reached, so the DELETE before it has
  // already run. The message quotes the word as typed and counts lines over the whole text, not
  // per command.
  const EOrvException e =
      Raised([&] { Prepared("DELETE 1;\n insert INTO T", withoutInsert)->OpenQuery(); });
  EXPECT_EQ(e.Message,
            Native("SQL statement 'insert' is not supported at line 2, column 2", 20450));
  EXPECT_EQ(Events, (std::vector<std::string>{"create Delete", "parse Delete at DELETE",
                                              "run Delete", "free Delete"}));

  // The engine's own table has a statement for every kind.
  for (size_t kind = 0; kind < SQLStatementKindCount; ++kind) {
    EXPECT_NE(EngineSQLStatements()[kind], nullptr) << KindNames[kind];
  }
}

TEST_F(SQLProcessorTest, RunsOneStatementAtATimeAndSumsRows) {
  {
    // The rows add up over the commands, 2 + 3 = 5. The log has "free Delete" before "create
    // Insert", so two statements are never alive together, and it lacks "free Insert" because the
    // processor holds its last statement until it is destroyed itself.
    auto processor = Prepared("DELETE 2; INSERT 3");
    EXPECT_EQ(processor->OpenQuery(), nullptr);
    EXPECT_EQ(processor->GetRowsAffected(), 5);
    EXPECT_EQ(Events, (std::vector<std::string>{"create Delete", "parse Delete at DELETE",
                                                "run Delete", "free Delete", "create Insert",
                                                "parse Insert at INSERT", "run Insert"}));
  }
  EXPECT_EQ(Events.back(), "free Insert");

  // Twice the largest 32-bit value is 4294967294, which shows that the total is kept in 64 bits
  // although a single statement reports 32.
  auto wide = Prepared("INSERT 2147483647; INSERT 2147483647");
  wide->ExecuteQuery();
  EXPECT_EQ(wide->GetRowsAffected(), int64_t{4294967294});

  EXPECT_EQ(AddRowsAffected(-5, 7), 2);
  // One below the 64-bit maximum plus 2 passes the limit by one, so the sum must raise instead of
  // wrapping to a negative number.
  const EOrvException e =
      Raised([] { AddRowsAffected(std::numeric_limits<int64_t>::max() - 1, 2); });
  EXPECT_EQ(e.Message, Native("Integer overflow", 20310));
}

TEST_F(SQLProcessorTest, RunGivesTheStatementItsArgumentsAndAnswersTheLastResult) {
  auto processor = Prepared("DELETE 1; SELECT x");
  processor->SetRequestLive(true);
  EXPECT_FALSE(processor->GetReadOnly());
  const int firsts = ResultCursor().Firsts;
  EXPECT_EQ(processor->OpenQuery(), &ResultCursor());
  EXPECT_EQ(ResultCursor().Firsts, firsts + 1) << "the result stands on its first row";
  // The marker pointer proves that LastRun was filled by a run, since its default is null; the
  // null checks on the parents below would pass on the defaults too.
  EXPECT_EQ(LastRun.Query, QueryMarker());
  EXPECT_TRUE(LastRun.IsRoot);
  EXPECT_TRUE(LastRun.RequestLive);
  EXPECT_EQ(LastRun.ParentQueryAO, nullptr);
  EXPECT_EQ(LastRun.ParentCursor, nullptr);
  EXPECT_TRUE(processor->GetReadOnly());

  // The same processor takes a new text. The query now comes first and the DELETE last, so
  // OpenQuery answers null: the result belongs to the last command, not to the last query.
  processor->PrepareStatement("SELECT x; DELETE 1");
  processor->SetRequestLive(false);
  EXPECT_EQ(processor->OpenQuery(), nullptr);
  EXPECT_FALSE(LastRun.RequestLive);
  EXPECT_TRUE(processor->GetReadOnly());  // as the last query left it
}

TEST_F(SQLProcessorTest, FailedRunKeepsEarlierCommandsAndItsStatement) {
  auto processor = Prepared("DELETE 4; UPDATE FAIL; INSERT 1");
  EXPECT_THROW(processor->OpenQuery(), Exception);
  // The 4 rows of the DELETE still count. The INSERT behind the failed UPDATE is never created,
  // and "free Update" is absent from the log because the processor still holds that statement.
  EXPECT_EQ(processor->GetRowsAffected(), 4);
  EXPECT_EQ(Events, (std::vector<std::string>{"create Delete", "parse Delete at DELETE",
                                              "run Delete", "free Delete", "create Update",
                                              "parse Update at UPDATE", "run Update"}));
  // The failed statement goes with the next run.
  Events.clear();
  processor->PrepareStatement("COMMIT");
  processor->ExecuteQuery();
  EXPECT_EQ(Events, (std::vector<std::string>{"free Update", "create Commit",
                                              "parse Commit at COMMIT", "run Commit"}));
  // The total starts again with the new text; the 4 rows of the failed run are not carried over.
  EXPECT_EQ(processor->GetRowsAffected(), 0);
}

// Differs from a failed run in the last entry: a statement that cannot be parsed is released
// before the exception reaches the caller, and no "run Update" is logged.
TEST_F(SQLProcessorTest, FailedParseFreesItsStatementAtOnce) {
  auto processor = Prepared("DELETE 1; UPDATE BROKEN");
  EXPECT_THROW(processor->OpenQuery(), Exception);
  EXPECT_EQ(processor->GetRowsAffected(), 1);
  EXPECT_EQ(Events, (std::vector<std::string>{"create Delete", "parse Delete at DELETE",
                                              "run Delete", "free Delete", "create Update",
                                              "parse Update at UPDATE", "free Update"}));
}

// The whole text is scanned before the first command starts, so the open quote in the second
// command keeps the DELETE from even being created. The error comes from OpenQuery, not from
// PrepareStatement.
TEST_F(SQLProcessorTest, ScanErrorInTheLastCommandRunsNothing) {
  auto processor = Prepared("DELETE 1; SELECT 'x");
  EXPECT_EQ(Raised([&] { processor->OpenQuery(); }).NativeError, 30061);
  EXPECT_TRUE(Events.empty());
}

// The text is prepared once and run twice, and the second run logs the changed value, so values
// are bound at each run. The parameter named "v" serves ":V", which shows that case does not
// matter. The total is 3 and not 6, since a rerun counts from zero.
TEST_F(SQLProcessorTest, RerunTakesTheCurrentParameterValues) {
  auto processor = Prepared("UPDATE :V 3");
  TOrvSQLParam& value = processor->GetSQLParams().AddCreated();
  value.Name = "v";
  value.SetAsInteger(1);
  processor->ExecuteQuery();
  value.SetAsInteger(2);
  processor->ExecuteQuery();
  EXPECT_EQ(processor->GetRowsAffected(), 3);
  EXPECT_EQ(Events, (std::vector<std::string>{"create Update", "parse Update at UPDATE",
                                              "value 1", "run Update", "free Update",
                                              "create Update", "parse Update at UPDATE",
                                              "value 2", "run Update"}));
  // A run whose list lacks a value of the text raises as a first scan does, and runs nothing.
  Events.clear();
  // With the list empty the scan fails on ":V". The statement left by the previous run is still
  // released, which is the single entry expected.
  processor->GetSQLParams().Clear();
  EXPECT_EQ(Raised([&] { processor->ExecuteQuery(); }).NativeError, 30358);
  EXPECT_EQ(Events, std::vector<std::string>{"free Update"});
}

}  // namespace
}  // namespace orv
