/*
 * Shows a window of a dataset's records and turns the user's scrolling, keys, clicks and typing
 * into moves and edits of that dataset. Input goes through Move or edit to the dataset; the link
 * then reports the change to DataChanged, which refreshes the model, the column widths, the
 * current row and the scroll bar. The size of the view sets how many records the link buffers.
 * FEditor and FCommitFailed tie the two directions together: an open editor is committed before
 * the dataset moves, and a refused text stops the move.
 */
#include "platform/ui/DBGrid.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QSignalBlocker>
#include <QToolTip>
#include <QWheelEvent>
#include <algorithm>

#include "platform/data/StringFields.h"
#include "platform/os/Abort.h"
#include "platform/ui/Application.h"
#include "platform/ui/ColumnWidth.h"

namespace orv {

// The grid's ear on the dataset: a reported change goes to DataChanged, and a request for pending
// values goes to the open editor.
class TDBGrid::TGridDataLink : public TNotifyDataLink {
public:
  explicit TGridDataLink(TDBGrid& grid)
      : TNotifyDataLink([&grid] { grid.DataChanged(); }), FGrid(grid) {}

protected:
  // The dataset asks for the values before it posts: hand in the open editor's text.
  void UpdateData() override {
    // Returning normally would let the post go on without the refused text. Abort breaks it off
    // and adds no message box of its own.
    if (FGrid.FEditor && !FGrid.CommitEditor()) Abort();
  }

private:
  TDBGrid& FGrid;
};

// Tells the grid which editor is open. A text column's editor takes no more characters than its
// field holds, so what the user sees typed is what is stored (the field would cut the rest).
class TDBGrid::TCellDelegate : public QStyledItemDelegate {
public:
  explicit TCellDelegate(TDBGrid& grid) : QStyledItemDelegate(&grid), FGrid(grid) {}

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override {
    QWidget* editor = QStyledItemDelegate::createEditor(parent, option, index);
    auto* line = qobject_cast<QLineEdit*>(editor);
    // A column without a field gives null, both casts then fail, and the editor keeps its default
    // length.
    const TField* field = FGrid.FModel->ColumnField(index.column());
    if (line && (dynamic_cast<const TStringField*>(field) ||
                 dynamic_cast<const TWideStringField*>(field)))
      line->setMaxLength(field->Size());
    // FEditor is a QPointer, so it turns null by itself if Qt destroys the editor.
    FGrid.FEditor = editor;
    return editor;
  }

private:
  TDBGrid& FGrid;
};

// The link is built before the model, which takes a reference to it; the members must stay
// declared in that order.
TDBGrid::TDBGrid(QWidget* parent)
    : QTableView(parent), FLink(std::make_unique<TGridDataLink>(*this)),
      FModel(new TDataSetTableModel(*FLink, this)) {
  setModel(FModel);
  setItemDelegate(new TCellDelegate(*this));
  setSelectionMode(QAbstractItemView::SingleSelection);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::DoubleClicked);
  // VisibleRowCount divides by the default row height, which holds only while rows cannot be
  // resized one by one.
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->hide();
  // A bar that came and went would change the viewport width that FitLastColumn shares out.
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The bar stands for the dataset, not for the rows of the model: the view never scrolls by
  // it, and its actions move the dataset.
  verticalScrollBar()->disconnect(this);
  connect(verticalScrollBar(), &QScrollBar::actionTriggered, this,
          [this](int action) { Guard([&] { ScrollAction(action); }); });
}

// Detaches while the grid's members and its model still exist, so a change reported on the way out
// finds them alive.
TDBGrid::~TDBGrid() { FLink->SetDataSource(nullptr); }

TDataSource* TDBGrid::DataSource() const { return FLink->DataSource(); }

void TDBGrid::SetDataSource(TDataSource* source) {
  FLink->SetDataSource(source);
  // The buffer is sized first so that the read below finds as many records as fit in view. With a
  // null source this does nothing, and the read clears the grid.
  UpdateBufferCount();
  DataChanged();
}

void TDBGrid::SetLastColumnFills(bool fills) {
  FLastColumnFills = fills;
  UpdateWordWrap();
  DataChanged();
}

