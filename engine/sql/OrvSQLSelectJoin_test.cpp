// Joins run through the processor on real tables: every join kind, keys from ON, USING, NATURAL
// and WHERE, conditions beside the keys, chains, and the errors of key lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "testing/ForwardingSQLTable.h"
#include "testing/QueryRunner.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::Raised;

// Employers (one without relationships), relationships (one orphan, one with a NULL employer,
// two of one employer) and a third table keyed by relationship.
class SelectJoinTest : public testing::TQueryTest {
protected:
  SelectJoinTest() {
    testing::MakeTable("DB", "D", {{"ID", ftInteger}, {"COGNOME", ftString, 20}});
    testing::MakeTable("DB", "R",
                       {{"ID", ftInteger}, {"IDDATORE", ftFloat}, {"TIPO", ftString, 10}});
    testing::MakeTable("DB", "P", {{"IDR", ftInteger}, {"MESE", ftInteger}});
    for (const auto& row : std::vector<std::vector<std::string>>{
             {"1", "Rossi"}, {"2", "Bianchi"}, {"3", "Verdi"}, {"NULL", "Neri"}}) {
      AddRow("D", row);
    }
    for (const auto& row : std::vector<std::vector<std::string>>{{"10", "1", "A"},
                                                                 {"11", "1", "B"},
                                                                 {"12", "2", "A"},
                                                                 {"13", "9", "A"},
                                                                 {"14", "NULL", "B"}}) {
      AddRow("R", row);
    }
    for (const auto& row :
         std::vector<std::vector<std::string>>{{"10", "1"}, {"10", "2"}, {"12", "1"}}) {
      AddRow("P", row);
    }
  }
};

