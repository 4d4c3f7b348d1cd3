// TOrvVariant: the engine's one typed value. It holds a base type, a data block in that type's
// in-memory form (OrvTypes.h) and a null state. Field defaults, CHECK values, the field values a
// cursor reads and writes, and every operand and result of an expression are held in it.
//
// Invariants:
// - A block the value owns (not linked) comes from MemoryManager() and is freed by the value; a
//   linked block belongs to someone else, who must keep it alive while the value points at it.
// - The value is null when its null flag is set or it has no block.
// - Setting an empty text through an accessor never stores it: the value becomes null.
//
// Typed accessors read and write through one base type each (GetAsInteger: bftSignedInt32, ...).
// A setter keeps the value's own type and converts into it (setting AsAnsiString to "12" on a
// bftSignedInt32 value stores the integer 12); only a value of bftUnknown takes the accessor's
// type. A getter converts from the value's type. Conversion failures raise 30051 or 30052
// (OrvConverts.h) and leave the value as it was.
#pragma once

#include <cstdint>
#include <string>

#include "engine/foundations/OrvEnums.h"
#include "engine/foundations/OrvTypes.h"
#include "platform/os/AnsiString.h"
#include "platform/os/DateTime.h"
#include "platform/os/Variant.h"

namespace orv {

class TStream;

class TOrvVariant {
public:
  // A null value of the type, without a block.
  explicit TOrvVariant(TOrvBaseFieldType dataType = bftUnknown) : FDataType(dataType) {}
  ~TOrvVariant();
  TOrvVariant(const TOrvVariant&) = delete;
  TOrvVariant& operator=(const TOrvVariant&) = delete;

  TOrvBaseFieldType GetDataType() const { return FDataType; }
  // A null value without a block only takes the type; a null value with a block is cleared to it;
  // a value is cast, and when the cast fails it is cleared to the type (null) without raising.
  void SetDataType(TOrvBaseFieldType value);
  // Bytes in the block; text counts its terminator. 0 without a block.
  int32_t GetDataSize() const { return FDataSize; }
  void* GetPData() const { return FPData; }
  bool GetIsDataLinked() const { return FIsDataLinked; }
  bool GetIsNull() const { return FIsNull || !FPData; }
  bool IsNull() const { return GetIsNull(); }

  // Sets the null flag only: type, size and block stay. The type argument is not used.
  void SetNull(TOrvBaseFieldType dataType = bftUnknown);
  // Frees an owned block and leaves a null value of the type without a block.
  void Clear(TOrvBaseFieldType dataType = bftUnknown);
  // Takes source's type and null state; the data is copied into a block of its own (copyData) or
  // linked to source's block (valid only while source keeps it). A null source gives a null value
  // without a block. Assigning a value to itself changes nothing.
  void Assign(const TOrvVariant& source, bool copyData);
  // Sets type and data from size bytes at buffer, copied (copyData; an owned block of exactly that
  // size is reused) or linked, and clears the null flag. A size of 0 or below, or a nil buffer,
  // gives a null value of the type instead: an empty value is never stored. Text must include its
  // terminator in size, as every text block does. A size below what a fixed-size type needs
  // raises 10185 "Invalid value size %d for type '%s'" and leaves the value as it was.
  void SetData(const void* buffer, int32_t size, TOrvBaseFieldType dataType, bool copyData);
  // Copies the block to buffer. False, copying nothing, for a null value and for an empty text.
  // maxSize -1 is unchecked; a maxSize below the data size raises 20056 "Buffer size exceeded".
  bool CopyDataToAddress(void* buffer, int32_t maxSize) const;
  // Converts the value in place. Same type: nothing; a null value is cleared to the new type; a
  // CLOB becomes ANSI text by getting its terminator. On failure (30051, 30052) the value is as it
  // was.
  void Cast(TOrvBaseFieldType newDataType);

