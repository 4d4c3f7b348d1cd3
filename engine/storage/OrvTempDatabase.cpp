/*
 * Implements the tables of the temporary database, whose records, index pages and BLOB values last
 * no longer than the table object. CreateTable builds the managers for them, each step using what
 * earlier ones made, and record and BLOB operations throw when the manager they need is absent. An
 * insert stores the record first and indexes it second, taking the record back if indexing fails.
 * A record buffer holds just the position of a BLOB's entry; BLOB streams and direct data
 * transfers meet in one append-only store, so changing a value means appending an entry and
 * storing its position.
 */
#include "engine/storage/OrvTempDatabase.h"

#include <algorithm>
#include <climits>

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvCompressedBLOBStream.h"
#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/foundations/OrvStreams.h"
#include "engine/storage/OrvConstraintManager.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvLocalBLOBStream.h"
#include "engine/storage/OrvTempBLOBStore.h"
#include "engine/storage/OrvTempPageManager.h"
#include "engine/storage/OrvTempRecordManager.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

// Returns the exception so that the throw stays visible at the call site. The callers here pass
// different codes, which tell the failed checks apart.
EOrvException NilPointer(int32_t code) { return EOrvException(code, "Nil pointer occured"); }

}  // namespace

// --- TOrvTemporaryDatabaseData -------------------------------------------------------------------

TOrvTemporaryDatabaseData::TOrvTemporaryDatabaseData() { FDatabaseName = "TEMP"; }

// The base destructor frees every table still in the list.
TOrvTemporaryDatabaseData::~TOrvTemporaryDatabaseData() = default;

TOrvTableData* TOrvTemporaryDatabaseData::CreateTableData(TOrvCursor& cursor) {
  TOrvDatabaseDataLock lock(*this);
  auto tableData = std::make_unique<TOrvTemporaryTableData>(
      this, TOrvTemporaryTableData::DefaultRecordsPerPage,
      TOrvTemporaryTableData::DefaultAllocRecordsBy);
  // The unique_ptr keeps ownership until the table is in the list, so a throw from naming or from
  // push_back frees it. After release the list is what keeps it for the database's destructor.
  tableData->SetTableName(cursor.GetTableName());
  FTableDataList.push_back(tableData.get());
  return tableData.release();
}

int32_t TOrvTemporaryDatabaseData::GetNewObjectId() {
  TOrvDatabaseDataLock lock(*this);
  // Incremented under the database lock, so two concurrent callers cannot get the same number.
  return ++FLastObjectID;
}

// --- TOrvTemporaryTableData: managers and schema -------------------------------------------------

TOrvTemporaryTableData::TOrvTemporaryTableData(TOrvDatabaseData* databaseData,
                                               int32_t recordsPerPage, int32_t allocRecordsBy)
    : TOrvTableData(databaseData),
      FRecordsPerPage(recordsPerPage),
      FAllocRecordsBy(allocRecordsBy) {}

TOrvTemporaryTableData::~TOrvTemporaryTableData() {
  // Open indexes let go of their pages before the pages go; the rest of the table needs no
  // undoing, since nothing of it outlives it.
  FIndexManager.reset();
  // FPageManager only borrows what FTempPageManager owns. Members of this class are destroyed
  // before the base destructor runs, so without this line the base would hold a dangling pointer.
  FPageManager = nullptr;
}

void TOrvTemporaryTableData::CreateRecordManager() {
  // The old manager is freed before the new one is built, so the two never hold memory together.
  // If construction throws, the pointer stays null and later record calls raise their nil pointer
  // error.
  FRecordManager.reset();
  FRecordManager = std::make_unique<TOrvTemporaryRecordManager>(
      GetCheckedRecordBufferSize(), FRecordsPerPage, FAllocRecordsBy, FDisableTempFiles);
}

