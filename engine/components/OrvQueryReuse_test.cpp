// A query run again: new parameter values, a changed schema, sub-queries read per row.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/components/OrvQuery.h"
#include "platform/data/Field.h"
#include "platform/os/DateTime.h"
#include "testing/QueryComponentTests.h"

namespace orv {
namespace {

using OrvQueryReuseTest = testing::TQueryComponentTest;

std::vector<std::string> Rows(TOrvQuery& query) {
  std::vector<std::string> rows;
  for (query.First(); !query.Eof(); query.Next()) {
    std::string row;
    for (int i = 0; i < query.FieldCount(); ++i) {
      if (i) row += '|';
      row += query.Fields()[i]->IsNull() ? "NULL" : query.Fields()[i]->AsString();
    }
    rows.push_back(row);
  }
  return rows;
}

// The dashboard's count of relationships hired by a day: a relationship with no hiring date is
// not among them, whichever side of the comparison the day stands on.
TEST_F(OrvQueryReuseTest, ANullDateMeetsNoDateParameter) {
  Exec("CREATE TABLE R (ID INTEGER, ASSUNTO DATE)");
  Exec("INSERT INTO R (ID, ASSUNTO) VALUES (1, '2024-01-10')");
  Exec("INSERT INTO R (ID) VALUES (2)");
  Exec("INSERT INTO R (ID, ASSUNTO) VALUES (3, '2025-01-01')");
  const std::pair<const char*, std::vector<std::string>> cases[] = {
      {"SELECT ID FROM R WHERE ASSUNTO <= :D", {"1"}},
      {"SELECT ID FROM R WHERE :D >= ASSUNTO", {"1"}},
      {"SELECT ID FROM R WHERE ASSUNTO < :D OR ID = 99", {"1"}},
      {"SELECT ID FROM R WHERE ASSUNTO <> :D", {"1", "3"}},
      {"SELECT ID FROM R WHERE ASSUNTO > :D", {"3"}},
  };
  for (const auto& [sql, rows] : cases) {
    SCOPED_TRACE(sql);
    auto query = NewQuery(sql);
    query->ParamByName("D").SetAsDate(EncodeDate(2024, 6, 30));
    query->Open();
    EXPECT_EQ(Rows(*query), rows);
  }
  // A NULL date parameter still finds the rows without a date by "=".
  auto query = NewQuery("SELECT ID FROM R WHERE ASSUNTO = :D");
  query->ParamByName("D").SetDataType(ftDate);
  query->ParamByName("D").Clear();
  query->Open();
  EXPECT_EQ(Rows(*query), std::vector<std::string>{"2"});
}

}  // namespace
}  // namespace orv
