// Locate and Lookup of the table give the framework's answers and events (testing/LocateCases.h)
// over a database file and over MEMORY; under an active index the first match in its order.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/components/OrvTable.h"
#include "testing/DataSetTables.h"
#include "testing/LocateCases.h"

namespace orv {
namespace {

using testing::MakeTable;
using testing::NewTable;
using Trace = std::vector<std::string>;

// Runs each test against the database named by the parameter. SetUp fills ANAGRAFICA first and
// hooks the scroll events afterwards, so FEvents holds nothing from the loading.
class OrvDataSetLocateTest : public testing::TDataSetTablesTest,
                             public ::testing::WithParamInterface<const char*> {
protected:
  void SetUp() override {
    MakeTable(GetParam(), "ANAGRAFICA",
              {{"ID", ftInteger}, {"COGNOME", ftString, 20}, {"NOME", ftString, 20}},
              {{"BYIDDESC", "ID", ixDescending}});
    FTable = NewTable(GetParam(), "ANAGRAFICA");
    FTable->Open();
    for (const auto& row : testing::LocateRows()) {
      FTable->Append();
      FTable->FieldByName("ID")->SetAsInteger(row.Id);
      FTable->FieldByName("COGNOME")->SetAsString(row.Cognome);
      // A row without a first name leaves NOME unassigned, so it is posted as NULL rather than as
      // an empty text.
      if (row.Nome) FTable->FieldByName("NOME")->SetAsString(*row.Nome);
      FTable->Post();
    }
    FTable->SetBeforeScroll([this](TDataSet&) { FEvents.push_back("BeforeScroll"); });
    FTable->SetAfterScroll([this](TDataSet&) { FEvents.push_back("AfterScroll"); });
  }
  int Id() { return FTable->FieldByName("ID")->AsInteger(); }

  std::unique_ptr<TOrvTable> FTable;
  Trace FEvents;
};

TEST_P(OrvDataSetLocateTest, LocateAnswersAsTheFrameworkDoes) {
  for (const auto& c : testing::LocateCases()) {
    // Starting on the last row, ID 6, gives a failed search a known place to stay on.
    FTable->Last();
    FEvents.clear();
    const bool found = FTable->Locate(c.KeyFields, c.KeyValues, c.Options);
    EXPECT_EQ(found, c.FoundId != 0) << c.Name;
    if (!found) {
      // A miss has already announced the move with BeforeScroll, but no AfterScroll follows,
      // because the record stays where it was.
      EXPECT_EQ(FEvents, Trace{"BeforeScroll"}) << c.Name;
      EXPECT_EQ(Id(), 6) << c.Name;
      continue;
    }
    EXPECT_EQ(FEvents, (Trace{"BeforeScroll", "AfterScroll"})) << c.Name;
    EXPECT_EQ(Id(), c.FoundId) << c.Name;
    // This holds because the rows are appended in ID order and no index is active: ID 3 is record
    // 3.
    EXPECT_EQ(FTable->RecNo(), c.FoundId) << c.Name;
  }
}

TEST_P(OrvDataSetLocateTest, LookupAnswersWithoutMoving) {
  FTable->First();
  FTable->Next();
  FEvents.clear();
  EXPECT_EQ(FTable->Lookup("ID", TVariant::FromInteger(3), "COGNOME"),
            TVariant::FromString(Utf8ToAnsi("perché")));
  EXPECT_EQ(FTable->Lookup("COGNOME", testing::Text(u"Verdi"), "ID;NOME"),
            TVariant::FromArray({TVariant::FromInteger(6), TVariant::FromString(AnsiString("Anna"))}));
  EXPECT_EQ(FTable->Lookup("COGNOME", testing::Text(u"Bianchi"), "NOME"), TVariant::Null());
  // ID 6 is the highest, being first under BYIDDESC below, so 99 matches no row and the answer is
  // Null, not an error.
  EXPECT_EQ(FTable->Lookup("ID", TVariant::FromInteger(99), "NOME"), TVariant::Null());
  EXPECT_TRUE(FEvents.empty());
  EXPECT_EQ(Id(), 2);
  // Next reaching ID 3 from ID 2 shows that the cursor's own position survived the lookups, not
  // just the values in the buffer.
  FTable->Next();
  EXPECT_EQ(Id(), 3);
}

TEST_P(OrvDataSetLocateTest, AnActiveIndexGivesItsFirstMatch) {
  FTable->SetIndexName("BYIDDESC");
  ASSERT_TRUE(FTable->Locate("NOME", testing::Text(u"Anna"), 0));
  EXPECT_EQ(Id(), 6);
  // Under the descending index ID 6 is record 1, and Next goes down to 5; in the unindexed order 6
  // would be the last record.
  EXPECT_EQ(FTable->RecNo(), 1);
  FTable->Next();
  EXPECT_EQ(Id(), 5);
}

INSTANTIATE_TEST_SUITE_P(Databases, OrvDataSetLocateTest, ::testing::Values("DB", "MEMORY"));

}  // namespace
}  // namespace orv
