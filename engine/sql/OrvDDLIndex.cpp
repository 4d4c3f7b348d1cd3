/*
 * Parses CREATE INDEX and DROP INDEX and passes the result to a definition-table component. Parse
 * stores the table, index name and columns in the command's members and ExecSQL works from those
 * members, so Parse has to run first. ParseTableName and ParsePassword leave Token on the first
 * token they did not use, and the code after them decides by that token.
 */
#include "engine/sql/OrvDDLIndex.h"

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvSQLTableServices.h"

namespace orv {
namespace {

// Reserved words count as names here, so a keyword with a meaning of its own must be tested before
// this set is.
constexpr TTokenTypes NameTypes = {tktString, tktQuotedString, tktBracketedString,
                                   tktReservedWord};
constexpr const char* UnexpectedToken = "Unexpected token '%s' found at line %d, column %d";

}  // namespace

void TOrvDDLCreateIndex::Parse() {
  if (!ReadCurrentToken()) throw EOrvException(30266, "Blank SQL command");
  constexpr const char* indexExpected =
      "'INDEX' keyword expected, but '%s' found at line %d, column %d";
  if (IsReservedWord(Token, rwUNIQUE)) {
    Unique = true;
    ReadNextToken();
    // 30267 is for a token that is no reserved word, such as a quoted 'X'; 30268 is for a
    // different reserved word, such as TABLE. 30270 and 30271 split the same way for ON.
    if (Token.TokenType != tktReservedWord) RaiseAtToken(30267, indexExpected, Token);
    if (Token.ReservedWord != rwINDEX) RaiseAtToken(30268, indexExpected, Token);
  }
  ExpectNextToken(NameTypes, 30269, "index name expected, but '%s' found at line %d, column %d");
  IndexName = Token.Text;
  constexpr const char* onExpected = "'ON' keyword expected, but '%s' found at line %d, column %d";
  ExpectNextToken({tktReservedWord}, 30270, onExpected);
  if (Token.ReservedWord != rwON) RaiseAtToken(30271, onExpected, Token);
  ReadNextToken();
  ParseTableName(DatabaseFileName, TableName, InMemory, Password, TableAlias);
  if (Token.TokenType != tktLeftParenthesis) {
    RaiseAtToken(30273, "'(' symbol expected, but '%s' found at line %d, column %d", Token);
  }
  while (Token.TokenType == tktLeftParenthesis || Token.TokenType == tktComma) {
    ExpectNextToken({}, 0, "");
    // PASSWORD is a reserved word and would pass as a column name below, so it is picked out
    // first.
    if (IsReservedWord(Token, rwPASSWORD)) {
      ParsePassword(Password, 30275);
      if (Token.TokenType != tktComma && Token.TokenType != tktRightParenthesis) {
        RaiseAtToken(30276, "')' or ',' symbol expected, but '%s' found at line %d, column %d",
                     Token);
      }
      continue;
    }
    if (!NameTypes.Contains(Token.TokenType)) {
      RaiseAtToken(30274, "Field name expected, but '%s' found at line %d, column %d", Token);
    }
    ddl::TOrvIndexField field;
    field.FieldName = Token.Text;
    // The last word of a kind wins: A DESC ASC ends with desc false. Token stops on a comma, which
    // starts another item, or on the right parenthesis, which ends the outer loop.
    while (true) {
      ExpectNextToken({}, 0, "");
      if (Token.TokenType == tktComma || Token.TokenType == tktRightParenthesis) break;
      if (IsReservedWord(Token, rwASC) || IsReservedWord(Token, rwDESC)) {
        field.desc = IsReservedWord(Token, rwDESC);
      } else if (IsReservedWord(Token, rwCASE) || IsReservedWord(Token, rwNOCASE)) {
        field.nocase = IsReservedWord(Token, rwNOCASE);
      } else {
        RaiseAtToken(30246, UnexpectedToken, Token);
      }
    }
    OrvIndexFields.push_back(std::move(field));
  }
  ReadNextToken();
  if (Token.TokenType != tktNone) RaiseAtToken(30246, UnexpectedToken, Token);
}

void TOrvDDLCreateIndex::ExecSQL(TDataSet*, bool, bool, bool&, TOrvAO*, TOrvCursor*) {
  RowsAffected = 0;
  const std::unique_ptr<TOrvSQLDefinitionTable> table = SQLTableServices().MakeDefinitionTable(
      LQuery, TOrvSQLTableName{DatabaseFileName, TableName, Password, InMemory});
  table->AddIndex(IndexName, ddl::JoinIndexFields(OrvIndexFields, ';'), Unique,
                  ddl::JoinDescendingFields(OrvIndexFields, ';'),
                  ddl::JoinCaseInsensitiveFields(OrvIndexFields, ';'));
}

void TOrvDDLDropIndex::Parse() {
  if (!ReadNextToken()) RaiseUnexpectedEnd(30278, Token);
  const TToken first = Token;
  ParseTableName(DatabaseFileName, TableName, InMemory, Password, TableAlias);
  TToken indexToken = first;
  if (Token.TokenType == tktDot) {
    if (!ReadNextToken()) RaiseUnexpectedEnd(30281, Token);
    IndexName = NameOfToken();
    indexToken = Token;
    ReadNextToken();
  } else {
    // Without a second dot, ParseTableName took the table for the file and the index for the
    // table. T.IX arrives as file T and table IX, so the names shift by one, starting with the
    // index so that none is overwritten.
    IndexName = std::move(TableName);
    TableName = std::move(DatabaseFileName);
    DatabaseFileName.clear();
  }
  if (TableName.empty()) {
    // A lone IX shifts into IndexName and leaves no table; the error then shows that name at the
    // position of the first token.
    indexToken.Text = IndexName;
    RaiseAtToken(30498, "Table name expected, but '%s' found at line %d, column %d", indexToken);
  }
  ParsePassword(Password, 30282);
}

void TOrvDDLDropIndex::ExecSQL(TDataSet*, bool, bool, bool&, TOrvAO*, TOrvCursor*) {
  RowsAffected = 0;
  const std::unique_ptr<TOrvSQLDefinitionTable> table = SQLTableServices().MakeDefinitionTable(
      LQuery, TOrvSQLTableName{DatabaseFileName, TableName, Password, InMemory});
  table->DeleteIndex(IndexName);
}

}  // namespace orv
