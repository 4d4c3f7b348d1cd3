/*
 * Checks how EOrvException builds its Message from an error text, optional arguments and a native
 * error code. Two constructor forms are compared: a plain text, and a template with an argument
 * list. Each test constructs exceptions directly and compares the whole message, so a change of
 * suffix, padding or fallback text shows up here. The last test throws one to check that handlers
 * for the platform's Exception still reach the code.
 */
#include "engine/foundations/OrvExcept.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace orv {
namespace {

TEST(EOrvExceptionTest, ComposesTextAndCode) {
  const EOrvException plain(30016, "Value is Null");
  EXPECT_EQ(plain.Message, "Value is Null - Native error: 30016");
  EXPECT_EQ(plain.NativeError, 30016);

  const EOrvException formatted(30004, "Memory limit exceeded (Limit = %d bytes)", {1048576});
  EXPECT_EQ(formatted.Message,
            "Memory limit exceeded (Limit = 1048576 bytes) - Native error: 30004");
  EXPECT_EQ(formatted.NativeError, 30004);

  const EOrvException several(30138, "%s: table %s, page %d", {"FreeAndNillMem error", "T1", 42});
  EXPECT_EQ(several.Message, "FreeAndNillMem error: table T1, page 42 - Native error: 30138");
  EXPECT_STREQ(several.what(), several.Message.c_str());
}

TEST(EOrvExceptionTest, PlainFormPadsTheCodeWithZerosAndFormattedFormWithBlanks) {
  struct Case {
    int32_t code;
    const char* plainEnd;
    const char* formattedEnd;
  };
  // Zeros pad the digits to five without counting the sign, so -2011 gives -02011. Blanks pad to
  // five characters with the sign counted, so -2011 is already wide enough. A longer code such as
  // 123456 is never cut.
  const Case cases[] = {
      {2011, " - Native error: 02011", " - Native error:  2011"},
      {30016, " - Native error: 30016", " - Native error: 30016"},
      {0, " - Native error: 00000", " - Native error:     0"},
      {-2011, " - Native error: -02011", " - Native error: -2011"},
      {-30016, " - Native error: -30016", " - Native error: -30016"},
      {123456, " - Native error: 123456", " - Native error: 123456"},
  };
  for (const Case& c : cases) {
    const EOrvException plain(c.code, "Text");
    // The empty list selects the formatted form even though the text has no placeholders.
    const EOrvException formatted(c.code, "Text", {});
    EXPECT_EQ(plain.Message, std::string("Text") + c.plainEnd) << c.code;
    EXPECT_EQ(formatted.Message, std::string("Text") + c.formattedEnd) << c.code;
    EXPECT_EQ(plain.NativeError, c.code);
    EXPECT_EQ(formatted.NativeError, c.code);
  }
}

TEST(EOrvExceptionTest, ArgumentsThatDoNotFitKeepTheTemplate) {
  struct Case {
    const char* errorMsg;
    std::vector<TVarRec> args;
  };
  // No argument, one too few, text for %d and a number for %s: each must keep the raw template and
  // not raise a second error while the first is being built.
  const Case cases[] = {
      {"Table %s not found", {}},
      {"Page %d of %d", {7}},
      {"Page %d", {"seven"}},
      {"Name %s", {12}},
  };
  for (const Case& c : cases) {
    const EOrvException e(30050, c.errorMsg, c.args);
    EXPECT_EQ(e.Message, std::string(c.errorMsg) + " Arguments are invalid! - Native error: 30050");
    EXPECT_EQ(e.NativeError, 30050);
  }
}

TEST(EOrvExceptionTest, PlainFormTakesPercentSignsLiterally) {
  const EOrvException e(10001, "100% done, %s %d %%");
  EXPECT_EQ(e.Message, "100% done, %s %d %% - Native error: 10001");
}

TEST(EOrvExceptionTest, RaisedExceptionIsCaughtAsPlatformExceptionWithItsCode) {
  try {
    throw EOrvException(20056, "Buffer limit %d", {65536});
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Buffer limit 65536 - Native error: 20056");
    const auto* engineError = dynamic_cast<const EOrvException*>(&e);
    // Stops the test here on a failed cast, before the pointer is dereferenced.
    ASSERT_NE(engineError, nullptr);
    EXPECT_EQ(engineError->NativeError, 20056);
  }
}

}  // namespace
}  // namespace orv
