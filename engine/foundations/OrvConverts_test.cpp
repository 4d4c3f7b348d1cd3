/*
 * Checks the value rules of OrvConverts.h against tables of raw bytes whose expected results are
 * written out by hand. Small builders turn numbers and texts into the exact buffer images the
 * engine reads; one loop per table feeds them to the conversion, result-type or comparison routine
 * and compares bytes, types or error codes. The conversion cells are also checked for
 * completeness, so a new type family without a cell fails a test. Blocks returned by ConvertValue
 * belong to the test, which copies them and frees them through MemoryManager(). The expected date,
 * time and money texts hold only while the process runs under the Italian format settings.
 */
#include "engine/foundations/OrvConverts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "platform/os/AnsiString.h"
#include "platform/os/Collation.h"
#include "platform/os/Exception.h"
#include "platform/os/FormatSettings.h"
#include "testing/HexBytes.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using ::testing::HasSubstr;
using testing::SpacedHex;

// ---- Value bytes --------------------------------------------------------------------------------

template <typename T>
std::string B(T value) {
  // Copies the object's own bytes, so the string has the length and byte order of T in memory:
  // B<int16_t>(-12) is F4 FF on a little-endian machine. The deduced T decides the size, which is
  // why the tables spell out the integer type: a bare 7 would give four bytes whatever field type
  // stands beside it.
  std::string bytes(sizeof value, '\0');
  std::memcpy(bytes.data(), &value, sizeof value);
  return bytes;
}

// ANSI text block (the literal is taken as Windows-1252 bytes) and UTF-16 text block.
std::string A(std::string_view text) { return std::string(text) + '\0'; }
// The block starts out zero-filled and one code unit longer than the text, so copying only the
// text leaves the two-byte terminator in place: u"ab" gives six bytes, the last two zero.
std::string W(std::u16string_view text) {
  std::string bytes((text.size() + 1) * 2, '\0');
  std::memcpy(bytes.data(), text.data(), text.size() * 2);
  return bytes;
}
// The date is a day number and the time is milliseconds since midnight. DT(738950, 52200000) is 5
// March 2024 at 14:30, as 14.5 hours of 3600000 milliseconds make 52200000.
std::string DT(int32_t date, int32_t time) { return B(TOrvDateTime{date, time}); }
// A true logical is stored as -1, both bytes FF, which is also what the engine writes when it
// converts to a logical. Rows that need another non-zero truth value build it with B<int16_t>(1).
std::string Lg(bool value) { return B<int16_t>(value ? -1 : 0); }
// Goes through the engine's own DoubleToExtended, so it can express only finite values that a
// double holds. Patterns with more significant bits, infinities and NaNs are built from
// ExtendedBytes instead, which does not depend on the code under test.
std::string Ex(double value) {
  std::string bytes(ExtendedSize, '\0');
  DoubleToExtended(value, bytes.data());
  return bytes;
}
// The day number that marks an absent date. It is not day 0: a date holding kNoDate writes as
// empty text and is false as a logical, while day 0 is true. A time converted to a date-time gets
// it as its date part.
constexpr int32_t kNoDate = OrvDateTimeNoDate;

// ---- Every cell of the conversion rules ---------------------------------------------------------

struct TCell {
  // Source and Target say which rule the row exercises. They also feed the completeness check, so
  // a wrong type here would both test another rule and claim coverage for it.
  TOrvBaseFieldType Source;
  // Held by value, so the buffer handed to the engine lives as long as the row. It may contain
  // zero bytes, and it may be longer than SourceSize when the row checks that reading stops early.
  std::string Bytes;
  // Passed on unchanged. A row such as "abcdef" with size 3 must give "abc", while -1 leaves the
  // end of the value to its terminator or to the size of its type.
  int32_t SourceSize;
  TOrvBaseFieldType Target;
  std::string Expected;  // the result block, when Code is 0
  // Zero means that the conversion succeeds and Expected is compared. Otherwise it is the native
  // error the call must raise: 30051 when the value is refused, 30052 when the pair of types has
  // no rule.
  int32_t Code;
};

// The size comes last and defaults to -1, which suits terminated text and fixed-size values. Rows
// whose bytes carry no terminator, such as the BLOB texts, must pass their length.
TCell Ok(TOrvBaseFieldType source, std::string bytes, TOrvBaseFieldType target,
         std::string expected, int32_t sourceSize = -1) {
  return {source, std::move(bytes), sourceSize, target, std::move(expected), 0};
}
// Leaves Expected blank, since a row with a non-zero code is judged by its error alone.
TCell Fail(TOrvBaseFieldType source, std::string bytes, TOrvBaseFieldType target, int32_t code,
           int32_t sourceSize = -1) {
  return {source, std::move(bytes), sourceSize, target, "", code};
}

