#include "platform/os/Composition.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(Composition, JoinsALetterAndItsCombiningMarksWhereUnicodeHasTheLetter) {
  const struct {
    const char* Text;
    const char* Composed;
  } cases[] = {
      {"Jose\u0301", "Jos\u00E9"},                 // e + acute: the code page's e-acute
      {"a\u0323", "\u1EA1"},                       // a + dot below: a letter outside it
      {"A\u030A \u212B", "\u00C5 \u00C5"},         // the angstrom sign is A with ring above
      {"q\u0301", "q\u0301"},                      // no letter carries the mark: kept
      {"\u00E9\u0301", "\u00E9\u0301"},            // a second acute has no letter either
      {"x\xFFy\U0001F600", "x\uFFFDy\U0001F600"},  // ill-formed: U+FFFD
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ComposedUtf8(c.Text), c.Composed) << c.Text;
}

}  // namespace
}  // namespace orv
