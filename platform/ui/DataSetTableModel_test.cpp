/*
 * Drives the model through a real TDBGrid over an in-memory dataset, so painting, the data link
 * and column sizing all take part. The first test uses a field that throws on every text read and
 * counts the boxes opened. The others share a fixture with one posted row, reading cells with
 * Shown and writing them with Type, which call the model's data and setData as a view would.
 */
#include "platform/ui/DataSetTableModel.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>

#include "platform/data/NumericFields.h"
#include "platform/ui/DBGrid.h"
#include "testing/MemoryDataSet.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

// A field whose text cannot be read.
class TUnreadableField : public TIntegerField {
public:
  using TIntegerField::TIntegerField;

protected:
  // The message has no full stop; the box is expected to show it with one.
  std::string GetText(bool) const override { throw Exception("Valore illeggibile"); }
};

// The order matters: paint, check that no box opened, let the event loop run, then count the
// boxes.
TEST(DataSetTableModel, ACellThatCannotBeReadIsReportedOnceAfterPainting) {
  testing::TMemoryDataSet data;
  data.FieldDefs().Add("ID", ftInteger);
  auto* field = new TUnreadableField(&data);
  field->SetFieldName("ID");
  field->SetDataSet(&data);
  data.Open();
  // Three unreadable rows give several failed reads in one painting, yet one box is expected.
  for (int id = 1; id <= 3; ++id) {
    data.Append();
    field->SetAsInteger(id);
    data.Post();
  }
  testing::TScriptedDialogs dialogs;
  TDataSource source;
  source.SetDataSet(&data);
  TDBGrid grid;
  grid.SetDataSource(&source);
  grid.show();
  // grab paints at once, so a box opened while painting would already be recorded on the next
  // line.
  grid.grab();
  EXPECT_TRUE(dialogs.Records().empty()) << "a box opened while the grid painted";
  // This read fails too, but adds no report because FReadFailed is already set.
  EXPECT_FALSE(grid.model()->data(grid.model()->index(0, 0)).isValid());
  // Delivers the queued call that shows the message.
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Valore illeggibile."});
  // Painting again without a Refresh in between must not bring a second box.
  grid.grab();
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs.Records().size(), 1u);
}

// One row of a boolean, an amount and a coded text under a grid whose columns are declared too
// narrow for them, the coded column showing descriptions.
class DataSetTableModelTexts : public ::testing::Test {
protected:
  void SetUp() override {
    Data.FieldDefs().Add("CONVIVENTE", ftBoolean);
    Data.FieldDefs().Add("IMPORTO", ftCurrency);
    Data.FieldDefs().Add("TIPO", ftString, 20);
    Data.Open();
    Data.Append();
    Data.FieldByName("CONVIVENTE")->SetAsBoolean(false);
    Data.FieldByName("IMPORTO")->SetAsFloat(1053.39);
    Data.FieldByName("TIPO")->SetAsString("NON_CONVIVENTE");
    Data.Post();
    Source.SetDataSet(&Data);
    // Twenty pixels is less than any of the captions needs, which the width test relies on.
    Grid.SetColumns({{"CONVIVENTE", "Convivente con il datore", 20},
                     {"IMPORTO", "Importo", 20},
                     {"TIPO", "Tipo", 20, false,
                      {{"CONVIVENTE", "Convivente"}, {"NON_CONVIVENTE", "Non convivente"}}}});
    Grid.SetDataSource(&Source);
    Grid.show();
  }
  QString Shown(int col, int role = Qt::DisplayRole) {
    return Grid.model()->data(Grid.model()->index(0, col), role).toString();
  }
  // Writes `text` into the cell as its editor would.
  void Type(int col, const char* text) {
    // setData refuses to write unless the link is editing, and Post stores the value before the
    // next read.
    Data.Edit();
    // A failed ASSERT leaves only Type, not the test that called it, and then Post is skipped.
    ASSERT_TRUE(Grid.model()->setData(Grid.model()->index(0, col), QString(text), Qt::EditRole));
    Data.Post();
  }

  testing::TMemoryDataSet Data;
  TDataSource Source;
  TDBGrid Grid;
};

TEST_F(DataSetTableModelTexts, BooleansReadSiNoMoneyAPlainAmountAndCodesTheirDescription) {
  EXPECT_EQ(Shown(0), "No");
  EXPECT_EQ(Shown(0, Qt::EditRole), "No");
  EXPECT_EQ(Shown(1), "1.053,39");
  // The editor shows the field's Text, without the thousands separator that the cell adds.
  EXPECT_EQ(Shown(1, Qt::EditRole), "1053,39");
  EXPECT_EQ(Shown(2), "Non convivente");
  // A described code reads as its description in the editor too; CodeText turns it back on
  // writing.
  EXPECT_EQ(Shown(2, Qt::EditRole), "Non convivente");

  struct TCase {
    const char* Typed;
    bool Expected;
  };
  // Each case flips the value left by the one before, starting from false, so a write that did
  // nothing would fail. "False" is no part of "no" and reaches the field unchanged as its own
  // word.
  for (const TCase& c : {TCase{"S\u00EC", true}, TCase{"no", false}, TCase{"si", true},
                         TCase{"N", false}, TCase{"s", true}, TCase{"False", false}}) {
    Type(0, c.Typed);
    EXPECT_EQ(Data.FieldByName("CONVIVENTE")->AsBoolean(), c.Expected) << c.Typed;
  }
  Type(0, "S\u00EC");
  EXPECT_EQ(Shown(0), QString::fromUtf8("S\u00EC"));
  // Typed in lower case to show that descriptions match in any case.
  Type(2, "convivente");
  EXPECT_EQ(Data.FieldByName("TIPO")->AsString(), "CONVIVENTE");
  Type(2, "ALTRO");  // a text that is no description is stored as typed
  EXPECT_EQ(Data.FieldByName("TIPO")->AsString(), "ALTRO");

  // Money shows the decimals it holds, two at least and four at most, so a pay of 7,015 never
  // reads as 7,02.
  for (const auto& [typed, shown] : std::vector<std::pair<const char*, const char*>>{
           {"7,015", "7,015"}, {"1234,5678", "1.234,5678"}, {"0,0001", "0,0001"}, {"12,1", "12,10"},
           {"1000", "1.000,00"}}) {
    Type(1, typed);
    EXPECT_EQ(Shown(1).toStdString(), shown);
  }
}

TEST_F(DataSetTableModelTexts, AColumnIsNeverNarrowerThanItsCaptionOrAValueInView) {
  for (int col = 0; col < 3; ++col) {
    const QString caption = Grid.model()->headerData(col, Qt::Horizontal).toString();
    EXPECT_GT(Grid.columnWidth(col),
              QFontMetrics(Grid.horizontalHeader()->font()).horizontalAdvance(caption))
        << caption.toStdString();
    EXPECT_GT(Grid.columnWidth(col), QFontMetrics(Grid.font()).horizontalAdvance(Shown(col)))
        << Shown(col).toStdString();
  }
  // A longer value coming into view widens its column again.
  const int before = Grid.columnWidth(1);
  // No refresh is called here: the new value must reach the grid through its data link, and the
  // width must follow.
  Data.Edit();
  Data.FieldByName("IMPORTO")->SetAsFloat(123456789.5);
  Data.Post();
  EXPECT_GT(Grid.columnWidth(1), before);
  EXPECT_GT(Grid.columnWidth(1), QFontMetrics(Grid.font()).horizontalAdvance("123.456.789,50"));
}

}  // namespace
}  // namespace orv