void TOrvTemporaryTableData::CreateTable(TOrvCursor& cursor, TOrvFieldDefs& fieldDefs,
                                         TOrvIndexDefs& indexDefs,
                                         TOrvConstraintDefs& constraintDefs) {
  TOrvTableDataLock lock(*this);
  if (fieldDefs.GetCount() == 0) {
    throw EOrvException(10132, "Error creating table - no fields were specified");
  }
  FTableName = cursor.GetTableName();
  // Read before any manager is built, because the page manager, the record manager and the BLOB
  // store are all constructed with this flag.
  FDisableTempFiles = cursor.GetDisableTempFiles();
  // The indexes of an earlier creation go with the pages they live on.
  FIndexManager.reset();
  FPageManager = nullptr;
  // The assignment frees the earlier page manager, which is why the borrowed pointer was cleared
  // first; it is set again only once the new manager exists.
  FTempPageManager = std::make_unique<TOrvTemporaryPageManager>(FDisableTempFiles);
  FPageManager = FTempPageManager.get();
  CreateFieldManager(fieldDefs);
  // Needs both the field definitions and the page data size, so it follows the field and page
  // managers. It must precede CreateIndexManager, which receives the definitions adjusted here.
  for (int32_t i = 0; i < indexDefs.GetCount(); ++i)
    indexDefs.GetIndexDef(i)->KeepWholeTexts(FFieldManager->GetFieldDefs(),
                                             FPageManager->GetPageDataSize());
  CreateIndexManager(indexDefs);
  CreateConstraintManager(constraintDefs);
  CreateRecordManager();
  InitCursorRecordSizes(cursor);
  FBLOBFile.reset();
  // A table without BLOB fields keeps a null store, and the BLOB methods use that to refuse calls.
  if (FFieldManager->BlobFieldsPresent()) {
    FBLOBFile = std::make_unique<TOrvTempBLOBStore>(FDisableTempFiles);
  }
  // Runs once the record manager exists and the cursor has its record sizes; the changes of the
  // whole creation are then applied in one go.
  FIndexManager->CreateIndexesByIndexDefs(&cursor);
  ApplyCursorChanges(cursor);
}

void TOrvTemporaryTableData::DeleteTable(TOrvCursor* cursor, bool designMode) {
  TOrvTableData::DeleteTable(cursor, designMode);
  // The object may be gone when this returns, so neither this method nor its caller may touch it
  // afterwards. It survives only in design mode while cursors are still listed. A table lock held
  // here would be released on a freed object.
  if (!designMode || FCursorList.empty()) delete this;
}

void TOrvTemporaryTableData::EmptyTable(TOrvCursor*) {
  TOrvTableDataLock lock(*this);
  // The values go with the records; a new, empty store lets BLOB fields be written again.
  if (FBLOBFile) FBLOBFile = std::make_unique<TOrvTempBLOBStore>(FDisableTempFiles);
  // The cursor argument is ignored and null is passed on, so emptying depends on no cursor. Page
  // changes are applied last, to take in what the earlier steps did to the pages.
  TOrvTableData::EmptyTable(nullptr);
  if (FRecordManager) FRecordManager->Empty(-2);
  if (FPageManager) FPageManager->ApplyChanges(-2);
}

void TOrvTemporaryTableData::OpenTable(TOrvCursor& cursor) {
  // Set before the base call, so that opening already works with the cursor's table name.
  FTableName = cursor.GetTableName();
  TOrvTableData::OpenTable(cursor);
}

void TOrvTemporaryTableData::ApplyCursorChanges(TOrvCursor& cursor) {
  ApplyChanges(cursor.GetSessionID(), InTransaction(cursor));
}

void TOrvTemporaryTableData::AddIndex(TOrvIndexDef& indexDef, TOrvCursor& cursor) {
  // Declared before the guard and therefore destroyed after it: the changes are applied while the
  // table is still locked, on a normal return and on an exception alike.
  TOrvTableDataLock lock(*this);
  // A refused index has freed its pages again; that is applied like any change.
  TScopeGuard apply([&] { ApplyCursorChanges(cursor); });
  // The same adjustment that CreateTable makes, done before the base builds the index from the
  // definition.
  indexDef.KeepWholeTexts(FFieldManager->GetFieldDefs(), FPageManager->GetPageDataSize());
  TOrvTableData::AddIndex(indexDef, cursor);
}

void TOrvTemporaryTableData::DeleteIndex(int32_t indexID, TOrvCursor* cursor) {
  TOrvTableDataLock lock(*this);
  TOrvTableData::DeleteIndex(indexID, cursor);
  // Without a cursor there is no session or transaction state to ask for, so the page manager is
  // told directly, if there is one.
  if (cursor) {
    ApplyCursorChanges(*cursor);
  } else if (FPageManager) {
    FPageManager->ApplyChanges(-2);
  }
}

