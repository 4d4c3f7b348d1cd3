/*
 * Shows a grid of text cells addressed column first, where Qt's own calls take the row first, with
 * fixed cells in the button colour standing in for the hidden headers. CellItem makes items on
 * demand, and StyleCells brings cells into line after a change of size or of the fixed counts.
 * Selections and edits are reported through handlers: a refused selection is moved back, and an
 * edit is held from commitData until closeEditor. Dragging a column edge runs from press through
 * move to release, with FSizingColumn holding the column meanwhile.
 */
#include "platform/ui/StringGrid.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>
#include <cstdlib>
#include <utility>
#include <QPalette>

#include "platform/ui/Application.h"
#include "platform/ui/ColumnWidth.h"

namespace orv {

TStringGrid::TStringGrid(QWidget* parent) : QTableWidget(parent) {
  horizontalHeader()->hide();
  verticalHeader()->hide();
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  SetEditing(false);
  setColumnCount(5);
  setRowCount(5);
  StyleCells();
  connect(this, &QTableWidget::currentCellChanged, this,
          [this](int row, int col, int previousRow, int previousCol) {
            CurrentCellChanged(row, col, previousRow, previousCol);
          });
}

void TStringGrid::SetColCount(int count) {
  setColumnCount(count);
  StyleCells();
}

void TStringGrid::SetRowCount(int count) {
  setRowCount(count);
  StyleCells();
}

void TStringGrid::SetFixedRows(int count) {
  FFixedRows = count;
  StyleCells();
}

void TStringGrid::SetFixedCols(int count) {
  FFixedCols = count;
  StyleCells();
}

// A cell that never got an item reads as empty, and reading does not create one.
std::string TStringGrid::Cells(int col, int row) const {
  const QTableWidgetItem* cell = item(row, col);
  return cell ? cell->text().toStdString() : std::string();
}

void TStringGrid::SetCells(int col, int row, const std::string& text) {
  QTableWidgetItem* cell = CellItem(col, row);
  cell->setText(QString::fromStdString(text));
  // Widths only grow here: a shorter text later does not narrow the column again.
  WidenToCell(col, *cell);
}

void TStringGrid::SetDefaultRowHeight(int height) {
  // Lowers the header's minimum so that rows may be lower than the style would otherwise allow.
  verticalHeader()->setMinimumSectionSize(1);
  verticalHeader()->setDefaultSectionSize(height);
}

void TStringGrid::SetEditing(bool editing) {
  setEditTriggers(editing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                QAbstractItemView::AnyKeyPressed
                          : QAbstractItemView::NoEditTriggers);
}

void TStringGrid::SetColSizing(bool sizing) {
  FColSizing = sizing;
  // Without tracking, Qt reports moves only while a button is down, and the cursor could not
  // change when the mouse merely passes over an edge.
  viewport()->setMouseTracking(sizing);
}

// Gives the column whose right edge is within 2 pixels of `pos`, or -1; only the fixed rows react.
// For an edge at x = 100, positions 98 to 102 count, so the mouse may already be over the next
// column. Where two edges are that close, the left one wins.
int TStringGrid::SizingColumnAt(const QPoint& pos) const {
  if (!FColSizing) return -1;
  const int row = rowAt(pos.y());
  if (row < 0 || row >= FFixedRows) return -1;
  for (int col = 0; col < columnCount(); ++col) {
    const int edge = columnViewportPosition(col) + columnWidth(col);
    if (std::abs(pos.x() - edge) <= 2) return col;
  }
  return -1;
}

void TStringGrid::mousePressEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  // Another button, or a press away from an edge, gives -1 and goes on to Qt as usual. A press
  // that starts a drag is kept from Qt, so it does not select a cell.
  FSizingColumn = event->button() == Qt::LeftButton ? SizingColumnAt(pos) : -1;
  if (FSizingColumn < 0) {
    QTableWidget::mousePressEvent(event);
    return;
  }
  FSizingStartX = pos.x();
  FSizingStartWidth = columnWidth(FSizingColumn);
}

void TStringGrid::mouseMoveEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  if (FSizingColumn >= 0) {
    // Measured from the start of the drag and not from the last move, so the edge meets the mouse
    // again after the limit was reached. With a width of 80 pressed at x = 100, moving to 130
    // gives 110; moving to 10 would give -10 and is held at 4.
    setColumnWidth(FSizingColumn, std::max(FSizingStartWidth + pos.x() - FSizingStartX, 4));
    return;
  }
  if (FColSizing)
    viewport()->setCursor(SizingColumnAt(pos) >= 0 ? Qt::SplitHCursor : Qt::ArrowCursor);
  QTableWidget::mouseMoveEvent(event);
}

