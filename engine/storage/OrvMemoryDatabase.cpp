/*
 * Implements tables that live in memory: records in a record manager, index pages in a page
 * manager and BLOB values in a store that record buffers refer to by handle. A BLOB written into a
 * cursor's buffer is pending until InsertRecord or UpdateRecord stores that buffer. Those two
 * claim the buffer's values first, then change records and indexes, and mark values stored or free
 * replaced ones only once both have succeeded. Record and index writes run under the table lock
 * and end by applying the session's page changes, also when they fail halfway.
 */
#include "engine/storage/OrvMemoryDatabase.h"

#include <cstring>

#include "engine/foundations/OrvCompressedBLOBStream.h"
#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvStreams.h"
#include "engine/foundations/OrvTypes.h"
#include "engine/storage/OrvBaseSession.h"
#include "engine/storage/OrvConstraintManager.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvDesignTimeMode.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvLocalBLOBStream.h"
#include "engine/storage/OrvMemoryPageManager.h"
#include "engine/storage/OrvMemoryRecordManager.h"
#include "engine/storage/OrvSavedPosition.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

// A cursor's current or edit record buffer replaced by another for a scope.
class TLentRecordBuffer {
public:
  // Remembers the buffer the cursor had and puts it back in the destructor, so the cursor is not
  // left pointing at a scope's temporary block, even when an exception unwinds. The lent block
  // must outlive this object, so declare it first.
  TLentRecordBuffer(TOrvCursor& cursor, uint8_t* buffer, bool editBuffer)
      : FCursor(cursor), FEditBuffer(editBuffer) {
    FKept = FEditBuffer ? cursor.GetEditRecordBuffer() : cursor.GetCurrentRecordBuffer();
    Set(buffer);
  }
  ~TLentRecordBuffer() { Set(FKept); }
  TLentRecordBuffer(const TLentRecordBuffer&) = delete;
  TLentRecordBuffer& operator=(const TLentRecordBuffer&) = delete;

private:
  void Set(uint8_t* buffer) {
    if (FEditBuffer) {
      FCursor.SetEditRecordBuffer(buffer);
    } else {
      FCursor.SetCurrentRecordBuffer(buffer);
    }
  }
  TOrvCursor& FCursor;
  bool FEditBuffer;
  uint8_t* FKept;
};

// Calls visit(fieldNo, def) for every BLOB field that holds a value (is not NULL) in recordBuffer.
template <class TVisit>
void ForEachBLOBValue(const TOrvBaseFieldManager& fieldManager, const void* recordBuffer,
                      TVisit visit) {
  if (!fieldManager.BlobFieldsPresent()) return;
  const TOrvFieldDefs& fields = fieldManager.GetFieldDefs();
  for (int32_t fieldNo = 0; fieldNo < fields.GetCount(); ++fieldNo) {
    const TOrvFieldDef& def = *fields.GetDef(fieldNo);
    // The NULL flag, not the handle, decides whether a field holds a value; a field that is not
    // NULL is visited even when its handle is 0.
    if (IsBLOBBaseType(def.GetBaseFieldType()) && !GetNullFlag(fieldNo, recordBuffer)) {
      visit(fieldNo, def);
    }
  }
}

// Runs a step whose own failure must not hide the failure being handled.
template <class TStep>
void Quietly(TStep step) {
  // Everything is swallowed, so a plain throw after this call still rethrows the error the caller
  // is handling.
  try {
    step();
  } catch (...) {
  }
}

}  // namespace

// --- TOrvMemoryDatabaseData ---

TOrvMemoryDatabaseData::TOrvMemoryDatabaseData() { FDatabaseName = "MEMORY"; }

TOrvTableData* TOrvMemoryDatabaseData::CreateTableData(TOrvCursor& cursor) {
  TOrvDatabaseDataLock lock(*this);
  auto tableData = std::make_unique<TOrvMemoryTableData>(this, 1000);
  tableData->SetTableName(cursor.GetTableName());
  // The list gets its pointer while the unique_ptr still owns the object, so a failing push_back
  // frees the table data instead of leaking it.
  FTableDataList.push_back(tableData.get());
  return tableData.release();
}