TEST_F(SelectJoinTest, EveryJoinKindGivesTheNestedLoopRows) {
  struct TCase {
    const char* Sql;
    std::vector<std::string> Rows;  // sorted
  };
  const TCase cases[] = {
      {"SELECT D.COGNOME, R.ID FROM D JOIN R ON D.ID = R.IDDATORE",
       {"Bianchi|12", "Rossi|10", "Rossi|11"}},
      {"SELECT D.COGNOME, R.ID FROM D INNER JOIN R ON R.IDDATORE = D.ID",
       {"Bianchi|12", "Rossi|10", "Rossi|11"}},
      {"SELECT D.COGNOME, R.ID FROM D LEFT JOIN R ON D.ID = R.IDDATORE",
       {"Bianchi|12", "Neri|NULL", "Rossi|10", "Rossi|11", "Verdi|NULL"}},
      {"SELECT D.COGNOME, R.ID FROM D RIGHT OUTER JOIN R ON D.ID = R.IDDATORE",
       {"Bianchi|12", "NULL|13", "NULL|14", "Rossi|10", "Rossi|11"}},
      {"SELECT D.COGNOME, R.ID FROM D FULL JOIN R ON D.ID = R.IDDATORE",
       {"Bianchi|12", "NULL|13", "NULL|14", "Neri|NULL", "Rossi|10", "Rossi|11", "Verdi|NULL"}},
      // The condition beside the key refuses the first partner of Rossi's range.
      {"SELECT D.COGNOME, R.ID FROM D LEFT JOIN R ON D.ID = R.IDDATORE AND R.TIPO = 'B'",
       {"Bianchi|NULL", "Neri|NULL", "Rossi|11", "Verdi|NULL"}},
      {"SELECT D.COGNOME, R.ID FROM D FULL JOIN R ON D.ID = R.IDDATORE AND R.TIPO = 'B'",
       {"Bianchi|NULL", "NULL|10", "NULL|12", "NULL|13", "NULL|14", "Neri|NULL", "Rossi|11",
        "Verdi|NULL"}},
      {"SELECT D.COGNOME, R.ID FROM D JOIN R ON D.ID = R.IDDATORE AND R.TIPO = 'B'",
       {"Rossi|11"}},
      // No equality: every pair is tried.
      {"SELECT D.COGNOME, R.ID FROM D LEFT JOIN R ON D.ID > R.IDDATORE",
       {"Bianchi|10", "Bianchi|11", "Neri|NULL", "Rossi|NULL", "Verdi|10", "Verdi|11",
        "Verdi|12"}},
      {"SELECT D.ID, P.MESE FROM D, P WHERE D.ID = P.MESE", {"1|1", "1|1", "2|2"}},
      {"SELECT COUNT_D.ID FROM D COUNT_D CROSS JOIN P WHERE COUNT_D.ID = 3",
       {"3", "3", "3"}},
      {"SELECT R.ID, MESE FROM R JOIN P ON P.IDR = R.ID WHERE R.TIPO = 'A'",
       {"10|1", "10|2", "12|1"}},
      // WHERE on the padded side filters after the join.
      {"SELECT D.COGNOME FROM D LEFT JOIN R ON D.ID = R.IDDATORE WHERE R.ID IS NULL",
       {"Neri", "Verdi"}},
      {"SELECT D.COGNOME, P.MESE FROM D JOIN R ON D.ID = R.IDDATORE LEFT JOIN P ON P.IDR = R.ID",
       {"Bianchi|1", "Rossi|1", "Rossi|2", "Rossi|NULL"}},
      {"SELECT D.COGNOME, P.MESE FROM D LEFT JOIN (R JOIN P ON P.IDR = R.ID) ON D.ID = "
       "R.IDDATORE",
       {"Bianchi|1", "Neri|NULL", "Rossi|1", "Rossi|2", "Verdi|NULL"}},
      {"SELECT X.A, R.ID FROM (SELECT ID AS A FROM D WHERE ID > 1) X JOIN R ON X.A = "
       "R.IDDATORE",
       {"2|12"}},
      {"SELECT X.A FROM (SELECT ID AS A FROM D) X WHERE X.A < 3", {"1", "2"}},
      {"SELECT X.ID, Y.ID FROM R X JOIN R Y USING (IDDATORE)",
       {"10|10", "10|11", "11|10", "11|11", "12|12", "13|13"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    EXPECT_EQ(SortedRows(c.Sql), c.Rows);
  }
}

TEST_F(SelectJoinTest, ColumnsKeepTheirOrderWhicheverInputIsReadFirst) {
  // P has fewer rows than R, so the inner join reads P first.
  Open("SELECT * FROM R JOIN P ON R.ID = P.IDR ORDER BY MESE, ID");
  EXPECT_EQ(Columns(), (std::vector<std::string>{"ID", "IDDATORE", "TIPO", "IDR", "MESE"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"10|1|A|10|1", "12|2|A|12|1", "10|1|A|10|2"}));
  Open("SELECT * FROM P JOIN R ON R.ID = P.IDR ORDER BY MESE, ID");
  EXPECT_EQ(Columns(), (std::vector<std::string>{"IDR", "MESE", "ID", "IDDATORE", "TIPO"}));
}

// A join with keys that keeps no unmatched row of its looked-up side drives from the other input
// and gives the rows in that input's order (R is stored 10..14, D 1, 2, 3, NULL); ORDER BY
// orders them as before.
TEST_F(SelectJoinTest, ALookedUpJoinGivesTheDrivingInputsOrder) {
  const std::vector<std::string> leftRows = {"10|Rossi", "11|Rossi", "12|Bianchi", "13|NULL",
                                             "14|NULL"};
  Open("SELECT R.ID, D.COGNOME FROM R LEFT JOIN D ON D.ID = R.IDDATORE");
  EXPECT_EQ(Rows(), leftRows);
  // D JOIN R: the smaller input (D, 4 rows) is looked up, R drives.
  Open("SELECT R.ID, D.COGNOME FROM D JOIN R ON D.ID = R.IDDATORE");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"10|Rossi", "11|Rossi", "12|Bianchi"}));
  Open("SELECT R.ID, D.COGNOME FROM D RIGHT JOIN R ON D.ID = R.IDDATORE");
  EXPECT_EQ(Rows(), leftRows);
  Open("SELECT R.ID, D.COGNOME FROM D RIGHT JOIN R ON D.ID = R.IDDATORE ORDER BY D.COGNOME DESC, "
       "R.ID DESC");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"11|Rossi", "10|Rossi", "12|Bianchi", "14|NULL",
                                              "13|NULL"}));
}

