/*
 * Parses an INSERT and runs it, taking its rows from VALUES lists or from a SELECT. Parsing leaves
 * either expression rows or an inner SELECT command, and the run chooses its path by whether that
 * command exists. VALUES rows are evaluated and posted one at a time. Selected rows are first
 * copied to a temporary table, then inserted with a journal that can take them back, and, outside
 * a transaction, under a table lock and in a batch. Both paths pick the target column through the
 * same lookup, which relies on the number of values having been checked.
 */
#include "engine/sql/OrvSQLInsert.h"

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvTypes.h"
#include "engine/foundations/OrvVariant.h"
#include "engine/sql/OrvAssignVariantToField.h"
#include "engine/sql/OrvSQLRowChanges.h"
#include "engine/sql/OrvSQLSelect.h"
#include "engine/sql/OrvSQLTable.h"
#include "engine/sql/OrvSQLTableServices.h"
#include "engine/file/OrvLockTypes.h"
#include "engine/storage/OrvBaseSession.h"
#include "engine/storage/OrvCursor.h"
#include "platform/os/ScopeGuard.h"
#include "platform/os/SystemServices.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace orv {
namespace {

constexpr TTokenTypes TableNameTypes = {tktString, tktQuotedString, tktBracketedString,
                                        tktReservedWord, tktParameter};
constexpr const char* TableNameExpected =
    "Table name expected, but '%s' found at line %d, column %d";
constexpr const char* SymbolExpected =
    "')' or ',' symbol expected, but '%s' found at line %d, column %d";

}  // namespace

TOrvSQLInsert::TOrvSQLInsert(TOrvLexer& lexer, TDataSet* query) : TOrvSQLCommand(lexer, query) {}

TOrvSQLInsert::~TOrvSQLInsert() = default;

void TOrvSQLInsert::Parse() {
  ReadCurrentToken();
  if (!ReadNextToken()) RaiseUnexpectedEnd(30205, Token);
  if (!IsReservedWord(Token, rwINTO)) RaiseTokenExpected(30206, "INTO", Token);
  ParseTarget();
  // A "(" opens either a column list or a SELECT, so the next token is only looked at, not read:
  // ParseColumnList needs "(" to be still current. SELECT therefore cannot be the bare first name
  // of a column list.
  if (Token.TokenType == tktLeftParenthesis) {
    TToken next;
    if (LLex.LookNextToken(next) && IsReservedWord(next, rwSELECT)) {
      ReadNextToken();
      ParseSelect();
      if (Token.TokenType != tktRightParenthesis) {
        throw EOrvException(20256, "Missing symbol ')' at line %d, column %d",
                            {Token.LineNum, Token.ColumnNum});
      }
      ReadNextToken();
      return;
    }
    ParseColumnList();
  }
  if (IsReservedWord(Token, rwVALUES)) {
    ParseValues();
    return;
  }
  // The "(" directly after the target was dealt with above, so one met here follows a column list,
  // as in INSERT INTO T (A, B) (SELECT ...).
  if (Token.TokenType == tktLeftParenthesis) {
    ReadNextToken();
  } else if (!IsReservedWord(Token, rwSELECT) && Token.TokenType != tktRightParenthesis) {
    RaiseUnexpectedEnd(30213, Token);
  }
  if (IsReservedWord(Token, rwSELECT)) {
    ParseSelect();
    if (Token.TokenType == tktRightParenthesis) ReadNextToken();
  }
}

