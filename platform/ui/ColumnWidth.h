// How wide a grid's column must be to show its texts whole: a cell's text in its font plus the
// margins the item delegate keeps on both sides, a caption in the header's font plus the header's
// margins. A text of several lines needs its widest line.
#pragma once

#include <Qt>

class QAbstractItemView;
class QFont;
class QString;
class QTableView;

namespace orv {

// The width a cell of `view` needs to show `text` in `font`.
int CellWidthFor(const QAbstractItemView& view, const QString& text, const QFont& font);

// The width `column` of `view` needs to show its header caption whole; 0 when the header is hidden.
int CaptionWidthFor(const QTableView& view, int column);

// Widens `column` of `view` to the widest of its header caption (when the header shows) and the
// texts of the rows its model holds (read in `role`), never below `least`.
void FitColumnWidth(QTableView& view, int column, int least, int role = Qt::DisplayRole);

}  // namespace orv
