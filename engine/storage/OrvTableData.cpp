/*
 * Gives the table engines their common base behaviour: turning definitions into managers, guarding
 * schema changes, keeping indexes and constraints in step, and routing record reads. An engine
 * creates its managers first, since much of the work here is handed to them. Operations that
 * change the schema or the indexes hold the database's lock, which is re-entrant because they call
 * one another while holding it. Page changes are applied or cancelled at once outside a
 * transaction and left pending inside one. Record storage and BLOB streams are left to the
 * engines, so their methods here only throw.
 */
#include "engine/storage/OrvTableData.h"

#include <algorithm>

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvStreams.h"
#include "engine/foundations/OrvTypes.h"
#include "engine/storage/OrvBaseSession.h"
#include "engine/storage/OrvConstraintManager.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvDatabaseData.h"
#include "engine/storage/OrvDesignTimeMode.h"
#include "engine/storage/OrvIndex.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvPageManager.h"
#include "engine/storage/OrvSavedPosition.h"
#include "platform/os/Exception.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

// Stores the owner without registering with it, although the destructor removes the table from the
// owner's list. FPageManager stays nil until an engine sets it.
TOrvTableData::TOrvTableData(TOrvDatabaseData* databaseData) : FDatabaseData(databaseData) {}

TOrvTableData::~TOrvTableData() {
  // Members would otherwise be destroyed in reverse order of declaration, the record manager
  // first; these resets fix the order. The engine's own part of the object is already gone by now,
  // so a virtual call made back into the table by a manager reaches the base version.
  FFieldManager.reset();
  FIndexManager.reset();
  FConstraintManager.reset();
  FRecordManager.reset();
  if (FDatabaseData) FDatabaseData->RemoveTableData(this);
}

// Needs a database data: the destructor accepts a nil one, but locking does not.
void TOrvTableData::Lock() { FDatabaseData->Lock(); }
void TOrvTableData::Unlock() { FDatabaseData->Unlock(); }

bool TOrvTableData::InTransaction(const TOrvCursor& cursor) {
  // A cursor without a session counts as outside a transaction, so FindOrCreateIndex applies its
  // changes at once.
  return cursor.GetSession() && cursor.GetSession()->GetInTransaction();
}

// --- Managers ---

void TOrvTableData::AssignObjectIds(TOrvMetaObjectDefs& defs) {
  for (int32_t i = 0; i < defs.GetCount(); ++i) {
    // The ids are written into the caller's own definitions, so this has to run before they are
    // handed to a manager.
    defs.GetDef(i)->SetObjectID(FDatabaseData->GetNewObjectId());
  }
}

void TOrvTableData::CreateFieldManager(TOrvFieldDefs& fieldDefs) {
  FFieldManager = std::make_unique<TOrvBaseFieldManager>(this);
  AssignObjectIds(fieldDefs);
  FFieldManager->GetFieldDefs().Assign(fieldDefs);
  // Offsets and counters are worked out from the definitions just assigned, so both calls must
  // follow Assign.
  FFieldManager->RecalcFieldOffsets();
  FFieldManager->InitLastAutoIncValues();
}

void TOrvTableData::CreateIndexManager(TOrvIndexDefs& indexDefs) {
  // The old manager is destroyed before the new one is built, so the two never share the page
  // manager. FPageManager is passed on as it stands here, so an engine sets it beforehand.
  FIndexManager.reset();
  FIndexManager = std::make_unique<TOrvBaseIndexManager>(this, FPageManager);
  FillIndexManager(indexDefs);
}

void TOrvTableData::FillIndexManager(TOrvIndexDefs& indexDefs) {
  AssignObjectIds(indexDefs);
  FIndexManager->CreateIndexDefs(indexDefs);
}

void TOrvTableData::CreateConstraintManager(TOrvConstraintDefs& constraintDefs) {
  FillConstraintManager(constraintDefs, 30058);
}