void TDBGrid::SetColumns(std::vector<TColumn> columns) {
  FModel->SetColumns(std::move(columns));
  UpdateWordWrap();
  DataChanged();
}

void TDBGrid::UpdateWordWrap() {
  bool elides = FLastColumnFills;
  // Wrapping is a setting of the whole view, so a single eliding column turns it off for the
  // others too.
  for (const TColumn& column : FModel->Columns()) elides = elides || column.Elided;
  // One line, elided at the right.
  setWordWrap(!elides);
}

QString TDBGrid::CellToolTip(const QModelIndex& index) const {
  if (!index.isValid()) return {};
  const QString text = index.data(TDataSetTableModel::QuietDisplayRole).toString();
  const QVariant font = index.data(Qt::FontRole);
  // Measured with the same function and role that ReadDataSet fits columns by, so a column fitted
  // to its text gives no tooltip. A text needing 120 in a column of 100 is returned; one needing
  // exactly 100 is not.
  const int needed = CellWidthFor(*this, text, font.isValid() ? font.value<QFont>() : this->font());
  return needed > columnWidth(index.column()) ? text : QString();
}

bool TDBGrid::viewportEvent(QEvent* event) {
  if (event->type() != QEvent::ToolTip) return QTableView::viewportEvent(event);
  const auto* help = static_cast<QHelpEvent*>(event);
  const QModelIndex index = indexAt(help->pos());
  const QString text = CellToolTip(index);
  if (text.isEmpty())
    QToolTip::hideText();
  else
    QToolTip::showText(help->globalPos(), text, viewport(), visualRect(index));
  return true;
}

int TDBGrid::VisibleRowCount() const {
  const int rowHeight = std::max(verticalHeader()->defaultSectionSize(), 1);
  // A row cut by the lower edge does not count: a height of 170 with rows of 24 gives 7. Both
  // lower bounds of 1 matter, one against dividing by zero, the other to keep a record in view
  // when the viewport is tiny.
  return std::max(viewport()->height() / rowHeight, 1);
}

bool TDBGrid::CanModifyDataSet() const {
  const TDataSet* dataSet = FLink->DataSet();
  // The order counts: dataSet is dereferenced last, once Active has answered true.
  return !FReadOnly && FLink->Active() && !FLink->ReadOnly() && dataSet->CanModify();
}

bool TDBGrid::CanEditColumn(int column) const {
  if (!CanModifyDataSet() || column < 0 || column >= FModel->ColumnCount()) return false;
  const TField* field = FModel->ColumnField(column);
  if (!field || field->ReadOnly() || FModel->ShownColumn(column).ReadOnly) return false;
  // AutoEdit matters only while the dataset is not yet in edit; an edit begun from code opens the
  // columns even without it.
  return FLink->Editing() || FLink->DataSource()->AutoEdit();
}

void TDBGrid::DataChanged() {
  // Reading sets the current row, and Qt then runs code of its own: an accessibility client asking
  // a cell's state lays the view out, the layout may grow the ring (UpdateBufferCount), and the
  // dataset tells the grid again. Reading once more in the middle would reset the model under the
  // cell Qt is asking about; the change is read when this read is over instead.
  if (FReading) {
    FReadAgain = true;
    return;
  }
  FReading = true;
  // Clears the flag even when ReadDataSet raises; left set, it would make the grid put off every
  // later change for good.
  struct TEnd {
    bool& Reading;
    ~TEnd() { Reading = false; }
  } end{FReading};
  // However many changes are heard during one read, they cost one further read. The flag is
  // cleared before reading, so a change heard during the repeat counts again.
  do {
    FReadAgain = false;
    ReadDataSet();
  } while (FReadAgain);
}