// One or more representative values for every pair of source and target family, under the
// Italian settings (decimal comma, dd/MM/yyyy, HH:mm:ss).
std::vector<TCell> Cells() {
  // Some results need working out. The double 86400001.7 becomes time 1: truncated, then reduced
  // by the 86400000 milliseconds of a day. 693595.5 becomes day 693595 and half a day, 43200000.
  // Money rounds halves to even at four decimals, so 12.34565 writes 12,3456 but 0.00015 writes
  // 0,0002. Text converts to a logical without failing: "1" and "true" in any of the tested cases
  // give true, while "yes", "T" and "2" give false.
  return {
      // ANSI text
      Ok(bftVarchar, A("abc"), bftVarchar, A("abc")),
      Ok(bftChar, A("abc"), bftVarchar, A("abc")),
      Ok(bftVarchar, A("\xE0" "bc"), bftWideVarchar, W(u"\u00E0bc")),
      Ok(bftVarchar, A("-12"), bftSignedInt16, B<int16_t>(-12)),
      Ok(bftVarchar, A("3000000000"), bftSignedInt64, B<int64_t>(3000000000)),
      Fail(bftVarchar, A("3000000000"), bftUnsignedInt32, 30051),
      Fail(bftVarchar, A("300"), bftSignedInt8, 30051),
      Fail(bftVarchar, A("abc"), bftSignedInt32, 30051),
      Ok(bftVarchar, A("1.5"), bftDouble, B(1.5)),
      Ok(bftVarchar, A("-2.5E3"), bftSingle, B(-2500.0f)),
      Ok(bftVarchar, A("0.25"), bftExtended, Ex(0.25)),
      Fail(bftVarchar, A("1,5"), bftDouble, 30051),
      Fail(bftVarchar, A("nan"), bftDouble, 30051),
      Fail(bftVarchar, A("inf"), bftDouble, 30051),
      Fail(bftVarchar, A("0x1p3"), bftDouble, 30051),
      Fail(bftVarchar, A("1E400"), bftDouble, 30051),
      Fail(bftVarchar, A(" 1.5"), bftDouble, 30051),
      Fail(bftVarchar, A("1.5.1"), bftDouble, 30051),
      Fail(bftVarchar, A("12,5 "), bftCurrency, 30051),
      Fail(bftVarchar, A("1.000,5"), bftCurrency, 30051),
      Ok(bftVarchar, A("2024-03-05 14:30:00"), bftDate, B<int32_t>(738950)),
      Ok(bftVarchar, A("2024-03-05"), bftDate, B<int32_t>(738950)),
      Ok(bftVarchar, A("05/03/2024"), bftDate, B<int32_t>(738950)),
      Fail(bftVarchar, A("2024-02-30"), bftDate, 30051),
      Ok(bftVarchar, A("14:30:00"), bftTime, B<int32_t>(52200000)),
      Ok(bftVarchar, A("14:30"), bftTime, B<int32_t>(52200000)),
      Ok(bftVarchar, A("2024-03-05 14:30:00"), bftDateTime, DT(738950, 52200000)),
      Ok(bftVarchar, A("2024-03-05"), bftDateTime, DT(738950, 0)),
      Ok(bftVarchar, A("05/03/2024 14:30:00"), bftDateTime, DT(738950, 52200000)),
      Ok(bftVarchar, A("abc"), bftBlob, A("abc")),
      Ok(bftVarchar, A("true"), bftLogical, Lg(true)),
      Ok(bftVarchar, A("True"), bftLogical, Lg(true)),
      Ok(bftVarchar, A("1"), bftLogical, Lg(true)),
      Ok(bftVarchar, A("yes"), bftLogical, Lg(false)),
      Ok(bftVarchar, A("T"), bftLogical, Lg(false)),
      Ok(bftVarchar, A("2"), bftLogical, Lg(false)),
      Ok(bftVarchar, A("12,5"), bftCurrency, B(12.5)),
      Ok(bftVarchar, A("1,23445"), bftCurrency, B(1.2344)),
      Fail(bftVarchar, A("1.5"), bftCurrency, 30051),
      // Wide text: dates and times only in the locale's forms
      Ok(bftWideVarchar, W(u"\u00E0bc"), bftVarchar, A("\xE0" "bc")),
      Ok(bftWideChar, W(u"\u0219i"), bftVarchar, A("si")),
      Ok(bftWideVarchar, W(u"x\u20ACy"), bftWideChar, W(u"x\u20ACy")),
      Ok(bftWideVarchar, W(u"42"), bftSignedInt32, B<int32_t>(42)),
      Ok(bftWideVarchar, W(u"-9000000000"), bftSignedInt64, B<int64_t>(-9000000000)),
      Ok(bftWideVarchar, W(u"2.25"), bftDouble, B(2.25)),
      Ok(bftWideVarchar, W(u"05/03/2024"), bftDate, B<int32_t>(738950)),
      Fail(bftWideVarchar, W(u"2024-03-05"), bftDate, 30051),
      Ok(bftWideVarchar, W(u"14:30:00"), bftTime, B<int32_t>(52200000)),
      Ok(bftWideVarchar, W(u"05/03/2024 14:30:00"), bftDateTime, DT(738950, 52200000)),
      Ok(bftWideVarchar, W(u"ab"), bftBlob, W(u"ab")),
      Ok(bftWideVarchar, W(u"TRUE"), bftLogical, Lg(true)),
      Ok(bftWideVarchar, W(u"7,25"), bftCurrency, B(7.25)),
      // BLOB and CLOB: the bytes as text, bounded by the source size
      Ok(bftBlob, std::string("ab\0cd", 5), bftVarchar, std::string("ab\0cd\0", 6), 5),
      Ok(bftClob, "abcdef", bftVarchar, A("abc"), 3),
      Ok(bftClob, std::string("abc\0zz", 6), bftVarchar, A("abc")),
      Ok(bftBlob, "\xE8x", bftWideVarchar, W(u"\u00E8x"), 2),
      Ok(bftBlob, "123", bftSignedInt32, B<int32_t>(123), 3),
      Ok(bftBlob, "-5", bftSignedInt64, B<int64_t>(-5), 2),
      Fail(bftBlob, "3000000000", bftSignedInt64, 30051, 10),
      Ok(bftClob, "2.5", bftDouble, B(2.5), 3),
      Ok(bftBlob, "05/03/2024", bftDate, B<int32_t>(738950), 10),
      Fail(bftBlob, "2024-03-05", bftDate, 30051, 10),
      Ok(bftBlob, "14:30:00", bftTime, B<int32_t>(52200000), 8),
      Ok(bftBlob, "05/03/2024 14:30", bftDateTime, DT(738950, 52200000), 16),
      Ok(bftBlob, std::string("ab\0cd", 5), bftBlob, A("ab"), 5),
      Ok(bftClob, "abc", bftBlob, A("ab"), 2),
      Ok(bftBlob, "1", bftLogical, Lg(true), 1),
      Ok(bftBlob, "3,5", bftCurrency, B(3.5), 3),
      // Wide CLOB
      Ok(bftWideClob, W(u"\u00E0b"), bftVarchar, A("\xE0" "b"), 6),
      Ok(bftWideClob, W(u"\u00E0b"), bftVarchar, A("")),
      Ok(bftWideClob, W(u"abc"), bftWideVarchar, W(u"ab"), 4),
      Ok(bftWideClob, W(u"77"), bftSignedInt8, B<int8_t>(77), 4),
      Ok(bftWideClob, W(u"0.5"), bftSingle, B(0.5f), 6),
      Ok(bftWideClob, W(u"05/03/2024"), bftDate, B<int32_t>(738950)),
      Ok(bftWideClob, W(u"14:30:00"), bftTime, B<int32_t>(52200000)),
      Ok(bftWideClob, W(u"05/03/2024 14:30:00"), bftDateTime, DT(738950, 52200000)),
      Ok(bftWideClob, W(u"\u00E0b"), bftBlob, A("\xE0" "b")),
      Ok(bftWideClob, W(u"true"), bftLogical, Lg(true)),
      Ok(bftWideClob, W(u"1,25"), bftCurrency, B(1.25)),
      // Integers: a value must fit its target
      Ok(bftSignedInt32, B<int32_t>(-42), bftVarchar, A("-42")),
      Ok(bftUnsignedInt32, B<uint32_t>(4000000000u), bftChar, A("4000000000")),
      Ok(bftSignedInt16, B<int16_t>(-7), bftWideVarchar, W(u"-7")),
      Ok(bftSignedInt16, B<int16_t>(-1), bftSignedInt64, B<int64_t>(-1)),
      Ok(bftUnsignedInt16, B<uint16_t>(65535), bftSignedInt32, B<int32_t>(65535)),
      Ok(bftUnsignedInt32, B<uint32_t>(4000000000u), bftSignedInt64, B<int64_t>(4000000000)),
      Ok(bftSignedInt64, B<int64_t>(-128), bftSignedInt8, B<int8_t>(-128)),
      Fail(bftSignedInt32, B<int32_t>(300), bftSignedInt8, 30051),
      Fail(bftSignedInt8, B<int8_t>(-1), bftUnsignedInt16, 30051),
      Fail(bftSignedInt64, B<int64_t>(int64_t{1} << 32), bftUnsignedInt32, 30051),
      Ok(bftSignedInt32, B<int32_t>(7), bftDouble, B(7.0)),
      Ok(bftSignedInt64, B<int64_t>(-3), bftExtended, Ex(-3.0)),
      Ok(bftUnsignedInt8, B<uint8_t>(200), bftSingle, B(200.0f)),
      Ok(bftSignedInt32, B<int32_t>(738950), bftDate, B<int32_t>(738950)),
      Fail(bftSignedInt64, B<int64_t>(int64_t{1} << 40), bftDate, 30051),
      Ok(bftSignedInt32, B<int32_t>(1000), bftTime, B<int32_t>(1000)),
      Ok(bftSignedInt32, B<int32_t>(5), bftDateTime, DT(5, 0)),
      Fail(bftSignedInt32, B<int32_t>(5), bftBlob, 30052),
      Ok(bftSignedInt32, B<int32_t>(0), bftLogical, Lg(false)),
      Ok(bftUnsignedInt8, B<uint8_t>(2), bftLogical, Lg(true)),
      Ok(bftSignedInt32, B<int32_t>(3), bftCurrency, B(3.0)),
      // Reals
      Ok(bftDouble, B(1.5), bftVarchar, A("1,5")),
      Ok(bftSingle, B(0.1f), bftVarchar, A("0,100000001490116")),
      Ok(bftExtended, Ex(1e20), bftVarchar, A("1E20")),
      Ok(bftDouble, B(-2.5), bftWideVarchar, W(u"-2,5")),
      Ok(bftDouble, B(-2.7), bftSignedInt32, B<int32_t>(-2)),
      Ok(bftExtended, Ex(255.9), bftUnsignedInt8, B<uint8_t>(255)),
      Fail(bftDouble, B(300.0), bftSignedInt8, 30051),
      Fail(bftDouble, B(1e300), bftSignedInt64, 30051),
      Ok(bftDouble, B(0.1), bftSingle, B(0.1f)),
      Ok(bftDouble, B(0.1), bftExtended, Ex(0.1)),
      Ok(bftExtended, Ex(0.1), bftDouble, B(0.1)),
      Fail(bftDouble, B(1e300), bftSingle, 30051),
      Fail(bftDouble, B(std::numeric_limits<double>::infinity()), bftVarchar, 30051),
      Fail(bftDouble, B(std::numeric_limits<double>::quiet_NaN()), bftSignedInt32, 30051),
      Ok(bftDouble, B(738950.9), bftDate, B<int32_t>(738950)),
      Ok(bftDouble, B(-1.5), bftDate, B<int32_t>(-1)),
      Ok(bftDouble, B(86400001.7), bftTime, B<int32_t>(1)),
      Ok(bftDouble, B(693595.5), bftDateTime, DT(693595, 43200000)),
      Fail(bftDouble, B(1.5), bftBlob, 30052),
      Ok(bftDouble, B(0.0), bftLogical, Lg(false)),
      Ok(bftSingle, B(0.1f), bftLogical, Lg(true)),
      Ok(bftDouble, B(1.5), bftCurrency, B(1.5)),
      // Dates
      Ok(bftDate, B<int32_t>(738950), bftVarchar, A("05/03/2024")),
      Ok(bftDate, B<int32_t>(kNoDate), bftVarchar, A("")),
      Ok(bftDate, B<int32_t>(738950), bftWideChar, W(u"05/03/2024")),
      Ok(bftDate, B<int32_t>(738950), bftSignedInt32, B<int32_t>(738950)),
      Fail(bftDate, B<int32_t>(738950), bftSignedInt16, 30051),
      Ok(bftDate, B<int32_t>(738950), bftDouble, B(738950.0)),
      Ok(bftDate, B<int32_t>(-5), bftDate, B<int32_t>(-5)),
      Ok(bftDate, B<int32_t>(86400005), bftTime, B<int32_t>(5)),
      Ok(bftDate, B<int32_t>(738950), bftDateTime, DT(738950, 0)),
      Fail(bftDate, B<int32_t>(738950), bftBlob, 30052),
      Ok(bftDate, B<int32_t>(kNoDate), bftLogical, Lg(false)),
      Ok(bftDate, B<int32_t>(0), bftLogical, Lg(true)),
      Ok(bftDate, B<int32_t>(738950), bftCurrency, B(738950.0)),
      // Times: midnight writes out like any other time
      Ok(bftTime, B<int32_t>(52200000), bftVarchar, A("14:30:00")),
      Ok(bftTime, B<int32_t>(0), bftVarchar, A("00:00:00")),
      Ok(bftTime, B<int32_t>(52200000), bftWideVarchar, W(u"14:30:00")),
      Ok(bftTime, B<int32_t>(52200000), bftSignedInt32, B<int32_t>(52200000)),
      Fail(bftTime, B<int32_t>(52200000), bftSignedInt16, 30051),
      Ok(bftTime, B<int32_t>(43200000), bftDouble, B(43200000.0)),
      Ok(bftTime, B<int32_t>(5), bftDate, B<int32_t>(5)),
      Ok(bftTime, B<int32_t>(-1), bftTime, B<int32_t>(-1)),
      Ok(bftTime, B<int32_t>(1000), bftDateTime, DT(kNoDate, 1000)),
      Fail(bftTime, B<int32_t>(1000), bftBlob, 30052),
      Ok(bftTime, B<int32_t>(0), bftLogical, Lg(false)),
      Ok(bftTime, B<int32_t>(1000), bftCurrency, B(1000.0)),
      // Date-times
      Ok(bftDateTime, DT(738950, 52200000), bftVarchar, A("05/03/2024 14:30:00")),
      Ok(bftDateTime, DT(738950, 0), bftVarchar, A("05/03/2024")),
      Ok(bftDateTime, DT(kNoDate, 0), bftVarchar, A("")),
      Fail(bftDateTime, DT(kNoDate, 1000), bftVarchar, 30051),
      Ok(bftDateTime, DT(738950, 52200000), bftWideVarchar, W(u"05/03/2024 14:30:00")),
      Ok(bftDateTime, DT(738950, 52200000), bftSignedInt32, B<int32_t>(738950)),
      Ok(bftDateTime, DT(693595, 43200000), bftDouble, B(693595.5)),
      Ok(bftDateTime, DT(693595, 43200000), bftSingle, B(693595.5f)),
      Ok(bftDateTime, DT(693595, 43200000), bftExtended, Ex(693595.5)),
      Ok(bftDateTime, DT(kNoDate, 43200000), bftDouble, B(0.5)),
      Ok(bftDateTime, DT(738950, 52200000), bftDate, B<int32_t>(738950)),
      Ok(bftDateTime, DT(738950, 52200000), bftTime, B<int32_t>(52200000)),
      Ok(bftDateTime, DT(1, 2), bftDateTime, DT(1, 2)),
      Fail(bftDateTime, DT(1, 2), bftBlob, 30052),
      Ok(bftDateTime, DT(kNoDate, 0), bftLogical, Lg(false)),
      Ok(bftDateTime, DT(kNoDate, 1), bftLogical, Lg(true)),
      Ok(bftDateTime, DT(693595, 43200000), bftCurrency, B(693595.5)),
      Ok(bftDateTime, DT(693595, 1), bftCurrency, B(693595.0)),
      // Logicals
      Ok(bftLogical, Lg(true), bftVarchar, A("True")),
      Ok(bftLogical, Lg(false), bftWideVarchar, W(u"False")),
      Ok(bftLogical, B<int16_t>(1), bftSignedInt32, B<int32_t>(1)),
      Ok(bftLogical, Lg(false), bftUnsignedInt8, B<uint8_t>(0)),
      Ok(bftLogical, Lg(true), bftDouble, B(1.0)),
      Fail(bftLogical, Lg(true), bftDate, 30052),
      Fail(bftLogical, Lg(true), bftTime, 30052),
      Fail(bftLogical, Lg(true), bftDateTime, 30052),
      Fail(bftLogical, Lg(true), bftBlob, 30052),
      Ok(bftLogical, B<int16_t>(1), bftLogical, B<int16_t>(1)),
      Fail(bftLogical, Lg(true), bftCurrency, 30052),
      // Currency: four decimals, halves to even, in its text
      Ok(bftCurrency, B(12.34565), bftVarchar, A("12,3456")),
      Ok(bftCurrency, B(0.00015), bftVarchar, A("0,0002")),
      Ok(bftCurrency, B(-3.5), bftWideVarchar, W(u"-3,5")),
      Ok(bftCurrency, B(-2.99), bftSignedInt32, B<int32_t>(-2)),
      Ok(bftCurrency, B(1.25), bftDouble, B(1.25)),
      Ok(bftCurrency, B(1.25), bftSingle, B(1.25f)),
      Fail(bftCurrency, B(1.0), bftDate, 30052),
      Fail(bftCurrency, B(1.0), bftTime, 30052),
      Fail(bftCurrency, B(1.0), bftDateTime, 30052),
      Fail(bftCurrency, B(1.0), bftBlob, 30052),
      Ok(bftCurrency, B(0.0), bftLogical, Lg(false)),
      Ok(bftCurrency, B(9.99), bftCurrency, B(9.99)),
      // Types with no rules on one side
      Fail(bftUnknown, A("1"), bftVarchar, 30052),
      Fail(bftBytes, A("1"), bftVarchar, 30052),
      Fail(bftVarBytes, A("1"), bftSignedInt32, 30052),
      Fail(bftBFile, A("1"), bftVarchar, 30052),
      Fail(bftVarchar, A("1"), bftUnknown, 30052),
      Fail(bftVarchar, A("1"), bftClob, 30052),
      Fail(bftVarchar, A("1"), bftWideClob, 30052),
      Fail(bftVarchar, A("1"), bftBytes, 30052),
      Fail(bftVarchar, A("1"), bftVarBytes, 30052),
      Fail(bftVarchar, A("1"), bftBFile, 30052),
      Fail(bftClob, A("1"), bftClob, 30052),
      Fail(bftWideClob, W(u"1"), bftWideClob, 30052),
  };
}

