/*
 * Builds script text bottom up: small helpers turn one name, literal, column or index into dialect
 * text, and StructureText and DataText join those pieces into statements. TableSqlScript quotes
 * the table name once and appends the parts the options ask for. Column defaults, bounds and
 * record values all pass through ValueText, so a value is spelled the same way in CREATE TABLE and
 * in INSERT. Text stays UTF-8 throughout; SqlScriptToAnsi is a separate last pass that the caller
 * runs over the finished script.
 */
#include "engine/components/OrvSqlScript.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/components/OrvAdvFieldDefs.h"
#include "engine/components/OrvAdvIndexDefs.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvProtection.h"
#include "engine/sql/OrvReservedWords.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/data/VariantConvert.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/DateTime.h"

namespace orv {

namespace {

// A plain char pointer, so a literal placed before it must first be wrapped in std::string; two
// pointers cannot be added.
constexpr const char* LineEnd = "\r\n";

// Doubles each inner quote, so D'Amico becomes 'D''Amico'. Going byte by byte is sound for UTF-8,
// because the quote's byte value does not occur inside a multi-byte character.
std::string Quoted(const std::string& text) {
  std::string result = "'";
  for (char c : text) {
    result += c;
    if (c == '\'') result += '\'';
  }
  return result + "'";
}

// A name as the scanner reads it back: bare unless it holds a blank or a "-" or is a reserved
// word.
std::string NameText(const std::string& name) {
  const bool bare = name.find_first_of(" -") == std::string::npos && FindReservedWord(name) < 0;
  return bare ? name : Quoted(name);
}

// The range tests here and below depend on the declaration order of TOrvAdvancedFieldType; a type
// inserted between the two ends joins the group.
bool IsTextType(TOrvAdvancedFieldType type) {
  return (type >= aftChar && type <= aftWideString) || type == aftGuid || type == aftMemo;
}

bool IsSizedType(TOrvAdvancedFieldType type) {
  return (type >= aftChar && type <= aftWideString) || type == aftBytes || type == aftVarBytes;
}

bool IsBlobType(TOrvAdvancedFieldType type) { return type >= aftBlob && type <= aftWideMemo; }

// to_chars without a precision gives the fewest digits that read back to the same value of type
// Real, and it ignores the locale. Large values may come out with an exponent: 1000000 gives
// 1e+06.
template <typename Real>
std::string ShortestText(Real value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Value counts ten-thousandths, so -125 is written as -0.0125. The sign is printed separately
// because the whole part, 125 / 10000 = 0, could not carry it. Negating in unsigned arithmetic
// keeps the lowest int64 value from overflowing.
std::string CurrencyText(Currency amount) {
  const uint64_t magnitude = amount.Value < 0 ? 0 - static_cast<uint64_t>(amount.Value)
                                              : static_cast<uint64_t>(amount.Value);
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%s%llu.%04llu", amount.Value < 0 ? "-" : "",
                static_cast<unsigned long long>(magnitude / 10000),
                static_cast<unsigned long long>(magnitude % 10000));
  return buffer;
}

// The format must take exactly the parts the flags select: six integers for both, three for one.
// Milliseconds are decoded but not written, so 07:05:09.600 becomes 07:05:09.
std::string DateTimeText(const char* format, TDateTime value, bool withDate, bool withTime) {
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, msec = 0;
  if (withDate) DecodeDate(value, year, month, day);
  if (withTime) DecodeTime(value, hour, minute, second, msec);
  char buffer[64];
  if (withDate && withTime)
    std::snprintf(buffer, sizeof buffer, format, year, month, day, hour, minute, second);
  else if (withDate)
    std::snprintf(buffer, sizeof buffer, format, year, month, day);
  else
    std::snprintf(buffer, sizeof buffer, format, hour, minute, second);
  return buffer;
}

// The bytes a byte or BLOB value holds: wide text as its UTF-16 code units, anything else as
// its ANSI bytes.
std::string ValueBytes(const TVariant& value) {
  if (value.VarType() == varOleStr || value.VarType() == varUString) {
    const std::u16string& wide = value.AsWideString();
    std::string bytes;
    // Low byte first: U+20AC gives the bytes AC 20.
    for (char16_t unit : wide) {
      bytes += static_cast<char>(unit & 0xFF);
      bytes += static_cast<char>(unit >> 8);
    }
    return bytes;
  }
  return VarToAnsi(value).bytes();
}

// A value of a column of the type as a literal of the dialect.
std::string ValueText(TOrvAdvancedFieldType type, const TVariant& value) {
  // NULL is settled before the type is looked at, so the conversions below get only real values.
  if (value.IsNull() || value.IsEmpty()) return "NULL";
  // Tested ahead of the BLOB branch, so a memo is written as readable quoted text and not as
  // Base64.
  if (IsTextType(type)) return Quoted(VarToUtf8(value));
  switch (type) {
    case aftSingle:
      // Narrowing to float first matters: 0.1f held as a double would print as 0.10000000149011612
      // instead of 0.1.
      return ShortestText(static_cast<float>(VarToDouble(value)));
    case aftDouble:
    case aftExtended:
      return ShortestText(VarToDouble(value));
    case aftCurrency:
      return CurrencyText(VarToCurrency(value));
    case aftBoolean:
      return VarToBoolean(value) ? "True" : "False";
    case aftDate:
      return DateTimeText("'%.4d-%.2d-%.2d'", VarToDateTime(value), true, false);
    case aftTime:
      return DateTimeText("ToDate('%.2d:%.2d:%.2d','HH24:NN:SS')", VarToDateTime(value), false,
                          true);
    case aftDateTime:
    case aftTimeStamp:
      return DateTimeText("'%.4d-%.2d-%.2d %.2d:%.2d:%.2d'", VarToDateTime(value), true, true);
    default:
      break;
  }
  if (IsBlobType(type) || type == aftBytes || type == aftVarBytes) {
    const std::string bytes = ValueBytes(value);
    // The bytes 00 01 FF become MimeToBin('AAH/'). Base64 text contains no quote, so nothing needs
    // doubling here.
    return "MimeToBin('" +
           StringFormat_MIME64.StrTo(bytes.data(), static_cast<int32_t>(bytes.size())).bytes() +
           "')";
  }
  // Types not handled above are written as whole numbers, through int64 so that large values keep
  // every digit.
  return std::to_string(VarToInt64(value));
}

// Splits at semicolons and drops empty pieces: "A;;B" gives A and B, and "" gives no names. A
// missing separator is clamped to the list's length, which makes the last piece end there and then
// stops the loop.
std::vector<std::string> SplitNames(const std::string& list) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t end = std::min(list.find(';', start), list.size());
    if (end > start) names.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return names;
}

// Compares whole names without regard to ASCII case, so "nome" matches NOME while ID is not found
// in "IDX".
bool ContainsName(const std::string& list, const std::string& name) {
  for (const std::string& listed : SplitNames(list))
    if (SameAsciiText(listed, name)) return true;
  return false;
}

const char* CompressionName(TCompressionAlgorithm algorithm) {
  switch (algorithm) {
    case caZLIB:
      return "ZLIB";
    case caBZIP:
      return "BZIP";
    case caPPM:
      return "PPM";
    default:
      return "NONE";
  }
}

std::string ColumnText(const TOrvAdvFieldDef& def, bool blobSettings) {
  const TOrvAdvancedFieldType type = def.GetDataType();
  std::string text = "  " + NameText(def.GetName());
  // A string column is spelled VARCHAR here instead of taking its name from AdvancedFieldTypeName.
  text += type == aftString ? " VARCHAR" : " " + AdvancedFieldTypeName(type);
  if (IsSizedType(type)) text += "(" + std::to_string(def.GetSize()) + ")";
  if (blobSettings && IsBlobType(type)) {
    text += " BLOBBlockSize " + std::to_string(def.GetBLOBBlockSize()) +
            " BLOBCompressionAlgorithm " + CompressionName(def.GetBLOBCompressionAlgorithm()) +
            " BLOBCompressionMode " + std::to_string(def.GetBLOBCompressionMode());
  }
  // A default or bound that is NULL counts as not set and gets no clause.
  if (!def.GetDefaultValue().IsNull())
    text += " DEFAULT " + ValueText(type, def.GetDefaultValue().GetAsVariant());
  if (def.GetRequired()) text += " NOT NULL";
  if (!def.GetMinValue().IsNull())
    text += " MINVALUE " + ValueText(type, def.GetMinValue().GetAsVariant());
  if (!def.GetMaxValue().IsNull())
    text += " MAXVALUE " + ValueText(type, def.GetMaxValue().GetAsVariant());
  return text;
}

std::string IndexText(const TOrvAdvIndexDef& def) {
  // Primary is tested first, so an index carrying both option bits is written as PRIMARY KEY.
  std::string text = (def.GetOptions() & ixPrimary)  ? "  PRIMARY KEY"
                     : (def.GetOptions() & ixUnique) ? "  UNIQUE INDEX"
                                                     : "  INDEX";
  if (!def.GetName().empty()) text += " " + NameText(def.GetName());
  text += " (";
  const std::vector<std::string> columns = SplitNames(def.GetFields());
  for (size_t i = 0; i < columns.size(); ++i) {
    if (i > 0) text += ", ";
    text += NameText(columns[i]);
    // The descending and case-insensitive columns are separate name lists in the definition; each
    // indexed column is looked up in both and may get DESC, NOCASE or both, in that order.
    if (ContainsName(def.GetDescFields(), columns[i])) text += " DESC";
    if (ContainsName(def.GetCaseInsFields(), columns[i])) text += " NOCASE";
  }
  return text + ")";
}

std::string StructureText(const std::string& table, const TOrvAdvFieldDefs& fieldDefs,
                          const TOrvAdvIndexDefs& indexDefs,
                          const TOrvExportToSqlOptions& options) {
  std::string text;
  if (options.GetAddDropTable()) text += "DROP TABLE " + table + ";" + LineEnd;
  text += "CREATE TABLE " + table + " (" + LineEnd;
  for (int i = 0; i < fieldDefs.GetCount(); ++i) {
    if (i > 0) text += std::string(",") + LineEnd;
    text += ColumnText(*fieldDefs.GetDef(i), options.GetBlobSettings());
  }
  // Indexes follow the columns inside the same parentheses, so each one is preceded by a
  // separator, the first included.
  for (int i = 0; i < indexDefs.GetCount(); ++i)
    text += std::string(", ") + LineEnd + IndexText(*indexDefs.GetDef(i));
  return text + LineEnd + ");" + LineEnd;
}

std::string DataText(const std::string& table, const TOrvAdvFieldDefs& fieldDefs,
                     const TOrvExportToSqlOptions& options, TDataSet& records) {
  // The part before the values is the same for every record and is built once.
  std::string head = "INSERT INTO " + table + " ";
  if (options.GetFieldNamesInInserts()) {
    head += "(";
    for (int i = 0; i < fieldDefs.GetCount(); ++i)
      head += (i > 0 ? ", " : "") + NameText(fieldDefs.GetDef(i)->GetName());
    head += ") ";
  }
  head += "values (";
  // Fields are looked up once, before the loop, and kept in the order of fieldDefs, so index i
  // means the same column in both.
  std::vector<TField*> fields;
  for (int i = 0; i < fieldDefs.GetCount(); ++i)
    fields.push_back(records.FieldByName(fieldDefs.GetDef(i)->GetName()));
  std::string text;
  // Rewinds the dataset and leaves it at its end; the caller's position is not restored.
  for (records.First(); !records.Eof(); records.Next()) {
    text += head;
    for (int i = 0; i < fieldDefs.GetCount(); ++i) {
      if (i > 0) text += ", ";
      text += ValueText(fieldDefs.GetDef(i)->GetDataType(), fields[static_cast<size_t>(i)]->AsVariant());
    }
    text += std::string(");") + LineEnd;
  }
  return text;
}

}  // namespace