void TOrvTableData::FillConstraintManager(TOrvConstraintDefs& constraintDefs,
                                          int32_t unsupportedTypeCode) {
  FConstraintManager = std::make_unique<TOrvBaseConstraintManager>(this);
  AssignObjectIds(constraintDefs);
  for (int32_t i = 0; i < constraintDefs.GetCount(); ++i) {
    TOrvConstraintDef* def = constraintDefs.GetDef(i);
    // The cast below is unchecked: a constraint type added to this group must have a definition
    // class derived from TOrvTableConstraintDef.
    switch (def->GetConstraintType()) {
      case ctPK:
      case ctUnique:
      case ctNotNull:
      case ctCheck:
        static_cast<TOrvTableConstraintDef*>(def)->SetTableName(FTableName);
        break;
      default:
        throw EOrvException(unsupportedTypeCode, "Not implemented yet");
    }
  }
  // Ids and table name are already set at this point, so the manager's definitions carry them.
  // Linking and automatic naming then work on the manager's collection, not on the caller's.
  FConstraintManager->GetConstraintDefs().Assign(constraintDefs);
  FConstraintManager->LinkObjectIds();
  FConstraintManager->FillConstraintAutoNames();
}

void TOrvTableData::InitCursorRecordSizes(TOrvCursor& cursor) {
  const TOrvFieldDefs& fields = FFieldManager->GetFieldDefs();
  // Needs a field manager, even in design-time mode. Without fields the offset is 0, and outside
  // design-time mode the size check on the next line then throws.
  cursor.SetFieldValuesOffset(fields.GetCount() > 0 ? fields.GetDef(0)->GetMemoryOffset() : 0);
  cursor.SetRecordSize(GetCheckedRecordBufferSize());
}

int32_t TOrvTableData::GetCheckedRecordBufferSize() const {
  // A missing field manager counts as having no fields. In design-time mode that case gives a size
  // of 0 instead of an error.
  const bool noFields = !FFieldManager || FFieldManager->GetFieldDefs().GetCount() == 0;
  if (noFields && !DesignTimeMode) {
    throw EOrvException(10131, "Error creating table - no fields were specified");
  }
  return FFieldManager ? FFieldManager->GetFieldDefs().GetMemoryRecordBufferSize() : 0;
}

bool TOrvTableData::SameRecordValues(const void* recordBuffer1,
                                     const void* recordBuffer2) const {
  return FFieldManager->CompareRecordBuffers(recordBuffer1, recordBuffer2);
}

// --- Page changes ---

void TOrvTableData::ApplyChanges(int32_t sessionID, bool inTransaction) {
  // Inside a transaction nothing happens here, and the session's changes stay pending. A table
  // without a page manager has nothing to apply.
  if (inTransaction || !FPageManager) return;
  TOrvTableDataLock lock(*this);
  FPageManager->ApplyChanges(sessionID);
}

void TOrvTableData::CancelChanges(int32_t sessionID, bool inTransaction) {
  if (inTransaction || !FPageManager) return;
  TOrvTableDataLock lock(*this);
  FPageManager->CancelChanges(sessionID);
}

// --- Schema operations ---

void TOrvTableData::DeleteTable(TOrvCursor*, bool designMode) {
  TOrvTableDataLock lock(*this);
  // Any open cursor blocks the deletion, the caller's own included. The lock is released on
  // return, so an engine that goes on to remove the storage must hold it around this call for the
  // answer to stay true.
  if (!designMode && !FCursorList.empty()) {
    throw EOrvException(20017, "Cannot delete table '%s'. Table is open by another dataset",
                        {FTableName});
  }
}

void TOrvTableData::EmptyTable(TOrvCursor* cursor) {
  TOrvTableDataLock lock(*this);
  if (FFieldManager) FFieldManager->InitLastAutoIncValues();
  EmptyAllIndexes(cursor ? cursor->GetSessionID() : -2);
}

void TOrvTableData::RenameTable(const std::string& newTableName, TOrvCursor*) {
  TOrvTableDataLock lock(*this);
  // The cursor passed in is not exempt: if it has the table open, the rename is refused as well.
  if (!FCursorList.empty()) {
    throw EOrvException(10150, "Cannot rename table '%s'. Table is open by another dataset",
                        {FTableName});
  }
  FTableName = newTableName;
}

void TOrvTableData::OpenTable(TOrvCursor& cursor) {
  TOrvTableDataLock lock(*this);
  // Duplicates are not filtered: a cursor opened twice is listed twice and needs two CloseTable
  // calls. The list holds plain pointers that RebuildTemporaryIndexes follows, so a cursor must be
  // closed before it is destroyed.
  FCursorList.push_back(&cursor);
}

