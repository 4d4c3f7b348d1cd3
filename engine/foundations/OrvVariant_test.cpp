/*
 * Checks TOrvVariant from outside, through its typed accessors, raw blocks, arithmetic,
 * comparison, stream form and platform variants. Most tests are tables of TValue recipes, a type
 * plus a function that fills it: Make turns a recipe into a value, the operation runs, and
 * ExpectSame compares type and bytes with a value built from the expected recipe. ErrorOf turns a
 * raised error into a short text, so that a table can hold success and failure side by side. Where
 * an operation fails, the tests also look at what the value holds afterwards, since staying
 * unchanged is part of its contract.
 */
#include "engine/foundations/OrvVariant.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundations/OrvConverts.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "platform/os/Currency.h"
#include "platform/os/Exception.h"
#include "testing/BytesStream.h"
#include "testing/HexBytes.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::HexToBytes;
using testing::Raised;
using testing::SpacedHex;
using testing::TBytesStream;

// ---- Vocabulary ---------------------------------------------------------------------------------

// The block of a value as bytes; empty for NULL.
std::string BlockOf(const TOrvVariant& value) {
  // A value whose null flag is set may still hold a block; its old bytes must not show up here, or
  // two NULLs would seem different.
  if (value.GetIsNull()) return "";
  // The length is passed explicitly, so zero bytes inside a BLOB and the terminator of a text stay
  // in the result.
  return std::string(static_cast<const char*>(value.GetPData()),
                     static_cast<size_t>(value.GetDataSize()));
}

// Gives the type's name followed by NULL or the block in hex, e.g. the type name and " [07 00 00
// 00 ]" for the integer 7. It leaves out whether the block is linked and whether a NULL still
// holds one, so tests that care about either check it apart.
std::string Describe(const TOrvVariant& value) {
  return BaseFieldTypeName(value.GetDataType()) +
         (value.GetIsNull() ? " NULL" : " [" + SpacedHex(BlockOf(value)) + "]");
}

// The outcome of a call: "" when it returned, else the native code of an engine error or the
// name of the platform error.
std::string ErrorOf(const std::function<void()>& call) {
  // Handlers are tried in order, so the one for the general Exception has to stay last: placed
  // earlier it would catch the errors derived from it and the more specific names would be lost.
  try {
    call();
    return "";
  } catch (const EOrvException& e) {
    return std::to_string(e.NativeError);
  } catch (const EOverflow&) {
    return "EOverflow";
  } catch (const EInvalidOp&) {
    return "EInvalidOp";
  } catch (const Exception& e) {
    return "other: " + e.Message;
  }
}

// A value as a table names it: a type and how to fill it (nothing: NULL).
struct TValue {
  // The type that Make sets before filling; the accessor called by Fill has to match it where a
  // recipe is used on a bftUnknown value, because there the accessor decides the type.
  TOrvBaseFieldType Type;
  // Writes the data into a value that is either bftUnknown or already cleared to Type. An empty
  // function means there is nothing to write, and the value stays NULL.
  std::function<void(TOrvVariant&)> Fill;
};

// Clearing first gives the value its type and drops earlier data, so a setter in Fill converts
// into recipe.Type and a recipe without Fill ends as a NULL of that type, without a block.
void Make(const TValue& recipe, TOrvVariant& value) {
  value.Clear(recipe.Type);
  if (recipe.Fill) recipe.Fill(value);
}

// The short factories from here on keep the tables readable. Each lambda captures its argument by
// value, so a recipe can be stored and run later, and more than once, after the argument is gone.
TValue Null(TOrvBaseFieldType type) { return {type, nullptr}; }
TValue I8(int8_t v) { return {bftSignedInt8, [=](TOrvVariant& x) { x.SetAsShortint(v); }}; }
TValue I16(int16_t v) { return {bftSignedInt16, [=](TOrvVariant& x) { x.SetAsSmallint(v); }}; }
TValue I32(int32_t v) { return {bftSignedInt32, [=](TOrvVariant& x) { x.SetAsInteger(v); }}; }
TValue I64(int64_t v) { return {bftSignedInt64, [=](TOrvVariant& x) { x.SetAsInt64(v); }}; }
TValue U8(uint8_t v) { return {bftUnsignedInt8, [=](TOrvVariant& x) { x.SetAsByte(v); }}; }
TValue U16(uint16_t v) { return {bftUnsignedInt16, [=](TOrvVariant& x) { x.SetAsWord(v); }}; }
TValue U32(uint32_t v) { return {bftUnsignedInt32, [=](TOrvVariant& x) { x.SetAsCardinal(v); }}; }
TValue Sg(float v) { return {bftSingle, [=](TOrvVariant& x) { x.SetAsSingle(v); }}; }
TValue Db(double v) { return {bftDouble, [=](TOrvVariant& x) { x.SetAsDouble(v); }}; }
TValue Ex(double v) { return {bftExtended, [=](TOrvVariant& x) { x.SetAsExtended(v); }}; }
TValue Cy(double v) { return {bftCurrency, [=](TOrvVariant& x) { x.SetAsCurrency(v); }}; }
TValue Lg(bool v) { return {bftLogical, [=](TOrvVariant& x) { x.SetAsBoolean(v); }}; }
TValue Dt(int32_t v) { return {bftDate, [=](TOrvVariant& x) { x.SetAsOrvDate(v); }}; }
TValue Tm(int32_t v) { return {bftTime, [=](TOrvVariant& x) { x.SetAsOrvTime(v); }}; }
// Takes the engine's own units, a day number and the milliseconds of the day: DTm(738950,
// 52200000) is 2024-03-05 at 14:30, as 52200000 / 3600000 = 14.5 hours.
TValue DTm(int32_t date, int32_t time) {
  return {bftDateTime, [=](TOrvVariant& x) { x.SetAsOrvDateTime({date, time}); }};
}
// The text must not be empty if a stored value is wanted: the setter turns an empty text into
// NULL.
TValue Vc(std::string v) {
  return {bftVarchar, [=](TOrvVariant& x) { x.SetAsAnsiString(AnsiString(v)); }};
}
TValue WVc(std::u16string v) {
  return {bftWideVarchar, [=](TOrvVariant& x) { x.SetAsWideString(v); }};
}
// BLOBs have no typed accessor, so the bytes go in through SetData. They are copied because they
// live in the lambda's own string, and a linked value would point at freed memory once the recipe
// is destroyed. The size comes from the string, so embedded zeros count.
TValue Blob(std::string bytes) {
  return {bftBlob, [=](TOrvVariant& x) {
            x.SetData(bytes.data(), static_cast<int32_t>(bytes.size()), bftBlob, true);
          }};
}

// Comparing the descriptions instead of the values checks type, null state and bytes in one step,
// without relying on Compare, and a failure prints both sides in readable form.
void ExpectSame(const TOrvVariant& actual, const TOrvVariant& expected) {
  EXPECT_EQ(Describe(actual), Describe(expected));
}

// The date part of a date-time that carries no date. Add and Sub count it as day 0, which the
// arithmetic table relies on.
constexpr int32_t kNoDate = OrvDateTimeNoDate;

// ---- Typed access -------------------------------------------------------------------------------

