/*
 * Looks up a type's name in a table indexed by the enum's ordinal.
 */
#include "platform/data/FieldTypeName.h"

#include <array>

namespace orv {

const char* FieldTypeName(TFieldType type) {
  // The entries must stay in the order of TFieldType: ftWideString is 24 and finds the entry at
  // index 24. A type added after ftSingle needs the array bound moved and a name appended, or it
  // falls to the check below.
  static constexpr std::array<const char*, ftSingle + 1> names = {
      "Unknown",   "String",     "SmallInt",       "Integer",   "Word",
      "Boolean",   "Float",      "Currency",       "BCD",       "Date",
      "Time",      "DateTime",   "Bytes",          "VarBytes",  "AutoInc",
      "Blob",      "Memo",       "Graphic",        "FmtMemo",   "ParadoxOle",
      "dBaseOle",  "TypedBinary", "Cursor",        "FixedChar", "WideString",
      "Largeint",  "ADT",        "Array",          "Reference", "DataSet",
      "OraBlob",   "OraClob",    "Variant",        "Interface", "IDispatch",
      "Guid",      "TimeStamp",  "FMTBcd",         "FixedWideChar", "WideMemo",
      "OraTimeStamp", "OraInterval", "LongWord",   "Shortint",  "Byte",
      "Extended",  "Connection", "Params",         "Stream",    "TimeStampOffset",
      "Object",    "Single"};
  // The enum is stored in a byte, so a cast number from 52 to 255 can arrive here; it gets
  // "Unknown" instead of a read past the table.
  return type < names.size() ? names[type] : "Unknown";
}

}  // namespace orv
