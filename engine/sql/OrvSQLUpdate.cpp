/*
 * Runs UPDATE and DELETE by rewriting each statement as a SELECT * in a lexer of its own and then
 * changing the rows that SELECT finds. Parse must come before ExecSQL, because it builds the
 * internal SELECT that execution runs. ExecSQL opens the live result and a second object on the
 * same table, collects bookmarks from the first and changes rows through the other, while a
 * journal notes the changes so that a failure can be undone. The affected-row count stays zero
 * until the whole statement has succeeded.
 */
#include "engine/sql/OrvSQLUpdate.h"

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvVariant.h"
#include "engine/sql/OrvAssignVariantToField.h"
#include "engine/sql/OrvSQLRowChanges.h"
#include "engine/sql/OrvSQLSelect.h"
#include "engine/sql/OrvSQLTable.h"
#include "engine/sql/OrvTableReference.h"
#include "engine/storage/OrvBaseSession.h"
#include "engine/storage/OrvCursor.h"
#include "platform/data/Field.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/ScopeGuard.h"
#include "platform/os/SystemServices.h"

namespace orv {
namespace {

constexpr TTokenTypes NameTypes = {tktString, tktQuotedString, tktBracketedString,
                                   tktReservedWord};

// A token made for the internal SELECT, placed where the statement's first word stands.
TToken MadeToken(TTokenType type, TReservedWord word, std::string text, const TToken& at) {
  TToken token;
  token.TokenType = type;
  token.ReservedWord = word;
  token.Text = std::move(text);
  token.LineNum = at.LineNum;
  token.ColumnNum = at.ColumnNum;
  return token;
}

// A cursor with no session counts as outside a transaction, so its statement takes the write lock
// and runs its own batch.
bool InTransaction(TOrvCursor& cursor) {
  return cursor.GetSession() && cursor.GetSession()->GetInTransaction();
}

// The live result of the internal SELECT and a second table object on its table, opened.
struct TLiveRows {
  TLiveRows(TOrvSQLSelect& select, TDataSet* query, bool isRoot, bool& readOnly) {
    // The SELECT has to run first, since its result dataset and cursor are fetched from it
    // afterwards. Both are borrowed pointers; Table is owned and goes away with this struct.
    select.ExecSQL(query, isRoot, true, readOnly, nullptr, nullptr);
    Result = select.GetResultDataset();
    ResultCursor = select.GetResultCursor();
    const TOrvTableReference& from = *select.FromTables.front();
    Table = SQLTableFactory().NewStatementTable(query, from.DatabaseName, from.InMemory,
                                                from.Password, from.TableName);
    Table->Open();
  }
  TDataSet* Result = nullptr;
  TOrvCursor* ResultCursor = nullptr;
  std::unique_ptr<TOrvSQLTable> Table;
};

}  // namespace

// The list is complete before the caller changes a row. With SET ID = ID + 100 WHERE ID > 3, row 4
// becomes 104 and still matches, so a walk over the live result could meet it again. An empty
// result gives an empty list.
std::vector<TBookmark> CollectBookmarks(TDataSet& result) {
  std::vector<TBookmark> bookmarks;
  for (result.First(); !result.Eof(); result.Next()) bookmarks.push_back(result.GetBookmark());
  return bookmarks;
}

// ---- UPDATE ----

TOrvSQLUpdate::TOrvSQLUpdate(TOrvLexer& lexer, TDataSet* query)
    : TOrvSQLCommand(lexer, query),
      FSelectLexer(std::make_shared<TOrvLexer>("", nullptr, true)) {}

TOrvSQLUpdate::~TOrvSQLUpdate() = default;

void TOrvSQLUpdate::Parse() {
  if (!ReadCurrentToken()) throw EOrvException(30216, "Blank SQL command");
  const TToken update = Token;
  if (!ReadNextToken()) RaiseUnexpectedEnd(30161, update);
  if (!NameTypes.Contains(Token.TokenType) && Token.TokenType != tktParameter) {
    RaiseAtToken(30217, "Table name expected, but '%s' found at line %d, column %d", Token);
  }
  // An alias is read here too, so in "UPDATE T A = 1" the A is taken as one and the missing SET is
  // reported at "=".
  ParseTableName(DatabaseFileName, TableName, IntoMemory, Password, FTablePseudonym);
  if (!IsReservedWord(Token, rwSET)) RaiseTokenExpected(30220, "SET", Token);
  ExpectNextToken({}, 0, "");
  if (Token.TokenType == tktLeftParenthesis) {
    ReadNextToken();
    ParseFieldNameList(FieldNames);
    if (Token.TokenType != tktRightParenthesis) RaiseTokenExpected(30494, ")", Token);
    ReadNextToken();
    if (Token.Text != "=") RaiseTokenExpected(30495, "=", Token);
    ReadNextToken();
    ParseRowAssignment();
  } else {
    ParseAssignments();
  }
  BuildInternalSelect();
}

void TOrvSQLUpdate::ParseAssignments() {
  while (true) {
    std::string column = Token.Text;
    ReadNextToken();
    TToken next;
    // For "T.B = NULL" column first holds T; the look-ahead supplies B, then one read moves onto B
    // and the next onto "=". With any other qualifier the dot stays current and fails the "="
    // check below.
    if (Token.TokenType == tktDot && LLex.LookNextToken(next) &&
        AsciiUpperCase(column) == AsciiUpperCase(TableName)) {
      column = next.Text;
      ReadNextToken();
      ReadNextToken();
    }
    if (Token.Text != "=" || Token.TokenType != tktString) RaiseTokenExpected(30221, "=", Token);
    ReadNextToken();
    auto value = NewExpression();
    value->ParseForValueExpression(LLex);
    // The expression parser advances the lexer itself, so Token must be refreshed before it is
    // tested.
    ReadCurrentToken();
    FieldNames.push_back(std::move(column));
    FieldValues.push_back(std::move(value));
    // Stops on WHERE without consuming it, because BuildInternalSelect copies from the current
    // token onwards.
    if (Token.TokenType == tktNone || IsReservedWord(Token, rwWHERE)) return;
    if (Token.TokenType != tktComma) RaiseTokenExpected(30222, ",", Token);
    if (!ReadNextToken()) RaiseUnexpectedEnd(30223, Token);
  }
}

void TOrvSQLUpdate::ParseRowAssignment() {
  FieldValuesSubqueryExpr = NewExpression();
  FieldValuesSubqueryExpr->ParseForRowSubqueryExpression(LLex);
  ReadCurrentToken();
  // With "= 5" the parser takes nothing, the expression stays empty and the error names the 5.
  if (FieldValuesSubqueryExpr->IsEmpty()) RaiseTokenExpected(20494, "SELECT", Token);
}

// SELECT * FROM [MEMORY] ["file" "."] table [alias] [PASSWORD "password"] [WHERE ...], the WHERE
// tokens moved over with their parameter values.
void TOrvSQLUpdate::BuildInternalSelect() {
  // Made tokens take the position of the token that ended the SET part. "UPDATE T X SET A = 1
  // WHERE ID = 3" becomes SELECT * FROM "T" "X" WHERE ID = 3.
  const TToken at = Token;
  FSelectLexer->AddCommand();
  FSelectLexer->AddToken(MadeToken(tktReservedWord, rwSELECT, "SELECT", at));
  FSelectLexer->AddToken(MadeToken(tktString, rwNone, "*", at));
  FSelectLexer->AddToken(MadeToken(tktReservedWord, rwFROM, "FROM", at));
  if (IntoMemory) FSelectLexer->AddToken(MadeToken(tktReservedWord, rwMEMORY, "MEMORY", at));
  if (!DatabaseFileName.empty()) {
    FSelectLexer->AddToken(MadeToken(tktQuotedString, rwNone, DatabaseFileName, at));
    FSelectLexer->AddToken(MadeToken(tktDot, rwNone, ".", at));
  }
  FSelectLexer->AddToken(MadeToken(tktQuotedString, rwNone, TableName, at));
  if (!FTablePseudonym.empty()) {
    FSelectLexer->AddToken(MadeToken(tktQuotedString, rwNone, FTablePseudonym, at));
  }
  if (!Password.empty()) {
    FSelectLexer->AddToken(MadeToken(tktReservedWord, rwPASSWORD, "PASSWORD", at));
    FSelectLexer->AddToken(MadeToken(tktQuotedString, rwNone, Password, at));
  }
  for (; Token.TokenType != tktNone; ReadNextToken()) FSelectLexer->AddToken(Token);
  // The lexer goes back to its first token so that the parser starts at SELECT.
  FSelectLexer->SetCurrentTokenNo(0);
  InternalSelecter = std::make_unique<TOrvSQLSelect>(*FSelectLexer, LQuery, 1);
  InternalSelecter->Parse();
}

void TOrvSQLUpdate::ExecSQL(TDataSet* query, bool isRoot, bool, bool& readOnly, TOrvAO*,
                            TOrvCursor*) {
  RowsAffected = 0;
  TLiveRows rows(*InternalSelecter, query, isRoot, readOnly);
  TOrvCursor& resultCursor = *rows.ResultCursor;
  TOrvCursorDataLock dataLock(resultCursor);
  for (const auto& value : FieldValues) {
    // Values are bound to the second table's cursor, as that is where the rows are edited and
    // whose buffer NewValues passes in.
    value->AssignCursor(rows.Table->GetHandle(), nullptr, nullptr);
  }
  if (FieldValuesSubqueryExpr) {
    FieldValuesSubqueryExpr->AssignCursor(rows.Table->GetHandle(), nullptr, nullptr);
  }
  TDataSet& table = rows.Table->GetDataSet();
  TOrvRowJournal journal(table, rows.Table->GetInMemory());
  // Inside a transaction there is one attempt, with no write lock or batch taken here; the guard
  // undoes the journal if UpdateRows throws.
  if (InTransaction(resultCursor)) {
    TScopeGuard undoChanges([&] { journal.Undo(TableName); });
    RowsAffected = UpdateRows(*rows.Result, table, journal);
    undoChanges.Dismiss();
    return;
  }
  TOrvCursor& tableCursor = *rows.Table->GetHandle();
  for (int32_t attempt = 1;; ++attempt) {
    {
      // Taken outside the try block, so failing to get the lock ends the statement at once instead
      // of using up the remaining attempts.
      TOrvTableWriteLock writeLock(resultCursor, 20223);
      tableCursor.BeginBatchUpdate();
      try {
        const int32_t changed = UpdateRows(*rows.Result, table, journal);
        // Ending the batch inside the try means that a failure here is also undone and retried.
        tableCursor.EndBatchUpdate();
        RowsAffected = changed;
        return;
      } catch (...) {
        tableCursor.CancelBatchUpdate();
        journal.Undo(TableName);
        if (attempt == UpdateAttempts) throw;
      }
    }
    // The write lock has gone out of scope by now, so the table is not held during the pause.
    // Fifteen failed attempts make 14 pauses of 100 ms, 1.4 seconds in all.
    Sleep(UpdateRetryPause);
  }
}

int32_t TOrvSQLUpdate::UpdateRows(TDataSet& result, TDataSet& table, TOrvRowJournal& journal) {
  int32_t changed = 0;
  for (const TBookmark& bookmark : CollectBookmarks(result)) {
    table.GotoBookmark(bookmark);
    // Values are computed and the old row is journalled before Edit, while the buffer still holds
    // the unchanged row.
    std::vector<std::unique_ptr<TOrvVariant>> values = NewValues(table);
    journal.RecordEdit();
    table.Edit();
    // If an assignment or Post throws, the half-edited row is cancelled before the caller undoes
    // the rows already posted.
    TScopeGuard cancelRow([&] { table.Cancel(); });
    for (size_t i = 0; i < FieldNames.size(); ++i) {
      AssignVariantToField(values[i].get(), *table.FieldByName(FieldNames[i]));
    }
    table.Post();
    cancelRow.Dismiss();
    ++changed;
  }
  return changed;
}

// For a row with A = 1 and B = 2, SET A = B, B = A therefore yields 2 and 1, not 2 and 2.
std::vector<std::unique_ptr<TOrvVariant>> TOrvSQLUpdate::NewValues(TDataSet& table) {
  // Every value reads the row as it was before any column of it changes.
  std::vector<std::unique_ptr<TOrvVariant>> values;
  // Stores an owned copy, or a null entry for a missing value, so that values[i] still belongs to
  // FieldNames[i].
  const auto keep = [&values](const TOrvVariant* value) {
    values.push_back(value ? std::make_unique<TOrvVariant>() : nullptr);
    if (value) values.back()->Assign(*value, true);
  };
  if (FieldValuesSubqueryExpr) {
    FieldValuesSubqueryExpr->AssignCursorBuffer(table.ActiveBuffer(), false);
    // The reset follows the binding of the new row and precedes the first read, so the sub-query's
    // values are taken for this row.
    FieldValuesSubqueryExpr->ResetSubqueryFieldValues();
    for (size_t i = 0; i < FieldNames.size(); ++i)
      keep(FieldValuesSubqueryExpr->GetSubqueryFieldValue(static_cast<int32_t>(i)));
    return values;
  }
  for (const auto& expression : FieldValues) {
    expression->AssignCursorBuffer(table.ActiveBuffer(), false);
    keep(expression->GetValue(true));
  }
  return values;
}

// ---- DELETE ----

TOrvSQLDelete::TOrvSQLDelete(TOrvLexer& lexer, TDataSet* query)
    : TOrvSQLCommand(lexer, query),
      FSelectLexer(std::make_shared<TOrvLexer>("", nullptr, true)) {}

TOrvSQLDelete::~TOrvSQLDelete() = default;

void TOrvSQLDelete::Parse() {
  ReadCurrentToken();
  FSelectLexer->AddCommand();
  FSelectLexer->AddToken(MadeToken(tktReservedWord, rwSELECT, "SELECT", Token));
  FSelectLexer->AddToken(MadeToken(tktString, rwNone, "*", Token));
  // The first read steps past DELETE, so FROM and what follows are copied as they stand.
  for (ReadNextToken(); Token.TokenType != tktNone; ReadNextToken()) FSelectLexer->AddToken(Token);
  FSelectLexer->SetCurrentTokenNo(0);
  InternalSelecter = std::make_unique<TOrvSQLSelect>(*FSelectLexer, LQuery, 1);
  InternalSelecter->Parse();
  TToken leftOver;
  if (FSelectLexer->GetCurrentToken(leftOver)) {
    RaiseAtToken(20260, "End of SQL command expected, but '%s' found at line %d, column %d",
                 leftOver);
  }
  TableName = InternalSelecter->FromTables.front()->TableName;
}

void TOrvSQLDelete::ExecSQL(TDataSet* query, bool isRoot, bool, bool& readOnly, TOrvAO*,
                            TOrvCursor*) {
  RowsAffected = 0;
  TLiveRows rows(*InternalSelecter, query, isRoot, readOnly);
  TOrvCursor& resultCursor = *rows.ResultCursor;
  TOrvCursorDataLock dataLock(resultCursor);
  TDataSet& table = rows.Table->GetDataSet();
  TOrvRowJournal journal(table, rows.Table->GetInMemory());
  const bool inTransaction = InTransaction(resultCursor);
  std::unique_ptr<TOrvTableWriteLock> writeLock;
  // Unlike UPDATE, the statement is not retried as a whole: an error on one row ends it.
  if (!inTransaction) writeLock = std::make_unique<TOrvTableWriteLock>(resultCursor, 20223);
  TOrvCursor& tableCursor = *rows.Table->GetHandle();
  if (!inTransaction) tableCursor.BeginBatchUpdate();
  int32_t deleted = 0;
  // Declared after writeLock, so on an exception the undo runs first, with the lock still held.
  TScopeGuard undoDeletes([&] {
    if (!inTransaction) tableCursor.CancelBatchUpdate();
    journal.Undo(TableName);
  });
  for (const TBookmark& bookmark : CollectBookmarks(*rows.Result)) {
    table.GotoBookmark(bookmark);
    journal.DeleteCurrent();
    ++deleted;
  }
  // The guard is dismissed after the batch has ended, so a failure in ending it still puts the
  // rows back.
  if (!inTransaction) tableCursor.EndBatchUpdate();
  undoDeletes.Dismiss();
  RowsAffected = deleted;
}

}  // namespace orv