TEST_F(SelectJoinTest, ResultNamesAndOrderOverAJoin) {
  // Ordered by a column the list shows under an alias.
  Open("SELECT D.COGNOME AS DC, R.ID FROM D JOIN R ON D.ID = R.IDDATORE ORDER BY D.COGNOME, R.ID");
  EXPECT_EQ(Columns(), (std::vector<std::string>{"DC", "ID"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"Bianchi|12", "Rossi|10", "Rossi|11"}));
  // Equal names of the two inputs.
  Open("SELECT Y.TIPO, X.TIPO FROM R Y JOIN R X ON X.ID = Y.ID WHERE Y.ID = 10");
  EXPECT_EQ(Columns(), (std::vector<std::string>{"TIPO", "TIPO_1"}));
  EXPECT_EQ(Rows(), (std::vector<std::string>{"A|A"}));
}

// DISTINCT compares the columns the list shows, not the keys the merge reads beside them: rows of
// different partners that show the same values are one row.
TEST_F(SelectJoinTest, DistinctOverAJoinComparesTheShownColumnsOnly) {
  struct TCase {
    const char* Sql;
    std::vector<std::string> Rows;  // sorted
  };
  const TCase cases[] = {
      {"SELECT DISTINCT R.TIPO FROM D JOIN R ON D.ID = R.IDDATORE", {"A", "B"}},
      {"SELECT DISTINCT R.TIPO FROM R LEFT JOIN D ON D.ID = R.IDDATORE", {"A", "B"}},
      {"SELECT DISTINCT R.TIPO FROM D FULL JOIN R ON D.ID = R.IDDATORE", {"A", "B", "NULL"}},
      {"SELECT DISTINCT R.TIPO FROM D FULL JOIN R ON D.ID = R.IDDATORE WHERE D.ID IS NULL",
       {"A", "B", "NULL"}},
      {"SELECT DISTINCT P.MESE, R.TIPO FROM R JOIN P ON R.ID = P.IDR JOIN D ON D.ID = R.IDDATORE",
       {"1|A", "2|A"}},
      {"SELECT DISTINCT R.TIPO, R.TIPO FROM R JOIN D ON D.ID = R.IDDATORE", {"A|A", "B|B"}},
  };
  for (const TCase& c : cases) EXPECT_EQ(SortedRows(c.Sql), c.Rows) << c.Sql;
}

// What an operator's result table was declared with and how many rows it kept and refused.
struct TResultTableLog {
  std::vector<std::string> Fields;
  int Posted = 0;
  int Refused = 0;
};

class TLoggedResultTable : public testing::TForwardingSQLTable {
public:
  TLoggedResultTable(std::unique_ptr<TOrvSQLTable> inner, TResultTableLog& log)
      : TForwardingSQLTable(std::move(inner)), FLog(log) {}
  void ClearDefinitions() override {
    FLog.Fields.clear();
    TForwardingSQLTable::ClearDefinitions();
  }
  void AddFieldDef(const TOrvSQLFieldDef& def) override {
    FLog.Fields.push_back(def.Name);
    TForwardingSQLTable::AddFieldDef(def);
  }
  bool PostIfAccepted() override {
    const bool posted = TForwardingSQLTable::PostIfAccepted();
    ++(posted ? FLog.Posted : FLog.Refused);
    return posted;
  }

private:
  TResultTableLog& FLog;
};