int32_t TOrvMemoryDatabaseData::GetNewObjectId() {
  TOrvDatabaseDataLock lock(*this);
  return ++FLastObjectID;
}

// --- TOrvMemoryTableData: life and managers ---

TOrvMemoryTableData::TOrvMemoryTableData(TOrvDatabaseData* databaseData, int32_t allocRecordsBy)
    : TOrvMemoryTableData(databaseData, allocRecordsBy,
                          std::make_unique<TOrvMemoryPageManager>()) {}

TOrvMemoryTableData::TOrvMemoryTableData(TOrvDatabaseData* databaseData, int32_t allocRecordsBy,
                                         std::unique_ptr<TOrvMemoryPageManager> pageManager)
    : TOrvTableData(databaseData),
      FAllocRecordsBy(allocRecordsBy),
      FMemoryPageManager(std::move(pageManager)) {
  // The base works through this plain pointer; FMemoryPageManager is the owner.
  FPageManager = FMemoryPageManager.get();
  // InternalCreateBlobStream passes this flag to the temporary streams that carry BLOB data.
  FDisableTempFiles = true;
}

// Everything lives in memory and goes with its owner: the indexes before the pages they are on,
// then the pages with every session's pending changes, the BLOB values and (in the base) the
// records.
TOrvMemoryTableData::~TOrvMemoryTableData() {
  FIndexManager.reset();
  // The page manager is destroyed as a member before the base destructor runs, so the base must
  // not find a pointer to it.
  FPageManager = nullptr;
}

// The cast holds because CreateRecordManager makes no other type. The pointer is not checked here,
// so callers test FRecordManager first.
TOrvMemoryRecordManager& TOrvMemoryTableData::Records() const {
  return static_cast<TOrvMemoryRecordManager&>(*FRecordManager);
}

void TOrvMemoryTableData::CreateRecordManager() {
  // The BLOB values of the records that go with the old record manager go too.
  FBLOBStore.FreeStored();
  // The old manager goes before the new one is built, so the old and new records do not take up
  // memory together.
  FRecordManager.reset();
  FRecordManager =
      std::make_unique<TOrvMemoryRecordManager>(GetCheckedRecordBufferSize(), FAllocRecordsBy);
}

void TOrvMemoryTableData::CreateConstraintManager(TOrvConstraintDefs& constraintDefs) {
  FillConstraintManager(constraintDefs, 30040);
}

// --- Schema operations ---

void TOrvMemoryTableData::CreateTable(TOrvCursor& cursor, TOrvFieldDefs& fieldDefs,
                                      TOrvIndexDefs& indexDefs,
                                      TOrvConstraintDefs& constraintDefs) {
  TOrvTableDataLock lock(*this);
  if (fieldDefs.GetCount() == 0 && !DesignTimeMode) {
    throw EOrvException(10025, "Error creating table - no fields were specified");
  }
  FTableName = cursor.GetTableName();
  // The order matters: the record manager needs the record buffer size, and the indexes are built
  // last, when the records have a manager and the cursor has its record sizes. CreateRecordManager
  // also drops the stored BLOB values of a former definition.
  CreateFieldManager(fieldDefs);
  CreateIndexManager(indexDefs);
  CreateConstraintManager(constraintDefs);
  CreateRecordManager();
  InitCursorRecordSizes(cursor);
  FIndexManager->CreateIndexesByIndexDefs(&cursor);
  ApplyAfterWrite(cursor);
}

void TOrvMemoryTableData::DeleteTable(TOrvCursor* cursor, bool designMode) {
  // The database data's lock, not this table's: the table data is gone before the lock is left.
  TOrvDatabaseData& databaseData = *FDatabaseData;
  TOrvDatabaseDataLock lock(databaseData);
  TOrvTableData::DeleteTable(cursor, designMode);
  // In design mode the table data stays as long as a cursor is still listed. Otherwise
  // DeleteTableData ends this object, so no member may be used after it; that is why the database
  // data was put in a local reference.
  if (designMode && !FCursorList.empty()) return;
  databaseData.DeleteTableData(this);
}

