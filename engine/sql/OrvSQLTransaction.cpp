/*
 * Parses START TRANSACTION, COMMIT and ROLLBACK and hands each to the table services, which do the
 * actual work. Each Parse checks its leading words through the current token. Parse has to run
 * before ExecSQL, since COMMIT stores its flush choice in the first and passes it on in the
 * second.
 */
#include "engine/sql/OrvSQLTransaction.h"

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvSQLTableServices.h"

namespace orv {

void TOrvSQLStartTransaction::Parse() {
  if (!ReadCurrentToken()) throw EOrvException(30457, "Blank SQL command");
  if (!IsReservedWord(Token, rwSTART)) RaiseTokenExpected(30458, "START", Token);
  if (!ReadNextToken()) RaiseUnexpectedEnd(30459, Token);
  if (!IsReservedWord(Token, rwTRANSACTION)) RaiseTokenExpected(30460, "TRANSACTION", Token);
}

void TOrvSQLStartTransaction::ExecSQL(TDataSet* query, bool, bool, bool&, TOrvAO*, TOrvCursor*) {
  SQLTableServices().StartTransaction(query);
}

void TOrvSQLCommit::Parse() {
  // Cleared first, so that parsing the statement again does not keep an earlier FLUSH.
  FFlush = false;
  if (!ReadCurrentToken()) throw EOrvException(30461, "Blank SQL command");
  if (!IsReservedWord(Token, rwCOMMIT)) RaiseTokenExpected(30462, "COMMIT", Token);
  while (ReadNextToken()) {
    if (IsReservedWord(Token, rwFLUSH)) FFlush = true;
  }
}

void TOrvSQLCommit::ExecSQL(TDataSet* query, bool, bool, bool&, TOrvAO*, TOrvCursor*) {
  SQLTableServices().Commit(query, FFlush);
}

void TOrvSQLRollback::Parse() {
  if (!ReadCurrentToken()) throw EOrvException(30463, "Blank SQL command");
  if (!IsReservedWord(Token, rwROLLBACK)) RaiseTokenExpected(30464, "ROLLBACK", Token);
  // The result is not tested: at the end of the command Token has the type tktNone, which the last
  // check accepts.
  ReadNextToken();
  if (IsReservedWord(Token, rwWORK)) ReadNextToken();
  if (Token.TokenType != tktNone) {
    RaiseAtToken(20481, "Unexpected token '%s' found at line %d, column %d", Token);
  }
}

void TOrvSQLRollback::ExecSQL(TDataSet* query, bool, bool, bool&, TOrvAO*, TOrvCursor*) {
  SQLTableServices().Rollback(query);
}

}  // namespace orv