void TDBGrid::ReadDataSet() {
  // An edit ended elsewhere (a post or cancel from code or a navigator): the editor belonged to
  // the record that was edited and goes with the edit.
  if (FEditor && !FLink->Editing()) closeEditor(FEditor, QAbstractItemDelegate::NoHint);
  // Taken before Refresh, which can lose the current index. With no current cell the column is -1
  // and becomes 0.
  const int column = std::max(currentIndex().column(), 0);
  FModel->Refresh();
  const int fitted = FModel->ColumnCount() - (FLastColumnFills ? 1 : 0);
  for (int i = 0; i < fitted; ++i) {
    const TColumn& shown = FModel->ShownColumn(i);
    // A declared width is a floor the column can shrink back to: declared 50, it grows to 80 for a
    // value in view that needs 80, and returns to 50 once that value has scrolled away. Without a
    // declared width the present one is the floor, so the column only grows here.
    const int least = shown.Width > 0 ? shown.Width : columnWidth(i);
    if (shown.Elided)
      setColumnWidth(i, std::max(least, CaptionWidthFor(*this, i)));
    else
      FitColumnWidth(*this, i, least, TDataSetTableModel::QuietDisplayRole);
  }
  // Must follow the loop, since it shares out what the other columns leave.
  FitLastColumn();
  if (FLink->Active() && FModel->rowCount() > 0 && FModel->ColumnCount() > 0) {
    FSyncing = true;
    // The remembered column may no longer exist: column 4 becomes 2 when three columns remain.
    const QModelIndex current =
        FModel->index(FLink->ActiveRecord(), std::min(column, FModel->ColumnCount() - 1));
    if (current != currentIndex())
      selectionModel()->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect |
                                                     QItemSelectionModel::Rows);
    FSyncing = false;
  }
  UpdateScrollBar();
}

void TDBGrid::UpdateScrollBar() {
  QScrollBar* bar = verticalScrollBar();
  // Setting the bar from the dataset should not be announced as a change of the bar.
  const QSignalBlocker blocker(bar);
  const TDataSet* dataSet = FLink->Active() ? FLink->DataSet() : nullptr;
  if (!dataSet || dataSet->IsEmpty()) {
    bar->setRange(0, 0);
    return;
  }
  const int recNo = dataSet->RecNo();
  const int count = dataSet->RecordCount();
  // Record numbers start at 1 and the bar at 0: record 5 of 100 gives a range of 0 to 99 and the
  // value 4.
  if (recNo > 0 && count > 0) {
    bar->setRange(0, count - 1);
    bar->setPageStep(VisibleRowCount());
    bar->setValue(recNo - 1);
  } else {
    bar->setRange(0, 2);
    bar->setPageStep(1);
    // Bof is asked first, so a dataset at both ends at once shows the start.
    bar->setValue(dataSet->Bof() ? 0 : dataSet->Eof() ? 2 : 1);
  }
}

void TDBGrid::ScrollAction(int action) {
  if (!FLink->Active()) return;
  const int page = VisibleRowCount();
  switch (action) {
    case QAbstractSlider::SliderSingleStepAdd: Move([](TDataSet& d) { d.MoveBy(1); }); break;
    case QAbstractSlider::SliderSingleStepSub: Move([](TDataSet& d) { d.MoveBy(-1); }); break;
    case QAbstractSlider::SliderPageStepAdd: Move([=](TDataSet& d) { d.MoveBy(page); }); break;
    case QAbstractSlider::SliderPageStepSub: Move([=](TDataSet& d) { d.MoveBy(-page); }); break;
    case QAbstractSlider::SliderToMinimum: Move([](TDataSet& d) { d.First(); }); break;
    case QAbstractSlider::SliderToMaximum: Move([](TDataSet& d) { d.Last(); }); break;
    case QAbstractSlider::SliderMove: {
      // Read before Move, because committing the editor can refresh the bar and overwrite the
      // position the user dragged to.
      const int position = verticalScrollBar()->sliderPosition();
      Move([=](TDataSet& d) {
        // With record numbers, position 4 means record 5. Without them only the two ends move the
        // dataset; the middle position leaves it where it is.
        if (d.RecNo() > 0) {
          d.SetRecNo(std::clamp(position + 1, 1, d.RecordCount()));
        } else if (position == 0) {
          d.First();
        } else if (position == 2) {
          d.Last();
        }
      });
      break;
    }
    default: break;
  }
  // Puts the thumb back where the dataset really is, also when the move was refused or stopped
  // short.
  UpdateScrollBar();
}