// One loop runs the whole table, so this text is what identifies a failing row. The bytes are
// shown in hex because they may hold zeros or characters that do not print.
std::string Describe(const TCell& cell) {
  return BaseFieldTypeName(cell.Source) + " [" + SpacedHex(cell.Bytes) + "] size " +
         std::to_string(cell.SourceSize) + " -> " + BaseFieldTypeName(cell.Target);
}

// Runs each row down one of two paths, chosen by its Code. An exception other than EOrvException
// is not caught here and ends the test at that row.
TEST(ConvertValueTest, EveryRuleGivesItsBytesOrItsError) {
  for (const TCell& cell : Cells()) {
    SCOPED_TRACE(Describe(cell));
    if (cell.Code != 0) {
      try {
        // The call needs a variable for the size even though it is expected to raise; the value is
        // not looked at afterwards.
        int32_t newSize = -7;
        ConvertValue(cell.Bytes.data(), cell.SourceSize, cell.Source, newSize, cell.Target);
        // Reached only when the call returns normally. Without it, a pair that wrongly converts
        // would pass unnoticed, since the checks sit in the handler.
        ADD_FAILURE() << "converted instead of raising " << cell.Code;
      } catch (const EOrvException& e) {
        EXPECT_EQ(e.NativeError, cell.Code);
        // Matches part of the message because the full text goes on with the native error number.
        // The names come from BaseFieldTypeName, so this checks that the right two types are named
        // in the right order; their literal spelling is checked in ErrorMessagesNameBothTypes.
        EXPECT_THAT(e.Message, HasSubstr("Cannot cast from '" + BaseFieldTypeName(cell.Source) +
                                         "' to '" + BaseFieldTypeName(cell.Target) + "'"));
      }
      // A raised conversion leaves no block to inspect or free, so the success path must be
      // skipped.
      continue;
    }
    // Starts at a size that no block can have. The next lines use it as a length, so a conversion
    // that forgot to set it would fail the row rather than pass on a leftover value.
    int32_t newSize = -7;
    void* block = ConvertValue(cell.Bytes.data(), cell.SourceSize, cell.Source, newSize, cell.Target);
    // Copied by length and before the block is freed. Stopping at a terminator would hide errors:
    // the five BLOB bytes of "ab", zero, "cd" must arrive in a VARCHAR block as six bytes, with
    // the inner zero kept.
    const std::string result(static_cast<const char*>(block), static_cast<size_t>(newSize));
    // The size reported to the caller must be the size the memory manager has on record for the
    // block, with no slack. This has to be asked while the block is still allocated.
    EXPECT_EQ(MemoryManager().GetMemoryBufferSize(block), newSize);
    MemoryManager().FreeMem(block);
    EXPECT_EQ(SpacedHex(result), SpacedHex(cell.Expected));
  }
}

// The families the rules are written for, named independently of the engine's own grouping.
std::string SourceFamily(TOrvBaseFieldType type) {
  // An empty name marks a type that no rule accepts as a source. The integers are whatever is left
  // over, so a new base type that is not an integer needs a case of its own, or it would pass as
  // covered by the integer rows.
  switch (type) {
    case bftChar: case bftVarchar: return "ANSI";
    case bftWideChar: case bftWideVarchar: return "wide";
    case bftBlob: case bftClob: return "BLOB";
    case bftWideClob: return "wide CLOB";
    case bftSingle: case bftDouble: case bftExtended: return "real";
    case bftDate: return "date";
    case bftTime: return "time";
    case bftDateTime: return "date-time";
    case bftLogical: return "logical";
    case bftCurrency: return "currency";
    case bftUnknown: case bftBytes: case bftVarBytes: case bftBFile: return "";
    default: return "integer";
  }
}
std::string TargetFamily(TOrvBaseFieldType type) {
  // Targets differ from sources in the large text types. The two CLOB types can be read but not
  // produced, and BLOB, which shares a family with CLOB as a source, stands alone as a target.
  if (type == bftClob || type == bftWideClob) return "";
  if (type == bftBlob) return "BLOB";
  return SourceFamily(type);
}

// Builds both lists from the enumeration rather than from the table, so the table cannot hide its
// own gaps. With 11 source families and 10 target families, 110 pairs must each have at least one
// row.
TEST(ConvertValueTest, TheCellTableMeetsEverySourceFamilyWithEveryTargetFamily) {
  std::set<std::string> sources;
  std::set<std::string> targets;
  // Walks the numeric values of the enumeration, so bftUnknown must stay its first member and
  // bftBFile its last for every type to be seen.
  for (int t = bftUnknown; t <= bftBFile; ++t) {
    const auto type = static_cast<TOrvBaseFieldType>(t);
    if (!SourceFamily(type).empty()) sources.insert(SourceFamily(type));
    if (!TargetFamily(type).empty()) targets.insert(TargetFamily(type));
  }
  // Rows that expect an error count as well, since having no rule is also a result to be checked.
  // Rows with an unsupported type add pairs with an empty family name, which match nothing in the
  // two lists.
  std::set<std::pair<std::string, std::string>> met;
  for (const TCell& cell : Cells())
    met.insert({SourceFamily(cell.Source), TargetFamily(cell.Target)});
  for (const std::string& source : sources)
    for (const std::string& target : targets)
      EXPECT_TRUE(met.count({source, target})) << source << " -> " << target << " has no cell";
}

TEST(ConvertValueTest, ErrorMessagesNameBothTypes) {
  // Compares whole messages, including the type names as a user reads them and the trailing error
  // number. The cell table checks only a part of the message, with names taken from the engine
  // itself.
  const struct {
    TOrvBaseFieldType Source;
    std::string Bytes;
    TOrvBaseFieldType Target;
    int32_t Code;
    const char* Message;
  } cases[] = {
      {bftVarchar, A("3000000000"), bftUnsignedInt32, 30051,
       "Cannot cast from 'STRING' to 'CARDINAL' - Native error: 30051"},
      {bftVarchar, A("abc"), bftSignedInt32, 30051,
       "Cannot cast from 'STRING' to 'INTEGER' - Native error: 30051"},
      {bftLogical, Lg(true), bftDate, 30052,
       "Cannot cast from 'LOGICAL' to 'DATE' - Native error: 30052"},
  };
  // Each case goes through ConvertValueToNewMemory, so the form without a size is shown to raise
  // the same errors as ConvertValue.
  for (const auto& c : cases) {
    try {
      ConvertValueToNewMemory(c.Bytes.data(), -1, c.Source, c.Target);
      ADD_FAILURE() << c.Message;
    } catch (const EOrvException& e) {
      EXPECT_EQ(e.NativeError, c.Code);
      EXPECT_EQ(e.Message, c.Message);
    }
  }
}

// Changes the decimal separator and keeps the other Italian conventions, so a different result in
// the test below can come from the separator alone.
TFormatSettings WithDecimalPoint() {
  TFormatSettings settings = TFormatSettings::Italian();
  settings.DecimalSeparator = '.';
  return settings;
}

TEST(ConvertValueTest, RealTextUsesTheFullStopWhateverTheLocaleAndLeavesTheSettingsAlone) {
  // The rest of the test means something only if the locale's separator differs from the full
  // stop. An ASSERT stops here if the process settings are not the Italian ones, instead of
  // letting later lines fail for a misleading reason.
  ASSERT_EQ(FormatSettings().DecimalSeparator, ',');
  const std::string text = A("1.5");
  void* real = ConvertValueToNewMemory(text.data(), -1, bftVarchar, bftDouble);
  EXPECT_EQ(B(1.5), std::string(static_cast<char*>(real), 8));
  MemoryManager().FreeMem(real);
  // The same text that has just been read as a double is refused as money, because money is parsed
  // with the locale's comma.
  EXPECT_THROW(ConvertValueToNewMemory(text.data(), -1, bftVarchar, bftCurrency), EOrvException);
  // Checked after one conversion that succeeded and one that raised, so a separator swapped for
  // the parse and not restored on either path would show.
  EXPECT_EQ(FormatSettings().DecimalSeparator, ',');

  // Under a locale that writes a full stop, money reads it too, and text is written with it.
  TScopedFormatSettings point(WithDecimalPoint());
  void* money = ConvertValueToNewMemory(text.data(), -1, bftVarchar, bftCurrency);
  EXPECT_EQ(B(1.5), std::string(static_cast<char*>(money), 8));
  MemoryManager().FreeMem(money);
  const std::string value = B(1.5);
  // Left unset because ConvertValue fills it in; the returned size then bounds the copy of the
  // written text.
  int32_t size;
  void* written = ConvertValue(value.data(), -1, bftDouble, size, bftVarchar);
  EXPECT_EQ(A("1.5"), std::string(static_cast<char*>(written), static_cast<size_t>(size)));
  MemoryManager().FreeMem(written);
}

TEST(ConvertValueTest, TextSourcesStopAtTheSourceSizeWithoutATerminator) {
  // The size passed is 2, so the result must be 42. The 7 after it is there to be noticed: reading
  // one byte too many would give 427, and no terminator would stop the read after that.
  const char unterminated[3] = {'4', '2', '7'};
  void* block = ConvertValueToNewMemory(unterminated, 2, bftVarchar, bftSignedInt32);
  EXPECT_EQ(B<int32_t>(42), std::string(static_cast<char*>(block), 4));
  MemoryManager().FreeMem(block);
}

