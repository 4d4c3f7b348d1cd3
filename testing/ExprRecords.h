// A table of field definitions and records in memory form for tests of expressions bound to
// record buffers: columns by name and type, records that start with every field NULL, and values
// written as a cursor writes them (cast to the field's base type); and index definitions by name.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundations/OrvVariant.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "testing/TableDefinitions.h"

namespace orv::testing {

using TRecord = std::vector<uint8_t>;

class TExprTable {
public:
  // Adds a column; call Ready after the last one.
  void AddField(const std::string& name, TOrvAdvancedFieldType type, int32_t size = 0);
  void Ready() { FFieldDefs.RecalcFieldOffsets(); }
  const TOrvFieldDefs& Fields() const { return FFieldDefs; }

  // A record with every field NULL.
  TRecord NewRecord() const;
  // Writes value (NULL: sets the null flag) into the named field.
  void Set(TRecord& record, const std::string& name, const TOrvVariant& value) const;
  void SetInteger(TRecord& record, const std::string& name, int32_t value) const;
  void SetText(TRecord& record, const std::string& name, const std::string& value) const;

private:
  TOrvFieldDefs FFieldDefs;
};

}  // namespace orv::testing
