// TDataSetTableModel: the records a grid's data link sees, as a Qt table model. Row r is the
// link's record r (the window of the dataset's ring in view, never the whole dataset), column c
// the field of the grid's column c. Cells show the field's DisplayText, except that a boolean
// reads "Sì" or "No" (also in its editor, which takes "Sì", "Si", "S", "No" and "N" in any case
// besides the field's own words) and money reads as a plain amount ("1.053,39", no currency
// sign); the editor shows and writes the field's Text, so values are read and typed under the
// format settings. A text the field refuses is shown through the application's exception handler
// and leaves the field unchanged.
#pragma once

#include <QAbstractTableModel>
#include <string>
#include <utility>
#include <vector>

#include "platform/data/DataSource.h"

namespace orv {

// A column of a data-aware grid: the field it shows, its title (empty: the field's display
// label), its width in pixels (0: the grid's default), whether it may be edited, and the texts
// it shows in place of stored codes (code, text): the editor shows the text too and takes a
// typed text (in any case) as its code.
struct TColumn {
  std::string FieldName;
  std::string Title;
  int Width = 0;
  bool ReadOnly = false;
  std::vector<std::pair<std::string, std::string>> Descriptions = {};
  // The column keeps its declared width (or its caption's) and a longer value is elided on one
  // line, whole in the cell's tooltip (TDBGrid).
  bool Elided = false;
};

class TDataSetTableModel : public QAbstractTableModel {
public:
  // The cell's text as shown, read without reporting a failure (an invalid value then): for
  // measuring cells outside painting.
  static constexpr int QuietDisplayRole = Qt::UserRole + 1;

  explicit TDataSetTableModel(TDataLink& link, QObject* parent = nullptr);

  // The columns asked for; none stands for every visible field of the dataset.
  void SetColumns(std::vector<TColumn> columns);
  const std::vector<TColumn>& Columns() const { return FColumns; }
  // The columns shown, with their fields (nullptr for a field the dataset lacks).
  int ColumnCount() const { return static_cast<int>(FShown.size()); }
  const TColumn& ShownColumn(int column) const { return FShown.at(column).Column; }
  TField* ColumnField(int column) const;

  // Reads the dataset again: a reset when the rows or the columns changed, else a change of
  // every cell (which keeps an open editor).
  void Refresh();

  // Whether the last setData failed; reading clears it.
  bool TakeSetFailed() { return std::exchange(FSetFailed, false); }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
  struct TShownColumn {
    TColumn Column;
    TField* Field;
  };
  std::vector<TShownColumn> ResolveColumns() const;
  // The text of column `column` in the link's record `row`.
  std::string CellText(int row, int column, bool display) const;

  TDataLink& FLink;
  std::vector<TColumn> FColumns;
  std::vector<TShownColumn> FShown;
  int FRows = 0;
  bool FSetFailed = false;
  mutable bool FReadFailed = false;  // a failed read since the last refresh was reported
};

}  // namespace orv
