/*
 * Runs the parsing routines on short texts and checks the values they return, the token they stop
 * on and the errors they raise. Probe builds a lexer over a text and a TProbeStatement standing on
 * its first token, and a test then calls one routine on it. ExpectError takes the same path for
 * texts that must fail and compares code and message. The fixture holds one lexer and one
 * statement at a time, so a new Probe call ends the life of the statement the last one returned.
 */
#include "engine/sql/OrvSQLCommand.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/sql/OrvSQLParams.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using orv::testing::Raised;

// A statement that only opens its shared parsing routines to the tests.
class TProbeStatement : public TOrvSQLCommand {
public:
  using TOrvSQLCommand::TOrvSQLCommand;
  // Loads the first token and parses nothing more, since the routines under test expect their
  // starting token to be in Token already.
  void Parse() override { ReadCurrentToken(); }
  void ExecSQL(TDataSet*, bool, bool, bool&, TOrvAO*, TOrvCursor*) override {}

  using TOrvSQLCommand::CheckPseudonym;
  using TOrvSQLCommand::ExpectNextToken;
  using TOrvSQLCommand::ParseFieldNameList;
  using TOrvSQLCommand::ParseTableName;
  const TToken& Current() const { return Token; }
};

// Message leaves out the " - Native error: " ending, which ExpectError adds from Code.
struct TErrorCase {
  std::string Sql;
  int32_t Code;
  std::string Message;
};

// Parameters N (a table name with an accented letter) and P (a password).
class StatementBaseTest : public ::testing::Test {
protected:
  // N holds the accented letter as the single ANSI byte E0, so the cases that expect C3 A0 prove
  // that a parameter's value is converted to UTF-8.
  StatementBaseTest() {
    TOrvSQLParam& name = Params.AddCreated();
    name.Name = "N";
    name.SetAsAnsiString(AnsiString("Citt\xE0"));
    TOrvSQLParam& password = Params.AddCreated();
    password.Name = "P";
    password.SetAsAnsiString(AnsiString("segreto"));
  }

  // A statement standing on the first token of sql.
  TProbeStatement& Probe(const std::string& sql) {
    // The old statement refers to the old lexer, so it goes before the lexer is replaced.
    Statement.reset();
    Lexer = std::make_unique<TOrvLexer>(sql, &Params, false);
    Lexer->GetNextCommand();
    Statement = CreateSQLCommand<TProbeStatement>(*Lexer, nullptr);
    // The cast is exact: CreateSQLCommand was asked for a TProbeStatement and hands it back as its
    // base.
    return static_cast<TProbeStatement&>(*Statement);
  }

  // The call, run on the statement standing on the case's text, raises the case's error.
  template <typename Call>
  void ExpectError(const TErrorCase& c, Call&& call) {
    // Made outside Raised, so just the error of the call itself is caught and compared.
    TProbeStatement& probe = Probe(c.Sql);
    const EOrvException e = Raised([&] { call(probe); });
    EXPECT_EQ(e.NativeError, c.Code) << c.Sql;
    EXPECT_EQ(e.Message, c.Message + " - Native error: " + std::to_string(c.Code)) << c.Sql;
  }

  // Declared before the lexer that points to it, and the lexer before the statement that refers to
  // it, so destruction runs from user to used.
  TOrvSQLParams Params;
  std::unique_ptr<TOrvLexer> Lexer;
  std::unique_ptr<TOrvSQLCommand> Statement;
};

// LeftType and LeftText give the token that must be current afterwards; tktNone with empty text
// means the command was read to its end. The case T 'X' shows quoted text without AS staying
// behind as that token.
TEST_F(StatementBaseTest, ParseTableNameReadsDatabaseMemoryAliasAndPassword) {
  struct TCase {
    std::string Sql;
    std::string Database, Table;
    bool InMemory;
    std::string Password, Alias;
    TTokenType LeftType;
    std::string LeftText;
  } cases[] = {
      {"T", "", "T", false, "", "", tktNone, ""},
      {"MEMORY T", "", "T", true, "", "", tktNone, ""},
      {"\"f.db\".T", "f.db", "T", false, "", "", tktNone, ""},
      {":N WHERE", "", "Citt\xC3\xA0", false, "", "", tktReservedWord, "WHERE"},
      {"T AS X", "", "T", false, "", "X", tktNone, ""},
      {"T X", "", "T", false, "", "X", tktNone, ""},
      {"T [X]", "", "T", false, "", "X", tktNone, ""},
      {"T AS 'X' ,", "", "T", false, "", "X", tktComma, ","},
      {"T 'X'", "", "T", false, "", "", tktQuotedString, "X"},
      {"T PASSWORD 'p'", "", "T", false, "p", "", tktNone, ""},
      {"MEMORY [Order] O PASSWORD :P SET", "", "Order", true, "segreto", "O", tktReservedWord,
       "SET"},
      {"d.t AS :N", "d", "t", false, "", "Citt\xC3\xA0", tktNone, ""},
  };
  for (const TCase& c : cases) {
    // The stale values "old" and true must be gone afterwards even when a clause is absent, which
    // proves that the outputs are reset.
    std::string database = "old", table, password = "old", alias = "old";
    bool inMemory = true;
    TProbeStatement& probe = Probe(c.Sql);
    probe.ParseTableName(database, table, inMemory, password, alias);
    EXPECT_EQ(database, c.Database) << c.Sql;
    EXPECT_EQ(table, c.Table) << c.Sql;
    EXPECT_EQ(inMemory, c.InMemory) << c.Sql;
    EXPECT_EQ(password, c.Password) << c.Sql;
    EXPECT_EQ(alias, c.Alias) << c.Sql;
    EXPECT_EQ(probe.Current().TokenType, c.LeftType) << c.Sql;
    EXPECT_EQ(probe.Current().Text, c.LeftText) << c.Sql;
  }
}