TEST(OrvVariantAccessTest, EachAccessorStoresItsOwnTypeOnANewValueAndReadsItBack) {
  // A default value is bftUnknown, the one type that gives way to the accessor's type; on a value
  // of any other type the setter would convert instead.
  TOrvVariant v;
  v.SetAsShortint(-5);
  EXPECT_EQ(v.GetDataType(), bftSignedInt8);
  EXPECT_EQ(v.GetAsShortint(), -5);

  // Size is the expected block size in bytes. Text counts its terminator, so "abc" takes 3 + 1 = 4
  // bytes as ANSI and (3 + 1) * 2 = 8 as wide text; bftExtended takes the 10 bytes of its x87
  // form.
  const struct {
    TValue Value;
    int32_t Size;
    std::function<bool(const TOrvVariant&)> ReadsBack;
  } cases[] = {
      {I8(-5), 1, [](const TOrvVariant& x) { return x.GetAsShortint() == -5; }},
      {I16(-300), 2, [](const TOrvVariant& x) { return x.GetAsSmallint() == -300; }},
      {I32(-70000), 4, [](const TOrvVariant& x) { return x.GetAsInteger() == -70000; }},
      {I64(-5000000000), 8, [](const TOrvVariant& x) { return x.GetAsInt64() == -5000000000; }},
      {U8(250), 1, [](const TOrvVariant& x) { return x.GetAsByte() == 250; }},
      {U16(65000), 2, [](const TOrvVariant& x) { return x.GetAsWord() == 65000; }},
      {U32(4000000000u), 4,
       [](const TOrvVariant& x) { return x.GetAsCardinal() == 4000000000u &&
                                         x.GetAsLongWord() == 4000000000u; }},
      {Sg(1.5f), 4, [](const TOrvVariant& x) { return x.GetAsSingle() == 1.5f; }},
      {Db(0.1), 8, [](const TOrvVariant& x) { return x.GetAsDouble() == 0.1; }},
      {Ex(0.1), 10, [](const TOrvVariant& x) { return x.GetAsExtended() == 0.1; }},
      {Cy(12.3456), 8, [](const TOrvVariant& x) { return x.GetAsCurrency() == 12.3456; }},
      {Lg(true), 2, [](const TOrvVariant& x) { return x.GetAsBoolean() && x.GetAsLogical(); }},
      {Dt(738950), 4, [](const TOrvVariant& x) { return x.GetAsOrvDate() == 738950; }},
      {Tm(52200000), 4, [](const TOrvVariant& x) { return x.GetAsOrvTime() == 52200000; }},
      {DTm(738950, 52200000), 8,
       [](const TOrvVariant& x) {
         const TOrvDateTime d = x.GetAsOrvDateTime();
         return d.Date == 738950 && d.Time == 52200000;
       }},
      {Vc("abc"), 4, [](const TOrvVariant& x) { return x.GetAsAnsiString() == AnsiString("abc"); }},
      {WVc(u"abc"), 8, [](const TOrvVariant& x) { return x.GetAsWideString() == u"abc"; }},
  };
  for (const auto& c : cases) {
    // Built without Make on purpose of the check below: Make would set the type beforehand and
    // hide whether the accessor chose it.
    TOrvVariant value;
    // Calling an empty std::function throws, so a NULL recipe added to this table by mistake stops
    // the test here with a clear message.
    ASSERT_TRUE(c.Value.Fill);
    c.Value.Fill(value);  // on a value of bftUnknown
    SCOPED_TRACE(Describe(value));
    EXPECT_EQ(value.GetDataType(), c.Value.Type);
    EXPECT_EQ(value.GetDataSize(), c.Size);
    EXPECT_FALSE(value.GetIsNull());
    EXPECT_FALSE(value.GetIsDataLinked());
    EXPECT_TRUE(c.ReadsBack(value));
  }
}

TEST(OrvVariantAccessTest, ASetterKeepsTheValuesTypeAndAGetterConverts) {
  // The type is fixed by the constructor while the value is still NULL, so the integer 3 is
  // converted on its way in and the block holds a double.
  TOrvVariant real(bftDouble);
  real.SetAsInteger(3);
  EXPECT_EQ(real.GetDataType(), bftDouble);
  EXPECT_EQ(real.GetAsDouble(), 3.0);

  TOrvVariant number(bftSignedInt32);
  number.SetAsAnsiString(AnsiString("12"));
  EXPECT_EQ(number.GetDataType(), bftSignedInt32);
  EXPECT_EQ(number.GetAsInteger(), 12);
  // The getters convert a copy of the data on the way out; the stored integer keeps its type, so
  // it can be read as ANSI text, wide text and double in turn.
  EXPECT_EQ(number.GetAsAnsiString(), AnsiString("12"));
  EXPECT_EQ(number.GetAsWideString(), u"12");
  EXPECT_EQ(number.GetAsDouble(), 12.0);

  // A failed conversion leaves the value as it was.
  EXPECT_EQ(Raised([&] { number.SetAsAnsiString(AnsiString("abc")); }).NativeError, 30051);
  EXPECT_EQ(number.GetAsInteger(), 12);
  // The same rule in the other direction of types: the text does not convert to a double, and the
  // 3.0 stored earlier must survive the attempt.
  EXPECT_EQ(Raised([&] { real.SetAsAnsiString(AnsiString("x")); }).NativeError, 30051);
  EXPECT_EQ(real.GetAsDouble(), 3.0);
}

TEST(OrvVariantAccessTest, NullReadsAsEmptyTextButOtherTypesRaise) {
  TOrvVariant v(bftSignedInt32);
  v.SetAsInteger(5);
  v.SetAsAnsiString(AnsiString());  // an empty text is never stored
  EXPECT_TRUE(v.GetIsNull());
  // Becoming NULL through an empty text does not change the type, even though the text accessor
  // belongs to another one.
  EXPECT_EQ(v.GetDataType(), bftSignedInt32);
  EXPECT_EQ(v.GetAsAnsiString(), AnsiString());
  EXPECT_EQ(v.GetAsWideString(), u"");
  EXPECT_EQ(v.StrLen(), -1);
  // An integer has no value that could stand for NULL, so the getter raises, whereas the text
  // getters above can answer with the empty text.
  const EOrvException e = Raised([&] { v.GetAsInteger(); });
  EXPECT_EQ(e.NativeError, 30016);
  EXPECT_THAT(e.Message, HasSubstr("Value is Null"));
  EXPECT_EQ(ErrorOf([&] { v.GetAsTDateTime(); }), "30016");
  // GetAsVariant does not raise on NULL either, because a variant has a null state of its own to
  // return.
  EXPECT_EQ(ErrorOf([&] { v.GetAsVariant(); }), "");

  // On a bftUnknown value even an empty text sets the type: the result is a NULL of
  // bftWideVarchar, not of bftUnknown.
  TOrvVariant text;
  text.SetAsWideString(u"");
  EXPECT_TRUE(text.GetIsNull());
  EXPECT_EQ(text.GetDataType(), bftWideVarchar);
}

TEST(OrvVariantAccessTest, WritesGoInPlaceIntoAnOwnedBlockAndNeverIntoALinkedOne) {
  TOrvVariant v;
  v.SetAsInteger(1);
  void* block = v.GetPData();
  // SetNull only raises the flag and keeps the 4-byte block, so the next integer can be written
  // into the same memory; the equal addresses below show that no new block was taken.
  v.SetNull();
  v.SetAsInteger(2);
  EXPECT_EQ(v.GetPData(), block);
  EXPECT_FALSE(v.GetIsNull());
  EXPECT_EQ(v.GetAsInteger(), 2);

  // Stands for memory that belongs to someone else. It is declared before the value that links to
  // it and so outlives it, as a linked block must.
  int32_t foreign = 7;
  TOrvVariant linked;
  linked.SetData(&foreign, sizeof foreign, bftSignedInt32, false);
  EXPECT_TRUE(linked.GetIsDataLinked());
  EXPECT_EQ(linked.GetAsInteger(), 7);
  // Writing through the link would change the owner's data. The setter therefore gives the value a
  // block of its own, which is why foreign still holds 7 and the linked flag is gone.
  linked.SetAsInteger(8);
  EXPECT_EQ(foreign, 7);
  EXPECT_FALSE(linked.GetIsDataLinked());
  EXPECT_EQ(linked.GetAsInteger(), 8);
}

