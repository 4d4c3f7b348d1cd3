// Grouped queries run through the processor on a real table: groups on one and two columns,
// NULLs as one group, every aggregate, HAVING, DISTINCT over groups, COUNT(*) from the record
// count, empty inputs, and the errors of select lists that do not fit the groups; and groups read
// from unordered rows against the same rows read in an index's order and broken where the values
// change.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <sstream>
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

// The rows are added in no order of any column, with texts that differ only in case or accent.
// Expected: the rows in the order an index over the group columns gives them (ORDER BY), cut
// where the group values change (case and accents count), each run aggregated here and the runs
// given in that order.
class GroupOrderTest : public testing::TQueryTest {
protected:
  GroupOrderTest() {
    testing::MakeTable("DB", "G",
                       {{"T", ftString, 10}, {"K", ftInteger}, {"V", ftInteger}});
    const char* texts[] = {"e",     "E",     "è", "é",  "É",     "a",    "A",   "à",
                           "abaco", "Abaco", "àbaco", "b", "NULL", "zeta", "Zeta"};
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t range) {
      seed = seed * 1103515245u + 12345u;
      return (seed >> 16) % range;
    };
    for (int i = 0; i < 400; ++i) {
      const uint32_t k = next(5);
      const uint32_t v = next(60);
      AddRow("G", {texts[next(std::size(texts))], k == 4 ? "NULL" : std::to_string(k),
                   v >= 50 ? "NULL" : std::to_string(v)});
    }
  }

  static std::vector<std::string> Split(const std::string& row) {
    std::vector<std::string> parts;
    std::stringstream stream(row);
    for (std::string part; std::getline(stream, part, '|');) parts.push_back(part);
    return parts;
  }

  // The grouping of G on the columns keys (", "-separated, count of them in width), through
  // where, as the index-ordered reading gives it: key values, COUNT(*), COUNT(V), SUM(V),
  // MIN(V), MAX(V), COUNT DISTINCT (V), the groups of fewer than minRows rows left out.
  std::vector<std::string> IndexOrderGroups(const std::string& keys, size_t width,
                                            const std::string& where, int minRows) {
    Open("SELECT " + keys + ", V FROM G " + where + " ORDER BY " + keys);
    std::vector<std::string> groups;
    std::vector<std::string> key;
    std::vector<std::optional<int64_t>> values;
    auto flush = [&] {
      if (values.empty() || static_cast<int>(values.size()) < minRows) return;
      std::vector<int64_t> present;
      for (const auto& value : values)
        if (value) present.push_back(*value);
      std::string row;
      for (const std::string& part : key) row += part + "|";
      row += std::to_string(values.size()) + "|" + std::to_string(present.size()) + "|";
      if (present.empty()) {
        row += "NULL|NULL|NULL|0";
      } else {
        int64_t sum = 0;
        for (const int64_t value : present) sum += value;
        row += std::to_string(sum) + "|" +
               std::to_string(*std::min_element(present.begin(), present.end())) + "|" +
               std::to_string(*std::max_element(present.begin(), present.end())) + "|" +
               std::to_string(std::set<int64_t>(present.begin(), present.end()).size());
      }
      groups.push_back(row);
    };
    for (const std::string& line : Rows()) {
      std::vector<std::string> parts = Split(line);
      const std::string value = parts.back();
      parts.resize(width);
      if (parts != key) {
        flush();
        key = parts;
        values.clear();
      }
      values.push_back(value == "NULL" ? std::nullopt : std::optional<int64_t>(std::stoll(value)));
    }
    flush();
    return groups;
  }
};

TEST_F(GroupOrderTest, GroupsAreThoseOfTheIndexOrderedRows) {
  struct TCase {
    const char* Keys;
    size_t Width;
    const char* Where;
    int MinRows;  // HAVING COUNT(*) >= MinRows
  };
  const TCase cases[] = {
      {"T", 1, "", 0},          // texts by case and accent, NULL first
      {"K", 1, "", 0},          // few groups, NULL among them
      {"T, K", 2, "", 0},       // two columns
      {"V", 1, "", 0},          // many groups, some all NULL
      {"K", 1, "WHERE K = 2", 0},  // one group
      {"T", 1, "WHERE K > 10", 0},  // no row
      {"T, K", 2, "WHERE V IS NOT NULL", 6},  // HAVING over an aggregate
  };
  for (const TCase& c : cases) {
    const std::string keys = c.Keys;
    const std::string where = c.Where;
    SCOPED_TRACE(keys + " " + where);
    const std::vector<std::string> expected = IndexOrderGroups(keys, c.Width, where, c.MinRows);
    if (where.empty()) {
      ASSERT_GT(expected.size(), 4u);
    }
    Open("SELECT " + keys +
         ", COUNT(*), COUNT(V), SUM(V), MIN(V), MAX(V), COUNT DISTINCT (V) FROM G " + where +
         " GROUP BY " + keys +
         (c.MinRows > 0 ? " HAVING COUNT(*) >= " + std::to_string(c.MinRows) : std::string()));
    EXPECT_EQ(Rows(), expected);
  }
}

// AVG per group, against each group's values read from the rows here; the averages are whole
// numbers times 1/8 or such, printed alike, so they are compared as numbers.
TEST_F(GroupOrderTest, AveragesArePerGroup) {
  std::map<std::string, std::pair<int64_t, int64_t>> sums;  // K: sum, count
  Open("SELECT K, V FROM G WHERE V IS NOT NULL");
  for (const std::string& row : Rows()) {
    const std::vector<std::string> parts = Split(row);
    sums[parts[0]].first += std::stoll(parts[1]);
    ++sums[parts[0]].second;
  }
  Open("SELECT K, AVG(V) FROM G WHERE V IS NOT NULL GROUP BY K");
  const std::vector<std::string> rows = Rows();
  ASSERT_EQ(rows.size(), sums.size());
  for (const std::string& row : rows) {
    SCOPED_TRACE(row);
    std::vector<std::string> parts = Split(row);
    std::replace(parts[1].begin(), parts[1].end(), ',', '.');
    const auto& [sum, count] = sums.at(parts[0]);
    EXPECT_NEAR(std::stod(parts[1]), static_cast<double>(sum) / static_cast<double>(count), 1e-9);
  }
}

}  // namespace
}  // namespace orv
