#include "platform/data/ParamScanner.h"

#include <cstring>

namespace orv {

namespace {

enum class TokenKind { None, Number, Dot, Word };

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsOneOf(char c, const char* set) { return c != '\0' && std::strchr(set, c) != nullptr; }

// One pass over the text with the lexer's token rules, collecting the parameter names.
class TParamScanner {
public:
  explicit TParamScanner(const std::string& sql) : FText(sql) {}

  std::vector<std::string> Run() {
    while (FPos < FText.size()) {
      char c = FText[FPos];
      if (c == ';') {
        Finish();
        FPrevious = ' ';
        ++FPos;
      } else if (c == '-' && At(FPos + 1) == '-') {
        Finish();
        size_t end = FText.find('\n', FPos);
        FPos = end == std::string::npos ? FText.size() : end + 1;
      } else if (c == '/' && At(FPos + 1) == '*') {
        Finish();
        size_t end = FText.find("*/", FPos + 2);
        FPos = end == std::string::npos ? FText.size() : end + 2;
      } else {
        bool blank = IsBlank(c);
        bool delimiter = !blank && (FToken == TokenKind::None || IsDelimiter(c));
        if (FToken != TokenKind::None && (blank || delimiter)) Finish();
        if (delimiter) {
          Start();
        } else {
          if (!blank) {
            if (FToken == TokenKind::Dot && IsDigit(c)) FToken = TokenKind::Number;
            FTokenText += c;
          }
          FPrevious = c;
          ++FPos;
        }
      }
    }
    Finish();
    return std::move(FNames);
  }

private:
  // One character past the end reads as a blank, as in the lexer.
  char At(size_t i) const { return i < FText.size() ? FText[i] : ' '; }

  bool IsDelimiter(char c) const {
    if (IsOneOf(c, "><=(),/*:?|")) return true;
    if (c == '.' && FToken != TokenKind::Number) return true;
    if (FToken == TokenKind::Dot && !IsDigit(c)) return true;
    if (c != '+' && c != '-') return false;
    if (FToken == TokenKind::Word) return true;
    return FToken == TokenKind::Number && FPrevious != 'E' && FPrevious != 'e';
  }

  // Starts a token at the current character and consumes what belongs to it at once.
  void Start() {
    char c = FText[FPos];
    if (IsOneOf(c, "'\"[`")) {
      ++FPos;
      ReadQuoted(c == '[' ? ']' : c, c == '`', nullptr);
      return;
    }
    if (c == ':' && IsOneOf(At(FPos + 1), "'\"[")) {
      char open = FText[FPos + 1];
      FPos += 2;
      std::string name;
      if (ReadQuoted(open == '[' ? ']' : open, false, &name) && !name.empty())
        FNames.push_back(std::move(name));
      return;
    }
    FToken = IsDigit(c) ? TokenKind::Number : c == '.' ? TokenKind::Dot : TokenKind::Word;
    FTokenText.assign(1, c);
    FPrevious = c;
    ++FPos;
    if (IsOneOf(c, "-+*/=(),")) {
      Finish();
    } else if (c == '|' || c == '<' || c == '>') {
      const char* follows = c == '|' ? "|" : c == '<' ? "=>" : "=";
      if (FPos < FText.size() && IsOneOf(FText[FPos], follows)) FPrevious = FText[FPos++];
      Finish();
    }
  }

  // Reads a quoted text after its opening character up to `close`; a doubled closing character
  // stands for one, and with `backslash` a backslash takes the next character in its place.
  // Answers False when the text ends first.
  bool ReadQuoted(char close, bool backslash, std::string* into) {
    while (FPos < FText.size()) {
      char c = FText[FPos];
      if (backslash && c == '\\') {
        if (++FPos == FText.size()) break;
        c = FText[FPos];
      }
      if (c == close) {
        if (FPos + 1 < FText.size() && FText[FPos + 1] == close) {
          if (into) *into += close;
          FPos += 2;
          continue;
        }
        FPrevious = c;
        ++FPos;
        return true;
      }
      if (into) *into += c;
      ++FPos;
    }
    return false;
  }

  void Finish() {
    if (FToken == TokenKind::Word && FTokenText.size() > 1 && FTokenText[0] == ':')
      FNames.push_back(FTokenText.substr(1));
    FToken = TokenKind::None;
    FTokenText.clear();
  }

  const std::string& FText;
  size_t FPos = 0;
  TokenKind FToken = TokenKind::None;
  std::string FTokenText;
  char FPrevious = ' ';
  std::vector<std::string> FNames;
};

}  // namespace

std::vector<std::string> ScanParamNames(const std::string& sql) { return TParamScanner(sql).Run(); }

}  // namespace orv
