/*
 * Names and tests tokens, throws parser errors carrying a token's text and place, and recycles
 * token lists per thread. Keeping a list adds its capacity to Room and taking it subtracts the
 * same, so Room stays the total capacity held.
 */
#include "engine/sql/OrvToken.h"

#include <array>
#include <new>

#include "engine/foundations/OrvExcept.h"

namespace orv {

std::string_view TokenTypeName(TTokenType type) {
  // Indexed by the enum's value, so the order must follow TTokenType; a value past tktDot (11)
  // gives an empty view.
  static constexpr std::array<std::string_view, 12> names = {
      "tktNone",      "tktString",        "tktQuotedString",    "tktBracketedString",
      "tktInt",       "tktFloat",         "tktReservedWord",    "tktParameter",
      "tktLeftParenthesis", "tktRightParenthesis", "tktComma", "tktDot"};
  return type < names.size() ? names[type] : std::string_view();
}

bool IsReservedWord(const TToken& token, TReservedWord word) {
  return token.TokenType == tktReservedWord && (word == rwNone || token.ReservedWord == word);
}

// The arguments go in the order text, line, column, which the message's placeholders must follow.
void RaiseAtToken(int32_t code, std::string_view message, const TToken& token) {
  throw EOrvException(code, message, {token.Text, token.LineNum, token.ColumnNum});
}

namespace {

struct TSpareTokenLists {
  std::vector<std::vector<TToken>> Lists;
  size_t Room = 0;  // tokens the kept lists have room for
};

thread_local TSpareTokenLists SpareTokenLists;

}  // namespace

std::vector<TToken> TakeSpareTokenList() {
  TSpareTokenLists& spare = SpareTokenLists;
  if (spare.Lists.empty()) return {};
  std::vector<TToken> tokens = std::move(spare.Lists.back());
  spare.Lists.pop_back();
  // Moving a vector keeps its buffer, so this is the capacity that was added.
  spare.Room -= tokens.capacity();
  return tokens;
}

void KeepSpareTokenList(std::vector<TToken>&& tokens) noexcept {
  TSpareTokenLists& spare = SpareTokenLists;
  const size_t room = tokens.capacity();
  // With 60000 tokens of room kept, a list of 6000 is refused (66000 > 65536) and stays untouched
  // with the caller.
  if (room == 0 || spare.Room + room > SpareTokenRoom) return;
  tokens.clear();
  try {
    spare.Lists.push_back(std::move(tokens));
    // Counted only once the list is stored; when push_back runs out of memory, Room is unchanged
    // and nothing leaves this noexcept function.
    spare.Room += room;
  } catch (const std::bad_alloc&) {
  }
}

void RaiseUnexpectedEnd(int32_t code, const TToken& token) {
  throw EOrvException(code, "Unexpected end of SQL command found at line %d, column %d",
                      {token.LineNum, token.ColumnNum});
}

void RaiseTokenExpected(int32_t code, std::string_view expected, const TToken& token) {
  throw EOrvException(code, "Token '%s' expected, but '%s' found at line %d, column %d",
                      {std::string(expected), token.Text, token.LineNum, token.ColumnNum});
}

}  // namespace orv
