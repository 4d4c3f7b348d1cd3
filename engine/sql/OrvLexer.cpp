/*
 * Walks and rebinds a SQL text that the scanner has already split into commands of tokens. A read
 * goes through CurrentCommand, which checks the command number, and then TokenAt, which checks the
 * token number, so a stored position may hold any value and is judged only when it is used. The
 * token position lives in the command and not in the lexer, so switching commands leaves the place
 * reached in each one as it was until BindParams rewinds them.
 */
#include "engine/sql/OrvLexer.h"

#include <limits>
#include <utility>

#include "engine/foundations/OrvVariant.h"
#include "engine/sql/OrvSQLScanner.h"
#include "platform/os/Exception.h"

namespace orv {
namespace {

// GetNextCommand and GetNextToken stop counting here, since one more increment of an int32_t would
// overflow, which is undefined behaviour.
constexpr int32_t MaxPosition = std::numeric_limits<int32_t>::max();

// The token at position, or nil outside the command.
const TToken* TokenAt(const TSQLCommand& command, int64_t position) {
  if (position < 0 || position >= command.NumTokens()) return nullptr;
  return &command.Tokens[static_cast<size_t>(position)];
}

}  // namespace

// FSQL is declared before Commands and so is initialised first: the scan must read FSQL, because
// sqlScript has been moved from by then.
TOrvLexer::TOrvLexer(std::string sqlScript, const TOrvSQLParams* sqlParams, bool noParams)
    : FSQL(std::move(sqlScript)), Commands(ScanSQLText(FSQL, sqlParams, noParams)) {}

TOrvLexer::~TOrvLexer() {
  for (TSQLCommand& command : Commands) KeepSpareTokenList(std::move(command.Tokens));
}

const TSQLCommand* TOrvLexer::CurrentCommand() const {
  if (CurrentCommandNo < 0 || CurrentCommandNo >= GetNumCommands()) return nullptr;
  return &Commands[static_cast<size_t>(CurrentCommandNo)];
}

// The cast is valid because this overload runs only on a non-const lexer, whose commands are not
// const either.
TSQLCommand* TOrvLexer::CurrentCommand() {
  return const_cast<TSQLCommand*>(std::as_const(*this).CurrentCommand());
}

bool TOrvLexer::GetNextCommand() {
  if (CurrentCommandNo < MaxPosition) ++CurrentCommandNo;
  return CurrentCommandNo < GetNumCommands();
}

bool TOrvLexer::GetCurrentToken(TToken& token) const {
  const TSQLCommand* command = CurrentCommand();
  const TToken* found = command ? TokenAt(*command, command->CurrentTokenNo) : nullptr;
  if (!found) {
    token.TokenType = tktNone;
    return false;
  }
  token = *found;
  return true;
}

bool TOrvLexer::LookNextToken(TToken& token) const {
  const TSQLCommand* command = CurrentCommand();
  // Widened before the addition: a position of MaxPosition plus 1 does not fit in int32_t.
  const TToken* found =
      command ? TokenAt(*command, int64_t{command->CurrentTokenNo} + 1) : nullptr;
  if (!found) {
    token.TokenType = tktNone;
    token.Text.clear();
    return false;
  }
  token = *found;
  return true;
}

bool TOrvLexer::GetNextToken(TToken& token) {
  const bool found = LookNextToken(token);
  TSQLCommand* command = CurrentCommand();
  if (command && command->CurrentTokenNo < MaxPosition) ++command->CurrentTokenNo;
  return found;
}

int32_t TOrvLexer::GetCurrentTokenNo() const {
  const TSQLCommand* command = CurrentCommand();
  return command ? command->CurrentTokenNo : -1;
}

bool TOrvLexer::SetCurrentTokenNo(int32_t tokenNo, TToken& token) {
  SetCurrentTokenNo(tokenNo);
  return GetCurrentToken(token);
}

bool TOrvLexer::SetCurrentTokenNo(int32_t tokenNo) {
  TSQLCommand* command = CurrentCommand();
  if (!command) return false;
  command->CurrentTokenNo = tokenNo;
  return TokenAt(*command, tokenNo) != nullptr;
}

// The search starts after the current token, so a match already under the read position is not
// found again.
bool TOrvLexer::GetNextSpecifiedToken(TToken& token, TTokenTypes tokenTypes) {
  while (GetNextToken(token)) {
    if (tokenTypes.Contains(token.TokenType)) return true;
  }
  return false;
}

// Two passes: the first finds all the values and changes nothing, so a missing one can still
// return False with the old values in place. The second walks the tokens in the same order with
// the same test, which keeps value in step with them.
bool TOrvLexer::BindParams(const TOrvSQLParams* sqlParams) {
  std::vector<const TOrvVariant*> values;
  for (const TSQLCommand& command : Commands) {
    for (const TToken& token : command.Tokens) {
      if (token.TokenType != tktParameter) continue;
      values.push_back(FindParamValue(sqlParams, token.Text, token.ParamPosition));
      if (!values.back()) return false;
    }
  }
  auto value = values.begin();
  for (TSQLCommand& command : Commands) {
    command.CurrentTokenNo = 0;
    for (TToken& token : command.Tokens) {
      if (token.TokenType != tktParameter) continue;
      // A new variant, not an assignment into the old one: copies of the token share the old
      // variant and must keep its value.
      token.ParamValue = std::make_shared<TOrvVariant>();
      token.ParamValue->Assign(**value++, true);
    }
  }
  CurrentCommandNo = -1;
  FPlanningMemo.reset();
  return true;
}

void TOrvLexer::AddCommand() {
  Commands.emplace_back().Tokens = TakeSpareTokenList();
  CurrentCommandNo = GetNumCommands() - 1;
}

void TOrvLexer::AddToken(const TToken& token) {
  TSQLCommand* command = CurrentCommand();
  // A new lexer over an empty text has no command, so AddCommand has to come first.
  if (!command) throw ERangeError();
  command->Tokens.push_back(token);
  command->CurrentTokenNo = command->NumTokens() - 1;
}

std::string TOrvLexer::Test(bool /*generate*/, bool showDetails) const {
  static constexpr const char* LineBreak = "\r\n";
  std::string dump = "Number of commands: " + std::to_string(GetNumCommands());
  for (size_t i = 0; i < Commands.size(); ++i) {
    dump += LineBreak;
    dump += "Command #" + std::to_string(i + 1) + ":" + LineBreak;
    for (const TToken& token : Commands[i].Tokens) {
      dump += token.Text + LineBreak;
      if (!showDetails) continue;
      dump += "Type = " + std::string(TokenTypeName(token.TokenType)) + LineBreak;
      dump += token.ReservedWord == rwNone
                  ? std::string("ReservedWord = None")
                  : "ReservedWord = " + std::string(ReservedWordText(token.ReservedWord));
      dump += LineBreak;
      dump += "Line = " + std::to_string(token.LineNum) + LineBreak;
      dump += "Column = " + std::to_string(token.ColumnNum) + LineBreak;
      dump += LineBreak;
    }
  }
  return dump;
}

}  // namespace orv
