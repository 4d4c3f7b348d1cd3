// The operator tree of one SELECT.
#include <algorithm>

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvAOTable.h"
#include "engine/sql/OrvAOTableExpr.h"
#include "engine/sql/OrvSQLSelect.h"
#include "engine/sql/OrvSQLTable.h"

namespace orv {

namespace {

bool IsAggregateItem(const TOrvSelectListItem& item) {
  return item.IsExpression && item.ValueExpr && item.ValueExpr->IsAggregated();
}

}  // namespace

void TOrvSQLSelect::CheckSupported() const {
  if (FromTables.size() != 1) RaiseNotSupported("a FROM list");
  switch (FromTables[0]->TableType) {
    case attJoinedTable:
      RaiseNotSupported("JOIN");
    case attSubQuery:
      RaiseNotSupported("a FROM sub-query");
    case attTable:
      break;
  }
  if (!GroupByFields.Items.empty()) RaiseNotSupported("GROUP BY");
  if (!AllFields && std::any_of(SelectList.begin(), SelectList.end(), IsAggregateItem)) {
    RaiseNotSupported("an aggregate");
  }
  if (HavingCondition) RaiseNotSupported("HAVING");
}

std::unique_ptr<TOrvAO> TOrvSQLSelect::BuildAOTree(TDataSet* query, bool requestLive,
                                                   TOrvAO* parentQueryAO, TOrvCursor* parentCursor,
                                                   bool allowNotAppliedConditions) {
  ResultDataset = query;
  CheckSupported();
  const TOrvTableReference& reference = *FromTables[0];
  std::unique_ptr<TOrvAO> top = std::make_unique<TOrvAOTable>(
      reference.TableName, reference.Pseudonym,
      SQLTableFactory().NewStatementTable(query, reference.DatabaseName, reference.InMemory,
                                          reference.Password, reference.TableName));
  // Computed and repeated items are columns of a projection over the table.
  const bool computed =
      std::any_of(SelectList.begin(), SelectList.end(), [](const TOrvSelectListItem& item) {
        return item.IsExpression || item.IsDuplicatedField;
      });
  if (computed) top = std::make_unique<TOrvAOTableExpr>(std::move(top));
  if (SearchCondition) {
    SearchCondition->ApplyFilterParts(top.get(), parentQueryAO, parentCursor, true, false);
  }
  if (top->HasSetResultFields()) top = std::make_unique<TOrvAOTableExpr>(std::move(top));
  const bool plain = !requestLive && top->IsAOTable() && TopRowCount < 0;
  top->SetResultFields(SelectList, Distinct && !plain);
  ApplyOrderBy(*top);
  if (SearchCondition) {
    SearchCondition->ApplyFilterParts(top.get(), parentQueryAO, parentCursor, true, false);
    if (!SearchCondition->IsEmpty() && !allowNotAppliedConditions) {
      throw EOrvException(30144, "Search condition is not applicable");
    }
  }
  if (TopRowCount >= 0) {
    top = std::make_unique<TOrvAOSQLTopRowCount>(std::move(top));
    top->SetTopRowCount(FirstRowNo, TopRowCount);
  }
  if (plain) {
    top = std::make_unique<TOrvAOTableExpr>(std::move(top));
    top->SetResultFields(SelectList, Distinct);
  }
  return top;
}

bool TOrvSQLSelect::AllConditionsApplied() const {
  return (!SearchCondition || SearchCondition->IsEmpty()) &&
         (!HavingCondition || HavingCondition->IsEmpty());
}

}  // namespace orv