TEST(ConvertValueTest, ANilBufferRaisesAndTakesNoMemory) {
  try {
    // An integer does convert to a double, so the pair has a rule and the error must be 30051, the
    // value refused, rather than 30052.
    ConvertValueToNewMemory(nullptr, -1, bftSignedInt32, bftDouble);
    ADD_FAILURE() << "converted a nil buffer";
  } catch (const EOrvException& e) {
    EXPECT_EQ(e.NativeError, 30051);
  }
}

// ---- The x87 extended form ----------------------------------------------------------------------

std::string ExtendedBytes(uint64_t significand, uint16_t signExponent) {
  // Writes the ten bytes one by one from the low end, so the result does not depend on the
  // machine's byte order or on a compiler type for extended reals. For 1.0, with significand
  // 0x8000000000000000 and exponent 0x3FFF, it gives seven zero bytes, then 80 FF 3F.
  std::string bytes(10, '\0');
  for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(significand >> (8 * i));
  bytes[8] = static_cast<char>(signExponent);
  bytes[9] = static_cast<char>(signExponent >> 8);
  return bytes;
}

// The stored exponent is 16383 plus the power of two. 0.1 is 1.6 times 2^-4, giving 0x3FFB, and
// -2.0 is 2^1 with the sign bit, giving 0xC000. The least subnormal double, 2^-1074, becomes a
// normal extended value, so its significand must be shifted until the top bit is set.
TEST(ExtendedTest, DoublesTakeTheirExactTenByteForm) {
  const struct {
    double Value;
    uint64_t Significand;
    uint16_t SignExponent;
  } cases[] = {
      {1.0, 0x8000000000000000u, 0x3FFF},
      {-2.0, 0x8000000000000000u, 0xC000},
      {0.1, 0xCCCCCCCCCCCCD000u, 0x3FFB},
      {0.0, 0, 0},
      {-0.0, 0, 0x8000},
      {DBL_MAX, 0xFFFFFFFFFFFFF800u, 0x43FE},
      {std::numeric_limits<double>::denorm_min(), 0x8000000000000000u, 16383 - 1074},
      {3 * std::numeric_limits<double>::denorm_min(), 0xC000000000000000u, 16383 - 1073},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value);
    std::string bytes(10, '\0');
    DoubleToExtended(c.Value, bytes.data());
    EXPECT_EQ(SpacedHex(bytes), SpacedHex(ExtendedBytes(c.Significand, c.SignExponent)));
    const double back = ExtendedToDouble(bytes.data());
    // Compares bytes instead of using ==, because 0.0 == -0.0 is true and a lost sign would go
    // unnoticed.
    EXPECT_EQ(std::memcmp(&back, &c.Value, sizeof back), 0) << back;
  }
  // Neither value has a place among the finite forms above, so the conversion must raise instead
  // of writing an encoding for it.
  std::string bytes(10, '\0');
  EXPECT_THROW(DoubleToExtended(std::numeric_limits<double>::infinity(), bytes.data()), EInvalidOp);
  EXPECT_THROW(DoubleToExtended(std::nan(""), bytes.data()), EInvalidOp);
}

TEST(ExtendedTest, ReadingBackRoundsToNearestEvenAndRefusesWhatADoubleCannotHold) {
  const double one = 1.0;
  // The distance from 1.0 to the next double, 2^-52. An extended significand has 11 more bits than
  // a double's, so near 1.0 one such step is 0x800 in the significand and half a step is 0x400,
  // which is where the bit patterns below come from.
  const double ulp = std::nextafter(1.0, 2.0) - 1.0;
  const double denormMin = std::numeric_limits<double>::denorm_min();
  // Each row sits on or beside a rounding boundary. In 0x8000000000000C00 the low bits are one
  // step plus a half: the candidates are one step, which is odd, and two steps, which is even, so
  // the tie goes up. In the subnormal rows the unit is 2^-1074, so an exponent of -1075 means half
  // a unit.
  const struct {
    uint64_t Significand;
    uint16_t SignExponent;
    double Expected;
  } rounding[] = {
      {0x8000000000000400u, 0x3FFF, one},                   // half way, to even
      {0x8000000000000401u, 0x3FFF, one + ulp},             // past half way
      {0x8000000000000C00u, 0x3FFF, one + 2 * ulp},         // half way from odd, up
      {0xFFFFFFFFFFFFFC00u, 0x3FFE, 1.0},                   // carries into the exponent
      {0x8000000000000000u, 16383 - 1075, 0.0},             // half the least subnormal: to even
      {0xC000000000000000u, 16383 - 1075, denormMin},       // three quarters of it: up
      {0x8000000000000000u, 16383 - 1076, 0.0},             // a quarter: down
      {0x4000000000000000u, 0, 0.0},                        // an extended denormal
      {0x8000000000000000u, 0xBFFF, -1.0},
  };
  for (const auto& c : rounding) {
    SCOPED_TRACE(SpacedHex(ExtendedBytes(c.Significand, c.SignExponent)));
    // The string made by ExtendedBytes is a temporary that lives until the whole expression ends,
    // so the pointer from data() is good for this call but must not be kept in a variable.
    EXPECT_EQ(ExtendedToDouble(ExtendedBytes(c.Significand, c.SignExponent).data()), c.Expected);
  }
  // Beyond DBL_MAX once rounded, infinities, NaNs and unnormals.
  EXPECT_THROW(ExtendedToDouble(ExtendedBytes(0xFFFFFFFFFFFFFC00u, 0x43FE).data()), EOverflow);
  // Exponent 0x43FF stands for 2^1024, the first power of two beyond the double range. The pattern
  // tested just before lies exactly half way between DBL_MAX and that power; the tie rounds up to
  // it, so it overflows as well.
  EXPECT_THROW(ExtendedToDouble(ExtendedBytes(0x8000000000000000u, 0x43FF).data()), EOverflow);
  // An all-ones exponent, 0x7FFF without the sign, is kept for special values. With only the
  // integer bit set the value is an infinity; with further bits set, as on the next line, it is a
  // NaN. Both raise EInvalidOp, not EOverflow.
  EXPECT_THROW(ExtendedToDouble(ExtendedBytes(0x8000000000000000u, 0x7FFF).data()), EInvalidOp);
  EXPECT_THROW(ExtendedToDouble(ExtendedBytes(0xC000000000000000u, 0xFFFF).data()), EInvalidOp);
  // The exponent is an ordinary one but the integer bit is clear. The same significand with
  // exponent 0 is a legal denormal and reads back as 0.0 in the table above, so the exponent alone
  // makes the difference.
  EXPECT_THROW(ExtendedToDouble(ExtendedBytes(0x4000000000000000u, 0x3FFF).data()), EInvalidOp);
}

TEST(ExtendedTest, IntegersConvertExactlyBothWays) {
  // The significand is the magnitude shifted left until its top bit is set, and the exponent is
  // 16383 plus that bit's position. For 2^62 + 1 the shift is one, giving 0x8000000000000002 and
  // 0x403D; a detour through a double would lose the final 1. Zero has no top bit to shift to and
  // is stored as all zeros.
  const struct {
    TOrvBaseFieldType Type;
    std::string Integer;
    uint64_t Significand;
    uint16_t SignExponent;
  } cases[] = {
      // 2^62 + 1 and the ends of LARGEINT need all 64 bits of the significand.
      {bftSignedInt64, B<int64_t>((int64_t{1} << 62) + 1), 0x8000000000000002u, 0x403D},
      {bftSignedInt64, B(std::numeric_limits<int64_t>::max()), 0xFFFFFFFFFFFFFFFEu, 0x403D},
      {bftSignedInt64, B(std::numeric_limits<int64_t>::min()), 0x8000000000000000u, 0xC03E},
      {bftSignedInt64, B<int64_t>(-3), 0xC000000000000000u, 0xC000},
      {bftSignedInt64, B<int64_t>(0), 0, 0},
      {bftUnsignedInt32, B<uint32_t>(4294967295u), 0xFFFFFFFF00000000u, 0x401E},
      {bftSignedInt8, B<int8_t>(-128), 0x8000000000000000u, 0xC006},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(BaseFieldTypeName(c.Type) + " " + SpacedHex(c.Integer));
    const std::string extended = ExtendedBytes(c.Significand, c.SignExponent);
    int32_t size;
    void* block = ConvertValue(c.Integer.data(), -1, c.Type, size, bftExtended);
    EXPECT_EQ(SpacedHex(std::string(static_cast<char*>(block), size)), SpacedHex(extended));
    MemoryManager().FreeMem(block);
    // Reads back from the expected bytes and not from the block just produced, so an error in one
    // direction cannot cancel the same error in the other.
    block = ConvertValue(extended.data(), -1, bftExtended, size, c.Type);
    EXPECT_EQ(SpacedHex(std::string(static_cast<char*>(block), size)), SpacedHex(c.Integer));
    MemoryManager().FreeMem(block);
  }
}

TEST(ExtendedTest, ConvertsToIntegersTruncatedTowardZeroWithinTheTarget) {
  // The expected integers show that the extended form is truncated directly. With exponent 0x4034
  // the value is scaled by 2^53, so bit 0x400 of the significand weighs exactly 1; rounding to a
  // double first would drop it. The range is checked at both ends: 128 is one too many for a
  // signed byte, and -1 has no unsigned form.
  const struct {
    std::string Extended;
    TOrvBaseFieldType Target;
    std::string Expected;  // empty: 30051
  } cases[] = {
      // 2^53 + 1 lies between two doubles: only an exact conversion keeps the 1.
      {ExtendedBytes(0x8000000000000400u, 0x4034), bftSignedInt64,
       B<int64_t>((int64_t{1} << 53) + 1)},
      // 1 - 2^-64 reads back as the double 1.0, but truncates to 0.
      {ExtendedBytes(0xFFFFFFFFFFFFFFFFu, 0x3FFE), bftSignedInt32, B<int32_t>(0)},
      {Ex(-2.75), bftSignedInt32, B<int32_t>(-2)},
      {ExtendedBytes(0x4000000000000000u, 0), bftSignedInt16, B<int16_t>(0)},  // a denormal
      {ExtendedBytes(0x8000000000000000u, 0x403E), bftSignedInt64, ""},       // 2^63
      {ExtendedBytes(0x8000000000000001u, 0xC03E), bftSignedInt64, ""},       // below INT64_MIN
      {Ex(128.0), bftSignedInt8, ""},
      {Ex(-1.0), bftUnsignedInt32, ""},
      {ExtendedBytes(0xC000000000000000u, 0x7FFF), bftSignedInt32, ""},  // NaN
      {ExtendedBytes(0x4000000000000000u, 0x3FFF), bftSignedInt32, ""},  // unnormal
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(SpacedHex(c.Extended) + " to " + BaseFieldTypeName(c.Target));
    // An integer result always has at least one byte, so an empty string is free to stand for a
    // conversion that must raise.
    if (c.Expected.empty()) {
      // The call is wrapped in a lambda so that it runs, and raises, inside the helper, which
      // hands back the native error for comparison.
      EXPECT_EQ(testing::NativeErrorOf([&] {
                  ConvertValueToNewMemory(c.Extended.data(), -1, bftExtended, c.Target);
                }),
                30051);
      continue;
    }
    int32_t size;
    void* block = ConvertValue(c.Extended.data(), -1, bftExtended, size, c.Target);
    EXPECT_EQ(SpacedHex(std::string(static_cast<char*>(block), size)), SpacedHex(c.Expected));
    MemoryManager().FreeMem(block);
  }
}

