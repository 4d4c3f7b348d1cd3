// TOP over an order no index serves: the rows kept are chosen while the leaf is read.
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvVariant.h"
#include "engine/sql/OrvAOTable.h"
#include "engine/sql/OrvAOTableExpr.h"
#include "engine/sql/OrvBestRows.h"
#include "engine/sql/OrvSQLTable.h"
#include "platform/data/DataSet.h"
#include "platform/os/AsciiCase.h"

namespace orv {

namespace {

// Types whose values compare as an index compares their keys, without a collation.
bool ComparesWithoutCollation(TOrvAdvancedFieldType type) {
  return !IsStringAdvancedType(type) && !IsBLOBAdvancedType(type) &&
         !IsBytesAdvancedType(type) && type != aftUnknown;
}

// The leaf's column reading the table field of that name; -1 when none.
int32_t TableFieldColumn(const TOrvAO& leaf, const std::string& name) {
  const std::string upper = AsciiUpperCase(name);
  for (int32_t column = 0; column < leaf.GetFieldCount(); ++column) {
    const TOrvFieldLink& link = leaf.GetFieldLink(column);
    if (link.Dataset && !link.IsExpression && AsciiUpperCase(link.FieldName) == upper) {
      return column;
    }
  }
  return -1;
}

}  // namespace

void TOrvAOSQLTopRowCount::Execute(bool isRootAO, TOrvAO* parentQueryAO,
                                   TOrvCursor* parentCursor) {
  TakeOrderOfLeaf();
  TOrvAO::Execute(isRootAO, parentQueryAO, parentCursor);
}

bool TOrvAOSQLTopRowCount::TakeOrderOfLeaf() {
  if (FTopRowCount <= 0 || !FResultIndexFieldsList.empty() || !FLeftAO->IsAOTable() ||
      FLeftAO->GetDistinctApplied()) {
    return false;
  }
  const std::vector<std::string>& names = FLeftAO->GetResultIndexFields();
  if (names.empty()) return false;
  std::vector<int32_t> columns;
  for (const std::string& name : names) {
    // The order names the table's fields, as an index over them would.
    const int32_t column = TableFieldColumn(*FLeftAO, name);
    if (column < 0 || !ComparesWithoutCollation(FLeftAO->GetFieldType(column))) return false;
    columns.push_back(column);
  }
  std::vector<std::string> fields;
  std::vector<std::string> ascDesc;
  std::vector<std::string> caseIns;
  if (!static_cast<TOrvAOTable&>(*FLeftAO).TransferIndexToParentIfNeeded(fields, ascDesc,
                                                                         caseIns)) {
    return false;
  }
  FSortColumns = std::move(columns);
  FSortDescending.clear();
  for (const std::string& direction : ascDesc) FSortDescending.push_back(direction == "DESC");
  return true;
}

void TOrvAOSQLTopRowCount::FillResultTable() {
  if (FSortColumns.empty()) {
    TOrvAO::FillResultTable();
    return;
  }
  const int64_t skipped = FFirstRowNo > 1 ? FFirstRowNo - 1 : 0;
  TDataSet& rows = FLeftAO->GetResultTable()->GetDataSet();
  // Rows of equal keys keep the table's record order, as in an index.
  TOrvBestRows best(static_cast<size_t>(FTopRowCount + skipped), FSortDescending,
                    [&rows](const TBookmark& a, const TBookmark& b) {
                      return rows.CompareBookmarks(a, b);
                    });
  const auto bookmark = [&rows] { return rows.GetBookmark(); };
  for (First(); !GetEof(); Next()) {
    if (FFilterExpr && !FFilterExpr->GetResult()) continue;
    for (size_t i = 0; i < FSortColumns.size(); ++i) {
      FLeftAO->GetFieldValue(best.NextKey(i), FSortColumns[i], true);
    }
    best.Offer(bookmark);
  }
  const std::vector<TBookmark> kept = best.TakeInOrder();
  for (size_t i = static_cast<size_t>(skipped); i < kept.size(); ++i) {
    rows.GotoBookmark(kept[i]);
    PostCurrentRow();
  }
  FTopRowCount = -1;
}

}  // namespace orv
