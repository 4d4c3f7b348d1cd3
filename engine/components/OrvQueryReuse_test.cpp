// A query run again: new parameter values (those that shape the parse among them), a changed
// schema, a new text, sub-queries read again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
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

using TSetValue = std::function<void(TParams&)>;

TSetValue Set(const char* name, std::function<void(TParam&)> set) {
  return [name, set](TParams& params) { set(params.ParamByName(name)); };
}

TSetValue SetNull(const char* name, TFieldType type) {
  return Set(name, [type](TParam& p) {
    p.SetDataType(type);
    p.Clear();
  });
}

// One query closed and opened again with other values gives what a query made fresh for those
// values gives, whether it stays prepared (its processor kept) or not (its scanned text kept):
// a NULL value (which turns "=" into IS NULL), a value of another type, a text with accents, a
// date and a NULL date, and the values the parse reads as text or numbers (TOP, ESCAPE, a name
// in ORDER BY).
TEST_F(OrvQueryReuseTest, AQueryOpenedAgainAnswersAsAFreshOne) {
  Exec("CREATE TABLE L (ID INTEGER, COGNOME VARCHAR(20), ORE FLOAT, NATO DATE)");
  Exec("INSERT INTO L (ID, COGNOME, ORE, NATO) VALUES (1, 'Nicolò', 25, '1980-05-01')");
  Exec("INSERT INTO L (ID, COGNOME, ORE) VALUES (2, 'Rossi', 12.5)");
  Exec("INSERT INTO L (ID, NATO) VALUES (3, '1995-11-30')");
  Exec("INSERT INTO L (ID, COGNOME, ORE, NATO) VALUES (4, '50%', 8, '1960-02-29')");
  const auto integer = [](const char* name, int value) {
    return Set(name, [value](TParam& p) { p.SetAsInteger(value); });
  };
  const auto text = [](const char* name, const char* value) {
    return Set(name, [value](TParam& p) { p.SetAsString(value); });
  };
  const auto date = [](int year, int month, int day) {
    return Set("D", [=](TParam& p) { p.SetAsDate(EncodeDate(year, month, day)); });
  };
  const auto both = [](TSetValue first, TSetValue second) {
    return [first, second](TParams& params) {
      first(params);
      second(params);
    };
  };
  const std::pair<const char*, std::vector<TSetValue>> cases[] = {
      {"SELECT ID FROM L WHERE COGNOME = :V OR ORE = :V OR ID = :V",
       {integer("V", 2), text("V", "Nicolò"), SetNull("V", ftString),
        Set("V", [](TParam& p) { p.SetAsFloat(12.5); }), text("V", "Nicolo"), integer("V", 3)}},
      {"SELECT ID FROM L WHERE COGNOME = :V",
       {text("V", "Rossi"), SetNull("V", ftString), text("V", "Nicolò")}},
      {"SELECT ID FROM L WHERE NATO <= :D",
       {date(1990, 1, 1), SetNull("D", ftDate), date(2000, 1, 1),
        Set("D", [](TParam& p) { p.SetAsDateTime(EncodeDate(1980, 5, 1) + 0.5); })}},
      {"SELECT ID FROM L WHERE NATO = :D", {date(1980, 5, 1), SetNull("D", ftDate)}},
      {"SELECT TOP :N ID FROM L ORDER BY ID DESC",
       {integer("N", 1), integer("N", 3), integer("N", 2)}},
      {"SELECT ID FROM L WHERE COGNOME LIKE :P ESCAPE :E",
       {both(text("P", "R%"), text("E", "\\")), both(text("P", "50!%"), text("E", "!")),
        both(text("P", "Nicol_"), text("E", "#"))}},
      {"SELECT ID FROM L ORDER BY :C, ID", {text("C", "COGNOME"), text("C", "ORE")}},
  };
  for (const bool prepared : {true, false}) {
    for (const auto& [sql, values] : cases) {
      SCOPED_TRACE(std::string(sql) + (prepared ? ", prepared" : ", not prepared"));
      auto reused = NewQuery(sql);
      if (prepared) reused->Prepare();
      std::vector<std::vector<std::string>> answers;
      for (size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(i);
        auto fresh = NewQuery(sql);
        values[i](fresh->Params());
        fresh->Open();
        values[i](reused->Params());
        reused->Open();
        answers.push_back(Rows(*reused));
        EXPECT_EQ(answers.back(), Rows(*fresh));
        reused->Close();
      }
      // The values chosen give different answers: a value left from the run before shows.
      EXPECT_NE(std::count(answers.begin(), answers.end(), answers.front()),
                static_cast<std::ptrdiff_t>(answers.size()));
    }
  }
}

