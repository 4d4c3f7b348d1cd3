/*
 * Builds a node's columns from those of its single child and passes row limits and sort orders
 * between the two. The columns are fixed in the constructor, so the child's result fields must be
 * set before it is wrapped. Later, the projection may take a table leaf's order and add the
 * columns needed to sort by it.
 */
#include "engine/sql/OrvAOTableExpr.h"

#include <algorithm>

#include "engine/sql/OrvAOTable.h"
#include "platform/os/AsciiCase.h"

namespace orv {

TOrvAOOverChild::TOrvAOOverChild(std::unique_ptr<TOrvAO> child)
    : TOrvAO(std::move(child), nullptr, "", "") {
  FIsMaterialized = false;
  // The parameter has been moved from by now, so the child is reached through FLeftAO.
  if (FLeftAO->IsAOTable()) static_cast<TOrvAOTable&>(*FLeftAO).AllowBackwardWalk();
  if (FLeftAO->HasSetResultFields()) {
    for (const int32_t column : FLeftAO->GetResultFieldsOrder()) AddChildFieldLink(column, true);
  } else {
    for (int32_t column = 0; column < FLeftAO->GetFieldCount(); ++column) {
      AddChildFieldLink(column, true);
    }
  }
  // Columns the child shows under one name become fields of one table: a later one takes the
  // first free "_n".
  for (size_t column = 1; column < FFieldLinks.size(); ++column) {
    std::string& name = FFieldLinks[column].FieldName;
    const auto taken = [&](const std::string& candidate) {
      return std::any_of(FFieldLinks.begin(), FFieldLinks.begin() + static_cast<ptrdiff_t>(column),
                         [&](const TOrvFieldLink& earlier) {
                           return AsciiUpperCase(earlier.FieldName) == AsciiUpperCase(candidate);
                         });
    };
    const std::string base = name;
    // Names compare without regard to case, and only with earlier columns. Three columns named A
    // become A, A_1 and A_2; building on the saved base keeps the third from becoming A_1_2.
    for (int32_t number = 1; taken(name); ++number) name = base + "_" + std::to_string(number);
  }
}

void TOrvAOOverChild::LimitChild(int64_t firstRowNo, int64_t topRowCount) {
  const int64_t skipped = firstRowNo > 1 ? firstRowNo - 1 : 0;
  // For 4 rows from row 3 on, 2 are skipped here, so the child must supply 6. A negative count
  // passes through unchanged.
  FLeftAO->SetTopRowCount(1, topRowCount < 0 ? topRowCount : topRowCount + skipped);
}

void TOrvAOTableExpr::SetTopRowCount(int64_t firstRowNo, int64_t topRowCount) {
  TOrvAO::SetTopRowCount(firstRowNo, topRowCount);
  // Tests the limit the base operation accepted, not the argument: cutting the child's rows before
  // a sort or DISTINCT here could lose rows that belong in the answer.
  if (FTopRowCount >= 0) LimitChild(firstRowNo, topRowCount);
}

void TOrvAOTableExpr::Execute(bool isRootAO, TOrvAO* parentQueryAO, TOrvCursor* parentCursor) {
  if (FLeftAO->IsAOTable() &&
      static_cast<TOrvAOTable&>(*FLeftAO).TransferIndexToParentIfNeeded(
          FResultIndexFieldsList, FResultIndexAscDescFieldsList, FResultIndexCaseInsFieldsList)) {
    // Aliases come first: with ID AS X, an entry ID becomes X and matches a column already here,
    // so the next step does not add ID again.
    MapOrderByToDisplayNames();
    AddOrderByColumns();
  }
  TOrvAO::Execute(isRootAO, parentQueryAO, parentCursor);
}

void TOrvAOTableExpr::MapOrderByToDisplayNames() {
  for (std::string& entry : FResultIndexFieldsList) {
    int32_t column = 0;
    if (FindFieldInFieldLinks(entry, column)) continue;
    if (!FLeftAO->FindFieldInFieldLinks(entry, column)) continue;
    const std::string& alias = FLeftAO->GetFieldLink(column).DisplayName;
    if (!alias.empty()) entry = alias;
  }
}

void TOrvAOTableExpr::AddOrderByColumns() {
  for (const std::string& entry : FResultIndexFieldsList) {
    int32_t column = 0;
    if (FindFieldInFieldLinks(entry, column)) continue;
    // The constructor passes true for select list columns; this one is only needed for sorting. An
    // entry the child does not know either is left as it is.
    if (FLeftAO->FindFieldInFieldLinks(entry, column)) AddChildFieldLink(column, false);
  }
}

void TOrvAOSQLTopRowCount::SetTopRowCount(int64_t firstRowNo, int64_t topRowCount) {
  TOrvAO::SetTopRowCount(firstRowNo, topRowCount);
  LimitChild(firstRowNo, topRowCount);
}

}  // namespace orv