void TOrvTableData::CloseTable(TOrvCursor& cursor) {
  TOrvTableDataLock lock(*this);
  auto it = std::find(FCursorList.begin(), FCursorList.end(), &cursor);
  // Closing a cursor that is not listed does nothing.
  if (it != FCursorList.end()) FCursorList.erase(it);
}

void TOrvTableData::RenameField(const std::string& fieldName, const std::string& newFieldName) {
  TOrvTableDataLock lock(*this);
  TOrvFieldDefs& fields = FFieldManager->GetFieldDefs();
  TOrvMetaObjectDef* field = fields.GetDefByName(fieldName);
  if (!field) throw EOrvException(30343, "Field '%s' not found", {fieldName});
  // The field being renamed is part of this search, so giving it the name it already has also
  // raises 30344.
  if (fields.GetDefByName(newFieldName)) {
    throw EOrvException(30344, "Cannot rename field '%s'. Field '%s' already exists",
                        {fieldName, newFieldName});
  }
  // A copy, so the old name survives SetName and can be put back if the constraints refuse the
  // change.
  const std::string oldName = field->GetName();
  field->SetName(newFieldName);
  try {
    // Constraints find the column by object id, which a rename leaves alone. Indexes are matched
    // by name, so they are given both the old and the new one.
    if (FConstraintManager) FConstraintManager->RenameColumn(field->GetObjectID(), newFieldName);
  } catch (...) {
    field->SetName(oldName);
    throw;
  }
  if (FIndexManager) FIndexManager->RenameField(fieldName, newFieldName);
}

void TOrvTableData::AddIndex(TOrvIndexDef& indexDef, TOrvCursor& cursor) {
  TOrvTableDataLock lock(*this);
  // Declared after the lock and therefore destroyed before it: the cursor's position is restored
  // while the table is still locked.
  TOrvSavedPosition position(cursor);
  const int32_t indexID = FIndexManager->CreateIndex(&cursor, indexDef);
  // A temporary index gets no constraint, so there is nothing further that could fail and need
  // undoing.
  if (indexDef.GetTemporary() || cursor.GetTemporary()) return;
  // An index without the constraint it implies would let duplicates through unchecked.
  TScopeGuard dropIndex([&] { FIndexManager->DropIndex(cursor.GetSessionID(), indexID); });
  FConstraintManager->AddConstraintFromIndex(indexDef);
  dropIndex.Dismiss();
}

void TOrvTableData::DeleteIndex(int32_t indexID, TOrvCursor* cursor) {
  TOrvTableDataLock lock(*this);
  bool dropConstraint = false;
  int32_t sessionID = -2;
  if (cursor) {
    // Whether a constraint goes too is decided before the drop, while the definition can still be
    // looked up. An unknown id leaves dropConstraint false. Without a cursor the constraint is
    // always kept.
    const TOrvMetaObjectDef* def = FIndexManager->GetIndexDefs().GetDefByObjectId(indexID);
    dropConstraint = def && !static_cast<const TOrvIndexDef*>(def)->GetTemporary() &&
                     !cursor->GetTemporary();
    sessionID = cursor->GetSessionID();
  }
  // The index goes first: when dropping it fails, its constraint still guards it.
  FIndexManager->DropIndex(sessionID, indexID);
  if (dropConstraint && FConstraintManager) {
    FConstraintManager->DeleteConstraintForIndexID(indexID);
  }
}

void TOrvTableData::EmptyIndex(int32_t indexID, int32_t sessionID) {
  TOrvTableDataLock lock(*this);
  FIndexManager->EmptyIndex(sessionID, indexID);
}

void TOrvTableData::DeleteAllIndexes(TOrvCursor* cursor) {
  TOrvTableDataLock lock(*this);
  if (!FIndexManager) return;
  // A live reference: each pass deletes the first definition and the count falls, so the loop ends
  // only if DeleteIndex really removes it. With three indexes, the one at position 0 is deleted
  // three times. Without a cursor their constraints remain.
  const TOrvIndexDefs& defs = FIndexManager->GetIndexDefs();
  while (defs.GetCount() > 0) DeleteIndex(defs.GetDef(0)->GetObjectID(), cursor);
}

void TOrvTableData::EmptyAllIndexes(int32_t sessionID) {
  TOrvTableDataLock lock(*this);
  if (FIndexManager) FIndexManager->EmptyAllIndexes(sessionID);
}