// A joins the result of B JOIN C, whose rows differ only in B.T, the column A's condition reads,
// or in B.K2, a key of A's join; one row of B is there twice.
class DistinctIntoJoinedInputTest : public SelectJoinTest {
protected:
  DistinctIntoJoinedInputTest() {
    testing::MakeTable("DB", "A", {{"K", ftInteger}, {"K2", ftInteger}, {"V", ftInteger}});
    testing::MakeTable("DB", "B",
                       {{"K", ftInteger}, {"K2", ftInteger}, {"S", ftString, 5}, {"T", ftInteger}});
    testing::MakeTable("DB", "C", {{"K", ftInteger}});
    for (const auto& row : std::vector<std::vector<std::string>>{
             {"1", "1", "1"}, {"1", "2", "2"}, {"1", "1", "3"}}) {
      AddRow("A", row);
    }
    for (const auto& row : std::vector<std::vector<std::string>>{
             {"1", "1", "x", "1"}, {"1", "2", "x", "2"}, {"1", "1", "x", "1"}, {"1", "1", "x", "3"}}) {
      AddRow("B", row);
    }
    AddRow("C", {"1"});
  }

  // Runs the text with every result table logged; answers the log of the one declared with
  // field, without V (the inner join's, which A's columns are not in).
  TResultTableLog InnerJoinTable(const std::string& sql, const std::string& field) {
    std::deque<TResultTableLog> logs;
    {
      testing::TScopedStatementTableWrapper logging(
          [&](std::unique_ptr<TOrvSQLTable> table) -> std::unique_ptr<TOrvSQLTable> {
            return std::make_unique<TLoggedResultTable>(std::move(table), logs.emplace_back());
          },
          true);
      Open(sql);
      Rows();
    }
    const auto has = [](const TResultTableLog& log, const std::string& name) {
      return std::find(log.Fields.begin(), log.Fields.end(), name) != log.Fields.end();
    };
    for (const TResultTableLog& log : logs) {
      if (has(log, field) && !has(log, "V")) return log;
    }
    ADD_FAILURE() << "no result table holds " << field << ": " << sql;
    return {};
  }
};

// DISTINCT over a join is handed to a joined input with rows of its own, over every column the
// join reads from it: rows differing only in a key or a condition column still find their
// partners, and where what the condition reads is unknown nothing is handed on.
TEST_F(DistinctIntoJoinedInputTest, RowsDifferingInAKeyOrAConditionColumnStillJoin) {
  struct TCase {
    const char* Sql;
    std::vector<std::string> Rows;  // sorted
  };
  const TCase cases[] = {
      {"SELECT DISTINCT A.V, B.S FROM A JOIN (B JOIN C ON B.K = C.K) ON A.K = B.K AND A.V <= B.T",
       {"1|x", "2|x", "3|x"}},
      {"SELECT DISTINCT A.V, B.S FROM A LEFT JOIN (B JOIN C ON B.K = C.K) ON A.K = B.K AND A.V "
       "<= B.T",
       {"1|x", "2|x", "3|x"}},
      {"SELECT DISTINCT A.V, B.S FROM A LEFT JOIN (B JOIN C ON B.K = C.K) ON A.K = B.K AND A.V = "
       "B.T + 0",
       {"1|x", "2|x", "3|x"}},
      {"SELECT DISTINCT A.V FROM A JOIN (B JOIN C ON B.K = C.K) ON A.K = B.K AND A.K2 = B.K2",
       {"1", "2", "3"}},
      {"SELECT DISTINCT B.S, A.V FROM (B JOIN C ON B.K = C.K) RIGHT JOIN A ON A.K = B.K AND "
       "A.V < B.T",
       {"NULL|3", "x|1", "x|2"}},
      {"SELECT DISTINCT A.V, B.S FROM A LEFT JOIN (B JOIN C ON B.K = C.K) ON A.K = B.K AND "
       "EXISTS (SELECT * FROM P WHERE P.MESE = A.V)",
       {"1|x", "2|x", "3|NULL"}},
      // The inner join's columns go by other names in the join above (K_1, K_12).
      {"SELECT DISTINCT A.V, B.S FROM A JOIN (B JOIN C ON B.K = C.K) ON A.K = C.K",
       {"1|x", "2|x", "3|x"}},
      {"SELECT DISTINCT A.V FROM A JOIN (SELECT K FROM B UNION ALL SELECT K FROM C) X ON A.K = "
       "X.K",
       {"1", "2", "3"}},
      {"SELECT DISTINCT A.V, X.T FROM A JOIN (SELECT TOP 2 K, T FROM B) X ON A.K = X.K",
       {"1|1", "1|2", "2|1", "2|2", "3|1", "3|2"}},
      {"SELECT DISTINCT A.V, X.S FROM A LEFT JOIN (SELECT K, S, T FROM B) X ON A.K = X.K AND "
       "A.V <= X.T",
       {"1|x", "2|x", "3|x"}},
  };
  for (const TCase& c : cases) EXPECT_EQ(SortedRows(c.Sql), c.Rows) << c.Sql;
}

