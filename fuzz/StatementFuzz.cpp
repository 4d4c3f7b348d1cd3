#include "fuzz/StatementFuzz.h"

#include <exception>

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvSQLProcessor.h"

namespace orv {
namespace {

void FillParams(TOrvSQLParams& params) {
  const auto add = [&](const char* name) -> TOrvSQLParam& {
    TOrvSQLParam& param = params.AddCreated();
    param.Name = name;
    return param;
  };
  add("ID").SetAsInteger(5);
  add("N").SetAsAnsiString(AnsiString("DATORI"));
  add("T").SetAsInteger(3);
}

// The outcome of one parse: empty when it succeeded, else the error's message.
std::string ParseOutcome(const std::string& text) {
  TOrvSQLProcessor processor(nullptr);
  FillParams(processor.GetSQLParams());
  processor.PrepareStatement(text);
  try {
    processor.ParseStatements();
  } catch (const Exception& e) {
    return e.Message.empty() ? std::string("(an error without message)") : e.Message;
  }
  return std::string();
}

}  // namespace

bool FuzzStatementParse(const uint8_t* data, size_t size, std::string& failure) {
  if (size == 0) return true;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  try {
    const std::string first = ParseOutcome(text);
    const std::string second = ParseOutcome(text);
    if (first != second) {
      failure = "two parses of one text ended apart: '" + first + "' and '" + second + "'";
      return false;
    }
  } catch (const std::exception& e) {
    failure = std::string("unexpected exception: ") + e.what();
    return false;
  }
  return true;
}

}  // namespace orv