TEST(OrvVariantAccessTest, DatesAndTimesThroughPlatformValues) {
  TOrvVariant v;
  // The whole part counts days from 1899-12-30 and the fraction is the share of a day: 0.5 *
  // 86400000 = 43200000 milliseconds. The engine's day number for the same day is larger by
  // 693594, as 45356 + 693594 = 738950.
  v.SetAsTDateTime(45356.5);  // 2024-03-05 12:00
  EXPECT_EQ(v.GetDataType(), bftDateTime);
  EXPECT_EQ(v.GetAsOrvDateTime().Date, 738950);
  EXPECT_EQ(v.GetAsOrvDateTime().Time, 43200000);
  EXPECT_EQ(v.GetAsTDateTime(), 45356.5);
  EXPECT_EQ(v.GetAsTDate(), 45356.0);  // the whole days
  EXPECT_EQ(v.GetAsTTime(), 0.5);      // the time of day
  // The text form puts the day before the month, so 5 March is written 05/03.
  EXPECT_EQ(v.GetAsAnsiString(), AnsiString("05/03/2024 12:00:00"));

  TOrvVariant date;
  // The fraction is dropped and not rounded: three quarters of a day still give day 738950.
  date.SetAsTDate(45356.75);
  EXPECT_EQ(date.GetDataType(), bftDate);
  EXPECT_EQ(date.GetAsOrvDate(), 738950);
  TOrvVariant time;
  // A quarter of a day is 86400000 / 4 = 21600000 milliseconds.
  time.SetAsTTime(0.25);
  EXPECT_EQ(time.GetDataType(), bftTime);
  EXPECT_EQ(time.GetAsOrvTime(), 21600000);
  time.SetAsOrvTime(0);
  EXPECT_EQ(time.GetAsAnsiString(), AnsiString("00:00:00"));  // midnight is a time like others
}

TEST(OrvVariantAccessTest, StoredFormsOfLogicalAndExtended) {
  TOrvVariant logical;
  logical.SetAsBoolean(true);
  // True is the 16-bit integer -1, so both bytes are ff. Code that looks at the raw block must not
  // expect a 1.
  EXPECT_EQ(SpacedHex(BlockOf(logical)), "ff ff ");
  TOrvVariant extended;
  extended.SetAsExtended(1.0);
  // The lowest byte comes first: eight bytes of significand, whose top bit is the explicit integer
  // bit (80), then the exponent with its bias of 16383, which for 1.0 is 3FFF.
  EXPECT_EQ(SpacedHex(BlockOf(extended)), "00 00 00 00 00 00 00 80 ff 3f ");
  EXPECT_EQ(extended.GetAsAnsiString(), AnsiString("1"));
}

TEST(OrvVariantAccessTest, StrLenCountsCharacters) {
  TOrvVariant wide;
  wide.SetAsWideString(u"abc");
  // Characters, not bytes: a block of 8 bytes is 8 / 2 = 4 wide characters, and the terminator is
  // not counted.
  EXPECT_EQ(wide.StrLen(), 3);
  EXPECT_EQ(wide.GetDataSize(), 8);
  TOrvVariant ansi;
  ansi.SetAsAnsiString(AnsiString("abcd"));
  EXPECT_EQ(ansi.StrLen(), 4);
  TOrvVariant number;
  number.SetAsInteger(1234);
  EXPECT_EQ(number.StrLen(), -1);
}

// ---- Data blocks --------------------------------------------------------------------------------

TEST(OrvVariantDataTest, AssignCopiesOrLinks) {
  TOrvVariant source;
  source.SetAsAnsiString(AnsiString("abc"));

  TOrvVariant copy;
  // Gives the target another type and a smaller block first, so that Assign has to replace both
  // and cannot succeed by leaving something in place.
  copy.SetAsInteger(9);
  copy.Assign(source, true);
  EXPECT_NE(copy.GetPData(), source.GetPData());
  EXPECT_FALSE(copy.GetIsDataLinked());
  ExpectSame(copy, source);

  // A linked value must not be used after its source lets go of the block. Here link is declared
  // after source and is therefore destroyed first.
  TOrvVariant link;
  link.Assign(source, false);
  EXPECT_EQ(link.GetPData(), source.GetPData());
  EXPECT_TRUE(link.GetIsDataLinked());
  ExpectSame(link, source);

  // Self-assignment needs care because freeing the target's old block before copying would destroy
  // the very data to be copied.
  copy.Assign(copy, true);  // itself: nothing changes
  ExpectSame(copy, source);

  // Assigning a NULL hands over its type, so copy turns from text to bftDouble, and its old block
  // is given up rather than kept behind a null flag.
  TOrvVariant null(bftDouble);
  copy.Assign(null, true);
  EXPECT_TRUE(copy.GetIsNull());
  EXPECT_EQ(copy.GetDataType(), bftDouble);
  EXPECT_EQ(copy.GetPData(), nullptr);
}

TEST(OrvVariantDataTest, SetDataCopiesLinksAndNeverStoresAnEmptyValue) {
  const char text[] = "hello";
  TOrvVariant v;
  // The size 6 is the five letters plus the terminator, which a text block has to include.
  v.SetData(text, 6, bftVarchar, true);
  EXPECT_EQ(v.GetAsAnsiString(), AnsiString("hello"));
  void* block = v.GetPData();
  v.SetData("world", 6, bftVarchar, true);  // an owned block of that size is reused
  EXPECT_EQ(v.GetPData(), block);
  EXPECT_EQ(v.GetAsAnsiString(), AnsiString("world"));

  // Size 0: a NULL of the type; the old block goes back and no new one is taken.
  const int64_t before = MemoryManager().GetTotalMemAllocated();
  v.SetData(text, 0, bftBlob, true);
  EXPECT_TRUE(v.GetIsNull());
  EXPECT_EQ(v.GetPData(), nullptr);
  EXPECT_EQ(v.GetDataType(), bftBlob);
  // The drop equals the six bytes of the old block exactly; a new block, however small, would show
  // as a smaller difference.
  EXPECT_EQ(MemoryManager().GetTotalMemAllocated(), before - 6);

  // The link goes to the local array, which is declared before v and so is still there when v is
  // destroyed.
  v.SetData(text, 6, bftVarchar, false);
  EXPECT_EQ(v.GetPData(), text);
  EXPECT_TRUE(v.GetIsDataLinked());

  TOrvVariant own;
  own.SetAsInteger(5);
  // The value must remain the owner in this case. If the block were marked as linked, nobody would
  // free it; if it were freed first, the value would point at released memory. Only the type
  // changes, and the bits of 5 mean the same in both.
  own.SetData(own.GetPData(), 4, bftUnsignedInt32, false);  // linked to its own block
  EXPECT_FALSE(own.GetIsDataLinked());
  EXPECT_EQ(own.GetAsCardinal(), 5u);
}

TEST(OrvVariantDataTest, SetDataRefusesABlockShorterThanItsType) {
  const uint8_t bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Serves as source for sizes that are too short and, at the end, for one that fits. The bytes
  // differ from each other so that their order shows in the result.
  const struct {
    TOrvBaseFieldType Type;
    int32_t Size;
    const char* Name;
  } cases[] = {
      {bftSignedInt32, 2, "INTEGER"}, {bftSignedInt64, 7, "LARGEINT"},
      {bftDouble, 4, "FLOAT"},        {bftExtended, 8, "EXTENDED"},
      {bftDateTime, 4, "DATETIME"},   {bftLogical, 1, "LOGICAL"},
      {bftCurrency, 1, "CURRENCY"},
  };
  for (const auto& c : cases) {
    // Linking is checked as well as copying, since a linked block that is too short would make a
    // later read run past its end.
    for (const bool copy : {true, false}) {
      SCOPED_TRACE(std::string(c.Name) + (copy ? " copied" : " linked"));
      TOrvVariant v;
      // A recognisable value of a different type, so that a refused call which had already changed
      // the type or dropped the block would be noticed.
      v.SetAsInteger(7);
      const EOrvException e = Raised([&] { v.SetData(bytes, c.Size, c.Type, copy); });
      EXPECT_EQ(e.NativeError, 10185);
      EXPECT_THAT(e.Message, HasSubstr("Invalid value size " + std::to_string(c.Size) +
                                       " for type '" + c.Name + "'"));
      EXPECT_EQ(v.GetDataType(), bftSignedInt32);  // left as it was
      EXPECT_EQ(v.GetAsInteger(), 7);
    }
  }
  TOrvVariant exact;
  exact.SetData(bytes, 4, bftSignedInt32, true);
  // The lowest byte is stored first, so 01 02 03 04 reads as 0x04030201.
  EXPECT_EQ(exact.GetAsInteger(), 0x04030201);
}