void TDBGrid::UpdateBufferCount() {
  const int rows = VisibleRowCount();
  // Leaving on an unchanged count also ends the circle in which a read changes widths, the layout
  // runs and this method is called again.
  if (!FLink->DataSource() || rows == FLink->BufferCount()) return;
  Guard([&] {
    FLink->SetBufferCount(rows);
    if (!FLink->Active()) return;
    // A larger ring is filled after the active record only; with room left and records before
    // the first one shown, fetch the ring again so the rows above fill in too.
    TDataSet& dataSet = *FLink->DataSet();
    // Fetching again is limited to browsing; during an edit or insert the grid just reads what the
    // link holds.
    if (dataSet.State() == dsBrowse && FLink->RecordCount() < rows && !dataSet.IsEmpty()) {
      dataSet.UpdateCursorPos();
      dataSet.Resync(0);
    } else {
      DataChanged();
    }
  });
}

void TDBGrid::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  UpdateBufferCount();
  // Needed here as well, because a change of width alone leaves the row count as it was and causes
  // no read.
  FitLastColumn();
}

void TDBGrid::FitLastColumn() {
  if (!FLastColumnFills || FModel->ColumnCount() == 0) return;
  const int last = FModel->ColumnCount() - 1;
  int others = 0;
  for (int i = 0; i < last; ++i) others += columnWidth(i);
  // With a viewport of 400 and other columns of 50 and 150, the last gets 200. At 300 only 100
  // would be left, so a declared width of 150 wins and the grid scrolls sideways.
  setColumnWidth(last, std::max(FModel->ShownColumn(last).Width, viewport()->width() - others));
}

void TDBGrid::updateGeometries() {
  QTableView::updateGeometries();
  // The header's height takes its part of the viewport here.
  UpdateBufferCount();
  // The base class has just set the bar's range from the model's rows; this restores the
  // dataset's.
  UpdateScrollBar();
}

bool TDBGrid::CommitEditor() {
  if (!FEditor) return true;
  // A copy, because closeEditor clears FEditor.
  QWidget* editor = FEditor;
  commitData(editor);
  if (FCommitFailed) return false;
  closeEditor(editor, QAbstractItemDelegate::NoHint);
  return true;
}

// Bar, keys, wheel and mouse move the dataset through here. A refused text cancels the move, and
// an exception from the move, such as a failed post, is shown by Guard and does not reach the
// caller.
void TDBGrid::Move(const std::function<void(TDataSet&)>& move) {
  if (!FLink->Active()) return;
  Guard([&] {
    if (!CommitEditor()) return;
    move(*FLink->DataSet());
  });
}

bool TDBGrid::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) {
  // Neither trigger is among those set in the constructor, so they must not put the dataset in
  // edit.
  if (trigger == QAbstractItemView::CurrentChanged || trigger == QAbstractItemView::NoEditTriggers)
    return QTableView::edit(index, trigger, event);
  if (!index.isValid() || !CanEditColumn(index.column())) return false;
  bool editing = false;
  // If Edit raises, Guard shows the message, editing stays false and no editor opens.
  Guard([&] { editing = FLink->Edit(); });
  if (!editing) return false;
  // Entering edit may have fetched the ring again: edit the current row.
  const QModelIndex current = FModel->index(FLink->ActiveRecord(), index.column());
  return QTableView::edit(current, trigger, event);
}

// Qt's commitData returns nothing, so the model's verdict is kept in FCommitFailed, where
// CommitEditor, closeEditor and mousePressEvent look for it.
void TDBGrid::commitData(QWidget* editor) {
  FCommitFailed = false;
  QTableView::commitData(editor);
  FCommitFailed = FModel->TakeSetFailed();
}

void TDBGrid::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  if (FCommitFailed && hint != QAbstractItemDelegate::RevertModelCache) {
    // The field refused the text: the editor stays for the user to mend it or give up (Esc).
    editor->setFocus();
    return;
  }
  FCommitFailed = false;
  // Cleared before the base class closes the editor, so that a read started meanwhile does not try
  // to close it a second time.
  FEditor = nullptr;
  QTableView::closeEditor(editor, hint);
  if (hint == QAbstractItemDelegate::RevertModelCache && FLink->Editing()) {
    Guard([this] {
      // Giving up a cell in a record with no changes also ends the dataset's edit. A modified
      // record stays in edit, and another Esc, handled in keyPressEvent, cancels it.
      if (!FLink->DataSet()->Modified()) FLink->DataSet()->Cancel();
    });
  }
}