void TOrvMemoryTableData::EmptyTable(TOrvCursor*) {
  TOrvTableDataLock lock(*this);
  TOrvTableData::EmptyTable(nullptr);
  FBLOBStore.FreeStored();
  // -2 takes the place of a session id, as in DeleteIndex when it has no cursor. A table that was
  // not yet created has no record manager to empty.
  if (FRecordManager) FRecordManager->Empty(-2);
  FPageManager->ApplyChanges(-2);
}

void TOrvMemoryTableData::OpenTable(TOrvCursor& cursor) {
  TOrvTableDataLock lock(*this);
  FTableName = cursor.GetTableName();
  TOrvTableData::OpenTable(cursor);
}

void TOrvMemoryTableData::AddIndex(TOrvIndexDef& indexDef, TOrvCursor& cursor) {
  TOrvTableDataLock lock(*this);
  // The guard applies the page changes on the way out, also when the base call throws. It is
  // declared after the lock and therefore runs while the table is still locked.
  TScopeGuard apply([&] { ApplyAfterWrite(cursor); });
  TOrvTableData::AddIndex(indexDef, cursor);
}

void TOrvMemoryTableData::DeleteIndex(int32_t indexID, TOrvCursor* cursor) {
  TOrvTableDataLock lock(*this);
  // Session and transaction state are worked out up front because the cursor may be nil, in which
  // case the changes are applied for -2 and outside a transaction.
  const int32_t sessionID = cursor ? cursor->GetSessionID() : -2;
  const bool inTransaction = cursor && InTransaction(*cursor);
  TScopeGuard apply([&] { ApplyChanges(sessionID, inTransaction); });
  TOrvTableData::DeleteIndex(indexID, cursor);
}

void TOrvMemoryTableData::ApplyAfterWrite(TOrvCursor& cursor) {
  ApplyChanges(cursor.GetSessionID(), InTransaction(cursor));
}

// --- Record bitmaps and record numbers ---

int64_t TOrvMemoryTableData::GetRecordBitmapSize(int32_t) {
  return FRecordManager ? FRecordManager->GetRecordCount() : 0;
}

int64_t TOrvMemoryTableData::GetBitmapRecNoByRecordID(const TOrvPageItemID& recordID) {
  // A record's id is its slot in PageNo with PageItemNo 0, so the bitmap number is the slot
  // itself: record {7, 0} has number 7, and GetRecordIDByBitmapRecNo(7) gives {7, 0} back.
  return recordID.PageNo;
}

TOrvPageItemID TOrvMemoryTableData::GetRecordIDByBitmapRecNo(int64_t bitmapRecNo) {
  return {static_cast<int32_t>(bitmapRecNo), 0};
}

void TOrvMemoryTableData::InternalSetRecNo(TOrvCursor& cursor, int64_t recNo) {
  if (!FRecordManager) throw EOrvException(10074, "Nil pointer occured");
  const int64_t slot = Records().RecNoToRecordID(recNo);
  // A negative slot means that no record has this number; the cursor then stays where it was.
  if (slot >= 0) cursor.CurrentRecordID = {static_cast<int32_t>(slot), 0};
}

int64_t TOrvMemoryTableData::InternalGetRecNo(TOrvCursor& cursor) {
  if (!FRecordManager) throw EOrvException(10033, "Nil pointer occured");
  return Records().RecordIDToRecNo(cursor.CurrentRecordID.PageNo);
}

int64_t TOrvMemoryTableData::InternalGetRecordCount(TOrvCursor&) {
  if (!FRecordManager) throw EOrvException(10009, "Nil pointer occured");
  return FRecordManager->GetRecordCount();
}

int64_t TOrvMemoryTableData::LastAutoincValue(int32_t fieldNo, TOrvBaseSession& session) {
  TOrvTableDataLock lock(*this);
  return FFieldManager->GetLastAutoinc(session, fieldNo);
}

// --- Record writes ---