// ---- Result types -------------------------------------------------------------------------------

const std::map<std::string, TOrvBaseFieldType>& Abbreviations() {
  // Built on the first call and shared afterwards. The dash is an entry like the others, so a cell
  // where two types do not meet needs no special treatment in ReadTable. Types such as BLOB and
  // BYTES have no abbreviation, because they appear in neither table.
  static const std::map<std::string, TOrvBaseFieldType> names = {
      {"Ch", bftChar},          {"WCh", bftWideChar},     {"Vc", bftVarchar},
      {"WVc", bftWideVarchar},  {"I8", bftSignedInt8},    {"I16", bftSignedInt16},
      {"I32", bftSignedInt32},  {"I64", bftSignedInt64},  {"U8", bftUnsignedInt8},
      {"U16", bftUnsignedInt16}, {"U32", bftUnsignedInt32}, {"Sg", bftSingle},
      {"Db", bftDouble},        {"Ex", bftExtended},      {"Dt", bftDate},
      {"Tm", bftTime},          {"DTm", bftDateTime},     {"Cl", bftClob},
      {"WCl", bftWideClob},     {"Lg", bftLogical},       {"Cy", bftCurrency},
      {"-", bftUnknown}};
  return names;
}

// The header row names the right operands; each row starts with its left operand.
constexpr const char* kArithmeticTable = R"(
      Ch  WCh Vc  WVc I8  I16 I32 I64 U8  U16 U32 Sg  Db  Ex  Dt  Tm  DTm Cl  WCl Lg  Cy
Ch    Ch  WCh Vc  WVc Ch  Ch  Ch  Ch  Ch  Ch  Ch  Ch  Ch  Ch  Ch  Ch  Ch  Ch  WCh Ch  Ch
WCh   WCh WCh WCh WVc WCh WCh WCh WCh WCh WCh WCh WCh WCh WCh WCh WCh WCh WCh WCh WCh WCh
Vc    Vc  WCh Vc  WVc Vc  Vc  Vc  Vc  Vc  Vc  Vc  Vc  Vc  Vc  Vc  Vc  Vc  Vc  WVc Vc  Vc
WVc   WVc WVc WVc WVc WVc WVc WVc WVc WVc WVc WVc WVc WVc WVc WVc WVc WVc WVc WVc WVc WVc
I8    Ch  WCh Vc  WVc I8  I16 I32 I64 I16 U16 U32 Sg  Db  Ex  Dt  Tm  DTm -   -   I8  Cy
I16   Ch  WCh Vc  WVc I16 I16 I32 I64 I16 U16 U32 Sg  Db  Ex  Dt  Tm  DTm -   -   I16 Cy
I32   Ch  WCh Vc  WVc I32 I32 I32 I64 I32 I32 I64 Sg  Db  Ex  Dt  Tm  DTm -   -   I32 Cy
I64   Ch  WCh Vc  WVc I64 I64 I64 I64 I64 I64 I64 Sg  Db  Ex  Dt  Tm  DTm -   -   I64 Cy
U8    Ch  WCh Vc  WVc I16 I16 I32 I64 U8  U16 U32 Sg  Db  Ex  Dt  Tm  DTm -   -   U8  Cy
U16   Ch  WCh Vc  WVc I32 I32 I32 I64 U16 U16 U32 Sg  Db  Ex  Dt  Tm  DTm -   -   U16 Cy
U32   Ch  WCh Vc  WVc I64 I64 I64 I64 U32 U32 U32 Sg  Db  Ex  Dt  Tm  DTm -   -   U32 Cy
Sg    Ch  WCh Vc  WVc Sg  Sg  Sg  Sg  Sg  Sg  Sg  Sg  Db  Ex  Dt  Tm  DTm -   -   Sg  Cy
Db    Ch  WCh Vc  WVc Db  Db  Db  Db  Db  Db  Db  Db  Db  Ex  Dt  Tm  DTm -   -   Db  Cy
Ex    Ch  WCh Vc  WVc Ex  Ex  Ex  Ex  Ex  Ex  Ex  Ex  Ex  Ex  Dt  Tm  DTm -   -   Ex  Cy
Dt    Ch  WCh Vc  WVc Dt  Dt  Dt  Dt  Dt  Dt  Dt  Dt  Dt  Dt  Dt  DTm DTm -   -   -   -
Tm    Ch  WCh Vc  WVc Tm  Tm  Tm  Tm  Tm  Tm  Tm  Tm  Tm  Tm  DTm Tm  DTm -   -   -   -
DTm   Ch  WCh Vc  WVc DTm DTm DTm DTm DTm DTm DTm DTm DTm DTm DTm DTm DTm -   -   -   -
Cl    Ch  WCh Vc  WVc -   -   -   -   -   -   -   -   -   -   -   -   -   Ch  WCh -   -
WCl   WCh WCh WVc WVc -   -   -   -   -   -   -   -   -   -   -   -   -   WCh WCh -   -
Lg    Ch  WCh Vc  WVc I8  I16 I32 I64 U8  U16 U32 Sg  Db  Ex  -   -   -   -   -   Lg  -
Cy    Ch  WCh Vc  WVc Cy  Cy  Cy  Cy  Cy  Cy  Cy  Sg  Db  Ex  -   -   -   -   -   -   Cy
)";

// The same, except that text and the temporal types meet as the temporal type.
constexpr const char* kComparisonTable = R"(
      Ch  WCh Vc  WVc I8  I16 I32 I64 U8  U16 U32 Sg  Db  Ex  Dt  Tm  DTm Cl  WCl Lg  Cy
Ch    Ch  WCh Vc  WVc Ch  Ch  Ch  Ch  Ch  Ch  Ch  Ch  Ch  Ch  Dt  Tm  DTm Ch  WCh Ch  Ch
WCh   WCh WCh WCh WVc WCh WCh WCh WCh WCh WCh WCh WCh WCh WCh Dt  Tm  DTm WCh WCh WCh WCh
Vc    Vc  WCh Vc  WVc Vc  Vc  Vc  Vc  Vc  Vc  Vc  Vc  Vc  Vc  Dt  Tm  DTm Vc  WVc Vc  Vc
WVc   WVc WVc WVc WVc WVc WVc WVc WVc WVc WVc WVc WVc WVc WVc Dt  Tm  DTm WVc WVc WVc WVc
I8    Ch  WCh Vc  WVc I8  I16 I32 I64 I16 U16 U32 Sg  Db  Ex  Dt  Tm  DTm -   -   I8  Cy
I16   Ch  WCh Vc  WVc I16 I16 I32 I64 I16 U16 U32 Sg  Db  Ex  Dt  Tm  DTm -   -   I16 Cy
I32   Ch  WCh Vc  WVc I32 I32 I32 I64 I32 I32 I64 Sg  Db  Ex  Dt  Tm  DTm -   -   I32 Cy
I64   Ch  WCh Vc  WVc I64 I64 I64 I64 I64 I64 I64 Sg  Db  Ex  Dt  Tm  DTm -   -   I64 Cy
U8    Ch  WCh Vc  WVc I16 I16 I32 I64 U8  U16 U32 Sg  Db  Ex  Dt  Tm  DTm -   -   U8  Cy
U16   Ch  WCh Vc  WVc I32 I32 I32 I64 U16 U16 U32 Sg  Db  Ex  Dt  Tm  DTm -   -   U16 Cy
U32   Ch  WCh Vc  WVc I64 I64 I64 I64 U32 U32 U32 Sg  Db  Ex  Dt  Tm  DTm -   -   U32 Cy
Sg    Ch  WCh Vc  WVc Sg  Sg  Sg  Sg  Sg  Sg  Sg  Sg  Db  Ex  Dt  Tm  DTm -   -   Sg  Cy
Db    Ch  WCh Vc  WVc Db  Db  Db  Db  Db  Db  Db  Db  Db  Ex  Dt  Tm  DTm -   -   Db  Cy
Ex    Ch  WCh Vc  WVc Ex  Ex  Ex  Ex  Ex  Ex  Ex  Ex  Ex  Ex  Dt  Tm  DTm -   -   Ex  Cy
Dt    Dt  Dt  Dt  Dt  Dt  Dt  Dt  Dt  Dt  Dt  Dt  Dt  Dt  Dt  Dt  DTm DTm -   -   -   -
Tm    Tm  Tm  Tm  Tm  Tm  Tm  Tm  Tm  Tm  Tm  Tm  Tm  Tm  Tm  DTm Tm  DTm -   -   -   -
DTm   DTm DTm DTm DTm DTm DTm DTm DTm DTm DTm DTm DTm DTm DTm DTm DTm DTm -   -   -   -
Cl    Ch  WCh Vc  WVc -   -   -   -   -   -   -   -   -   -   -   -   -   Ch  WCh -   -
WCl   WCh WCh WVc WVc -   -   -   -   -   -   -   -   -   -   -   -   -   WCh WCh -   -
Lg    Ch  WCh Vc  WVc I8  I16 I32 I64 U8  U16 U32 Sg  Db  Ex  -   -   -   -   -   Lg  -
Cy    Ch  WCh Vc  WVc Cy  Cy  Cy  Cy  Cy  Cy  Cy  Sg  Db  Ex  -   -   -   -   -   -   Cy
)";

// (left, right) -> result, read from a table above.
std::map<std::pair<TOrvBaseFieldType, TOrvBaseFieldType>, TOrvBaseFieldType> ReadTable(
    const char* text) {
  // Reads words separated by any run of blanks, so the alignment of the tables is only for the
  // reader. The first line with words gives the right operands and each later one a left operand
  // with its results. A misspelt abbreviation makes at() throw rather than slip through as an
  // unknown type.
  std::istringstream in(text);
  std::string line;
  std::vector<TOrvBaseFieldType> columns;
  std::map<std::pair<TOrvBaseFieldType, TOrvBaseFieldType>, TOrvBaseFieldType> table;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::vector<std::string> items;
    for (std::string word; words >> word;) items.push_back(word);
    // The raw strings open with a line break, so the first line read is empty and must not be
    // taken for the header.
    if (items.empty()) continue;
    // Empty columns mean that the header has not been seen yet, so this branch runs once per
    // table.
    if (columns.empty()) {
      for (const std::string& item : items) columns.push_back(Abbreviations().at(item));
      continue;
    }
    // A row needs one word more than there are columns, 22 for 21 operands. A forgotten cell would
    // otherwise shift the rest of its row to the left and give wrong expectations that still look
    // plausible.
    EXPECT_EQ(items.size(), columns.size() + 1) << line;
    const TOrvBaseFieldType left = Abbreviations().at(items[0]);
    // Item i belongs to column i - 1, since item 0 names the row. In row I8, item 9 is I16 and
    // column 8 is U8, so a signed byte with an unsigned byte meets in I16. Both bounds are tested
    // so that a row of the wrong length, already reported, does not index past either list.
    for (size_t i = 1; i < items.size() && i <= columns.size(); ++i)
      table[{left, columns[i - 1]}] = Abbreviations().at(items[i]);
  }
  return table;
}