void TDBGrid::DeleteRecord() {
  if (!CanModifyDataSet() || FLink->DataSet()->IsEmpty()) return;
  Guard([this] {
    // The text is dropped rather than committed, as its record is about to go. This happens before
    // the question, so answering no does not bring it back.
    if (FEditor) closeEditor(FEditor, QAbstractItemDelegate::RevertModelCache);
    if (ConfirmRecordDelete()) FLink->DataSet()->Delete();
  });
}

void TDBGrid::keyPressEvent(QKeyEvent* event) {
  if (!FLink->Active()) {
    QTableView::keyPressEvent(event);
    return;
  }
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const int page = VisibleRowCount();
  switch (event->key()) {
    case Qt::Key_Up: Move([](TDataSet& d) { d.MoveBy(-1); }); break;
    case Qt::Key_Down: {
      const bool append = CanModifyDataSet();
      Move([append](TDataSet& d) {
        // MoveBy answers how far it moved, so 0 together with Eof means the last row was already
        // current. The final condition keeps repeated Down presses from stacking up untouched new
        // records.
        if (d.MoveBy(1) == 0 && d.Eof() && append && !(d.State() == dsInsert && !d.Modified()))
          d.Append();
      });
      break;
    }
    case Qt::Key_PageUp: Move([=](TDataSet& d) { d.MoveBy(-page); }); break;
    case Qt::Key_PageDown: Move([=](TDataSet& d) { d.MoveBy(page); }); break;
    case Qt::Key_Home:
    case Qt::Key_End:
      // Without Ctrl, Home and End keep Qt's movement between the columns of the row.
      if (!ctrl) {
        QTableView::keyPressEvent(event);
        return;
      }
      if (event->key() == Qt::Key_Home)
        Move([](TDataSet& d) { d.First(); });
      else
        Move([](TDataSet& d) { d.Last(); });
      break;
    case Qt::Key_Insert:
      if (CanModifyDataSet()) Move([](TDataSet& d) { d.Insert(); });
      break;
    case Qt::Key_Delete:
      if (!ctrl) {
        QTableView::keyPressEvent(event);
        return;
      }
      DeleteRecord();
      break;
    case Qt::Key_Escape:
      if (FLink->Editing()) Guard([this] { FLink->DataSet()->Cancel(); });
      break;
    // Typed characters come this way: the base class turns them into a call of edit.
    default: QTableView::keyPressEvent(event); return;
  }
  event->accept();
}

void TDBGrid::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid() && FLink->Active() && index.row() != FLink->ActiveRecord()) {
    // Rows count from the top of the buffer: clicking row 6 while row 2 is active moves by 4.
    const int distance = index.row() - FLink->ActiveRecord();
    Move([=](TDataSet& d) { d.MoveBy(distance); });
  }
  // The move was refused and the editor is still open; going on would select a row that is not the
  // dataset's active record.
  if (FCommitFailed) return;
  QTableView::mousePressEvent(event);
  // Looked up afresh, since the move may have refreshed the model and made the first index stale.
  const QModelIndex clicked = indexAt(event->position().toPoint());
  if (clicked.isValid() && FOnCellClick && event->button() == Qt::LeftButton)
    Guard([&] { FOnCellClick(FModel->ShownColumn(clicked.column())); });
}

void TDBGrid::wheelEvent(QWheelEvent* event) {
  // A delta of 240 gives 2 steps and, wheel up being positive, MoveBy(-2). Deltas under 120 round
  // to 0 and move nothing.
  const int steps = event->angleDelta().y() / 120;
  if (steps != 0) Move([=](TDataSet& d) { d.MoveBy(-steps); });
  // Accepted even without a move, so that a scrolling parent does not take the wheel instead.
  event->accept();
}

}  // namespace orv