// [MEMORY] [file "."] table [PASSWORD password], from the token after INTO.
void TOrvSQLInsert::ParseTarget() {
  ReadNextToken();
  if (!TableNameTypes.Contains(Token.TokenType)) RaiseAtToken(30207, TableNameExpected, Token);
  // The bare word MEMORY is taken as the keyword here, although reserved words are otherwise
  // accepted as table names.
  if (IsReservedWord(Token, rwMEMORY)) {
    IntoMemory = true;
    ReadNextToken();
    if (!TableNameTypes.Contains(Token.TokenType)) RaiseAtToken(30208, TableNameExpected, Token);
  }
  TableName = NameOfToken();
  if (!ReadNextToken()) RaiseUnexpectedEnd(30209, Token);
  if (Token.TokenType == tktDot) {
    // Only the dot shows that the name just read was the database file, so it is moved over and
    // the table name is read after it.
    DatabaseFileName = std::move(TableName);
    ReadNextToken();
    if (!TableNameTypes.Contains(Token.TokenType)) RaiseAtToken(30493, TableNameExpected, Token);
    TableName = NameOfToken();
    if (!ReadNextToken()) RaiseUnexpectedEnd(30209, Token);
  }
  if (IsReservedWord(Token, rwPASSWORD)) {
    ParsePassword(Password, 30210);
    if (Token.TokenType == tktNone) RaiseUnexpectedEnd(30211, Token);
  }
}

// "(" name {, name} ")", the current token "("; the token after ")" becomes current.
void TOrvSQLInsert::ParseColumnList() {
  // At least one name is required: "()" fails with 2156 because ")" is not a name. Unlike a table
  // name, a column name cannot be a parameter.
  do {
    ExpectNextToken({tktString, tktQuotedString, tktBracketedString, tktReservedWord}, 2156,
                    "Field name expected, but '%s' found at line %d, column %d");
    FieldNames.push_back(Token.Text);
    ExpectNextToken({tktComma, tktRightParenthesis}, 30212, SymbolExpected);
  } while (Token.TokenType == tktComma);
  if (!ReadNextToken()) RaiseUnexpectedEnd(30213, Token);
}

// VALUES ( values ) {, ( values )}, the current token VALUES.
void TOrvSQLInsert::ParseValues() {
  ExpectNextToken({tktLeftParenthesis}, 30214,
                  "'(' symbol expected, but '%s' found at line %d, column %d");
  while (true) {
    // The row's "(" is kept so that a wrong value count is reported where the row starts, not
    // where it ends.
    const TToken rowStart = Token;
    std::vector<std::unique_ptr<TOrvExpression>> row;
    do {
      if (!ReadNextToken()) RaiseUnexpectedEnd(30203, Token);
      // Parsing the expression moves the lexer on, so the value's first token is saved for the
      // error message.
      const TToken first = Token;
      auto value = std::make_unique<TOrvExpression>();
      value->ParseForValueExpression(LLex);
      if (value->IsEmpty()) {
        RaiseAtToken(30357, "Error parsing parameter '%s' at line %d, column %d", first);
      }
      row.push_back(std::move(value));
      // The expression read from the lexer itself; Token has to catch up before the separator is
      // tested.
      if (!ReadCurrentToken()) RaiseUnexpectedEnd(30203, Token);
      if (Token.TokenType != tktComma && Token.TokenType != tktRightParenthesis) {
        RaiseAtToken(20480, SymbolExpected, Token);
      }
    } while (Token.TokenType == tktComma);
    // With a column list the count can be checked while parsing: (A, B) VALUES (1, 2), (3) raises
    // "2 <> 1" at the second "(". Without one it has to wait until ExecSQL has opened the table.
    if (!FieldNames.empty() && FieldNames.size() != row.size()) {
      throw EOrvException(20259,
                          "Number of field names does not equal the number of field values: %d "
                          "<> %d. Found at line %d, column %d",
                          {static_cast<int32_t>(FieldNames.size()),
                           static_cast<int32_t>(row.size()), rowStart.LineNum,
                           rowStart.ColumnNum});
    }
    FieldValues.push_back(std::move(row));
    ReadNextToken();
    if (Token.TokenType != tktComma) return;
    ExpectNextToken({tktLeftParenthesis}, 30214,
                    "'(' symbol expected, but '%s' found at line %d, column %d");
  }
}

void TOrvSQLInsert::ParseSelect() {
  // Kept for the run, where CheckValueCount reports a wrong column count at the SELECT's position.
  FSelectToken = Token;
  // The INSERT counts as one query level around its SELECT, hence nesting level 1.
  InternalSelecter = std::make_unique<TOrvSQLSelect>(LLex, LQuery, 1);
  InternalSelecter->Parse();
  ReadCurrentToken();
}

