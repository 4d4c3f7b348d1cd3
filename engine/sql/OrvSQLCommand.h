// TOrvSQLCommand: the base of every SQL statement. A statement reads its command from the lexer,
// starting at the lexer's read position, and runs with ExecSQL. The parsing routines that the
// statements share live here: expected tokens, table names with their database file, MEMORY,
// alias and password, aliases, and lists of names.
//
// The current token is `Token`; each routine leaves the first token it did not take current, in
// `Token` and at the lexer's read position alike.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sql/OrvLexer.h"
#include "engine/sql/OrvSelectList.h"

namespace orv {

class TDataSet;
class TOrvAO;
class TOrvCursor;
class TOrvExpression;

class TOrvSQLCommand {
public:
  // Stores the lexer and the query, both used and not owned; parses nothing (see
  // CreateSQLCommand).
  TOrvSQLCommand(TOrvLexer& lexer, TDataSet* query) : LLex(lexer), LQuery(query) {}
  virtual ~TOrvSQLCommand() = default;
  TOrvSQLCommand(const TOrvSQLCommand&) = delete;
  TOrvSQLCommand& operator=(const TOrvSQLCommand&) = delete;

  // Reads the statement from the lexer; raises EOrvException on a text it does not take.
  virtual void Parse() = 0;
  // Runs the statement. isRoot: run by the processor rather than as a sub-query; requestLive asks
  // for an editable result; readOnly is set by queries; parentQueryAO and parentCursor give the
  // outer operator and row of a correlated sub-query (nil for a statement of its own).
  virtual void ExecSQL(TDataSet* query, bool isRoot, bool requestLive, bool& readOnly,
                       TOrvAO* parentQueryAO, TOrvCursor* parentCursor) = 0;
  // The result of a query, owned by the statement; nil for the others.
  virtual TOrvCursor* GetResultCursor() { return nullptr; }
  virtual TDataSet* GetResultDataset() { return nullptr; }

  int32_t GetRowsAffected() const { return RowsAffected; }

protected:
  // The lexer's GetCurrentToken and GetNextToken into Token.
  bool ReadCurrentToken() { return LLex.GetCurrentToken(Token); }
  bool ReadNextToken() { return LLex.GetNextToken(Token); }
  // Reads the next token. None left raises 30161 "Unexpected end of SQL command found at line %d,
  // column %d" at the token before; with tokenTypes not empty, a token of another kind raises
  // errorCode with errorMessage filled with its text, line and column. errorCode -1 raises
  // neither.
  void ExpectNextToken(TTokenTypes tokenTypes, int32_t errorCode, std::string_view errorMessage);
  // From the current token: [MEMORY] [database "."] table [[AS] alias] [PASSWORD password]. A
  // name may be a parameter, whose value is read as text. Raises 30230 and 30231 "Table name
  // expected, but '%s' found at line %d, column %d" (the first name or the one after ".", the one
  // after MEMORY), 30238 for a password that is neither a quoted text nor a parameter, 30177 for
  // AS without an alias.
  void ParseTableName(std::string& databaseFileName, std::string& tableName, bool& inMemory,
                      std::string& password, std::string& pseudonym);
  // An alias at the current token: AS and a word, quoted or bracketed text or parameter (30177
  // "Field pseudonym expected, but '%s' found at line %d, column %d" otherwise), or without AS a
  // word, bracketed text or parameter. True when one was read; the token after it is then
  // current. False reads nothing and leaves pseudonym as it was.
  bool CheckPseudonym(std::string& pseudonym);
  // PASSWORD and a quoted text or a parameter (its value) at the current token, into password;
  // nothing without PASSWORD. Another token after it raises errorCode "Quoted password expected
  // (for PASSWORD \"passwordData\"), but '%s' found at line %d, column %d".
  void ParsePassword(std::string& password, int32_t errorCode);
  // One or more names (word, quoted or bracketed text) separated by commas, from the current
  // token, appended to list; ends at the first token after a name that is not a comma. A first
  // token that is no name raises 10408 "Field name expected, but expression '%s...' found at line
  // %d, column %d"; after a comma, the end of the command raises 30161 and a token that is no name
  // 10406 "Unexpected token '%s' found at line %d, column %d".
  void ParseFieldNameList(std::vector<std::string>& list);
  // One or more plain column references (GROUP BY) separated by commas, from the current token,
  // appended to fields as items that are no expression and have no alias. An item that is no
  // plain column raises 10409 "Field name expected, but expression '%s...' found at line %d,
  // column %d" at its first token; after a comma a token that is no name or reserved word raises
  // 10410 "Unexpected token '%s' found at line %d, column %d".
  void ParseFieldList(TOrvFields& fields);
  // The current token's text, or a parameter's value as text.
  std::string NameOfToken() const;
  // An empty expression for a clause of this statement: its sub-queries run for the statement's
  // query one level deeper than the statement.
  std::unique_ptr<TOrvExpression> NewExpression() const;
  // The query levels around the statement (0 for a statement of its own).
  virtual int32_t GetNestingLevel() const { return 0; }

  TOrvLexer& LLex;
  TToken Token;
  TDataSet* LQuery;
  int32_t RowsAffected = 0;
  bool IntoMemory = false;
};

// Makes a statement of the given class and has it parse itself; a parse error frees it and
// passes on.
template <typename TStatement>
std::unique_ptr<TOrvSQLCommand> CreateSQLCommand(TOrvLexer& lexer, TDataSet* query) {
  auto statement = std::make_unique<TStatement>(lexer, query);
  statement->Parse();
  return statement;
}

}  // namespace orv
