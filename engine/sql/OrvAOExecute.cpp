// The execution operations of TOrvAO: reading rows, running the tree, the tables of the leaves
// and the values of the current row.
#include <array>

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvVariant.h"
#include "engine/sql/OrvAO.h"
#include "engine/sql/OrvSQLTable.h"
#include "platform/data/DataSet.h"

namespace orv {

namespace {

// A leaf's share of the table lock: tries and the pause between them (ms).
constexpr int32_t LeafLockTries = 2;
constexpr int32_t LeafLockDelay = 20;

}  // namespace

// A materialized node reads its result table; otherwise the Internal methods supply the rows.
// Reading backwards starts at the last row, and Next and GetEof must follow the same flag.
void TOrvAO::First() {
  if (FIsMaterialized) {
    TDataSet& rows = FResultTable->GetDataSet();
    if (FReadBackwards) {
      rows.Last();
    } else {
      rows.First();
    }
  } else {
    InternalFirst();
  }
}

void TOrvAO::Next() {
  if (FIsMaterialized) {
    TDataSet& rows = FResultTable->GetDataSet();
    if (FReadBackwards) {
      rows.Prior();
    } else {
      rows.Next();
    }
  } else {
    InternalNext();
  }
}

bool TOrvAO::GetEof() {
  if (!FIsMaterialized) return InternalGetEof();
  TDataSet& rows = FResultTable->GetDataSet();
  // Going backwards, the rows end at the beginning of the dataset, so Bof takes the place of Eof.
  return FReadBackwards ? rows.Bof() : rows.Eof();
}

int64_t TOrvAO::GetRecordCount() {
  return FIsMaterialized ? FResultTable->GetDataSet().RecordCount() : InternalGetRecordCount();
}

// GetRecordCount gets here only for a node that isn't materialized, for which this body returns 0.
int64_t TOrvAO::InternalGetRecordCount() {
  return FIsMaterialized && FResultTable ? FResultTable->GetDataSet().RecordCount() : 0;
}

// The order matters: the filter is bound first, then both children run, and only then can this
// node fill its own table from them. The result index comes last, when the rows are there.
void TOrvAO::Execute(bool isRootAO, TOrvAO* parentQueryAO, TOrvCursor* parentCursor) {
  FIsRootAO = isRootAO;
  if (!FIsAOTable && FFilterExpr) FFilterExpr->AssignAO(this, parentQueryAO, parentCursor);
  if (FLeftAO) FLeftAO->Execute(false, parentQueryAO, parentCursor);
  if (FRightAO) FRightAO->Execute(false, parentQueryAO, parentCursor);
  ChildrenExecuted();
  // With TOP over an ORDER BY the child is read in that order, so its first rows are the ones
  // kept and the fill stops at the limit.
  if (FTopRowCount > 0 && !FResultIndexFieldsList.empty() && FLeftAO &&
      FLeftAO->GetResultTable()) {
    TOrvSQLTable& child = *FLeftAO->GetResultTable();
    bool created = false;
    // The index is chosen before Materialize reads the child, otherwise the limit would keep the
    // first rows of some other order.
    child.SetIndexName(child.FindOrCreateIndex(FResultIndexFieldsList,
                                               FResultIndexAscDescFieldsList,
                                               FResultIndexCaseInsFieldsList, created));
  }
  // A node without a left child has nothing to read from, so it isn't materialized here.
  if (FLeftAO) Materialize();
  if (!FResultIndexFieldsList.empty()) ApplyResultIndex(true);
}

// Only leaves open tables. The right side is tried only if the left succeeded, a missing child
// counts as success, and an exception from Open goes through to the caller.
bool TOrvAO::OpenTables() {
  if (FIsAOTable) {
    FResultTable->Open();
    return true;
  }
  bool opened = !FLeftAO || FLeftAO->OpenTables();
  if (opened && FRightAO) opened = FRightAO->OpenTables();
  return opened;
}

bool TOrvAO::CloseTables() {
  if (FIsAOTable) {
    try {
      FResultTable->Close();
      return true;
    } catch (const Exception&) {
      return false;
    }
  }
  // Both results are computed before they are combined, so a failure on the left doesn't keep the
  // right side open.
  const bool left = !FLeftAO || FLeftAO->CloseTables();
  const bool right = !FRightAO || FRightAO->CloseTables();
  return left && right;
}

// Stops at the first leaf that can't be locked, and leaves locked before it stay locked. Each leaf
// remembers its state in FIsLocked, so UnlockTables can release those and pass over the rest.
bool TOrvAO::LockTables() {
  if (FIsAOTable) {
    if (!FResultTable->GetActive()) return false;
    FIsLocked = FResultTable->LockTable(LeafLockTries, LeafLockDelay);
    return FIsLocked;
  }
  bool locked = !FLeftAO || FLeftAO->LockTables();
  if (locked && FRightAO) locked = FRightAO->LockTables();
  return locked;
}

bool TOrvAO::UnlockTables() {
  if (FIsAOTable) {
    if (!FIsLocked) return true;
    // A table that is no longer active isn't asked to unlock; clearing the flag is enough.
    if (!FResultTable->GetActive()) {
      FIsLocked = false;
      return true;
    }
    const bool released = FResultTable->UnlockTable();
    // A failed release keeps the flag set, so another call tries this leaf again.
    FIsLocked = !released;
    return released;
  }
  bool released = !FLeftAO || FLeftAO->UnlockTables();
  if (released && FRightAO) released = FRightAO->UnlockTables();
  return released;
}

// Compares dataset addresses and looks no further than this node and its direct children. It
// throws when none matches, so callers can use the result without a null test.
TOrvSQLTable* TOrvAO::TableOfDataset(const TDataSet* dataset) const {
  const std::array<const TOrvAO*, 3> nodes = {this, FLeftAO.get(), FRightAO.get()};
  for (const TOrvAO* node : nodes) {
    if (node && node->FResultTable && &node->FResultTable->GetDataSet() == dataset) {
      return node->FResultTable.get();
    }
  }
  throw EOrvException(10308, "Nil pointer occured");
}

void TOrvAO::SetResultTableObject(std::unique_ptr<TOrvSQLTable> table) {
  FResultTable = std::move(table);
  // Both fields must change together, because GetFieldName recognizes the node's own columns by
  // comparing with FResultDataset.
  FResultDataset = FResultTable ? &FResultTable->GetDataSet() : nullptr;
}

void TOrvAO::GetFieldValue(TOrvVariant& value, int32_t fieldNo, bool accessToHidden) {
  const TOrvFieldLink& link = Link(fieldNo, 10307);
  // Cleared first, so each early return below leaves an empty value.
  value.Clear();
  if (!link.Dataset && !link.AO) {
    throw EOrvException(10309, "Invalid field link: table name = %s, FieldNo = %d",
                        {FTableName, fieldNo});
  }
  if (link.IsHidden && !accessToHidden) {
    throw EOrvException(10310,
                        "Cannot access hidden field: table name = %s, field name = %s, display "
                        "name = %s, FieldNo = %d",
                        {FTableName, link.FieldName, link.DisplayName, fieldNo});
  }
  // Must come before the AO branch: an expression column made by AddExpressionColumn has this node
  // as its AO, and following it would ask the same node again.
  if (link.IsExpression) {
    if (TOrvVariant* result = link.Expr->GetValue(true)) value.Assign(*result, true);
    return;
  }
  if (link.AO) {
    // A side marked null has no row to offer, as in an outer join without a partner, so its
    // columns stay empty.
    if ((link.AO == FLeftAO.get() && FLeftAONull) || (link.AO == FRightAO.get() && FRightAONull)) {
      return;
    }
    link.AO->GetFieldValue(value, link.FieldNo, accessToHidden);
    return;
  }
  // Eof and Bof together mean that the dataset has no rows.
  if (link.Dataset->Eof() && link.Dataset->Bof()) return;
  TableOfDataset(link.Dataset)->GetFieldValue(value, link.FieldNo, !FRelinkedToVisibleFields);
}

// Follows a column down to the node that holds its dataset, updating fieldNo at each step: column
// 3 here may be column 1 of a child and column 0 of a leaf. When it returns null, fieldNo may
// already have changed, so callers pass a copy.
const TOrvAO* TOrvAO::FollowToDataset(int32_t& fieldNo) const {
  const TOrvAO* node = this;
  // Each step goes one level down, so the walk ends within the tree's height.
  while (true) {
    if (fieldNo < 0 || fieldNo >= node->GetFieldCount()) return nullptr;
    const TOrvFieldLink& link = node->FFieldLinks[fieldNo];
    if (link.Dataset) return node;
    if (!link.AO || link.IsExpression) return nullptr;
    // The null flags tested are those of the node reached so far, not those of the starting node.
    if ((link.AO == node->FLeftAO.get() && node->FLeftAONull) ||
        (link.AO == node->FRightAO.get() && node->FRightAONull)) {
      return nullptr;
    }
    fieldNo = link.FieldNo;
    node = link.AO;
  }
}

// On false both arguments are left untouched.
bool TOrvAO::GetFieldDatsetAndFieldNo(TDataSet*& dataset, int32_t& fieldNo) const {
  int32_t column = fieldNo;
  const TOrvAO* node = FollowToDataset(column);
  if (!node) return false;
  const TOrvFieldLink& link = node->FFieldLinks[column];
  dataset = link.Dataset;
  fieldNo = link.FieldNo;
  return true;
}

void TOrvAO::CopyFieldValue(int32_t fieldNo, int32_t destFieldNo) {
  const TOrvFieldLink& link = Link(fieldNo, 10306);
  int32_t column = fieldNo;
  // Hidden and expression columns skip the direct table-to-table copy. They go through a variant
  // below, as do columns whose walk finds no dataset, for example on a null side.
  const TOrvAO* source = link.IsHidden || link.IsExpression ? nullptr : FollowToDataset(column);
  if (source) {
    const TOrvFieldLink& sourceLink = source->FFieldLinks[column];
    source->TableOfDataset(sourceLink.Dataset)
        ->CopyFieldValue(sourceLink.FieldNo, !source->FRelinkedToVisibleFields, destFieldNo,
                         *FResultTable);
    return;
  }
  TOrvVariant value;
  // Hidden columns are allowed here, since the result table may need them too.
  GetFieldValue(value, fieldNo, true);
  FResultTable->SetFieldValue(value, destFieldNo, true);
}

}  // namespace orv
