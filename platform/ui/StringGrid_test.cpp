#include "platform/ui/StringGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetricsF>
#include <QStringList>
#include <QTest>
#include <cmath>
#include <functional>

#include "platform/ui/ColumnWidth.h"

namespace orv {
namespace {

// The weekly schedule's grid: 8 columns and 8 rows, one fixed row and column, editable.
class StringGridTest : public ::testing::Test {
protected:
  StringGridTest() {
    Grid.SetColCount(8);
    Grid.SetRowCount(8);
    Grid.SetFixedRows(1);
    Grid.SetFixedCols(1);
    Grid.SetEditing(true);
    Grid.SetColWidths(0, 90);
    Grid.SetCells(1, 0, "Inizio 1");
    Grid.SetCells(0, 1, "Lunedi");
    Grid.resize(700, 300);
    Grid.show();
    QApplication::setActiveWindow(&Grid);
    Grid.setFocus();
  }
  TStringGrid Grid;
};

TEST_F(StringGridTest, CellsByColumnAndRow) {
  EXPECT_EQ(Grid.ColCount(), 8);
  EXPECT_EQ(Grid.RowCount(), 8);
  EXPECT_EQ(Grid.Cells(1, 0), "Inizio 1");
  EXPECT_EQ(Grid.Cells(0, 1), "Lunedi");
  EXPECT_EQ(Grid.Cells(3, 4), "");
  EXPECT_EQ(Grid.ColWidths(0), 90);
  Grid.SetRowCount(3);
  EXPECT_EQ(Grid.Cells(0, 1), "Lunedi");
  Grid.SetRowCount(32);
  EXPECT_EQ(Grid.Cells(5, 31), "");
}

TEST_F(StringGridTest, FixedCellsAreNeitherSelectedNorEdited) {
  EXPECT_FALSE(Grid.item(0, 1)->flags() & Qt::ItemIsEditable);
  EXPECT_FALSE(Grid.item(1, 0)->flags() & Qt::ItemIsSelectable);
  Grid.SetRowCount(10);  // new rows get a fixed first cell too
  ASSERT_NE(Grid.item(9, 0), nullptr);
  EXPECT_FALSE(Grid.item(9, 0)->flags() & Qt::ItemIsEditable);
  Grid.SetFixedCols(2);
  EXPECT_FALSE(Grid.item(3, 1)->flags() & Qt::ItemIsEditable);
}

TEST_F(StringGridTest, TypedTextIsReportedAtCommitNeverForTextSetInCode) {
  std::vector<std::tuple<int, int, std::string>> edits;
  Grid.SetOnSetEditText([&](int col, int row, const std::string& text) {
    edits.emplace_back(col, row, text);
  });
  Grid.SetCells(2, 2, "08:00");
  EXPECT_TRUE(edits.empty());
  Grid.setCurrentCell(1, 1);
  QTest::keyClicks(&Grid, "0");
  QTest::keyClicks(QApplication::focusWidget(), "9:30");
  EXPECT_TRUE(edits.empty());
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0], std::make_tuple(1, 1, std::string("09:30")));
  EXPECT_EQ(Grid.Cells(1, 1), "09:30");
}

// A handler that refuses the text puts the old one back and opens a box, which takes the focus
// from whatever had it. However the editor is left, the text is reported once, the editor is
// gone by then, and the cell shows the old text: clicking another cell afterwards reports
// nothing more.
TEST_F(StringGridTest, ARefusedTextIsReportedOnceAndTheCellShowsWhatTheHandlerLeft) {
  const auto cellIndex = [this](int col, int row) { return Grid.model()->index(row, col); };
  const auto click = [this, &cellIndex](int col, int row) {
    QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {},
                      Grid.visualRect(cellIndex(col, row)).center());
  };
  const std::vector<std::pair<const char*, std::function<void()>>> leaves = {
      {"Return", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return); }},
      {"Tab", [] { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab); }},
      {"click", [&click] { click(3, 4); }},
      {"move", [this] { Grid.setCurrentCell(4, 3); }},
  };
  for (const auto& [how, leave] : leaves) {
    SCOPED_TRACE(how);
    QWidget box;
    int reported = 0;
    bool editorOpen = true;
    Grid.SetCells(1, 1, "08:00");
    Grid.SetOnSetEditText([&](int col, int row, const std::string& text) {
      if (col != 1 || row != 1) return;  // Tab goes on to edit the next cell
      ++reported;
      EXPECT_EQ(text, "abc");
      editorOpen = Grid.indexWidget(cellIndex(col, row)) != nullptr;
      Grid.SetCells(col, row, "08:00");
      box.show();
      QApplication::setActiveWindow(&box);
      box.setFocus();
    });
    Grid.setCurrentCell(1, 1);
    QTest::keyClicks(&Grid, "a");
    QTest::keyClicks(QApplication::focusWidget(), "bc");
    leave();
    QApplication::processEvents();
    box.hide();
    QApplication::setActiveWindow(&Grid);
    Grid.setFocus();
    click(5, 6);
    QApplication::processEvents();
    EXPECT_EQ(reported, 1);
    EXPECT_FALSE(editorOpen);
    EXPECT_EQ(Grid.Cells(1, 1), "08:00");
    EXPECT_EQ(Grid.indexWidget(cellIndex(1, 1)), nullptr);
    Grid.SetOnSetEditText(nullptr);
  }
}

