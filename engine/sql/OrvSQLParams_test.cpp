/*
 * Takes one parameter list through appending, lookup, replacement, refused calls and clearing,
 * each step relying on the state the earlier ones left.
 */
#include "engine/sql/OrvSQLParams.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/os/Exception.h"

namespace orv {
namespace {

TEST(SQLParamsTest, ListHoldsNamedValues) {
  TOrvSQLParams params;
  TOrvSQLParam& first = params.AddCreated();
  EXPECT_TRUE(first.IsNull());
  EXPECT_EQ(first.GetDataType(), bftUnknown);
  EXPECT_EQ(first.Name, "");
  // The three names differ only in ASCII case and share the bytes C3 A0, so a lookup could match
  // each of them.
  first.Name = "Citt\xC3\xA0";
  first.SetAsInteger(1);
  TOrvSQLParam& second = params.AddCreated();
  second.Name = "CITT\xC3\xA0";
  second.SetAsInteger(2);
  TOrvSQLParam& third = params.AddCreated();
  third.Name = "citt\xC3\xA0";
  EXPECT_EQ(params.Count(), 3);

  // ASCII letters match in any case, other characters only as they stand; the first match wins.
  EXPECT_EQ(params.GetParamByName("citt\xC3\xA0"), &first);
  // C3 80 is the upper-case form of C3 A0 in UTF-8, which ASCII folding does not join.
  EXPECT_EQ(params.GetParamByName("CITT\xC3\x80"), nullptr);
  EXPECT_EQ(params.GetParamByName("Citt"), nullptr);

  auto replacement = std::make_unique<TOrvSQLParam>();
  replacement->Name = "N";
  // This frees the second parameter, so its reference must not be used afterwards.
  params.SetValue(1, std::move(replacement));
  EXPECT_EQ(params.GetValue(1).Name, "N");
  EXPECT_EQ(params.GetValue(1).GetDataType(), bftUnknown);

  EXPECT_THROW(params.GetValue(-1), ERangeError);
  EXPECT_THROW(params.GetValue(3), ERangeError);
  EXPECT_THROW(params.SetValue(3, std::make_unique<TOrvSQLParam>()), ERangeError);
  EXPECT_THROW(params.SetValue(0, nullptr), ERangeError);
  // The refused nil left the first value in place.
  EXPECT_EQ(params.GetValue(0).GetAsInteger(), 1);

  params.Clear();
  EXPECT_EQ(params.Count(), 0);
  EXPECT_EQ(params.GetParamByName("N"), nullptr);
}

}  // namespace
}  // namespace orv
