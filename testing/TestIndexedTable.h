// A table for tests of record keys: real field definitions in a field manager and records kept in
// memory by record id, with a count of the records read for full keys.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/storage/OrvBTreeKeyRef.h"
#include "engine/storage/OrvFieldManager.h"

namespace orv::testing {

class TTestIndexedTable : public TOrvIndexedTable {
public:
  TTestIndexedTable() : FFieldManager(nullptr) {}

  // Appends a field (its offsets are recalculated).
  void AddField(const std::string& name, TOrvBaseFieldType type, int32_t size = 0);
  // A zero-filled record of the table with every field NULL.
  std::vector<uint8_t> NewRecord() const;
  void SetInt(std::vector<uint8_t>& record, const std::string& field, int32_t value) const;
  void SetText(std::vector<uint8_t>& record, const std::string& field,
               const std::string& value) const;
  void SetWideText(std::vector<uint8_t>& record, const std::string& field,
                   const std::u16string& value) const;
  void SetNull(std::vector<uint8_t>& record, const std::string& field) const;
  // Keeps a record under an id (replacing one kept before).
  void Store(const TOrvPageItemID& recordID, const std::vector<uint8_t>& record);
  void Remove(const TOrvPageItemID& recordID);

  TOrvBaseFieldManager* GetIndexFieldManager() const override {
    return const_cast<TOrvBaseFieldManager*>(&FFieldManager);
  }
  int32_t GetIndexRecordSize() const override;
  bool ReadIndexRecord(int32_t sessionID, const TOrvPageItemID& recordID,
                       uint8_t* buffer) override;

  int32_t Reads = 0;

private:
  uint8_t* FieldData(std::vector<uint8_t>& record, const std::string& field) const;
  static int64_t IdKey(const TOrvPageItemID& id) {
    return (int64_t{id.PageNo} << 16) | id.PageItemNo;
  }

  TOrvBaseFieldManager FFieldManager;
  std::map<int64_t, std::vector<uint8_t>> FRecords;
};

}  // namespace orv::testing
