#include "platform/ui/ColumnWidth.h"

#include <QFontMetricsF>
#include <QHeaderView>
#include <QStyle>
#include <QTableView>

#include <algorithm>
#include <cmath>

namespace orv {

namespace {

// The text is laid out at its fractional advance and cut by the delegate when the room is short
// of it by a fraction of a pixel: the advance is rounded up, never to the nearest pixel.
int WidestLine(const QString& text, const QFont& font) {
  const QFontMetricsF metrics(font);
  qreal widest = 0;
  for (const QString& line : text.split(QLatin1Char('\n')))
    widest = std::max(widest, metrics.horizontalAdvance(line));
  return static_cast<int>(std::ceil(widest));
}

}  // namespace

int CellWidthFor(const QAbstractItemView& view, const QString& text, const QFont& font) {
  // The delegate keeps the focus frame's margin and a pixel on each side; the grid line takes one.
  const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
  return WidestLine(text, font) + 2 * margin + 1;
}

int CaptionWidthFor(const QTableView& view, int column) {
  if (!view.horizontalHeader()->isVisibleTo(&view)) return 0;
  const QHeaderView& header = *view.horizontalHeader();
  const int margin = header.style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, &header);
  const QString caption = view.model()->headerData(column, Qt::Horizontal).toString();
  // The header draws the caption of a selected column in bold: the wider of the two.
  QFont bold = header.font();
  bold.setBold(true);
  return WidestLine(caption, bold) + 2 * margin + 2;
}

void FitColumnWidth(QTableView& view, int column, int least, int role) {
  const QAbstractItemModel* model = view.model();
  int width = std::max(least, CaptionWidthFor(view, column));
  for (int row = 0; row < model->rowCount(); ++row) {
    const QModelIndex index = model->index(row, column);
    const QVariant font = index.data(Qt::FontRole);
    width = std::max(width, CellWidthFor(view, index.data(role).toString(),
                                         font.isValid() ? font.value<QFont>() : view.font()));
  }
  if (width != view.columnWidth(column)) view.setColumnWidth(column, width);
}

}  // namespace orv
