// Draws the five reference-table editors on a real X server (Xvfb) over the seeded tables and
// checks that each grid drew its rows: the current row on the highlight, text in the second and
// the last row in view, nothing below the rows, every column in view with no sideways scrolling
// over the seeded rows; then, with accessibility on, the accessibility
// tree reads each grid as its current row moves. The pictures are kept as
// <build>/artifacts/<form>.png.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QScrollBar>
#include <functional>

#include "app/core/FrmCausaliPresenza.h"
#include "app/core/FrmContributiDomestici.h"
#include "app/core/FrmFestivita.h"
#include "app/core/FrmRetribuzioniCCNL.h"
#include "app/core/FrmVociPaga.h"
#include "platform/ui/DBGrid.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/Screenshot.h"

namespace orv {
namespace {

bool IsDark(QColor c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; }

// The rectangle of a grid row's cells in its window's picture, inside the grid lines.
QRect RowInWindow(const TDBGrid& grid, int row) {
  const int last = grid.model()->columnCount() - 1;
  QRect rect = grid.visualRect(grid.model()->index(row, 0))
                   .united(grid.visualRect(grid.model()->index(row, last)));
  rect.moveTopLeft(grid.viewport()->mapTo(grid.window(), rect.topLeft()));
  return rect.adjusted(1, 1, -2, -2);
}

TEST(RiferimentiScreenshot, EachEditorsGridDrawsItsRows) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  const std::pair<const char*, std::function<std::unique_ptr<TForm>()>> forms[] = {
      {"FrmVociPaga", [] { return CreaFrmVociPaga(nullptr); }},
      {"FrmCausaliPresenza", [] { return CreaFrmCausaliPresenza(nullptr); }},
      {"FrmFestivita", [] { return CreaFrmFestivita(nullptr); }},
      {"FrmContributiDomestici", [] { return CreaFrmContributiDomestici(nullptr); }},
      {"FrmRetribuzioniCCNL", [] { return CreaFrmRetribuzioniCCNL(nullptr); }},
  };
  for (const auto& [name, create] : forms) {
    SCOPED_TRACE(name);
    testing::TProgramFixture programma(EncodeDate(2026, 3, 15));
    const std::unique_ptr<TForm> form = create();
    const QImage image = testing::GrabWindow(*form, name);
    ASSERT_FALSE(image.isNull());
    const auto grids = form->findChildren<TDBGrid*>();
    ASSERT_EQ(grids.size(), 1);
    const TDBGrid& grid = *grids.front();
    const int rows = grid.model()->rowCount();
    ASSERT_GE(rows, 8);
    // The current row (the first) on the highlight, the others in dark text.
    const QColor highlight = grid.palette().color(QPalette::Active, QPalette::Highlight);
    const QRect first = RowInWindow(grid, 0);
    EXPECT_GT(testing::CountPixels(image, first, [&](QColor c) { return c == highlight; }),
              first.width() * 10);
    for (int row : {1, rows - 1})
      EXPECT_GT(testing::CountPixels(image, RowInWindow(grid, row), IsDark), 30) << "row " << row;
    // Below the last row the grid is blank when the rows do not fill it.
    if (grid.visualRect(grid.model()->index(rows - 1, 0)).bottom() + 30 < grid.viewport()->height()) {
      QRect below = RowInWindow(grid, rows - 1).translated(0, 30);
      EXPECT_EQ(testing::CountPixels(image, below, IsDark), 0);
    }
    EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0);
    testing::ReadGridsAsAScreenReader(*form);
  }
}

}  // namespace
}  // namespace orv