// Walks every ordered pair of the enumeration, not only those in the tables, so a type the tables
// leave out is held to meeting nothing, even with itself. Both orders of a pair are visited, which
// matters because the rules are not symmetric.
TEST(GetResultDataTypeTest, BothTablesHoldCellForCellAndEveryOtherTypeMeetsNothing) {
  const auto arithmetic = ReadTable(kArithmeticTable);
  const auto comparison = ReadTable(kComparisonTable);
  for (int l = 0; l <= bftBFile; ++l) {
    for (int r = 0; r <= bftBFile; ++r) {
      const auto left = static_cast<TOrvBaseFieldType>(l);
      const auto right = static_cast<TOrvBaseFieldType>(r);
      SCOPED_TRACE(BaseFieldTypeName(left) + " with " + BaseFieldTypeName(right));
      // The lookup uses find because operator[] would need a table that is not const, and because
      // a missing pair has a meaning: the expected result is then bftUnknown.
      const auto a = arithmetic.find({left, right});
      const auto c = comparison.find({left, right});
      EXPECT_EQ(GetResultDataType(left, right, false),
                a == arithmetic.end() ? bftUnknown : a->second);
      EXPECT_EQ(GetResultDataType(left, right, true),
                c == comparison.end() ? bftUnknown : c->second);
    }
  }
}

TEST(GetResultDataTypeTest, OperandOrderDecidesSignednessAndMoney) {
  // Swapping the operands changes the answer: a signed byte with a WORD gives the unsigned 16-bit
  // type, the reverse widens to 32 bits signed. Code that reorders operands before asking for the
  // type would therefore change results. These pairs repeat cells of the tables on purpose, so a
  // change to the asymmetry fails under a name that explains it.
  EXPECT_EQ(GetResultDataType(bftSignedInt8, bftUnsignedInt16, false), bftUnsignedInt16);
  EXPECT_EQ(GetResultDataType(bftUnsignedInt16, bftSignedInt8, false), bftSignedInt32);
  EXPECT_EQ(GetResultDataType(bftDouble, bftCurrency, false), bftCurrency);
  EXPECT_EQ(GetResultDataType(bftCurrency, bftDouble, false), bftDouble);
  EXPECT_EQ(GetResultDataType(bftVarchar, bftDate, false), bftVarchar);
  EXPECT_EQ(GetResultDataType(bftVarchar, bftDate, true), bftDate);
}

TEST(GetResultFieldTypeTest, KeepsAnOperandWhoseBaseTypeIsTheResult) {
  // Left is tried before Right. Two fields of the same base type, such as an auto-increment and an
  // integer, keep the left declaration. A SMALLINT with a WORD meets in the unsigned 16-bit type,
  // which only the right operand has. Where the base types do not meet, as for BLOB with BLOB, the
  // declared result is aftUnknown.
  const struct {
    TOrvAdvancedFieldType Left, Right;
    bool ForComparison;
    TOrvAdvancedFieldType Expected;
  } cases[] = {
      {aftAutoInc, aftInteger, false, aftAutoInc},
      {aftInteger, aftAutoInc, false, aftInteger},
      {aftSmallint, aftWord, false, aftWord},
      {aftWord, aftSmallint, false, aftInteger},  // neither: the first type of SIGNEDINT32
      {aftTimeStamp, aftDate, false, aftTimeStamp},
      {aftString, aftDate, true, aftDate},
      {aftString, aftDate, false, aftString},
      {aftGuid, aftWideString, false, aftWideString},
      {aftBoolean, aftDate, false, aftUnknown},
      {aftBlob, aftBlob, false, aftUnknown},
  };
  for (const auto& c : cases)
    EXPECT_EQ(GetResultFieldType(c.Left, c.Right, c.ForComparison), c.Expected)
        << AdvancedFieldTypeName(c.Left) << " with " << AdvancedFieldTypeName(c.Right);
}

// ---- Comparison ---------------------------------------------------------------------------------

// A value in a heap block of exactly its size, so that a read beyond it is seen by the sanitizer
// (an empty value too: its block has no byte to read).
class TSizedValue {
public:
  // A NULL and an empty value both get a block of zero bytes, so FNull is what tells them apart.
  // The initializer of FBlock reads FSize, which works because members are initialized in the
  // order of their declaration, not of this list.
  explicit TSizedValue(const std::optional<std::string>& bytes)
      : FNull(!bytes), FSize(bytes ? bytes->size() : 0), FBlock(new char[FSize]) {
    // A NULL has no bytes to copy, and dereferencing an empty optional is undefined.
    if (bytes) std::memcpy(FBlock.get(), bytes->data(), FSize);
  }
  bool Null() const { return FNull; }
  // Gives a nil pointer only for NULL. An empty value yields a real pointer with size 0, since
  // CompareValues raises "Value is Null" for a nil buffer that is not flagged as null.
  const void* Data() const { return FNull ? nullptr : FBlock.get(); }
  int32_t Size() const { return static_cast<int32_t>(FSize); }

private:
  bool FNull;
  // Must stay declared before FBlock, whose allocation uses it.
  size_t FSize;
  std::unique_ptr<char[]> FBlock;
};

// UTF-16 text as a wide CLOB holds it: no terminator.
std::string WideClob(std::u16string_view text) {
  // Builds the terminated form and cuts off its last two bytes, so u"ab" leaves exactly four.
  // Without a terminator, only the size passed along tells the engine where the text ends.
  std::string bytes = W(text);
  bytes.resize(bytes.size() - 2);
  return bytes;
}

struct TCompareCase {
  const char* Name;
  TOrvBaseFieldType Type1;
  // An empty optional is NULL, while an empty string is a value of no bytes. The two must order
  // differently, so they cannot share one representation.
  std::optional<std::string> Value1;  // nullopt: NULL
  TOrvBaseFieldType Type2;
  std::optional<std::string> Value2;
  // Counts characters, not bytes, for text: 4 on a wide text covers eight bytes. -1 compares the
  // whole values.
  int32_t PartialLength;
  bool CaseInsensitive;
  TOrvCompareResult Expected;
};

// Takes sizes and null flags from the values themselves, so a case cannot state them wrongly.
// Tests that need a size of -1, or one that differs from the block, call CompareValues directly.
TOrvCompareResult CompareSized(TOrvBaseFieldType type1, const TSizedValue& left,
                               TOrvBaseFieldType type2, const TSizedValue& right,
                               int32_t partialLength = -1, bool caseInsensitive = false) {
  return CompareValues(left.Data(), right.Data(), left.Size(), right.Size(), type1, type2,
                       left.Null(), right.Null(), partialLength, caseInsensitive);
}

// Every value goes with its size, in a block of exactly that size.
TEST(CompareValuesTest, OrdersByTheCommonType) {
  constexpr std::nullopt_t kNull = std::nullopt;
  // Rows of mixed types depend on where the operands meet. The bytes FF and FF, as -1 and 255,
  // meet in a 16-bit signed type and so differ. A date with a time meets as a date-time, where the
  // time's date part is kNoDate. The largest LARGEINT, 2^63 - 1, stands against the extended 2^63
  // - 2: as doubles both would be 2^63 and equal, so the row holds only if they are compared as
  // extended reals.
  const TCompareCase cases[] = {
      {"both null", bftSignedInt32, kNull, bftVarchar, kNull, -1, false, cmprBothNull},
      {"left null", bftSignedInt32, kNull, bftSignedInt32, B<int32_t>(5), -1, false, cmprLeftNull},
      {"right null", bftBlob, A("x"), bftBlob, kNull, -1, false, cmprRightNull},
      {"prefix, no case", bftVarchar, A("abc"), bftVarchar, A("ABD"), 2, true, cmprEqual},
      {"whole, no case", bftVarchar, A("abc"), bftVarchar, A("ABD"), -1, true, cmprLower},
      {"case counts", bftVarchar, A("abc"), bftVarchar, A("ABC"), -1, false, cmprLower},
      {"case ignored", bftChar, A("abc"), bftVarchar, A("ABC"), -1, true, cmprEqual},
      {"accents kept", bftWideVarchar, W(u"\u00E8"), bftWideVarchar, W(u"E"), -1, true,
       cmprGreater},
      {"locale order", bftVarchar, A("\xE8" "a"), bftVarchar, A("f"), -1, false, cmprLower},
      {"wide prefix", bftWideChar, W(u"Rossi"), bftWideVarchar, W(u"ross"), 4, true, cmprEqual},
      {"ANSI meets wide", bftVarchar, A("b"), bftWideVarchar, W(u"a"), -1, false, cmprGreater},
      {"signed meets unsigned", bftSignedInt8, B<int8_t>(-1), bftUnsignedInt8, B<uint8_t>(255),
       -1, false, cmprLower},
      {"unsigned 32 bits", bftUnsignedInt32, B<uint32_t>(4000000000u), bftUnsignedInt32,
       B<uint32_t>(1), -1, false, cmprGreater},
      {"cardinal meets integer", bftUnsignedInt32, B<uint32_t>(4000000000u), bftSignedInt32,
       B<int32_t>(-1), -1, false, cmprGreater},
      {"int64", bftSignedInt64, B<int64_t>(-5), bftSignedInt64, B<int64_t>(3), -1, false,
       cmprLower},
      {"real meets integer", bftDouble, B(1.5), bftSignedInt32, B<int32_t>(2), -1, false,
       cmprLower},
      {"single", bftSingle, B(2.5f), bftSingle, B(2.5f), -1, false, cmprEqual},
      {"currency meets real", bftCurrency, B(2.5), bftDouble, B(2.25), -1, false, cmprGreater},
      {"extended sign", bftExtended, Ex(-1.0), bftExtended, Ex(0.5), -1, false, cmprLower},
      {"extended negatives", bftExtended, Ex(-3.0), bftExtended, Ex(-2.0), -1, false, cmprLower},
      {"extended zeros", bftExtended, Ex(0.0), bftExtended, Ex(-0.0), -1, false, cmprEqual},
      {"extended beyond a double", bftExtended, ExtendedBytes(0x8000000000000001u, 0x3FFF),
       bftDouble, B(1.0), -1, false, cmprGreater},
      {"date meets its text", bftDate, B<int32_t>(738950), bftVarchar, A("2024-03-05"), -1, false,
       cmprEqual},
      {"text meets a date", bftVarchar, A("2024-03-06"), bftDate, B<int32_t>(738950), -1, false,
       cmprGreater},
      {"time meets its text", bftWideVarchar, W(u"14:30:00"), bftTime, B<int32_t>(52200000), -1,
       false, cmprEqual},
      {"date meets a time", bftDate, B<int32_t>(2), bftTime, B<int32_t>(0), -1, false,
       cmprGreater},
      {"date-time by date", bftDateTime, DT(2, 0), bftDateTime, DT(1, 99), -1, false,
       cmprGreater},
      {"date-time by time", bftDateTime, DT(1, 5), bftDateTime, DT(1, 6), -1, false, cmprLower},
      {"logicals", bftLogical, Lg(false), bftLogical, Lg(true), -1, false, cmprLower},
      {"any true is true", bftLogical, B<int16_t>(1), bftLogical, Lg(true), -1, false, cmprEqual},
      {"LARGEINT meets an extended", bftSignedInt64, B(std::numeric_limits<int64_t>::max()),
       bftExtended, ExtendedBytes(0xFFFFFFFFFFFFFFFCu, 0x403D), -1, false, cmprGreater},
      // CLOB, wide CLOB and BYTES values have no terminator: their sizes end them.
      {"CLOB meets its text", bftClob, "abc", bftVarchar, A("abc"), -1, false, cmprEqual},
      {"CLOBs as text", bftClob, "abc", bftClob, "abd", -1, false, cmprLower},
      {"wide CLOB meets CLOB", bftWideClob, WideClob(u"abc"), bftClob, "abc", -1, false,
       cmprEqual},
      {"wide CLOB meets wide text", bftWideClob, WideClob(u"ab"), bftWideVarchar, W(u"ab"), -1,
       false, cmprEqual},
      {"BYTES", bftBytes, "abc", bftBytes, "abd", -1, false, cmprLower},
      {"BYTES past a zero byte", bftBytes, std::string("ab\0c", 4), bftBytes,
       std::string("ab\0d", 4), -1, false, cmprLower},
      {"empty text", bftVarchar, "", bftVarchar, A("a"), -1, false, cmprLower},
      {"empty CLOB", bftClob, "", bftVarchar, A("a"), -1, false, cmprLower},
  };
  for (const TCompareCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // The two temporaries live until the comparison has returned, so the pointers taken from them
    // inside CompareSized stay good.
    EXPECT_EQ(CompareSized(c.Type1, TSizedValue(c.Value1), c.Type2, TSizedValue(c.Value2),
                           c.PartialLength, c.CaseInsensitive),
              c.Expected);
  }
}