std::string TOrvTableData::FindOrCreateIndex(TOrvCursor& cursor, const TNames& fieldNamesList,
                                             const TNames& ascDescList,
                                             const TNames& caseSensitivityList,
                                             bool& isCreated) {
  TOrvTableDataLock lock(*this);
  TOrvSavedPosition position(cursor);
  // Read once, so that cancelling and applying act on the same answer.
  const bool inTransaction = InTransaction(cursor);
  // Guards are destroyed in reverse order: on failure the page changes are cancelled first, then
  // the cursor's position is restored, then the lock is released.
  TScopeGuard cancel([&] { CancelChanges(cursor.GetSessionID(), inTransaction); });
  const int32_t indexID = FIndexManager->FindOrCreateIndex(cursor, fieldNamesList, ascDescList,
                                                           caseSensitivityList, isCreated);
  const TOrvMetaObjectDef* def = FIndexManager->GetIndexDefs().GetDefByObjectId(indexID);
  if (!def) throw EOrvException(10324, "Cannot find index by ID = %d", {indexID});
  std::string indexName = def->GetName();
  ApplyChanges(cursor.GetSessionID(), inTransaction);
  // Dismissed only after ApplyChanges returns, so a failure while applying also cancels.
  cancel.Dismiss();
  return indexName;
}

bool TOrvTableData::IndexExists(TOrvCursor& cursor, const TNames& fieldNamesList,
                                const TNames& ascDescList, const TNames& caseSensitivityList) {
  TOrvTableDataLock lock(*this);
  return FIndexManager->IsIndexExists(fieldNamesList, ascDescList, caseSensitivityList,
                                      cursor.GetSessionID(), cursor.GetFieldDefs());
}

// --- Reading ---

void TOrvTableData::ReadNavigationRecord(int32_t sessionID, TOrvNavigationInfo& navigationInfo,
                                         int32_t tableState,
                                         TOrvIndexPositionCache* indexPositionCache) {
  // Takes no lock itself, so the caller must hold the table's. The index manager is required even
  // for a read that will not use an index.
  if (!FRecordManager) throw EOrvException(10015, "Nil pointer occured");
  if (!FIndexManager) throw EOrvException(10380, "Nil pointer occured");
  if (!navigationInfo.RecordBuffer) throw EOrvException(10016, "Nil pointer occured");
  // With IndexID 5, a step to another record follows that index, while grmCurrent goes to the
  // record manager because no step in index order is needed.
  if (navigationInfo.IndexID != -1 && navigationInfo.GetRecordMode != grmCurrent) {
    FIndexManager->GetRecordBuffer(sessionID, navigationInfo, indexPositionCache, tableState);
  } else {
    FRecordManager->GetRecordBuffer(sessionID, navigationInfo);
  }
}

// --- Transactions ---

void TOrvTableData::Rollback(int32_t sessionID) { RebuildTemporaryIndexes(sessionID); }

void TOrvTableData::RebuildTemporaryIndexes(int32_t sessionID) {
  TOrvTableDataLock lock(*this);
  if (!FIndexManager) return;
  for (TOrvCursor* cursor : FCursorList) {
    // The list mixes cursors of every session; only those of the session rolled back are handled.
    // The call below must not open or close a cursor on this table, as that would invalidate the
    // loop over the list.
    if (!cursor->GetSession() || cursor->GetSessionID() != sessionID) continue;
    bool isChanged = false;
    FIndexManager->SynchronizeTemporaryIndexes(*cursor, isChanged);
  }
}

// --- Unique checks ---

bool TOrvTableData::IsUniqueConstraintFailed(int32_t sessionID, int32_t indexID,
                                             const void* newRecordBuffer,
                                             const void* oldRecordBuffer, bool toInsert,
                                             const TOrvPageItemID&) {
  // An empty table cannot hold a duplicate, so the index is not even opened.
  if (FRecordManager->GetRecordCount() == 0) return false;
  TOrvIndex& index = FIndexManager->OpenIndex(indexID);
  // The index answers whether the write is allowed; the result is inverted, so true means a
  // duplicate. The old record matters only for an update.
  return toInsert ? !index.CanInsertRecord(sessionID, newRecordBuffer)
                  : !index.CanUpdateRecord(sessionID, oldRecordBuffer, newRecordBuffer);
}

