/*
 * Runs the indexes of one table: it keeps their definitions, opens their trees on demand, applies
 * record changes to them and steps through records in index order. FIndexDefs says which indexes
 * exist, and FOpenIndexList holds the opened ones, found by the same object id. A record change
 * goes through the indexes in collection order, and a failure undoes the finished ones in reverse.
 * Each temporary index carries the table state it reflects, and SynchronizeTemporaryIndexes
 * rebuilds those whose state differs from the record manager's.
 */
#include "engine/storage/OrvIndexManager.h"

#include <algorithm>

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvTypes.h"
#include "engine/storage/OrvBTreeRecordIndex.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvDatabaseData.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvScanConditions.h"
#include "engine/storage/OrvTableData.h"
#include "platform/os/AnsiString.h"
#include "platform/os/Collation.h"
#include "platform/os/ScopeGuard.h"
#include "platform/os/SystemServices.h"

namespace orv {

namespace {

const std::string TemporaryIndexPrefix = "TEMPORARY_INDEX_";

// Goes through wide text so that letters beyond ASCII are lowered as well. The result serves for
// comparison only and is not stored.
std::string LocaleLowerCase(const std::string& text) {
  return WideToUtf8(WideLowerCase(Utf8ToWide(text)));
}

// Undoing the steps already made when a later one failed: the first failure is the one reported,
// so an undo step that fails too is passed over.
template <class TStep>
void Quietly(TStep step) {
  try {
    step();
  } catch (...) {
  }
}

// The cursor's current and edit record buffers exchanged for a scope.
class TSwappedRecordBuffers {
public:
  // Exchanging twice restores the buffers, so the destructor repeats the constructor's step, also
  // when the scope is left by an exception. The cursor must outlive this object.
  explicit TSwappedRecordBuffers(TOrvCursor& cursor) : FCursor(cursor) { Swap(); }
  ~TSwappedRecordBuffers() { Swap(); }
  TSwappedRecordBuffers(const TSwappedRecordBuffers&) = delete;
  TSwappedRecordBuffers& operator=(const TSwappedRecordBuffers&) = delete;

private:
  void Swap() {
    uint8_t* current = FCursor.GetCurrentRecordBuffer();
    FCursor.SetCurrentRecordBuffer(FCursor.GetEditRecordBuffer());
    FCursor.SetEditRecordBuffer(current);
  }
  TOrvCursor& FCursor;
};

}  // namespace

// The page manager is fetched once, here, so tableData must already have the one it will keep
// using.
TOrvBaseIndexManager::TOrvBaseIndexManager(TOrvTableData* tableData,
                                           TOrvPageManager* temporaryPageManager)
    : FTableData(tableData),
      FPageManager(tableData->GetPageManager()),
      FTemporaryPageManager(temporaryPageManager) {}

TOrvBaseIndexManager::~TOrvBaseIndexManager() = default;

void TOrvBaseIndexManager::LoadMetadata(TStream& stream) {
  FIndexDefs.LoadFromStream(stream);
  // Checked here once, so that the cursors copy the stored names without comparing them.
  FIndexDefs.CheckNamesUnique();
}

void TOrvBaseIndexManager::SaveMetadata(TStream& stream) const { FIndexDefs.SaveToStream(stream); }

// Takes over definitions only; CreateIndexesByIndexDefs builds the trees for them.
void TOrvBaseIndexManager::CreateIndexDefs(const TOrvIndexDefs& indexDefs) {
  FIndexDefs.Assign(indexDefs);
}

TOrvPageManager& TOrvBaseIndexManager::GetPageManager(const TOrvIndexDef& indexDef) const {
  // The Temporary flag alone decides where an index's pages live, so it must be set before a tree
  // is built and stay the same while the tree exists.
  return indexDef.GetTemporary() ? *FTemporaryPageManager : *FPageManager;
}

TOrvBaseRecordManager& TOrvBaseIndexManager::RecordManager() const {
  return *FTableData->GetRecordManager();
}

int32_t TOrvBaseIndexManager::FindIndex(const TNames& fieldNames, const TNames& ascDescList,
                                        const TNames& caseSensitivityList, int32_t sessionID,
                                        const TOrvFieldDefs& fieldDefs) const {
  return FIndexDefs.FindIndex(&fieldNames, &ascDescList, &caseSensitivityList, sessionID,
                              fieldDefs);
}

int32_t TOrvBaseIndexManager::FindOrCreateIndex(TOrvCursor& cursor, const TNames& fieldNamesList,
                                                const TNames& ascDescList,
                                                const TNames& caseSensitivityList,
                                                bool& isCreated) {
  // A temporary index that this session made earlier can be found here too, and isCreated is then
  // false.
  const int32_t found = FindIndex(fieldNamesList, ascDescList, caseSensitivityList,
                                  cursor.GetSessionID(), cursor.GetFieldDefs());
  isCreated = found == -1;
  if (!isCreated) return found;
  return CreateTemporaryIndex(cursor, fieldNamesList, ascDescList, caseSensitivityList);
}

int32_t TOrvBaseIndexManager::CreateTemporaryIndex(TOrvCursor& cursor,
                                                   const TNames& fieldNamesList,
                                                   const TNames& ascDescList,
                                                   const TNames& caseSensitivityList) {
  TOrvIndexDef indexDef;
  std::string name;
  do {
    name = TemporaryIndexPrefix + NewGUIDString();
  } while (FIndexDefs.GetDefByName(name));
  indexDef.SetName(name);
  // Set before GetPageManager is asked below, since the flag chooses the page manager whose page
  // size limits the keys.
  indexDef.SetTemporary(true);
  indexDef.SetIndexType(itBTree);
  indexDef.SetUnique(false);
  indexDef.SetPrimary(false);
  // Resets every column's prefix to the short default, so widening the texts has to come after it.
  indexDef.AssignByNames(fieldNamesList, ascDescList, caseSensitivityList);
  // Made for the order of a query or view, it orders texts by their whole values.
  indexDef.KeepWholeTexts(cursor.GetFieldDefs(), GetPageManager(indexDef).GetPageDataSize());
  indexDef.SetSessionID(cursor.GetSessionID());
  // Marks the index as current, so SynchronizeTemporaryIndexes leaves it alone until the table
  // state moves on.
  indexDef.SetTableState(RecordManager().GetTableState());
  return CreateIndex(&cursor, indexDef);
}

int32_t TOrvBaseIndexManager::CreateIndex(TOrvCursor* cursor, TOrvIndexDef& indexDef) {
  // The id is assigned before the copy is made, so both definitions carry it; BuildIndexFromDef
  // and the guard below find the stored one by it.
  indexDef.SetObjectID(FTableData->GetDatabaseData()->GetNewObjectId());
  auto copy = std::make_unique<TOrvIndexDef>();
  copy->Assign(indexDef);
  FIndexDefs.InternalAdd(std::move(copy));
  // A definition without a tree would be opened and fail on every later record change.
  TScopeGuard dropDefinition(
      [&] { FIndexDefs.Delete(FIndexDefs.GetDefNumberByObjectId(indexDef.GetObjectID())); });
  BuildIndexFromDef(cursor, indexDef);
  dropDefinition.Dismiss();
  return indexDef.GetObjectID();
}

void TOrvBaseIndexManager::CreateIndexesByIndexDefs(TOrvCursor* cursor) {
  for (int32_t i = 0; i < FIndexDefs.GetCount(); ++i) {
    BuildIndexFromDef(cursor, *FIndexDefs.GetIndexDef(i));
  }
}

void TOrvBaseIndexManager::BuildIndexFromDef(TOrvCursor* cursor, TOrvIndexDef& indexDef) {
  // This object serves the build only and is not put in the open list; the first later use opens
  // the index from its stored definition.
  TOrvBTreeRecordIndex index(this);
  index.CreateIndex(cursor, indexDef);
  TOrvIndexDef& stored = DefOf(indexDef.GetObjectID());
  // CreateIndex passes its caller's definition, and what the build changed in it must reach the
  // stored copy. CreateIndexesByIndexDefs passes the stored definition itself, which needs no
  // copying.
  if (&stored != &indexDef) stored.Assign(indexDef);
}

TOrvIndexDef& TOrvBaseIndexManager::DefOf(int32_t indexID) const {
  TOrvMetaObjectDef* def = FIndexDefs.GetDefByObjectId(indexID);
  if (!def) throw EOrvException(20018, "Index not found");
  return static_cast<TOrvIndexDef&>(*def);
}

TOrvIndex* TOrvBaseIndexManager::FindOpenIndex(int32_t indexID) const {
  for (const auto& index : FOpenIndexList) {
    if (index->GetIndexDef()->GetObjectID() == indexID) return index.get();
  }
  return nullptr;
}

TOrvIndex& TOrvBaseIndexManager::OpenIndex(int32_t indexID) {
  if (TOrvIndex* open = FindOpenIndex(indexID)) return *open;
  auto index = std::make_unique<TOrvBTreeRecordIndex>(this);
  // Opened before it joins the list, so a failed open leaves no unusable entry for FindOpenIndex
  // to return.
  index->OpenIndex(DefOf(indexID));
  FOpenIndexList.push_back(std::move(index));
  // The list holds pointers, so this reference stays valid while further indexes are opened, until
  // CloseIndex removes this one.
  return *FOpenIndexList.back();
}

void TOrvBaseIndexManager::CloseIndex(int32_t indexID) {
  std::erase_if(FOpenIndexList, [indexID](const std::unique_ptr<TOrvIndex>& index) {
    return index->GetIndexDef()->GetObjectID() == indexID;
  });
}

void TOrvBaseIndexManager::DropIndex(int32_t sessionID, int32_t indexID) {
  // The definition goes last: opening an index that is not yet open needs it, and a failed drop
  // leaves it in place.
  OpenIndex(indexID).DropIndex(sessionID);
  CloseIndex(indexID);
  FIndexDefs.Delete(FIndexDefs.GetDefNumberByObjectId(indexID));
}

void TOrvBaseIndexManager::EmptyIndex(int32_t sessionID, int32_t indexID) {
  OpenIndex(indexID).EmptyIndex(sessionID);
  // The opened object is discarded, so the next use opens the index afresh from its definition.
  CloseIndex(indexID);
}

void TOrvBaseIndexManager::RebuildIndex(TOrvCursor& cursor, int32_t indexID) {
  OpenIndex(indexID).RebuildIndex(cursor);
}

void TOrvBaseIndexManager::EmptyAllIndexes(int32_t sessionID) {
  // Emptying removes no definition, so the count and positions hold throughout the loop.
  for (int32_t i = 0; i < FIndexDefs.GetCount(); ++i) {
    EmptyIndex(sessionID, FIndexDefs.GetIndexDef(i)->GetObjectID());
  }
}

void TOrvBaseIndexManager::GetRecordBuffer(int32_t sessionID, TOrvNavigationInfo& navigationInfo,
                                           TOrvIndexPositionCache* indexPositionCache,
                                           int32_t tableState) {
  bool currentGone = false;
  const bool fromRecord = !navigationInfo.FirstPosition && !navigationInfo.LastPosition;
  // The index placed the current record at this table state, so nothing was deleted since and the
  // record is where the index holds it: the step starts there without reading the record again.
  const bool placed = indexPositionCache && indexPositionCache->IndexID == navigationInfo.IndexID &&
                      indexPositionCache->RecordID == navigationInfo.RecordID &&
                      indexPositionCache->TableState == tableState &&
                      indexPositionCache->Position.Count > 0;
  // Checks that the record to step from still exists. It works on a copy, so the caller's
  // requested mode and result are not overwritten.
  if (fromRecord && !placed) {
    TOrvNavigationInfo current = navigationInfo;
    current.GetRecordMode = grmCurrent;
    current.GetRecordResult = grrOK;
    RecordManager().GetRecordBuffer(sessionID, current);
    currentGone = current.GetRecordResult == grrError;
  }
  TOrvIndex& index = OpenIndex(navigationInfo.IndexID);
  if (currentGone) {
    // The current record is gone and gives no entry to step from, so the index looks for the
    // closest one instead.
    index.GetClosestRecordBuffer(sessionID, navigationInfo, indexPositionCache, tableState);
    return;
  }
  index.GetRecordBuffer(sessionID, navigationInfo, indexPositionCache, tableState);
  // An error is an ordinary answer only when reading starts at either end of an empty table;
  // otherwise the index is held against the table below.
  if (navigationInfo.GetRecordResult != grrError ||
      (!fromRecord && RecordManager().GetRecordCount() == 0))
    return;
  // The record stands where it was read just now (or the table has records to start from), so a
  // stored index that cannot place it does not match the table: a damaged index, never a reason
  // to stop reading without one.
  RaiseStoredIndexMismatch(navigationInfo.IndexID, navigationInfo.RecordID);
}

void RaiseIndexMismatch(const std::string& indexName, const TOrvPageItemID& recordID) {
  throw EOrvException(20554, "Index '%s' does not match its table. PageNo=%d, PageItemNo=%d",
                      {indexName, recordID.PageNo, recordID.PageItemNo});
}

void TOrvBaseIndexManager::RaiseStoredIndexMismatch(int32_t indexID,
                                                    const TOrvPageItemID& recordID) const {
  const TOrvIndexDef& def = DefOf(indexID);
  // For a temporary index this returns without raising, and GetRecordBuffer's caller gets the
  // error result already set.
  if (!def.GetTemporary()) RaiseIndexMismatch(def.GetName(), recordID);
}

void TOrvBaseIndexManager::ChangeEveryIndex(const TIndexStep& step, const TIndexStep& undo,
                                            bool countsChange) {
  // Counts finished indexes only. If the third of four fails, done is 2 and the undo runs for
  // positions 1 and 0; the failing index is not undone here, so a step that throws has to leave
  // its own index unchanged.
  int32_t done = 0;
  try {
    for (; done < FIndexDefs.GetCount(); ++done) {
      TOrvIndexDef& def = *FIndexDefs.GetIndexDef(done);
      step(OpenIndex(def.GetObjectID()));
      // Counted after the step, so a definition's state moves only with a change its tree has
      // taken in.
      if (countsChange) def.SetTableState(def.GetTableState() + 1);
    }
  } catch (...) {
    for (int32_t i = done - 1; i >= 0; --i) {
      TOrvIndexDef& def = *FIndexDefs.GetIndexDef(i);
      Quietly([&] { undo(OpenIndex(def.GetObjectID())); });
      // Outside Quietly, so the count goes back even when the undo step itself failed.
      if (countsChange) def.SetTableState(def.GetTableState() - 1);
    }
    throw;
  }
}

void TOrvBaseIndexManager::InsertRecord(TOrvCursor& cursor) {
  // Passing true moves each definition's table state by one for the inserted record.
  ChangeEveryIndex([&](TOrvIndex& index) { index.InsertRecord(cursor); },
                   [&](TOrvIndex& index) { index.DeleteRecord(cursor); }, true);
}

void TOrvBaseIndexManager::UpdateRecord(TOrvCursor& cursor, bool beforeNewRecordIsStored) {
  // An update runs as two steps, before and after the new record is stored. Only the after step
  // counts, so one update moves the table state by one and not by two.
  ChangeEveryIndex(
      [&](TOrvIndex& index) { index.UpdateRecord(cursor, beforeNewRecordIsStored); },
      [&](TOrvIndex& index) { RevertUpdate(cursor, index, beforeNewRecordIsStored); },
      !beforeNewRecordIsStored);
}

void TOrvBaseIndexManager::RevertUpdateRecord(TOrvCursor& cursor, bool beforeNewRecordIsStored) {
  for (int32_t i = FIndexDefs.GetCount() - 1; i >= 0; --i) {
    TOrvIndexDef& def = *FIndexDefs.GetIndexDef(i);
    // Not wrapped in Quietly: here the revert is the requested work, so its failure reaches the
    // caller.
    RevertUpdate(cursor, OpenIndex(def.GetObjectID()), beforeNewRecordIsStored);
    if (!beforeNewRecordIsStored) def.SetTableState(def.GetTableState() - 1);
  }
}

void TOrvBaseIndexManager::RevertUpdate(TOrvCursor& cursor, TOrvIndex& index,
                                        bool beforeNewRecordIsStored) {
  // An update step run with the old and the new record exchanged undoes the other step: the
  // after step puts back the old entry the before step took out, the before step takes out the
  // new entry the after step put in. Both leave an index whose key did not change alone.
  TSwappedRecordBuffers swapped(cursor);
  index.UpdateRecord(cursor, !beforeNewRecordIsStored);
}

void TOrvBaseIndexManager::DeleteRecord(TOrvCursor& cursor) {
  TOrvNavigationInfo stored;
  stored.GetRecordMode = grmCurrent;
  stored.RecordID = cursor.CurrentRecordID;
  // The record is read into the cursor's own buffer, so the index steps work with what the table
  // holds, not with what the buffer held before.
  stored.RecordBuffer = cursor.GetCurrentRecordBuffer();
  RecordManager().GetRecordBuffer(cursor.GetSessionID(), stored);
  // Without a stored record there is nothing to take out, so neither the trees nor the table
  // states change.
  if (stored.GetRecordResult == grrError) return;
  ChangeEveryIndex([&](TOrvIndex& index) { index.DeleteRecord(cursor); },
                   [&](TOrvIndex& index) { index.InsertRecord(cursor); }, true);
}

void TOrvBaseIndexManager::SynchronizeTemporaryIndexes(TOrvCursor& cursor, bool& isChanged) {
  isChanged = false;
  // A call made while a rebuild is running returns at once with isChanged false, so rebuilds do
  // not nest.
  if (FSynchronizingTemporaryIndexes) return;
  for (int32_t i = 0; i < FIndexDefs.GetCount(); ++i) {
    TOrvIndexDef& def = *FIndexDefs.GetIndexDef(i);
    // Read before the rebuild and recorded after it: if the table moves on meanwhile, the states
    // differ again and the next call rebuilds once more.
    const int32_t tableState = RecordManager().GetTableState();
    if (!def.GetTemporary() || def.GetTableState() == tableState) continue;
    {
      FSynchronizingTemporaryIndexes = true;
      // Clears the flag even when the rebuild throws. The definition then keeps its old state, so
      // a later call tries again.
      TScopeGuard synchronized([&] { FSynchronizingTemporaryIndexes = false; });
      TOrvIndex& index = OpenIndex(def.GetObjectID());
      index.RebuildTemporaryIndex(cursor);
      // The rebuilt tree has a new root page.
      def.SetRootPageNo(index.GetIndexDef()->GetRootPageNo());
    }
    def.SetTableState(tableState);

    isChanged = true;
  }
}

bool TOrvBaseIndexManager::IsSelectiveIndex(int32_t indexID,
                                            const TOrvFieldDefs& fieldDefs) const {
  const auto* def = static_cast<const TOrvIndexDef*>(FIndexDefs.GetDefByObjectId(indexID));
  // Just one column qualifies: for an index on (A, B) the answer is false even when it is unique.
  if (!def || def->GetColumnCount() != 1) return false;
  if (def->GetUnique() || def->GetPrimary()) return true;
  const std::string& fieldName = def->GetIndexColumn(0)->FieldName;
  // The remembered number is only a guess, since fieldDefs may differ between calls. With 3
  // remembered and just three fields passed, 3 is out of range and the name is searched again.
  auto known = std::find_if(FFieldNoOfIndex.begin(), FFieldNoOfIndex.end(),
                            [indexID](const auto& entry) { return entry.first == indexID; });
  // Names are unique within a table, so a field that still has the column's very name is the one
  // the search by name would find; anything else is searched again.
  if (known == FFieldNoOfIndex.end() || known->second >= fieldDefs.GetCount() ||
      fieldDefs.GetDef(known->second)->GetName() != fieldName) {
    const int32_t fieldNo = fieldDefs.GetDefNumberByName(fieldName);
    if (fieldNo < 0) return false;
    if (known == FFieldNoOfIndex.end()) {
      // Indexes dropped since (temporary ones come and go) are forgotten on the way.
      std::erase_if(FFieldNoOfIndex, [this](const auto& entry) {
        return !FIndexDefs.GetDefByObjectId(entry.first);
      });
      // The erase above may invalidate known, so it is set anew from the added entry.
      known = FFieldNoOfIndex.emplace(FFieldNoOfIndex.end(), indexID, fieldNo);
    } else {
      known->second = fieldNo;
    }
  }
  // A column that is neither unique nor primary still counts as selective when its field is of an
  // autoincrement type.
  return IsAutoincType(fieldDefs.GetDef(known->second)->GetAdvancedFieldType());
}

void TOrvBaseIndexManager::RenameField(const std::string& fieldName,
                                       const std::string& newFieldName) {
  // Lowered once before any column changes, so the comparison holds even if fieldName refers to a
  // column's own name that the loop overwrites.
  const std::string lowered = LocaleLowerCase(fieldName);
  for (int32_t i = 0; i < FIndexDefs.GetCount(); ++i) {
    const TOrvIndexDef& def = *FIndexDefs.GetIndexDef(i);
    for (int32_t c = 0; c < def.GetColumnCount(); ++c) {
      TOrvIndexColumn* column = def.GetIndexColumn(c);
      // Columns match regardless of case, and the new name is stored exactly as given. Field
      // numbers remembered by IsSelectiveIndex need no update, because it compares names before it
      // uses one.
      if (LocaleLowerCase(column->FieldName) == lowered) column->FieldName = newFieldName;
    }
  }
}

}  // namespace orv