  // Predicates on the base type (a null value answers by its type).
  bool IsNumericDataType() const { return IsNumericBaseType(FDataType); }
  bool IsStringDataType() const { return IsStringBaseType(FDataType); }
  bool IsWideStringDataType() const { return IsWideStringBaseType(FDataType); }
  bool IsBlobDataType() const { return IsBLOBBaseType(FDataType); }
  bool IsDateTimeDataType() const { return IsDateTimeBaseType(FDataType); }
  // Characters of a text value; -1 for a null or non-text value.
  int32_t StrLen() const;

  // Typed accessors. Reading a null value raises 30016 "Value is Null", except the two text
  // getters, which give the empty text.
  int8_t GetAsShortint() const;
  void SetAsShortint(int8_t value);
  int16_t GetAsSmallint() const;
  void SetAsSmallint(int16_t value);
  int32_t GetAsInteger() const;
  void SetAsInteger(int32_t value);
  int64_t GetAsInt64() const;
  void SetAsInt64(int64_t value);
  uint8_t GetAsByte() const;
  void SetAsByte(uint8_t value);
  uint16_t GetAsWord() const;
  void SetAsWord(uint16_t value);
  uint32_t GetAsCardinal() const;
  void SetAsCardinal(uint32_t value);
  uint32_t GetAsLongWord() const { return GetAsCardinal(); }
  void SetAsLongWord(uint32_t value) { SetAsCardinal(value); }
  float GetAsSingle() const;
  void SetAsSingle(float value);
  double GetAsDouble() const;
  void SetAsDouble(double value);
  // bftExtended is stored in its 10-byte x87 form and handled here as a double.
  double GetAsExtended() const;
  void SetAsExtended(double value);
  AnsiString GetAsAnsiString() const;
  void SetAsAnsiString(const AnsiString& value);
  std::u16string GetAsWideString() const;
  void SetAsWideString(const std::u16string& value);
  // The engine's own date (day number), time (milliseconds of the day) and date-time.
  int32_t GetAsOrvDate() const;
  void SetAsOrvDate(int32_t value);
  int32_t GetAsOrvTime() const;
  void SetAsOrvTime(int32_t value);
  TOrvDateTime GetAsOrvDateTime() const;
  void SetAsOrvDateTime(const TOrvDateTime& value);
  // The same through platform date-time values (days since 1899-12-30, time as the fraction).
  TDateTime GetAsTDate() const;
  void SetAsTDate(TDateTime value);
  TDateTime GetAsTTime() const;
  void SetAsTTime(TDateTime value);
  TDateTime GetAsTDateTime() const;
  void SetAsTDateTime(TDateTime value);
  // bftLogical: 16 bits, true written as -1.
  bool GetAsBoolean() const;
  void SetAsBoolean(bool value);
  bool GetAsLogical() const { return GetAsBoolean(); }
  void SetAsLogical(bool value) { SetAsBoolean(value); }
  // bftCurrency: the amount itself as a double.
  double GetAsCurrency() const;
  void SetAsCurrency(double value);

  // By the variant's type code: empty and null make the value null; the numeric, date, boolean
  // and text codes set the matching accessor (a currency goes in as its exact double, a date
  // through SetAsTDateTime, varUString and varOleStr as wide text, the other text codes as ANSI
  // text). Any other code raises 30113 "Unsupported Variant Type %s".
  void SetAsVariant(const TVariant& value);
  // A null value gives a null variant. ANSI text and BLOB bytes give varString, wide text
  // varOleStr, the integers the code of their width and sign, reals and currency varDouble, dates
  // and times varDate, logicals varBoolean. The CLOB and byte types raise 30114.
  TVariant GetAsVariant() const;