// --- BLOBs ---

void TOrvTableData::ClearBlobsCacheInRecordBuffer(void*) {}
void TOrvTableData::ClearBLOBFieldInRecordBuffer(void*, int32_t) {}

void TOrvTableData::ClearBLOBFieldsInRecordBuffer(void* recordBuffer) {
  if (!FFieldManager || !FFieldManager->BlobFieldsPresent()) return;
  const TOrvFieldDefs& fields = FFieldManager->GetFieldDefs();
  for (int32_t fieldNo = 0; fieldNo < fields.GetCount(); ++fieldNo) {
    // Each release goes through the virtual single-field method, so an engine that overrides only
    // that one gets this loop as well.
    if (IsBLOBBaseType(fields.GetDef(fieldNo)->GetBaseFieldType())) {
      ClearBLOBFieldInRecordBuffer(recordBuffer, fieldNo);
    }
  }
}

int64_t TOrvTableData::LastAutoincValue(int32_t, TOrvBaseSession&) { return 0; }

int64_t TOrvTableData::GetAutoincCounter(TOrvCursor&, int32_t fieldNo) {
  TOrvTableDataLock lock(*this);
  // Reading a counter and continuing it lock separately. A caller that needs both as one step
  // holds Lock around the two calls.
  return FFieldManager->GetAutoincCounter(fieldNo);
}

void TOrvTableData::ContinueAutoincCounter(TOrvCursor&, int32_t fieldNo, int64_t value) {
  TOrvTableDataLock lock(*this);
  FFieldManager->ContinueAutoincCounter(fieldNo, value);
}

// --- Abstract: every engine gives these ---

void TOrvTableData::CreateRecordManager() { throw EAbstractError(); }
// These bodies are not pure virtual, so an engine that leaves one out still compiles and fails
// with EAbstractError only when the method is called.
void TOrvTableData::CreateTable(TOrvCursor&, TOrvFieldDefs&, TOrvIndexDefs&,
                                TOrvConstraintDefs&) {
  throw EAbstractError();
}
int64_t TOrvTableData::GetRecordBitmapSize(int32_t) { throw EAbstractError(); }
int64_t TOrvTableData::GetBitmapRecNoByRecordID(const TOrvPageItemID&) { throw EAbstractError(); }
TOrvPageItemID TOrvTableData::GetRecordIDByBitmapRecNo(int64_t) { throw EAbstractError(); }
void TOrvTableData::WriteBLOBFieldToRecordBuffer(TOrvCursor&, int32_t, TOrvStream&) {
  throw EAbstractError();
}
// The returned pointer makes the caller the owner of the stream.
std::unique_ptr<TOrvStream> TOrvTableData::InternalCreateBlobStream(TOrvCursor&, bool, int32_t,
                                                                    TOrvBLOBOpenMode) {
  throw EAbstractError();
}
// The descriptor and pBlobData are references, so an override hands its results back through the
// caller's own variables.
void TOrvTableData::GetDirectBlobData(TOrvCursor&, int32_t, void*,
                                      TOrvPartialTemporaryBLOBDescriptor&, void*&) {
  throw EAbstractError();
}
void TOrvTableData::SetDirectBlobData(TOrvCursor&, int32_t, void*,
                                      TOrvPartialTemporaryBLOBDescriptor&, void*&) {
  throw EAbstractError();
}
void TOrvTableData::FreeDirectBlobData(TOrvCursor&, int32_t, void*,
                                       TOrvPartialTemporaryBLOBDescriptor&, void*&) {
  throw EAbstractError();
}
bool TOrvTableData::InsertRecord(TOrvCursor&) { throw EAbstractError(); }
bool TOrvTableData::DeleteRecord(TOrvCursor&) { throw EAbstractError(); }
bool TOrvTableData::UpdateRecord(TOrvCursor&) { throw EAbstractError(); }
void TOrvTableData::InternalSetRecNo(TOrvCursor&, int64_t) { throw EAbstractError(); }
int64_t TOrvTableData::InternalGetRecNo(TOrvCursor&) { throw EAbstractError(); }
int64_t TOrvTableData::InternalGetRecordCount(TOrvCursor&) { throw EAbstractError(); }

}  // namespace orv
