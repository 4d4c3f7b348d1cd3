// Helpers for tests of the expression object: parse a text as a condition or a value and show
// the tree, or evaluate it and show the result, with an engine error shown as "E<code>".
#pragma once

#include <memory>
#include <string>

#include "engine/sql/OrvExpressions.h"

namespace orv {
class TOrvSQLParams;
class TOrvFieldDefs;
}

namespace orv::testing {

// The expression parsed from text: a condition (ParseForBooleanExpression) or a value
// (ParseForValueExpression), from the first command of a lexer over text with the parameters.
std::unique_ptr<TOrvExpression> ParseCondition(const std::string& text,
                                                  const TOrvSQLParams* params = nullptr);
std::unique_ptr<TOrvExpression> ParseValue(const std::string& text,
                                              const TOrvSQLParams* params = nullptr);

// The tree's dump (ExprTreeDump.h), or "E<code>" for the engine error the parse raised.
std::string ConditionShape(const std::string& text, const TOrvSQLParams* params = nullptr);
std::string ValueShape(const std::string& text, const TOrvSQLParams* params = nullptr);

// The value of a constant expression as DumpValue shows it, or "E<code>".
std::string EvaluateValue(const std::string& text, const TOrvSQLParams* params = nullptr);
// The three-valued result of a condition without columns: "TRUE", "FALSE", "NULL" or "E<code>".
std::string EvaluateCondition(const std::string& text, const TOrvSQLParams* params = nullptr);

// A value as the tree dump shows constants: INTEGER:5, STRING:'ab', NULL:INTEGER.
std::string DumpValue(const TOrvVariant& value);

// The message of an engine error as it is composed: text, then the native error.
std::string NativeMessage(const std::string& text, int32_t code);

}  // namespace orv::testing
