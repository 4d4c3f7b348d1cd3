// Field values of memory record buffers by field name, for tests. A field written becomes
// non-NULL and is zero-filled before the value goes in.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

#include "engine/foundations/OrvContainers.h"
#include "engine/storage/OrvFieldDefs.h"

namespace orv::testing {

inline uint8_t* WritableField(const TOrvFieldDefs& fields, uint8_t* record,
                              const std::string& field) {
  const int32_t fieldNo = fields.GetDefNumberByName(field);
  SetNullFlag(false, fieldNo, record);
  uint8_t* data = record + fields.GetDef(fieldNo)->GetMemoryOffset();
  std::memset(data, 0, fields.GetDef(fieldNo)->GetMemoryDataSize());
  return data;
}

inline void SetIntField(const TOrvFieldDefs& fields, uint8_t* record, const std::string& field,
                        int32_t value) {
  std::memcpy(WritableField(fields, record, field), &value, sizeof value);
}

inline void SetTextField(const TOrvFieldDefs& fields, uint8_t* record, const std::string& field,
                         const std::string& value) {
  std::memcpy(WritableField(fields, record, field), value.data(), value.size());
}

inline int32_t GetIntField(const TOrvFieldDefs& fields, const uint8_t* record,
                           const std::string& field) {
  int32_t value = 0;
  std::memcpy(&value, record + fields.GetFieldDefByName(field)->GetMemoryOffset(), sizeof value);
  return value;
}

}  // namespace orv::testing
