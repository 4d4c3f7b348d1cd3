/*
 * Serves a query's rows straight from one table, leaving filtering, ordering and DISTINCT to the
 * table and its indexes. The constructor opens the table and turns its fields into column links,
 * which SetResultFields later narrows to the select list. The result index lists are the state to
 * watch: either the node above takes them through TransferIndexToParentIfNeeded, or Execute uses
 * them up, and whoever does so leaves them empty. Execute settles the index first, then DISTINCT,
 * then the filter, and then runs the base operation.
 */
#include "engine/sql/OrvAOTable.h"

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvKeptTables.h"
#include "engine/sql/OrvSQLTable.h"
#include "platform/data/DataSet.h"

namespace orv {

TOrvAOTable::TOrvAOTable(std::string tableName, std::string tableAlias,
                         std::unique_ptr<TOrvSQLTable> table)
    : TOrvAO(nullptr, nullptr, std::move(tableAlias), std::move(tableName)) {
  FIsAOTable = true;
  SetResultTableObject(std::move(table));
  FDisableTempFiles = FResultTable->GetDatabaseDisableTempFiles();
  try {
    FResultTable->Open();
  } catch (const Exception& e) {
    // Throwing from the constructor means the destructor body never runs, so a table that failed
    // to open is not offered to the kept tables.
    throw EOrvException(10303, "Error on opening table \"%s\" (InMemory = %d) in SQL query: %s",
                        {FTableName, FResultTable->GetInMemory() ? 1 : 0, e.Message});
  }
  for (const TOrvSQLFieldDef& def : FResultTable->GetFieldDefs()) {
    TOrvFieldLink link;
    link.FieldName = def.Name;
    link.FieldType = def.DataType;
    link.FieldSize = def.Size;
    link.BLOBCompressionAlgorithm = def.BLOBCompressionAlgorithm;
    link.BLOBCompressionMode = def.BLOBCompressionMode;
    link.BLOBBlockSize = def.BLOBBlockSize;
    link.Dataset = FResultDataset;
    link.IsHidden = true;
    // The count is read before the push, so each link's FieldNo is its own position: 0 for the
    // first field, 1 for the second. SetResultFields relies on this to recognise a repeated
    // column.
    link.FieldNo = GetFieldCount();
    FFieldLinks.push_back(std::move(link));
  }
}

TOrvAOTable::~TOrvAOTable() {
  if (!FKeptTables || !FResultTable || !TOrvKeptTables::HoldsTemporaryIndex(*FResultTable)) {
    return;
  }
  // An exception must not leave a destructor, since that would end the program, so failures to
  // unlock or keep the table stop here.
  try {
    if (FIsLocked) FResultTable->UnlockTable();
    FIsLocked = false;
    // The filter is this leaf's and goes with it.
    FResultTable->SetSQLFilter(nullptr, nullptr, nullptr);
    FKeptTables->Keep(std::move(FResultTable));
  } catch (...) {
    // The node's own end closes what could not be kept.
  }
  // Once the table has moved out, the dataset belongs to something this node no longer owns. If
  // unlocking threw, the table is still here and the pointer stays.
  if (!FResultTable) FResultDataset = nullptr;
}

void TOrvAOTable::Execute(bool isRootAO, TOrvAO* parentQueryAO, TOrvCursor* parentCursor) {
  // For ORDER BY K DESC over an ascending index on K, the reversed direction finds that index and
  // it is read from its end. Emptying the lists makes the next step skip, so no descending index
  // is made.
  if (CanWalkIndexBackwards()) {
    bool created = false;
    FResultTable->SetIndexName(FResultTable->FindOrCreateIndex(
        FResultIndexFieldsList, ReversedAscDesc(), FResultIndexCaseInsFieldsList, created));
    FReadBackwards = true;
    FreeResultIndexLists();
  }
  if (!FResultIndexFieldsList.empty()) ApplyResultIndex(!FDistinctApplied);
  if (FDistinctApplied) {
    ApplyDistinctToResultTable();
    FreeResultIndexLists();
  }
  BindFilter(parentQueryAO, parentCursor);
  // An answer read in place tests its condition on every row it may hold now, so that an error in
  // the condition fails the run, as the fill of a copy failed it.
  if (FFilterExpr && isRootAO && FShowsRowsAsAnswer) FResultTable->GetDataSet().RecordCount();
  TOrvAO::Execute(isRootAO, parentQueryAO, parentCursor);
}

void TOrvAOTable::BindFilter(TOrvAO* parentQueryAO, TOrvCursor* parentCursor) {
  if (!FFilterExpr) return;
  // The filter's sub-queries learn the leaf whose rows they test (its names tell the columns of
  // this query from those of queries further out); then the columns read the cursor's records.
  FFilterExpr->AssignAO(this, parentQueryAO, parentCursor);
  // The table gets a raw pointer while this node keeps the expression, which is why the destructor
  // removes the filter before a kept table outlives the node.
  FResultTable->SetSQLFilter(FFilterExpr.get(), parentQueryAO, parentCursor);
}

void TOrvAOTable::SetResultFields(std::span<TOrvSelectListItem> fieldRefs, bool distinct) {
  const auto showEveryField = [this] {
    if (!FShowsRowsAsAnswer) return;
    std::vector<std::string> names;
    for (const TOrvFieldLink& link : FFieldLinks) names.push_back(link.FieldName);
    FResultTable->ApplyProjection(names, std::vector<std::string>(names.size()), true);
  };
  if (fieldRefs.empty()) {
    TOrvAO::SetResultFields(fieldRefs, distinct);
    showEveryField();
    return;
  }
  for (const TOrvSelectListItem& item : fieldRefs) {
    if (!item.TableName.empty() && !AnswersTo(item.TableName)) {
      throw EOrvException(
          30327, "Invalid table name in reference. Table name = %s, table alias = %s, tname = %s",
          {FTableName, FTableAlias, item.TableName});
    }
    // Returns before the base operation, so no result columns are set for a star item, and items
    // after it are not checked here.
    if (item.AllFields) {
      showEveryField();
      return;
    }
  }
  TOrvAO::SetResultFields(fieldRefs, distinct);
  // Each item is one visible column: the table field it reads, under the item's alias (a column
  // shown a second time under the name it was made unique under).
  std::vector<std::string> names;
  std::vector<std::string> aliases;
  for (size_t i = 0; i < fieldRefs.size() && i < FResultFieldsOrder.size(); ++i) {
    const TOrvFieldLink& link = FFieldLinks[FResultFieldsOrder[i]];
    const std::string& fieldName = FFieldLinks[link.FieldNo].FieldName;
    // A link that is not at its own FieldNo is a further showing of an earlier field. With order
    // entry 2 and FieldNo 0, the table field comes from link 0, and link 2's unique DisplayName
    // becomes the alias unless the item has its own.
    const bool repeated = FResultFieldsOrder[i] != link.FieldNo;
    names.push_back(fieldName);
    aliases.push_back(fieldRefs[i].Pseudonym.empty() && repeated ? link.DisplayName
                                                                 : fieldRefs[i].Pseudonym);
  }
  FResultTable->ApplyProjection(names, aliases, FShowsRowsAsAnswer);
}

bool TOrvAOTable::TransferIndexToParentIfNeeded(std::vector<std::string>& fields,
                                                std::vector<std::string>& ascDesc,
                                                std::vector<std::string>& caseIns) {
  if (!FResultTable) throw EOrvException(10513, "Nil pointer occured");
  // Must run before Execute, which would otherwise use the lists up. False leaves them untouched:
  // there is no order to serve, an index is already selected, or one serves the order forwards or
  // backwards.
  if (FResultIndexFieldsList.empty() || !FResultTable->GetIndexName().empty() ||
      FResultTable->IndexExists(FResultIndexFieldsList, FResultIndexAscDescFieldsList,
                                FResultIndexCaseInsFieldsList) ||
      CanWalkIndexBackwards()) {
    return false;
  }
  fields = std::move(FResultIndexFieldsList);
  ascDesc = std::move(FResultIndexAscDescFieldsList);
  caseIns = std::move(FResultIndexCaseInsFieldsList);
  // A moved-from vector has no guaranteed content, so the lists are emptied explicitly; otherwise
  // Execute might still see an order to apply.
  FreeResultIndexLists();
  return true;
}

// An index that serves the order as it stands wins over a backward walk. Execute and
// TransferIndexToParentIfNeeded both ask this, so they agree on who does the ordering.
bool TOrvAOTable::CanWalkIndexBackwards() {
  return FMayWalkBackwards && !FDistinctApplied && !FResultIndexFieldsList.empty() &&
         FResultTable->GetIndexName().empty() &&
         !FResultTable->IndexExists(FResultIndexFieldsList, FResultIndexAscDescFieldsList,
                                    FResultIndexCaseInsFieldsList) &&
         FResultTable->IndexExists(FResultIndexFieldsList, ReversedAscDesc(),
                                   FResultIndexCaseInsFieldsList);
}

std::vector<std::string> TOrvAOTable::ReversedAscDesc() const {
  std::vector<std::string> reversed;
  reversed.reserve(FResultIndexAscDescFieldsList.size());
  for (const std::string& direction : FResultIndexAscDescFieldsList) {
    // Anything but the exact text "DESC" counts as ascending. Every field must flip: K DESC, ID
    // ASC needs an index on K ASC, ID DESC, because walking K ASC, ID ASC backwards would also
    // reverse ID.
    reversed.emplace_back(direction == "DESC" ? "ASC" : "DESC");
  }
  return reversed;
}

}  // namespace orv
