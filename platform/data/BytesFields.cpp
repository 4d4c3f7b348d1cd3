/*
 * Moves a fixed-width byte value between the record buffer and an AnsiString, through which the
 * variant accessors pass as well.
 */
#include "platform/data/BytesFields.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/data/VariantConvert.h"

namespace orv {

AnsiString TBytesField::GetAsAnsiString() const {
  std::string bytes(static_cast<size_t>(DataSize()), '\0');
  // NULL reads as an empty string, not as Size zero bytes.
  if (!GetData(bytes.data())) return AnsiString();
  return AnsiString(std::move(bytes));
}

void TBytesField::SetAsAnsiStringValue(const AnsiString& value) {
  // SetData is given no length, so the buffer spans the full DataSize: with 16, "abc" is stored as
  // 3 bytes and 13 zeros.
  std::vector<char> bytes(static_cast<size_t>(DataSize()), '\0');
  std::memcpy(bytes.data(), value.data(), std::min(value.size(), bytes.size()));
  SetData(bytes.data());
}

TVariant TBytesField::GetAsVariant() const {
  if (IsNull()) return TVariant::Null();
  return TVariant::FromString(GetAsAnsiString());
}

void TBytesField::SetVarValue(const TVariant& value) {
  if (!ClearedBy(value)) SetAsAnsiStringValue(VarToAnsi(value));
}

}  // namespace orv
