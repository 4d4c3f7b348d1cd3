/*
 * Checks when calculated and lookup fields get their values and how long they keep them. Order
 * lines multiply price by quantity in an OnCalcFields handler and fetch a city name from a second
 * dataset by key. The handler counts its runs, and the dataset counts its fetches, so the tests
 * can tell a recalculation from a value kept in a record buffer. Fields are created and linked
 * before Open, and each test starts on the first line.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/data/DataSet.h"
#include "platform/data/NumericFields.h"
#include "platform/data/StringFields.h"
#include "testing/MemoryDataSet.h"

namespace orv {
namespace {

// A field of `kind` made before open and owned by `dataSet`.
template <typename Field, typename... Size>
Field* AddField(TDataSet& dataSet, const char* name, TFieldKind kind, Size... size) {
  // The pack is empty for numeric fields and carries the length for string ones.
  auto* field = new Field(&dataSet, size...);
  field->SetFieldName(name);
  field->SetFieldKind(kind);
  field->SetDataSet(&dataSet);
  return field;
}

// Order lines (ID, PREZZO, QTA, CITTA_ID) with a calculated TOTALE and NOTE (wide, 100
// characters) and a lookup CITTA from a second dataset of cities (ID, NOME).
class CalcFieldsTest : public ::testing::Test {
protected:
  void SetUp() override {
    Cities.FieldDefs().Add("ID", ftInteger);
    Cities.FieldDefs().Add("NOME", ftString, 30);
    Cities.Open();
    for (auto [id, name] : {std::pair{1, "Roma"}, std::pair{2, "Milano"}}) {
      Cities.Append();
      Cities.FieldByName("ID")->SetAsInteger(id);
      Cities.FieldByName("NOME")->SetAsString(name);
      Cities.Post();
    }

    Lines.FieldDefs().Add("ID", ftInteger);
    Lines.FieldDefs().Add("PREZZO", ftFloat);
    Lines.FieldDefs().Add("QTA", ftInteger);
    Lines.FieldDefs().Add("CITTA_ID", ftInteger);
    AddField<TIntegerField>(Lines, "ID", fkData);
    Prezzo = AddField<TFloatField>(Lines, "PREZZO", fkData);
    Qta = AddField<TIntegerField>(Lines, "QTA", fkData);
    AddField<TIntegerField>(Lines, "CITTA_ID", fkData);
    // The calculated and lookup fields have no FieldDefs entry, as their values are worked out and
    // not stored in the row.
    Totale = AddField<TFloatField>(Lines, "TOTALE", fkCalculated);
    Note = AddField<TWideStringField>(Lines, "NOTE", fkCalculated, 100);
    Citta = AddField<TStringField>(Lines, "CITTA", fkLookup, 30);
    Citta->SetLookupDataSet(&Cities);
    // CITTA_ID of the line is matched with ID in Cities, and NOME of the city found becomes the
    // value.
    Citta->SetKeyFields("CITTA_ID");
    Citta->SetLookupKeyFields("ID");
    Citta->SetLookupResultField("NOME");
    Lines.SetOnCalcFields([this](TDataSet&) {
      ++Calculations;
      Totale->SetAsFloat(Prezzo->AsFloat() * Qta->AsInteger());
      // Fills all 100 characters, with a different one at the end so that a cut value would be
      // noticed.
      Note->SetAsWideString(std::u16string(99, u'à') + u"€");
    });
    // Three buffers for three rows let every row stay in memory, which the fetch count relies on
    // later.
    Lines.SetBufferCount(3);
    Lines.Open();
    for (int i = 1; i <= 3; ++i) {
      Lines.Append();
      Lines.FieldByName("ID")->SetAsInteger(i);
      // Prices 1.5, 3 and 4.5 with quantities 1, 2 and 3 give totals 1.5, 6 and 13.5; the third
      // line points to a city that does not exist.
      Prezzo->SetAsFloat(1.5 * i);
      Qta->SetAsInteger(i);
      Lines.FieldByName("CITTA_ID")->SetAsInteger(i);
      Lines.Post();
    }
    Lines.First();
  }

  testing::TMemoryDataSet Cities;
  testing::TMemoryDataSet Lines;
  TField* Prezzo;
  TField* Qta;
  TField* Totale;
  TField* Note;
  TField* Citta;
  int Calculations = 0;
};

TEST_F(CalcFieldsTest, EachRowCarriesItsOwnCalculatedAndLookupValues) {
  // NOTE alone has 100 two-byte characters, so the space for calculated values must exceed 200
  // bytes.
  EXPECT_GT(Lines.CalcFieldsSize(), 2 * 101);
  const double totals[] = {1.5, 6, 13.5};
  const char* cities[] = {"Roma", "Milano", ""};
  for (int i = 0; i < 3; ++i, Lines.Next()) {
    EXPECT_EQ(Totale->AsFloat(), totals[i]);
    EXPECT_EQ(Note->AsWideString(), std::u16string(99, u'à') + u"€");
    EXPECT_EQ(Citta->AsString(), cities[i]);
    EXPECT_EQ(Citta->IsNull(), i == 2);  // no city 3
  }
  // Every record in the ring keeps its own values: step back without fetching again.
  int fetches = Lines.Fetches();
  // The last Next of the loop found no fourth row and stayed on the third, so this steps to the
  // second.
  Lines.Prior();
  EXPECT_EQ(Totale->AsFloat(), 6);
  EXPECT_EQ(Citta->AsString(), "Milano");
  Lines.Prior();
  EXPECT_EQ(Totale->AsFloat(), 1.5);
  EXPECT_EQ(Lines.Fetches(), fetches);
  EXPECT_EQ(Lines.State(), dsBrowse);
}

TEST_F(CalcFieldsTest, EditingRecalculatesOnEachChangeOnlyWithAutoCalcFields) {
  int before = Calculations;
  Lines.Edit();
  // Entering edit runs the handler once by itself, before a field changes.
  EXPECT_EQ(Calculations, before + 1);
  Qta->SetAsInteger(10);
  // 1.5 * 10: the new quantity alone set off the recalculation.
  EXPECT_EQ(Totale->AsFloat(), 15);
  Lines.Cancel();
  EXPECT_EQ(Totale->AsFloat(), 1.5);

  Lines.SetAutoCalcFields(false);
  Lines.Edit();
  Qta->SetAsInteger(10);
  // The total stays stale while automatic calculation is off, and Post brings it up to date.
  EXPECT_EQ(Totale->AsFloat(), 1.5);
  Lines.Post();
  EXPECT_EQ(Totale->AsFloat(), 15);
}

TEST_F(CalcFieldsTest, LookupsAreFreshAndNullWhileTheLookupDatasetIsClosed) {
  Cities.First();
  Cities.Edit();
  Cities.FieldByName("NOME")->SetAsString("Roma Capitale");
  Cities.Post();
  // Posting in Cities does not touch the values held for the lines; Refresh works them out again.
  Lines.Refresh();
  EXPECT_EQ(Citta->AsString(), "Roma Capitale");

  Cities.Close();
  Lines.Refresh();
  EXPECT_TRUE(Citta->IsNull());
  EXPECT_EQ(Lines.Lookup("ID", TVariant::FromInteger(2), "CITTA;TOTALE"),
            TVariant::FromArray({TVariant::Null(), TVariant::FromDouble(6)}));
}

TEST_F(CalcFieldsTest, CalculatedFieldsAreWrittenOnlyInTheirStates) {
  EXPECT_THROW(Totale->SetAsFloat(1), EDatabaseError);
  Lines.Edit();
  Totale->SetAsFloat(7);  // by hand while editing
  // Writing a calculated field sets off no recalculation, which would have put 1.5 back, and does
  // not count as a change to the record.
  EXPECT_EQ(Totale->AsFloat(), 7);
  EXPECT_FALSE(Lines.Modified());
  Lines.Cancel();
}

}  // namespace
}  // namespace orv
