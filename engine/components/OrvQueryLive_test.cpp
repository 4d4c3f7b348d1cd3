// Live and read-only query results on the program's contribution bands, and the lifetimes of a
// query's result against its processor and its database.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/components/OrvQuery.h"
#include "platform/data/Field.h"
#include "testing/ApplicationSchema.h"
#include "testing/QueryComponentTests.h"
#include "testing/ErrorText.h"

namespace orv {
namespace {

using testing::MessageOf;

constexpr const char* Bands =
    "SELECT * FROM CONTRIBUTI_DOMESTICI ORDER BY ANNO DESC,TEMPO_DETERMINATO,TIPO_FASCIA,CUAF DESC";
constexpr const char* ReadOnlyText = "Cannot modify a read-only dataset";

class OrvQueryLiveTest : public testing::TQueryComponentTest {
protected:
  OrvQueryLiveTest() {
    Exec(testing::CreateTableStatement(testing::SchemaTable("CONTRIBUTI_DOMESTICI")));
    Exec(testing::CreateTableStatement(testing::SchemaTable("LIVELLI")));
    auto insert = NewQuery(
        "INSERT INTO CONTRIBUTI_DOMESTICI (ANNO, TIPO_FASCIA, RETRIBUZIONE_DA, TEMPO_DETERMINATO, "
        "CUAF, CONTRIBUTO_ORARIO) VALUES (:ANNO, :FASCIA, :DA, :TD, :CUAF, :C)");
    int band = 0;
    for (int year : {2025, 2026})
      for (bool fixedTerm : {false, true})
        for (const char* range : {"A", "B"}) {
          insert->ParamByName("ANNO").SetAsInteger(year);
          insert->ParamByName("FASCIA").SetAsString(range);
          insert->ParamByName("DA").SetAsCurrency(Currency::FromDouble(9.61 * ++band));
          insert->ParamByName("TD").SetAsBoolean(fixedTerm);
          insert->ParamByName("CUAF").SetAsBoolean(band % 2 == 0);
          insert->ParamByName("C").SetAsCurrency(Currency::FromDouble(1.64 + band / 100.0));
          insert->ExecSQL();
        }
  }
  // Year, range and hourly contribution of every band in the bands' order, read afresh.
  static std::vector<std::string> Read() {
    auto query = NewQuery(Bands);
    query->Open();
    EXPECT_FALSE(query->CanModify());
    std::vector<std::string> rows;
    for (; !query->Eof(); query->Next())
      rows.push_back(query->FieldByName("ANNO")->AsString() + " " +
                     query->FieldByName("TIPO_FASCIA")->AsString() + " " +
                     query->FieldByName("CONTRIBUTO_ORARIO")->AsString());
    return rows;
  }
};

TEST_F(OrvQueryLiveTest, ALiveGridEditsInsertsAndDeletesRowsOfTheTable) {
  auto grid = NewQuery(Bands);
  grid->SetRequestLive(true);
  grid->Open();
  ASSERT_TRUE(grid->CanModify());
  ASSERT_EQ(grid->RecordCount(), 8);
  EXPECT_EQ(grid->FieldByName("ANNO")->AsInteger(), 2026);
  // A cell edited, then the move to the next row posts it.
  grid->Edit();
  grid->FieldByName("CONTRIBUTO_ORARIO")->SetAsCurrency(Currency::FromDouble(2.5));
  grid->Next();
  EXPECT_EQ(grid->State(), dsBrowse);
  // The next one deleted.
  const std::string deleted = grid->FieldByName("TIPO_FASCIA")->AsString();
  grid->Delete();
  grid->Append();
  grid->FieldByName("ANNO")->SetAsInteger(2027);
  grid->FieldByName("TIPO_FASCIA")->SetAsString("C");
  grid->FieldByName("CONTRIBUTO_ORARIO")->SetAsCurrency(Currency::FromDouble(1.99));
  grid->Post();
  grid->Close();

  const std::vector<std::string> rows = Read();
  ASSERT_EQ(rows.size(), 8U);
  EXPECT_EQ(rows[0], "2027 C 1,99");
  EXPECT_EQ(rows[1], "2026 A 2,5");
  EXPECT_EQ(deleted, "B");
  EXPECT_EQ(rows[2], "2026 A 1,71");  // the fixed-term band A follows: 2026's B went
}

TEST_F(OrvQueryLiveTest, ResultsThatCannotBeLiveRefuseChanges) {
  // Without RequestLive; a join with it; and with it on a database that reads only.
  auto plain = NewQuery(Bands);
  plain->Open();
  EXPECT_EQ(MessageOf([&] { plain->Edit(); }), ReadOnlyText);
  Exec("INSERT INTO CONTRIBUTI_DOMESTICI (ANNO, TIPO_FASCIA) VALUES (2030, 'Z')");
  plain->Refresh();
  EXPECT_EQ(plain->RecordCount(), 9);
  EXPECT_EQ(plain->FieldByName("ANNO")->AsInteger(), 2030);
  plain->Close();

  Exec("INSERT INTO LIVELLI (CODICE) VALUES ('A')");
  auto join = NewQuery("SELECT C.ANNO, L.CODICE FROM CONTRIBUTI_DOMESTICI C, LIVELLI L");
  join->SetRequestLive(true);
  join->Open();
  EXPECT_EQ(MessageOf([&] { join->Edit(); }), ReadOnlyText);
  join->Close();

  FDatabase->Close();
  FDatabase->SetReadOnly(true);
  FDatabase->Open();
  auto live = NewQuery(Bands);
  live->SetRequestLive(true);
  live->Open();
  EXPECT_FALSE(live->CanModify());
  EXPECT_EQ(MessageOf([&] { live->Insert(); }), ReadOnlyText);
  EXPECT_EQ(MessageOf([&] { live->Delete(); }), ReadOnlyText);
}

// A full join's input read through an index made for the join stays open while the result is
// open, for the next run of the text; once the result closes nothing holds the table, and it can be
// opened alone. (Inner and one-sided joins look their partners up without such an index.) Every
// band's range is A or B, four of each, so the full join pairs 4 x 4 twice and pads no row.
TEST_F(OrvQueryLiveTest, AClosedQueryHoldsNoneOfItsInputTablesOpen) {
  auto join = NewQuery(
      "SELECT A.ANNO, B.ANNO AS ALTRO FROM CONTRIBUTI_DOMESTICI A FULL JOIN CONTRIBUTI_DOMESTICI B ON "
      "A.TIPO_FASCIA = B.TIPO_FASCIA");
  const auto openAlone = [] {
    std::unique_ptr<TOrvTable> table = testing::NewTable("DB", "CONTRIBUTI_DOMESTICI");
    table->SetExclusive(true);
    table->Open();
  };
  for (int run = 0; run < 2; ++run) {
    join->Open();
    EXPECT_EQ(join->RecordCount(), 32);
    EXPECT_ANY_THROW(openAlone());
    join->Close();
    EXPECT_NO_THROW(openAlone());
  }
}

TEST_F(OrvQueryLiveTest, AResultNeverOutlivesItsProcessorOrItsDatabase) {
  // Freed while open.
  auto open = NewQuery(Bands);
  open->Open();
  open.reset();

  // The database closes under open queries: they close and let their processors go.
  auto first = NewQuery(Bands);
  auto second = NewQuery("SELECT * FROM CONTRIBUTI_DOMESTICI WHERE ANNO=:A");
  second->ParamByName("A").SetAsInteger(2025);
  first->SetRequestLive(true);
  first->Open();
  second->Prepare();
  second->Open();
  FDatabase->Close();
  for (TOrvQuery* query : {first.get(), second.get()}) {
    EXPECT_FALSE(query->Active());
    EXPECT_EQ(query->StmtHandle(), nullptr);
    EXPECT_EQ(query->Handle(), nullptr);
    EXPECT_EQ(query->GetDatabase(), nullptr);
  }
  FDatabase->Open();

  // Prepared once, opened twice with new values, then unprepared while open.
  second->Prepare();
  for (int year : {2025, 2026}) {
    second->Close();
    second->ParamByName("A").SetAsInteger(year);
    second->Open();
    EXPECT_EQ(second->RecordCount(), 4);
    EXPECT_EQ(second->FieldByName("ANNO")->AsInteger(), year);
  }
  second->UnPrepare();
  EXPECT_FALSE(second->Active());
  EXPECT_EQ(second->GetDatabase(), nullptr);

  // A failed run, then a good one on the same query.
  second->SetSQL("SELECT * FROM CONTRIBUTI_DOMESTICI WHERE NESSUNA=1");
  EXPECT_NE(MessageOf([&] { second->Open(); }), "");
  EXPECT_EQ(second->Handle(), nullptr);
  second->SetSQL(Bands);
  second->Open();
  EXPECT_EQ(second->RecordCount(), 8);
}

}  // namespace
}  // namespace orv
