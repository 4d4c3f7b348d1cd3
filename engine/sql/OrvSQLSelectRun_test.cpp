// SELECT over one table run through the processor: the result's column names, its rows and
// their order, and the operator tree's choices (a temporary result or the table itself, read in
// place).
#include <gtest/gtest.h>

#include <utility>

#include "engine/components/OrvTable.h"
#include "engine/sql/OrvAO.h"
#include "platform/data/Field.h"
#include "testing/QueryRunner.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::Raised;

class SelectRunTest : public testing::TQueryTest {
protected:
  SelectRunTest() {
    testing::MakeTable("DB", "T",
                       {{"ID", ftAutoInc}, {"COGNOME", ftString, 20}, {"ETA", ftInteger}},
                       {{"PK", "ID", ixPrimary | ixUnique}});
    for (const auto& row : std::vector<std::vector<std::string>>{
             {"", "Rossi", "40"}, {"", "Bianchi", "25"}, {"", "rossi", "NULL"}, {"", "Verdi", "25"}}) {
      AddRow("T", row);
    }
  }
};

TEST_F(SelectRunTest, ResultColumnsTakeAliasesAndUniqueNames) {
  struct TCase {
    const char* Sql;
    std::vector<std::string> Columns;
  };
  const TCase cases[] = {
      {"SELECT ID, COGNOME AS C FROM T", {"ID", "C"}},
      {"SELECT ETA, ETA FROM T", {"ETA", "ETA_1"}},
      {"SELECT T.*, ID AS X FROM T", {"ID", "COGNOME", "ETA", "X"}},
      {"SELECT COGNOME, ETA, T.COGNOME AS C2, T.ID FROM T", {"COGNOME", "ETA", "C2", "ID"}},
      // The column is the aliased item's already: the qualified repeat takes a number though
      // COGNOME itself is not shown, whichever node the result comes from.
      {"SELECT COGNOME AS C, T.COGNOME FROM T", {"C", "COGNOME_1"}},
      {"SELECT DISTINCT ETA + 1 AS E, COGNOME AS C, ID, T.COGNOME FROM T ORDER BY C DESC",
       {"E", "C", "ID", "COGNOME_1"}},
      {"SELECT TOP 2 COGNOME, T.COGNOME, ETA AS X, ID AS X FROM T",
       {"COGNOME", "COGNOME_1", "X", "X_1"}},
      {"SELECT * FROM T", {"ID", "COGNOME", "ETA"}},
      {"SELECT COGNOME FROM T ORDER BY ETA", {"COGNOME"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    Open(c.Sql);
    EXPECT_EQ(Columns(), c.Columns);
  }
}

TEST_F(SelectRunTest, TwoUnaliasedExpressionsGetDifferentGeneratedNames) {
  Open("SELECT ETA + 1, ETA * 2 FROM T");
  const std::vector<std::string> columns = Columns();
  ASSERT_EQ(columns.size(), 2u);
  EXPECT_EQ(columns[0].rfind("Expr{", 0), 0u);
  EXPECT_EQ(columns[1].rfind("Expr{", 0), 0u);
  EXPECT_NE(columns[0], columns[1]);
}

TEST_F(SelectRunTest, RowsFollowWhereAndOrderBy) {
  struct TCase {
    const char* Sql;
    std::vector<std::string> Rows;
  };
  const TCase cases[] = {
      {"SELECT COGNOME FROM T WHERE ETA = 25 ORDER BY COGNOME", {"Bianchi", "Verdi"}},
      {"SELECT COGNOME FROM T ORDER BY ETA DESC, ID", {"Rossi", "Bianchi", "Verdi", "rossi"}},
      {"SELECT COGNOME AS C FROM T ORDER BY C DESC", {"Verdi", "Rossi", "rossi", "Bianchi"}},
      {"SELECT ID, ETA + 1 AS E FROM T WHERE ETA > 30", {"1|41"}},
      {"SELECT COGNOME FROM T ORDER BY 1", {"Bianchi", "rossi", "Rossi", "Verdi"}},
      // A repeated key sorts as its first mention does.
      {"SELECT ETA, ID FROM T ORDER BY 1, ETA DESC, 2", {"NULL|3", "25|2", "25|4", "40|1"}},
      {"SELECT T.ETA FROM T WHERE T.ETA IS NULL", {"NULL"}},
      // Texts read from a 20-character column: a part past a text's end is empty, and its
      // length is its own, also when the result is sorted and cut.
      {"SELECT TOP 2 SUBSTRING(COGNOME, 5, 3) AS P, LENGTH(COGNOME) AS L FROM T ORDER BY ID",
       {"i|5", "chi|7"}},
      {"SELECT LENGTH(SUBSTRING(COGNOME, 6, 3)) AS P, LENGTH(COGNOME) AS L FROM T "
       "ORDER BY L DESC, ID",
       {"2|7", "0|5", "0|5", "0|5"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    Open(c.Sql);
    EXPECT_EQ(Rows(), c.Rows);
  }
}

// Whether the last result is the table T itself rather than a copy of its rows.
bool ReadsT(TDataSet& result) {
  const auto* table = dynamic_cast<const TOrvTable*>(&result);
  return table && table->GetTableName() == "T";
}

// The result's columns as name and type.
std::vector<std::pair<std::string, TFieldType>> Shape(TDataSet& result) {
  std::vector<std::pair<std::string, TFieldType>> shape;
  const TFields& fields = result.Fields();
  for (int i = 0; i < fields.Count(); ++i) {
    shape.emplace_back(fields[i]->FieldName(), fields[i]->DataType());
  }
  return shape;
}

TEST_F(SelectRunTest, AReadOnlyAnswerFromTheTableAloneIsReadInPlaceAsItsCopyShowsIt) {
  // Each is read from T itself; cut by a TOP larger than T it is copied, as every read-only
  // answer was: the same columns, types and rows.
  const char* const inPlace[] = {
      "* FROM T",
      "ID, COGNOME AS C FROM T WHERE ETA = 25",
      "COGNOME, ID FROM T WHERE ID BETWEEN 2 AND 3",
      "COGNOME FROM T WHERE ID >= 3",
      "ETA, ID FROM T WHERE ID > 1 ORDER BY ID",
      "ID, ETA FROM T WHERE ETA IS NULL",
      "ID FROM T WHERE ID > 100",
  };
  for (const char* rest : inPlace) {
    SCOPED_TRACE(rest);
    Open(std::string("SELECT ") + rest);
    EXPECT_TRUE(ReadsT(Result()));
    const auto shape = Shape(Result());
    const std::vector<std::string> rows = Rows();
    Open(std::string("SELECT TOP 1000 ") + rest);
    EXPECT_FALSE(ReadsT(Result()));
    EXPECT_EQ(Shape(Result()), shape);
    EXPECT_EQ(Rows(), rows);
  }
  // A copy stays where the answer is not the table's rows as they stand: DISTINCT, an order
  // no index of T serves as it is, computed columns, an INTO table.
  const char* const copied[] = {
      "SELECT DISTINCT ETA FROM T",
      "SELECT COGNOME FROM T ORDER BY ETA",
      "SELECT ID FROM T ORDER BY ID DESC",
      "SELECT ID, ETA + 1 AS E FROM T",
      "SELECT ID INTO COPIA FROM T",
      "SELECT T.*, ID AS X FROM T",
  };
  for (const char* sql : copied) {
    Open(sql);
    EXPECT_FALSE(ReadsT(Result())) << sql;
  }
}

TEST_F(SelectRunTest, AnAnswerReadInPlaceRefusesChangesAndShowsTheTablesRowsAsTheyAre) {
  Open("SELECT ID, ETA FROM T WHERE ETA = 25");
  ASSERT_TRUE(ReadsT(Result()));
  EXPECT_FALSE(Result().CanModify());
  EXPECT_THROW(Result().Edit(), Exception);
  // The table changes through another component of the same database while the answer is
  // open: the answer reads the rows that pass its condition now.
  std::unique_ptr<TOrvTable> table = testing::NewTable("DB", "T");
  table->Open();
  ASSERT_TRUE(table->Locate("ID", TVariant::FromInteger(1), 0));
  table->Edit();
  table->FieldByName("ETA")->SetAsInteger(25);
  table->Post();
  ASSERT_TRUE(table->Locate("ID", TVariant::FromInteger(2), 0));
  table->Delete();
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1|25", "4|25"}));
  // A live request still edits the table itself.
  Open("SELECT ID, ETA FROM T WHERE ID = 4", true);
  ASSERT_TRUE(ReadsT(Result()));
  Result().First();
  Result().Edit();
  Result().FieldByName("ETA")->SetAsInteger(26);
  Result().Post();
  Open("SELECT ETA FROM T WHERE ID = 4");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"26"}));
}

}  // namespace
}  // namespace orv