void TOrvSQLInsert::ExecSQL(TDataSet* query, bool isRoot, bool, bool& readOnly, TOrvAO*,
                            TOrvCursor*) {
  RowsAffected = 0;
  if (InternalSelecter) {
    InsertSelected(query, isRoot, readOnly);
    return;
  }
  const std::unique_ptr<TOrvSQLTable> table = SQLTableFactory().NewStatementTable(
      query, DatabaseFileName, IntoMemory, Password, TableName);
  table->Open();
  TDataSet& target = table->GetDataSet();
  // Every row is checked before the first is inserted, so a row with too many values fails the
  // statement while the table is still untouched.
  if (FieldNames.empty()) {
    for (const auto& row : FieldValues) CheckValueCount(static_cast<int32_t>(row.size()), target);
  }
  for (const auto& row : FieldValues) {
    target.Insert();
    // Any failure between Insert and the end of Post, including a refused Post, cancels the
    // pending row, so the dataset does not stay in insert state.
    TScopeGuard cancelRow([&] { target.Cancel(); });
    for (size_t j = 0; j < row.size(); ++j) {
      TField& field = TargetField(target, static_cast<int32_t>(j));
      // A null pointer means that the expression has no value at all, which is an error here and
      // differs from a variant holding NULL.
      const TOrvVariant* value = row[j]->GetValue(true);
      if (!value) {
        const std::string type =
            AdvancedFieldTypeName(FieldTypeToAdvancedFieldType(field.DataType()));
        throw EOrvException(30356, "Parameter Value undefined (FieldName='%s', Type='%s')",
                            {field.FieldName(), type});
      }
      AssignVariantToField(value, field);
    }
    target.Post();
    cancelRow.Dismiss();
    // Counted after each Post, so if a later row fails the count still tells how many rows went
    // in.
    ++RowsAffected;
  }
}

// With a column list the counts must be equal. Without one, fewer values are accepted: for a table
// of three fields, two values fill the first two and four raise 20482. The first branch serves the
// SELECT path, as VALUES rows with a list were checked by the parse.
void TOrvSQLInsert::CheckValueCount(int32_t count, const TDataSet& target) const {
  if (!FieldNames.empty()) {
    if (count != static_cast<int32_t>(FieldNames.size())) {
      throw EOrvException(20259,
                          "Number of field names does not equal the number of field values: %d "
                          "<> %d. Found at line %d, column %d",
                          {static_cast<int32_t>(FieldNames.size()), count, FSelectToken.LineNum,
                           FSelectToken.ColumnNum});
    }
  } else if (count > target.FieldCount()) {
    throw EOrvException(20482,
                        "Number of values (%d) exceeds the number of fields (%d) of table '%s'",
                        {count, static_cast<int32_t>(target.FieldCount()), TableName});
  }
}

// Without a column list the value's position is the field's position; with one, the listed name
// decides. The index is not checked here, so CheckValueCount must have passed first.
TField& TOrvSQLInsert::TargetField(TDataSet& target, int32_t index) const {
  return FieldNames.empty() ? *target.Fields()[index] : *target.FieldByName(FieldNames[index]);
}

