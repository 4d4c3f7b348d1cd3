// INSERT as parsed: its target, column list, VALUES rows and SELECT forms, and the errors.
#include "engine/sql/OrvSQLInsert.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/sql/OrvSQLSelect.h"
#include "platform/os/DateTime.h"
#include "testing/SQLStatementParse.h"
#include "testing/SQLStatementRun.h"

namespace orv {
namespace {

using orv::testing::StatementParse;
using TNames = std::vector<std::string>;

// Each reference from Parse is read only before the same helper parses its next text.
TEST(InsertParse, TargetColumnsAndRows) {
  StatementParse<TOrvSQLInsert> parse;
  const TOrvSQLInsert& insert = parse.Parse(
      "INSERT INTO MEMORY 'f.orv'.T PASSWORD 'pw' (A, [B C]) VALUES (1, 'x'), (2 + 3, NULL)", 0);
  EXPECT_TRUE(insert.GetInMemory());
  EXPECT_EQ(insert.GetDatabaseFileName(), "f.orv");
  EXPECT_EQ(insert.GetTableName(), "T");
  EXPECT_EQ(insert.GetPassword(), "pw");
  // The brackets let a name hold a space and are not part of the stored name.
  EXPECT_EQ(insert.GetFieldNames(), (TNames{"A", "B C"}));
  ASSERT_EQ(insert.GetFieldValues().size(), 2u);
  // The first index is the row, the second the value. 2 + 3 counts as one value, so the second row
  // has two values for its two listed columns.
  EXPECT_EQ(insert.GetFieldValues()[1][0]->GetValue(true)->GetAsInteger(), 5);
  // A NULL in the text becomes an expression whose value is null, not a gap in the row, so the
  // values after it would keep their positions.
  EXPECT_TRUE(insert.GetFieldValues()[1][1]->GetValue(true)->IsNull());
  EXPECT_EQ(insert.GetInternalSelecter(), nullptr);

  const TOrvSQLInsert& noList = parse.Parse("INSERT INTO T VALUES (1, 2, 3)", 0);
  EXPECT_TRUE(noList.GetFieldNames().empty());
  // Without a list the parse has nothing to compare the count with; the table's field count is
  // checked only when the statement runs.
  EXPECT_EQ(noList.GetFieldValues()[0].size(), 3u);

  // A parenthesis after the table may open either a column list or a SELECT. The four texts
  // combine a list or none with a SELECT in parentheses or bare.
  for (const char* sql : {"INSERT INTO T SELECT * FROM U", "INSERT INTO T (SELECT * FROM U)",
                          "INSERT INTO T (A) SELECT B FROM U",
                          "INSERT INTO T (A) (SELECT B FROM U)"}) {
    const TOrvSQLInsert& select = parse.Parse(sql, 0);
    ASSERT_NE(select.GetInternalSelecter(), nullptr) << sql;
    EXPECT_EQ(select.GetInternalSelecter()->FromTables.size(), 1u) << sql;
  }
}

TEST(InsertParse, ErrorsNameTheirCodeAndToken) {
  // Each entry holds a text, its code and a part of the message; the last one gives only the
  // message's tail. Columns count from 1. In the text with the rows (1, 2), (3), column 37 is the
  // "(" of the second row, the one that is too short, while in "(1 2 3)" column 25 is the 2
  // standing where a comma or parenthesis was due. A lone INSERT has no later token to point at,
  // so the error names column 1.
  testing::ExpectParseErrors({
      {"INSERT", 30205, "Unexpected end of SQL command found at line 1, column 1"},
      {"INSERT T VALUES (1)", 30206, "Token 'INTO' expected, but 'T' found"},
      {"INSERT INTO (A) VALUES (1)", 30207, "Table name expected, but '(' found"},
      {"INSERT INTO MEMORY 5 VALUES (1)", 30208, "Table name expected, but '5' found"},
      {"INSERT INTO F., VALUES (1)", 30493, "Table name expected, but ',' found"},
      {"INSERT INTO T", 30209, "Unexpected end of SQL command"},
      {"INSERT INTO T PASSWORD 5", 30210, "Quoted password expected"},
      {"INSERT INTO T PASSWORD 'p'", 30211, "Unexpected end of SQL command"},
      {"INSERT INTO T (5) VALUES (1)", 2156, "Field name expected, but '5' found"},
      {"INSERT INTO T (A B) VALUES (1)", 30212, "')' or ',' symbol expected, but 'B' found"},
      {"INSERT INTO T (A)", 30213, "Unexpected end of SQL command"},
      {"INSERT INTO T (A) ROWS (1)", 30213, "Unexpected end of SQL command"},
      {"INSERT INTO T (SELECT * FROM U WHERE A = 1 JUNK)", 20256, "Missing symbol ')'"},
      {"INSERT INTO T VALUES 1", 30214, "'(' symbol expected, but '1' found"},
      {"INSERT INTO T VALUES (1), 2", 30214, "'(' symbol expected, but '2' found"},
      {"INSERT INTO T VALUES (,)", 30357, "Error parsing parameter ',' at line 1, column 23"},
      {"INSERT INTO T VALUES (1 2 3)", 20480,
       "')' or ',' symbol expected, but '2' found at line 1, column 25"},
      {"INSERT INTO T (A, B) VALUES (1, 2), (3)", 20259,
       "Number of field names does not equal the number of field values: 2 <> 1. Found at line "
       "1, column 37"},
      {"INSERT INTO T (A) VALUES (1, 2)", 20259, "1 <> 2. Found at line 1, column 26"},
  });
}

// T (ID AUTOINC key, A INTEGER, S VARCHAR(40), C CURRENCY, B BOOLEAN, D DATE, H TIME) and
// LIVELLI (CODICE VARCHAR(2) key, ORDINE INTEGER) on the database file.
class InsertRunTest : public testing::TSQLStatementsTest {
protected:
  // The field order matters here: inserts without a column list fill T from ID onwards, and the
  // expected row texts list the fields in this order.
  void SetUp() override {
    Run("CREATE TABLE T (ID AUTOINC, A INTEGER, S VARCHAR(40), C CURRENCY, B BOOLEAN, D DATE, "
        "H TIME, PRIMARY KEY (ID))");
    // This key is not generated, so a test chooses by its values which row is a duplicate.
    Run("CREATE TABLE LIVELLI (CODICE VARCHAR(2), ORDINE INTEGER, PRIMARY KEY (CODICE))");
  }
};

TEST_F(InsertRunTest, RowsAreWrittenAndCounted) {
  EXPECT_EQ(Run("INSERT INTO T (A, S) VALUES (1, 'x'), (2, 'y')"), 2);
  // ID is not in the column list, so AUTOINC supplies 1 and 2; the other unlisted fields stay
  // null.
  EXPECT_EQ(Rows("T"), (TNames{"1|1|x|NULL|NULL|NULL|NULL", "2|2|y|NULL|NULL|NULL|NULL"}));
  // Without a list the values fill the fields in table order.
  EXPECT_EQ(Run("INSERT INTO T VALUES (7, 3)"), 1);
  // The 7 goes to ID in place of a generated number and the 3 to A; the five fields without a
  // value are null.
  EXPECT_EQ(Rows("T").back(), "7|3|NULL|NULL|NULL|NULL|NULL");
}

TEST_F(InsertRunTest, ValuesOfEachTypeReachTheirFields) {
  // The parameter must be in the list before Run, because values are bound while the text is
  // scanned. Its name has no colon, unlike :H in the text.
  TOrvSQLParam& time = Params.AddCreated();
  time.Name = "H";
  time.SetAsTTime(EncodeTime(14, 30, 0, 0));
  // The columns are listed in another order than the table's, so a value placed by position would
  // land in the wrong field. The doubled quote stands for one quote in the stored text.
  Run("INSERT INTO T (S, C, B, D, H, A) VALUES ('San Francesco d''Assisi', 2.33, True, "
      "'01/01/2000', :H, NULL)");
  // The row is read through an opened table, so that each field is checked by its typed value and
  // not by its text.
  std::unique_ptr<TOrvTable> table = testing::NewTable("DB", "T");
  table->Open();
  EXPECT_EQ(table->FieldByName("S")->AsString(), "San Francesco d'Assisi");
  EXPECT_EQ(table->FieldByName("C")->AsCurrency().ToDouble(), 2.33);
  EXPECT_TRUE(table->FieldByName("B")->AsBoolean());
  // Day and month are both 1, so the result does not depend on which of them the text puts first.
  EXPECT_EQ(table->FieldByName("D")->AsDateTime(), EncodeDate(2000, 1, 1));
  EXPECT_EQ(table->FieldByName("H")->AsDateTime(), EncodeTime(14, 30, 0, 0));
  EXPECT_TRUE(table->FieldByName("A")->IsNull());
}

TEST_F(InsertRunTest, RefusedRowsInsertNothingOrKeepTheRowsBefore) {
  // Each text must fail with the given part of a message and leave T empty. In the second, the row
  // (1, 2) would fit, yet the eight values of the next row refuse the statement before anything is
  // written. 4294967297 is 2^32 + 1, which would become 1 if cut to 32 bits.
  struct {
    const char* Sql;
    const char* Message;
  } nothing[] = {
      {"INSERT INTO T (A, S) VALUES (1, 'a'), (2)", "Native error: 20259"},
      {"INSERT INTO T VALUES (1, 2), (3, 4, 5, 6, 7, 8, 9, 10)",
       "Number of values (8) exceeds the number of fields (7) of table 'T' - Native error: "
       "20482"},
      {"INSERT INTO T (A, S) VALUES (1 2, 'a')", "Native error: 20480"},
      // A 64-bit value beyond the field's range is refused, never wrapped.
      {"INSERT INTO T (A) VALUES (4294967297)", "4294967297 is not a valid value"},
  };
  for (const auto& c : nothing) {
    const std::string message = FailureOf(c.Sql);
    EXPECT_NE(message.find(c.Message), std::string::npos) << c.Sql << ": " << message;
    // All cases share T, so a row left by one would also spoil the check of the next.
    EXPECT_EQ(Rows("T"), TNames{}) << c.Sql;
  }

  Run("INSERT INTO LIVELLI VALUES ('A', 1)");
  // B is written, A breaks the primary key and ends the statement, and C is not reached.
  EXPECT_THROW(Run("INSERT INTO LIVELLI VALUES ('B', 2), ('A', 3), ('C', 4)"), Exception);
  // The A row still has 1, so the refused duplicate did not overwrite it.
  EXPECT_EQ(Rows("LIVELLI"), (TNames{"A|1", "B|2"}));
  Run("INSERT INTO T (ID, A) VALUES (5, 1)");
  // An ID given by the text is held to the primary key too, although the field is AUTOINC.
  EXPECT_THROW(Run("INSERT INTO T (ID, A) VALUES (5, 2)"), Exception);
  EXPECT_EQ(Rows("T"), TNames{"5|1|NULL|NULL|NULL|NULL|NULL"});
}

// The parameter is true for a target in memory and false for one on the database file; each test
// runs once with either.
class InsertSelectRunTest : public testing::TSQLStatementsTest,
                            public ::testing::WithParamInterface<bool> {
protected:
  void SetUp() override {
    // UNIQUE on A is what lets a copied row collide, since the copies leave ID to AUTOINC.
    Run("CREATE TABLE " + Table() + " (ID AUTOINC, A INTEGER UNIQUE, S VARCHAR(20), "
        "PRIMARY KEY (ID))");
    // U is created without MEMORY in both runs, so the memory run copies from a file table into a
    // memory table.
    Run("CREATE TABLE U (X INTEGER, Y VARCHAR(20))");
    Run("INSERT INTO " + Table() + " (A, S) VALUES (1, 'a'), (2, 'b')");
    Run("INSERT INTO U VALUES (10, 'p'), (20, 'q'), (30, 'r')");
  }
  bool InMemory() const { return GetParam(); }
  // The word MEMORY is part of the returned text, so it can be pasted after TABLE, INTO, FROM or
  // UPDATE.
  std::string Table() const { return InMemory() ? "MEMORY T" : "T"; }
  TNames Content() { return Rows("T", InMemory() ? "MEMORY" : "DB"); }
};

TEST_P(InsertSelectRunTest, SelectedRowsAreCopied) {
  EXPECT_EQ(Run("INSERT INTO " + Table() + " (A, S) SELECT X, Y FROM U WHERE X > 10"), 2);
  // X > 10 leaves out 10, and the two copied rows take the next IDs, 3 and 4.
  EXPECT_EQ(Content(), (TNames{"1|1|a", "2|2|b", "3|20|q", "4|30|r"}));
  // A SELECT over the target itself reads only the rows that were there.
  EXPECT_EQ(Run("INSERT INTO " + Table() + " (A, S) (SELECT A + 100, S FROM " + Table() + ")"),
            4);
  // Four rows were there and four are added. A + 100 gives 101, 102, 120 and 130, which keeps A
  // unique.
  EXPECT_EQ(Content().size(), 8u);
}

// A duplicate at the k-th selected row: no row is inserted.
TEST_P(InsertSelectRunTest, DuplicateAtAnyRowInsertsNothing) {
  // U holds 10, 20 and 30, so giving the row with ID 2 the value k * 10 makes the k-th selected
  // row the duplicate. For k = 3 two rows could already have been copied when the third fails.
  for (int k : {1, 2, 3}) {
    SCOPED_TRACE(k);
    Run("UPDATE " + Table() + " SET A = " + std::to_string(k * 10) + " WHERE ID = 2");
    // Taken after the UPDATE, so that only the failed INSERT could make a difference.
    const TNames before = Content();
    const std::string message =
        FailureOf("INSERT INTO " + Table() + " (A, S) SELECT X, Y FROM U");
    EXPECT_NE(message.find("Duplicate found"), std::string::npos) << message;
    EXPECT_EQ(Content(), before);
  }
}

TEST_P(InsertSelectRunTest, ColumnCountsAreCheckedFirst) {
  // One listed column against two selected ones breaks the list's count; below, four selected
  // columns against the table's three fields break the table's.
  const EOrvException list = Refused("INSERT INTO " + Table() + " (A) SELECT X, Y FROM U");
  EXPECT_EQ(list.NativeError, 20259) << list.Message;
  const EOrvException table =
      Refused("INSERT INTO " + Table() + " SELECT X, Y, X, Y FROM U");
  EXPECT_EQ(table.NativeError, 20482) << table.Message;
  EXPECT_EQ(Content(), (TNames{"1|1|a", "2|2|b"}));
}

// The generator turns the flag into a readable suffix for the test names.
INSTANTIATE_TEST_SUITE_P(FileAndMemory, InsertSelectRunTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Memory" : "File"; });

}  // namespace
}  // namespace orv
