// The variables of a report: the names its template declares and the values set for them.
// Names ignore ASCII case. A value is set as an expression, and the only expression accepted is a
// whole single-quoted literal with every inner quote doubled ('D''Amico'); the literal is
// unquoted and kept exactly (CR, LF and any Unicode). A declared name that was never set prints
// empty.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace orv {

class TReportVariables {
public:
  // Declares a name; declaring it twice raises EReportError.
  void Declare(const std::string& name);
  bool IsDeclared(const std::string& name) const;
  // The declared names in the order they were declared, as spelt there.
  const std::vector<std::string>& Names() const { return FNames; }

  // Sets a declared name from a quoted literal; an undeclared name or any other expression
  // raises EReportError naming the variable.
  void Set(const std::string& name, const std::string& expression);
  // The unquoted value; empty when unset. The name must be declared.
  const std::string& Value(const std::string& name) const;

  void Clear();

private:
  static std::string Key(const std::string& name);

  std::vector<std::string> FNames;
  std::map<std::string, std::string> FValues;  // by upper-cased name
};

// The value of a quoted literal ('it''s' gives it's), or false when the expression is not one.
bool UnquoteLiteral(const std::string& expression, std::string& value);

// A memo text cut at its variable references: literal pieces and names, in order.
struct TTextPiece {
  bool IsVariable;
  std::string Text;  // the literal text, or the variable name
};

// Splits a memo text at "[NAME]" references ("[#PAGE]" and "[#PAGES]" among them), "[[" giving a
// literal "[". A "[" that starts neither
// (an unclosed "[", an empty or malformed name) is reported through the offset of that "[" in
// errorOffset and an empty result with ok false.
std::vector<TTextPiece> SplitMemoText(const std::string& text, bool& ok, size_t& errorOffset);

}  // namespace orv
