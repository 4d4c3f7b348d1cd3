// TOrvLexer: one SQL text as commands of tokens, and a read position in them. The whole text is
// scanned when the lexer is made (OrvSQLScanner.h), so a scan error anywhere raises before any
// command is read; the parsers then walk the tokens of one command at a time, saving a position
// and coming back to it to try another reading.
//
// Reads are bounded: a position outside the commands or the tokens (before GetNextCommand, a
// negative token number, past the end) reads as no token (tktNone, False). Reading past the end
// changes only the token's kind (LookNextToken and GetNextToken also empty its text), so the
// token keeps the line and column of the last one read, which an "Unexpected end" error names.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/OrvToken.h"

namespace orv {

class TOrvSQLParams;

// A lexer that a std::shared_ptr owns can be shared by what must re-read its tokens after the
// parse (a sub-query node of an expression parses its query again at every run).
class TOrvLexer : public std::enable_shared_from_this<TOrvLexer> {
public:
  // Scans sqlScript (UTF-8). sqlParams, which may be nil, is read only here: each parameter token
  // holds its own copy of the value. With noParams, parameters stay ordinary words.
  TOrvLexer(std::string sqlScript, const TOrvSQLParams* sqlParams, bool noParams);
  // Keeps the token lists for the thread's next lexer (TakeSpareTokenList).
  ~TOrvLexer();
  TOrvLexer(const TOrvLexer&) = delete;
  TOrvLexer& operator=(const TOrvLexer&) = delete;

  const std::string& GetSQL() const { return FSQL; }
  int32_t GetNumCommands() const { return static_cast<int32_t>(Commands.size()); }
  const std::vector<TSQLCommand>& GetCommands() const { return Commands; }
  // -1 until the first GetNextCommand.
  int32_t GetCurrentCommandNo() const { return CurrentCommandNo; }

  // Moves to the next command; False when there is none.
  bool GetNextCommand();
  // Makes command commandNo current (any value; outside the commands no token reads).
  void SetCurrentCommandNo(int32_t commandNo) { CurrentCommandNo = commandNo; }
  // The token at the read position.
  bool GetCurrentToken(TToken& token) const;
  // The token after the read position, without moving.
  bool LookNextToken(TToken& token) const;
  // LookNextToken, then moves one token on whether or not there was one.
  bool GetNextToken(TToken& token);
  // -1 without a current command.
  int32_t GetCurrentTokenNo() const;
  // Moves the read position (any value) and answers GetCurrentToken. False without a command.
  bool SetCurrentTokenNo(int32_t tokenNo, TToken& token);
  // Moves the read position and answers whether a token stands there.
  bool SetCurrentTokenNo(int32_t tokenNo);
  // Moves on token by token until one of the given kinds is current (True) or the command ends.
  bool GetNextSpecifiedToken(TToken& token, TTokenTypes tokenTypes);

  // Readies the scanned text for another parse, as a new lexer over it with sqlParams would
  // stand: every parameter token takes a new copy of its value in sqlParams (tokens copied before
  // keep theirs), the read position goes back before the first command, and the planning memo
  // is forgotten (what the plans learned holds for the values and tables they met). False, with
  // nothing changed, when a parameter has no value there (a new scan then raises 30358).
  bool BindParams(const TOrvSQLParams* sqlParams);

  // Appends an empty command and makes it current.
  void AddCommand();
  // Appends a copy of token (sharing its parameter value) to the current command and makes it the
  // current token. Without a current command raises ERangeError.
  void AddToken(const TToken& token);

  // What the statements of this text learn about it while planning and keep for the lexer's
  // life (it holds as long as the tokens do); nil until one stores something. Its user gives it
  // its type.
  std::shared_ptr<void>& GetPlanningMemo() { return FPlanningMemo; }

  // A dump of the commands and tokens for diagnostics, lines ending in CR LF. generate has no
  // effect.
  std::string Test(bool generate, bool showDetails) const;

private:
  const TSQLCommand* CurrentCommand() const;
  TSQLCommand* CurrentCommand();

  std::string FSQL;
  std::vector<TSQLCommand> Commands;
  int32_t CurrentCommandNo = -1;
  std::shared_ptr<void> FPlanningMemo;
};

}  // namespace orv