TEST(OrvVariantDataTest, CopyDataToAddress) {
  TOrvVariant v;
  char buffer[8] = {};
  // A NULL is reported through the return value and not as an error; -1 switches off the size
  // check.
  EXPECT_FALSE(v.CopyDataToAddress(buffer, -1));
  v.SetAsInteger(0x01020304);
  // The integer needs 4 bytes and 3 are offered. The limit is the caller's statement of the
  // buffer's size, and going over it raises instead of cutting the value short.
  const EOrvException e = Raised([&] { v.CopyDataToAddress(buffer, 3); });
  EXPECT_EQ(e.NativeError, 20056);
  EXPECT_THAT(e.Message, HasSubstr("Buffer size exceeded"));
  EXPECT_TRUE(v.CopyDataToAddress(buffer, 4));
  EXPECT_EQ(SpacedHex(std::string(buffer, 4)), "04 03 02 01 ");

  TOrvVariant emptyText;
  // SetData can store what the accessors cannot: a block that holds just the terminator. Such a
  // value is not NULL, yet copying it still answers false, for one byte of ANSI text and two of
  // wide text alike.
  emptyText.SetData("", 1, bftVarchar, true);
  EXPECT_FALSE(emptyText.CopyDataToAddress(buffer, -1));
  TOrvVariant emptyWide;
  emptyWide.SetData(u"", 2, bftWideVarchar, true);
  EXPECT_FALSE(emptyWide.CopyDataToAddress(buffer, -1));
}

TEST(OrvVariantDataTest, CastConvertsInPlaceOrLeavesTheValueAlone) {
  TOrvVariant v;
  v.SetAsInteger(5);
  v.Cast(bftVarchar);
  EXPECT_EQ(v.GetDataType(), bftVarchar);
  EXPECT_EQ(v.GetAsAnsiString(), AnsiString("5"));

  v.SetAsAnsiString(AnsiString("abc"));
  // Text can be cast to an integer in general but this text cannot, which is error 30051; the cast
  // to bftBytes further down is refused with 30052. Neither may disturb the stored text.
  EXPECT_EQ(ErrorOf([&] { v.Cast(bftSignedInt32); }), "30051");
  EXPECT_EQ(v.GetDataType(), bftVarchar);
  EXPECT_EQ(v.GetAsAnsiString(), AnsiString("abc"));
  EXPECT_EQ(ErrorOf([&] { v.Cast(bftBytes); }), "30052");

  // A CLOB becomes text by getting its terminator; a linked one moves into a block of its own.
  char clob[3] = {'x', 'y', 'z'};
  TOrvVariant c;
  // A CLOB block has no terminator, so its size is the 3 characters themselves. The array has no
  // room for a fourth byte, so the cast needs a larger block of its own.
  c.SetData(clob, 3, bftClob, false);
  c.Cast(bftVarchar);
  EXPECT_FALSE(c.GetIsDataLinked());
  EXPECT_EQ(c.GetDataSize(), 4);
  EXPECT_EQ(c.GetAsAnsiString(), AnsiString("xyz"));

  // There is no data to convert in a NULL, so the cast just changes the type and cannot fail on
  // the content.
  TOrvVariant null(bftSignedInt32);
  null.Cast(bftDate);
  EXPECT_TRUE(null.GetIsNull());
  EXPECT_EQ(null.GetDataType(), bftDate);
}

TEST(OrvVariantDataTest, TheDataTypeSetterCastsAndClearsWhenTheCastFails) {
  TOrvVariant v;
  v.SetAsAnsiString(AnsiString("42"));
  v.SetDataType(bftSignedInt16);
  EXPECT_EQ(v.GetAsSmallint(), 42);

  TOrvVariant big;
  // A number that reads well as an integer but lies outside the range of -128 to 127. Cast would
  // raise here, while the type setter turns the failure into a NULL of the requested type.
  big.SetAsAnsiString(AnsiString("9999999"));
  big.SetDataType(bftSignedInt8);  // does not fit: cleared, without raising
  EXPECT_TRUE(big.GetIsNull());
  EXPECT_EQ(big.GetDataType(), bftSignedInt8);
  EXPECT_EQ(big.GetPData(), nullptr);

  // Covers a NULL that still holds its old integer block. Keeping those 4 bytes under the type
  // bftDouble would leave a block too short for its type.
  TOrvVariant held;
  held.SetAsInteger(1);
  held.SetNull();
  held.SetDataType(bftDouble);  // a NULL holding a block is cleared to the type
  EXPECT_EQ(held.GetPData(), nullptr);
  EXPECT_EQ(held.GetDataType(), bftDouble);
}

TEST(OrvVariantDataTest, TryToReduceWideStringToAnsiString) {
  // The reduction is for the whole text or not at all. In the first row both special characters
  // have one-byte codes, E0 and 80, and come back unchanged; in the second a single character
  // without a code keeps the text wide. A NULL loses nothing, so it changes type, and a number is
  // left alone.
  const struct {
    TValue Value;
    TValue Expected;
  } cases[] = {
      {WVc(u"\u00E0 \u20AC"), Vc("\xE0 \x80")},  // all in the ANSI code page
      {WVc(u"\u015Fi"), WVc(u"\u015Fi")},        // s-cedilla is not: stays wide
      {Null(bftWideVarchar), Null(bftVarchar)},
      {I32(5), I32(5)},
  };
  for (const auto& c : cases) {
    TOrvVariant v, expected;
    Make(c.Value, v);
    Make(c.Expected, expected);
    SCOPED_TRACE(Describe(v));
    v.TryToReduceWideStringToAnsiString();
    ExpectSame(v, expected);
  }
}

// ---- Arithmetic ---------------------------------------------------------------------------------

struct TArithmeticCase {
  TValue Left;
  // One of + - * /, as understood by Apply.
  char Op;
  TValue Right;
  // Names the type as well as the value of the result, since the left operand takes on the result
  // type of the pair.
  TValue Expected;      // when Error is empty
  const char* Error;    // native code or platform error name
};

// Changes left in place, as the operators do. Any character other than + - * ends in Division, so
// a mistyped operator in a table would not be reported here.
void Apply(TOrvVariant& left, char op, const TOrvVariant& right) {
  switch (op) {
    case '+': left.Add(right); break;
    case '-': left.Sub(right); break;
    case '*': left.Mul(right); break;
    default: left.Division(right); break;
  }
}

