// TStringGrid: a grid of texts addressed by column and row, as the platform's string grid. Fixed
// rows and columns are ordinary cells of the grid (row 0 holds the titles the form writes there),
// drawn as headers, never selected or edited. Cell editing is off until SetEditing(true).
// OnSelectCell asks before the current cell moves; OnSetEditText tells of a text the user
// committed in a cell (never of one set in code), once the editor has closed, so the cell then
// shows whatever text the handler sets (the old one after a refusal) and a box the handler opens
// cannot make the editor commit a second time. Colours, bold and alignment of a cell are set
// as its item's roles, which the grid's painting uses. A column is never narrower than the widest
// text set in it (in its cell's font): setting a text or bold widens it where needed.
#pragma once

#include <QTableWidget>
#include <functional>
#include <optional>
#include <string>

namespace orv {

class TStringGrid : public QTableWidget {
public:
  // `canSelect` enters True; False keeps the current cell where it was.
  using TSelectCellEvent = std::function<void(int col, int row, bool& canSelect)>;
  using TSetEditEvent = std::function<void(int col, int row, const std::string& text)>;

  explicit TStringGrid(QWidget* parent = nullptr);

  int ColCount() const { return columnCount(); }
  void SetColCount(int count);
  int RowCount() const { return rowCount(); }
  void SetRowCount(int count);
  int FixedRows() const { return FFixedRows; }
  void SetFixedRows(int count);
  int FixedCols() const { return FFixedCols; }
  void SetFixedCols(int count);

  std::string Cells(int col, int row) const;
  void SetCells(int col, int row, const std::string& text);
  int ColWidths(int col) const { return columnWidth(col); }
  void SetColWidths(int col, int width) { setColumnWidth(col, width); }
  void SetDefaultRowHeight(int height);
  void SetEditing(bool editing);
  // Whether the user may drag the line at a column's right edge in a fixed row to resize it.
  void SetColSizing(bool sizing);

  // The current cell; -1 when none.
  int Col() const { return currentColumn(); }
  int Row() const { return currentRow(); }
  // The cell's rectangle in the grid's own coordinates.
  QRect CellRect(int col, int row) const;

  void SetCellColor(int col, int row, const QColor& color);
  void SetCellBold(int col, int row, bool bold);
  void SetCellAlignment(int col, int row, Qt::Alignment alignment);

  void SetOnSelectCell(TSelectCellEvent handler) { FOnSelectCell = std::move(handler); }
  void SetOnSetEditText(TSetEditEvent handler) { FOnSetEditText = std::move(handler); }

protected:
  void commitData(QWidget* editor) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

private:
  bool IsFixed(int col, int row) const { return col < FFixedCols || row < FFixedRows; }
  // The cell's item, made when missing.
  QTableWidgetItem* CellItem(int col, int row);
  void WidenToCell(int col, const QTableWidgetItem& cell);
  // Gives every cell the flags and looks of a fixed or a data cell.
  void StyleCells();
  void CurrentCellChanged(int row, int col, int previousRow, int previousCol);
  // The column whose right edge lies under `pos` (viewport coordinates) in a fixed row; -1 when
  // none or when sizing is off.
  int SizingColumnAt(const QPoint& pos) const;

  int FFixedRows = 1;
  int FFixedCols = 1;
  bool FMovingBack = false;  // putting the current cell back after a refused selection
  bool FColSizing = false;
  int FSizingColumn = -1;    // the column being resized by a drag, -1 when none
  int FSizingStartX = 0;     // where the drag began, and the column's width then
  int FSizingStartWidth = 0;
  // A text committed and not yet told: the editor that held it (compared, never used) and its cell.
  struct TCommitted {
    const QWidget* Editor;
    int Col;
    int Row;
    std::string Text;
  };
  std::optional<TCommitted> FCommitted;
  TSelectCellEvent FOnSelectCell;
  TSetEditEvent FOnSetEditText;
};

}  // namespace orv