namespace orv {
namespace {

using testing::Raised;

class SelectErrorsTest : public testing::TQueryTest {
protected:
  SelectErrorsTest() {
    testing::MakeTable("DB", "T",
                       {{"ID", ftAutoInc}, {"COGNOME", ftString, 20}, {"NOTE", ftMemo}});
    AddRow("T", {"", "Rossi", "testo"});
  }
};

TEST_F(SelectErrorsTest, RunningRaisesWhatTheQueryGetsWrong) {
  SetIntegerParam("ZERO", 0);
  SetIntegerParam("NEG", -2);
  struct TCase {
    const char* Sql;
    const char* Message;
  };
  const TCase cases[] = {
      {"SELECT ID FROM T ORDER BY NOPE", "Column 'NOPE' from ORDER BY clause not found - Native "
                                         "error: 30195"},
      {"SELECT ID, COGNOME, NOTE FROM T ORDER BY 4",
       "Invalid field number in ORDER BY clause: 4 - Native error: 20243"},
      {"SELECT ID FROM T ORDER BY 0",
       "Invalid field number in ORDER BY clause: 0 - Native error: 20243"},
      {"SELECT ID FROM T ORDER BY :ZERO",
       "Invalid field number in ORDER BY clause: 0 - Native error: 20243"},
      {"SELECT ID FROM T WHERE NOPE = 1", "Search condition is not applicable - Native error: "
                                          "30144"},
      {"SELECT NOPE FROM T", "Cannot find field NOPE - Native error: 10305"},
      {"SELECT U.ID FROM T",
       "Invalid table name in reference. Table name = T, table alias = , tname = U - Native "
       "error: 30327"},
      {"SELECT ID FROM MISSING",
       "Error on opening table \"MISSING\" (InMemory = 0) in SQL query: Table 'MISSING' does not "
       "exist. - Native error: 30396 - Native error: 10303"},
      {"SELECT ID FROM T T2 X", "End of SQL command expected, but 'X' found at line 1, column 21 - "
                                "Native error: 20260"},
      {"SELECT TOP :NEG ID FROM T", "Invalid TOP row count -2 - Native error: 20471"},
      {"SELECT DISTINCT NOTE FROM T",
       "DISTINCT cannot compare BLOB field 'NOTE' - Native error: 20472"},
      {"SELECT ID FROM T HAVING ID > 1",
       "'Having' condition is not applicable - Native error: 20244"},
      {"SELECT A FROM T UNION 5",
       "Token 'SELECT' expected, but '5' found at line 1, column 23 - Native error: 30194"},
      {"SELECT A FROM T GROUP A",
       "Token 'BY' expected, but 'A' found at line 1, column 23 - Native error: 30185"},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(Raised([&] { Open(c.Sql); }).Message, c.Message) << c.Sql;
  }
}

}  // namespace
}  // namespace orv
