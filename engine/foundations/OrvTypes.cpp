/*
 * Translates between four ways of naming a column type (SQL name, advanced type, base type and
 * data set field type) and classifies, sizes and copies values by type. The translations search
 * one constant table and take the first row that fits, so the order of rows decides wherever
 * several share a value. The classifiers mostly test ranges of enumerators and therefore depend on
 * the order in which the enumerations are declared. Value copies go into blocks taken from the
 * engine's memory manager and handed to the caller. A separate helper copies bytes between streams
 * in chunks.
 */
#include "engine/foundations/OrvTypes.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "platform/os/Exception.h"
#include "platform/os/Stream.h"

namespace orv {

// Row order is part of the behaviour. Searching by bftVarchar finds STRING before VARCHAR, and
// aftDouble gives ftFloat, as the first FLOAT row precedes the one with ftBCD. That second row is
// still needed to translate ftBCD into aftDouble. A new row that shares a value belongs after the
// one meant to be found. Names must be in upper case, because the name search only raises the case
// of the name it is given.
const std::array<TSQLFieldType, SQLFieldTypeCount> SQLFieldTypes = {{
    {"CHAR", aftChar, bftChar, ftFixedChar},
    {"FIXEDCHAR", aftChar, bftChar, ftFixedChar},
    {"STRING", aftString, bftVarchar, ftString},
    {"VARCHAR", aftString, bftVarchar, ftString},
    {"VARCHAR2", aftString, bftVarchar, ftString},
    {"WIDECHAR", aftWideChar, bftWideChar, ftWideString},
    {"FIXEDWIDECHAR", aftWideChar, bftWideChar, ftWideString},
    {"WIDESTRING", aftWideString, bftWideVarchar, ftWideString},
    {"WIDEVARCHAR", aftWideString, bftWideVarchar, ftWideString},
    {"SMALLINT", aftSmallint, bftSignedInt16, ftSmallint},
    {"SIGNEDINT16", aftSmallint, bftSignedInt16, ftSmallint},
    {"SHORTINT", aftShortint, bftSignedInt8, ftSmallint},
    {"SIGNEDINT8", aftShortint, bftSignedInt8, ftSmallint},
    {"INTEGER", aftInteger, bftSignedInt32, ftInteger},
    {"SIGNEDINT32", aftInteger, bftSignedInt32, ftInteger},
    {"LARGEINT", aftLargeint, bftSignedInt64, ftLargeint},
    {"INT64", aftLargeint, bftSignedInt64, ftLargeint},
    {"SIGNEDINT64", aftLargeint, bftSignedInt64, ftLargeint},
    {"WORD", aftWord, bftUnsignedInt16, ftWord},
    {"UNSIGNEDINT16", aftWord, bftUnsignedInt16, ftWord},
    {"BYTE", aftByte, bftUnsignedInt8, ftWord},
    {"UNSIGNEDINT8", aftByte, bftUnsignedInt8, ftWord},
    {"CARDINAL", aftCardinal, bftUnsignedInt32, ftLargeint},
    {"UNSIGNEDINT32", aftCardinal, bftUnsignedInt32, ftLargeint},
    {"AUTOINC", aftAutoInc, bftSignedInt32, ftAutoInc},
    {"AUTOINCSHORTINT", aftAutoIncShortint, bftSignedInt8, ftAutoInc},
    {"AUTOINCSMALLINT", aftAutoIncSmallint, bftSignedInt16, ftAutoInc},
    {"AUTOINCINTEGER", aftAutoIncInteger, bftSignedInt32, ftAutoInc},
    {"AUTOINCLARGEINT", aftAutoIncLargeint, bftSignedInt64, ftLargeint},
    {"AUTOINCBYTE", aftAutoIncByte, bftUnsignedInt8, ftAutoInc},
    {"AUTOINCWORD", aftAutoIncWord, bftUnsignedInt16, ftAutoInc},
    {"AUTOINCCARDINAL", aftAutoIncCardinal, bftUnsignedInt32, ftAutoInc},
    {"FLOAT", aftDouble, bftDouble, ftFloat},
    {"FLOAT", aftDouble, bftDouble, ftBCD},
    {"SINGLE", aftSingle, bftSingle, ftFloat},
    {"DOUBLE", aftDouble, bftDouble, ftFloat},
    {"EXTENDED", aftExtended, bftExtended, ftFloat},
    {"LOGICAL", aftBoolean, bftLogical, ftBoolean},
    {"BOOLEAN", aftBoolean, bftLogical, ftBoolean},
    {"BOOL", aftBoolean, bftLogical, ftBoolean},
    {"BIT", aftBoolean, bftLogical, ftBoolean},
    {"CURRENCY", aftCurrency, bftCurrency, ftCurrency},
    {"MONEY", aftCurrency, bftCurrency, ftCurrency},
    {"DATE", aftDate, bftDate, ftDate},
    {"TIME", aftTime, bftTime, ftTime},
    {"DATETIME", aftDateTime, bftDateTime, ftDateTime},
    {"TIMESTAMP", aftTimeStamp, bftDateTime, ftTimeStamp},
    {"BYTES", aftBytes, bftBytes, ftBytes},
    {"VARBYTES", aftVarBytes, bftVarBytes, ftVarBytes},
    {"BLOB", aftBlob, bftBlob, ftBlob},
    {"BLOB", aftBlob, bftBlob, ftParadoxOle},
    {"BLOB", aftBlob, bftBlob, ftTypedBinary},
    {"BLOB", aftBlob, bftBlob, ftDBaseOle},
    {"BLOB", aftBlob, bftBlob, ftOraBlob},
    {"BLOB", aftBlob, bftBlob, ftOraClob},
    {"GRAPHIC", aftGraphic, bftBlob, ftGraphic},
    {"MEMO", aftMemo, bftClob, ftMemo},
    {"CLOB", aftMemo, bftClob, ftMemo},
    {"FORMATTEDMEMO", aftFormattedMemo, bftClob, ftFmtMemo},
    {"WIDEMEMO", aftWideMemo, bftWideClob, ftWideMemo},
    {"WIDECLOB", aftWideMemo, bftWideClob, ftWideMemo},
    {"GUID", aftGuid, bftChar, ftGuid},
}};

namespace {

// Given as the name of a type that has no row.
constexpr std::string_view kUnknownTypeName = "Unknown";

// The first row that satisfies the predicate, or nil.
template <typename Pred>
const TSQLFieldType* FindRow(Pred pred) {
  // The result points into the constant table, so it stays valid and is not to be freed.
  const auto it = std::find_if(SQLFieldTypes.begin(), SQLFieldTypes.end(), pred);
  return it == SQLFieldTypes.end() ? nullptr : &*it;
}

const TSQLFieldType* RowOfAdvanced(TOrvAdvancedFieldType advancedType) {
  return FindRow([=](const TSQLFieldType& row) { return row.AdvancedFieldType == advancedType; });
}
const TSQLFieldType* RowOfBase(TOrvBaseFieldType baseType) {
  return FindRow([=](const TSQLFieldType& row) { return row.BaseFieldType == baseType; });
}

// Touches ASCII letters only, so the lookup of type names does not vary with the locale.
char AsciiUpper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Marked as not returning, so that callers may leave a variable unset on the failing path.
[[noreturn]] void RaiseCannotCopy() {
  throw EOrvException(30054, "Cannot copy data into new memory");
}

// Takes a block of size bytes and fills it from source. Every failure raises 30054 with no block
// left behind.
void* NewBlockWithCopy(const void* source, int64_t size) {
  // The upper bound also lets callers narrow the size to int32_t without loss once the block
  // exists.
  if (size <= 0 || size > std::numeric_limits<int32_t>::max()) RaiseCannotCopy();
  void* block;
  try {
    block = MemoryManager().GetMem(size);
  } catch (const Exception&) {
    // Replaces the memory manager's own exception, so that callers see the one code.
    RaiseCannotCopy();
  }
  std::memcpy(block, source, static_cast<size_t>(size));
  return block;
}

}  // namespace

TOrvBaseFieldType AdvancedToBaseFieldType(TOrvAdvancedFieldType advancedType) {
  const TSQLFieldType* row = RowOfAdvanced(advancedType);
  return row ? row->BaseFieldType : bftUnknown;
}

// Several advanced types can share a base type, so going there and back may change the type:
// aftAutoInc becomes bftSignedInt32, which comes back as aftInteger.
TOrvAdvancedFieldType BaseToAdvancedFieldType(TOrvBaseFieldType baseType) {
  const TSQLFieldType* row = RowOfBase(baseType);
  return row ? row->AdvancedFieldType : aftUnknown;
}

// Raises for a field type without a row, where the neighbouring translations return an unknown
// value. The text carries the number of the enumerator. Shared field types again give the first
// row, so ftLargeint becomes aftLargeint and not aftCardinal.
TOrvAdvancedFieldType FieldTypeToAdvancedFieldType(TFieldType fieldType) {
  const TSQLFieldType* row =
      FindRow([=](const TSQLFieldType& r) { return r.FieldType == fieldType; });
  if (!row)
    throw EOrvException(30289, "Unknown DataType: '%s'",
                        {std::to_string(static_cast<int>(fieldType))});
  return row->AdvancedFieldType;
}

// Narrow types can widen here: aftByte becomes ftWord, and translating that back gives aftWord.
TFieldType AdvancedFieldTypeToFieldType(TOrvAdvancedFieldType advancedType) {
  const TSQLFieldType* row = RowOfAdvanced(advancedType);
  return row ? row->FieldType : ftUnknown;
}

TOrvAdvancedFieldType SQLTypeNameToAdvancedFieldType(std::string_view sqlName) {
  const TSQLFieldType* row = FindRow([=](const TSQLFieldType& r) {
    // The lengths are compared first because std::equal reads as many characters of the row's name
    // as the given name has. It also keeps a mere beginning such as "VAR" from matching.
    // "varchar2" finds aftString, and an empty name finds nothing.
    return r.SqlName.size() == sqlName.size() &&
           std::equal(sqlName.begin(), sqlName.end(), r.SqlName.begin(),
                      [](char a, char b) { return AsciiUpper(a) == b; });
  });
  return row ? row->AdvancedFieldType : aftUnknown;
}

// Synonyms collapse to the first name in the table: a type found through "CLOB" is named "MEMO".
std::string AdvancedFieldTypeName(TOrvAdvancedFieldType advancedType) {
  const TSQLFieldType* row = RowOfAdvanced(advancedType);
  return std::string(row ? row->SqlName : kUnknownTypeName);
}

std::string BaseFieldTypeName(TOrvBaseFieldType baseType) {
  const TSQLFieldType* row = RowOfBase(baseType);
  return std::string(row ? row->SqlName : kUnknownTypeName);
}

bool IsBLOBBaseType(TOrvBaseFieldType baseType) {
  return baseType == bftBlob || baseType == bftClob || baseType == bftWideClob;
}

bool IsBLOBAdvancedType(TOrvAdvancedFieldType advancedType) {
  return advancedType == aftBlob || advancedType == aftGraphic || advancedType == aftMemo ||
         advancedType == aftFormattedMemo || advancedType == aftWideMemo;
}

// Depends on the string types standing together in the enumeration; a type inserted between the
// bounds would count as a string.
bool IsStringBaseType(TOrvBaseFieldType baseType) {
  return baseType >= bftChar && baseType <= bftWideVarchar;
}

// The GUID type is tested separately, in keeping with its character base type in the table.
bool IsStringAdvancedType(TOrvAdvancedFieldType advancedType) {
  return (advancedType >= aftChar && advancedType <= aftWideString) || advancedType == aftGuid;
}

bool IsWideStringBaseType(TOrvBaseFieldType baseType) {
  return baseType == bftWideChar || baseType == bftWideVarchar;
}

bool IsWideStringAdvancedType(TOrvAdvancedFieldType advancedType) {
  return advancedType == aftWideChar || advancedType == aftWideString;
}

bool IsBytesAdvancedType(TOrvAdvancedFieldType advancedType) {
  return advancedType == aftBytes || advancedType == aftVarBytes;
}

// Relies on aftAutoInc and aftAutoIncCardinal enclosing the autoincrement types in the
// enumeration.
bool IsAutoincType(TOrvAdvancedFieldType advancedType) {
  return advancedType >= aftAutoInc && advancedType <= aftAutoIncCardinal;
}

bool IsNumericBaseType(TOrvBaseFieldType baseType) {
  // Currency needs its own test, as the range ends at the extended type.
  return (baseType >= bftSignedInt8 && baseType <= bftExtended) || baseType == bftCurrency;
}

// Goes through the base type, so autoincrement types count as numeric because of the integer types
// in their rows.
bool IsNumericAdvancedType(TOrvAdvancedFieldType advancedType) {
  return IsNumericBaseType(AdvancedToBaseFieldType(advancedType));
}

bool IsDateTimeBaseType(TOrvBaseFieldType baseType) {
  return baseType == bftDate || baseType == bftTime || baseType == bftDateTime;
}

// Tells which base types have a size that does not depend on a length. Like the other range tests,
// it has to be checked again when enumerators are added or moved.
bool IsFixedSizeBaseType(TOrvBaseFieldType baseType) {
  return (baseType >= bftSignedInt8 && baseType <= bftDateTime) || baseType == bftLogical ||
         baseType == bftCurrency;
}

// aftTimeStamp is included, since its row has the base type bftDateTime.
bool IsDateTimeAdvancedType(TOrvAdvancedFieldType advancedType) {
  return IsDateTimeBaseType(AdvancedToBaseFieldType(advancedType));
}

// Has no extra case for aftGuid, unlike IsStringAdvancedType, so the two cannot be exchanged.
bool IsStringOrBytesAdvancedType(TOrvAdvancedFieldType advancedType) {
  return (advancedType >= aftChar && advancedType <= aftWideString) ||
         IsBytesAdvancedType(advancedType);
}

// Of the types stored as BLOBs, the three memo types are named here, while aftBlob and aftGraphic
// are not.
bool IsConvertibleAdvancedType(TOrvAdvancedFieldType advancedType) {
  return (advancedType >= aftChar && advancedType <= aftTimeStamp) || advancedType == aftMemo ||
         advancedType == aftFormattedMemo || advancedType == aftWideMemo;
}

// The length matters only for character and bytes types, and counts characters, not bytes. A
// length of 10 gives 11 for bftVarchar and 22 for bftWideVarchar, with room for one more character
// as a terminator.
int32_t GetDataTypeSize(TOrvBaseFieldType dataType, int32_t length) {
  // Held in 64 bits so that adding the terminator and doubling cannot wrap before the range check
  // at the end.
  int64_t size;
  switch (dataType) {
    case bftChar:
    case bftVarchar:
    case bftBytes:
    case bftVarBytes:
      size = int64_t{length} + 1;
      break;
    case bftWideChar:
    case bftWideVarchar:
      size = (int64_t{length} + 1) * 2;
      break;
    case bftSignedInt8:
    case bftUnsignedInt8:
      return 1;
    case bftSignedInt16:
    case bftUnsignedInt16:
    case bftLogical:
      return 2;
    case bftSignedInt32:
    case bftUnsignedInt32:
    case bftSingle:
    case bftDate:
    case bftTime:
      return 4;
    case bftSignedInt64:
    case bftDouble:
    case bftDateTime:
    case bftCurrency:
      return 8;
    case bftExtended:
    case bftBlob:
    case bftClob:
    case bftWideClob:
      return 10;
    default:
      // A type without a row in the table appears in this text as "Unknown".
      throw EOrvException(30050, "Unknown DataType: '%s'", {BaseFieldTypeName(dataType)});
  }
  // A wide length of 1073741823 needs 2147483648 bytes, one more than fits, and raises instead of
  // returning a negative size.
  if (size > std::numeric_limits<int32_t>::max() || size < std::numeric_limits<int32_t>::min())
    throw EIntOverflow();
  return static_cast<int32_t>(size);
}

void CopyValueToNewMemory(TOrvBaseFieldType dataType, const AnsiString& source, void*& buffer,
                          int32_t& size) {
  // Cleared before anything can fail, so after an exception the caller holds a null pointer. A
  // block that buffer pointed to before is not freed here, and size is set only on success.
  buffer = nullptr;
  if (dataType != bftChar && dataType != bftVarchar) RaiseCannotCopy();
  // c_str() supplies the terminating zero.
  const int64_t bytes = static_cast<int64_t>(source.size()) + 1;
  // The caller owns the new block, which came from the memory manager. For "abc" it has 4 bytes;
  // zero bytes inside the text are copied too, as the length comes from size().
  buffer = NewBlockWithCopy(source.c_str(), bytes);
  size = static_cast<int32_t>(bytes);
}

void CopyValueToNewMemory(TOrvBaseFieldType dataType, std::u16string_view source, void*& buffer,
                          int32_t& size) {
  buffer = nullptr;
  if (dataType != bftWideChar && dataType != bftWideVarchar) RaiseCannotCopy();
  // Checked before the multiplication. The longest text accepted has 1073741822 characters, which
  // takes 2147483646 bytes with the terminator; one more character would pass the int32_t range.
  if (source.size() >= static_cast<size_t>(std::numeric_limits<int32_t>::max() / 2))
    RaiseCannotCopy();
  // A view carries no terminator of its own: copy the characters, then write the zero character.
  const int64_t bytes = (static_cast<int64_t>(source.size()) + 1) * 2;
  void* block;
  try {
    block = MemoryManager().GetMem(bytes);
  } catch (const Exception&) {
    RaiseCannotCopy();
  }
  auto* out = static_cast<uint8_t*>(block);
  std::memcpy(out, source.data(), source.size() * 2);
  std::memset(out + source.size() * 2, 0, 2);
  // Handed over only when the block is completely filled; u"ab" yields 6 bytes.
  buffer = block;
  size = static_cast<int32_t>(bytes);
}

void CopyValueToNewMemory(TOrvBaseFieldType dataType, const void* source, void*& buffer,
                          int32_t& size) {
  buffer = nullptr;
  // A bare pointer says nothing about the length of a text, so string types have to use the
  // overloads above.
  if (IsStringBaseType(dataType)) RaiseCannotCopy();
  // Comes before the null test, so an unknown type is reported as 30050 even when source is null.
  const int32_t bytes = GetDataTypeSize(dataType, 0);  // 30050 for a type without a size
  if (!source) RaiseCannotCopy();
  buffer = NewBlockWithCopy(source, bytes);
  size = bytes;
}

// Copies from the present position of source to the present position of dest, and moves both on
// without rewinding either. A count of 0 or less touches neither stream.
int64_t CopyStreamData(TStream& source, TStream& dest, int64_t count) {
  if (count <= 0) return 0;
  constexpr int64_t kChunkSize = 1048576;
  // A small copy takes a buffer of just its own size. A count of 2500000 uses the full 1048576 and
  // goes as two full chunks and one of 402848.
  const int32_t bufferSize = static_cast<int32_t>(std::min(count, kChunkSize));

  // The buffer is a local object, so an exception from either stream leaves no need to release it
  // by hand.
  TOrvMemoryBlock buffer(bufferSize);
  int64_t left = count;
  while (left > 0) {
    const int32_t chunk = static_cast<int32_t>(std::min<int64_t>(left, bufferSize));
    source.ReadBuffer(buffer.Get(), chunk);
    // If a later chunk raises, the chunks written before it remain in dest.
    dest.WriteBuffer(buffer.Get(), chunk);
    left -= chunk;
  }
  return count;
}

}  // namespace orv
