/*
 * Serves a dataset's records to a Qt grid by pointing the data link at the wanted row, reading the
 * field and pointing the link back. SetColumns and Refresh fill the cached FShown and FRows that
 * the Qt overrides answer from, so a change in the dataset shows its new shape after a Refresh.
 * Reading never throws to the view: data leaves the cell empty and queues one report. Writing
 * passes the typed text through BooleanText and CodeText before the field parses it, and a refusal
 * goes to HandleException at once.
 */
#include "platform/ui/DataSetTableModel.h"

#include <QString>

#include "platform/os/Abort.h"
#include "platform/os/FormatFloat.h"
#include "platform/ui/Application.h"

namespace orv {

TDataSetTableModel::TDataSetTableModel(TDataLink& link, QObject* parent)
    : QAbstractTableModel(parent), FLink(link) {}

void TDataSetTableModel::SetColumns(std::vector<TColumn> columns) {
  FColumns = std::move(columns);
  beginResetModel();
  FShown = ResolveColumns();
  FRows = FLink.RecordCount();
  endResetModel();
}

TField* TDataSetTableModel::ColumnField(int column) const {
  if (column < 0 || column >= ColumnCount()) return nullptr;
  return FShown[column].Field;
}

// A declared column whose field is missing, or whose link is inactive, keeps its place with a null
// Field, so column numbers still match the declaration. Without declared columns an inactive link
// gives an empty list.
std::vector<TDataSetTableModel::TShownColumn> TDataSetTableModel::ResolveColumns() const {
  std::vector<TShownColumn> shown;
  TDataSet* dataSet = FLink.Active() ? FLink.DataSet() : nullptr;
  if (!FColumns.empty()) {
    for (const TColumn& column : FColumns)
      shown.push_back({column, dataSet ? dataSet->FindField(column.FieldName) : nullptr});
  } else if (dataSet) {
    for (int i = 0; i < dataSet->FieldCount(); ++i) {
      TField* field = dataSet->Fields()[i];
      if (field->Visible()) shown.push_back({TColumn{field->FieldName(), {}, 0, false}, field});
    }
  }
  for (TShownColumn& column : shown)
    if (column.Column.Title.empty())
      column.Column.Title = column.Field ? column.Field->DisplayLabel() : column.Column.FieldName;
  return shown;
}

void TDataSetTableModel::Refresh() {
  // Lets the next failed read be reported again.
  FReadFailed = false;
  std::vector<TShownColumn> shown = ResolveColumns();
  const int rows = FLink.RecordCount();
  bool sameColumns = shown.size() == FShown.size();
  // Only field and title are compared, because the rest of a declared column changes through
  // SetColumns, which resets the model itself.
  for (size_t i = 0; sameColumns && i < shown.size(); ++i)
    sameColumns = shown[i].Field == FShown[i].Field &&
                  shown[i].Column.Title == FShown[i].Column.Title;
  if (!sameColumns || rows != FRows) {
    beginResetModel();
    FShown = std::move(shown);
    FRows = rows;
    endResetModel();
  } else if (FRows > 0 && ColumnCount() > 0) {
    emit dataChanged(index(0, 0), index(FRows - 1, ColumnCount() - 1));
  }
}

int TDataSetTableModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : FRows;
}

int TDataSetTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : ColumnCount();
}

