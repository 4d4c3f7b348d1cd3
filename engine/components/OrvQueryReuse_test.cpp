// A query run again: new parameter values, a changed schema, sub-queries read again; and a NULL
// date compared with a date parameter.
#include <gtest/gtest.h>

#include <functional>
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

// One query opened again with other values gives what a query made fresh for those values gives:
// a NULL value, a value of another type, a text with accents.
TEST_F(OrvQueryReuseTest, AQueryOpenedAgainAnswersAsAFreshOne) {
  Exec("CREATE TABLE L (ID INTEGER, COGNOME VARCHAR(20), ORE FLOAT)");
  Exec("INSERT INTO L (ID, COGNOME, ORE) VALUES (1, 'Nicolò', 25)");
  Exec("INSERT INTO L (ID, COGNOME, ORE) VALUES (2, 'Rossi', 12.5)");
  Exec("INSERT INTO L (ID) VALUES (3)");
  const char* sql = "SELECT ID FROM L WHERE COGNOME = :V OR ORE = :V OR ID = :V";
  const std::vector<std::function<void(TParam&)>> values = {
      [](TParam& p) { p.SetAsInteger(2); },
      [](TParam& p) { p.SetAsString("Nicolò"); },
      [](TParam& p) {
        p.SetDataType(ftString);
        p.Clear();
      },
      [](TParam& p) { p.SetAsFloat(12.5); },
      [](TParam& p) { p.SetAsString("Nicolo"); },
      [](TParam& p) { p.SetAsInteger(3); },
  };
  auto reused = NewQuery(sql);
  reused->Prepare();
  for (size_t i = 0; i < values.size(); ++i) {
    SCOPED_TRACE(i);
    auto fresh = NewQuery(sql);
    values[i](fresh->ParamByName("V"));
    fresh->Open();
    values[i](reused->ParamByName("V"));
    reused->Open();
    EXPECT_EQ(Rows(*reused), Rows(*fresh));
    reused->Close();
  }
}

// Between two runs of one prepared query the table under it changes: a column added, an index
// made, the table dropped and made again with other columns. Each run reads the table as it is.
TEST_F(OrvQueryReuseTest, APreparedQuerySeesTheSchemaAsItIsAtEachRun) {
  Exec("CREATE TABLE S (ID INTEGER, N INTEGER)");
  Exec("INSERT INTO S (ID, N) VALUES (1, 10)");
  auto query = NewQuery("SELECT * FROM S WHERE ID = :ID");
  query->Prepare();
  query->ParamByName("ID").SetAsInteger(1);
  query->Open();
  EXPECT_EQ(Rows(*query), std::vector<std::string>{"1|10"});
  query->Close();
  Exec("ALTER TABLE S ADD (NOTA VARCHAR(10))");
  Exec("UPDATE S SET NOTA = 'x'");
  query->Open();
  EXPECT_EQ(Rows(*query), std::vector<std::string>{"1|10|x"});
  query->Close();
  Exec("CREATE INDEX S_N ON S (N)");
  query->Open();
  EXPECT_EQ(Rows(*query), std::vector<std::string>{"1|10|x"});
  query->Close();
  Exec("DROP TABLE S");
  Exec("CREATE TABLE S (ID VARCHAR(5))");
  Exec("INSERT INTO S (ID) VALUES ('1')");
  query->Open();
  EXPECT_EQ(Rows(*query), std::vector<std::string>{"1"});
  EXPECT_EQ(query->FieldCount(), 1);
}

// An uncorrelated sub-query (IN, EXISTS, a value) runs again at each run of the statement: a row
// its table gains between two runs counts at the second.
TEST_F(OrvQueryReuseTest, AnUncorrelatedSubqueryReadsItsTableAtEachRun) {
  Exec("CREATE TABLE R (ID INTEGER)");
  Exec("CREATE TABLE C (IDR INTEGER, MESE INTEGER)");
  for (int id = 1; id <= 3; ++id) Exec("INSERT INTO R (ID) VALUES (" + std::to_string(id) + ")");
  Exec("INSERT INTO C (IDR, MESE) VALUES (1, 3)");
  for (const char* sql : {"SELECT ID FROM R WHERE NOT (ID IN (SELECT IDR FROM C WHERE MESE = :M))",
                          "SELECT ID FROM R WHERE NOT EXISTS (SELECT * FROM C WHERE C.IDR = R.ID "
                          "AND MESE = :M)",
                          "SELECT ID FROM R WHERE ID > (SELECT COUNT(*) FROM C WHERE MESE = :M)"}) {
    SCOPED_TRACE(sql);
    Exec("DELETE FROM C WHERE IDR = 2");
    auto query = NewQuery(sql);
    query->Prepare();
    query->ParamByName("M").SetAsInteger(3);
    query->Open();
    EXPECT_EQ(Rows(*query), (std::vector<std::string>{"2", "3"}));
    query->Close();
    Exec("INSERT INTO C (IDR, MESE) VALUES (2, 3)");
    query->Open();
    EXPECT_EQ(Rows(*query), std::vector<std::string>{"3"});
    query->Close();
    query->ParamByName("M").SetAsInteger(4);
    query->Open();
    EXPECT_EQ(Rows(*query), (std::vector<std::string>{"1", "2", "3"}));
  }
}

}  // namespace
}  // namespace orv
