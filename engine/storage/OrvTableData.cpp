#include "engine/storage/OrvTableData.h"

#include "engine/foundations/OrvStreams.h"
#include "engine/storage/OrvConstraintManager.h"
#include "engine/storage/OrvDatabaseData.h"
#include "engine/storage/OrvIndex.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/foundations/OrvTypes.h"
#include "platform/os/Exception.h"

namespace orv {

TOrvTableData::TOrvTableData(TOrvDatabaseData* databaseData) : FDatabaseData(databaseData) {}

TOrvTableData::~TOrvTableData() {
  FFieldManager.reset();
  FIndexManager.reset();
  FConstraintManager.reset();
  FRecordManager.reset();
  if (FDatabaseData) FDatabaseData->RemoveTableData(this);
}

void TOrvTableData::Lock() { FDatabaseData->Lock(); }
void TOrvTableData::Unlock() { FDatabaseData->Unlock(); }

bool TOrvTableData::IsUniqueConstraintFailed(int32_t sessionID, int32_t indexID,
                                             const void* newRecordBuffer,
                                             const void* oldRecordBuffer, bool toInsert,
                                             const TOrvPageItemID&) {
  if (FRecordManager->GetRecordCount() == 0) return false;
  TOrvIndex& index = FIndexManager->OpenIndex(indexID);
  return toInsert ? !index.CanInsertRecord(sessionID, newRecordBuffer)
                  : !index.CanUpdateRecord(sessionID, oldRecordBuffer, newRecordBuffer);
}

void TOrvTableData::CreateRecordManager() { throw EAbstractError(); }
void TOrvTableData::CreateTable(TOrvCursor&, TOrvFieldDefs&, TOrvIndexDefs&,
                                TOrvConstraintDefs&) {
  throw EAbstractError();
}
int64_t TOrvTableData::GetRecordBitmapSize(int32_t) { throw EAbstractError(); }
int64_t TOrvTableData::GetBitmapRecNoByRecordID(const TOrvPageItemID&) { throw EAbstractError(); }
TOrvPageItemID TOrvTableData::GetRecordIDByBitmapRecNo(int64_t) { throw EAbstractError(); }
void TOrvTableData::ClearBlobsCacheInRecordBuffer(void*) {}
void TOrvTableData::WriteBLOBFieldToRecordBuffer(TOrvCursor&, int32_t, TOrvStream&) {
  throw EAbstractError();
}
void TOrvTableData::ClearBLOBFieldInRecordBuffer(void*, int32_t) {}

void TOrvTableData::ClearBLOBFieldsInRecordBuffer(void* recordBuffer) {
  if (!FFieldManager) return;
  const TOrvFieldDefs& fields = FFieldManager->GetFieldDefs();
  for (int32_t fieldNo = 0; fieldNo < fields.GetCount(); ++fieldNo) {
    if (IsBLOBBaseType(fields.GetDef(fieldNo)->GetBaseFieldType())) {
      ClearBLOBFieldInRecordBuffer(recordBuffer, fieldNo);
    }
  }
}

std::unique_ptr<TOrvStream> TOrvTableData::InternalCreateBlobStream(TOrvCursor&, bool, int32_t,
                                                                    TOrvBLOBOpenMode) {
  throw EAbstractError();
}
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
int64_t TOrvTableData::LastAutoincValue(int32_t, TOrvBaseSession&) { return 0; }

// In progress: the base behaviour of these lands with the table data work.
void TOrvTableData::CreateFieldManager(TOrvFieldDefs&) { throw EAbstractError(); }
void TOrvTableData::CreateIndexManager(TOrvIndexDefs&) { throw EAbstractError(); }
void TOrvTableData::CreateConstraintManager(TOrvConstraintDefs&) { throw EAbstractError(); }
void TOrvTableData::InitCursorRecordSizes(TOrvCursor&) { throw EAbstractError(); }
void TOrvTableData::ApplyChanges(int32_t, bool) { throw EAbstractError(); }
void TOrvTableData::CancelChanges(int32_t, bool) { throw EAbstractError(); }
void TOrvTableData::DeleteTable(TOrvCursor*, bool) { throw EAbstractError(); }
void TOrvTableData::EmptyTable(TOrvCursor*) { throw EAbstractError(); }
void TOrvTableData::RenameTable(const std::string&, TOrvCursor*) { throw EAbstractError(); }
void TOrvTableData::OpenTable(TOrvCursor&) { throw EAbstractError(); }
void TOrvTableData::CloseTable(TOrvCursor&) { throw EAbstractError(); }
void TOrvTableData::RenameField(const std::string&, const std::string&) { throw EAbstractError(); }
void TOrvTableData::AddIndex(TOrvIndexDef&, TOrvCursor&) { throw EAbstractError(); }
void TOrvTableData::DeleteIndex(int32_t, TOrvCursor*) { throw EAbstractError(); }
TOrvGetRecordResult TOrvTableData::GetRecordBuffer(TOrvCursor&, TOrvGetRecordMode) { throw EAbstractError(); }
void TOrvTableData::SetRecNo(TOrvCursor&, int64_t) { throw EAbstractError(); }
int64_t TOrvTableData::GetRecNo(TOrvCursor&) { throw EAbstractError(); }
void TOrvTableData::Rollback(int32_t) { throw EAbstractError(); }

}  // namespace orv
