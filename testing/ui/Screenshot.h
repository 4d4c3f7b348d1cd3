// Pictures of windows drawn on a real X server (the screenshot tests run under Xvfb with
// QT_QPA_PLATFORM=xcb): the window shown and grabbed, or a form run modally and the screen read
// where it lies; the picture kept in $ORV_ARTIFACTS_DIR when that is set, and pixels counted
// inside a rectangle.
#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <functional>
#include <string>

class QWidget;

namespace orv {
class TForm;
class TStringGrid;
}

namespace orv::testing {

// Shows the window, waits until it is on the screen and has drawn, and answers its picture, saved
// as <artifacts>/<name>.png when $ORV_ARTIFACTS_DIR is set. An empty picture when the window never
// appeared.
QImage GrabWindow(QWidget& window, const std::string& name);

// Shows `window` centred on the screen in the main window's size, to own the forms a test opens the
// way the program opens them, and waits until it is on the screen; false when it never appeared.
bool ShowAsMainWindow(TForm& window);

// Runs `form` as the program runs its forms (ShowModal: centred, in a modal loop, above its owner)
// and answers what the screen shows over the form's client area, read from the X server's root
// window while the loop runs, saved as <artifacts>/<name>.png; the form is then cancelled. An
// empty picture when the form never appeared.
QImage GrabScreenWhileModal(TForm& form, const std::string& name);

// The pixels of the rectangle that pass the test.
int CountPixels(const QImage& image, const QRect& rect, const std::function<bool(QColor)>& test);

// The rectangle of a child widget in its window's picture.
QRect RectInWindow(const QWidget& child);
// The inside of a string grid's cell in its window's picture, clear of the cell's lines.
QRect CellInWindow(const TStringGrid& grid, int col, int row);

// A pixel of text in the usual dark colour.
bool Dark(QColor c);

// With accessibility on, moves the current row of each enabled data-aware grid of `form` that has
// rows down and back up with the keys, and checks that the accessibility tree reads the grid as a
// screen reader does: as many rows as the grid shows, its first cell's text. Run it with the form
// shown.
void ReadGridsAsAScreenReader(QWidget& form);

}  // namespace orv::testing
