/*
 * Walks the lexer one token at a time and picks out the clauses that statements have in common. A
 * routine starts on the token already in Token, checks its kind, takes its text and reads on, so
 * the routines can be chained: ParseTableName hands over to CheckPseudonym and then ParsePassword.
 * ParseFieldList differs, because the expression it builds reads from the lexer itself and Token
 * has to be brought up to date afterwards. Checks raise at the offending token, so Token must not
 * be advanced before its error is raised.
 */
#include "engine/sql/OrvSQLCommand.h"

#include "engine/foundations/OrvVariant.h"
#include "engine/sql/OrvExpressions.h"
#include "platform/os/AnsiString.h"

namespace orv {
namespace {

// Reserved words are accepted here, so a table may be named like a keyword; an alias or a listed
// field name may not.
constexpr TTokenTypes TableNameTypes = {tktString, tktQuotedString, tktBracketedString,
                                        tktReservedWord, tktParameter};
constexpr TTokenTypes FieldNameTypes = {tktString, tktQuotedString, tktBracketedString};

constexpr const char* TableNameExpected =
    "Table name expected, but '%s' found at line %d, column %d";

}  // namespace

void TOrvSQLCommand::ExpectNextToken(TTokenTypes tokenTypes, int32_t errorCode,
                                     std::string_view errorMessage) {
  // The read comes before the errorCode test, so -1 still moves to the next token and leaves
  // tktNone in Token when there is none.
  const bool found = ReadNextToken();
  if (errorCode == -1) return;
  if (!found) RaiseUnexpectedEnd(30161, Token);
  if (!tokenTypes.IsEmpty() && !tokenTypes.Contains(Token.TokenType)) {
    RaiseAtToken(errorCode, errorMessage, Token);
  }
}

void TOrvSQLCommand::ParseTableName(std::string& databaseFileName, std::string& tableName,
                                    bool& inMemory, std::string& password,
                                    std::string& pseudonym) {
  databaseFileName.clear();
  password.clear();
  inMemory = false;
  if (!TableNameTypes.Contains(Token.TokenType)) RaiseAtToken(30230, TableNameExpected, Token);
  // MEMORY passes the check above because reserved words count as names, so it has to be singled
  // out before the name is taken.
  if (IsReservedWord(Token, rwMEMORY)) {
    inMemory = true;
    ReadNextToken();
    // At the end of the command Token is tktNone, which is in no accepted set, so this check also
    // catches a missing name.
    if (!TableNameTypes.Contains(Token.TokenType)) RaiseAtToken(30231, TableNameExpected, Token);
  }
  tableName = NameOfToken();
  ReadNextToken();
  if (Token.TokenType == tktDot) {
    // Only the dot shows that the first name was a database: for "f.db".T, f.db is first stored as
    // the table, then moved here, and T takes its place.
    databaseFileName = std::move(tableName);
    ReadNextToken();
    if (!TableNameTypes.Contains(Token.TokenType)) RaiseAtToken(30230, TableNameExpected, Token);
    tableName = NameOfToken();
    ReadNextToken();
  }
  // CheckPseudonym leaves its argument alone when it finds no alias, so an old value must be
  // cleared first.
  pseudonym.clear();
  CheckPseudonym(pseudonym);
  ParsePassword(password, 30238);
}

void TOrvSQLCommand::ParsePassword(std::string& password, int32_t errorCode) {
  if (!IsReservedWord(Token, rwPASSWORD)) return;
  ReadNextToken();
  if (Token.TokenType != tktQuotedString && Token.TokenType != tktParameter) {
    RaiseAtToken(errorCode,
                 "Quoted password expected (for PASSWORD \"passwordData\"), but '%s' found at "
                 "line %d, column %d",
                 Token);
  }
  password = NameOfToken();
  ReadNextToken();
}

bool TOrvSQLCommand::CheckPseudonym(std::string& pseudonym) {
  if (IsReservedWord(Token, rwAS)) {
    ReadNextToken();
    constexpr TTokenTypes aliasTypes = {tktString, tktQuotedString, tktBracketedString,
                                        tktParameter};
    if (!aliasTypes.Contains(Token.TokenType)) {
      RaiseAtToken(30177, "Field pseudonym expected, but '%s' found at line %d, column %d", Token);
    }
  } else {
    // Quoted text needs AS, so in T 'X' the 'X' stays unread. Reserved words are left out too;
    // otherwise WHERE, SET or PASSWORD after a table would be taken as its alias.
    constexpr TTokenTypes bareAliasTypes = {tktString, tktBracketedString, tktParameter};
    if (!bareAliasTypes.Contains(Token.TokenType)) return false;
  }
  pseudonym = NameOfToken();
  ReadNextToken();
  return true;
}

void TOrvSQLCommand::ParseFieldNameList(std::vector<std::string>& list) {
  if (!FieldNameTypes.Contains(Token.TokenType)) {
    RaiseAtToken(10408, "Field name expected, but expression '%s...' found at line %d, column %d",
                 Token);
  }
  while (true) {
    // Parameters are not in FieldNameTypes, so the token's own text is the name and no value has
    // to be looked up.
    list.push_back(Token.Text);
    ReadNextToken();
    if (Token.TokenType != tktComma) return;
    ExpectNextToken(FieldNameTypes, 10406, "Unexpected token '%s' found at line %d, column %d");
  }
}

void TOrvSQLCommand::ParseFieldList(TOrvFields& fields) {
  constexpr TTokenTypes afterComma = {tktString, tktQuotedString, tktBracketedString,
                                      tktReservedWord};
  while (true) {
    // Kept because parsing moves past the whole expression, while error 10409 must point at its
    // start.
    const TToken first = Token;
    TOrvExpression expression;
    expression.ParseForValueExpression(LLex);
    // The expression advanced the lexer without touching Token; without this the comma test below
    // would see the item's first token.
    ReadCurrentToken();
    if (!expression.IsField()) {
      RaiseAtToken(10409,
                   "Field name expected, but expression '%s...' found at line %d, column %d",
                   first);
    }
    TOrvSelectListItem item;
    expression.GetFieldInfo(item.TableName, item.FieldName);
    fields.Append(std::move(item));
    if (Token.TokenType != tktComma) return;
    ExpectNextToken(afterComma, 10410, "Unexpected token '%s' found at line %d, column %d");
  }
}

std::string TOrvSQLCommand::NameOfToken() const {
  // Parameter values are ANSI while names here are UTF-8: the byte E0 becomes C3 A0. A parameter
  // with no value attached falls through to its token text.
  if (Token.TokenType == tktParameter && Token.ParamValue) {
    return AnsiToUtf8(Token.ParamValue->GetAsAnsiString());
  }
  return Token.Text;
}

std::unique_ptr<TOrvExpression> TOrvSQLCommand::NewExpression() const {
  auto expression = std::make_unique<TOrvExpression>();
  expression->LDataset = LQuery;
  expression->FQueryNestingLevel = GetNestingLevel();
  return expression;
}

}  // namespace orv
