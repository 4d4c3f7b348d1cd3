/*
 * Parses expression texts and turns the outcome into strings that a test can compare.
 * ParseCondition and ParseValue differ only in the parser entry they hand to ParseWith. The Shape
 * functions dump the parsed tree and the Evaluate functions compute a value, both through OrError,
 * so a failure in parsing or evaluation becomes the result string.
 */
#include "testing/ExprTesting.h"

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvLexer.h"
#include "testing/ExprTreeDump.h"

namespace orv::testing {

namespace {

template <typename Parse>
std::unique_ptr<TOrvExpression> ParseWith(const std::string& text,
                                             const TOrvSQLParams* params, Parse parse) {
  TOrvLexer lexer(text, params, false);
  lexer.GetNextCommand();
  auto expression = std::make_unique<TOrvExpression>();
  parse(*expression, lexer);
  return expression;
}

// An engine exception with native error 30128 gives "E30128"; exceptions of other types pass
// through to the test.
template <typename Call>
std::string OrError(Call call) {
  try {
    return call();
  } catch (const EOrvException& e) {
    return "E" + std::to_string(e.NativeError);
  }
}

}  // namespace

std::unique_ptr<TOrvExpression> ParseCondition(const std::string& text,
                                                  const TOrvSQLParams* params) {
  return ParseWith(text, params, [](TOrvExpression& expression, TOrvLexer& lexer) {
    expression.ParseForBooleanExpression(lexer);
  });
}

std::unique_ptr<TOrvExpression> ParseValue(const std::string& text,
                                              const TOrvSQLParams* params) {
  return ParseWith(text, params, [](TOrvExpression& expression, TOrvLexer& lexer) {
    expression.ParseForValueExpression(lexer);
  });
}

std::string ConditionShape(const std::string& text, const TOrvSQLParams* params) {
  return OrError([&] { return DumpExprTree(ParseCondition(text, params)->GetRoot()); });
}

std::string ValueShape(const std::string& text, const TOrvSQLParams* params) {
  return OrError([&] { return DumpExprTree(ParseValue(text, params)->GetRoot()); });
}

std::string EvaluateValue(const std::string& text, const TOrvSQLParams* params) {
  return OrError([&] {
    // The expression stays in a local so that it is still alive while the value behind the pointer
    // is read.
    auto expression = ParseValue(text, params);
    const TOrvVariant* value = expression->GetValue(true);
    // A null pointer means no value at all and is kept apart from a NULL value, which DumpValue
    // writes with its type.
    return value ? DumpValue(*value) : std::string("<none>");
  });
}

std::string EvaluateCondition(const std::string& text, const TOrvSQLParams* params) {
  return OrError([&] {
    auto expression = ParseCondition(text, params);
    const TOrvVariant* value = expression->GetValue(true);
    if (value->GetIsNull()) return std::string("NULL");
    return std::string(value->GetAsBoolean() ? "TRUE" : "FALSE");
  });
}

// The type name is part of the text, so equal-looking values of different types differ; quotes
// show where a string begins and ends.
std::string DumpValue(const TOrvVariant& value) {
  const std::string type = BaseFieldTypeName(value.GetDataType());
  if (value.GetIsNull()) return "NULL:" + type;
  std::string text = WideToUtf8(value.GetAsWideString());
  if (value.IsStringDataType()) text = "'" + text + "'";
  return type + ":" + text;
}

std::string NativeMessage(const std::string& text, int32_t code) {
  return text + " - Native error: " + std::to_string(code);
}

}  // namespace orv::testing
