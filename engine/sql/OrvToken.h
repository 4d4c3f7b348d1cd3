// The lexer's token and command: what every SQL statement and expression parser reads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sql/OrvReservedWords.h"

namespace orv {

class TOrvVariant;

enum TTokenType : uint8_t {
  tktNone,              // no token: read past the end of a command
  tktString,            // a word, an operator or a backquoted text
  tktQuotedString,      // text between single or between double quotes
  tktBracketedString,   // text between "[" and "]"
  tktInt,               // a number without "." and without exponent
  tktFloat,             // a number with "." or with an exponent
  tktReservedWord,      // a word of the reserved-word table
  tktParameter,         // ":name", a colon and a quoted name, or "?"
  tktLeftParenthesis,
  tktRightParenthesis,
  tktComma,
  tktDot
};

// "tktNone" ... "tktDot".
std::string_view TokenTypeName(TTokenType type);

// A set of token kinds.
class TTokenTypes {
public:
  constexpr TTokenTypes() = default;
  constexpr TTokenTypes(std::initializer_list<TTokenType> types) {
    for (TTokenType type : types) FMask = static_cast<uint16_t>(FMask | 1u << type);
  }
  constexpr bool Contains(TTokenType type) const { return (FMask >> type & 1u) != 0; }
  constexpr bool IsEmpty() const { return FMask == 0; }

private:
  uint16_t FMask = 0;
};

// One token. Copies share the parameter value, which lives as long as its last copy.
struct TToken {
  TTokenType TokenType = tktNone;
  TReservedWord ReservedWord = rwNone;
  // UTF-8. Quoted and bracketed texts without their quotes (a doubled quote read as one); a named
  // parameter without its colon; the n-th "?" of a text as "Param<n>".
  std::string Text;
  // For tktParameter, a copy of the parameter's value taken when the text was scanned (or bound
  // again, TOrvLexer::BindParams); else nil.
  std::shared_ptr<TOrvVariant> ParamValue;
  // For a "?", its place among the text's "?" from 0, which chooses its value; -1 for a name.
  int32_t ParamPosition = -1;
  // Of the token's first character, both from 1. Columns count UTF-16 units; CR and LF count none.
  int32_t LineNum = 0;
  int32_t ColumnNum = 0;
};

// True when the token is the reserved word, or any reserved word for rwNone.
bool IsReservedWord(const TToken& token, TReservedWord word);

// Parser errors that name a token: the message filled with the token's text, line and column;
// and "Unexpected end of SQL command found at line %d, column %d" at the token's place.
[[noreturn]] void RaiseAtToken(int32_t code, std::string_view message, const TToken& token);
[[noreturn]] void RaiseUnexpectedEnd(int32_t code, const TToken& token);
// "Token '%s' expected, but '%s' found at line %d, column %d" naming the expected text and the
// token found.
[[noreturn]] void RaiseTokenExpected(int32_t code, std::string_view expected,
                                     const TToken& token);

// Token lists kept with their room for the thread's next scans, so that scanning a long text does
// not take a block from the heap for every command and give them all back when its lexer goes
// (which, past a few hundred KB, hands the memory back to the system and takes it again, page by
// page, for the next text). TakeSpareTokenList gives an empty list, with room when one was kept;
// KeepSpareTokenList empties a list and keeps it while the kept room stays within
// SpareTokenRoom tokens.
constexpr size_t SpareTokenRoom = 65536;
std::vector<TToken> TakeSpareTokenList();
void KeepSpareTokenList(std::vector<TToken>&& tokens) noexcept;

// One command of a text: the tokens between two ";".
struct TSQLCommand {
  int32_t NumTokens() const { return static_cast<int32_t>(Tokens.size()); }

  std::vector<TToken> Tokens;
  // The read position in this command; any value, positions outside Tokens read as no token.
  int32_t CurrentTokenNo = 0;
};

}  // namespace orv
