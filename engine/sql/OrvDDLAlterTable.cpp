/*
 * Turns the text of ALTER TABLE and RENAME TABLE into an AlterType with its names or column
 * definitions, then applies that change to the table. Parse fills these fields and ExecSQL reads
 * them, so Parse has to run first. TOrvDDLRenameTable replaces only Parse and shares the
 * execution.
 */
#include "engine/sql/OrvDDLAlterTable.h"

#include "engine/foundations/OrvExcept.h"

namespace orv {
namespace {

constexpr const char* ActionExpected =
    "ADD, DROP or MODIFY keyword expected, but '%s' found at line %d, column %d";

}  // namespace

void TOrvDDLAlterTable::Parse() {
  if (!ReadNextToken()) throw EOrvException(30261, "Blank SQL command");
  ParseTable();
  if (Token.TokenType != tktReservedWord) RaiseAtToken(30253, ActionExpected, Token);
  switch (Token.ReservedWord) {
    case rwADD:
    case rwMODIFY:
      AlterType = Token.ReservedWord == rwADD ? atAdd : atModify;
      ReadNextToken();
      ParseColumnDefinitions();
      // Steps past the closing parenthesis, so that CheckCommandEnd looks at what follows the
      // definitions.
      ReadNextToken();
      break;
    case rwDROP: {
      AlterType = atDrop;
      ReadNextToken();
      const bool parenthesised = Token.TokenType == tktLeftParenthesis;
      // At most one token is skipped, so DROP (A, B), DROP COLUMN A, B and DROP A, B all reach the
      // name list at A.
      if (parenthesised || IsReservedWord(Token, rwCOLUMN)) ReadNextToken();
      ParseFieldNameList(DropColumnNamesList);
      if (parenthesised && Token.TokenType == tktRightParenthesis) ReadNextToken();
      break;
    }
    case rwRENAME:
      ExpectNextToken({}, 0, "");
      // TO is tested first, or it would be read as the old column name.
      if (IsReservedWord(Token, rwTO)) {
        AlterType = atRenameTable;
        NewTableName = ParseNewName();
      } else {
        AlterType = atRenameColumn;
        if (IsReservedWord(Token, rwCOLUMN)) ExpectNextToken({}, 0, "");
        RenameColumnOldNamesList.push_back(NameOfToken());
        ReadNextToken();
        if (!IsReservedWord(Token, rwTO)) RaiseTokenExpected(30352, "TO", Token);
        RenameColumnNewNamesList.push_back(ParseNewName());
      }
      break;
    default:
      RaiseAtToken(30252, ActionExpected, Token);
  }
  CheckCommandEnd();
}

// Copies the name before ReadNextToken replaces Token. For TO U JUNK it returns U and leaves JUNK
// for CheckCommandEnd to reject.
std::string TOrvDDLAlterTable::ParseNewName() {
  ExpectNextToken({}, 0, "");
  std::string name = NameOfToken();
  ReadNextToken();
  return name;
}

void TOrvDDLAlterTable::ExecSQL(TDataSet*, bool, bool, bool&, TOrvAO*, TOrvCursor*) {
  RowsAffected = 0;
  WrapErrors(30265, "Error altering table: '%s'", [&] {
    // Created inside the wrapper, so a failure here is also raised as 30265.
    const std::unique_ptr<TOrvSQLDefinitionTable> table = CreateTableComponent();
    switch (AlterType) {
      case atRenameColumn:
        // The two lists are parallel: Parse adds to both, and entry i of one belongs to entry i of
        // the other.
        for (size_t i = 0; i < RenameColumnOldNamesList.size(); ++i) {
          table->RenameField(RenameColumnOldNamesList[i], RenameColumnNewNamesList[i]);
        }
        break;
      case atRenameTable:
        table->RenameTable(NewTableName);
        break;
      case atAdd:
        table->ChangeColumns(TOrvSQLColumnChange::Add, SQLFieldDefs, Indexes, {});
        break;
      case atModify:
        table->ChangeColumns(TOrvSQLColumnChange::Modify, SQLFieldDefs, Indexes, {});
        break;
      case atDrop:
        table->ChangeColumns(TOrvSQLColumnChange::Drop, SQLFieldDefs, Indexes,
                             DropColumnNamesList);
        break;
    }
  });
}

void TOrvDDLRenameTable::Parse() {
  // Unlike ALTER TABLE, the table name is already the current token, so nothing is skipped.
  if (!ReadCurrentToken()) throw EOrvException(30354, "Blank SQL command");
  ParseTable();
  if (!IsReservedWord(Token, rwTO)) RaiseTokenExpected(30355, "TO", Token);
  AlterType = atRenameTable;
  NewTableName = ParseNewName();
  CheckCommandEnd();
}

}  // namespace orv
