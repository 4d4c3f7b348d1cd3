// CREATE INDEX and DROP INDEX as parsed.
#include "engine/sql/OrvDDLIndex.h"

#include <gtest/gtest.h>

#include <string>

#include "testing/SQLStatementParse.h"

namespace orv {
namespace {

using orv::testing::StatementParse;

// Covers a list with the password between columns: C after it must still be read, and PASSWORD
// must not turn up as a column.
TEST(IndexStatementParse, CreateIndexTakesItsColumnsAndPassword) {
  StatementParse<TOrvDDLCreateIndex> parse;
  const TOrvDDLCreateIndex& create = parse.Parse(
      "CREATE UNIQUE INDEX IX ON 'f.orv'.T (A DESC, B NOCASE, PASSWORD 'pw', C ASC CASE)", 1);
  EXPECT_TRUE(create.Unique);
  EXPECT_EQ(create.IndexName, "IX");
  EXPECT_EQ(create.DatabaseFileName, "f.orv");
  EXPECT_EQ(create.TableName, "T");
  EXPECT_EQ(create.Password, "pw");
  // C is in the full list but in neither of the others, because ASC and CASE only spell out the
  // defaults.
  EXPECT_EQ(ddl::JoinIndexFields(create.OrvIndexFields, ';'), "A;B;C");
  EXPECT_EQ(ddl::JoinDescendingFields(create.OrvIndexFields, ';'), "A");
  EXPECT_EQ(ddl::JoinCaseInsensitiveFields(create.OrvIndexFields, ';'), "B");
  // The same statement without UNIQUE and with MEMORY before the table covers the other value of
  // both flags.
  EXPECT_FALSE(parse.Parse("CREATE INDEX IX ON MEMORY T (A)", 1).Unique);
  EXPECT_TRUE(parse.Parse("CREATE INDEX IX ON MEMORY T (A)", 1).InMemory);
}

TEST(IndexStatementParse, DropIndexSplitsTableAndIndex) {
  StatementParse<TOrvDDLDropIndex> parse;
  // The two-part form has no file, so the names must be shifted. Its password is already read
  // together with the table name, and the later ParsePassword call has to leave it as it is.
  const TOrvDDLDropIndex& two = parse.Parse("DROP INDEX T.IX PASSWORD 'pw'", 1);
  EXPECT_EQ(two.DatabaseFileName, "");
  EXPECT_EQ(two.TableName, "T");
  EXPECT_EQ(two.IndexName, "IX");
  EXPECT_EQ(two.Password, "pw");
  const TOrvDDLDropIndex& three = parse.Parse("DROP INDEX 'f.orv'.T.IX", 1);
  EXPECT_EQ(three.DatabaseFileName, "f.orv");
  EXPECT_EQ(three.TableName, "T");
  EXPECT_EQ(three.IndexName, "IX");
}

// Each row holds a command, the expected code and a part of the message. Rows with neighbouring
// codes differ in the kind of token: quoted 'ON' gives 30270, the reserved word IN gives 30271.
TEST(IndexStatementParse, ErrorsNameTheirCodeAndToken) {
  // In ON T A the A is taken as the table's alias, so the missing parenthesis is reported at the
  // end with empty text. T.IX PASSWORD 5 fails while the table name is read, with 30238; F.T.IX
  // stops at the second dot, so its password fails later with 30282.
  testing::ExpectParseErrors({
      {"CREATE UNIQUE 'X' IX ON T (A)", 30267, "'INDEX' keyword expected, but 'X' found"},
      {"CREATE UNIQUE TABLE IX ON T (A)", 30268, "'INDEX' keyword expected, but 'TABLE'"},
      {"CREATE INDEX 5 ON T (A)", 30269, "index name expected, but '5' found"},
      {"CREATE INDEX IX 'ON' T (A)", 30270, "'ON' keyword expected, but 'ON' found"},
      {"CREATE INDEX IX IN T (A)", 30271, "'ON' keyword expected, but 'IN' found"},
      {"CREATE INDEX IX ON T A", 30273, "'(' symbol expected, but '' found"},
      {"CREATE INDEX IX ON T (5)", 30274, "Field name expected, but '5' found"},
      {"CREATE INDEX IX ON T (PASSWORD X)", 30275, "Quoted password expected"},
      {"CREATE INDEX IX ON T (PASSWORD 'p' A)", 30276, "')' or ',' symbol expected, but 'A'"},
      {"CREATE INDEX IX ON T (A UP)", 30246, "Unexpected token 'UP' found"},
      {"CREATE INDEX IX ON T (A) B", 30246, "Unexpected token 'B' found at line 1, column 26"},
      {"DROP INDEX IX", 30498, "Table name expected, but 'IX' found at line 1, column 12"},
      {"DROP INDEX F.T.", 30281, "Unexpected end of SQL command"},
      {"DROP INDEX T.IX PASSWORD 5", 30238, "Quoted password expected"},
      {"DROP INDEX F.T.IX PASSWORD 5", 30282, "Quoted password expected"},
  });
}

}  // namespace
}  // namespace orv