// The result type depends on the order of the operands, not just on the pair. A double plus a
// currency gives a currency, the reverse a double. U16(5) + I8(-1) meets as a 32-bit integer and
// gives 4, but I8(-1) + U16(5) meets as a WORD, which cannot hold -1, and raises 30051. Text
// beside a number under Add concatenates: 5 + "7" is "57", not 12.
TEST(OrvVariantArithmeticTest, ResultsAndNullsByTheResultType) {
  const int32_t kMax32 = std::numeric_limits<int32_t>::max();
  // The smallest value has no positive counterpart: dividing it by -1 gives 2147483648, one more
  // than the largest 32-bit integer. The same holds for -128 / -1 in 8 bits.
  const int32_t kMin32 = std::numeric_limits<int32_t>::min();
  const int64_t kMax64 = std::numeric_limits<int64_t>::max();
  // Infinity can be stored as an operand, and some operations on it have no numeric result:
  // infinity minus infinity or zero times infinity is 20551, not the overflow 20550. Under
  // Division the same kind of failure is reported as 30128.
  const double kInf = std::numeric_limits<double>::infinity();
  // Date-times carry and borrow whole days: 80000000 + 10000000 = 90000000 ms is one day of
  // 86400000 plus 3600000, so day 738000 becomes 738001; 1000 - 2000 = -1000 borrows a day and
  // gives 86399000 on day 737999. A plain bftTime has no day to carry into and stays at 90000000.
  // Under Add a NULL text gives way to the other operand, whereas a NULL number makes the result
  // NULL.
  const TArithmeticCase cases[] = {
      // text
      {I32(5), '+', Vc("7"), Vc("57"), ""},
      {Vc("5"), '+', I32(7), Vc("57"), ""},
      {WVc(u"a"), '+', Vc("b"), WVc(u"ab"), ""},
      {Vc("a"), '-', Vc("b"), {}, "30125"},
      {Vc("a"), '*', I32(2), {}, "30126"},
      {WVc(u"a"), '/', I32(2), {}, "30127"},
      // integers: the exact result, or an overflow
      {I32(7), '/', I32(2), I32(3), ""},
      {I32(-7), '/', I32(2), I32(-3), ""},
      {I32(7), '/', I32(0), {}, "30128"},
      {I32(kMin32), '/', I32(-1), {}, "30128"},
      {I8(-128), '/', I8(-1), {}, "30128"},
      {I32(kMax32), '+', I32(1), {}, "20310"},
      {I8(100), '+', I8(100), {}, "20310"},
      {U8(3), '-', U8(5), {}, "20310"},
      {I64(kMax64), '*', I64(2), {}, "20310"},
      {U16(5), '+', I8(-1), I32(4), ""},
      {I8(-1), '+', U16(5), {}, "30051"},  // meets as WORD, where -1 does not fit
      {I16(300), '*', U8(2), I16(600), ""},
      {U32(4000000000u), '-', I32(1), I64(3999999999), ""},
      {U8(200), '/', U8(7), U8(28), ""},
      // reals and money: finite results only
      {Db(1.5), '+', I32(2), Db(3.5), ""},
      {Db(7), '/', Db(0), {}, "30128"},
      {Db(0), '/', Db(0), {}, "30128"},
      {Db(1e308), '/', Db(1e-308), {}, "30128"},
      {Db(1e308), '*', Db(10), {}, "20550"},
      {Db(1e308), '+', Db(1e308), {}, "20550"},
      {Db(-1e308), '-', Db(1e308), {}, "20550"},
      {Sg(3e38f), '*', Sg(10), {}, "20550"},
      {Sg(3e38f), '+', Sg(3e38f), {}, "20550"},  // fits a double, not a SINGLE
      {Ex(1e308), '*', Ex(10), {}, "20550"},
      {Db(kInf), '-', Db(kInf), {}, "20551"},
      {Db(0), '*', Db(kInf), {}, "20551"},
      {Db(kInf), '+', Db(-kInf), {}, "20551"},
      {Db(kInf), '/', Db(kInf), {}, "30128"},
      {Sg(1.5f), '*', I8(2), Sg(3.0f), ""},
      {Ex(1.5), '*', Ex(2), Ex(3.0), ""},
      {Ex(1.5), '-', Db(0.5), Ex(1.0), ""},
      {Cy(1.25), '+', I32(1), Cy(2.25), ""},
      {Db(0.5), '+', Cy(1.0), Cy(1.5), ""},
      {Cy(1.0), '+', Db(0.5), Db(1.5), ""},
      // dates and times
      {Dt(738950), '+', I32(1), Dt(738951), ""},
      {Dt(738950), '-', Dt(738940), Dt(10), ""},
      {Dt(738950), '/', Dt(0), {}, "30128"},
      {Tm(80000000), '+', Tm(10000000), Tm(90000000), ""},
      {Tm(kMax32), '+', Tm(1), {}, "20310"},
      {DTm(738000, 80000000), '+', DTm(0, 10000000), DTm(738001, 3600000), ""},
      {DTm(738000, 1000), '-', DTm(0, 2000), DTm(737999, 86399000), ""},
      {Dt(738950), '+', Tm(52200000), DTm(738950, 52200000), ""},
      {Tm(52200000), '+', Dt(738950), DTm(738950, 52200000), ""},
      {Dt(738950), '-', Tm(3600000), DTm(738949, 82800000), ""},
      {DTm(kNoDate, 3600000), '+', DTm(kNoDate, 7200000), DTm(0, 10800000), ""},
      {DTm(10, 5), '*', DTm(2, 3), DTm(20, 15), ""},
      {DTm(10, 5), '/', DTm(2, 0), {}, "30128"},
      // logicals: OR under every operator
      {Lg(true), '+', Lg(false), Lg(true), ""},
      {Lg(true), '-', Lg(false), Lg(true), ""},
      {Lg(true), '*', Lg(false), Lg(true), ""},
      {Lg(false), '/', Lg(true), Lg(true), ""},
      {Lg(false), '*', Lg(false), Lg(false), ""},
      // pairs that do not meet
      {Lg(true), '+', Dt(1), {}, "30052"},
      {Blob("ab"), '+', I32(1), {}, "30052"},
      // NULL
      {I32(5), '+', Null(bftSignedInt32), Null(bftSignedInt32), ""},
      {Vc("a"), '+', Null(bftVarchar), Vc("a"), ""},
      {Vc("a"), '+', Null(bftSignedInt32), Vc("a"), ""},
      {Null(bftVarchar), '+', I32(7), I32(7), ""},
      {Null(bftWideVarchar), '+', Vc("x"), Vc("x"), ""},
      {Null(bftSignedInt32), '+', I32(7), Null(bftSignedInt32), ""},
      {I32(5), '-', Null(bftSignedInt32), Null(bftSignedInt32), ""},
      {Null(bftDouble), '-', I32(5), Null(bftDouble), ""},
      {Null(bftVarchar), '*', Vc("a"), Null(bftVarchar), ""},
      {Vc("a"), '/', Null(bftVarchar), Null(bftVarchar), ""},
      {Null(bftSignedInt32), '/', I32(0), Null(bftSignedInt32), ""},
  };
  for (const TArithmeticCase& c : cases) {
    // TOrvVariant cannot be copied, so the state before the operation is kept by running the left
    // recipe a second time.
    TOrvVariant left, right, before;
    Make(c.Left, left);
    Make(c.Right, right);
    Make(c.Left, before);
    SCOPED_TRACE(Describe(left) + " " + c.Op + " " + Describe(right));
    const std::string error = ErrorOf([&] { Apply(left, c.Op, right); });
    EXPECT_EQ(error, c.Error);
    if (std::string(c.Error).empty()) {
      TOrvVariant expected;
      Make(c.Expected, expected);
      ExpectSame(left, expected);
    } else {
      ExpectSame(left, before);  // a failed operation leaves the left operand as it was
    }
  }
}

TEST(OrvVariantArithmeticTest, DivisionWrapsThePlatformsMessage) {
  TOrvVariant a, b;
  a.SetAsInteger(7);
  b.SetAsInteger(0);
  // The platform's own division error is caught and raised again under the engine's code, with the
  // platform's message kept inside the text.
  const EOrvException e = Raised([&] { a.Division(b); });
  EXPECT_EQ(e.NativeError, 30128);
  EXPECT_THAT(e.Message, HasSubstr("Division error: Division by zero"));
  // Uses a as divisor once more; it still holds 7, because the failed division above left it
  // unchanged. The operator sign in the message comes from the operation that was called.
  const EOrvException text = Raised([&] {
    TOrvVariant s;
    s.SetAsAnsiString(AnsiString("a"));
    s.Division(a);
  });
  EXPECT_THAT(text.Message, HasSubstr("Non-numeric argument in numeric operator '/'"));
}

TEST(OrvVariantArithmeticTest, IntegerOverflowIsAnEngineError) {
  TOrvVariant a, b;
  a.SetAsInteger(std::numeric_limits<int32_t>::max());
  b.SetAsInteger(1);
  const EOrvException sum = Raised([&] { a.Add(b); });
  EXPECT_EQ(sum.NativeError, 20310);
  EXPECT_THAT(sum.Message, StartsWith("Integer overflow"));
  a.SetAsInteger(std::numeric_limits<int32_t>::min());
  // The failed negation leaves the smallest integer in a, and the division by -1 below depends on
  // finding it there.
  EXPECT_EQ(Raised([&] { a.InvertValue(); }).NativeError, 20310);
  // Division keeps its own code for every failure, an overflow included.
  b.SetAsInteger(-1);
  const EOrvException quotient = Raised([&] { a.Division(b); });
  EXPECT_EQ(quotient.NativeError, 30128);
  EXPECT_THAT(quotient.Message, HasSubstr("Division error: Integer overflow"));
}

