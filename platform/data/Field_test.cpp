/*
 * Exercises the field kinds through TFieldBench, which supplies one field per short name and shows
 * the native bytes each one stored. The tests follow a value from setter to bytes and back, then
 * through display and edit texts, variants, validation and error messages. Expected texts assume
 * Italian format settings, with a decimal comma and day before month, unless a test puts others in
 * force. Most tests share one bench across their cases, so a case sets what it reads.
 */
#include "platform/data/Field.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/data/DatabaseError.h"
#include "platform/data/NumericFields.h"
#include "platform/data/StringFields.h"
#include "platform/data/VariantConvert.h"
#include "platform/os/FormatSettings.h"
#include "testing/ErrorText.h"
#include "testing/FieldBench.h"
#include "testing/HexBytes.h"

namespace orv {
namespace {

using testing::HexToBytes;
using testing::MessageOf;
using testing::TFieldBench;


TEST(FieldNative, ValuesLandInTheNativeFormsWrittenByHand) {
  TFieldBench bench;
  struct Case {
    const char* field;
    std::function<void(TField&)> set;
    const char* bytes;
  };
  // Bytes are listed lowest first. The time 14:30 is 52200000 milliseconds, 0x031C8240, and 258 is
  // 0x0102. Currency 15000 counts ten-thousandths, so it is 1.5 and gives the same double as the
  // float case. The timestamp is six 16-bit parts from year to second, then 999 in 32 bits. Text
  // keeps room for a closing zero, which is why "città!" loses its sixth character; the bytes
  // fields have none and fill all four bytes.
  const Case cases[] = {
      {"B", [](TField& f) { f.SetAsBoolean(true); }, "ff ff"},
      {"B", [](TField& f) { f.SetAsBoolean(false); }, "00 00"},
      {"D", [](TField& f) { f.SetAsDateTime(0); }, "5a 95 0a 00"},  // 1899-12-30 = 693594
      {"T", [](TField& f) { f.SetAsDateTime(EncodeTime(14, 30, 0, 0)); }, "40 82 1c 03"},
      // 2026-02-28 is day 739675: 739675 x 86400000 + 86399999 milliseconds, as a double.
      {"DT",
       [](TField& f) { f.SetAsDateTime(EncodeDate(2026, 2, 28) + EncodeTime(23, 59, 59, 999)); },
       "80 ff 87 02 df 0f cd 42"},
      {"TS",
       [](TField& f) { f.SetAsDateTime(EncodeDate(2026, 2, 28) + EncodeTime(23, 59, 59, 999)); },
       "ea 07 02 00 1c 00 17 00 3b 00 3b 00 e7 03 00 00"},
      {"SI", [](TField& f) { f.SetAsInteger(-2); }, "fe ff"},
      {"WO", [](TField& f) { f.SetAsInteger(65535); }, "ff ff"},
      {"I", [](TField& f) { f.SetAsInteger(-2); }, "fe ff ff ff"},
      {"AI", [](TField& f) { f.SetAsInteger(258); }, "02 01 00 00"},
      {"L", [](TField& f) { f.SetAsLargeInt(-2); }, "fe ff ff ff ff ff ff ff"},
      {"F", [](TField& f) { f.SetAsFloat(1.5); }, "00 00 00 00 00 00 f8 3f"},
      {"C", [](TField& f) { f.SetAsCurrency(Currency{15000}); }, "00 00 00 00 00 00 f8 3f"},
      {"S", [](TField& f) { f.SetAsString("ab"); }, "61 62 00 00 00 00"},
      {"S", [](TField& f) { f.SetAsString("città!"); }, "63 69 74 74 e0 00"},  // cut at 5
      {"FC", [](TField& f) { f.SetAsString("xy"); }, "78 79 00 00"},
      {"W", [](TField& f) { f.SetAsString("aé"); }, "61 00 e9 00 00 00 00 00"},
      // A character of two units that does not fit whole is left out.
      {"W", [](TField& f) { f.SetAsWideString(u"ab\U0001F600"); }, "61 00 62 00 00 00 00 00"},
      {"BY", [](TField& f) { f.SetAsAnsiString(AnsiString("ab")); }, "61 62 00 00"},
      {"VB", [](TField& f) { f.SetAsAnsiString(AnsiString("abcdef")); }, "61 62 63 64"},
  };
  for (const Case& c : cases) {
    // Adds the field name and expected bytes to a failure, since all cases share one assertion.
    SCOPED_TRACE(std::string(c.field) + " " + c.bytes);
    c.set(bench.Field(c.field));
    EXPECT_EQ(bench.Native(c.field), HexToBytes(c.bytes));
  }
}

TEST(FieldNative, NativeFormsReadBackAsTheirValues) {
  TFieldBench bench;
  TDateTime stamp = EncodeDate(2026, 2, 28) + EncodeTime(23, 59, 59, 999);
  // The two kinds store the moment differently, one as a count of milliseconds and one as separate
  // parts, yet both must return exactly the same double.
  for (const char* name : {"DT", "TS"}) {
    bench.Field(name).SetAsDateTime(stamp);
    EXPECT_EQ(bench.Field(name).AsDateTime(), stamp) << name;
  }
  // Each of these kinds keeps half of the moment: the date field drops the 0.75 of a day, and the
  // time field drops the date.
  bench.Field("D").SetAsDateTime(EncodeDate(2026, 2, 28) + 0.75);
  EXPECT_EQ(bench.Field("D").AsDateTime(), EncodeDate(2026, 2, 28));
  bench.Field("T").SetAsDateTime(EncodeDate(2026, 2, 28) + EncodeTime(14, 30, 0, 0));
  EXPECT_EQ(bench.Field("T").AsDateTime(), EncodeTime(14, 30, 0, 0));
  // Before 1899-12-30 the time still counts forward within the day.
  bench.Field("DT").SetAsDateTime(-1.25);
  // -1.25 means day -1 with a quarter day counted forward, 06:00 on 1899-12-29. Treating it as a
  // plain sum would land on 18:00 the day before.
  EXPECT_EQ(bench.Field("DT").AsDateTime(), -1.25);
  bench.Field("TS").SetAsDateTime(-1.25);
  EXPECT_EQ(bench.Field("TS").AsDateTime(), -1.25);
  bench.Field("SI").SetAsInteger(-32768);
  EXPECT_EQ(bench.Field("SI").AsInteger(), -32768);
  bench.Field("WO").SetAsInteger(65535);
  EXPECT_EQ(bench.Field("WO").AsInteger(), 65535);
  bench.Field("L").SetAsLargeInt(INT64_MIN);
  EXPECT_EQ(bench.Field("L").AsLargeInt(), INT64_MIN);
  bench.Field("VB").SetAsAnsiString(AnsiString("ab"));
  // A bytes value has fixed length, so "ab" returns with its two padding zeros. The explicit
  // length 4 is needed because a plain literal would end at the first zero.
  EXPECT_EQ(bench.Field("VB").AsAnsiString(), AnsiString(std::string("ab\0\0", 4)));
}

TEST(FieldCurrency, AsCurrencyRoundsTheDoubleToFourDecimalsHalvesToEven) {
  TFieldBench bench;
  // Scaled by 10000, 0.00015 is 1.5 and goes to 2, 0.00025 is 2.5 and also goes to 2, and -0.00005
  // is -0.5 and goes to 0. Rounding halves away from zero would give 3 and -1 for the last two.
  const std::pair<double, int64_t> cases[] = {
      {0.1, 1000}, {1234567.8901, 12345678901}, {0.00015, 2}, {-0.00005, 0}, {0.00025, 2}};
  for (const char* name : {"F", "C"}) {
    for (auto [amount, tenThousandths] : cases) {
      bench.Field(name).SetAsFloat(amount);
      EXPECT_EQ(bench.Field(name).AsCurrency().Value, tenThousandths) << name << " " << amount;
    }
  }
  TField& money = bench.Field("C");
  money.SetAsCurrency(Currency{12345678901});
  EXPECT_EQ(money.AsFloat(), 1234567.8901);
  // The variant must carry the currency type itself; passing it on as a double would lose the
  // exact count of ten-thousandths.
  TVariant value = money.AsVariant();
  EXPECT_EQ(value.VarType(), varCurrency);
  EXPECT_EQ(value.AsCurrency().Value, 12345678901);
}

TEST(FieldText, DisplayAndEditTextsFollowTheSettingsInForce) {
  // Starts from the Italian settings and changes only what the cases show, so a difference between
  // the two display texts comes from these five members.
  TFormatSettings other = TFormatSettings::Italian();
  other.DecimalSeparator = '.';
  other.ThousandSeparator = ',';
  other.CurrencyString = "$";
  other.CurrencyFormat = 0;
  other.ShortDateFormat = "MM/dd/yyyy";
  struct Case {
    const char* field;
    std::function<void(TField&)> set;
    const char* italianDisplay;
    const char* italianEdit;
    const char* otherDisplay;
  };
  // A currency field displays two decimals with separators and symbol, but its edit text keeps up
  // to four decimals and no grouping: 1404.5125 shows as "1.404,51 €" and edits as "1404,5125".
  // The last case checks that NULL gives empty texts.
  const Case cases[] = {
      {"C", [](TField& f) { f.SetAsFloat(1404.51); }, "1.404,51 €", "1404,51", "$1,404.51"},
      {"C", [](TField& f) { f.SetAsFloat(1404.5125); }, "1.404,51 €", "1404,5125", "$1,404.51"},
      {"F", [](TField& f) { f.SetAsFloat(1.5); }, "1,5", "1,5", "1.5"},
      {"I", [](TField& f) { f.SetAsInteger(-7); }, "-7", "-7", "-7"},
      {"B", [](TField& f) { f.SetAsBoolean(true); }, "True", "True", "True"},
      {"B", [](TField& f) { f.SetAsBoolean(false); }, "False", "False", "False"},
      {"D", [](TField& f) { f.SetAsDateTime(EncodeDate(2026, 2, 28)); }, "28/02/2026",
       "28/02/2026", "02/28/2026"},
      {"T", [](TField& f) { f.SetAsDateTime(EncodeTime(14, 30, 5, 0)); }, "14:30:05",
       "14:30:05", "14:30:05"},
      {"DT", [](TField& f) { f.SetAsDateTime(EncodeDate(2026, 2, 28) + EncodeTime(14, 30, 0, 0)); },
       "28/02/2026 14:30:00", "28/02/2026 14:30:00", "02/28/2026 14:30:00"},
      {"S", [](TField& f) { f.SetAsString("àè"); }, "àè", "àè", "àè"},
      {"I", [](TField& f) { f.Clear(); }, "", "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " " + c.italianDisplay);
    TFieldBench bench;
    TField& field = bench.Field(c.field);
    c.set(field);
    EXPECT_EQ(field.DisplayText(), c.italianDisplay);
    EXPECT_EQ(field.Text(), c.italianEdit);
    // Declared after the Italian checks and inside the loop body, so the other settings end with
    // each case. The same field then answers differently without being set again, which shows that
    // texts are made when asked for.
    TScopedFormatSettings scoped(other);
    EXPECT_EQ(field.DisplayText(), c.otherDisplay);
  }
}

TEST(FieldText, EditingTheEditTextNeverRoundsAStoredAmount) {
  TFieldBench bench;
  TField& money = bench.Field("C");
  money.SetAsFloat(1404.5125);
  // Writes back what an editor would return unchanged. Were Text to give the two displayed
  // decimals, the amount would come back as 1404.51.
  money.SetText(money.Text());
  EXPECT_EQ(money.AsCurrency().Value, 14045125);
}

TEST(FieldText, TextInParsesStrictlyAndEmptyClearsExceptTexts) {
  TFieldBench bench;
  bench.Field("I").SetText("42");
  EXPECT_EQ(bench.Field("I").AsInteger(), 42);
  bench.Field("F").SetText("2,25");
  EXPECT_EQ(bench.Field("F").AsFloat(), 2.25);
  bench.Field("C").SetText("0,00015");
  // Text is rounded like a double, halves to even: 1.5 ten-thousandths become 2.
  EXPECT_EQ(bench.Field("C").AsCurrency().Value, 2);
  bench.Field("D").SetText("28/02/2026");
  EXPECT_EQ(bench.Field("D").AsDateTime(), EncodeDate(2026, 2, 28));
  bench.Field("B").SetText("f");
  EXPECT_FALSE(bench.Field("B").AsBoolean());
  // "f" must be stored as False, which is a value; only the empty text below makes the field NULL.
  EXPECT_FALSE(bench.Field("B").IsNull());
  for (const char* name : {"I", "F", "C", "D", "B"}) {
    bench.Field(name).SetText("");
    EXPECT_TRUE(bench.Field(name).IsNull()) << name;
  }
  // A text field can hold an empty string, so here "" is stored and stays distinct from NULL.
  bench.Field("S").SetText("");
  EXPECT_FALSE(bench.Field("S").IsNull());
  EXPECT_EQ(bench.Field("S").AsString(), "");
}

TEST(FieldText, OnSetTextTakesEveryTextInPlaceOfTheKindsReading) {
  TFieldBench bench;
  TField& money = bench.Field("C");
  std::vector<std::string> seen;
  money.SetOnSetText([&](TField& field, const std::string& text) {
    seen.push_back(text);
    // The handler stores through a typed accessor. Calling SetText here would enter the handler
    // again without end. The eight characters of "1.000,00" store 8, that is 80000
    // ten-thousandths, and the empty text stores 0 rather than NULL.
    field.SetAsInteger(static_cast<int32_t>(text.size()));
  });
  money.SetText("1.000,00");  // no number to the kind's own reading
  EXPECT_EQ(money.AsCurrency().Value, 80000);
  money.SetText("");
  EXPECT_FALSE(money.IsNull());
  EXPECT_EQ(seen, (std::vector<std::string>{"1.000,00", ""}));
}

TEST(FieldErrors, ValuesAFieldCannotHoldRaiseTheirTexts) {
  TFieldBench bench;
  struct Case {
    std::function<void(TFieldBench&)> call;
    const char* message;
  };
  // Three sources of refusal are covered: the field's range or parser, an accessor the kind lacks,
  // and the variant conversion, which has its own wording and names no field. NaN fits a float
  // field but not an integer one, and is reported as an invalid value because it lies on neither
  // side of the range. Day -700000 fails because adding 693594 still leaves it below zero.
  const Case cases[] = {
      {[](TFieldBench& b) { b.Field("SI").SetAsInteger(40000); },
       "40000 is not a valid value for field 'SI'. The allowed range is -32768 to 32767"},
      {[](TFieldBench& b) { b.Field("WO").SetAsInteger(-1); },
       "-1 is not a valid value for field 'WO'. The allowed range is 0 to 65535"},
      {[](TFieldBench& b) { b.Field("I").SetAsFloat(3e9); },
       "3000000000 is not a valid value for field 'I'. The allowed range is -2147483648 to "
       "2147483647"},
      {[](TFieldBench& b) { b.Field("L").SetAsFloat(1e19); },
       "1E19 is not a valid value for field 'L'. The allowed range is -9223372036854775808 to "
       "9223372036854775807"},
      {[](TFieldBench& b) {
         // This set succeeds; the read as a 32-bit integer raises. The message therefore gives the
         // limits of the accessor, not those of the field.
         b.Field("L").SetAsLargeInt(INT64_MAX);
         b.Field("L").AsInteger();
       },
       "9223372036854775807 is not a valid value for field 'L'. The allowed range is "
       "-2147483648 to 2147483647"},
      {[](TFieldBench& b) { b.Field("I").SetText("12x"); },
       "'12x' is not a valid value for field 'I'"},
      {[](TFieldBench& b) { b.Field("B").SetText("yes"); },
       "'yes' is not a valid value for field 'B'"},
      {[](TFieldBench& b) { b.Field("D").SetText("31/02/2026"); },
       "'31/02/2026' is not a valid value for field 'D'"},
      {[](TFieldBench& b) { b.Field("DT").SetAsDateTime(-700000); },
       "'-700000' is not a valid value for field 'DT'"},
      {[](TFieldBench& b) { b.Field("F").SetAsFloat(NAN); b.Field("I").SetAsFloat(NAN); },
       "'NAN' is not a valid value for field 'I'"},
      {[](TFieldBench& b) { b.Field("B").AsDateTime(); },
       "Cannot access field 'B' as type DateTime"},
      {[](TFieldBench& b) { b.Field("D").SetAsBoolean(true); },
       "Cannot access field 'D' as type Boolean"},
      {[](TFieldBench& b) { b.Field("BY").AsInteger(); },
       "Cannot access field 'BY' as type Integer"},
      {[](TFieldBench& b) { b.Field("I").SetValue(TVariant::FromString(AnsiString("abc"))); },
       "Could not convert variant of type (String) into type (Int64)"},
      {[](TFieldBench& b) { b.Field("D").SetValue(TVariant::FromUString(u"mai")); },
       "Could not convert variant of type (UnicodeString) into type (Date)"},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageOf([&] { c.call(bench); }), c.message);
}

TEST(FieldErrors, AFailedSetKeepsTheOldValue) {
  TFieldBench bench;
  TField& small = bench.Field("SI");
  small.SetAsInteger(7);
  // One failure comes from the range and one from parsing. Both must be raised before anything is
  // stored, so the 7 survives.
  EXPECT_THROW(small.SetAsInteger(70000), EDatabaseError);
  EXPECT_THROW(small.SetText("7,5x"), EDatabaseError);
  EXPECT_EQ(small.AsInteger(), 7);
}

TEST(FieldConversions, RealsBecomeIntegersHalvesToEven) {
  TFieldBench bench;
  TField& field = bench.Field("I");
  // A half goes to the even neighbour on both sides of zero, so 2.5 gives 2 but 3.5 gives 4.
  // Currency variants below follow the same rule: 25000 is 2.5 and gives 2, -35000 is -3.5 and
  // gives -4.
  const std::pair<double, int> cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-0.5, 0}, {0.49, 0}};
  for (auto [value, expected] : cases) {
    field.SetAsFloat(value);
    EXPECT_EQ(field.AsInteger(), expected) << value;
  }
  field.SetValue(TVariant::FromCurrency(Currency{25000}));
  EXPECT_EQ(field.AsInteger(), 2);
  field.SetValue(TVariant::FromCurrency(Currency{-35000}));
  EXPECT_EQ(field.AsInteger(), -4);
  bench.Field("F").SetAsFloat(2.5);
  EXPECT_EQ(bench.Field("F").AsInteger(), 2);
}

TEST(FieldConversions, AsVariantGivesTheKindsOwnTypeAndValueConverts) {
  TFieldBench bench;
  const std::pair<const char*, TVarType> kinds[] = {
      {"S", varString},   {"G", varString},   {"W", varUString}, {"SI", varSmallint},
      {"I", varInteger},  {"AI", varInteger}, {"WO", varWord},   {"L", varInt64},
      {"F", varDouble},   {"C", varCurrency}, {"B", varBoolean}, {"D", varDate},
      {"T", varDate},     {"DT", varDate},    {"TS", varDate},   {"BY", varString},
      {"VB", varString}};
  for (auto [name, varType] : kinds) {
    TField& field = bench.Field(name);
    // A field not yet set reads as Null whatever its kind; the kind's own type appears only once
    // there is a value. The text "1" serves as input because all these kinds can convert it.
    EXPECT_EQ(field.AsVariant().VarType(), varNull) << name;
    field.SetValue(TVariant::FromString(AnsiString("1")));
    EXPECT_EQ(field.AsVariant().VarType(), varType) << name;
    // A default-made variant has no value, so it clears the field instead of being converted.
    field.SetValue(TVariant());
    EXPECT_TRUE(field.IsNull()) << name;
  }
  // Any non-zero number counts as True, while True turned into a number is -1, with all bits set,
  // not 1.
  bench.Field("B").SetValue(TVariant::FromInteger(5));
  EXPECT_TRUE(bench.Field("B").AsBoolean());
  bench.Field("I").SetValue(TVariant::FromBoolean(true));
  EXPECT_EQ(bench.Field("I").AsInteger(), -1);
  bench.Field("S").SetValue(TVariant::FromDouble(1.5));
  EXPECT_EQ(bench.Field("S").AsString(), "1,5");
  bench.Field("W").SetValue(TVariant::FromString(AnsiString("\xE8")));
  EXPECT_EQ(bench.Field("W").AsWideString(), u"è");
}

TEST(FieldText, EightBitFieldsTakeTheBestFitAndWideFieldsKeepUtf16) {
  TFieldBench bench;
  bench.Field("S").SetAsString("Łódź");
  // Windows-1252 has ó but neither Ł nor ź, so those two become their nearest plain letters, and
  // the loss is permanent because the field stores eight-bit text.
  EXPECT_EQ(bench.Field("S").AsString(), "Lódz");
  bench.Field("S").SetAsWideString(u"€uro!");
  EXPECT_EQ(bench.Field("S").AsAnsiString(), AnsiString("\x80uro!"));
  bench.Field("W").SetAsString("Łód");
  EXPECT_EQ(bench.Field("W").AsWideString(), u"Łód");
  // Here the loss happens only on reading as ANSI; the stored UTF-16 keeps Ł. The literal is split
  // because "d" is a hex digit and would otherwise join the escape before it.
  EXPECT_EQ(bench.Field("W").AsAnsiString(), AnsiString("L\xF3" "d"));
}

TEST(FieldBehaviour, ValidateSeesTheNewValueAndMayRefuseIt) {
  TFieldBench bench;
  TField& field = bench.Field("I");
  field.SetAsInteger(1);
  std::vector<std::string> seen;
  // Set after the first value, so 1 is missing from the list of seen values. IsNull, AsString and
  // AsInteger inside the handler all read the pending value, not the stored one.
  field.SetOnValidate([&seen](TField& f) {
    seen.push_back(f.IsNull() ? "NULL" : f.AsString());
    if (!f.IsNull() && f.AsInteger() < 0) DatabaseError("negative");
  });
  field.SetAsInteger(5);
  field.Clear();
  EXPECT_THROW(field.SetAsInteger(-3), EDatabaseError);
  EXPECT_EQ(seen, (std::vector<std::string>{"5", "NULL", "-3"}));
  // The refused -3 never reached the record, so the field still holds the NULL left by Clear.
  EXPECT_TRUE(field.IsNull());
}

TEST(FieldBehaviour, AssignCopiesTheValueAndNullClears) {
  TFieldBench bench;
  bench.Field("F").SetAsFloat(7.25);
  bench.Field("S").Assign(bench.Field("F"));
  // The float crosses into the text field as a variant and is written with the decimal comma in
  // force.
  EXPECT_EQ(bench.Field("S").AsString(), "7,25");
  bench.Field("F").Clear();
  bench.Field("S").Assign(bench.Field("F"));
  EXPECT_TRUE(bench.Field("S").IsNull());
}

TEST(FieldBehaviour, ReadOnlyFieldRefusesValuesAndNamesItself) {
  TFieldBench bench;
  TField& field = bench.Field("I");
  field.SetReadOnly(true);
  field.SetDisplayLabel("Importo");
  // The message uses the label because DisplayName prefers it to the field name; FieldName itself
  // is unaffected, as checked below.
  EXPECT_EQ(MessageOf([&] { field.SetAsInteger(1); }), "Field 'Importo' cannot be modified");
  EXPECT_EQ(field.DisplayName(), "Importo");
  EXPECT_EQ(field.FieldName(), "I");
}

TEST(FieldBehaviour, FieldNumbersAndSizes) {
  TFieldBench bench;
  EXPECT_EQ(bench.Field("S").FieldNo(), 1);
  EXPECT_EQ(bench.Field("VB").FieldNo(), 18);
  // The native sizes include the closing zero: five characters and one byte make 6, three UTF-16
  // units and one more make 8. The timestamp's 16 are six 2-byte parts and a 4-byte fraction. A
  // GUID text takes 38 characters with its braces.
  EXPECT_EQ(bench.Field("S").DataSize(), 6);
  EXPECT_EQ(bench.Field("G").Size(), 38);
  EXPECT_EQ(bench.Field("W").DataSize(), 8);
  EXPECT_EQ(bench.Field("TS").DataSize(), 16);
  EXPECT_FALSE(bench.Field("BY").IsBlob());
}

TEST(VariantConvert, TextsParseStrictlyAndNamesFollowThePlatform) {
  EXPECT_EQ(VarToInt64(TVariant::FromString(AnsiString("$1F"))), 31);
  EXPECT_EQ(VarToDouble(TVariant::FromUString(u"1,5")), 1.5);
  // Half of a ten-thousandth goes to the even neighbour, 0.
  EXPECT_EQ(VarToCurrency(TVariant::FromString(AnsiString("0,00005"))).Value, 0);
  EXPECT_TRUE(VarToBoolean(TVariant::FromString(AnsiString("TRUE"))));
  EXPECT_EQ(VarToUtf8(TVariant::FromCurrency(Currency{15000})), "1,5");
  EXPECT_EQ(VarToUtf8(TVariant::FromBoolean(false)), "False");
  // With a comma as decimal separator in force, "1.5" is refused rather than read as 15 or 1.5.
  EXPECT_THROW(VarToDouble(TVariant::FromString(AnsiString("1.5"))), EVariantTypeCastError);
  // The conversions reject Null, so a field has to deal with it before converting, which is what
  // ClearedBy is for.
  EXPECT_THROW(VarToInt64(TVariant::Null()), EVariantTypeCastError);
  EXPECT_THROW(VarToInt64(TVariant::FromDouble(1e300)), EVariantTypeCastError);
  EXPECT_EQ(VarTypeName(varOleStr), "OleStr");
}

}  // namespace
}  // namespace orv
