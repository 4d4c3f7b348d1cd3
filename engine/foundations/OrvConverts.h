// The engine's rules for values held in raw buffers (the in-memory forms of OrvTypes.h): how a
// value of one base type converts into another, in which type two operands meet, and how two values
// order. The typed value, the constraint checks, the B-tree key comparison and the expression
// evaluator all go through these routines, so they fix the casts, the promotions and the order of
// every stored index.
#pragma once

#include <cstdint>

#include "engine/foundations/OrvEnums.h"
#include "engine/foundations/OrvTypes.h"

namespace orv {

// A Windows-style locale identifier; the engine always compares under the user's default locale,
// which here is the one collator of the platform (platform/os/Collation.h).
constexpr int32_t LOCALE_USER_DEFAULT = 1024;

// Returns a new block of MemoryManager() holding the value at buffer (of sourceType) converted to
// targetType, and its byte count in newSize; the caller frees the block.
//
// sourceSize is the source's byte count; below 1 it is not known. It is what bounds a BLOB
// source; a text source is read up to its terminator and, when sourceSize is known, never beyond
// sourceSize bytes; a fixed-size source is read by its type's size.
//
// Text results are zero-terminated: n characters give n + 1 bytes (ANSI) or (n + 1) * 2 (UTF-16);
// bftChar and bftVarchar targets give the same block, as do bftWideChar and bftWideVarchar.
// Integers convert to and from bftExtended exactly (its significand holds 64 bits); an extended
// converts to an integer truncated toward zero.
// Text converts to reals with "." as the decimal separator whatever the locale (the separator is
// handed to the parse; the format settings are never touched); money text is read, and every text
// is written, with the locale's conventions. A real or money text holds only a sign, digits, the
// separator and an exponent. Integer text is read as a 32-bit number (64 bits for a
// bftSignedInt64 target from ANSI or wide text). ANSI text is tried as "YYYY-MM-DD HH:MM:SS",
// "YYYY-MM-DD" or "HH:MM:SS" before the locale's date and time forms; wide text and BLOB bytes
// only in the locale's forms.
//
// Failures, each naming the source and target type ("Cannot cast from '%s' to '%s'"):
//   30052  the pair has no rule (e.g. LOGICAL to DATE; no source of bftUnknown, bftBytes,
//          bftVarBytes, bftBFile; no target of those or of bftClob, bftWideClob);
//   30051  the rule fails for this value: a text that does not parse, an invalid date, a value
//          that does not fit the target (integers, reals to integers, double to single, day
//          numbers and milliseconds beyond 32 bits), a real that is not finite, a nil buffer.
// Nothing is allocated when it raises.
void* ConvertValue(const void* buffer, int32_t sourceSize, TOrvBaseFieldType sourceType,
                   int32_t& newSize, TOrvBaseFieldType targetType);
// ConvertValue without the size.
void* ConvertValueToNewMemory(const void* buffer, int32_t sourceSize, TOrvBaseFieldType sourceType,
                              TOrvBaseFieldType targetType);

// The base type in which two operands meet; bftUnknown when they cannot. Not symmetric: the left
// operand's type decides between a signed and an unsigned result, and between currency and a real.
// With forComparison a text meets a date, time or date-time as that temporal type; without it as
// the text type.
TOrvBaseFieldType GetResultDataType(TOrvBaseFieldType type1, TOrvBaseFieldType type2,
                                    bool forComparison);
// The same on declared types: type1 when its base type is the result, else type2 when its base
// type is, else the first declared type of the result base type.
TOrvAdvancedFieldType GetResultFieldType(TOrvAdvancedFieldType type1, TOrvAdvancedFieldType type2,
                                         bool forComparison);

// Orders the value at buffer1 (dataType1, size1 bytes) against the one at buffer2 (dataType2,
// size2 bytes). Every read is bounded by the sizes: a size of 0 or more is the number of bytes the
// value may be read for, so keys read from a page are never read beyond; -1 is only for a value
// known to be complete (text up to its terminator, a fixed-size type by its size). CLOB, wide CLOB
// and BYTES values carry no terminator and must be given their sizes.
// - Nulls: isNull1 and isNull2 give cmprBothNull, cmprLeftNull or cmprRightNull; the buffers are
//   then not looked at.
// - A nil buffer raises 30140 "Value is Null"; a value of a fixed-size type with a size below that
//   type's size raises 20311 "Value of %d bytes is too short for type '%s'".
// - Values of one type (other than the CLOB types) compare as they are; otherwise both meet in
//   GetResultDataType(type1, type2, true) (30044 "Cannot compare Incompatible DataTypes" when
//   there is none), each converted with ConvertValue (30051 when it fails).
// - Text (ANSI bftChar/bftVarchar, and UTF-16) compares by the locale's collation up to its
//   terminator or its size, ignoring case when caseInsensitive. A BYTES value compares its bytes
//   as unsigned numbers, zeros included, the shorter first when one is the start of the other;
//   case does not apply to it. partialLength -1 compares whole values, n the first n characters
//   (BYTES: bytes) of each. Integers, dates and times compare as numbers (the unsigned types unsigned), date-times
//   by date then time, logicals false before true. Reals and currency compare numerically, and a
//   NaN is equal to a NaN and below every number. Any other type (bftBlob, bftVarBytes) raises
//   30047 "Unknown DataType: '%s'".
// locale is taken for the callers' sake: every text compares by the platform's one collator.
TOrvCompareResult CompareValues(const void* buffer1, const void* buffer2, int32_t size1,
                                int32_t size2, TOrvBaseFieldType dataType1,
                                TOrvBaseFieldType dataType2, bool isNull1, bool isNull2,
                                int32_t partialLength, bool caseInsensitive,
                                int32_t locale = LOCALE_USER_DEFAULT);
// The bytes of a type CompareValues orders by one signed 64-bit number (every integer widened
// exactly, the unsigned ones without a sign; dates and times by their numbers), or 0 for the other
// types; LoadOrdinal reads that number from OrdinalSize bytes.
constexpr int32_t OrdinalSize(TOrvBaseFieldType type) {
  switch (type) {
    case bftSignedInt8: case bftUnsignedInt8: return 1;
    case bftSignedInt16: case bftUnsignedInt16: return 2;
    case bftSignedInt32: case bftUnsignedInt32: case bftDate: case bftTime: return 4;
    case bftSignedInt64: return 8;
    default: return 0;
  }
}
int64_t LoadOrdinal(const void* p, TOrvBaseFieldType type);
// CompareValues reduced to -1 (lower, left null), 0 (equal, both null) or 1 (greater, right null).
int CompareValueSign(const void* buffer1, const void* buffer2, int32_t size1, int32_t size2,
                     TOrvBaseFieldType dataType1, TOrvBaseFieldType dataType2, bool isNull1,
                     bool isNull2, int32_t partialLength, bool caseInsensitive,
                     int32_t locale = LOCALE_USER_DEFAULT);

// Two non-NULL ANSI texts (bftChar, bftVarchar), each up to its terminator or size1 / size2 bytes
// (-1: up to the terminator), as CompareValues orders two values of one ANSI type: -1, 0 or 1.
// Index keys compare their text parts through it without CompareValues' checks, which no text
// fails.
int CompareAnsiTextSign(const void* buffer1, const void* buffer2, int32_t size1, int32_t size2,
                        int32_t partialLength, bool caseInsensitive);

// The x87 80-bit extended real of bftExtended, 10 bytes little-endian: a 64-bit significand with
// an explicit integer bit, then a 15-bit exponent biased by 16383 and the sign in the top bit.
// Every double has an exact extended form. An extended reads back as the nearest double (ties to
// even); one beyond the double range raises EOverflow, and an infinity, a NaN or an encoding the
// x87 refuses (integer bit clear with a non-zero exponent) raises EInvalidOp.
constexpr int32_t ExtendedSize = 10;
void DoubleToExtended(double value, void* extended);  // EInvalidOp for an infinity or NaN
double ExtendedToDouble(const void* extended);

}  // namespace orv