// Every pair of the type's edge values orders as its numbers, given with exact sizes, without
// sizes and with larger ones; a value shorter than the type is refused.
template <typename T>
void ExpectOrderedAsNumbers(TOrvBaseFieldType type) {
  using Limits = std::numeric_limits<T>;
  // The casts are needed because arithmetic on types narrower than int yields int. For an unsigned
  // T the minimum is 0, so 0 and 1 appear twice, which does no harm. The signed extremes would
  // expose an order made by subtraction, which overflows, and the unsigned maximum one that treats
  // the top bit as a sign.
  const T values[] = {Limits::min(), static_cast<T>(Limits::min() + 1), static_cast<T>(0),
                      static_cast<T>(1), static_cast<T>(Limits::max() - 1), Limits::max()};
  for (const T x : values) {
    for (const T y : values) {
      const TOrvCompareResult expected = x < y ? cmprLower : x > y ? cmprGreater : cmprEqual;
      const TSizedValue left(B<T>(x));
      const TSizedValue right(B<T>(y));
      // The plus signs promote the 8-bit types to int, so a failure prints numbers instead of
      // characters.
      EXPECT_EQ(CompareSized(type, left, type, right), expected) << +x << " " << +y;
      EXPECT_EQ(CompareValues(left.Data(), right.Data(), -1, -1, type, type, false, false, -1,
                              false),
                expected);
      // Two stray bytes follow the value and the size covers them. Only the bytes of the type may
      // count: if the tail were read as part of the number, FF 7F in its high end would change the
      // order.
      const TSizedValue wider(B<T>(x) + "\xFF\x7F");
      EXPECT_EQ(CompareValues(wider.Data(), right.Data(), wider.Size(), right.Size(), type, type,
                              false, false, -1, false),
                expected);
    }
  }
  const std::string value = B<T>(1);
  // One byte less than the type needs, so three for a DATE and none for a signed byte. A size of 0
  // is still a known size and must be refused; only -1 means that the value is complete.
  const auto shortBy = static_cast<int32_t>(sizeof(T) - 1);
  try {
    // The right operand has its full size, so the error can come only from the short left one.
    CompareValues(value.data(), value.data(), shortBy, sizeof(T), type, type, false, false, -1,
                  false);
    ADD_FAILURE() << "a value of " << shortBy << " bytes was compared";
  } catch (const EOrvException& e) {
    EXPECT_EQ(e.NativeError, 20311);
  }
}

// Dates and times take the signed 32-bit list because they are ordered by their plain numbers,
// negative values included, with no check that a day or a time of day is a sensible one.
TEST(CompareValuesTest, IntegersDatesAndTimesOfOneTypeOrderAsTheirNumbers) {
  ExpectOrderedAsNumbers<int8_t>(bftSignedInt8);
  ExpectOrderedAsNumbers<int16_t>(bftSignedInt16);
  ExpectOrderedAsNumbers<int32_t>(bftSignedInt32);
  ExpectOrderedAsNumbers<int64_t>(bftSignedInt64);
  ExpectOrderedAsNumbers<uint8_t>(bftUnsignedInt8);
  ExpectOrderedAsNumbers<uint16_t>(bftUnsignedInt16);
  ExpectOrderedAsNumbers<uint32_t>(bftUnsignedInt32);
  ExpectOrderedAsNumbers<int32_t>(bftDate);
  ExpectOrderedAsNumbers<int32_t>(bftTime);
}

TEST(CompareValuesTest, ReadsNoFurtherThanTheSizes) {
  // The bytes past each size differ from the other side; within the sizes the values are equal.
  const std::string ansi = "abcX";
  const std::string wide = W(u"abX");
  const std::string abc = A("abc");
  const std::string ab = W(u"ab");
  // The left text ends by its size, after three bytes, and the right one by the terminator that
  // its fourth byte holds. Both ways of ending must give the same text.
  EXPECT_EQ(CompareValues(ansi.data(), abc.data(), 3, 4, bftVarchar, bftVarchar, false, false, -1,
                          false),
            cmprEqual);
  // Sizes are bytes for wide text too: 4 bytes are the two characters "ab", and the 6 on the right
  // include the terminator.
  EXPECT_EQ(CompareValues(wide.data(), ab.data(), 4, 6, bftWideVarchar, bftWideVarchar, false,
                          false, -1, false),
            cmprEqual);
  // A CLOB and a VARCHAR are of different types, so the left value is first converted. The size
  // has to reach that conversion, or the X would become part of the text.
  EXPECT_EQ(CompareValues(ansi.data(), abc.data(), 3, 4, bftClob, bftVarchar, false, false, -1,
                          false),
            cmprEqual);
  // Here the right size is 3 and not 4, because BYTES values have no terminator: the zero at the
  // end would count as a fourth byte and make the right side longer.
  EXPECT_EQ(CompareValues(ansi.data(), abc.data(), 3, 3, bftBytes, bftBytes, false, false, -1,
                          false),
            cmprEqual);
}

TEST(CompareValuesTest, TerminatedValuesMayGoWithoutSizes) {
  const std::string abc = A("abc");
  const std::string abd = A("abd");
  const std::string wide = W(u"abd");
  const std::string five = B<int32_t>(5);
  // CHAR and VARCHAR are different types that meet in VARCHAR, so -1 has to work both for the
  // value that is converted and in the comparison that follows.
  EXPECT_EQ(CompareValues(abc.data(), abd.data(), -1, -1, bftVarchar, bftChar, false, false, -1,
                          false),
            cmprLower);
  EXPECT_EQ(CompareValues(wide.data(), abc.data(), -1, -1, bftWideVarchar, bftVarchar, false,
                          false, -1, false),
            cmprGreater);
  // One side is without a size and the other has it, which shows that each operand is judged by
  // its own size.
  EXPECT_EQ(CompareValues(five.data(), five.data(), -1, 4, bftSignedInt32, bftSignedInt32, false,
                          false, -1, false),
            cmprEqual);
}

// Within each real type the values are listed in their order; a NaN of any encoding stands
// below every number and equals every other NaN.
// ANSI text is ordered as the collator orders its wide text: random texts of
// letters and their case pairs, accented letters, blanks, punctuation and the code page's upper
// bytes, compared whole and by prefix, with and without case, filling their sizes or ending before
// them, some longer than the buffer a comparison keeps aside for short texts.
TEST(CompareValuesTest, AnsiTextOrdersAsItsWideText) {
  // Partners stand side by side at an even and an odd index, mostly one letter in its two cases,
  // so flipping the lowest bit of an index gives the partner: e at 2 and E at 3. Letters must be
  // added in pairs to keep this working. Neither string contains a zero byte, which the terminated
  // forms below rely on.
  const std::string letters = "aAeEiIzZ\xE0\xC0\xE8\xC8\xE9\xC9\xF2\xD2\xDF\xFF\x8A\x9A";
  const std::string others = " -.'09\x80\x85\x81\x9D\xA0\xB4";
  // A fixed seed makes each run draw the same texts with a given library, so a failure can be
  // repeated.
  std::mt19937 random(22);
  // Gives a number from 0 to n - 1, so n must be at least 1.
  auto pick = [&](int32_t n) { return std::uniform_int_distribution<int32_t>(0, n - 1)(random); };
  auto text = [&] {
    // About one text in ten has 120 to 179 characters and the rest 0 to 7. Short ones make ties,
    // prefixes and empty texts frequent; the long ones take the path for texts that do not fit the
    // small buffer.
    const int32_t length = pick(10) == 0 ? 120 + pick(60) : pick(8);
    std::string t;
    for (int32_t i = 0; i < length; ++i)
      t += pick(4) == 0 ? others[pick(static_cast<int32_t>(others.size()))]
                        : letters[pick(static_cast<int32_t>(letters.size()))];
    return t;
  };
  // A neighbour of a: another text, a with one letter swapped for its case pair, a longer or a
  // prefix.
  auto neighbour = [&](const std::string& a) {
    // Two independent texts usually differ in their first characters, which would leave the later
    // stages of the comparison almost untested. Deriving b from a gives pairs that differ only in
    // case or only in length.
    std::string b = a;
    switch (pick(4)) {
      case 0: return text();
      case 1: {
        // An empty text has no position to choose, and pick(0) would ask for a number from an
        // empty range.
        if (b.empty()) return b;
        const size_t at = static_cast<size_t>(pick(static_cast<int32_t>(b.size())));
        const size_t letter = letters.find(b[at]);
        // Only characters from the list of letters have a partner; punctuation, digits and the
        // other bytes stay as they are, and b then equals a.
        if (letter != std::string::npos) b[at] = letters[letter ^ 1];
        return b;
      }
      case 2: return b + text();
      // The length runs from 0 up to and including the whole text, so both an empty text and an
      // exact copy can come out.
      default: return b.substr(0, static_cast<size_t>(pick(static_cast<int32_t>(b.size()) + 1)));
    }
  };
  for (int32_t round = 0; round < 3000; ++round) {
    const std::string a = text();
    const std::string b = neighbour(a);
    // The expected order comes from the platform's collator on the widened texts, while the engine
    // is given the ANSI bytes. Any shortcut taken for ANSI text must therefore agree with the wide
    // comparison.
    const std::u16string wideA = AnsiToWide(AnsiString(a));
    const std::u16string wideB = AnsiToWide(AnsiString(b));
    // Each side fills its size, or ends with a terminator and bytes that must not count.
    const std::string storedA = pick(2) ? a : a + '\0' + "zz";
    // Chosen separately from the left side, so all four mixtures of filled and early-ending values
    // occur. The tails differ, zz against AA, so that reading past a terminator would tend to
    // change the result.
    const std::string storedB = pick(2) ? b : b + '\0' + "AA";
    for (const bool caseInsensitive : {false, true}) {
      // Each pair is compared whole and then by a prefix of 0 to 11 characters. A prefix may be
      // longer than a short text, and one of 0 compares no characters.
      for (const int32_t partial : {-1, pick(12)}) {
        SCOPED_TRACE(SpacedHex(a) + " with " + SpacedHex(b) + (caseInsensitive ? " no case" : "") +
                     " partial " + std::to_string(partial));
        const int expected =
            partial < 0 ? LocaleCompare(wideA, wideB, caseInsensitive)
                        : LocaleCompareN(wideA, wideB, static_cast<size_t>(partial),
                                         caseInsensitive);
        const TSizedValue left(storedA);
        const TSizedValue right(storedB);
        for (const TOrvBaseFieldType type : {bftVarchar, bftChar}) {
          EXPECT_EQ(CompareValueSign(left.Data(), right.Data(), left.Size(), right.Size(), type,
                                     type, false, false, partial, caseInsensitive),
                    expected);
        }
        // Repeats the comparison with sizes of -1, where only the terminator ends the text. The
        // stray tails are left out here, since a text that fills its size has no terminator to
        // stop at.
        const std::string terminatedA = a + '\0';
        const std::string terminatedB = b + '\0';
        EXPECT_EQ(CompareValueSign(terminatedA.data(), terminatedB.data(), -1, -1, bftVarchar,
                                   bftVarchar, false, false, partial, caseInsensitive),
                  expected);
      }
    }
  }
}

