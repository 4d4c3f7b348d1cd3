// A test dataset with one field of each native kind, open and inserting a record, so that field
// tests read and write values without a table around them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "testing/MemoryDataSet.h"

namespace orv::testing {

class TFieldBench {
public:
  TFieldBench() {
    TFieldDefs& defs = Data.FieldDefs();
    defs.Add("S", ftString, 5);
    defs.Add("FC", ftFixedChar, 3);
    defs.Add("G", ftGuid, 38);
    defs.Add("W", ftWideString, 3);
    defs.Add("SI", ftSmallint);
    defs.Add("I", ftInteger);
    defs.Add("AI", ftAutoInc);
    defs.Add("WO", ftWord);
    defs.Add("L", ftLargeint);
    defs.Add("F", ftFloat);
    defs.Add("C", ftCurrency);
    defs.Add("B", ftBoolean);
    defs.Add("D", ftDate);
    defs.Add("T", ftTime);
    defs.Add("DT", ftDateTime);
    defs.Add("TS", ftTimeStamp);
    defs.Add("BY", ftBytes, 4);
    defs.Add("VB", ftVarBytes, 4);
    Data.Open();
    Data.Append();
  }

  TField& Field(const std::string& name) { return *Data.FieldByName(name); }
  // The field's native bytes; empty for NULL.
  std::vector<uint8_t> Native(const std::string& name) {
    TField& field = Field(name);
    std::vector<uint8_t> bytes(static_cast<size_t>(field.DataSize()));
    if (!field.GetData(bytes.data())) bytes.clear();
    return bytes;
  }

  TMemoryDataSet Data;
};

}  // namespace orv::testing
