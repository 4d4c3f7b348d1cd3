/*
 * Encodes records by the field definitions and keeps them in a memory record manager that counts
 * reads. The manager is made on first use with the record size of that moment and keeps that size,
 * so the fields must be complete by then. Add and Remove go straight to the manager and do no
 * index work, so a test keeps its own indexes in step.
 */
#include "testing/TestTableData.h"

#include <cstring>

#include "engine/foundations/OrvContainers.h"
#include "testing/RecordFields.h"
#include "testing/TableDefinitions.h"

namespace orv::testing {

class TTestTableData::TCountingRecordManager : public TOrvMemoryRecordManager {
public:
  explicit TCountingRecordManager(int32_t recordBufferSize)
      : TOrvMemoryRecordManager(recordBufferSize, 16) {}

  void GetRecordBuffer(int32_t sessionID, TOrvNavigationInfo& navigationInfo) override {
    ++Reads;
    TOrvMemoryRecordManager::GetRecordBuffer(sessionID, navigationInfo);
  }

  int32_t Reads = 0;
};

TTestTableData::TTestTableData() : TOrvTableData(nullptr) {
  FFieldManager = std::make_unique<TOrvBaseFieldManager>(this);
}

void TTestTableData::AddField(const std::string& name, TOrvBaseFieldType type, int32_t size) {
  // Qualified because the member AddField would otherwise hide the helper of the same name.
  testing::AddField(FFieldManager->GetFieldDefs(), name, type, size);
  FFieldManager->RecalcFieldOffsets();
}

std::vector<uint8_t> TTestTableData::NewRecord() const {
  const TOrvFieldDefs& defs = FFieldManager->GetFieldDefs();
  std::vector<uint8_t> record(defs.GetMemoryRecordBufferSize());
  for (int32_t i = 0; i < defs.GetCount(); ++i) SetNullFlag(true, i, record.data());
  return record;
}

void TTestTableData::SetInt(std::vector<uint8_t>& record, const std::string& field,
                            int32_t value) const {
  SetIntField(FFieldManager->GetFieldDefs(), record.data(), field, value);
}

void TTestTableData::SetText(std::vector<uint8_t>& record, const std::string& field,
                             const std::string& value) const {
  SetTextField(FFieldManager->GetFieldDefs(), record.data(), field, value);
}

void TTestTableData::SetWideText(std::vector<uint8_t>& record, const std::string& field,
                                 const std::u16string& value) const {
  // Copies two bytes per UTF-16 unit, so three units take six bytes; no terminator is written, and
  // the text must fit the field.
  std::memcpy(WritableField(FFieldManager->GetFieldDefs(), record.data(), field), value.data(),
              value.size() * 2);
}

TTestTableData::TCountingRecordManager& TTestTableData::Records() {
  if (!FRecordManager)
    FRecordManager = std::make_unique<TCountingRecordManager>(
        FFieldManager->GetFieldDefs().GetMemoryRecordBufferSize());
  return static_cast<TCountingRecordManager&>(*FRecordManager);
}

TOrvPageItemID TTestTableData::Add(const std::vector<uint8_t>& record) {
  TOrvPageItemID recordID;
  // A refused record throws, so a test cannot go on with an id that was never assigned.
  if (!Records().AddRecord(-2, record.data(), recordID))
    throw std::runtime_error("the test table cannot store a record");
  return recordID;
}

void TTestTableData::Remove(TOrvPageItemID recordID) { Records().DeleteRecord(-2, recordID); }

int32_t TTestTableData::GetReads() const {
  // Looks at the pointer instead of calling Records(), which would create the manager and fix the
  // record size; before that, the answer is 0.
  return FRecordManager ? static_cast<const TCountingRecordManager&>(*FRecordManager).Reads : 0;
}

// Creates the manager if there is none yet, so it too belongs after the last AddField.
void TTestTableData::SetReads(int32_t value) { Records().Reads = value; }

}  // namespace orv::testing
