#include "engine/sql/OrvAssignVariantToField.h"

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/foundations/OrvDateConvert.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvVariant.h"
#include "platform/data/Field.h"
#include "platform/os/AnsiString.h"
#include "platform/os/DateTime.h"

namespace orv {
namespace {

// The engine's own forms of a text for a field of the type: "YYYY-MM-DD" or "YYYY-MM-DD
// HH:MM:SS" for a date, "HH:MM:SS" or the date-time form for a time, any of them for a
// date-time (a table's SQL script writes its values so).
template <typename Text>
bool TryParseEngineForm(const Text& text, TFieldType type, TDateTime& value) {
  switch (type) {
    case ftDate: return TryParseDate(text, value) || TryParseDateTime(text, value);
    case ftTime: return TryParseTime(text, value) || TryParseDateTime(text, value);
    default:
      return TryParseDateTime(text, value) || TryParseDate(text, value) ||
             TryParseTime(text, value);
  }
}

// The date-time a value gives a field of the type.
TDateTime DateTimeOf(const TOrvVariant& value, TFieldType type) {
  if (value.IsStringDataType()) {
    TDateTime parsed = 0;
    std::string text;
    if (value.IsWideStringDataType()) {
      const std::u16string wide = value.GetAsWideString();
      if (TryParseEngineForm(std::u16string_view(wide), type, parsed)) return parsed;
      text = WideToUtf8(wide);
    } else {
      const AnsiString ansi = value.GetAsAnsiString();
      if (TryParseEngineForm(ansi, type, parsed)) return parsed;
      text = AnsiToUtf8(ansi);
    }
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

// The value's data bytes as they stand.
AnsiString BytesOf(const TOrvVariant& value) {
  return AnsiString(static_cast<const char*>(value.GetPData()),
                    static_cast<size_t>(value.GetDataSize()));
}

// Data bytes as a wide text's UTF-16 LE form (a last odd byte is dropped).
std::u16string WideTextOfBytes(const TOrvVariant& value) {
  const auto* bytes = static_cast<const uint8_t*>(value.GetPData());
  std::u16string text;
  for (int32_t i = 0; i + 1 < value.GetDataSize(); i += 2) {
    text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  }
  return text;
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
    case ftWideMemo:
      if (value->IsWideStringDataType()) {
        field.SetAsWideString(value->GetAsWideString());
      } else if (value->IsStringDataType()) {
        field.SetAsAnsiString(value->GetAsAnsiString());
      } else if (field.DataType() == ftWideMemo) {
        field.SetAsWideString(WideTextOfBytes(*value));
      } else {
        field.SetAsAnsiString(BytesOf(*value));
      }
      return;
    case ftBytes:
    case ftVarBytes:
      // Bytes are bytes: read as a text they would end at their first zero.
      if (value->IsStringDataType()) {
        field.SetAsVariant(value->GetAsVariant());
      } else {
        field.SetAsAnsiString(BytesOf(*value));
      }
      return;
    default:
      field.SetAsVariant(value->GetAsVariant());
  }
}

}  // namespace orv