bool TOrvMemoryTableData::ReadStoredRecord(int32_t sessionID, const TOrvPageItemID& recordID,
                                           void* recordBuffer) {
  // Copies the record as the record manager holds it into the caller's block, leaving the cursor's
  // buffers alone. UpdateRecord and DeleteRecord return false on a false from here, before they
  // have changed a record or index.
  TOrvNavigationInfo stored;
  stored.RecordID = recordID;
  stored.RecordBuffer = recordBuffer;
  FRecordManager->GetRecordBuffer(sessionID, stored);
  return stored.GetRecordResult == grrOK;
}

bool TOrvMemoryTableData::InsertRecord(TOrvCursor& cursor) {
  TOrvTableDataLock lock(*this);
  if (!FRecordManager) throw EOrvException(10010, "Nil pointer occured");
  uint8_t* record = cursor.GetCurrentRecordBuffer();
  if (!record) throw EOrvException(10018, "Nil pointer occured");
  const int32_t sessionID = cursor.GetSessionID();
  // Done before the record is added: a value that is gone raises 20361 while the table is still
  // unchanged, and the handles of copied values are in the buffer by the time AddRecord receives
  // it.
  const std::vector<uint32_t> taken = TakeBLOBValues(record, nullptr);
  TOrvPageItemID recordID;
  if (!FRecordManager->AddRecord(sessionID, record, recordID)) return false;
  recordID.PageItemNo = 0;
  const TOrvPageItemID previousID = cursor.CurrentRecordID;
  // The index manager is handed just the cursor, so the cursor has to stand on the new record
  // before the entries are inserted.
  cursor.CurrentRecordID = recordID;
  try {
    FIndexManager->InsertRecord(cursor);
  } catch (...) {
    // Takes the added record out again, returns the cursor to its former position and applies what
    // is left. The BLOB values were not marked yet, so they stay pending with the buffer's writer.
    Quietly([&] {
      TOrvPageItemID added = recordID;
      FRecordManager->DeleteRecord(sessionID, added);
    });
    cursor.CurrentRecordID = previousID;
    Quietly([&] { ApplyAfterWrite(cursor); });
    throw;
  }
  // Only now does the stored record own the values. Marked earlier, they would outlast a failed
  // insert as stored values without a record.
  for (uint32_t handle : taken) FBLOBStore.MarkStored(handle);
  KeepRecordBitmapAfterWrite(cursor);
  cursor.FirstPosition = false;
  cursor.LastPosition = false;
  ApplyAfterWrite(cursor);
  return true;
}

// Replaces the record under the cursor with the current buffer. The stored version is read first,
// since it serves three purposes: telling kept BLOB values from new ones, giving the indexes the
// old keys, and restoring the record if the second index step throws.
bool TOrvMemoryTableData::UpdateRecord(TOrvCursor& cursor) {
  TOrvTableDataLock lock(*this);
  if (!FRecordManager) throw EOrvException(10014, "Nil pointer occured");
  uint8_t* record = cursor.GetCurrentRecordBuffer();
  if (!record) throw EOrvException(10017, "Nil pointer occured");
  const int32_t sessionID = cursor.GetSessionID();
  const TOrvPageItemID recordID = cursor.CurrentRecordID;
  TOrvMemoryBlock stored(GetCheckedRecordBufferSize(), true);
  if (!ReadStoredRecord(sessionID, recordID, stored.Get())) return false;
  const std::vector<uint32_t> taken = TakeBLOBValues(record, stored.Get());
  // The indexes take the old record from the edit buffer: the one stored, whatever the cursor
  // holds.
  TLentRecordBuffer oldRecord(cursor, stored.Get(), true);
  try {
    // The indexes are updated in two steps, with true before the record changes and with false
    // after it. RevertUpdateRecord with true takes the first step back when the record manager
    // refuses the change or the second step fails.
    FIndexManager->UpdateRecord(cursor, true);
    if (!FRecordManager->UpdateRecord(sessionID, record, recordID)) {
      FIndexManager->RevertUpdateRecord(cursor, true);
      ApplyAfterWrite(cursor);
      return false;
    }
    try {
      FIndexManager->UpdateRecord(cursor, false);
    } catch (...) {
      // Undone in reverse order: the old record goes back first, then the first index step. Each
      // runs in its own Quietly, so a failure of one does not keep the other from being tried.
      Quietly([&] { FRecordManager->UpdateRecord(sessionID, stored.Get(), recordID); });
      Quietly([&] { FIndexManager->RevertUpdateRecord(cursor, true); });
      throw;
    }
  } catch (...) {
    Quietly([&] { ApplyAfterWrite(cursor); });
    throw;
  }
  // New values are marked before the replaced ones are freed. With handle 5 in the stored record
  // and a pending 9 in the buffer, 9 becomes stored and 5 is freed; if the buffer still names 5,
  // nothing is taken and 5 stays.
  for (uint32_t handle : taken) FBLOBStore.MarkStored(handle);
  FreeBLOBValues(stored.Get(), record);
  KeepRecordBitmapAfterWrite(cursor);
  ApplyAfterWrite(cursor);
  return true;
}

