#include "testing/ui/GridTyping.h"

#include <QApplication>
#include <QTest>

#include "platform/ui/StringGrid.h"

namespace orv::testing {

void TypeInCell(TStringGrid& grid, int col, int row, const std::string& text) {
  QApplication::setActiveWindow(grid.window());
  grid.setFocus();
  grid.setCurrentCell(row, col);
  const QString typed = QString::fromStdString(text);
  if (typed.isEmpty()) {
    // Opens the editor on the cell's text and clears it.
    QTest::keyClick(&grid, Qt::Key_F2);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
  } else {
    QTest::keyClicks(&grid, typed.left(1));
    QTest::keyClicks(QApplication::focusWidget(), typed.mid(1));
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
  // The editor commits and closes through a queued call.
  QApplication::processEvents();
}

}  // namespace orv::testing
