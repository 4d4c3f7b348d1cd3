// Grouped queries run through the processor on a real table: groups on one and two columns,
// NULLs as one group, every aggregate, HAVING, DISTINCT over groups, COUNT(*) from the record
// count, empty inputs, and the errors of select lists that do not fit the groups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testing/QueryRunner.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::Raised;

class GroupByTest : public testing::TQueryTest {
protected:
  GroupByTest() {
    testing::MakeTable("DB", "C",
                       {{"MESE", ftInteger}, {"ANNO", ftInteger}, {"LORDO", ftFloat},
                        {"NOME", ftString, 10}});
    testing::MakeTable("DB", "VUOTA", {{"A", ftInteger}});
    for (const auto& row : std::vector<std::vector<std::string>>{{"1", "2024", "100", "a"},
                                                                 {"1", "2024", "150", "A"},
                                                                 {"2", "2024", "200", "b"},
                                                                 {"2", "2025", "NULL", "b"},
                                                                 {"3", "2025", "50", "c"},
                                                                 {"NULL", "2025", "10", "d"},
                                                                 {"NULL", "2024", "20", "e"}}) {
      AddRow("C", row);
    }
  }
};

TEST_F(GroupByTest, GroupsGiveOneRowEach) {
  struct TCase {
    const char* Sql;
    std::vector<std::string> Rows;  // sorted
  };
  const TCase cases[] = {
      {"SELECT MESE, COUNT(*) FROM C GROUP BY MESE", {"1|2", "2|2", "3|1", "NULL|2"}},
      {"SELECT MESE, ANNO, COUNT(*) AS N FROM C GROUP BY MESE, ANNO",
       {"1|2024|2", "2|2024|1", "2|2025|1", "3|2025|1", "NULL|2024|1", "NULL|2025|1"}},
      {"SELECT MESE, SUM(LORDO), MIN(LORDO), MAX(LORDO), COUNT(LORDO), AVG(LORDO) FROM C "
       "WHERE MESE IS NOT NULL GROUP BY MESE",
       {"1|250|100|150|2|125", "2|200|200|200|1|200", "3|50|50|50|1|50"}},
      {"SELECT MAX(LORDO) AS LORDO, MESE FROM C GROUP BY MESE", {"150|1", "200|2", "20|NULL", "50|3"}},
      // HAVING on an aggregate the list does not show, and on an alias.
      {"SELECT MESE FROM C GROUP BY MESE HAVING COUNT(*) > 1", {"1", "2", "NULL"}},
      {"SELECT MESE, SUM(LORDO) AS S FROM C GROUP BY MESE HAVING S >= 200", {"1|250", "2|200"}},
      {"SELECT ANNO FROM C WHERE LORDO > 60 GROUP BY ANNO", {"2024"}},
      {"SELECT COUNT(*) FROM C", {"7"}},
      {"SELECT COUNT(*) FROM C WHERE MESE = 2", {"2"}},
      {"SELECT COUNT(*), SUM(LORDO) FROM C WHERE ANNO = 2025", {"3|60"}},
      {"SELECT COUNT(*) FROM C HAVING COUNT(*) > 7", {}},
      {"SELECT COUNT(*) FROM VUOTA", {"0"}},
      {"SELECT A, COUNT(*) FROM VUOTA GROUP BY A", {}},
      // Texts differing in case are different groups.
      {"SELECT NOME, COUNT(*) FROM C WHERE MESE = 1 GROUP BY NOME", {"A|1", "a|1"}},
      // An alias of a computed column groups by that column.
      {"SELECT ANNO - 2000 AS Y, COUNT(*) FROM C GROUP BY Y", {"24|4", "25|3"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    EXPECT_EQ(SortedRows(c.Sql), c.Rows);
  }
}

TEST_F(GroupByTest, DistinctAppliesToTheGroupsRows) {
  AddRow("C", {"3", "2025", "1", "f"});
  EXPECT_EQ(SortedRows("SELECT DISTINCT COUNT(*) FROM C GROUP BY MESE"),
            (std::vector<std::string>{"2"}));
  Open("SELECT DISTINCT ANNO, COUNT(*) AS N FROM C GROUP BY ANNO, MESE ORDER BY ANNO DESC, N");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"2025|1", "2025|2", "2024|1", "2024|2"}));
}

// The grouping goes back to a group's last row in its input's result table: over an input with
// DISTINCT that is the table of the distinct rows, so each combination counts once.
TEST_F(GroupByTest, AGroupingCountsTheDistinctRowsOfItsInput) {
  EXPECT_EQ(SortedRows("SELECT ANNO, COUNT(*), MAX(MESE) FROM (SELECT DISTINCT ANNO, MESE FROM C) X "
                       "GROUP BY ANNO"),
            (std::vector<std::string>{"2024|3|2", "2025|3|3"}));
  EXPECT_EQ(SortedRows("SELECT COUNT(*) FROM (SELECT DISTINCT NOME FROM C) X"),
            (std::vector<std::string>{"6"}));
}

TEST_F(GroupByTest, GroupedResultsAreOrdered) {
  Open("SELECT MESE, SUM(LORDO) AS S FROM C GROUP BY MESE ORDER BY S DESC");
  EXPECT_EQ(Rows(), (std::vector<std::string>{"1|250", "2|200", "3|50", "NULL|30"}));
}

TEST_F(GroupByTest, SelectListsThatDoNotFitTheGroupsRaise) {
  struct TCase {
    const char* Sql;
    std::string Message;
  };
  const TCase cases[] = {
      {"SELECT MESE, ANNO FROM C GROUP BY MESE",
       "Field is not included in GROUP BY list. Table name = '', Field name = 'ANNO', FieldNo = "
       "1, Found field name = 'ANNO' - Native error: 10342"},
      {"SELECT MESE, COUNT(*) FROM C",
       "Field is not included in GROUP BY list. Table name = '', Field name = 'MESE', FieldNo = "
       "0, Found field name = 'MESE' - Native error: 10342"},
      {"SELECT MESE + ANNO AS X FROM C GROUP BY MESE",
       "Expression (Name=\"X\", DisplayName=\"X\") cannot be used with GROUP BY. Possibly "
       "expression is not aggregate, but it uses fields not included into group fields - Native "
       "error: 20269"},
      {"SELECT COUNT(*) AS N FROM C GROUP BY N",
       "Invalid field for 'GROUP BY.' Table name = '', FieldName = 'N', i = 0, FieldExists = 0 - "
       "Native error: 20245"},
      {"SELECT MESE FROM C GROUP BY NESSUNA",
       "Invalid field for 'GROUP BY.' Table name = '', FieldName = 'NESSUNA', i = 0, "
       "FieldExists = 0 - Native error: 20245"},
      {"SELECT MESE FROM C HAVING MESE > 1",
       "'Having' condition is not applicable - Native error: 20244"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Sql);
    EXPECT_EQ(Raised([&] { Open(c.Sql); }).Message, c.Message);
  }
}

}  // namespace
}  // namespace orv