// The column must have a field, which data checks before calling. The tests run from null to
// boolean to descriptions to currency, so an empty boolean reads as its empty text and not as
// "No".
std::string TDataSetTableModel::CellText(int row, int column, bool display) const {
  const TField* field = ColumnField(column);
  // The fields read the link's active record; point it at the row and back.
  const int active = FLink.ActiveRecord();
  // The destructor puts the record back even when a read throws. It swallows its own failure
  // because an exception leaving a destructor, above all during unwinding, ends the program.
  struct Restore {
    TDataLink& Link;
    int Active;
    ~Restore() {
      try {
        Link.SetActiveRecord(Active);
      } catch (...) {
      }
    }
  } restore{FLink, active};
  FLink.SetActiveRecord(row);
  if (field->IsNull()) return field->Text();
  if (field->DataType() == ftBoolean) return field->AsBoolean() ? "S\u00EC" : "No";
  for (const auto& [code, description] : ShownColumn(column).Descriptions)
    if (field->Text() == code) return description;
  // Two decimals are fixed and two optional: 1053.39 gives "1.053,39" and 7.015 gives "7,015".
  if (display && field->DataType() == ftCurrency)
    return FormatFloat("#,##0.00##", field->AsCurrency());
  return display ? field->DisplayText() : field->Text();
}

namespace {

// The field's own word for a boolean typed as "Sì" or "No" (or a leading part of either, in any
// case); any other text unchanged.
std::string BooleanText(const std::string& text) {
  const QString typed = QString::fromStdString(text).trimmed().toLower();
  // Every string starts with the empty one, so without this line a cleared cell would become
  // "True".
  if (typed.isEmpty()) return text;
  // "s" and "sì" are leading parts of "sì"; "si" without the accent is not, hence its own test.
  if (QStringLiteral("s\u00EC").startsWith(typed) || typed == QStringLiteral("si")) return "True";
  if (QStringLiteral("no").startsWith(typed)) return "False";
  return text;
}

// The code of a text typed in a column that shows descriptions; any other text unchanged.
std::string CodeText(const TColumn& column, const std::string& text) {
  const QString typed = QString::fromStdString(text).trimmed();
  // The first matching description wins if two read alike.
  for (const auto& [code, description] : column.Descriptions)
    if (typed.compare(QString::fromStdString(description), Qt::CaseInsensitive) == 0) return code;
  return text;
}

}  // namespace

QVariant TDataSetTableModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= FRows || !FLink.Active()) return {};
  if (role != Qt::DisplayRole && role != Qt::EditRole && role != QuietDisplayRole) return {};
  // The ring may have shrunk under a grid that has not read it again yet.
  if (index.row() >= FLink.RecordCount()) return {};
  if (!ColumnField(index.column())) return {};
  try {
    return QString::fromStdString(CellText(index.row(), index.column(), role != Qt::EditRole));
  } catch (const EAbort&) {
    return {};
  } catch (const std::exception& error) {
    // Returns before FReadFailed is set, so measuring a cell does not use up the one report.
    if (role == QuietDisplayRole) return {};
    // Cells are read while the grid paints, where no box may open: the first failure since the
    // last refresh is shown once the painting is over, and the cell stays empty.
    if (!FReadFailed) {
      FReadFailed = true;
      // The message is copied because the exception is gone when the queued call runs. With the
      // model as context, Qt drops the call if the model is destroyed first.
      QMetaObject::invokeMethod(
          const_cast<TDataSetTableModel*>(this),
          [message = std::string(error.what())] { Guard([&] { throw Exception(message); }); },
          Qt::QueuedConnection);
    }
    return {};
  }
}

// The index's row is not used: the text goes into the field as the dataset stands, so the dataset
// must already be editing the record of that row.
bool TDataSetTableModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  TField* field = ColumnField(index.column());
  if (role != Qt::EditRole || !field || !FLink.Editing()) return false;
  std::string text = value.toString().toStdString();
  if (field->DataType() == ftBoolean) text = BooleanText(text);
  text = CodeText(ShownColumn(index.column()), text);
  // An editor closed without a change writes nothing to the field.
  if (text == field->Text()) return true;
  try {
    field->SetText(text);
  } catch (...) {
    FSetFailed = true;
    HandleException(nullptr);
    return false;
  }
  return true;
}

QVariant TDataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= ColumnCount())
    return {};
  return QString::fromStdString(FShown[section].Column.Title);
}

Qt::ItemFlags TDataSetTableModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  // ReadOnly is not consulted here, so these flags alone do not keep a column from being edited.
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

}  // namespace orv
