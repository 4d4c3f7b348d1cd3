#include "testing/TestSearchTable.h"

#include <cstring>
#include <sstream>

#include "engine/foundations/OrvContainers.h"
#include "engine/storage/OrvMemoryRecordManager.h"

namespace orv::testing {

class TTestSearchTable::TCountingRecordManager : public TOrvMemoryRecordManager {
public:
  explicit TCountingRecordManager(int32_t recordBufferSize)
      : TOrvMemoryRecordManager(recordBufferSize, 16) {}

  void GetRecordBuffer(int32_t sessionID, TOrvNavigationInfo& navigationInfo) override {
    ++Reads;
    TOrvMemoryRecordManager::GetRecordBuffer(sessionID, navigationInfo);
  }

  int32_t Reads = 0;
};

TTestSearchTable::TTestSearchTable() {
  AddField("ID", bftSignedInt32);
  AddField("N", bftSignedInt32);
  AddField("NAME", bftVarchar, 20);
  Open();
  FRecordManager = std::make_unique<TCountingRecordManager>(RecordSize());
}

TTestSearchTable::TCountingRecordManager& TTestSearchTable::Records() const {
  return static_cast<TCountingRecordManager&>(*FRecordManager);
}

int32_t TTestSearchTable::AddIndex(const std::string& fields, bool unique) {
  std::vector<std::string> names;
  std::stringstream list(fields);
  for (std::string name; std::getline(list, name, ';');) names.push_back(name);
  TOrvIndexDef def;
  def.SetName("BY_" + fields);
  def.AssignByNames(names, std::vector<std::string>(names.size()),
                    std::vector<std::string>(names.size()));
  def.SetUnique(unique);
  TTestCursor builder(*this, 0);
  const int32_t indexID = Indexes().CreateIndex(&builder, def);
  Apply(0);
  return indexID;
}

int32_t TTestSearchTable::Reads() const { return Records().Reads; }
void TTestSearchTable::ResetReads() { Records().Reads = 0; }

int64_t TTestSearchTable::GetRecordBitmapSize(int32_t) { return Records().GetRecordCount(); }
int64_t TTestSearchTable::GetBitmapRecNoByRecordID(const TOrvPageItemID& recordID) {
  return recordID.PageNo;
}
TOrvPageItemID TTestSearchTable::GetRecordIDByBitmapRecNo(int64_t bitmapRecNo) {
  return {static_cast<int32_t>(bitmapRecNo), 0};
}
void TTestSearchTable::InternalSetRecNo(TOrvCursor& cursor, int64_t recNo) {
  const int64_t slot = Records().RecNoToRecordID(recNo);
  if (slot >= 0) cursor.CurrentRecordID = {static_cast<int32_t>(slot), 0};
}
int64_t TTestSearchTable::InternalGetRecNo(TOrvCursor& cursor) {
  return Records().RecordIDToRecNo(cursor.CurrentRecordID.PageNo);
}
int64_t TTestSearchTable::InternalGetRecordCount(TOrvCursor&) { return Records().GetRecordCount(); }

class TTestDataSet::THandle : public TTestCursor {
public:
  explicit THandle(TTestSearchTable& table) : TTestCursor(table, 0) {
    FBookmarkOffset = table.RecordSize();
    SetRecordBufferSize(table.RecordSize() + TOrvPageItemID::StoredSize);
  }
};

TTestDataSet::TTestDataSet(TTestSearchTable& table) : FHandle(std::make_unique<THandle>(table)) {}
TTestDataSet::~TTestDataSet() = default;
TOrvCursor& TTestDataSet::GetHandle() { return *FHandle; }

bool TTestDataSet::FilterRecord(const void* recordBuffer, void* dataset) {
  return static_cast<TTestDataSet*>(dataset)->Filter(static_cast<const uint8_t*>(recordBuffer));
}

TTestSearchCursor::TTestSearchCursor(TTestSearchTable& table, int32_t sessionID)
    : TTestCursor(table, sessionID), FBitmap(&table) {
  SetRecordBitmap(&FBitmap);
  SetKeyBufferSize(table.RecordSize());
  FKeyBuffer = AllocateRecordBuffer();
}

TTestSearchCursor::~TTestSearchCursor() { FreeRecordBuffer(FKeyBuffer); }

void TTestSearchCursor::SetKeyN(int32_t n, int32_t keyFieldCount) {
  const TOrvFieldDef& field = *FFieldDefs.GetFieldDefByName("N");
  std::memset(FKeyBuffer, 0, FKeyBufferSize);
  for (int32_t i = 0; i < FFieldDefs.GetCount(); ++i) SetNullFlag(true, i, FKeyBuffer);
  SetNullFlag(false, FFieldDefs.GetDefNumberByName("N"), FKeyBuffer);
  std::memcpy(FKeyBuffer + field.GetMemoryOffset(), &n, sizeof n);
  FKeyFieldCount = keyFieldCount;
}

void TTestSearchCursor::SetFilter(const std::string& text) {
  SetFilterExpression(nullptr);
  FFilter.reset();
  DisableRecordBitmap();
  if (text.empty()) return;
  FFilter = std::make_unique<TOrvExpression>();
  FFilter->ParseForFilter(FFieldDefs, text, false, false);
  FFilter->AssignCursorBuffer(FCurrentRecordBuffer, false);
  SetFilterExpression(FFilter.get());
}

std::string TTestSearchCursor::GetName() const {
  const TOrvFieldDef& field = *FFieldDefs.GetFieldDefByName("NAME");
  return reinterpret_cast<const char*>(FCurrentRecordBuffer + field.GetMemoryOffset());
}

void TTestSearchCursor::Stand(const TOrvPageItemID& recordID) {
  Edit(recordID);
  FirstPosition = false;
  LastPosition = false;
}

}  // namespace orv::testing
