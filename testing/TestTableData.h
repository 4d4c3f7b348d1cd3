// A table data for tests of indexes: real field definitions in a field manager and records in a
// memory record manager, which counts the records read from it. Fields are added first; the
// record manager is made with the first record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/storage/OrvMemoryRecordManager.h"
#include "engine/storage/OrvTableData.h"

namespace orv::testing {

class TTestTableData : public TOrvTableData {
public:
  TTestTableData();

  // Appends a field (its offsets are recalculated); only before the first record.
  void AddField(const std::string& name, TOrvBaseFieldType type, int32_t size = 0);
  // A zero-filled record of the table with every field NULL.
  std::vector<uint8_t> NewRecord() const;
  void SetInt(std::vector<uint8_t>& record, const std::string& field, int32_t value) const;
  void SetText(std::vector<uint8_t>& record, const std::string& field,
               const std::string& value) const;
  void SetWideText(std::vector<uint8_t>& record, const std::string& field,
                   const std::u16string& value) const;

  // Stores a record and answers its id.
  TOrvPageItemID Add(const std::vector<uint8_t>& record);
  void Remove(TOrvPageItemID recordID);
  // Records read since the count was last set.
  int32_t GetReads() const;
  void SetReads(int32_t value);

private:
  class TCountingRecordManager;

  TCountingRecordManager& Records();
};

}  // namespace orv::testing
