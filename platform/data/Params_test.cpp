/*
 * Checks that parameters are found, matched, copied and converted as callers rely on. The parsing
 * test runs over the shared table of scan cases, so the list is held to the same expected names as
 * that table; the others build small lists by hand and compare names, types, values and the Bound
 * mark. Tables and loops print the SQL text or the case name on most checks, which tells a failing
 * row from the rest.
 */
#include "platform/data/Params.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/data/Component.h"
#include "platform/data/DatabaseError.h"
#include "testing/ErrorText.h"
#include "testing/ParamScanCases.h"

namespace orv {
namespace {

// Goes by index rather than by name, so that order, spelling and repeats all show in the
// comparison.
std::vector<std::string> NamesOf(const TParams& params) {
  std::vector<std::string> names;
  for (int i = 0; i < params.Count(); ++i) names.push_back(params.Items(i).Name());
  return names;
}

TEST(ParamsTest, ParseSqlMakesOneParameterPerNameAsTheLexerReadsIt) {
  for (const auto& c : testing::ParamScanCases()) {
    TParams params;
    // Each case starts from an empty list, so the names returned and the parameters created must
    // be the same sequence.
    EXPECT_EQ(params.ParseSQL(c.Sql, true), c.Names) << c.Sql;
    EXPECT_EQ(NamesOf(params), c.Names) << c.Sql;
    for (int i = 0; i < params.Count(); ++i) {
      EXPECT_EQ(params.Items(i).DataType(), ftUnknown);
      EXPECT_TRUE(params.Items(i).IsNull());
      // Being created from a text does not count as being given a value.
      EXPECT_FALSE(params.Items(i).Bound());
    }
  }
}

TEST(ParamsTest, ParseSqlKeepsPresentParametersAndCreatesOnlyWhenAsked) {
  TParams params;
  // The lower-case name differs from the ":B" of the texts below, so a match also proves that case
  // is ignored.
  params.CreateParam(ftInteger, "b").SetAsInteger(7);
  // Without creation the names come back in the text's spelling and the list stays as it was.
  EXPECT_EQ(params.ParseSQL("SELECT :A, :B", false), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(NamesOf(params), std::vector<std::string>{"b"});
  params.ParseSQL("SELECT :A, :B", true);
  // The new name goes to the end: the list's order is that of creation, while the text has A
  // before B.
  EXPECT_EQ(NamesOf(params), (std::vector<std::string>{"b", "A"}));
  EXPECT_EQ(params.ParamByName("B").AsInteger(), 7);
}

TEST(ParamsTest, NamesIgnoreAsciiCaseOnly) {
  TComponent owner(nullptr);
  owner.SetName("Query1");
  TParams params(&owner);
  params.ParseSQL("SELECT * FROM DATORI WHERE ID=:ID AND C=:Città", true);
  // Comparing addresses shows that the very same object is found, not just one with an equal name.
  EXPECT_EQ(&params.ParamByName("id"), &params.Items(0));
  // Only the ASCII letters differ in case here; the bytes of "à" are the same on both sides.
  EXPECT_EQ(params.FindParam("CITTà"), &params.Items(1));
  // À is not an ASCII letter: the lexer would not bind it, so it is not found either.
  EXPECT_EQ(params.FindParam("CITTÀ"), nullptr);
  // The owner's name opens the message, which is why the component is named above.
  EXPECT_EQ(testing::MessageOf([&] { params.ParamByName("X"); }),
            "Query1: Parameter 'X' not found");
}

TEST(ParamsTest, AssignValuesKeepsValuesOfTheSameNamesAndAddsNone) {
  TParams old;
  old.ParseSQL("SELECT :A", true);
  old.ParamByName("A").SetAsInteger(5);
  // Present only in the old list, so it must not turn up in the new one.
  old.CreateParam(ftString, "GONE").SetAsString("x");

  TParams fresh;
  fresh.ParseSQL("SELECT :a, :B", true);
  fresh.AssignValues(old);
  EXPECT_EQ(NamesOf(fresh), (std::vector<std::string>{"a", "B"}));
  // The value arrives under the new spelling "a", with its type and Bound mark.
  EXPECT_EQ(fresh.Items(0).AsInteger(), 5);
  EXPECT_EQ(fresh.Items(0).DataType(), ftInteger);
  EXPECT_TRUE(fresh.Items(0).Bound());
  // The old list has no B, so this parameter stays as it was created.
  EXPECT_TRUE(fresh.Items(1).IsNull());
  EXPECT_FALSE(fresh.Items(1).Bound());

  TParams copy;
  copy.Assign(old);
  // Assign, unlike AssignValues, takes the whole list with its names.
  EXPECT_EQ(NamesOf(copy), (std::vector<std::string>{"A", "GONE"}));
  EXPECT_EQ(copy.Items(1).AsString(), "x");
}

TEST(ParamsTest, SettersSetTypeValueAndBound) {
  struct Case {
    const char* name;
    std::function<void(TParam&)> set;
    TFieldType type;
    TVariant value;
  };
  // The blob's length is given explicitly because its first byte is zero and would end a plain C
  // string at once. The 64-bit cases use 1LL << 40, which does not fit 32 bits, so a narrowing on
  // the way would show.
  const Case cases[] = {
      {"Integer", [](TParam& p) { p.SetAsInteger(-3); }, ftInteger, TVariant::FromInteger(-3)},
      {"LargeInt", [](TParam& p) { p.SetAsLargeInt(1LL << 40); }, ftLargeint,
       TVariant::FromInt64(1LL << 40)},
      {"Float", [](TParam& p) { p.SetAsFloat(1.5); }, ftFloat, TVariant::FromDouble(1.5)},
      {"Currency", [](TParam& p) { p.SetAsCurrency(Currency::FromDouble(1404.51)); },
       ftCurrency, TVariant::FromCurrency(Currency::FromDouble(1404.51))},
      {"Boolean", [](TParam& p) { p.SetAsBoolean(true); }, ftBoolean, TVariant::FromBoolean(true)},
      {"String", [](TParam& p) { p.SetAsString("perché"); }, ftString,
       TVariant::FromUString(u"perché")},
      {"WideString", [](TParam& p) { p.SetAsWideString(u"€"); }, ftWideString,
       TVariant::FromUString(u"€")},
      {"Date", [](TParam& p) { p.SetAsDate(46000); }, ftDate, TVariant::FromDate(46000)},
      {"Time", [](TParam& p) { p.SetAsTime(0.5); }, ftTime, TVariant::FromDate(0.5)},
      {"DateTime", [](TParam& p) { p.SetAsDateTime(46000.25); }, ftDateTime,
       TVariant::FromDate(46000.25)},
      {"Memo", [](TParam& p) { p.SetAsMemo(AnsiString("\xE0")); }, ftMemo,
       TVariant::FromString(AnsiString("\xE0"))},
      {"WideMemo", [](TParam& p) { p.SetAsWideMemo(u"à€"); }, ftWideMemo,
       TVariant::FromUString(u"à€")},
      {"Blob", [](TParam& p) { p.SetAsBlob(AnsiString(std::string("\0\1", 2))); }, ftBlob,
       TVariant::FromString(AnsiString(std::string("\0\1", 2)))},
      {"Value on unknown", [](TParam& p) { p.SetValue(TVariant::FromInt64(9)); }, ftLargeint,
       TVariant::FromInt64(9)},
      {"Value keeps a declared type",
       [](TParam& p) {
         // The declared type must be set first; on an unknown type the text would make it
         // ftWideString.
         p.SetDataType(ftInteger);
         p.SetValue(TVariant::FromUString(u"12"));
       },
       ftInteger, TVariant::FromUString(u"12")},
      {"Null value", [](TParam& p) { p.SetValue(TVariant::Null()); }, ftUnknown, TVariant::Null()},
  };
  for (const Case& c : cases) {
    // A new parameter per case starts as ftUnknown and unbound, so nothing carries over from the
    // row before.
    TParam param("P");
    c.set(param);
    EXPECT_EQ(param.DataType(), c.type) << c.name;
    EXPECT_EQ(param.Value(), c.value) << c.name;
    // Holds for the Null case too: giving NULL explicitly counts as giving a value.
    EXPECT_TRUE(param.Bound()) << c.name;
  }
}

TEST(ParamsTest, GettersConvertAndClearKeepsTheType) {
  TParam param("P");
  param.SetAsString("42");
  EXPECT_EQ(param.AsInteger(), 42);
  EXPECT_EQ(param.AsFloat(), 42.0);
  param.SetAsLargeInt(1LL << 40);
  // 1LL << 40 is 1099511627776, above the 32-bit maximum of 2147483647, so the getter must raise;
  // the text getter below still reads the same value whole.
  EXPECT_FALSE(testing::MessageOf([&] { param.AsInteger(); }).empty());
  EXPECT_EQ(param.AsString(), "1099511627776");
  param.Clear();
  EXPECT_TRUE(param.IsNull());
  EXPECT_EQ(param.DataType(), ftLargeint);
  // The NULL test comes before any conversion, so a cleared parameter reads as zero without an
  // error.
  EXPECT_EQ(param.AsInteger(), 0);
  EXPECT_EQ(param.AsString(), "");
}

}  // namespace
}  // namespace orv
