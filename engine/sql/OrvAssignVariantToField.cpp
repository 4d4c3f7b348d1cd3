#include "engine/sql/OrvAssignVariantToField.h"

#include <string>

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvVariant.h"
#include "platform/data/Field.h"
#include "platform/os/AnsiString.h"
#include "platform/os/DateTime.h"

namespace orv {
namespace {

// The date-time a value gives a field of the type.
TDateTime DateTimeOf(const TOrvVariant& value, TFieldType type) {
  if (value.IsStringDataType()) {
    const std::string text = value.IsWideStringDataType()
                                 ? WideToUtf8(value.GetAsWideString())
                                 : AnsiToUtf8(value.GetAsAnsiString());
    switch (type) {
      case ftDate: return StrToDate(text);
      case ftTime: return StrToTime(text);
      default: return StrToDateTime(text);
    }
  }
  switch (type) {
    case ftDate: return value.GetAsTDate();
    case ftTime: return value.GetAsTTime();
    default: return value.GetAsTDateTime();
  }
}

}  // namespace

void AssignVariantToField(const TOrvVariant* value, TField& field) {
  if (!value) throw EOrvException(30359, "Value is Null");
  if (value->IsNull()) {
    field.Clear();
    return;
  }
  switch (field.DataType()) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
      field.SetAsLargeInt(value->GetAsInt64());
      return;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
      field.SetAsDateTime(DateTimeOf(*value, field.DataType()));
      return;
    case ftBlob:
    case ftGraphic:
    case ftMemo:
    case ftFmtMemo:
      if (value->IsWideStringDataType()) {
        field.SetAsWideString(value->GetAsWideString());
      } else if (value->IsStringDataType()) {
        field.SetAsAnsiString(value->GetAsAnsiString());
      } else {
        field.SetAsAnsiString(AnsiString(static_cast<const char*>(value->GetPData()),
                                         static_cast<size_t>(value->GetDataSize())));
      }
      return;
    default:
      field.SetAsVariant(value->GetAsVariant());
  }
}

}  // namespace orv