// Real results beyond range or without a number are the engine's own errors, with their texts;
// an extended that holds no number fails the same way when it is read for an operation.
TEST(OrvVariantArithmeticTest, RealOverflowAndInvalidResultsAreEngineErrors) {
  TOrvVariant a, b;
  a.SetAsDouble(1e308);
  b.SetAsDouble(1e308);
  // The whole message is compared, because it also fixes the suffix that the engine adds with the
  // error's number.
  EXPECT_EQ(Raised([&] { a.Mul(b); }).Message, "Floating point overflow - Native error: 20550");
  a.SetAsDouble(std::numeric_limits<double>::infinity());
  b.SetAsDouble(std::numeric_limits<double>::infinity());
  EXPECT_EQ(Raised([&] { a.Sub(b); }).Message,
            "Invalid floating point operation - Native error: 20551");

  // An extended NaN (top exponent, fraction bits set) as it may stand in a record.
  const uint8_t nan[ExtendedSize] = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F};
  TOrvVariant extended;
  extended.SetData(nan, ExtendedSize, bftExtended, true);
  EXPECT_EQ(Raised([&] { extended.InvertValue(); }).NativeError, 20551);
  b.SetAsExtended(1.0);
  // The failed negation has kept the NaN in place, so this second operation meets it again, now
  // while reading the left operand.
  EXPECT_EQ(Raised([&] { extended.Add(b); }).NativeError, 20551);
}

// Negation must stay inside the value's own type: 128 does not fit 8 signed bits, and an unsigned
// type can negate nothing but 0. A logical is inverted by NOT. The two bftTime rows show that the
// null state is looked at before the type: a NULL time stays NULL, while a time with a value is
// refused with 30123.
TEST(OrvVariantArithmeticTest, InvertValue) {
  const struct {
    TValue Value;
    TValue Expected;
    const char* Error;
  } cases[] = {
      {I8(5), I8(-5), ""},
      {I8(-128), {}, "20310"},
      {I16(-32768), {}, "20310"},
      {I32(std::numeric_limits<int32_t>::min()), {}, "20310"},
      {I64(std::numeric_limits<int64_t>::min()), {}, "20310"},
      {I64(7), I64(-7), ""},
      {U8(5), {}, "20310"},  // -5 is no BYTE
      {U32(0), U32(0), ""},
      {Sg(1.5f), Sg(-1.5f), ""},
      {Db(2.5), Db(-2.5), ""},
      {Ex(0.1), Ex(-0.1), ""},
      {Cy(3.25), Cy(-3.25), ""},
      {Dt(5), Dt(-5), ""},
      {Dt(kNoDate), {}, "20310"},
      {Lg(true), Lg(false), ""},
      {Null(bftSignedInt32), Null(bftSignedInt32), ""},
      {Null(bftTime), Null(bftTime), ""},
      {Tm(5), {}, "30123"},
      {Vc("1"), {}, "30123"},
  };
  for (const auto& c : cases) {
    TOrvVariant v, before;
    Make(c.Value, v);
    Make(c.Value, before);
    SCOPED_TRACE(Describe(v));
    EXPECT_EQ(ErrorOf([&] { v.InvertValue(); }), c.Error);
    TOrvVariant expected;
    // After an error the expected value is the original one, since a refused negation must not
    // touch it.
    if (std::string(c.Error).empty())
      Make(c.Expected, expected);
    else
      Make(c.Value, expected);
    ExpectSame(v, expected);
  }
  TOrvVariant time;
  time.SetAsOrvTime(1);
  EXPECT_THAT(Raised([&] { time.InvertValue(); }).Message,
              HasSubstr("Cannot invert value with non-numeric type 'TIME'"));
}

// ---- Comparison ---------------------------------------------------------------------------------

TEST(OrvVariantCompareTest, NullsByThreeValuedLogicOrLowest) {
  // The two NULLs have different types on purpose: with no value on either side the types play no
  // part in the result.
  TOrvVariant null(bftSignedInt32), five, otherNull(bftVarchar);
  five.SetAsInteger(5);
  EXPECT_EQ(null.Compare(five, true, false, false), cmprLeftNull);
  EXPECT_EQ(null.Compare(five, false, false, false), cmprLower);
  EXPECT_EQ(five.Compare(null, true, false, false), cmprRightNull);
  EXPECT_EQ(five.Compare(null, false, false, false), cmprGreater);
  EXPECT_EQ(null.Compare(otherNull, true, false, false), cmprBothNull);
  EXPECT_EQ(null.Compare(otherNull, false, false, false), cmprEqual);

  // Sorted without three-valued logic, NULLs come first.
  std::vector<TValue> recipes = {I32(5), Null(bftSignedInt32), I32(-3), Null(bftSignedInt32),
                               I32(0)};
  // Held through pointers because a TOrvVariant can be neither copied nor moved, which sorting
  // needs to do with its elements.
  std::vector<std::unique_ptr<TOrvVariant>> values;
  for (const TValue& recipe : recipes) {
    values.push_back(std::make_unique<TOrvVariant>());
    Make(recipe, *values.back());
  }
  std::stable_sort(values.begin(), values.end(), [](const auto& a, const auto& b) {
    // Sorting needs a strict order: two NULLs must compare as equal, so that neither comes before
    // the other. With three-valued logic the null results are not cmprLower from either side, a
    // NULL would seem equal to every number, and the order would break down.
    return a->Compare(*b, false, false, false) == cmprLower;
  });
  std::string order;
  for (const auto& v : values) order += v->GetIsNull() ? "N " : std::to_string(v->GetAsInteger()) + " ";
  EXPECT_EQ(order, "N N -3 0 5 ");
}

TEST(OrvVariantCompareTest, TextIgnoringCaseAndByPartialKey) {
  TOrvVariant name, key;
  name.SetAsAnsiString(AnsiString("Rossi"));
  key.SetAsAnsiString(AnsiString("ross"));
  // The key has 4 characters, so "Ross" is compared with "ross", and ignoring case they are equal.
  // Without the partial key the fifth letter makes the longer name the greater one.
  EXPECT_EQ(name.Compare(key, false, true, true), cmprEqual);     // first 4 characters
  EXPECT_EQ(name.Compare(key, false, true, false), cmprGreater);  // whole texts
  EXPECT_NE(name.Compare(key, false, false, true), cmprEqual);    // case counts

  TOrvVariant wide;
  wide.SetAsWideString(u"ROSSINI");
  // The partial length is counted in characters and not bytes, so an ANSI key of 4 characters
  // selects the first 4 of a wide text too.
  EXPECT_EQ(wide.Compare(key, false, true, true), cmprEqual);

  TOrvVariant date, text;
  date.SetAsOrvDate(738950);
  text.SetAsAnsiString(AnsiString("2024-03-05"));
  // A date meets a text by value: the year-first text is recognised as day 738950, although the
  // same day is written out day first.
  EXPECT_EQ(date.Compare(text, false, false, false), cmprEqual);
  TOrvVariant logical;
  logical.SetAsBoolean(true);
  // A logical and a date have no common ground for comparison, and this raises an error instead of
  // giving some arbitrary order.
  EXPECT_EQ(ErrorOf([&] { logical.Compare(date, false, false, false); }), "30044");
}