void TOrvSQLInsert::InsertSelected(TDataSet* query, bool isRoot, bool& readOnly) {
  // The SELECT runs to its end before the target is opened, and the result is requested as not
  // live.
  InternalSelecter->ExecSQL(query, isRoot, false, readOnly, nullptr, nullptr);
  TDataSet& selected = *InternalSelecter->GetResultDataset();
  const std::unique_ptr<TOrvSQLTable> table = SQLTableFactory().NewStatementTable(
      query, DatabaseFileName, IntoMemory, Password, TableName);
  table->Open();
  TDataSet& target = table->GetDataSet();
  CheckValueCount(static_cast<int32_t>(selected.FieldCount()), target);

  // The selected rows are copied aside first, so a SELECT over the target itself never meets
  // the rows being inserted.
  const TOrvSQLQueryInfo info = SQLTableFactory().DescribeQuery(query);
  const std::unique_ptr<TOrvSQLTable> copy = SQLTableFactory().NewTable(info.SessionName);
  copy->SetTemporary(true);
  // The GUID keeps copies made by different INSERT statements from sharing a name.
  copy->SetTableName("TmpTableForInsert" + NewGUIDString());
  copy->SetDisableTempFiles(info.InMemory || info.DisableTempFiles);
  // Set up before the import, so a half-filled copy is deleted too. The destructor swallows errors
  // because an exception leaving it would end the program.
  struct TDeleteCopy {
    TOrvSQLTable& Table;
    ~TDeleteCopy() {
      try {
        if (Table.Exists()) Table.DeleteTable();
      } catch (...) {
        // A temporary table left behind goes with its session.
      }
    }
  } deleteCopy{*copy};
  std::string log;
  if (!SQLTableServices().ImportTable(*copy, selected, log)) {
    throw EOrvException(10403, "Error importing table. Cannot copy data due to error: %s\n",
                        {log});
  }
  copy->Open();

  TOrvCursor& cursor = *table->GetHandle();
  // Inside a transaction no lock is taken and no batch is begun here, and a failure is undone
  // through the journal alone.
  const bool inTransaction = cursor.GetSession() && cursor.GetSession()->GetInTransaction();
  TOrvRowJournal journal(target, table->GetInMemory());
  bool locked = false, exclusive = false;
  TDataSet& rows = copy->GetDataSet();
  int32_t inserted = 0;
  {
    // Set before the locks are taken, so that a batch that cannot begin lets them go too.
    TScopeGuard unlockTable([&] {
      if (!locked) return;
      // Locks go in the reverse order of taking, and the ltXIRW one only if it was granted.
      if (exclusive) cursor.UnlockTable(ltXIRW, true);
      cursor.UnlockTable(ltRW, true);
    });
    if (!inTransaction) {
      if (!cursor.LockTable(ltRW, TOrvTableWriteLock::WriteLockTries,
                            static_cast<int32_t>(TOrvTableWriteLock::WriteLockPause), true)) {
        throw EOrvException(20224, "Table is locked");
      }
      locked = true;
      // Tried once without waiting, and a refusal is tolerated: the insert then goes on under ltRW
      // alone.
      exclusive = cursor.LockTable(ltXIRW, 1, 0, true);
      cursor.BeginBatchUpdate();
    }
    // Declared after the unlock, so a failed copy is undone before the table is let go.
    TScopeGuard undoInserts([&] {
      // The batch is cancelled before the journal takes the rows back. If BeginBatchUpdate itself
      // raises, this guard does not exist yet and only the unlock runs.
      if (!inTransaction) cursor.CancelBatchUpdate();
      journal.Undo(TableName);
    });
    TOrvVariant value;
    for (rows.First(); !rows.Eof(); rows.Next()) {
      target.Insert();
      TScopeGuard cancelRow([&] { target.Cancel(); });
      for (int32_t i = 0; i < rows.FieldCount(); ++i) {
        // Column i of the copy feeds the i-th listed column: with INSERT INTO R (B, A) SELECT X,
        // Y, X goes to B and Y to A.
        copy->GetFieldValue(value, i, false);
        AssignVariantToField(&value, TargetField(target, i));
      }
      target.Post();
      cancelRow.Dismiss();
      // Recorded only after Post succeeded, so the journal never holds the row that failed; that
      // one is cancelled by its own guard before the journal is undone.
      journal.RecordInsert();
      ++inserted;
    }
    // The batch ends while the undo guard is still armed, so a failure in ending it also takes the
    // inserted rows back.
    if (!inTransaction) cursor.EndBatchUpdate();
    undoInserts.Dismiss();
  }
  // Set only once all rows are in and the locks released; a failed run leaves the 0 that ExecSQL
  // set.
  RowsAffected = inserted;
}

}  // namespace orv