bool TOrvMemoryTableData::DeleteRecord(TOrvCursor& cursor) {
  TOrvTableDataLock lock(*this);
  if (!FRecordManager) throw EOrvException(10013, "Nil pointer occured");
  const int32_t sessionID = cursor.GetSessionID();
  const TOrvPageItemID recordID = cursor.CurrentRecordID;
  const int32_t recordSize = GetCheckedRecordBufferSize();
  TOrvMemoryBlock stored(recordSize, true);
  if (!ReadStoredRecord(sessionID, recordID, stored.Get())) return false;

  // Where the cursor stands afterwards: the next record in its order, else the prior one.
  bool hasNeighbour = false;
  TOrvPageItemID neighbourID;
  {
    // The search for a neighbour reads records into this scratch block, so the cursor's own buffer
    // keeps its contents. It has to happen before the delete, while the record is still there to
    // step from.
    TOrvMemoryBlock work(recordSize, true);
    TLentRecordBuffer workBuffer(cursor, work.Get(), false);
    TOrvSavedPosition position(cursor);
    // The search starts from the record being deleted, whatever the position flags say.
    cursor.FirstPosition = false;
    cursor.LastPosition = false;
    hasNeighbour = GetRecordBuffer(cursor, grmNext) == grrOK;
    if (!hasNeighbour) {
      // The failed search forward may have moved the cursor and its flags, so the search backward
      // starts again from the saved position.
      position.Restore();
      cursor.FirstPosition = false;
      cursor.LastPosition = false;
      hasNeighbour = GetRecordBuffer(cursor, grmPrior) == grrOK;
    }
    if (hasNeighbour) neighbourID = cursor.CurrentRecordID;
  }

  // Read before the delete, because KeepRecordBitmapAfterDelete is given the state the table had
  // beforehand.
  const int32_t tableStateBefore = FRecordManager->GetTableState();
  try {
    // The index entries go first. When the record manager then refuses the delete, they are
    // inserted again and the BLOB values are left alone.
    FIndexManager->DeleteRecord(cursor);
    TOrvPageItemID deleted = recordID;
    if (!FRecordManager->DeleteRecord(sessionID, deleted)) {
      FIndexManager->InsertRecord(cursor);
      ApplyAfterWrite(cursor);
      return false;
    }
  } catch (...) {
    Quietly([&] { ApplyAfterWrite(cursor); });
    throw;
  }
  FreeBLOBValues(stored.Get(), nullptr);
  KeepRecordBitmapAfterDelete(cursor, recordID, tableStateBefore);
  // Deleting the sole record leaves no neighbour: the cursor gets an empty id and stands at the
  // first position.
  cursor.CurrentRecordID = hasNeighbour ? neighbourID : TOrvPageItemID{};
  cursor.FirstPosition = !hasNeighbour;
  cursor.LastPosition = false;
  ApplyAfterWrite(cursor);
  return true;
}

// --- BLOBs ---

