// Draws a data-aware grid on a real X server (Xvfb, see CMakeLists.txt) and checks the pixels:
// the current row on the highlight colour, the others without it, the text of a value dark and a
// NULL cell empty. The picture is kept as <build>/artifacts/DBGrid.png.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QTest>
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
            QString::fromUtf8("1.404,51"));
  EXPECT_GT(CountPixels(image, cell(0, 2), IsDark), 20);
  EXPECT_EQ(CountPixels(image, cell(2, 2), IsDark), 0);
}

// A screen reader (the program run with accessibility on, see testing/ui/run-with-accessibility)
// reads the grid's cells through the accessibility tree while the grid follows its dataset: the
// dataset opening under a grid made in a form's constructor, growing, shrinking and closing.
TEST(DBGridScreenshot, AScreenReaderFollowsTheGridAsItsDatasetOpensAndChanges) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  ASSERT_TRUE(QAccessible::isActive())
      << "run with an accessibility bus and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1";
  testing::TMemoryDataSet data;
  data.FieldDefs().Add("ID", ftInteger);
  data.FieldDefs().Add("COGNOME", ftString, 30);
  data.Open();
  auto aggiungi = [&](int from, int to) {
    for (int id = from; id <= to; ++id) {
      data.Append();
      data.FieldByName("ID")->SetAsInteger(id);
      data.FieldByName("COGNOME")->SetAsString("Rossi " + std::to_string(id));
      data.Post();
    }
  };
  aggiungi(1, 20);
  data.Close();
  TDataSource source;
  source.SetDataSet(&data);

  QWidget form;
  form.resize(420, 300);
  auto* grid = new TDBGrid(&form);
  grid->setGeometry(0, 0, 420, 300);
  grid->SetColumns({{"ID", "ID", 50}, {"COGNOME", "Cognome", 150}});
  grid->SetDataSource(&source);
  // A screen reader already knows the grid, as it knows every window being built.
  QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
  ASSERT_TRUE(table && table->tableInterface());
  data.Open();
  ASSERT_FALSE(testing::GrabWindow(form, "DBGridAccessibile").isNull());
  auto leggi = [&](const char* step) {
    SCOPED_TRACE(step);
    ASSERT_EQ(table->tableInterface()->rowCount(), grid->model()->rowCount());
    for (int row = 0; row < grid->model()->rowCount(); ++row) {
      QAccessibleInterface* cell = table->tableInterface()->cellAt(row, 1);
      ASSERT_NE(cell, nullptr) << row;
      EXPECT_EQ(cell->text(QAccessible::Name),
                grid->model()->data(grid->model()->index(row, 1)).toString());
      EXPECT_EQ(cell->state().selected, row == grid->currentIndex().row()) << row;
    }
  };
  leggi("opened");
  grid->setFocus();
  QTest::keyClick(grid, Qt::Key_Down);
  QTest::keyClick(grid, Qt::Key_PageDown);
  leggi("moved");
  data.Last();
  while (data.RecordCount() > 2) data.Delete();
  leggi("shrunk");
  aggiungi(21, 40);
  data.First();
  leggi("grown");
  data.Close();
  data.Open();
  leggi("opened again");
}

}  // namespace
}  // namespace orv
