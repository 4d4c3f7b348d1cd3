/*
 * Scans a text and checks that the tokens the lexer reports stand at their line and column in the
 * source. TTokenCheck widens the text to UTF-16, maps each position to an index, and compares a
 * token with the characters found there by the rule for its type, stopping at the first mismatch.
 * FuzzLexer picks the options from the first byte, runs the scan and the check, and sorts errors
 * into expected and unexpected ones.
 */
#include "fuzz/LexerFuzz.h"

#include <exception>
#include <map>
#include <string_view>
#include <utility>

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvLexer.h"
#include "engine/sql/OrvSQLParams.h"
#include "platform/os/AnsiString.h"

namespace orv {
namespace {

// The names of the parameter list FuzzLexer scans with, upper-cased.
const char* const ListNames[] = {"ID", "MY PARAM", "X"};

// Checks every token of a scanned text against the text itself.
class TTokenCheck {
public:
  TTokenCheck(std::string_view sql, bool noParams) : FSource(Utf8ToWide(sql)), FNoParams(noParams) {
    int32_t line = 1;
    int32_t column = 1;
    // Lines and columns start at 1 and count UTF-16 units; CR takes no column. In "a\r\nb" the a
    // is at 1,1, the LF at 1,2 and the b at 2,1, which map to indexes 0, 2 and 3.
    for (size_t i = 0; i < FSource.size(); ++i) {
      const char16_t c = FSource[i];
      if (c == u'\r') continue;
      FStarts.try_emplace({line, column}, i);
      if (c == u'\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
  }

  // An empty text when every command and token is sound, else what is wrong.
  std::string Run(const TOrvLexer& lexer) {
    for (const TSQLCommand& command : lexer.GetCommands()) {
      if (command.Tokens.empty()) return "an empty command";
      for (const TToken& token : command.Tokens) {
        if (!Matches(token)) {
          return "token " + std::string(TokenTypeName(token.TokenType)) + " '" + token.Text +
                 "' does not stand at line " + std::to_string(token.LineNum) + ", column " +
                 std::to_string(token.ColumnNum);
        }
      }
    }
    return {};
  }

private:
  // A NUL past the end lets the checks below look ahead without testing the length.
  char16_t At(size_t i) const { return i < FSource.size() ? FSource[i] : u'\0'; }

  bool StartsWith(size_t at, std::u16string_view prefix) const {
    return at <= FSource.size() && std::u16string_view(FSource).substr(at).starts_with(prefix);
  }

  // open, the text with every close doubled, close.
  bool IsQuoted(size_t at, char16_t open, char16_t close, const std::u16string& text) const {
    // With a single quote as close, the text it's must stand in the source as 'it''s'.
    std::u16string quoted(1, open);
    for (char16_t c : text) {
      quoted += c;
      if (c == close) quoted += c;
    }
    return StartsWith(at, quoted + close);
  }

  // A backquoted text: any character may follow a backslash, a backquote is doubled.
  bool IsBackquoted(size_t at, const std::u16string& text) const {
    size_t i = at + 1;
    for (char16_t c : text) {
      if (At(i) == u'\\') ++i;
      if (At(i++) != c) return false;
      // A backquote in the text takes two in the source, whether or not a backslash came before.
      if (c == u'`' && At(i++) != u'`') return false;
    }
    if (At(i) == u'\\') ++i;
    return At(i) == u'`';
  }

  // Covers both kinds: "?" parameters, which must be called Param1, Param2 and so on in order, and
  // named ones, which must be in ListNames whatever their case. The number moves on only when the
  // name fits, so tokens must be checked in text order.
  bool IsParameter(size_t at, const TToken& token, const std::u16string& text) {
    if (FNoParams || !token.ParamValue) return false;
    if (token.Text == "Param" + std::to_string(FQuestionCount + 1)) {
      ++FQuestionCount;
      return At(at) == u'?' || At(at) == u'`';
    }
    bool listed = false;
    for (const char* name : ListNames) listed = listed || AsciiUpperCase(token.Text) == name;
    if (!listed) return false;
    return At(at) == u'`' || IsColonName(at, text);
  }

  // ":" and the name, or ":" and the name quoted or bracketed.
  bool IsColonName(size_t at, const std::u16string& name) const {
    if (At(at) != u':') return false;
    const char16_t open = At(at + 1);
    if (open == u'"' || open == u'\'') return IsQuoted(at + 1, open, open, name);
    if (open == u'[') return IsQuoted(at + 1, u'[', u']', name);
    return StartsWith(at + 1, name);
  }

  bool Matches(const TToken& token) {
    // A position the source does not have, such as a column past the end of a line, fails at once.
    const auto start = FStarts.find({token.LineNum, token.ColumnNum});
    if (start == FStarts.end()) return false;
    const size_t at = start->second;
    const std::u16string text = Utf8ToWide(token.Text);
    // Both directions count: a reserved word must carry its code and a parameter its value, and no
    // other type may carry either.
    if ((token.TokenType == tktReservedWord) != (token.ReservedWord != rwNone)) return false;
    if ((token.TokenType == tktParameter) != (token.ParamValue != nullptr)) return false;
    // A number must be a float exactly when it has a point or an exponent: 12 is tktInt, 1.5 and
    // 1E3 are tktFloat.
    const bool numberMark = text.find_first_of(u".Ee") != std::u16string::npos;
    switch (token.TokenType) {
      case tktString:
        // With parameters on, such a text should have become a tktParameter.
        if (!FNoParams && (token.Text.starts_with(':') || token.Text.starts_with('?'))) {
          return false;
        }
        if (At(at) == u'`') return IsBackquoted(at, text);
        // With parameters off a quoted parameter name stays a word of ":" and the name.
        return StartsWith(at, text) || (text.starts_with(u':') && IsColonName(at, text.substr(1)));
      case tktQuotedString:
        return (At(at) == u'\'' || At(at) == u'"') && IsQuoted(at, At(at), At(at), text);
      case tktBracketedString:
        return IsQuoted(at, u'[', u']', text);
      case tktInt:
      case tktFloat:
        return StartsWith(at, text) && numberMark == (token.TokenType == tktFloat);
      case tktReservedWord:
        return StartsWith(at, text) && FindReservedWord(token.Text) == token.ReservedWord;
      case tktParameter:
        return IsParameter(at, token, text);
      case tktLeftParenthesis:
        return token.Text == "(" && At(at) == u'(';
      case tktRightParenthesis:
        return token.Text == ")" && At(at) == u')';
      case tktComma:
        return token.Text == "," && At(at) == u',';
      case tktDot:
        return token.Text == "." && At(at) == u'.';
      case tktNone:
        return false;
    }
    return false;
  }

  const std::u16string FSource;
  const bool FNoParams;
  // The first unit at each line and column, CR left out as the scanner counts it.
  std::map<std::pair<int32_t, int32_t>, size_t> FStarts;
  // Counts over the whole text, across its commands.
  int64_t FQuestionCount = 0;
};

}  // namespace

bool FuzzLexer(const uint8_t* data, size_t size, std::string& failure) {
  if (size == 0) return true;
  const bool noParams = (data[0] & 1) != 0;
  const bool withList = (data[0] & 2) == 0;
  const std::string_view sql(reinterpret_cast<const char*>(data + 1), size - 1);

  TOrvSQLParams params;
  const auto add = [&params](std::string name) -> TOrvSQLParam& {
    TOrvSQLParam& param = params.AddCreated();
    param.Name = std::move(name);
    return param;
  };
  add("ID").SetAsInteger(1);
  add("My Param").SetAsAnsiString(AnsiString("text"));
  add("x");  // NULL

  try {
    const TOrvLexer lexer(std::string(sql), withList ? &params : nullptr, noParams);
    failure = TTokenCheck(sql, noParams).Run(lexer);
  } catch (const EOrvException& e) {
    const int32_t code = e.NativeError;
    const bool scanError = code == 30059 || code == 30060 || code == 30061 || code == 30062;
    // Code 30358 is accepted only while parameters are on.
    if (!scanError && !(code == 30358 && !noParams)) failure = "unexpected error: " + e.Message;
  } catch (const std::exception& e) {
    failure = std::string("unexpected exception: ") + e.what();
  }
  // An accepted error leaves failure as it came in, so the caller must pass it empty.
  return failure.empty();
}

}  // namespace orv
