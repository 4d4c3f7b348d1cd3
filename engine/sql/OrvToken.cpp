#include "engine/sql/OrvToken.h"

#include <array>

namespace orv {

std::string_view TokenTypeName(TTokenType type) {
  static constexpr std::array<std::string_view, 12> names = {
      "tktNone",      "tktString",        "tktQuotedString",    "tktBracketedString",
      "tktInt",       "tktFloat",         "tktReservedWord",    "tktParameter",
      "tktLeftParenthesis", "tktRightParenthesis", "tktComma", "tktDot"};
  return type < names.size() ? names[type] : std::string_view();
}

bool IsReservedWord(const TToken& token, TReservedWord word) {
  return token.TokenType == tktReservedWord && (word == rwNone || token.ReservedWord == word);
}

}  // namespace orv
