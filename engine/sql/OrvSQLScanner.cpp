/*
 * Cuts SQL text into commands at ";" and each command into typed tokens with their line and
 * column. The text is widened to UTF-16 first, and one pass over its characters either starts a
 * token, extends the open one or finishes it. Finishing is where a word becomes a reserved word or
 * a parameter with its value bound. A bad number or a missing parameter value raises at once,
 * whereas unbalanced parentheses and open quotes are remembered and raised when their command
 * ends.
 */
#include "engine/sql/OrvSQLScanner.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvVariant.h"
#include "engine/sql/OrvSQLParams.h"
#include "platform/os/AnsiString.h"

namespace orv {
namespace {

struct TTextPosition {
  int32_t Line;
  int32_t Column;
};

bool IsWhiteSpace(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Characters that end an open word or number and start a token of their own.
bool IsOperatorDelimiter(char16_t c) {
  return std::u16string_view(u"><=(),/*:?|").find(c) != std::u16string_view::npos;
}

// What may follow the first character of a number: digits, the point and the exponent.
bool CanContinueNumber(char16_t c) {
  return IsDigit(c) || c == u'.' || c == u'E' || c == u'e' || c == u'+' || c == u'-';
}

// Stops at the largest value, because signed overflow would be undefined behaviour.
void Increment(int32_t& counter) {
  if (counter < std::numeric_limits<int32_t>::max()) ++counter;
}

// Serves one text: the position only moves forward and Run hands the command list over by move.
class TSQLScanner {
public:
  TSQLScanner(std::string_view sql, const TOrvSQLParams* params, bool noParams)
      : FText(Utf8ToWide(sql)), FParams(params), FNoParams(noParams) {}

  std::vector<TSQLCommand> Run();

private:
  // One character past the end reads as a blank.
  char16_t At(size_t pos) const { return pos < FText.size() ? FText[pos] : u' '; }
  TTextPosition Here() const { return {FLine, FColumn}; }
  // Consumes one unit: LF starts a line, CR counts nothing, any other unit one column.
  void Advance();
  bool IsDelimiter(char16_t c, bool white) const;
  void SkipLineComment();
  void SkipBlockComment();

  void StartToken(char16_t c);
  // Reads a quoted text up to its closing character, the opening already consumed.
  void ReadQuotedText(char16_t closing, bool backquoted);
  void AppendToToken(char16_t c);
  void FinishToken();
  void BindParameter(std::string& text);
  void OpenCommand();
  void EndCommand();

  [[noreturn]] static void Raise(int32_t code, const char* message, const std::string& text,
                                 TTextPosition at);
  [[noreturn]] static void Raise(int32_t code, const char* message, TTextPosition at);

  const std::u16string FText;
  const TOrvSQLParams* FParams;
  const bool FNoParams;
  size_t FPos = 0;
  int32_t FLine = 1;
  int32_t FColumn = 1;
  // The last character consumed; it tells the sign in "1E-5", which belongs to the number, from
  // the one in "1-5", which does not.
  char16_t FPrevious = u' ';
  int64_t FQuestionCount = 0;  // "?" parameters of the whole text so far

  std::vector<TSQLCommand> FCommands;
  // Set by the first token, so blank stretches and stray semicolons add no command to the list.
  bool FCommandOpen = false;
  // Parenthesis balance of the open command: the "(" not yet closed, innermost last, and the
  // first ")" that took the depth below 0.
  int64_t FDepth = 0;
  std::vector<TTextPosition> FOpenParentheses;
  std::optional<TTextPosition> FFirstUnmatchedClose;
  std::optional<TTextPosition> FUnterminatedQuote;

  bool FTokenOpen = false;
  TToken FToken;
  std::u16string FTokenText;
  bool FLookUpWord = false;  // a backquoted text is never a reserved word
};

std::vector<TSQLCommand> TSQLScanner::Run() {
  while (FPos < FText.size()) {
    const char16_t c = FText[FPos];
    // A ";" or comment mark inside quotes never gets here, since StartToken reads a quoted text to
    // its end in one go.
    if (c == u';') {
      EndCommand();
      Advance();
      continue;
    }
    // Tested before the delimiters, otherwise "--" would become two minus tokens.
    if (c == u'-' && At(FPos + 1) == u'-') {
      SkipLineComment();
      continue;
    }
    if (c == u'/' && At(FPos + 1) == u'*') {
      SkipBlockComment();
      continue;
    }
    const bool white = IsWhiteSpace(c);
    const bool delimiter = IsDelimiter(c, white);
    // Must come before StartToken, which overwrites the token being built.
    if (FTokenOpen && (white || delimiter)) FinishToken();
    if (delimiter) {
      StartToken(c);
      continue;
    }
    if (!white) AppendToToken(c);
    Advance();
  }
  // Closes a last command that has no ";" behind it and runs its checks.
  EndCommand();
  return std::move(FCommands);
}

void TSQLScanner::Advance() {
  const char16_t c = FText[FPos++];
  FPrevious = c;
  if (c == u'\n') {
    Increment(FLine);
    FColumn = 1;
  } else if (c != u'\r') {
    Increment(FColumn);
  }
}

bool TSQLScanner::IsDelimiter(char16_t c, bool white) const {
  // With nothing open, any character that is not white space starts a token.
  if (!FTokenOpen) return !white;
  if (IsOperatorDelimiter(c)) return true;
  const TTokenType open = FToken.TokenType;
  // A point splits names but not numbers: "T.A" gives "T", "." and "A", while "1.5" stays whole.
  if (c == u'.' && open != tktInt) return true;
  // White space after a lone "." only ends it: it is never a token of its own.
  if (open == tktDot && !IsDigit(c) && !white) return true;
  if (c == u'+' || c == u'-') {
    if (open == tktString) return true;
    // In a number a sign is part of the token only right after the exponent letter. "1-5" gives
    // three tokens, "1E-5" one.
    if (open == tktInt && FPrevious != u'E' && FPrevious != u'e') return true;
  }
  return false;
}

void TSQLScanner::SkipLineComment() {
  FinishToken();
  while (FPos < FText.size()) {
    const bool lineEnd = FText[FPos] == u'\n';
    Advance();
    if (lineEnd) break;
  }
}

void TSQLScanner::SkipBlockComment() {
  FinishToken();
  Advance();
  Advance();
  while (FPos < FText.size() && !(FText[FPos] == u'*' && At(FPos + 1) == u'/')) Advance();
  if (FPos < FText.size()) {
    Advance();
    Advance();
  }
}

void TSQLScanner::StartToken(char16_t c) {
  if (!FCommandOpen) OpenCommand();
  FToken = TToken{};
  FToken.LineNum = FLine;
  FToken.ColumnNum = FColumn;
  FTokenText.assign(1, c);
  FTokenOpen = true;
  FLookUpWord = true;

  const char16_t next = At(FPos + 1);
  switch (c) {
    case u'\'':
    case u'"':
      FToken.TokenType = tktQuotedString;
      FTokenText.clear();
      Advance();
      ReadQuotedText(c, false);
      return;
    case u'[':
      FToken.TokenType = tktBracketedString;
      FTokenText.clear();
      Advance();
      ReadQuotedText(u']', false);
      return;
    case u'`':
      FToken.TokenType = tktString;
      FLookUpWord = false;
      FTokenText.clear();
      Advance();
      ReadQuotedText(u'`', true);
      return;
    case u':':
      // A parameter name may be quoted to hold blanks. The ":" stays in the token text and only
      // the quote is dropped, so :"my value" is finished as ":my value" and bound under "my
      // value".
      if (next == u'"' || next == u'\'' || next == u'[') {
        FToken.TokenType = tktString;
        Advance();
        Advance();
        ReadQuotedText(next == u'[' ? u']' : next, false);
        return;
      }
      break;
    case u'(':
      FToken.TokenType = tktLeftParenthesis;
      ++FDepth;
      // Kept so that a missing ")" can be reported at the innermost "(" still open.
      FOpenParentheses.push_back(Here());
      Advance();
      FinishToken();
      return;
    case u')':
      FToken.TokenType = tktRightParenthesis;
      --FDepth;
      if (!FOpenParentheses.empty()) {
        FOpenParentheses.pop_back();
      } else if (!FFirstUnmatchedClose) {
        FFirstUnmatchedClose = Here();
      }
      Advance();
      FinishToken();
      return;
    case u',':
      FToken.TokenType = tktComma;
      Advance();
      FinishToken();
      return;
    case u'.':
      // Left open because a digit may follow: ".5" is turned into a number by AppendToToken.
      FToken.TokenType = tktDot;
      Advance();
      return;
    default:
      break;
  }

  // Words, operators and parameters all begin as tktString; FinishToken sorts out what they are.
  FToken.TokenType = IsDigit(c) ? tktInt : tktString;
  Advance();
  switch (c) {
    case u'-': case u'+': case u'*': case u'/': case u'=':
      FinishToken();
      return;
    case u'|':
    case u'<':
    case u'>': {
      // "||", "<=", "<>" and ">=" are one token; the character alone is one too.
      const bool takesNext = (c == u'|' && next == u'|') ||
                             (c == u'<' && (next == u'=' || next == u'>')) ||
                             (c == u'>' && next == u'=');
      if (takesNext) {
        FTokenText += next;
        Advance();
      }
      FinishToken();
      return;
    }
    default:
      return;  // a word, a number or a parameter stays open
  }
}

// A doubled closing character stands for one: 'it''s' reads as it's. Line breaks inside the quotes
// are kept and counted.
void TSQLScanner::ReadQuotedText(char16_t closing, bool backquoted) {
  while (FPos < FText.size()) {
    char16_t c = FText[FPos];
    if (backquoted && c == u'\\') {
      // The backslash is dropped and the next character taken as it stands, except that a
      // backquote still closes the text unless it is doubled.
      Advance();
      // A backslash at the very end leaves nothing to take, so the text counts as unterminated.
      if (FPos == FText.size()) break;
      c = FText[FPos];
    }
    if (c == closing) {
      Advance();
      if (FPos < FText.size() && FText[FPos] == closing) {
        FTokenText += closing;
        Advance();
        continue;
      }
      FinishToken();
      return;
    }
    FTokenText += c;
    Advance();
  }
  // Noted with the position of the opening and raised by EndCommand. The token is dropped, as its
  // text has no proper end.
  FUnterminatedQuote = TTextPosition{FToken.LineNum, FToken.ColumnNum};
  FTokenOpen = false;
}

void TSQLScanner::AppendToToken(char16_t c) {
  // A number must be followed by a blank or a delimiter: "12abc" raises at the "a", column 3.
  if (FToken.TokenType == tktInt && !CanContinueNumber(c)) {
    std::u16string character(1, c);
    // Joins both halves of a surrogate pair, so the message shows the whole character.
    if (c >= 0xD800 && c <= 0xDBFF && At(FPos + 1) >= 0xDC00 && At(FPos + 1) <= 0xDFFF) {
      character += At(FPos + 1);
    }
    Raise(30062, "Invalid numeric symbol '%s' at line %d, column %d", WideToUtf8(character),
          Here());
  }
  if (FToken.TokenType == tktDot && IsDigit(c)) FToken.TokenType = tktInt;
  FTokenText += c;
}

void TSQLScanner::FinishToken() {
  if (!FTokenOpen) return;
  FTokenOpen = false;
  std::string text = WideToUtf8(FTokenText);
  // The text decides between integer and float: "15" stays tktInt, "1.5", ".5" and "1E5" become
  // tktFloat.
  if (FToken.TokenType == tktInt &&
      FTokenText.find_first_of(u".Ee") != std::u16string::npos) {
    FToken.TokenType = tktFloat;
  }
  // Quoted and bracketed texts have types of their own and skip this, so [SELECT] is never a
  // reserved word. The empty check protects text[0], since a backquoted text may be empty.
  if (FToken.TokenType == tktString) {
    if (!FNoParams && !text.empty() && (text[0] == ':' || text[0] == '?')) {
      BindParameter(text);
    } else if (FLookUpWord) {
      const int32_t word = FindReservedWord(text);
      if (word >= 0) {
        FToken.TokenType = tktReservedWord;
        FToken.ReservedWord = static_cast<TReservedWord>(word);
      }
    }
  }
  FToken.Text = std::move(text);
  FCommands.back().Tokens.push_back(std::move(FToken));
}

// A ":name" is looked up by name, with -1 as its position. A "?" is looked up by its place,
// counted from 0, while its generated name counts from 1: the first one is Param1 at position 0.
// That count runs on across commands, so the "?" of a second command continues from the first.
void TSQLScanner::BindParameter(std::string& text) {
  if (text[0] == ':') {
    text.erase(0, 1);
    FToken.ParamPosition = -1;
  } else {
    const int64_t index = FQuestionCount++;
    text = "Param" + std::to_string(FQuestionCount);
    FToken.ParamPosition =
        static_cast<int32_t>(std::min<int64_t>(index, std::numeric_limits<int32_t>::max()));
  }
  const TOrvVariant* value = FindParamValue(FParams, text, FToken.ParamPosition);
  if (!value) throw EOrvException(30358, "Value for parameter '%s' not found", {text});
  FToken.TokenType = tktParameter;
  FToken.ParamValue = std::make_shared<TOrvVariant>();
  FToken.ParamValue->Assign(*value, true);
}

void TSQLScanner::OpenCommand() {
  FCommands.emplace_back().Tokens = TakeSpareTokenList();
  FCommandOpen = true;
  // Balance and quote state belong to one command; FQuestionCount is left alone because it spans
  // the text.
  FDepth = 0;
  FOpenParentheses.clear();
  FFirstUnmatchedClose.reset();
  FUnterminatedQuote.reset();
}

void TSQLScanner::EndCommand() {
  // The open token must be stored while its command is still the last in the list.
  FinishToken();
  if (!FCommandOpen) return;
  FCommandOpen = false;
  // A positive depth means more "(" than ")", so the list cannot be empty here. For "((a)" the
  // second "(" is closed and the first is reported. This check comes before the quote check, so a
  // command with both faults raises 30059.
  if (FDepth > 0) Raise(30059, "Missing symbol ')' at line %d, column %d", FOpenParentheses.back());
  if (FDepth < 0) {
    Raise(30060, "Unexpected symbol ')' found at line %d, column %d", *FFirstUnmatchedClose);
  }
  if (FUnterminatedQuote) {
    Raise(30061, "Unterminated string at line %d, column %d", *FUnterminatedQuote);
  }
}

void TSQLScanner::Raise(int32_t code, const char* message, const std::string& text,
                        TTextPosition at) {
  throw EOrvException(code, message, {text, at.Line, at.Column});
}

void TSQLScanner::Raise(int32_t code, const char* message, TTextPosition at) {
  throw EOrvException(code, message, {at.Line, at.Column});
}

}  // namespace

std::vector<TSQLCommand> ScanSQLText(std::string_view sql, const TOrvSQLParams* params,
                                     bool noParams) {
  return TSQLScanner(sql, params, noParams).Run();
}

const TOrvVariant* FindParamValue(const TOrvSQLParams* params, std::string_view name,
                                  int32_t position) {
  // Null means not found, whether the list is absent, the name unknown or the position past the
  // end; BindParameter turns it into error 30358. From position 0 up the name is ignored.
  if (!params) return nullptr;
  if (position < 0) return params->GetParamByName(name);
  return position < params->Count() ? &params->GetValue(position) : nullptr;
}

}  // namespace orv