// A query run with ExecSQL again and again, as the program's loops run their INSERT, writes each
// run's values; a new text in between runs the new text.
TEST_F(OrvQueryReuseTest, ExecSQLAgainAndANewTextRunTheirOwnValues) {
  Exec("CREATE TABLE W (ID INTEGER, NOME VARCHAR(10))");
  auto insert = NewQuery("INSERT INTO W (ID, NOME) VALUES (:ID, :NOME)");
  const std::pair<int, const char*> rows[] = {{1, "uno"}, {2, "due"}, {3, "tre"}};
  for (const auto& [id, name] : rows) {
    insert->ParamByName("ID").SetAsInteger(id);
    insert->ParamByName("NOME").SetAsString(name);
    insert->ExecSQL();
    EXPECT_EQ(insert->GetRowsAffected(), 1);
  }
  auto query = NewQuery("SELECT NOME FROM W WHERE ID >= :ID ORDER BY ID");
  query->ParamByName("ID").SetAsInteger(2);
  query->Open();
  EXPECT_EQ(Rows(*query), (std::vector<std::string>{"due", "tre"}));
  query->Close();
  query->SetSQL("SELECT ID FROM W WHERE ID < :ID ORDER BY ID DESC");
  query->ParamByName("ID").SetAsInteger(3);
  query->Open();
  EXPECT_EQ(Rows(*query), (std::vector<std::string>{"2", "1"}));
  query->Close();
  query->SQL().Clear();
  query->SQL().Add("SELECT COUNT(*) AS N FROM W");
  query->SQL().Add("WHERE NOME <> :NOME");
  query->ParamByName("NOME").SetAsString("uno");
  query->Open();
  EXPECT_EQ(Rows(*query), std::vector<std::string>{"2"});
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

// An index the last run read through is dropped before the next, and the table a sub-query reads
// is made again with its column of another type: the query closed and opened again (prepared or
// not) reads the tables as they are, as a fresh query does.
TEST_F(OrvQueryReuseTest, AQueryOpenedAgainMeetsADroppedIndexAndAColumnOfAnotherType) {
  for (const bool prepared : {true, false}) {
    SCOPED_TRACE(prepared ? "prepared" : "not prepared");
    Exec("CREATE TABLE S (ID INTEGER, N INTEGER)");
    for (const char* row : {"(1, 30)", "(2, 10)", "(3, 20)"})
      Exec(std::string("INSERT INTO S (ID, N) VALUES ") + row);
    Exec("CREATE INDEX S_N ON S (N)");
    Exec("CREATE TABLE T2 (X INTEGER)");
    Exec("INSERT INTO T2 (X) VALUES (7)");
    auto ordered = NewQuery("SELECT ID FROM S WHERE N >= :N ORDER BY N");
    auto valued = NewQuery("SELECT ID, (SELECT MAX(X) FROM T2) AS V FROM S WHERE ID = :ID");
    if (prepared) {
      ordered->Prepare();
      valued->Prepare();
    }
    ordered->ParamByName("N").SetAsInteger(15);
    ordered->Open();
    EXPECT_EQ(Rows(*ordered), (std::vector<std::string>{"3", "1"}));
    ordered->Close();
    valued->ParamByName("ID").SetAsInteger(1);
    valued->Open();
    EXPECT_EQ(Rows(*valued), std::vector<std::string>{"1|7"});
    valued->Close();

    Exec("DROP INDEX S.S_N");
    Exec("DROP TABLE T2");
    Exec("CREATE TABLE T2 (X VARCHAR(10))");
    Exec("INSERT INTO T2 (X) VALUES ('abc')");
    ordered->ParamByName("N").SetAsInteger(5);
    ordered->Open();
    EXPECT_EQ(Rows(*ordered), (std::vector<std::string>{"2", "3", "1"}));
    valued->ParamByName("ID").SetAsInteger(2);
    valued->Open();
    EXPECT_EQ(Rows(*valued), std::vector<std::string>{"2|abc"});
    auto fresh = NewQuery("SELECT ID, (SELECT MAX(X) FROM T2) AS V FROM S WHERE ID = 2");
    fresh->Open();
    EXPECT_EQ(valued->FieldByName("V")->DataType(), fresh->FieldByName("V")->DataType());
    EXPECT_EQ(valued->FieldByName("V")->Size(), fresh->FieldByName("V")->Size());
    fresh->Close();
    ordered->Close();
    valued->Close();
    Exec("DROP TABLE S");
    Exec("DROP TABLE T2");
  }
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
