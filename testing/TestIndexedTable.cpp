/*
 * Builds records as raw byte buffers laid out by the field definitions and hands them back by
 * record id. Fields are added first, because the size of a new record and the offsets the setters
 * write to come from the definitions as they stand at that moment. A record starts in NewRecord,
 * is filled by the setters, and can be read only after Store has copied it into the map.
 */
#include "testing/TestIndexedTable.h"

#include <cstring>

#include "engine/foundations/OrvContainers.h"

namespace orv::testing {

void TTestIndexedTable::AddField(const std::string& name, TOrvBaseFieldType type, int32_t size) {
  TOrvFieldDef* field = FFieldManager.GetFieldDefs().AddCreated();
  field->SetName(name);
  field->SetFieldDefDataType(type, size);
  FFieldManager.RecalcFieldOffsets();
}

std::vector<uint8_t> TTestIndexedTable::NewRecord() const {
  std::vector<uint8_t> record(GetIndexRecordSize());
  for (int32_t i = 0; i < FFieldManager.GetFieldDefs().GetCount(); ++i)
    SetNullFlag(true, i, record.data());
  return record;
}

// Clears the NULL flag and zeroes the field's whole data before giving its address, so a setter
// copies only its own bytes: "AB" written over "ABCD" leaves no "CD" behind. The value must fit
// the field.
uint8_t* TTestIndexedTable::FieldData(std::vector<uint8_t>& record,
                                      const std::string& field) const {
  const TOrvFieldDefs& defs = FFieldManager.GetFieldDefs();
  const int32_t fieldNo = defs.GetDefNumberByName(field);
  SetNullFlag(false, fieldNo, record.data());
  uint8_t* data = record.data() + defs.GetDef(fieldNo)->GetMemoryOffset();
  std::memset(data, 0, defs.GetDef(fieldNo)->GetMemoryDataSize());
  return data;
}

void TTestIndexedTable::SetInt(std::vector<uint8_t>& record, const std::string& field,
                               int32_t value) const {
  std::memcpy(FieldData(record, field), &value, sizeof value);
}

void TTestIndexedTable::SetText(std::vector<uint8_t>& record, const std::string& field,
                                const std::string& value) const {
  std::memcpy(FieldData(record, field), value.data(), value.size());
}

void TTestIndexedTable::SetWideText(std::vector<uint8_t>& record, const std::string& field,
                                    const std::u16string& value) const {
  std::memcpy(FieldData(record, field), value.data(), value.size() * 2);
}

void TTestIndexedTable::SetNull(std::vector<uint8_t>& record, const std::string& field) const {
  const TOrvFieldDefs& defs = FFieldManager.GetFieldDefs();
  SetNullFlag(true, defs.GetDefNumberByName(field), record.data());
}

void TTestIndexedTable::Store(const TOrvPageItemID& recordID,
                              const std::vector<uint8_t>& record) {
  // The key packs page and item into one number: page 2, item 3 gives 2 * 65536 + 3 = 131075.
  FRecords[IdKey(recordID)] = record;
}

void TTestIndexedTable::Remove(const TOrvPageItemID& recordID) { FRecords.erase(IdKey(recordID)); }

int32_t TTestIndexedTable::GetIndexRecordSize() const {
  return FFieldManager.GetFieldDefs().GetMemoryRecordBufferSize();
}

bool TTestIndexedTable::ReadIndexRecord(int32_t, const TOrvPageItemID& recordID,
                                        uint8_t* buffer) {
  // Counted before the lookup, so a miss counts too and leaves the buffer untouched.
  ++Reads;
  const auto found = FRecords.find(IdKey(recordID));
  if (found == FRecords.end()) return false;
  std::memcpy(buffer, found->second.data(), found->second.size());
  return true;
}

}  // namespace orv::testing
