// ALTER TABLE and RENAME TABLE as parsed: each action and the errors of the grammar.
#include "engine/sql/OrvDDLAlterTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/SQLStatementParse.h"

namespace orv {
namespace {

using orv::testing::StatementParse;
using TNames = std::vector<std::string>;

// Each result is checked before the helper parses the next statement; keep that order, since the
// results are references.
TEST(AlterTableParse, EachActionRecordsWhatItChanges) {
  StatementParse<TOrvDDLAlterTable> parse;
  // The 1 skips ALTER, so Parse starts with TABLE as the current token.
  const TOrvDDLAlterTable& add = parse.Parse(
      "ALTER TABLE CEDOLINI ADD (IF NOT EXISTS FERIE_GODUTE DOUBLE, UNIQUE INDEX U (X))", 1);
  EXPECT_EQ(add.GetTableName(), "CEDOLINI");
  EXPECT_EQ(add.GetAlterType(), atAdd);
  // The unique index is counted in GetIndexes, not among the field definitions. ASSERT stops the
  // test before GetDef(0) could read an empty list.
  ASSERT_EQ(add.GetSQLFieldDefs().GetCount(), 1);
  EXPECT_TRUE(add.GetSQLFieldDefs().GetDef(0).CreateIfNotExists);
  EXPECT_EQ(add.GetIndexes().size(), 1u);

  const TOrvDDLAlterTable& modify = parse.Parse("ALTER TABLE T MODIFY (NOTE VARCHAR(500))", 1);
  EXPECT_EQ(modify.GetAlterType(), atModify);
  EXPECT_EQ(modify.GetSQLFieldDefs().GetDef(0).Length, 500);
  EXPECT_FALSE(modify.GetSQLFieldDefs().GetDef(0).newRequired);

  // The three spellings must give the same names in the written order, with nothing left from an
  // earlier pass.
  for (const char* sql : {"ALTER TABLE T DROP (A, B)", "ALTER TABLE T DROP COLUMN A, B",
                          "ALTER TABLE T DROP A, B"}) {
    const TOrvDDLAlterTable& drop = parse.Parse(sql, 1);
    EXPECT_EQ(drop.GetAlterType(), atDrop) << sql;
    EXPECT_EQ(drop.GetDropColumnNames(), (TNames{"A", "B"})) << sql;
  }
  for (const char* sql : {"ALTER TABLE T RENAME COLUMN A TO B", "ALTER TABLE T RENAME A TO B"}) {
    const TOrvDDLAlterTable& rename = parse.Parse(sql, 1);
    EXPECT_EQ(rename.GetAlterType(), atRenameColumn) << sql;
    EXPECT_EQ(rename.GetRenameColumnOldNames(), TNames{"A"}) << sql;
    EXPECT_EQ(rename.GetRenameColumnNewNames(), TNames{"B"}) << sql;
  }
  // With no column name before TO, U is taken as the new table name.
  const TOrvDDLAlterTable& renameTable = parse.Parse("ALTER TABLE T RENAME TO U", 1);
  EXPECT_EQ(renameTable.GetAlterType(), atRenameTable);
  EXPECT_EQ(renameTable.GetNewTableName(), "U");

  StatementParse<TOrvDDLRenameTable> renameParse;
  for (const char* sql : {"RENAME TABLE T TO U", "RENAME T TO U"}) {
    // RENAME TABLE T skips two words and RENAME T one, so both start at T, as this Parse requires.
    // The search for TABLE works because no name in these statements contains it.
    const int skip = std::string(sql).find("TABLE") == std::string::npos ? 1 : 2;
    const TOrvDDLRenameTable& rename = renameParse.Parse(sql, skip);
    EXPECT_EQ(rename.GetTableName(), "T") << sql;
    EXPECT_EQ(rename.GetAlterType(), atRenameTable) << sql;
    EXPECT_EQ(rename.GetNewTableName(), "U") << sql;
  }
}

// The expected texts stop before the line and column of the message, so only the code, wording and
// token are pinned here.
TEST(AlterTableParse, ErrorsNameTheirCodeAndToken) {
  // 'X' and the end of the text are not reserved words and give 30253, while SELECT is one without
  // a branch and gives 30252. In RENAME A B, A is taken as the old name, so B stands where TO must
  // be. The JUNK rows show that the add, drop and rename branches each stop right after their
  // clause.
  testing::ExpectParseErrors({
      {"ALTER TABLE T ADD A DOUBLE", 30226, "Token '(' expected, but 'A' found"},
      {"ALTER TABLE T 'X'", 30253, "ADD, DROP or MODIFY keyword expected, but 'X' found"},
      {"ALTER TABLE T", 30253, "ADD, DROP or MODIFY keyword expected, but '' found"},
      {"ALTER TABLE T SELECT", 30252, "ADD, DROP or MODIFY keyword expected, but 'SELECT'"},
      {"ALTER TABLE T RENAME A B", 30352, "Token 'TO' expected, but 'B' found"},
      {"ALTER TABLE T ADD (A DOUBLE) JUNK", 30246, "Unexpected token 'JUNK' found"},
      {"ALTER TABLE T DROP (A) JUNK", 30246, "Unexpected token 'JUNK' found"},
      {"ALTER TABLE T RENAME TO U JUNK", 30246, "Unexpected token 'JUNK' found"},
      {"ALTER TABLE T ADD (A DOUBLE FOO)", 30229, "')' or ',' symbol expected, but 'FOO'"},
      {"RENAME TABLE T U V", 30355, "Token 'TO' expected, but 'V' found"},
      {"RENAME T TO U V", 30246, "Unexpected token 'V' found"},
  });
}

}  // namespace
}  // namespace orv