TEST_F(StringGridTest, SelectCellMayRefuseTheMove) {
  std::vector<std::pair<int, int>> asked;
  Grid.SetOnSelectCell([&](int col, int row, bool& canSelect) {
    asked.emplace_back(col, row);
    canSelect = col != 7;
  });
  Grid.setCurrentCell(2, 3);
  Grid.setCurrentCell(2, 7);
  EXPECT_EQ(Grid.Col(), 3);
  EXPECT_EQ(Grid.Row(), 2);
  EXPECT_EQ(asked, (std::vector<std::pair<int, int>>{{3, 2}, {7, 2}}));
}

TEST_F(StringGridTest, EditingOffOpensNoEditor) {
  Grid.SetEditing(false);
  Grid.setCurrentCell(1, 1);
  QTest::keyClicks(&Grid, "5");
  EXPECT_EQ(QApplication::focusWidget(), &Grid);
  EXPECT_EQ(Grid.Cells(1, 1), "");
}

TEST_F(StringGridTest, ColumnsResizeByDraggingTheirEdgeInTheFixedRow) {
  Grid.SetColWidths(1, 80);
  const QRect header = Grid.visualItemRect(Grid.item(0, 1));
  const QPoint edge(header.right() + 1, header.center().y());
  Grid.SetColSizing(false);
  QTest::mousePress(Grid.viewport(), Qt::LeftButton, {}, edge);
  QTest::mouseMove(Grid.viewport(), edge + QPoint(40, 0));
  QTest::mouseRelease(Grid.viewport(), Qt::LeftButton, {}, edge + QPoint(40, 0));
  EXPECT_EQ(Grid.ColWidths(1), 80);

  Grid.SetColSizing(true);
  QTest::mousePress(Grid.viewport(), Qt::LeftButton, {}, edge);
  QTest::mouseMove(Grid.viewport(), edge + QPoint(40, 0));
  QTest::mouseRelease(Grid.viewport(), Qt::LeftButton, {}, edge + QPoint(40, 0));
  EXPECT_EQ(Grid.ColWidths(1), 120);

  // The same drag in a data row selects cells and sizes nothing.
  const QPoint dataEdge(Grid.columnViewportPosition(1) + 120, Grid.rowViewportPosition(3) + 5);
  QTest::mousePress(Grid.viewport(), Qt::LeftButton, {}, dataEdge);
  QTest::mouseRelease(Grid.viewport(), Qt::LeftButton, {}, dataEdge + QPoint(30, 0));
  EXPECT_EQ(Grid.ColWidths(1), 120);
}

TEST_F(StringGridTest, CellLooksAreItemRoles) {
  Grid.SetCellColor(3, 2, QColor(255, 239, 217));
  Grid.SetCellBold(3, 2, true);
  Grid.SetCellAlignment(4, 2, Qt::AlignRight | Qt::AlignVCenter);
  EXPECT_EQ(Grid.item(2, 3)->background().color(), QColor(255, 239, 217));
  EXPECT_TRUE(Grid.item(2, 3)->font().bold());
  EXPECT_EQ(Grid.item(2, 4)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));
  const QRect rect = Grid.CellRect(3, 2);
  EXPECT_EQ(Grid.itemAt(Grid.viewport()->mapFrom(&Grid, rect.center())), Grid.item(2, 3));
}

// A text is laid out at its fractional advance: a column rounded down to whole pixels is short
// of it, and the delegate cuts the text ("Lunedi dell'Angelo" drawn "Lunedi ..."). Every column
// holds its text's advance rounded up, plain or bold, besides the delegate's margins.
TEST_F(StringGridTest, AColumnHoldsItsTextsFractionalAdvanceRoundedUp) {
  const QStringList testi = {"Lunedi dell'Angelo", "COMPETENZA", "TRATTENUTA", "Liberazione",
                             "Festa della Repubblica", "Assunzione", "Immacolata Concezione"};
  for (const QString& testo : testi) {
    const int col = 1 + static_cast<int>(testi.indexOf(testo)) % 7;
    for (const bool grassetto : {false, true}) {
      SCOPED_TRACE(testo.toStdString() + (grassetto ? " bold" : ""));
      Grid.SetColWidths(col, 10);
      Grid.SetCells(col, 2, testo.toStdString());
      Grid.SetCellBold(col, 2, grassetto);
      QFont carattere = Grid.font();
      carattere.setBold(grassetto);
      const double avanzamento = QFontMetricsF(carattere).horizontalAdvance(testo);
      EXPECT_GE(Grid.ColWidths(col), CellWidthFor(Grid, QString(), carattere) +
                                         static_cast<int>(std::ceil(avanzamento)));
      Grid.SetCellBold(col, 2, false);
    }
  }
}

}  // namespace
}  // namespace orv
