/*
 * Creates a real memory table whose record manager counts its reads, and gives tests the cursors
 * to search it with. The cursors share the table's session and open on the table, so the table
 * must outlive them. A test adds records, builds indexes with IndexOn, then sets a key or filter
 * on a search cursor and compares the read count.
 */
#include "testing/TestSearchTable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "engine/foundations/OrvContainers.h"
#include "engine/storage/OrvIndexDefs.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvMemoryRecordManager.h"
#include "testing/TableDefinitions.h"

namespace orv::testing {

class TTestSearchTable::TCountingRecordManager : public TOrvMemoryRecordManager {
public:
  using TOrvMemoryRecordManager::TOrvMemoryRecordManager;

  void GetRecordBuffer(int32_t sessionID, TOrvNavigationInfo& navigationInfo) override {
    ++Reads;
    TOrvMemoryRecordManager::GetRecordBuffer(sessionID, navigationInfo);
  }

  int32_t Reads = 0;
};

TTestSearchTable::TTestSearchTable() : TOrvMemoryTableData(&FDatabase, 16) {
  FDatabase.Adopt(this);
  SetTableName("SEARCH");
  TOrvFieldDefs fields;
  AddField(fields, "ID", bftSignedInt32);
  AddField(fields, "N", bftSignedInt32);
  AddField(fields, "NAME", bftVarchar, 20);

  // The table starts without indexes; IndexOn adds them later, one per call.
  TOrvIndexDefs indexes;
  TOrvConstraintDefs constraints;
  TTableCursor creator(&FSession, "SEARCH");
  CreateTable(creator, fields, indexes, constraints);
}

TTestSearchTable::~TTestSearchTable() = default;

void TTestSearchTable::CreateRecordManager() {
  // Frees the old manager before the new one is allocated, so the two never exist together; the
  // read count restarts at 0.
  FRecordManager.reset();
  FRecordManager =
      std::make_unique<TCountingRecordManager>(GetCheckedRecordBufferSize(), GetAllocRecordsBy());
}

TTestSearchTable::TCountingRecordManager& TTestSearchTable::Records() const {
  // The cast holds because CreateRecordManager makes the manager as this type.
  return static_cast<TCountingRecordManager&>(*FRecordManager);
}

int32_t TTestSearchTable::IndexOn(const std::string& fields, bool unique) {
  std::vector<std::string> names;
  std::stringstream list(fields);
  // "N;NAME" is split into N and NAME, and the index is named "BY_N;NAME".
  for (std::string name; std::getline(list, name, ';');) names.push_back(name);
  TOrvIndexDef def;
  def.SetName("BY_" + fields);
  def.AssignByNames(names, std::vector<std::string>(names.size()),
                    std::vector<std::string>(names.size()));
  def.SetUnique(unique);
  TTableCursor builder(&FSession, "SEARCH");
  builder.Open(*this);
  TOrvMemoryTableData::AddIndex(def, builder);
  // The id comes from the index manager's own definition, found by name, not from the local one.
  return GetIndexManager()->GetIndexDefs().GetIndexDefByName(def.GetName())->GetObjectID();
}

int32_t TTestSearchTable::Reads() const { return Records().Reads; }
void TTestSearchTable::ResetReads() { Records().Reads = 0; }

class TTestDataSet::THandle : public TTableCursor {
public:
  explicit THandle(TTestSearchTable& table) : TTableCursor(&table.Session(), "SEARCH") {
    Open(table);
    FBookmarkOffset = table.RecordSize();
    // Room for both parts: with a 40-byte record the id starts at offset 40 and takes StoredSize
    // bytes more.
    SetRecordBufferSize(table.RecordSize() + TOrvPageItemID::StoredSize);
  }
};

TTestDataSet::TTestDataSet(TTestSearchTable& table) : FHandle(std::make_unique<THandle>(table)) {}
TTestDataSet::~TTestDataSet() = default;
TOrvCursor& TTestDataSet::GetHandle() { return *FHandle; }

// The untyped pointer must be the TTestDataSet itself, and Filter must be set before the first
// call, since calling an empty std::function throws.
bool TTestDataSet::FilterRecord(const void* recordBuffer, void* dataset) {
  return static_cast<TTestDataSet*>(dataset)->Filter(static_cast<const uint8_t*>(recordBuffer));
}

TTestSearchCursor::TTestSearchCursor(TTestSearchTable& table)
    : TTableCursor(&table.Session(), "SEARCH"), FBitmap(&table) {
  Open(table);
  SetRecordBitmap(&FBitmap);
  SetKeyBufferSize(table.RecordSize());
  FKeyBuffer = AllocateRecordBuffer();
}

// Frees the key buffer the constructor allocated, then closes while the bitmap and the filter,
// destroyed after this body, still exist.
TTestSearchCursor::~TTestSearchCursor() {
  FreeRecordBuffer(FKeyBuffer);
  Close();
}

TOrvPageItemID TTestSearchCursor::Add() {
  // A refused insert marks the test as failed but does not stop it.
  EXPECT_TRUE(Insert());
  return CurrentRecordID;
}

void TTestSearchCursor::Remove(const TOrvPageItemID& recordID) {
  Stand(recordID);
  EXPECT_TRUE(Delete());
}

void TTestSearchCursor::Stand(const TOrvPageItemID& recordID) {
  CurrentRecordID = recordID;
  FirstPosition = false;
  LastPosition = false;
  TOrvNavigationInfo read;
  read.RecordID = recordID;
  read.RecordBuffer = FCurrentRecordBuffer;
  // Goes to the counting manager, so standing on a record adds one to Reads.
  Table().GetRecordManager()->GetRecordBuffer(GetSessionID(), read);
  Edit();
}

// Starts from a blank key in which only N is not NULL: n = 5 with two key fields on an index over
// N;NAME searches for 5 and a NULL name.
void TTestSearchCursor::SetKeyN(int32_t n, int32_t keyFieldCount) {
  const TOrvFieldDef& field = *FFieldDefs.GetFieldDefByName("N");
  std::memset(FKeyBuffer, 0, FKeyBufferSize);
  for (int32_t i = 0; i < FFieldDefs.GetCount(); ++i) SetNullFlag(true, i, FKeyBuffer);
  SetNullFlag(false, FFieldDefs.GetDefNumberByName("N"), FKeyBuffer);
  std::memcpy(FKeyBuffer + field.GetMemoryOffset(), &n, sizeof n);
  FKeyFieldCount = keyFieldCount;
}

void TTestSearchCursor::SetFilter(const std::string& text) {
  // Detached before it is destroyed, so the cursor never points to a freed expression. The new one
  // is attached last; if parsing throws, the cursor has no filter.
  SetFilterExpression(nullptr);
  FFilter.reset();
  DisableRecordBitmap();
  if (text.empty()) return;
  FFilter = std::make_unique<TOrvExpression>();
  FFilter->ParseForFilter(FFieldDefs, text, false, false);
  FFilter->AssignCursorBuffer(FCurrentRecordBuffer, false);
  SetFilterExpression(FFilter.get());
}

}  // namespace orv::testing
