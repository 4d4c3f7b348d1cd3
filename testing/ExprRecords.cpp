#include "testing/ExprRecords.h"

#include <algorithm>
#include <cstring>

#include "engine/foundations/OrvContainers.h"

namespace orv::testing {

void TExprTable::AddField(const std::string& name, TOrvAdvancedFieldType type, int32_t size) {
  TOrvFieldDef* field = FFieldDefs.AddCreated();
  field->SetName(name);
  field->SetObjectID(FFieldDefs.GetCount());
  field->SetFieldDefDataType(type, size);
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
  std::fill_n(data, field.GetMemoryDataSize(), uint8_t{0});
  if (value.GetIsNull()) {
    SetNullFlag(true, fieldNo, record.data());
    return;
  }
  TOrvVariant cast;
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

void AddIndexDef(TOrvIndexDefs& indexes, int32_t id, const std::vector<std::string>& names,
                 const std::vector<std::string>& order, const std::vector<std::string>& caseRule) {
  TOrvIndexDef* index = indexes.AddCreated();
  index->SetName("I" + std::to_string(id));
  index->SetObjectID(id);
  index->AssignByNames(names, order, caseRule);
}

}  // namespace orv::testing
