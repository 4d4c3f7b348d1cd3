// TDBGrid: a grid over a data source that reads only what it shows. Its data link sees as many
// records as rows fit in view (the link's BufferCount), and the model shows exactly those; the
// vertical scroll bar stands for the dataset (RecNo within RecordCount, or three positions, start,
// middle and end, when the dataset has no record numbers), and the wheel, the keys and the bar
// move the dataset itself (MoveBy, First, Last). The current row is the dataset's active record.
// A column is as wide as its declared width, or wider where its caption or a value in view needs;
// a grid whose last column fills gives that column the width the others leave in view instead,
// and an elided column (TColumn::Elided) keeps its declared width. A value cut by its column is
// elided at the right and shown whole in the cell's tooltip.
//
// Editing, when neither the grid, the column nor the field is read-only and the dataset can be
// modified: typing (or F2, or a double click) opens the cell's editor and puts the dataset in
// edit through the source (AutoEdit); the typed text is written to the field when the editor
// commits; leaving the row posts (a failed post is shown and the row stays in edit); Esc cancels;
// Insert inserts; Down on the last row appends; Ctrl+Del deletes after "Eliminare il record?".
// A text the field refuses is shown, changes nothing and keeps the editor open.
#pragma once

#include <QPointer>
#include <QTableView>
#include <functional>
#include <memory>
#include <vector>

#include "platform/ui/DataControls.h"
#include "platform/ui/DataSetTableModel.h"

namespace orv {

class TDBGrid : public QTableView {
public:
  using TCellClickEvent = std::function<void(const TColumn& column)>;

  explicit TDBGrid(QWidget* parent = nullptr);
  ~TDBGrid() override;

  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* source);
  const std::vector<TColumn>& Columns() const { return FModel->Columns(); }
  void SetColumns(std::vector<TColumn> columns);
  bool ReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool readOnly) { FReadOnly = readOnly; }
  // The last column takes the width the others leave in view, never less than its declared width,
  // and a longer value in it is elided rather than widening it: free text there does not make the
  // grid scroll sideways.
  void SetLastColumnFills(bool fills);
  // The whole value of a cell whose column is too narrow for it; empty when it shows whole.
  QString CellToolTip(const QModelIndex& index) const;
  void SetOnCellClick(TCellClickEvent handler) { FOnCellClick = std::move(handler); }

  TDataSetTableModel& Model() const { return *FModel; }
  // How many rows fit in view: the records the grid reads.
  int VisibleRowCount() const;
  // Whether a cell editor is open.
  bool EditorMode() const { return state() == QAbstractItemView::EditingState; }
  // Whether the cell of `column` in the current row may be edited now.
  bool CanEditColumn(int column) const;

protected:
  bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
  void commitData(QWidget* editor) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void updateGeometries() override;
  bool viewportEvent(QEvent* event) override;

private:
  class TGridDataLink;
  class TCellDelegate;

  // Reads the dataset again after the link heard a change; a change heard while reading is read
  // after it.
  void DataChanged();
  void ReadDataSet();
  void UpdateScrollBar();
  void FitLastColumn();
  // Cells wrap their text unless a column elides it: the last that fills or an elided one.
  void UpdateWordWrap();
  void ScrollAction(int action);
  void UpdateBufferCount();
  // Writes an open editor's text into its field and closes it; False when the field refused it.
  bool CommitEditor();
  // Runs a move of the dataset after committing the editor, through Guard.
  void Move(const std::function<void(TDataSet&)>& move);
  bool CanModifyDataSet() const;
  void DeleteRecord();

  std::unique_ptr<TGridDataLink> FLink;
  TDataSetTableModel* FModel;
  QPointer<QWidget> FEditor;  // the open cell editor
  bool FReadOnly = false;
  bool FLastColumnFills = false;
  bool FCommitFailed = false;
  bool FSyncing = false;  // setting the current index or the bar from the dataset
  bool FReading = false;    // in DataChanged
  bool FReadAgain = false;  // a change heard while reading
  TCellClickEvent FOnCellClick;
};

}  // namespace orv
