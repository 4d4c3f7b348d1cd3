// The operator tree of one SELECT.
#include <algorithm>

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvAOGroupBy.h"
#include "engine/sql/OrvAOTable.h"
#include "engine/sql/OrvAOTableExpr.h"
#include "engine/sql/OrvSQLSelect.h"
#include "engine/sql/OrvSQLTable.h"
#include "platform/os/AsciiCase.h"

namespace orv {

namespace {

// True only for an expression item whose expression aggregates; a plain column gives false, so it
// does not start grouping by itself.
bool IsAggregateItem(const TOrvSelectListItem& item) {
  return item.IsExpression && item.ValueExpr && item.ValueExpr->IsAggregated();
}

}  // namespace

// Builds the tree from the bottom up, each new node taking ownership of the one below: source,
// projection for computed items, grouping, result columns, order, TOP. ApplyFilterParts consumes
// the conditions, so what IsEmpty still reports at the end was placed nowhere and raises, unless
// allowNotAppliedConditions leaves it to the caller.
std::unique_ptr<TOrvAO> TOrvSQLSelect::BuildAOTree(TDataSet* query, bool requestLive,
                                                   TOrvAO* parentQueryAO, TOrvCursor* parentCursor,
                                                   bool allowNotAppliedConditions) {
  ResultDataset = query;
  const bool grouping =
      !GroupByFields.Items.empty() ||
      (!AllFields && std::any_of(SelectList.begin(), SelectList.end(), IsAggregateItem));
  if (HavingCondition && !grouping) {
    throw EOrvException(20244, "'Having' condition is not applicable");
  }
  std::unique_ptr<TOrvAO> top =
      BuildSourceAO(query, parentQueryAO, parentCursor, allowNotAppliedConditions);
  if (grouping) {
    // A computed item GROUP BY names by its alias is computed below the grouping.
    if (std::any_of(SelectList.begin(), SelectList.end(), [this](const TOrvSelectListItem& item) {
          return item.IsExpression && !IsAggregateItem(item) && GroupsByName(item.Pseudonym);
        })) {
      top = std::make_unique<TOrvAOTableExpr>(std::move(top));
      // Duplicates must stay here: dropping equal rows below the grouping would change what the
      // aggregates see.
      top->SetResultFields(SelectList, false);
    }
  } else if (std::any_of(SelectList.begin(), SelectList.end(),
                         [](const TOrvSelectListItem& item) {
                           return item.IsExpression || item.IsDuplicatedField;
                         })) {
    // Computed and repeated items are columns of a projection over the source.
    top = std::make_unique<TOrvAOTableExpr>(std::move(top));
  }
  // First pass, below the grouping, so rows are filtered before they are grouped; parts not placed
  // here get a second try after ORDER BY.
  if (SearchCondition) {
    SearchCondition->ApplyFilterParts(top.get(), parentQueryAO, parentCursor, true, false);
  }
  // Non-owning; it stays valid when top is wrapped again, because the node itself does not move.
  TOrvAO* groupNode = nullptr;
  if (grouping) {
    top = std::make_unique<TOrvAOGroupBy>(std::move(top), GroupByFields, SelectList);
    groupNode = top.get();
  }
  if (top->HasSetResultFields()) top = std::make_unique<TOrvAOTableExpr>(std::move(top));
  const bool plain = !requestLive && top->IsAOTable() && TopRowCount < 0;
  if (plain && MayReadTableInPlace()) static_cast<TOrvAOTable&>(*top).ShowRowsAsAnswer();
  // A plain table is not given DISTINCT here; the copy made at the end applies it instead.
  top->SetResultFields(SelectList, Distinct && !plain);
  if (HavingCondition) {
    HavingCondition->ApplyFilterParts(top.get(), parentQueryAO, parentCursor, false, true);
    // groupNode is set here, since HAVING without grouping has already raised.
    HavingCondition->ApplyFilterParts(groupNode, parentQueryAO, parentCursor, true, true);
    if (!HavingCondition->IsEmpty() && !allowNotAppliedConditions) {
      throw EOrvException(20244, "'Having' condition is not applicable");
    }
  }
  if (grouping && Distinct) {
    // The groups' rows are made distinct by a projection over them.
    top = std::make_unique<TOrvAOTableExpr>(std::move(top));
    top->SetResultFields({}, true);
  }
  ApplyOrderBy(*top);
  if (SearchCondition) {
    // With SELECT ID FROM T WHERE NOPE = 1 neither pass can place the condition, so error 30144
    // follows.
    SearchCondition->ApplyFilterParts(top.get(), parentQueryAO, parentCursor, true, false);
    if (!SearchCondition->IsEmpty() && !allowNotAppliedConditions) {
      throw EOrvException(30144, "Search condition is not applicable");
    }
  }
  // A negative count means no TOP, while 0 still adds the node. It comes after ApplyOrderBy so
  // that the cut takes the first rows of the ordered result.
  if (TopRowCount >= 0) {
    top = std::make_unique<TOrvAOSQLTopRowCount>(std::move(top));
    top->SetTopRowCount(FirstRowNo, TopRowCount);
  }
  // Asked again because the order is known only now: SELECT COGNOME FROM T ORDER BY ETA passes the
  // earlier check, but without an index on ETA it is copied through a projection.
  if (plain && !ReadsTableInPlace(*top)) {
    top = std::make_unique<TOrvAOTableExpr>(std::move(top));
    top->SetResultFields(SelectList, Distinct);
  }
  return top;
}

bool TOrvSQLSelect::MayReadTableInPlace() const {
  // "T.*" beside other items is resolved by a node above the table, whose columns the table
  // cannot show.
  const bool starAmongOthers =
      SelectList.size() > 1 &&
      std::any_of(SelectList.begin(), SelectList.end(),
                  [](const TOrvSelectListItem& item) { return item.AllFields; });
  return FResultMayBeReadInPlace && !Distinct && FInto.Table.empty() && !starAmongOthers;
}

// Call after ApplyOrderBy, which settles the index fields read here; empty fields mean no order
// was requested. The index must match in fields, direction and case, so ORDER BY ID DESC is not
// served by an ascending key on ID.
bool TOrvSQLSelect::ReadsTableInPlace(TOrvAO& leaf) const {
  if (!MayReadTableInPlace()) return false;
  // An order no index serves is sorted over the filtered rows of a copy, not over the table.
  return leaf.GetResultIndexFields().empty() ||
         leaf.GetResultTable()->IndexExists(leaf.GetResultIndexFields(),
                                            leaf.GetResultIndexAscDesc(),
                                            leaf.GetResultIndexCaseIns());
}

bool TOrvSQLSelect::GroupsByName(const std::string& name) const {
  // An item without an alias never matches. Only ASCII letters are compared without regard to
  // case.
  return !name.empty() &&
         std::any_of(GroupByFields.Items.begin(), GroupByFields.Items.end(),
                     [&](const TOrvSelectListItem& item) {
                       return AsciiUpperCase(item.FieldName) == AsciiUpperCase(name);
                     });
}

// Meaningful after BuildAOTree, which empties the conditions as it places them; a condition that
// was never given counts as applied.
bool TOrvSQLSelect::AllConditionsApplied() const {
  return !FSubqueryHasNotAppliedConditions &&
         (!SearchCondition || SearchCondition->IsEmpty()) &&
         (!HavingCondition || HavingCondition->IsEmpty());
}

}  // namespace orv