  // this := -this; a null value stays null. Integer results that do not fit the type raise 20310
  // "Integer overflow" (so only 0 negates for the unsigned types); an extended that holds no
  // number raises 20551. Types other than the numbers, bftDate
  // and bftLogical (NOT) raise 30123.
  void InvertValue();
  // this := this op value. Both operands are read in R = GetResultDataType(this, value, false)
  // and this becomes the result, of type R; on any failure this stays as it was. A pair with no R
  // raises 30052.
  // NULL: under Add a NULL counts as the empty text beside text (a NULL right operand leaves a
  // text unchanged; a NULL text on the left takes a copy of the right operand) and makes any other
  // result NULL; under Sub, Mul and Division a NULL on either side gives NULL.
  // By R:
  //   text          Add concatenates; Sub, Mul, Division raise 30125, 30126, 30127
  //                 "Non-numeric argument in numeric operator '%s'"
  //   integers      the exact result (Division truncates toward zero); one that does not fit R
  //                 raises 20310 "Integer overflow" (under Division 30128)
  //   reals, money  the result; one beyond the type's range raises 20550 "Floating point
  //                 overflow", one that is no number (infinity minus infinity, zero times
  //                 infinity) 20551 "Invalid floating point operation" (under Division 30128)
  //   bftDate       day numbers combined; bftTime milliseconds combined (no wrap at midnight);
  //                 results beyond 32 bits raise 20310 (under Division 30128)
  //   bftDateTime   date parts and time parts combined apart; under Add and Sub a date-time
  //                 without a date counts as day 0, so a date plus a time keeps the date's day;
  //                 then the time is brought to 0 <= Time < 86400000 by carrying or borrowing days
  //   bftLogical    OR, under every operator
  // Division raises every platform failure (division by zero, overflow) as 30128
  // "Division error: %s" with the platform's message; engine errors pass unchanged.
  void Add(const TOrvVariant& value);
  void Sub(const TOrvVariant& value);
  void Mul(const TOrvVariant& value);
  void Division(const TOrvVariant& value);

  // CompareValues of this (left) with value, each bounded by its data size. With
  // trueFalseNullLogic the null results come back as they are; without it NULL is lower than every
  // value and two NULLs are equal. partialKey compares only the first value.StrLen() characters.
  TOrvCompareResult Compare(const TOrvVariant& value, bool trueFalseNullLogic,
                            bool caseInsensitive, bool partialKey) const;

  // A wide text that survives the round trip through the ANSI code page becomes bftVarchar
  // holding the same characters (an empty or null one a null bftVarchar). Other values stay.
  void TryToReduceWideStringToAnsiString();

  // Stream form: type byte, null byte (0xFF null, 0 not), then, when not null, the size (32-bit
  // little-endian) and the block. A short write raises 10179-10182. Reading raises 10183-10186 on
  // a short read, and refuses damaged data before taking any memory: a type byte outside the
  // enumeration (10186), a size below 1, beyond what the stream still holds or not the size of a
  // fixed-size type (10185), text without its terminator (10186). A failed load leaves a null
  // bftUnknown value.
  void LoadFromStream(TStream& stream);
  void SaveToStream(TStream& stream) const;

private:
  enum class TOperator : char { Add = '+', Sub = '-', Mul = '*', Division = '/' };
  void Calculate(TOperator op, const TOrvVariant& value);
  // InvertValue of a non-null value; overflow leaves as the platform's error.
  void Invert();
  void Swap(TOrvVariant& other) noexcept;
  // Reads the value as the fixed-size type into dest (GetDataTypeSize(type) bytes).
  void ReadFixed(TOrvBaseFieldType type, void* dest) const;
  // ReadFixed into a T of the type's size.
  template <typename T>
  T ReadAs(TOrvBaseFieldType type) const;
  // Writes size bytes of a fixed-size type or a zero-terminated text of size bytes.
  void WriteValue(TOrvBaseFieldType type, const void* source, int32_t size);
  // Replaces the block by an owned one (nil: none) of the given type and size, not null.
  void ReplaceBlock(void* block, int32_t size, TOrvBaseFieldType dataType);
  void FreeBlock();

  TOrvBaseFieldType FDataType;
  int32_t FDataSize = 0;
  void* FPData = nullptr;
  bool FIsDataLinked = false;
  bool FIsNull = true;
};

// A text field of fieldSize bytes holds its text and a terminator, then zero bytes up to its
// size: the size of the text block within it (its text and terminator, in bytes), so that a value
// made of it has the text's length. A field without a terminator gives fieldSize.
int32_t FieldTextBlockSize(const uint8_t* data, int32_t fieldSize, bool wide);

}  // namespace orv