// Values of one integer, date or time type are ordered as CompareValues orders their blocks,
// also at the ends of each range, in blocks larger than the type and against NULL.
TEST(OrvVariantCompareTest, SameTypeNumbersAgreeWithCompareValues) {
  struct TCase {
    TOrvBaseFieldType Type;
    // Wide enough for each of the listed types. A narrower type reads the low bytes, which come
    // first in memory: 0x80000000 under bftUnsignedInt32 must rank above 0x7FFFFFFF, where a
    // signed reading would make it negative.
    int64_t Values[6];
  };
  const TCase cases[] = {
      {bftSignedInt32, {INT32_MIN, -1, 0, 1, 7, INT32_MAX}},
      {bftDate, {-693594, 0, 1, 738950, 738951, INT32_MAX}},
      {bftTime, {0, 1, 43200000, 86399999, 86399998, -1}},
      {bftUnsignedInt32, {0, 1, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFE, 0xFFFFFFFF}},
      {bftSignedInt64, {INT64_MIN, INT64_MIN + 1, -1, 0, int64_t{1} << 40, INT64_MAX}},
      {bftSignedInt16, {INT16_MIN, -1, 0, 1, 300, INT16_MAX}},
  };
  for (const TCase& c : cases) {
    const int32_t size = GetDataTypeSize(c.Type, 0);
    for (const int64_t a : c.Values) {
      for (const int64_t b : c.Values) {
        // Each value in a block of 8 bytes, of which the type reads its own.
        TOrvVariant left, right;
        // A size above what the type needs is accepted, so the left block is 8 bytes whatever the
        // type, while the right one has exactly the type's size. The bytes beyond the type must
        // not influence the order.
        left.SetData(&a, 8, c.Type, true);
        right.SetData(&b, size, c.Type, true);
        for (const bool threeValued : {false, true}) {
          // Neither side is NULL here, so both settings of the null logic have to give the result
          // that the direct call gives.
          EXPECT_EQ(left.Compare(right, threeValued, false, false),
                    CompareValues(&a, &b, size, size, c.Type, c.Type, false, false, -1, false, 0))
              << BaseFieldTypeName(c.Type) << " " << a << " vs " << b;
        }
      }
      TOrvVariant value, null(c.Type);
      value.SetData(&a, size, c.Type, true);
      EXPECT_EQ(value.Compare(null, true, false, false), cmprRightNull);
      EXPECT_EQ(null.Compare(value, false, false, false), cmprLower);
    }
  }
}

// CLOB and wide CLOB blocks hold no terminator; here they sit in blocks of exactly their size.
TEST(OrvVariantCompareTest, ClobsCompareWithinTheirDataSize) {
  // Allocated with exactly three characters, so a comparison that searched for a terminator would
  // read beyond the end of the allocation.
  const std::unique_ptr<char[]> ansi(new char[3]{'a', 'b', 'c'});
  const std::unique_ptr<char16_t[]> wide(new char16_t[3]{u'a', u'b', u'c'});
  TOrvVariant clob, wideClob, text, wideText;
  // Linked, not copied, to keep the exact allocation under test. The sizes are in bytes, 3 for the
  // ANSI characters and 6 for the wide ones.
  clob.SetData(ansi.get(), 3, bftClob, false);
  wideClob.SetData(wide.get(), 6, bftWideClob, false);
  text.SetAsAnsiString(AnsiString("abc"));
  wideText.SetAsWideString(u"abc");
  EXPECT_EQ(clob.Compare(text, false, false, false), cmprEqual);
  EXPECT_EQ(text.Compare(clob, false, false, false), cmprEqual);
  EXPECT_EQ(wideClob.Compare(wideText, false, false, false), cmprEqual);
  EXPECT_EQ(wideClob.Compare(clob, false, false, false), cmprEqual);
  EXPECT_EQ(clob.Compare(clob, false, false, false), cmprEqual);
}

// ---- Stream form --------------------------------------------------------------------------------

std::string Saved(const TOrvVariant& value) {
  // The stream is read through its Bytes, so the position left behind by the writing does not
  // matter.
  TBytesStream stream;
  value.SaveToStream(stream);
  return std::string(stream.Bytes.begin(), stream.Bytes.end());
}

TEST(OrvVariantStreamTest, GoldenBytes) {
  TOrvVariant null(bftVarchar);
  EXPECT_EQ(SpacedHex(Saved(null)), "03 ff ");
  TOrvVariant seven;
  seven.SetAsInteger(7);
  // Type 07, not null 00, size 4 as 04 00 00 00, then the integer itself. These bytes fix the type
  // numbers as well as the layout: renumbering the enumeration would make stored data unreadable,
  // and this test would show it.
  EXPECT_EQ(SpacedHex(Saved(seven)), "07 00 04 00 00 00 07 00 00 00 ");
  TOrvVariant text;
  text.SetAsAnsiString(AnsiString("ab"));
  EXPECT_EQ(SpacedHex(Saved(text)), "03 00 03 00 00 00 61 62 00 ");
  // A value with a block but the null flag set is written as NULL.
  seven.SetNull();
  EXPECT_EQ(SpacedHex(Saved(seven)), "07 ff ");
}

TEST(OrvVariantStreamTest, ValuesReadBackAsTheyWereSaved) {
  const TValue recipes[] = {Vc("abc"),  WVc(u"\u00E0\u20AC"), DTm(738950, 52200000),
                          Ex(0.1),    Cy(12.5),             Lg(true),
                          U32(4000000000u), Blob(std::string("a\0b", 3)), Null(bftDate)};
  for (const TValue& recipe : recipes) {
    TOrvVariant value, loaded;
    Make(recipe, value);
    SCOPED_TRACE(Describe(value));
    // Loading has to replace an existing value completely, including its type and block, also when
    // what is read is a NULL.
    loaded.SetAsInteger(99);
    TBytesStream stream;
    value.SaveToStream(stream);
    // Saving leaves the stream at its end; without going back the load would find nothing to read.
    stream.SetPosition(0);
    loaded.LoadFromStream(stream);
    ExpectSame(loaded, value);
    EXPECT_FALSE(loaded.GetIsDataLinked());
    // A load must consume its own bytes exactly, since values written one after another into a
    // stream could not be read back otherwise.
    EXPECT_EQ(stream.GetPosition(), stream.GetSize());
  }
}

// Caps the memory manager a little above what it holds, so that a load which tried to take a
// large block would fail with the manager's own error instead of the expected one.
class TMemoryCap {
public:
  // The old limit is saved before the body changes it. The manager is shared, so a limit left in
  // place would affect the tests that follow.
  TMemoryCap() : FSaved(MemoryManager().GetMaxMemorySize()) {
    // The 4096 bytes leave room for small blocks, so that an ordinary allocation on the way to the
    // expected error does not fail.
    MemoryManager().SetMaxMemorySize(MemoryManager().GetTotalMemAllocated() + 4096);
  }
  // Restoring in the destructor also covers leaving the scope through an exception.
  ~TMemoryCap() { MemoryManager().SetMaxMemorySize(FSaved); }

private:
  int64_t FSaved;
};

TEST(OrvVariantStreamTest, TruncatedOrDamagedStreamsAreRefusedBeforeTakingMemory) {
  // The stream's content in hex, in the order type, null byte, size and data. Each row breaks one
  // step, and the code tells at which one loading stopped. The size f0 ff ff 7f is 0x7FFFFFF0,
  // close to 2 GB, with only four bytes following.
  const struct {
    const char* Bytes;
    int32_t Code;
  } cases[] = {
      {"", 10183},
      {"07", 10184},
      {"07 00 04 00", 10185},                      // size cut short
      {"07 00 04 00 00 00 07 00", 10185},          // data cut short
      {"03 00 00 00 00 00", 10185},                // size 0
      {"03 00 ff ff ff ff 61 00", 10185},          // negative size
      {"12 00 f0 ff ff 7f 61 62 63 00", 10185},    // a BLOB claiming 2 GB
      {"07 00 02 00 00 00 07 00", 10185},          // an INTEGER of two bytes
      {"0e 00 08 00 00 00 00 00 00 00 00 00 00 80", 10185},  // an EXTENDED of eight
      {"1a 00", 10186},                            // a type beyond the enumeration
      {"ff ff", 10186},
      {"03 00 03 00 00 00 61 62 63", 10186},       // text without its terminator
      {"04 00 03 00 00 00 61 00 00", 10186},       // wide text of an odd size
      {"04 00 04 00 00 00 61 00 62 00", 10186},    // wide text without its terminator
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Bytes);
    TBytesStream stream(HexToBytes(c.Bytes));
    TOrvVariant v;
    // Starts from a real value, taken before the cap is set, so that the checks below prove the
    // failed load has cleared it.
    v.SetAsInteger(1);
    {
      // Lives just for the load; the limit is back to normal before the value is inspected.
      TMemoryCap cap;
      EXPECT_EQ(ErrorOf([&] { v.LoadFromStream(stream); }), std::to_string(c.Code));
    }
    EXPECT_TRUE(v.GetIsNull());
    EXPECT_EQ(v.GetDataType(), bftUnknown);
    EXPECT_EQ(v.GetPData(), nullptr);
  }
}

