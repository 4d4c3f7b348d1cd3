/*
 * Stores what a report declares in two forms: the names in order as spelt, and a map from the
 * upper-cased name to its value. A name must be declared before it is set or read. Set decodes its
 * expression with UnquoteLiteral, while SplitMemoText finds the references in a memo without
 * looking at any declared name.
 */
#include "platform/report/ReportVariables.h"

#include "platform/report/ReportError.h"

namespace orv {

namespace {

// Bytes outside a to z pass unchanged, so accented UTF-8 letters still tell names apart by case.
char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::string TReportVariables::Key(const std::string& name) {
  std::string key = name;
  for (char& c : key) c = UpperAscii(c);
  return key;
}

void TReportVariables::Declare(const std::string& name) {
  if (IsDeclared(name)) throw EReportError("Variable " + name + " is declared twice");
  FNames.push_back(name);
  FValues.emplace(Key(name), std::string());
}

bool TReportVariables::IsDeclared(const std::string& name) const {
  return FValues.count(Key(name)) != 0;
}

void TReportVariables::Set(const std::string& name, const std::string& expression) {
  auto found = FValues.find(Key(name));
  if (found == FValues.end())
    throw EReportError("Variable " + name + " is not declared by the report");
  // Decoding into a local keeps the former value when the expression is refused.
  std::string value;
  if (!UnquoteLiteral(expression, value))
    throw EReportError("Variable " + name + ": the value is not a single-quoted text: " +
                       expression);
  found->second = std::move(value);
}

const std::string& TReportVariables::Value(const std::string& name) const {
  auto found = FValues.find(Key(name));
  if (found == FValues.end())
    throw EReportError("Variable " + name + " is not declared by the report");
  return found->second;
}

void TReportVariables::Clear() {
  FNames.clear();
  FValues.clear();
}

bool UnquoteLiteral(const std::string& expression, std::string& value) {
  const size_t n = expression.size();
  // A lone quote is both front and back, hence the length test.
  if (n < 2 || expression.front() != '\'' || expression.back() != '\'') return false;
  value.clear();
  // Inside the outer quotes every quote must come as a pair.
  for (size_t i = 1; i + 1 < n; ++i) {
    if (expression[i] == '\'') {
      // At i + 2 >= n the next quote is the closing one, so 'a'' (n = 4) fails at i = 2.
      if (i + 2 >= n || expression[i + 1] != '\'') return false;
      ++i;
    }
    value += expression[i];
  }
  return true;
}

std::vector<TTextPiece> SplitMemoText(const std::string& text, bool& ok, size_t& errorOffset) {
  std::vector<TTextPiece> pieces;
  std::string literal;
  ok = true;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '[') {
      literal += text[i];
      continue;
    }
    if (i + 1 < text.size() && text[i + 1] == '[') {
      literal += '[';
      ++i;
      continue;
    }
    // A name, or "#PAGE" and "#PAGES", the page number and count.
    size_t end = i + 1;
    if (end < text.size() && text[end] == '#') ++end;
    while (end < text.size() && IsNameChar(text[end])) ++end;
    // Refuses "[]", "[#]", a name cut short by the end of the text, and a name followed by
    // anything but "]".
    if (end == i + 1 || (end == i + 2 && text[i + 1] == '#') || end >= text.size() || text[end] != ']') {
      ok = false;
      errorOffset = i;
      return {};
    }
    if (!literal.empty()) pieces.push_back({false, std::move(literal)});
    literal.clear();
    pieces.push_back({true, text.substr(i + 1, end - i - 1)});
    // The loop's own step then passes the "]".
    i = end;
  }
  if (!literal.empty()) pieces.push_back({false, std::move(literal)});
  return pieces;
}

}  // namespace orv
