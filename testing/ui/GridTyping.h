// Typing into grids as the user does, for the tests of the forms that edit in one: the cell made
// current, the text typed (the first key opens the editor) and Enter committing it, so the grid
// reports the edit. The grid's window must be shown.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <string>

#include "platform/ui/DBGrid.h"

namespace orv {
class TStringGrid;
}

namespace orv::testing {

void TypeInCell(TStringGrid& grid, int col, int row, const std::string& text);

// The data-aware grid's column that shows `field`; a test failure and 0 when none does.
inline int ColumnOf(const TDBGrid& grid, const std::string& field) {
  for (int c = 0; c < grid.model()->columnCount(); ++c)
    if (grid.Model().ShownColumn(c).FieldName == field) return c;
  ADD_FAILURE() << "no column shows " << field;
  return 0;
}

// Types `text` into the current row's cell of `field`, the editor closing through the queued call
// that runs here.
inline void TypeInCell(TDBGrid& grid, const std::string& field, const std::string& text) {
  grid.setCurrentIndex(grid.model()->index(grid.currentIndex().row(), ColumnOf(grid, field)));
  const QString typed = QString::fromStdString(text);
  QTest::keyClicks(&grid, typed.left(1));
  ASSERT_TRUE(grid.EditorMode()) << "no editor opened on " << field;
  QTest::keyClicks(QApplication::focusWidget(), typed.mid(1));
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  QCoreApplication::processEvents();
}

}  // namespace orv::testing