// Takes only the first Capacity bytes written to it.
class TCappedStream : public TBytesStream {
public:
  explicit TCappedStream(int32_t capacity) : FCapacity(capacity) {}
  int32_t Write(const void* buffer, int32_t count) override {
    // What remains is the capacity less the current position, never below zero. With capacity 3
    // and two bytes written, a request for the 4 size bytes stores 1, and the returned count tells
    // the writer that it was cut short.
    const int32_t n = std::max(0, std::min(count, FCapacity - static_cast<int32_t>(GetPosition())));
    return TBytesStream::Write(buffer, n);
  }

private:
  int32_t FCapacity;
};

TEST(OrvVariantStreamTest, AShortWriteRaisesTheCodeOfItsField) {
  TOrvVariant seven;
  seven.SetAsInteger(7);
  const struct {
    int32_t Capacity;
    int32_t Code;
  } cases[] = {{0, 10179}, {1, 10180}, {3, 10181}, {8, 10182}};
  for (const auto& c : cases) {
    TCappedStream stream(c.Capacity);
    EXPECT_EQ(ErrorOf([&] { seven.SaveToStream(stream); }), std::to_string(c.Code))
        << c.Capacity;
  }
}

// ---- Platform variants --------------------------------------------------------------------------

TEST(OrvVariantVariantTest, SettingEachVariantTypeStoresItsAccessorsType) {
  const struct {
    // A currency variant counts ten-thousandths, so 123456 stands for 12.3456, which the engine
    // stores as a double.
    TVariant Value;
    TValue Expected;
  } cases[] = {
      {TVariant::FromSmallint(-5), I16(-5)},
      {TVariant::FromInteger(-70000), I32(-70000)},
      {TVariant::FromSingle(1.5f), Sg(1.5f)},
      {TVariant::FromDouble(0.1), Db(0.1)},
      {TVariant::FromCurrency(Currency{123456}), Cy(12.3456)},
      {TVariant::FromDate(45356.5), DTm(738950, 43200000)},
      {TVariant::FromOleStr(u"\u00E0"), WVc(u"\u00E0")},
      {TVariant::FromBoolean(true), Lg(true)},
      {TVariant::FromShortInt(-8), I8(-8)},
      {TVariant::FromByte(200), U8(200)},
      {TVariant::FromWord(60000), U16(60000)},
      {TVariant::FromLongWord(4000000000u), U32(4000000000u)},
      {TVariant::FromInt64(-5000000000), I64(-5000000000)},
      {TVariant::FromString(AnsiString("abc")), Vc("abc")},
      {TVariant::FromUString(u"\u20AC"), WVc(u"\u20AC")},
      {TVariant::FromText(257, AnsiString("x")), Vc("x")},
      {TVariant::Null(), Null(bftUnknown)},
      {TVariant(), Null(bftUnknown)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Value.VarType());
    // A fresh bftUnknown value lets the matching accessor choose the type. For the null and empty
    // variants there is no accessor to call, so the type remains bftUnknown.
    TOrvVariant v, expected;
    v.SetAsVariant(c.Value);
    Make(c.Expected, expected);
    ExpectSame(v, expected);
  }
  for (const TVarType code : {TVarType{9}, TVarType{14}, TVarType{288}}) {
    TOrvVariant v;
    // An unlisted type code must raise with its number in the message, rather than leave a silent
    // NULL.
    const EOrvException e = Raised([&] { v.SetAsVariant(TVariant::OfType(code)); });
    EXPECT_EQ(e.NativeError, 30113);
    EXPECT_THAT(e.Message, HasSubstr("Unsupported Variant Type " + std::to_string(code)));
  }
  // NULL and empty variants set the null flag of a value that holds data.
  TOrvVariant held;
  held.SetAsInteger(3);
  held.SetAsVariant(TVariant::Null());
  EXPECT_TRUE(held.GetIsNull());
  EXPECT_EQ(held.GetDataType(), bftSignedInt32);
}

TEST(OrvVariantVariantTest, MoneyMovesBetweenTheFixedPointAndTheEngineExactly) {
  // Every amount of four decimals comes back through the engine's double unchanged.
  for (const int64_t units : {int64_t{1}, int64_t{5}, int64_t{123456}, int64_t{-99999999},
                              int64_t{1} << 40}) {
    TOrvVariant v;
    v.SetAsVariant(TVariant::FromCurrency(Currency{units}));
    EXPECT_EQ(v.GetDataType(), bftCurrency);
    // Going back to the fixed point rounds to the nearest ten-thousandth, which absorbs the tiny
    // error of a decimal fraction held as a double.
    EXPECT_EQ(Currency::FromDouble(v.GetAsCurrency()).Value, units);
  }
  // Amounts written out round to four decimals, halves to even.
  TOrvVariant money;
  // In ten-thousandths this is 2.5, a half that goes to the even neighbour 2; the 3.5 of the next
  // amount goes to 4. The text has a decimal comma.
  money.SetAsCurrency(0.00025);
  EXPECT_EQ(money.GetAsAnsiString(), AnsiString("0,0002"));
  money.SetAsCurrency(0.00035);
  EXPECT_EQ(money.GetAsAnsiString(), AnsiString("0,0004"));
}

TEST(OrvVariantVariantTest, ReadingEachTypeGivesItsVariant) {
  const struct {
    // Reading is not the mirror of setting: a single, an extended and a currency come back as a
    // double variant, and a date, a time and a date-time share the date variant, so the original
    // type cannot be recovered from it.
    TValue Value;
    TVariant Expected;
  } cases[] = {
      {Vc("abc"), TVariant::FromString(AnsiString("abc"))},
      {Blob("ab"), TVariant::FromString(AnsiString("ab"))},
      {WVc(u"\u00E0"), TVariant::FromOleStr(u"\u00E0")},
      {I8(-8), TVariant::FromShortInt(-8)},
      {I16(-5), TVariant::FromSmallint(-5)},
      {I32(-70000), TVariant::FromInteger(-70000)},
      {I64(-5000000000), TVariant::FromInt64(-5000000000)},
      {U8(200), TVariant::FromByte(200)},
      {U16(60000), TVariant::FromWord(60000)},
      {U32(4000000000u), TVariant::FromLongWord(4000000000u)},
      {Sg(1.5f), TVariant::FromDouble(1.5)},
      {Db(0.1), TVariant::FromDouble(0.1)},
      {Ex(0.1), TVariant::FromDouble(0.1)},
      {Cy(12.3456), TVariant::FromDouble(12.3456)},
      {Dt(738950), TVariant::FromDate(45356.0)},
      {Tm(43200000), TVariant::FromDate(0.5)},
      {DTm(738950, 43200000), TVariant::FromDate(45356.5)},
      {Lg(true), TVariant::FromBoolean(true)},
      {Null(bftSignedInt32), TVariant::Null()},
  };
  for (const auto& c : cases) {
    TOrvVariant v;
    Make(c.Value, v);
    SCOPED_TRACE(Describe(v));
    EXPECT_TRUE(v.GetAsVariant() == c.Expected) << v.GetAsVariant().VarType();
  }
  // Name is how the type appears in the message, which differs from the name in the enumeration:
  // bftClob is reported as MEMO.
  const struct {
    TOrvBaseFieldType Type;
    const char* Name;
  } unsupported[] = {{bftClob, "MEMO"}, {bftWideClob, "WIDEMEMO"}, {bftBytes, "BYTES"}};
  for (const auto& u : unsupported) {
    TOrvVariant v;
    // The content plays no part, as these types are refused whatever they hold; it merely has to
    // be there, because a NULL would give a null variant instead of the error.
    v.SetData("ab", 3, u.Type, true);
    const EOrvException e = Raised([&] { v.GetAsVariant(); });
    EXPECT_EQ(e.NativeError, 30114);
    EXPECT_THAT(e.Message, HasSubstr(std::string("Unsupported Variant Type ") + u.Name));
  }
}

}  // namespace
}  // namespace orv
