// The record error of the datasets: the text of each cursor result code and the exact message.
#include "engine/components/OrvEngineError.h"

#include <gtest/gtest.h>

#include <string>

namespace orv {
namespace {

TEST(EngineError, TextAndMessageOfEachCode) {
  struct Case {
    int32_t code;
    const char* passed;
    const char* errorMessage;
  };
  const Case cases[] = {
      {-1, "ignored", "Error adding record"},
      {-2, "", "Error updating record"},
      {-3, "", "Error deleting record"},
      {-4, "", "Error updating record - record was modified by another process"},
      {-5, "", "Error deleting record - record was modified by another process"},
      {-6, "", "Error updating record - record was deleted by another process"},
      {-7, "", "Error deleting record - record was deleted by another process"},
      {-8, "Field 'NAME' must have a value", "Field 'NAME' must have a value"},
      {-9, "", "Cannot update record in temporary mode"},
      {-10, "", "Cannot delete record in temporary mode"},
      {-11, "", "Cannot cancel operation in temporary mode"},
      {-12, "", "Record is locked"},
      {-13, "any text", "Table is locked"},
      {5, "ignored", ""},
      {-14, "ignored", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const EOrvEngineError error(c.code, c.passed);
    EXPECT_EQ(error.ErrorCode(), c.code);
    EXPECT_EQ(error.ErrorMessage(), c.errorMessage);
    EXPECT_EQ(error.Message,
              "Orvantis Engine Error # " + std::to_string(c.code) + " " + c.errorMessage);
  }
  EXPECT_EQ(EOrvEngineError(-13, "x").Message, "Orvantis Engine Error # -13 Table is locked");
  EXPECT_EQ(EOrvEngineError(5, "x").Message, "Orvantis Engine Error # 5 ");
}

TEST(EngineError, RaisedAsADatabaseErrorOnlyForAFailedResult) {
  EXPECT_NO_THROW(CheckEngineResult(0, "whatever the text"));
  try {
    CheckEngineResult(-12, "");
    FAIL() << "a failed result raised nothing";
  } catch (const EDatabaseError& error) {
    const auto* engineError = dynamic_cast<const EOrvEngineError*>(&error);
    ASSERT_NE(engineError, nullptr);
    EXPECT_EQ(engineError->ErrorCode(), -12);
    EXPECT_EQ(error.Message, "Orvantis Engine Error # -12 Record is locked");
  }
  EXPECT_THROW(RaiseEngineError(-8, "caught"), EOrvEngineError);
}

}  // namespace
}  // namespace orv