void TStringGrid::mouseReleaseEvent(QMouseEvent* event) {
  // Qt was not given the press of this drag, so it does not get the release either.
  if (FSizingColumn >= 0) {
    FSizingColumn = -1;
    return;
  }
  QTableWidget::mouseReleaseEvent(event);
}

QRect TStringGrid::CellRect(int col, int row) const {
  const QRect rect = visualRect(model()->index(row, col));
  // visualRect counts from the viewport's corner; the shift makes the result relative to the grid
  // widget itself.
  return rect.translated(viewport()->pos());
}

void TStringGrid::SetCellColor(int col, int row, const QColor& color) {
  CellItem(col, row)->setBackground(color);
}

void TStringGrid::SetCellBold(int col, int row, bool bold) {
  QTableWidgetItem* cell = CellItem(col, row);
  QFont font = cell->font();
  font.setBold(bold);
  cell->setFont(font);
  // Bold text can be wider, so the same text is measured again.
  WidenToCell(col, *cell);
}

void TStringGrid::WidenToCell(int col, const QTableWidgetItem& cell) {
  const int width = CellWidthFor(*this, cell.text(), cell.font());
  if (width > columnWidth(col)) setColumnWidth(col, width);
}

void TStringGrid::SetCellAlignment(int col, int row, Qt::Alignment alignment) {
  CellItem(col, row)->setTextAlignment(alignment);
}

QTableWidgetItem* TStringGrid::CellItem(int col, int row) {
  QTableWidgetItem* cell = item(row, col);
  if (!cell) {
    cell = new QTableWidgetItem;
    // The table takes ownership of the item. Its place must be known before IsFixed decides on the
    // look.
    setItem(row, col, cell);
    if (IsFixed(col, row)) {
      cell->setFlags(Qt::ItemIsEnabled);
      cell->setBackground(palette().color(QPalette::Button));
    }
  }
  return cell;
}

void TStringGrid::StyleCells() {
  const QColor buttonFace = palette().color(QPalette::Button);
  for (int row = 0; row < rowCount(); ++row) {
    for (int col = 0; col < columnCount(); ++col) {
      const bool fixed = IsFixed(col, row);
      QTableWidgetItem* cell = item(row, col);
      // Ordinary cells without an item are left so; a fixed one needs an item to carry its colour.
      if (!cell && !fixed) continue;
      cell = CellItem(col, row);
      const Qt::ItemFlags flags =
          fixed ? Qt::ItemIsEnabled : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
      // A cell whose flags already match keeps its background. One that changes sides gets the
      // button colour, or an empty brush, which gives it back the table's normal background.
      if (cell->flags() != flags) {
        cell->setFlags(flags);
        cell->setBackground(fixed ? QBrush(buttonFace) : QBrush());
      }
    }
  }
}

// Qt signals after the move, so a refusal is carried out by moving back, and FMovingBack keeps
// that second move from asking the handler again. With no previous cell to return to, the new one
// stays current even when refused.
void TStringGrid::CurrentCellChanged(int row, int col, int previousRow, int previousCol) {
  if (FMovingBack || row < 0 || col < 0 || !FOnSelectCell) return;
  bool canSelect = true;
  Guard([&] { FOnSelectCell(col, row, canSelect); });
  if (canSelect || previousRow < 0) return;
  FMovingBack = true;
  setCurrentCell(previousRow, previousCol);
  FMovingBack = false;
}

void TStringGrid::commitData(QWidget* editor) {
  // Goes first, because it writes the editor's text into the cell, from where Cells reads it
  // below.
  QTableWidget::commitData(editor);
  // The edited cell, which is no longer the current one when a move of the current cell commits.
  const QModelIndex index = indexAt(editor->geometry().center());
  if (!index.isValid() || !FOnSetEditText) return;
  // Keeps the place and a copy of the text for closeEditor, along with the editor they belong to.
  FCommitted = TCommitted{editor, index.column(), index.row(), Cells(index.column(), index.row())};
}

void TStringGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  QTableWidget::closeEditor(editor, hint);
  // Every commit is followed by its editor's close; the handler hears of the text only now, so
  // that a box it opens cannot make the editor commit again by taking the focus from it, and the
  // cell shows what the handler leaves there rather than the text typed.
  if (!FCommitted || FCommitted->Editor != editor) return;
  // Emptied before the handler runs, so that a close the handler itself causes does not report the
  // same edit twice.
  const TCommitted committed = *std::exchange(FCommitted, std::nullopt);
  Guard([&] { FOnSetEditText(committed.Col, committed.Row, committed.Text); });
}

}  // namespace orv