uint32_t TOrvMemoryTableData::BLOBHandle(const void* recordBuffer, int32_t fieldNo) const {
  // A BLOB field holds a page item id whose PageNo is the handle, at the field's memory offset.
  // The NULL flag is not looked at, so callers check it themselves.
  const TOrvFieldDef& def = *FFieldManager->GetFieldDefs().GetDef(fieldNo);
  const auto* field = static_cast<const uint8_t*>(recordBuffer) + def.GetMemoryOffset();
  return static_cast<uint32_t>(TOrvPageItemID::Load(field).PageNo);
}

void TOrvMemoryTableData::SetBLOBHandle(void* recordBuffer, int32_t fieldNo,
                                        uint32_t handle) const {
  const TOrvFieldDef& def = *FFieldManager->GetFieldDefs().GetDef(fieldNo);
  auto* field = static_cast<uint8_t*>(recordBuffer) + def.GetMemoryOffset();
  TOrvPageItemID{static_cast<int32_t>(handle), 0}.Store(field);
}

// Makes sure that the record about to be stored names values of its own, and returns the handles
// to mark as stored once the write has succeeded. A pending value is taken over, the record's own
// unchanged value is left out of the list, and another record's stored value is copied. Pass nil
// as the old record for an insert.
std::vector<uint32_t> TOrvMemoryTableData::TakeBLOBValues(void* recordBuffer,
                                                          const void* oldRecordBuffer) {
  std::vector<uint32_t> taken;
  ForEachBLOBValue(*FFieldManager, recordBuffer, [&](int32_t fieldNo, const TOrvFieldDef& def) {
    const uint32_t handle = BLOBHandle(recordBuffer, fieldNo);
    if (FBLOBStore.IsPending(handle)) {
      taken.push_back(handle);
    } else if (oldRecordBuffer && !GetNullFlag(fieldNo, oldRecordBuffer) &&
               BLOBHandle(oldRecordBuffer, fieldNo) == handle) {
      // The record keeps its own value.
    } else if (FBLOBStore.IsStored(handle)) {
      const uint32_t copy = FBLOBStore.Copy(handle);
      // The buffer must name the copy before it is stored. If it came from a record with handle 5
      // and the copy gets 6, the new record keeps 6 and the other one 5; sharing 5 would let a
      // delete of either record free the other's value.
      SetBLOBHandle(recordBuffer, fieldNo, copy);
      taken.push_back(copy);
    } else {
      throw EOrvException(20361, "BLOB value of field '%s' is no longer stored",
                          {def.GetName()});
    }
  });
  return taken;
}

// Frees the stored values of an old record version, except those the new version still names. With
// nil as the new version, as after a delete, none is kept.
void TOrvMemoryTableData::FreeBLOBValues(const void* storedRecordBuffer,
                                         const void* newRecordBuffer) {
  ForEachBLOBValue(*FFieldManager, storedRecordBuffer, [&](int32_t fieldNo, const TOrvFieldDef&) {
    const uint32_t handle = BLOBHandle(storedRecordBuffer, fieldNo);
    const bool kept = newRecordBuffer && !GetNullFlag(fieldNo, newRecordBuffer) &&
                      BLOBHandle(newRecordBuffer, fieldNo) == handle;
    if (!kept && FBLOBStore.IsStored(handle)) FBLOBStore.Free(handle);
  });
}

void TOrvMemoryTableData::ClearBLOBFieldInRecordBuffer(void* recordBuffer, int32_t fieldNo) {
  TOrvTableDataLock lock(*this);
  if (!FFieldManager->BlobFieldsPresent() || GetNullFlag(fieldNo, recordBuffer)) return;
  const uint32_t handle = BLOBHandle(recordBuffer, fieldNo);
  if (handle == 0) throw EOrvException(10118, "Nil pointer occured");
  // Only a pending value is freed here. A stored one still belongs to the table's record, so that
  // a cancel can keep it; UpdateRecord frees it once the cleared field is posted.
  if (FBLOBStore.IsPending(handle)) FBLOBStore.Free(handle);
  SetBLOBHandle(recordBuffer, fieldNo, 0);
  SetNullFlag(true, fieldNo, recordBuffer);
}

