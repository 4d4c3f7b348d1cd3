// Draws a data-aware grid on a real X server (Xvfb, see CMakeLists.txt) and checks the pixels:
// the current row on the highlight colour, the others without it, the text of a value dark and a
// NULL cell empty. The picture is kept as <build>/artifacts/DBGrid.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QImage>

#include "platform/ui/DBGrid.h"
#include "testing/MemoryDataSet.h"
#include "testing/ui/Screenshot.h"

namespace orv {
namespace {

const QColor kBlue(0, 0, 255);

using testing::CountPixels;

bool IsBlue(QColor c) { return c == kBlue; }
bool IsDark(QColor c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; }

TEST(DBGridScreenshot, CurrentRowOnTheHighlightAndValuesInDarkText) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  testing::TMemoryDataSet data;
  data.FieldDefs().Add("ID", ftInteger);
  data.FieldDefs().Add("COGNOME", ftString, 30);
  data.FieldDefs().Add("IMPORTO", ftCurrency);
  data.Open();
  const struct {
    int Id;
    const char* Name;
    double Amount;  // < 0: NULL
  } rows[] = {{1, "Rossi", 1404.51}, {2, "Bianchi", 980}, {3, "Verdi", -1}};
  for (const auto& row : rows) {
    data.Append();
    data.FieldByName("ID")->SetAsInteger(row.Id);
    data.FieldByName("COGNOME")->SetAsString(row.Name);
    if (row.Amount >= 0) data.FieldByName("IMPORTO")->SetAsFloat(row.Amount);
    data.Post();
  }
  data.First();
  data.Next();  // the current row is row 2

  TDataSource source;
  source.SetDataSet(&data);
  TDBGrid grid;
  QPalette palette = grid.palette();
  palette.setColor(QPalette::Active, QPalette::Highlight, kBlue);
  palette.setColor(QPalette::Inactive, QPalette::Highlight, kBlue);
  grid.setPalette(palette);
  grid.SetColumns({{"ID", "ID", 50}, {"COGNOME", "Cognome", 150}, {"IMPORTO", "Importo", 150}});
  grid.verticalHeader()->setDefaultSectionSize(24);
  grid.resize(420, 200);
  grid.SetDataSource(&source);
  const QImage image = testing::GrabWindow(grid, "DBGrid");
  ASSERT_FALSE(image.isNull());
  // A cell's rectangle in the window's picture, a pixel inside its grid lines.
  auto cell = [&](int row, int column) {
    QRect rect = grid.visualRect(grid.model()->index(row, column));
    rect.moveTopLeft(grid.viewport()->mapTo(&grid, rect.topLeft()));
    return rect.adjusted(1, 1, -2, -2);
  };
  auto wholeRow = [&](int row) { return cell(row, 0).united(cell(row, 2)); };

  ASSERT_EQ(grid.model()->rowCount(), 3);
  EXPECT_GT(CountPixels(image, wholeRow(1), IsBlue), wholeRow(1).width() * 10);
  EXPECT_EQ(CountPixels(image, wholeRow(0), IsBlue), 0);
  EXPECT_EQ(CountPixels(image, wholeRow(2), IsBlue), 0);
  EXPECT_EQ(grid.model()->data(grid.model()->index(0, 2)).toString(),
            QString::fromUtf8("1.404,51 €"));
  EXPECT_GT(CountPixels(image, cell(0, 2), IsDark), 20);
  EXPECT_EQ(CountPixels(image, cell(2, 2), IsDark), 0);
}

}  // namespace
}  // namespace orv