// BYTES values order by their unsigned bytes, then the shorter first, wherever the zero bytes
// fall; neither the collator nor a case rule takes part.
TEST(CompareValuesTest, BytesOrderByTheirUnsignedBytes) {
  // Values with an inner zero are built with an explicit length, because a plain literal would end
  // at the first zero. Case insensitivity is switched on in one row to show that it has no effect:
  // A is 0x41 and a is 0x61, so they stay different.
  const struct {
    std::string Left;
    std::string Right;
    int32_t PartialLength;
    bool CaseInsensitive;
    int Expected;
  } cases[] = {
      {std::string("a\0b", 3), "ab", -1, false, -1},  // the collator skips the zero: "equal"
      {"ab", std::string("ab\0", 3), -1, false, -1},
      {"\x80", "\x7F", -1, false, 1},  // unsigned: 0x80 above 0x7F
      {"\xE0", "b", -1, false, 1},      // the collator puts a-grave before b
      {"A", "a", -1, true, -1},        // no case rule
      {"B", "a", -1, false, -1},       // the collator puts a before B
      {"", std::string("\0", 1), -1, false, -1},
      {"abX", "abY", 2, false, 0},
      {std::string("a\0X", 3), std::string("a\0Y", 3), -1, false, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(SpacedHex(c.Left) + " with " + SpacedHex(c.Right));
    const TSizedValue left(c.Left);
    const TSizedValue right(c.Right);
    EXPECT_EQ(CompareValueSign(left.Data(), right.Data(), left.Size(), right.Size(), bftBytes,
                               bftBytes, false, false, c.PartialLength, c.CaseInsensitive),
              c.Expected);
    // Comparing the other way round must give the opposite sign, which a sorted index depends on.
    // Equal values give 0 both ways.
    EXPECT_EQ(CompareValueSign(right.Data(), left.Data(), right.Size(), left.Size(), bftBytes,
                               bftBytes, false, false, c.PartialLength, c.CaseInsensitive),
              -c.Expected);
  }
}

TEST(CompareValuesTest, NaNHasOnePlaceBelowEveryNumber) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const float nanF = std::numeric_limits<float>::quiet_NaN();
  const float infF = std::numeric_limits<float>::infinity();
  const struct {
    TOrvBaseFieldType Type;
    // Each value carries its place in the order, and the same rank means equal. Only the relation
    // between ranks counts, so a list may skip one. Both zeros share rank 3, and NaNs share rank 0
    // whatever their sign or remaining bits.
    std::vector<std::pair<int, std::string>> RankedValues;
  } types[] = {
      {bftSingle, {{0, B(nanF)}, {0, B(-nanF)}, {1, B(-infF)}, {2, B(-1.0f)}, {3, B(0.0f)},
                   {3, B(-0.0f)}, {4, B(1.0f)}, {5, B(infF)}}},
      {bftDouble, {{0, B(nan)}, {0, B(-nan)}, {1, B(-inf)}, {2, B(-1.0)}, {3, B(0.0)},
                   {3, B(-0.0)}, {4, B(1.0)}, {5, B(inf)}}},
      {bftCurrency, {{0, B(nan)}, {1, B(-inf)}, {2, B(-1.0)}, {3, B(0.0)}, {5, B(inf)}}},
      {bftExtended, {{0, ExtendedBytes(0xC000000000000000u, 0x7FFF)},
                     {0, ExtendedBytes(0xC000000000000001u, 0xFFFF)},
                     {0, ExtendedBytes(0x4000000000000000u, 0x7FFF)},  // integer bit clear
                     {1, ExtendedBytes(0x8000000000000000u, 0xFFFF)},
                     {2, Ex(-1.0)}, {3, Ex(0.0)}, {4, Ex(1.0)},
                     {5, ExtendedBytes(0x8000000000000000u, 0x7FFF)}}},
  };
  for (const auto& t : types) {
    // Pairs each value with each one of its list, itself included, so every relation is checked in
    // both directions. A plain < on reals would fail here, as it is false for a NaN on either
    // side.
    for (const auto& [rankA, a] : t.RankedValues) {
      for (const auto& [rankB, b] : t.RankedValues) {
        SCOPED_TRACE(BaseFieldTypeName(t.Type) + " " + SpacedHex(a) + " with " + SpacedHex(b));
        const TOrvCompareResult expected =
            rankA == rankB ? cmprEqual : (rankA < rankB ? cmprLower : cmprGreater);
        EXPECT_EQ(CompareSized(t.Type, TSizedValue(a), t.Type, TSizedValue(b)), expected);
      }
    }
  }
}

TEST(CompareValuesTest, RefusesWhatHasNoOrder) {
  // These strings own the bytes the table points to and so must outlive it; the rows hold bare
  // pointers.
  const std::string blob = A("x");
  const std::string logical = Lg(true);
  const std::string date = B<int32_t>(1);
  const std::string text = A("abc");
  const std::string dateTime = DT(1, 0);
  // The rows show which refusal applies. LOGICAL and DATE have no common type, giving 30044.
  // VARCHAR and DATE do meet, as DATE, so "abc" fails in the conversion with 30051. Two BLOBs are
  // of one type and need no common one, yet that type has no order, giving 30047.
  const struct {
    const void* Left;
    TOrvBaseFieldType Type1;
    int32_t Size1;
    const void* Right;
    TOrvBaseFieldType Type2;
    int32_t Size2;
    int32_t Code;
    const char* Message;
  } cases[] = {
      {blob.data(), bftBlob, 2, blob.data(), bftBlob, 2, 30047, "Unknown DataType: 'BLOB'"},
      {blob.data(), bftVarBytes, 2, blob.data(), bftVarBytes, 2, 30047,
       "Unknown DataType: 'VARBYTES'"},
      {logical.data(), bftLogical, 2, date.data(), bftDate, 4, 30044,
       "Cannot compare Incompatible DataTypes: 'LOGICAL' and 'DATE'"},
      {text.data(), bftVarchar, 4, date.data(), bftDate, 4, 30051,
       "Cannot cast from 'STRING' to 'DATE'"},
      {nullptr, bftSignedInt32, 4, date.data(), bftSignedInt32, 4, 30140, "Value is Null"},
      {date.data(), bftDate, 4, nullptr, bftVarchar, 1, 30140, "Value is Null"},
      // A fixed-size value cut short, as a damaged key would be, is not read beyond its size.
      {date.data(), bftSignedInt32, 2, date.data(), bftSignedInt32, 4, 20311,
       "Value of 2 bytes is too short for type 'INTEGER'"},
      {dateTime.data(), bftDateTime, 4, text.data(), bftVarchar, 4, 20311,
       "Value of 4 bytes is too short for type 'DATETIME'"},
      {text.data(), bftVarchar, 4, dateTime.data(), bftExtended, 8, 20311,
       "Value of 8 bytes is too short for type 'EXTENDED'"},
  };
  for (const auto& c : cases) {
    try {
      // Both null flags are false, so a nil pointer is an error here and not a NULL value.
      CompareValues(c.Left, c.Right, c.Size1, c.Size2, c.Type1, c.Type2, false, false, -1, false);
      ADD_FAILURE() << c.Message;
    } catch (const EOrvException& e) {
      EXPECT_EQ(e.NativeError, c.Code);
      EXPECT_THAT(e.Message, HasSubstr(c.Message));
    }
  }
}

TEST(CompareValueSignTest, NullsCountAsLowest) {
  const std::string one = B<int32_t>(1);
  const std::string two = B<int32_t>(2);
  // The flag alone makes a side NULL: its pointer is nil and its size of 4 is ignored. NULL sorts
  // before the value, so a left NULL gives -1 and a right one gives 1.
  EXPECT_EQ(CompareValueSign(nullptr, two.data(), 4, 4, bftSignedInt32, bftSignedInt32, true, false, -1,
                             false),
            -1);
  EXPECT_EQ(CompareValueSign(one.data(), nullptr, 4, 4, bftSignedInt32, bftSignedInt32, false, true, -1,
                             false),
            1);
  // Two NULLs count as equal, so the function gives a complete order that sorting can use without
  // treating NULL separately.
  EXPECT_EQ(CompareValueSign(nullptr, nullptr, 4, 4, bftSignedInt32, bftSignedInt32, true, true, -1,
                             false),
            0);
  // With both values present the sign follows the numbers, and the calls below, with the operands
  // swapped and then equal, must give 1 and 0.
  EXPECT_EQ(CompareValueSign(one.data(), two.data(), 4, 4, bftSignedInt32, bftSignedInt32, false, false,
                             -1, false),
            -1);
  EXPECT_EQ(CompareValueSign(two.data(), one.data(), 4, 4, bftSignedInt32, bftSignedInt32, false, false,
                             -1, false),
            1);
  EXPECT_EQ(CompareValueSign(two.data(), two.data(), 4, 4, bftSignedInt32, bftSignedInt32, false, false,
                             -1, false),
            0);
}

}  // namespace
}  // namespace orv