TEST_F(DistinctIntoJoinedInputTest, TheInputKeepsEachCombinationOnce) {
  // B's repeated row is left out by the inner join before its result table (the same values as
  // a row posted, so the unique index never has to refuse it); rows differing in T, which the
  // outer join's condition reads, are kept.
  TResultTableLog log = InnerJoinTable(
      "SELECT DISTINCT A.V, B.S FROM A LEFT JOIN (B JOIN C ON B.K = C.K) ON A.K = B.K AND A.V <= "
      "B.T",
      "T");
  EXPECT_EQ(log.Posted, 3);
  EXPECT_EQ(log.Refused, 0);
  // Keys only: the inner join keeps one row per (K, K2).
  log = InnerJoinTable(
      "SELECT DISTINCT A.V FROM A JOIN (B JOIN C ON B.K = C.K) ON A.K = B.K AND A.K2 = B.K2",
      "K2");
  EXPECT_EQ(log.Posted, 2);
  EXPECT_EQ(log.Refused, 0);
  // Without DISTINCT above, or under a condition whose columns a sub-query chooses, every row is
  // kept.
  log = InnerJoinTable(
      "SELECT A.V, B.S FROM A LEFT JOIN (B JOIN C ON B.K = C.K) ON A.K = B.K AND A.V <= B.T",
      "T");
  EXPECT_EQ(log.Posted, 4);
  EXPECT_EQ(log.Refused, 0);
  log = InnerJoinTable(
      "SELECT DISTINCT A.V, B.S FROM A LEFT JOIN (B JOIN C ON B.K = C.K) ON A.K = B.K AND EXISTS "
      "(SELECT * FROM P WHERE P.MESE = A.V)",
      "S");
  EXPECT_EQ(log.Posted, 4);
  EXPECT_EQ(log.Refused, 0);
}

TEST_F(SelectJoinTest, NaturalJoinKeysOnEquallyNamedColumns) {
  testing::MakeTable("DB", "E", {{"ID", ftInteger}, {"NOTA", ftString, 10}});
  AddRow("E", {"2", "x"});
  AddRow("E", {"7", "y"});
  EXPECT_EQ(SortedRows("SELECT D.COGNOME, E.NOTA FROM D NATURAL JOIN E"),
            (std::vector<std::string>{"Bianchi|x"}));
}

TEST_F(SelectJoinTest, KeyErrorsName) {
  struct TCase {
    const char* Sql;
    std::string Message;
  };
  const TCase cases[] = {
      {"SELECT * FROM D JOIN R USING (TIPO)",
       "Invalid field for join operation. Table name = 'D', FieldName = 'TIPO', i = 0, "
       "FieldExists = 0 - Native error: 10331"},
      {"SELECT * FROM R JOIN D USING (TIPO)",
       "Invalid field for join operation. Table name = 'D', FieldName = 'TIPO', i = 0, "
       "FieldExists = 0 - Native error: 10332"},
      {"SELECT * FROM D JOIN R ON D.COGNOME = R.ID",
       "Join fields 'COGNOME' and 'ID' cannot be compared - Native error: 20491"},
      {"SELECT * FROM D JOIN R ON ID = R.IDDATORE",
       "Ambiguous field reference to 'ID' - Native error: 10404"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    EXPECT_EQ(Raised([&] { Open(c.Sql); }).Message, c.Message);
  }
}

}  // namespace
}  // namespace orv