// --- Records -------------------------------------------------------------------------------------

bool TOrvTemporaryTableData::InsertRecord(TOrvCursor& cursor) {
  TOrvTableDataLock lock(*this);
  if (!FRecordManager || !FIndexManager) throw NilPointer(10134);
  if (!cursor.GetCurrentRecordBuffer()) throw NilPointer(10135);
  TOrvPageItemID recordID;
  // A refused record returns false before the cursor or an index has been changed.
  if (!FRecordManager->AddRecord(cursor.GetSessionID(), cursor.GetCurrentRecordBuffer(),
                                 recordID)) {
    return false;
  }
  // The index manager is given only the cursor, so the new ID has to stand in CurrentRecordID
  // before the call. The old one is kept for the failure path.
  const TOrvPageItemID previousID = cursor.CurrentRecordID;
  cursor.CurrentRecordID = recordID;
  // RemoveLastRecord takes no ID: the undo relies on the record added above still being the last,
  // which is why the table lock is held from before the insert until after the undo.
  try {
    FIndexManager->InsertRecord(cursor);
  } catch (...) {
    // The indexes put back what they changed; the record goes too, so the table stays whole.
    static_cast<TOrvTemporaryRecordManager&>(*FRecordManager).RemoveLastRecord();
    cursor.CurrentRecordID = previousID;
    try {
      ApplyCursorChanges(cursor);
    } catch (...) {
      // The failure of the insert is the one reported.
    }
    // The inner handler has finished by now, so this rethrows the index manager's exception even
    // if applying the changes failed as well.
    throw;
  }
  // Comes after indexing and while CurrentRecordID names the new record, so the bitmap is brought
  // up to date for a record that is completely in the table.
  KeepRecordBitmapAfterWrite(cursor);
  // The cursor now stands on the inserted record, so neither end-of-view flag may stay set.
  cursor.FirstPosition = false;
  cursor.LastPosition = false;
  ApplyCursorChanges(cursor);
  return true;
}

bool TOrvTemporaryTableData::DeleteRecord(TOrvCursor&) { return false; }
bool TOrvTemporaryTableData::UpdateRecord(TOrvCursor&) { return false; }

void TOrvTemporaryTableData::InternalSetRecNo(TOrvCursor& cursor, int64_t recNo) {
  if (!FRecordManager) throw NilPointer(10136);
  // Record numbers count from 1 and record IDs from 0, so recNo 3 selects record 2. Zero and
  // negative numbers are clamped to the first record; there is no upper check here.
  cursor.CurrentRecordID = TempRecordID(std::max<int64_t>(recNo - 1, 0));
}

int64_t TOrvTemporaryTableData::InternalGetRecNo(TOrvCursor& cursor) {
  if (!FRecordManager) throw NilPointer(10137);
  // The reverse of InternalSetRecNo: record 2 answers 3.
  return TempRecordNumber(cursor.CurrentRecordID) + 1;
}

int64_t TOrvTemporaryTableData::InternalGetRecordCount(TOrvCursor&) {
  if (!FRecordManager) throw NilPointer(10133);
  return FRecordManager->GetRecordCount();
}

int64_t TOrvTemporaryTableData::GetRecordBitmapSize(int32_t) {
  // One bit for each record. Unlike InternalGetRecordCount, an absent record manager counts as
  // size 0 here and is no error.
  return FRecordManager ? FRecordManager->GetRecordCount() : 0;
}

int64_t TOrvTemporaryTableData::GetBitmapRecNoByRecordID(const TOrvPageItemID& recordID) {
  // Bitmap numbers start at 0 and so equal the record number without the + 1 of InternalGetRecNo:
  // the third record is 2 here and 3 there. GetRecordIDByBitmapRecNo must stay the exact inverse.
  return TempRecordNumber(recordID);
}

TOrvPageItemID TOrvTemporaryTableData::GetRecordIDByBitmapRecNo(int64_t bitmapRecNo) {
  return TempRecordID(bitmapRecNo);
}

// --- BLOBs ---------------------------------------------------------------------------------------