std::string TableSqlScript(const std::string& tableName, const TOrvAdvFieldDefs& fieldDefs,
                           const TOrvAdvIndexDefs& indexDefs,
                           const TOrvExportToSqlOptions& options, TDataSet& records) {
  const std::string table = NameText(tableName);
  std::string script;
  if (options.GetStructure()) script += StructureText(table, fieldDefs, indexDefs, options);
  if (options.GetData()) script += DataText(table, fieldDefs, options, records);
  // The extra line end leaves a blank line after the table; with both structure and data off it is
  // the whole result.
  return script + LineEnd;
}

AnsiString SqlScriptToAnsi(const std::string& script, const std::string& tableName) {
  const std::u16string wide = Utf8ToWide(script);
  for (size_t i = 0; i < wide.size(); ++i) {
    char32_t code = wide[i];
    const bool pair = code >= 0xD800 && code < 0xDC00 && i + 1 < wide.size();
    // Joins a surrogate pair into one code point for the message: D83D DE00 gives 0x10000 + 0xF400
    // + 0x200 = 0x1F600.
    if (pair) code = 0x10000 + ((code - 0xD800) << 10) + (wide[i + 1] - 0xDC00);
    const std::u16string one = wide.substr(i, pair ? 2 : 1);
    // A character passes only if it survives the trip to ANSI and back; a substitute would come
    // back different.
    if (AnsiToWide(WideToAnsi(one)) != one) {
      throw EOrvException(20530, "Character U+%.4X in table '%s' has no ANSI form",
                          {static_cast<int32_t>(code), tableName});
    }
    // The second half of the pair was checked together with the first.
    if (pair) ++i;
  }
  return WideToAnsi(wide);
}

}  // namespace orv
