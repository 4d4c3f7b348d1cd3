// The engine's two type systems and the SQL type table that ties them together.
//
// A base field type says how a value is laid out in memory and how it converts and compares; an
// advanced field type is the SQL column type a table definition names (several advanced types share
// one base type, for instance every automatic-increment integer). The SQL type table maps SQL type
// names onto both and onto the data-set field types through which tables are shown.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/data/FieldType.h"
#include "platform/os/AnsiString.h"

namespace orv {

class TStream;

// In-memory form of each base type (sizes as GetDataTypeSize gives them; Length is the declared
// character or byte count of a field). Multi-byte numbers are little-endian.
enum TOrvBaseFieldType : uint8_t {
  bftUnknown,        // 0  no form
  bftChar,           // 1  ANSI text and a zero byte: Length + 1
  bftWideChar,       // 2  UTF-16 text and a zero character: (Length + 1) * 2
  bftVarchar,        // 3  as bftChar
  bftWideVarchar,    // 4  as bftWideChar
  bftSignedInt8,     // 5  1
  bftSignedInt16,    // 6  2
  bftSignedInt32,    // 7  4
  bftSignedInt64,    // 8  8
  bftUnsignedInt8,   // 9  1
  bftUnsignedInt16,  // 10 2
  bftUnsignedInt32,  // 11 4
  bftSingle,         // 12 IEEE single, 4
  bftDouble,         // 13 IEEE double, 8
  bftExtended,       // 14 x87 80-bit extended real, 10
  bftDate,           // 15 32-bit signed day number, 4
  bftTime,           // 16 32-bit signed milliseconds since midnight, 4
  bftDateTime,       // 17 TOrvDateTime, 8
  bftBlob,           // 18 the BLOB slot of a record buffer; as a typed value the bytes; 10
  bftClob,           // 19 as bftBlob, the bytes are ANSI text
  bftWideClob,       // 20 as bftBlob, the bytes are UTF-16 text
  bftLogical,        // 21 16-bit; 0 false, anything else true; true is written as -1; 2
  bftCurrency,       // 22 IEEE double holding the amount itself (not scaled), 8
  bftBytes,          // 23 raw bytes: Length + 1
  bftVarBytes,       // 24 raw bytes: Length + 1
  bftBFile,          // 25 no form
};

enum TOrvAdvancedFieldType : uint8_t {
  aftUnknown,           // 0
  aftChar,
  aftString,
  aftWideChar,
  aftWideString,
  aftShortint,          // 5
  aftSmallint,
  aftInteger,
  aftLargeint,
  aftByte,
  aftWord,              // 10
  aftCardinal,
  aftAutoInc,
  aftAutoIncShortint,
  aftAutoIncSmallint,
  aftAutoIncInteger,    // 15
  aftAutoIncLargeint,
  aftAutoIncByte,
  aftAutoIncWord,
  aftAutoIncCardinal,
  aftSingle,            // 20
  aftDouble,
  aftExtended,
  aftBoolean,
  aftCurrency,
  aftDate,              // 25
  aftTime,
  aftDateTime,
  aftTimeStamp,
  aftBytes,
  aftVarBytes,          // 30
  aftBlob,
  aftGraphic,
  aftMemo,
  aftFormattedMemo,
  aftWideMemo,          // 35
  aftGuid,              // 36, the last member
};

// The stored date-time: Date is a day number counting 0001-01-01 as day 1 on the proleptic
// Gregorian calendar (1899-12-30 is day 693594); Time is milliseconds since midnight
// (0..86399999). Two 32-bit fields, no padding: the layout is the stored one.
struct TOrvDateTime {
  int32_t Date;
  int32_t Time;
};
static_assert(sizeof(TOrvDateTime) == 8);
static_assert(offsetof(TOrvDateTime, Date) == 0 && offsetof(TOrvDateTime, Time) == 4);

// A Date of this value marks a date-time that has no date part.
constexpr int32_t OrvDateTimeNoDate = INT32_MIN;

// One row of the SQL type table.
struct TSQLFieldType {
  std::string_view SqlName;
  TOrvAdvancedFieldType AdvancedFieldType;
  TOrvBaseFieldType BaseFieldType;
  TFieldType FieldType;
};

constexpr int SQLFieldTypeCount = 62;
// The SQL type table: row n is SQLFieldTypes[n - 1]. Every look-up scans the rows in order and the
// first row that matches wins, so a name or type that appears more than once takes its first row.
extern const std::array<TSQLFieldType, SQLFieldTypeCount> SQLFieldTypes;

// Look-ups in the SQL type table.
// The base type of the first row with this advanced type; bftUnknown when none.
TOrvBaseFieldType AdvancedToBaseFieldType(TOrvAdvancedFieldType advancedType);
// The advanced type of the first row with this base type (bftSignedInt32 gives aftInteger, not
// aftAutoInc); aftUnknown when none.
TOrvAdvancedFieldType BaseToAdvancedFieldType(TOrvBaseFieldType baseType);
// The advanced type of the first row with this data-set field type (ftWideString gives
// aftWideChar). A data-set type without a row raises 30289 "Unknown DataType: '<ordinal>'".
TOrvAdvancedFieldType FieldTypeToAdvancedFieldType(TFieldType fieldType);
// The data-set field type of the first row with this advanced type; ftUnknown when none.
TFieldType AdvancedFieldTypeToFieldType(TOrvAdvancedFieldType advancedType);
// The advanced type of the first row with this SQL type name, the name compared without regard to
// the case of its ASCII letters ("varchar" finds VARCHAR); aftUnknown when no row has it.
TOrvAdvancedFieldType SQLTypeNameToAdvancedFieldType(std::string_view sqlName);

// The SQL name of the first row with the type, or "Unknown" (so aftDouble is "FLOAT", bftClob is
// "MEMO", bftBFile is "Unknown"). Error messages name types this way.
std::string AdvancedFieldTypeName(TOrvAdvancedFieldType advancedType);
std::string BaseFieldTypeName(TOrvBaseFieldType baseType);

// Type predicates.
bool IsBLOBBaseType(TOrvBaseFieldType baseType);              // bftBlob, bftClob, bftWideClob
bool IsBLOBAdvancedType(TOrvAdvancedFieldType advancedType);  // aftBlob, aftGraphic, the memos
bool IsStringBaseType(TOrvBaseFieldType baseType);            // bftChar .. bftWideVarchar
bool IsStringAdvancedType(TOrvAdvancedFieldType advancedType);  // aftChar .. aftWideString, aftGuid
bool IsWideStringBaseType(TOrvBaseFieldType baseType);        // bftWideChar, bftWideVarchar
bool IsWideStringAdvancedType(TOrvAdvancedFieldType advancedType);  // aftWideChar, aftWideString
bool IsBytesAdvancedType(TOrvAdvancedFieldType advancedType);  // aftBytes, aftVarBytes
bool IsAutoincType(TOrvAdvancedFieldType advancedType);        // aftAutoInc .. aftAutoIncCardinal
bool IsNumericBaseType(TOrvBaseFieldType baseType);  // bftSignedInt8 .. bftExtended, bftCurrency
// The integer, float and currency types, through their base type.
bool IsNumericAdvancedType(TOrvAdvancedFieldType advancedType);
bool IsDateTimeBaseType(TOrvBaseFieldType baseType);  // bftDate, bftTime, bftDateTime
// The types whose every value has the same size: the numbers, the dates and times, bftLogical.
bool IsFixedSizeBaseType(TOrvBaseFieldType baseType);
// Date, time, date-time and time stamp, through their base type.
bool IsDateTimeAdvancedType(TOrvAdvancedFieldType advancedType);
// aftChar .. aftWideString, aftBytes, aftVarBytes (a GUID is not one).
bool IsStringOrBytesAdvancedType(TOrvAdvancedFieldType advancedType);
// The types a value can be converted to: aftChar .. aftTimeStamp and the three memos.
bool IsConvertibleAdvancedType(TOrvAdvancedFieldType advancedType);

// The size in bytes of a value of the base type; length (the declared character or byte count)
// matters only for the text and byte types. bftUnknown and bftBFile raise 30050
// "Unknown DataType: '<name>'"; a size beyond 32 bits raises EIntOverflow.
int32_t GetDataTypeSize(TOrvBaseFieldType dataType, int32_t length);

// A new block of MemoryManager() holding a copy of a value; the caller owns the block.
// Buffer is set to nil first; on success it is the block and Size its byte count.
// - ANSI text (bftChar, bftVarchar): the characters and a terminating zero, Size = length + 1.
// - Wide text (bftWideChar, bftWideVarchar): the characters and a terminating zero character,
//   Size = (length + 1) * 2.
// - Every other type: Size = GetDataTypeSize(dataType, 0) bytes copied from source (so a byte
//   type copies one byte).
// Failures raise and leave Buffer nil: 30050 for a type without a size; 30054 "Cannot copy data
// into new memory" for everything else (a text overload given a type it does not hold, a nil
// source, no memory), before or after the block exists; a block already taken is given back.
void CopyValueToNewMemory(TOrvBaseFieldType dataType, const AnsiString& source, void*& buffer,
                          int32_t& size);
void CopyValueToNewMemory(TOrvBaseFieldType dataType, std::u16string_view source, void*& buffer,
                          int32_t& size);
void CopyValueToNewMemory(TOrvBaseFieldType dataType, const void* source, void*& buffer,
                          int32_t& size);

// Copies count bytes from the current position of source to dest through one buffer of
// min(count, 1 MiB) bytes, in whole chunks of at most that size, each moved with the exact-transfer
// calls (which raise on a short read or write). Returns the bytes copied; a count of 0 or below
// copies nothing and returns 0. Failures reach the caller unchanged.
int64_t CopyStreamData(TStream& source, TStream& dest, int64_t count);

}  // namespace orv