int64_t TOrvTemporaryTableData::EntryPosition(const void* recordBuffer, int32_t fieldNo) const {
  const TOrvFieldDef& field = *FFieldManager->GetFieldDefs().GetDef(fieldNo);
  // Callers test the null flag first, because the field's bytes are a position only when it is not
  // null.
  return LoadValue<int64_t>(static_cast<const uint8_t*>(recordBuffer) + field.GetMemoryOffset());
}

void TOrvTemporaryTableData::SetEntryPosition(void* recordBuffer, int32_t fieldNo,
                                              int64_t position) const {
  const TOrvFieldDef& field = *FFieldManager->GetFieldDefs().GetDef(fieldNo);
  StoreValue(static_cast<uint8_t*>(recordBuffer) + field.GetMemoryOffset(), position);
  // Position and null flag change together; with the flag left set, readers would ignore the new
  // entry.
  SetNullFlag(false, fieldNo, recordBuffer);
}

void TOrvTemporaryTableData::WriteBLOBFieldToRecordBuffer(TOrvCursor& cursor, int32_t fieldNo,
                                                          TOrvStream& blobStream) {
  TOrvTableDataLock lock(*this);
  // An unmodified stream leaves the field with the entry it already refers to, and nothing is
  // appended.
  if (!blobStream.GetModified()) return;
  if (!FBLOBFile || !cursor.GetCurrentRecordBuffer()) throw NilPointer(10144);
  auto* local = dynamic_cast<TOrvLocalBLOBStream*>(&blobStream);
  // Only a local BLOB stream whose compressed data lies in a TOrvStream can be copied into the
  // store. Either failed cast leaves carrier null and ends in error 20380.
  auto* carrier =
      local ? dynamic_cast<TOrvStream*>(&local->GetTemporaryStream().GetCompressedStream())
            : nullptr;
  if (!carrier) {
    throw EOrvException(20380, "Invalid BLOB stream for field %d", {fieldNo});
  }
  // An empty value becomes null and takes no entry, so reading it never reaches the store.
  if (blobStream.GetSize() == 0) {
    SetNullFlag(true, fieldNo, cursor.GetCurrentRecordBuffer());
    return;
  }
  TOrvCompressedBLOBStream& compressed = local->GetTemporaryStream();
  const TOrvBLOBDescriptor& value = compressed.GetBLOBDescriptor();
  TOrvPartialTemporaryBLOBDescriptor entry;
  // The stored count has 32 bits, so a larger block count is held at INT32_MAX; a plain cast could
  // turn it negative, and ReadEntry refuses negative counts.
  entry.NumBlocks = static_cast<int32_t>(std::min<int64_t>(value.NumBlocks, INT32_MAX));
  entry.UncompressedSize = value.UncompressedSize;
  entry.CompressedSize = compressed.GetCompressedSize();
  // The record buffer is changed only after the append has succeeded, so a failed write leaves the
  // field with its earlier position.
  const int64_t position = FBLOBFile->Append(entry, *carrier, 10422, 10145);
  SetEntryPosition(cursor.GetCurrentRecordBuffer(), fieldNo, position);
}

std::unique_ptr<TOrvStream> TOrvTemporaryTableData::InternalCreateBlobStream(
    TOrvCursor& cursor, bool toInsert, int32_t fieldNo, TOrvBLOBOpenMode openMode) {
  TOrvTableDataLock lock(*this);
  if (!FBLOBFile) throw NilPointer(10140);
  const TOrvFieldDef& field = *FFieldManager->GetFieldDefs().GetDef(fieldNo);
  TOrvBLOBDescriptor descriptor;
  descriptor.BlockSize = field.GetBLOBBlockSize();
  descriptor.CompressionAlgorithm = field.GetBLOBCompressionAlgorithm();
  descriptor.CompressionMode = field.GetBLOBCompressionMode();
  // The stream works on a private copy, so edits cannot reach the stored entry; they come back as
  // a new one through WriteBLOBFieldToRecordBuffer.
  auto carrier = std::make_unique<TOrvTemporaryStream>(FDisableTempFiles);
  const uint8_t* record = cursor.GetCurrentRecordBuffer();
  // Stored data is loaded only when there is a value to keep: inserting, opening for write, a
  // missing record buffer or a null field each start an empty stream.
  const bool toCreate =
      toInsert || openMode == bomWrite || !record || GetNullFlag(fieldNo, record);
  if (!toCreate) {
    const int64_t position = EntryPosition(record, fieldNo);
    const TOrvPartialTemporaryBLOBDescriptor entry = FBLOBFile->ReadEntry(position, 10141, 10142);
    TOrvStream& store = FBLOBFile->GetStream();
    // ReadEntry left the store at the entry's data, so its current position is the start of the
    // copy, and CompressedSize has already been checked against the store's end.
    carrier->LoadFromStreamWithPosition(store, store.GetPosition(), entry.CompressedSize);
    descriptor.NumBlocks = entry.NumBlocks;
    descriptor.UncompressedSize = entry.UncompressedSize;
  }
  auto compressed =
      std::make_unique<TOrvCompressedBLOBStream>(*carrier, descriptor, toCreate, false);
  // The compressed stream refers to the carrier object itself. Moving the unique_ptr hands over
  // ownership without moving that object, so the reference stays valid.
  return std::make_unique<TOrvLocalBLOBStream>(std::move(carrier), std::move(compressed), &cursor,
                                               openMode, fieldNo);
}