void TOrvMemoryTableData::WriteBLOBFieldToRecordBuffer(TOrvCursor& cursor, int32_t fieldNo,
                                                       TOrvStream& blobStream) {
  TOrvTableDataLock lock(*this);
  if (!blobStream.GetModified()) return;
  auto* localStream = dynamic_cast<TOrvLocalBLOBStream*>(&blobStream);
  uint8_t* record = cursor.GetCurrentRecordBuffer();
  if (!localStream || !record) {
    throw EOrvException(20362, "Cannot store BLOB field %d: no table BLOB stream or record buffer",
                        {fieldNo});
  }
  // An empty stream becomes NULL, so a zero-length value is not kept apart from NULL.
  if (blobStream.GetSize() == 0) {
    ClearBLOBFieldInRecordBuffer(record, fieldNo);
    return;
  }
  TOrvCompressedBLOBStream& value = localStream->GetTemporaryStream();
  TStream& carrier = value.GetCompressedStream();
  const int64_t size = carrier.GetSize();
  TOrvMemoryBlock block = TOrvMemoryBLOBStore::NewBlock(
      static_cast<int32_t>(value.GetBLOBDescriptor().NumBlocks),
      value.GetBLOBDescriptor().UncompressedSize, size);
  // The carrier is read from its start and then put back where it was, because the caller's stream
  // goes on using it.
  const int64_t position = carrier.GetPosition();
  carrier.SetPosition(0);
  const int32_t bytesRead =
      carrier.Read(block.Get() + TOrvMemoryBLOBStore::BlockHeaderSize, static_cast<int32_t>(size));
  carrier.SetPosition(position);
  if (bytesRead != size) {
    throw EOrvException(10117,
                        "Cannot read from stream. Position = %d, Stream size = %d, Block size = "
                        "%d, Bytes Read = %d",
                        {0, size, size, bytesRead});
  }
  // The new value is ready before the old one goes, so a failure leaves the field as it was.
  const uint32_t handle = FBLOBStore.Add(std::move(block));
  // Clearing takes the table lock a second time, so the lock has to allow nested use by its
  // holder. A pending value written earlier into the same field is freed here, and a second write
  // before the post leaves one pending value.
  ClearBLOBFieldInRecordBuffer(record, fieldNo);
  SetBLOBHandle(record, fieldNo, handle);
  SetNullFlag(false, fieldNo, record);
}

std::unique_ptr<TOrvStream> TOrvMemoryTableData::InternalCreateBlobStream(
    TOrvCursor& cursor, bool toInsert, int32_t fieldNo, TOrvBLOBOpenMode openMode) {
  TOrvTableDataLock lock(*this);
  const TOrvFieldDef& def = *FFieldManager->GetFieldDefs().GetDef(fieldNo);
  if (def.GetBLOBBlockSize() == 0) {
    throw EOrvException(10420, "Stream block size = 0 is not allowed");
  }
  TOrvBLOBDescriptor descriptor;
  descriptor.BlockSize = def.GetBLOBBlockSize();
  descriptor.CompressionAlgorithm = def.GetBLOBCompressionAlgorithm();
  descriptor.CompressionMode = def.GetBLOBCompressionMode();

  // The value to read: a pending one of the cursor's buffer, else the stored record's.
  const uint8_t* record = cursor.GetCurrentRecordBuffer();
  TOrvMemoryBLOBStore::TValue value;
  bool hasValue = false;
  // A stream opened with bomWrite skips the old value and starts empty.
  if (openMode != bomWrite && record && !GetNullFlag(fieldNo, record)) {
    const uint32_t handle = BLOBHandle(record, fieldNo);
    // Declared outside the inner block because record may point into it until the value has been
    // found.
    TOrvMemoryBlock stored;
    if (!toInsert && !FBLOBStore.IsPending(handle)) {
      stored = TOrvMemoryBlock(GetCheckedRecordBufferSize(), true);
      // The buffer may name a value that another cursor has since replaced: if it still says 5 and
      // the stored record now says 9, value 9 is read. When the record cannot be read, the
      // buffer's own handle is tried, and 10112 follows if it finds nothing.
      if (ReadStoredRecord(cursor.GetSessionID(), cursor.CurrentRecordID, stored.Get())) {
        record = stored.Get();
      }
    }
    if (!GetNullFlag(fieldNo, record)) {
      hasValue = FBLOBStore.Find(BLOBHandle(record, fieldNo), value);
      if (!hasValue) throw EOrvException(10112, "Nil pointer occured");
    }
  }

  auto carrier = std::make_unique<TOrvTemporaryStream>(FDisableTempFiles);
  if (hasValue) {
    // The compressed bytes are copied into the carrier, so the stream stays readable after the
    // store frees the value.
    carrier->WriteBuffer(value.CompressedData, static_cast<int32_t>(value.CompressedSize));
    carrier->SetPosition(0);
    descriptor.NumBlocks = value.NumBlocks;
    descriptor.UncompressedSize = value.UncompressedSize;
  }
  // The compressed stream refers to the carrier object, which stays in place when its ownership
  // moves into the local stream below.
  auto blob = std::make_unique<TOrvCompressedBLOBStream>(*carrier, descriptor, !hasValue, false);
  return std::make_unique<TOrvLocalBLOBStream>(std::move(carrier), std::move(blob), &cursor,
                                               openMode, fieldNo);
}

