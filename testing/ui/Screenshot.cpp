/*
 * Grabs pictures of live windows and checks what their pixels and accessibility tree say. Both
 * grabbing functions wait for exposure, let the event loop run a little longer, then hand the
 * image to one saving step. The rectangle helpers answer in window coordinates, so their results
 * can be passed on to the pixel count over a grabbed picture.
 */
#include "testing/ui/Screenshot.h"

#include <gtest/gtest.h>

#include <QAccessible>
#include <QDir>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

#include "platform/ui/DBGrid.h"
#include "platform/ui/Form.h"
#include "platform/ui/StringGrid.h"

namespace orv::testing {

namespace {

void Keep(const QImage& image, const std::string& name) {
  if (const char* artifacts = std::getenv("ORV_ARTIFACTS_DIR")) {
    QDir().mkpath(artifacts);
    image.save(QString(artifacts) + "/" + QString::fromStdString(name) + ".png");
  }
}

}  // namespace

QImage GrabWindow(QWidget& window, const std::string& name) {
  window.show();
  if (!QTest::qWaitForWindowExposed(&window)) return {};
  // Exposure only means the window is on the screen; the extra 100 ms of event processing gives
  // its painting time to arrive.
  QTest::qWait(100);
  const QImage image = window.screen()->grabWindow(window.winId()).toImage();
  Keep(image, name);
  return image;
}

bool ShowAsMainWindow(TForm& window) {
  window.SetClientSize(900, 629);
  window.CenterOnScreen();
  window.show();
  return QTest::qWaitForWindowExposed(&window);
}

QImage GrabScreenWhileModal(TForm& form, const std::string& name) {
  QImage image;
  // Posted before the modal loop starts, so it runs inside it.
  QTimer::singleShot(0, &form, [&form, &image, &name] {
    if (QTest::qWaitForWindowExposed(&form)) {
      QTest::qWait(100);
      const QRect area(form.mapToGlobal(QPoint(0, 0)), form.size());
      // Window 0 is the root: the pixels the screen shows there, whatever window drew them.
      image = form.screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
      Keep(image, name);
    }
    // Outside the check on purpose: a form that was not exposed must be closed too, or ShowModal
    // would not return.
    form.SetModalResult(mrCancel);
  });
  form.ShowModal();
  return image;
}

int CountPixels(const QImage& image, const QRect& rect, const std::function<bool(QColor)>& test) {
  int count = 0;
  // Clipping keeps pixelColor inside the image; a rectangle wholly outside leaves an empty
  // intersection and counts 0.
  const QRect inside = rect.intersected(image.rect());
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (test(image.pixelColor(x, y))) ++count;
  return count;
}

QRect RectInWindow(const QWidget& child) {
  return QRect(child.mapTo(child.window(), QPoint(0, 0)), child.size());
}

QRect CellInWindow(const TStringGrid& grid, int col, int row) {
  // A 64x24 cell at (0,0) becomes 61x21 at (1,1): one pixel goes at the left and top, two at the
  // right and bottom.
  return grid.CellRect(col, row).translated(RectInWindow(grid).topLeft()).adjusted(1, 1, -2, -2);
}

bool Dark(QColor c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; }

void ReadGridsAsAScreenReader(QWidget& form) {
  // A failed ASSERT leaves only this function, skipping the remaining grids; the calling test goes
  // on.
  ASSERT_TRUE(QAccessible::isActive())
      << "run with an accessibility bus and QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1";
  for (TDBGrid* grid : form.findChildren<TDBGrid*>()) {
    if (!grid->isEnabled() || grid->model()->rowCount() == 0) continue;
    SCOPED_TRACE(grid->objectName().toStdString());
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Down);
    QTest::keyClick(grid, Qt::Key_Up);
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(grid);
    ASSERT_TRUE(table && table->tableInterface());
    EXPECT_EQ(table->tableInterface()->rowCount(), grid->model()->rowCount());
    QAccessibleInterface* cell = table->tableInterface()->cellAt(0, 0);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->text(QAccessible::Name),
              grid->model()->data(grid->model()->index(0, 0)).toString());
  }
}

}  // namespace orv::testing
