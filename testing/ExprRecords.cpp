/*
 * Lays out records in memory from field definitions and writes typed values into them. Columns are
 * added first, then Ready computes the offsets that NewRecord and Set depend on. SetInteger and
 * SetText wrap their value in a variant and pass it to Set, which keeps data bytes and null flag
 * in step.
 */
#include "testing/ExprRecords.h"

#include <algorithm>
#include <cstring>

#include "engine/foundations/OrvContainers.h"
#include "testing/TableDefinitions.h"

namespace orv::testing {

void TExprTable::AddField(const std::string& name, TOrvAdvancedFieldType type, int32_t size) {
  testing::AddField(FFieldDefs, name, type, size).SetObjectID(FFieldDefs.GetCount());
}

TRecord TExprTable::NewRecord() const {
  TRecord record(FFieldDefs.GetMemoryRecordBufferSize());
  std::memset(record.data(), 0xFF, NullBitmapSize(FFieldDefs.GetCount()));
  return record;
}

void TExprTable::Set(TRecord& record, const std::string& name, const TOrvVariant& value) const {
  const int32_t fieldNo = FFieldDefs.GetDefNumberByName(name);
  const TOrvFieldDef& field = *FFieldDefs.GetDef(fieldNo);
  uint8_t* data = record.data() + field.GetMemoryOffset();
  // Clears the previous value first, so that a NULL leaves none of its bytes behind.
  std::fill_n(data, field.GetMemoryDataSize(), uint8_t{0});
  if (value.GetIsNull()) {
    SetNullFlag(true, fieldNo, record.data());
    return;
  }
  TOrvVariant cast;
  // The cast works on a copy, as the caller's value is const.
  cast.Assign(value, true);
  cast.Cast(field.GetBaseFieldType());
  cast.CopyDataToAddress(data, field.GetMemoryDataSize());
  SetNullFlag(false, fieldNo, record.data());
}

void TExprTable::SetInteger(TRecord& record, const std::string& name, int32_t value) const {
  TOrvVariant v(bftSignedInt32);
  v.SetAsInteger(value);
  Set(record, name, v);
}

void TExprTable::SetText(TRecord& record, const std::string& name,
                         const std::string& value) const {
  TOrvVariant v(bftVarchar);
  v.SetAsAnsiString(Utf8ToAnsi(value));
  Set(record, name, v);
}

}  // namespace orv::testing