void TOrvTemporaryTableData::GetDirectBlobData(TOrvCursor&, int32_t fieldNo, void* recordBuffer,
                                               TOrvPartialTemporaryBLOBDescriptor& blobDescriptor,
                                               void*& pBlobData) {
  TOrvTableDataLock lock(*this);
  // Cleared first, so a null field answers an all-zero descriptor and a null pointer.
  blobDescriptor = {};
  pBlobData = nullptr;
  if (GetNullFlag(fieldNo, recordBuffer)) return;
  if (!FBLOBFile) throw NilPointer(20382);
  TOrvStream& store = FBLOBFile->GetStream();
  const int64_t noted = store.GetPosition();
  const TOrvPartialTemporaryBLOBDescriptor entry =
      FBLOBFile->ReadEntry(EntryPosition(recordBuffer, fieldNo), 10509, 10510);
  // At least one byte is requested, so an entry without data still gets a block. ReadEntry has
  // bounded the size by the store's length before it is used for this allocation.
  TOrvMemoryBlock data(std::max<int64_t>(entry.CompressedSize, 1));
  store.ReadBuffer(data.Get(), static_cast<int32_t>(entry.CompressedSize));
  // Puts the shared store back where it stood, so a direct read does not disturb another use of
  // its position.
  store.SetPosition(noted);
  blobDescriptor = entry;
  // The block now belongs to the caller, who gives it back through FreeDirectBlobData.
  pBlobData = data.Release();
}

void TOrvTemporaryTableData::SetDirectBlobData(TOrvCursor&, int32_t fieldNo, void* recordBuffer,
                                               TOrvPartialTemporaryBLOBDescriptor& blobDescriptor,
                                               void*& pBlobData) {
  TOrvTableDataLock lock(*this);
  if (!FBLOBFile) throw NilPointer(10506);
  // Decided by the uncompressed size alone, before the data pointer is looked at.
  if (blobDescriptor.UncompressedSize == 0) {
    SetNullFlag(true, fieldNo, recordBuffer);
    return;
  }
  // The descriptor comes from the caller, so its size is held against the block's real size before
  // Append reads that many bytes. A block of 100 bytes with CompressedSize 101 is refused.
  const int64_t dataSize = MemoryManager().GetMemoryBufferSize(pBlobData);
  if (blobDescriptor.CompressedSize < 0 || blobDescriptor.CompressedSize > dataSize) {
    throw EOrvException(20383, "Invalid BLOB data. CompressedSize = %d, Data size = %d",
                        {blobDescriptor.CompressedSize, dataSize});
  }
  const int64_t position = FBLOBFile->Append(blobDescriptor, pBlobData, 10507, 10508);
  // The store has its own copy by now; pBlobData is neither freed nor cleared and stays with the
  // caller.
  SetEntryPosition(recordBuffer, fieldNo, position);
}

void TOrvTemporaryTableData::FreeDirectBlobData(TOrvCursor&, int32_t, void*,
                                                TOrvPartialTemporaryBLOBDescriptor&,
                                                void*& pBlobData) {
  MemoryManager().FreeAndNillMem(pBlobData);
}

}  // namespace orv
