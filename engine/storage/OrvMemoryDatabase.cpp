#include "engine/storage/OrvMemoryDatabase.h"

#include "engine/foundations/OrvStreams.h"
#include "engine/storage/OrvBaseSession.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvMemoryPageManager.h"
#include "platform/os/Exception.h"

namespace orv {

TOrvMemoryDatabaseData::TOrvMemoryDatabaseData() { FDatabaseName = "MEMORY"; }

TOrvMemoryDatabaseData::~TOrvMemoryDatabaseData() = default;

void TOrvMemoryDatabaseData::ConnectSession(TOrvBaseSession& session) {
  TOrvDatabaseData::ConnectSession(session);
}

TOrvTableData* TOrvMemoryDatabaseData::CreateTableData(TOrvCursor&) { throw EAbstractError(); }

int32_t TOrvMemoryDatabaseData::GetNewObjectId() {
  TOrvDatabaseDataLock lock(*this);
  return ++FLastObjectID;
}

// In progress: the memory table data's bodies land with the memory table work.
TOrvMemoryTableData::TOrvMemoryTableData(TOrvDatabaseData* databaseData, int32_t allocRecordsBy)
    : TOrvTableData(databaseData), FAllocRecordsBy(allocRecordsBy) {
  FPageManager = new TOrvMemoryPageManager();
  FDisableTempFiles = true;
}

TOrvMemoryTableData::~TOrvMemoryTableData() {
  FIndexManager.reset();
  delete FPageManager;
}

TOrvMemoryPageManager* TOrvMemoryTableData::MemoryPageManager() const {
  return static_cast<TOrvMemoryPageManager*>(FPageManager);
}

void TOrvMemoryTableData::CreateRecordManager() { throw EAbstractError(); }
void TOrvMemoryTableData::CreateFieldManager(TOrvFieldDefs&) { throw EAbstractError(); }
void TOrvMemoryTableData::CreateIndexManager(TOrvIndexDefs&) { throw EAbstractError(); }
void TOrvMemoryTableData::CreateConstraintManager(TOrvConstraintDefs&) { throw EAbstractError(); }
void TOrvMemoryTableData::CreateTable(TOrvCursor&, TOrvFieldDefs&, TOrvIndexDefs&,
                                      TOrvConstraintDefs&) {
  throw EAbstractError();
}
void TOrvMemoryTableData::DeleteTable(TOrvCursor*, bool) { throw EAbstractError(); }
void TOrvMemoryTableData::EmptyTable(TOrvCursor*) { throw EAbstractError(); }
void TOrvMemoryTableData::OpenTable(TOrvCursor&) { throw EAbstractError(); }
void TOrvMemoryTableData::AddIndex(TOrvIndexDef&, TOrvCursor&) { throw EAbstractError(); }
void TOrvMemoryTableData::DeleteIndex(int32_t, TOrvCursor*) { throw EAbstractError(); }
int64_t TOrvMemoryTableData::GetRecordBitmapSize(int32_t) { throw EAbstractError(); }
int64_t TOrvMemoryTableData::GetBitmapRecNoByRecordID(const TOrvPageItemID&) {
  throw EAbstractError();
}
TOrvPageItemID TOrvMemoryTableData::GetRecordIDByBitmapRecNo(int64_t) { throw EAbstractError(); }
void TOrvMemoryTableData::InternalSetRecNo(TOrvCursor&, int64_t) { throw EAbstractError(); }
int64_t TOrvMemoryTableData::InternalGetRecNo(TOrvCursor&) { throw EAbstractError(); }
int64_t TOrvMemoryTableData::InternalGetRecordCount(TOrvCursor&) { throw EAbstractError(); }
int64_t TOrvMemoryTableData::LastAutoincValue(int32_t, TOrvBaseSession&) { throw EAbstractError(); }
bool TOrvMemoryTableData::InsertRecord(TOrvCursor&) { throw EAbstractError(); }
bool TOrvMemoryTableData::DeleteRecord(TOrvCursor&) { throw EAbstractError(); }
bool TOrvMemoryTableData::UpdateRecord(TOrvCursor&) { throw EAbstractError(); }
void TOrvMemoryTableData::WriteBLOBFieldToRecordBuffer(TOrvCursor&, int32_t, TOrvStream&) {
  throw EAbstractError();
}
void TOrvMemoryTableData::ClearBLOBFieldInRecordBuffer(void*, int32_t) { throw EAbstractError(); }
std::unique_ptr<TOrvStream> TOrvMemoryTableData::InternalCreateBlobStream(TOrvCursor&, bool,
                                                                          int32_t,
                                                                          TOrvBLOBOpenMode) {
  throw EAbstractError();
}
void TOrvMemoryTableData::GetDirectBlobData(TOrvCursor&, int32_t, void*,
                                            TOrvPartialTemporaryBLOBDescriptor&, void*&) {
  throw EAbstractError();
}
void TOrvMemoryTableData::SetDirectBlobData(TOrvCursor&, int32_t, void*,
                                            TOrvPartialTemporaryBLOBDescriptor&, void*&) {
  throw EAbstractError();
}
void TOrvMemoryTableData::FreeDirectBlobData(TOrvCursor&, int32_t, void*,
                                             TOrvPartialTemporaryBLOBDescriptor&, void*&) {
  throw EAbstractError();
}

}  // namespace orv
