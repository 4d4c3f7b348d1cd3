/*
 * Drives a memory table's record manager and index manager directly, with a cursor that fills
 * records by field name. Fields are added first, then Open fixes the record layout and creates the
 * managers. A cursor takes its field and index definitions and its buffer sizes from the table
 * when it is built, so it comes after Open. From then on the current record buffer and
 * CurrentRecordID carry each row between the test and the two managers.
 */
#include "testing/TestIndexTable.h"

#include <cstring>

#include "engine/foundations/OrvContainers.h"
#include "testing/RecordFields.h"
#include "testing/TableDefinitions.h"

namespace orv::testing {

// The field manager is made here and not in Open, because AddField already needs it.
TTestIndexTable::TTestIndexTable() : TOrvMemoryTableData(&FDatabase, 16) {
  FFieldManager = std::make_unique<TOrvBaseFieldManager>(this);
}

// The database data is a member of this class and is gone before the base destructor runs.
TTestIndexTable::~TTestIndexTable() { FDatabaseData = nullptr; }

// Call this before Open, which computes the offsets from the fields known by then.
void TTestIndexTable::AddField(const std::string& name, TOrvBaseFieldType type, int32_t size) {
  testing::AddField(FFieldManager->GetFieldDefs(), name, type, size);
}

void TTestIndexTable::Open() {
  FFieldManager->RecalcFieldOffsets();
  CreateRecordManager();
  FIndexManager = std::make_unique<TOrvBaseIndexManager>(this, FPageManager);
}

int32_t TTestIndexTable::RecordSize() const {
  return FFieldManager->GetFieldDefs().GetMemoryRecordBufferSize();
}

// The buffer sizes are set before the two allocations, which take no size of their own.
TTestCursor::TTestCursor(TTestIndexTable& table, int32_t sessionID)
    : FTable(table), FSessionObject(sessionID) {
  SetSession(&FSessionObject);
  FFieldDefs.Assign(table.GetFieldManager()->GetFieldDefs());
  FIndexDefs.Assign(table.Indexes().GetIndexDefs());
  SetRecordBufferSize(table.RecordSize());
  SetRecordSize(table.RecordSize());
  FCurrentRecordBuffer = AllocateRecordBuffer();
  FEditRecordBuffer = AllocateRecordBuffer();
  FirstPosition = true;
}

TTestCursor::~TTestCursor() {
  FreeRecordBuffer(FCurrentRecordBuffer);
  FreeRecordBuffer(FEditRecordBuffer);
}

// Clears what the previous record left and marks each field NULL, so fields a test does not set
// stay NULL.
void TTestCursor::NewRecord() {
  std::memset(FCurrentRecordBuffer, 0, FRecordBufferSize);
  for (int32_t i = 0; i < FFieldDefs.GetCount(); ++i) SetNullFlag(true, i, FCurrentRecordBuffer);
}

void TTestCursor::SetInt(const std::string& field, int32_t value) {
  SetIntField(FFieldDefs, FCurrentRecordBuffer, field, value);
}

void TTestCursor::SetText(const std::string& field, const std::string& value) {
  SetTextField(FFieldDefs, FCurrentRecordBuffer, field, value);
}

void TTestCursor::SetNull(const std::string& field) {
  SetNullFlag(true, FFieldDefs.GetDefNumberByName(field), FCurrentRecordBuffer);
}

int32_t TTestCursor::GetInt(const std::string& field) const {
  return GetIntField(FFieldDefs, FCurrentRecordBuffer, field);
}

// The record is stored first because that yields its ID. The index manager receives only the
// cursor, so CurrentRecordID must be set before it is called.
TOrvPageItemID TTestCursor::Insert() {
  TOrvPageItemID recordID;
  FTable.GetRecordManager()->AddRecord(GetSessionID(), FCurrentRecordBuffer, recordID);
  CurrentRecordID = recordID;
  FTable.Indexes().InsertRecord(*this);
  return recordID;
}

// Reads the row and keeps a second copy in the edit buffer, so the values as read survive while
// the setters change the current buffer.
void TTestCursor::Edit(const TOrvPageItemID& recordID) {
  TOrvNavigationInfo read;
  read.RecordID = recordID;
  read.RecordBuffer = FCurrentRecordBuffer;
  FTable.GetRecordManager()->GetRecordBuffer(GetSessionID(), read);
  std::memcpy(FEditRecordBuffer, FCurrentRecordBuffer, FRecordBufferSize);
  CurrentRecordID = recordID;
}

// Needs a preceding Edit, which sets CurrentRecordID and both buffers. The index manager is called
// on both sides of the row's update, with true before it and false after it.
void TTestCursor::Post() {
  FTable.Indexes().UpdateRecord(*this, true);
  FTable.GetRecordManager()->UpdateRecord(GetSessionID(), FCurrentRecordBuffer, CurrentRecordID);
  FTable.Indexes().UpdateRecord(*this, false);
}

// The index entries go while the row is still stored. The record manager gets its own copy of the
// ID, since the caller's is const.
void TTestCursor::Delete(const TOrvPageItemID& recordID) {
  CurrentRecordID = recordID;
  FTable.Indexes().DeleteRecord(*this);
  TOrvPageItemID deleted = recordID;
  FTable.GetRecordManager()->DeleteRecord(GetSessionID(), deleted);
}

// Passes the cursor's position in and takes the new one back.
TOrvGetRecordResult TTestCursor::Move(int32_t indexID, TOrvGetRecordMode mode) {
  TOrvNavigationInfo read;
  read.GetRecordMode = mode;
  read.IndexID = indexID;
  read.RecordID = CurrentRecordID;
  read.RecordBuffer = FCurrentRecordBuffer;
  read.FirstPosition = FirstPosition;
  read.LastPosition = LastPosition;
  FTable.Indexes().GetRecordBuffer(GetSessionID(), read, &GetIndexPositionCache(),
                                   FTable.GetRecordManager()->GetTableState());
  // When no record is found the cursor keeps its last ID, but the position flags below are taken
  // over in either case.
  if (read.GetRecordResult == grrOK) CurrentRecordID = read.RecordID;
  FirstPosition = read.FirstPosition;
  LastPosition = read.LastPosition;
  return read.GetRecordResult;
}

}  // namespace orv::testing