void TOrvMemoryTableData::GetDirectBlobData(TOrvCursor&, int32_t fieldNo, void* recordBuffer,
                                            TOrvPartialTemporaryBLOBDescriptor& blobDescriptor,
                                            void*& pBlobData) {
  TOrvTableDataLock lock(*this);
  // Both outputs are reset before anything can fail. An earlier pointer in pBlobData is
  // overwritten, not freed, so the caller has to release it beforehand.
  blobDescriptor = {};
  pBlobData = nullptr;
  if (GetNullFlag(fieldNo, recordBuffer)) return;
  TOrvMemoryBLOBStore::TValue value;
  if (!FBLOBStore.Find(BLOBHandle(recordBuffer, fieldNo), value)) {
    throw EOrvException(10511, "Nil pointer occured");
  }
  blobDescriptor.NumBlocks = value.NumBlocks;
  blobDescriptor.UncompressedSize = value.UncompressedSize;
  blobDescriptor.CompressedSize = value.CompressedSize;
  if (value.CompressedSize > 0) {
    // The caller gets its own copy without the 12-byte header and gives it back through
    // FreeDirectBlobData.
    pBlobData = MemoryManager().GetMem(value.CompressedSize);
    std::memcpy(pBlobData, value.CompressedData, static_cast<size_t>(value.CompressedSize));
  }
}

// Stores an already compressed value in the buffer as a pending one. The data is copied, so
// pBlobData remains the caller's to free.
void TOrvMemoryTableData::SetDirectBlobData(TOrvCursor&, int32_t fieldNo, void* recordBuffer,
                                            TOrvPartialTemporaryBLOBDescriptor& blobDescriptor,
                                            void*& pBlobData) {
  TOrvTableDataLock lock(*this);
  if (blobDescriptor.CompressedSize == 0) {
    ClearBLOBFieldInRecordBuffer(recordBuffer, fieldNo);
    return;
  }
  TOrvMemoryBlock block = TOrvMemoryBLOBStore::NewBlock(
      blobDescriptor.NumBlocks, blobDescriptor.UncompressedSize, blobDescriptor.CompressedSize);
  std::memcpy(block.Get() + TOrvMemoryBLOBStore::BlockHeaderSize, pBlobData,
              static_cast<size_t>(blobDescriptor.CompressedSize));
  // The new value is in the store before the old one is cleared, so a failed allocation leaves the
  // field unchanged.
  const uint32_t handle = FBLOBStore.Add(std::move(block));
  ClearBLOBFieldInRecordBuffer(recordBuffer, fieldNo);
  SetBLOBHandle(recordBuffer, fieldNo, handle);
  SetNullFlag(false, fieldNo, recordBuffer);
}

void TOrvMemoryTableData::FreeDirectBlobData(TOrvCursor&, int32_t, void*,
                                             TOrvPartialTemporaryBLOBDescriptor&,
                                             void*& pBlobData) {
  MemoryManager().FreeAndNillMem(pBlobData);
}

}  // namespace orv