// The code tells where the name was missing: in "F.," the comma after the dot gives 30230 at
// column 3, and after MEMORY it gives 30231. MEMORY alone reports an empty text at column 1, the
// place of the last token read.
TEST_F(StatementBaseTest, ParseTableNameRefusesWhatIsNoName) {
  const TErrorCase cases[] = {
      {"5", 30230, "Table name expected, but '5' found at line 1, column 1"},
      {"F.,", 30230, "Table name expected, but ',' found at line 1, column 3"},
      {"MEMORY ,", 30231, "Table name expected, but ',' found at line 1, column 8"},
      {"MEMORY", 30231, "Table name expected, but '' found at line 1, column 1"},
      {"T PASSWORD p", 30238,
       "Quoted password expected (for PASSWORD \"passwordData\"), but 'p' found at line 1, "
       "column 12"},
      {"T AS ,", 30177, "Field pseudonym expected, but ',' found at line 1, column 6"},
  };
  for (const TErrorCase& c : cases) {
    std::string database, table, password, alias;
    bool inMemory = false;
    ExpectError(c, [&](TProbeStatement& probe) {
      probe.ParseTableName(database, table, inMemory, password, alias);
    });
  }
}

TEST_F(StatementBaseTest, CheckPseudonymWithoutAliasReadsNothing) {
  TProbeStatement& probe = Probe("'X'");
  std::string alias = "kept";
  EXPECT_FALSE(probe.CheckPseudonym(alias));
  EXPECT_EQ(alias, "kept");
  // The token number is still 0, so the lexer has not moved and the next routine can read 'X'
  // itself.
  EXPECT_EQ(Lexer->GetCurrentTokenNo(), 0);
}

TEST_F(StatementBaseTest, ExpectNextTokenChecksTheNextToken) {
  TProbeStatement& accepted = Probe("A B");
  accepted.ExpectNextToken({tktString}, 12345, "Want '%s' at line %d, column %d");
  EXPECT_EQ(accepted.Current().Text, "B");

  TProbeStatement& anyKind = Probe("A 5");
  // An empty set switches off the check of the kind, so the number 5 is accepted.
  anyKind.ExpectNextToken({}, 12345, "Want '%s' at line %d, column %d");
  EXPECT_EQ(anyKind.Current().Text, "5");

  const TErrorCase cases[] = {
      {"A 5", 12345, "Want '5' at line 1, column 3"},
      {"\n  A", 30161, "Unexpected end of SQL command found at line 2, column 3"},
  };
  for (const TErrorCase& c : cases) {
    ExpectError(c, [](TProbeStatement& probe) {
      probe.ExpectNextToken({tktString}, 12345, "Want '%s' at line %d, column %d");
    });
  }

  // With code -1 neither a missing token nor one of the wrong kind raises; the token read is
  // current either way.
  TProbeStatement& unchecked = Probe("A");
  unchecked.ExpectNextToken({tktString}, -1, "Want %s");
  EXPECT_EQ(unchecked.Current().TokenType, tktNone);
  TProbeStatement& uncheckedKind = Probe("A 5");
  uncheckedKind.ExpectNextToken({tktString}, -1, "Want %s");
  EXPECT_EQ(uncheckedKind.Current().Text, "5");
}

TEST_F(StatementBaseTest, ParseFieldNameListReadsNamesUpToTheFirstNonComma) {
  TProbeStatement& probe = Probe("A, 'B', [C] WHERE");
  // The entry already in the list must survive, since names are appended to it.
  std::vector<std::string> list = {"X"};
  probe.ParseFieldNameList(list);
  EXPECT_EQ(list, (std::vector<std::string>{"X", "A", "B", "C"}));
  EXPECT_TRUE(IsReservedWord(probe.Current(), rwWHERE));

  // The same wrong token 5 gives 10408 in first place and 10406 after a comma. When a comma ends
  // the text, 30161 points at that comma: column 2 in "A," and column 5 in "A, B,".
  const TErrorCase cases[] = {
      {"A, 5", 10406, "Unexpected token '5' found at line 1, column 4"},
      {"5", 10408, "Field name expected, but expression '5...' found at line 1, column 1"},
      {"A,", 30161, "Unexpected end of SQL command found at line 1, column 2"},
      {"A, B,", 30161, "Unexpected end of SQL command found at line 1, column 5"},
  };
  for (const TErrorCase& c : cases) {
    std::vector<std::string> names;
    ExpectError(c, [&](TProbeStatement& probe) { probe.ParseFieldNameList(names); });
  }
}

}  // namespace
}  // namespace orv
