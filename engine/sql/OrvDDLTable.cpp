/*
 * Parses and runs CREATE, DROP and TRUNCATE TABLE on top of the shared table-manipulation base.
 * Parse fills the base's members through ParseTable and, for CREATE, ParseColumnDefinitions;
 * ExecSQL then builds a table component from them and does its work inside WrapErrors.
 */
#include "engine/sql/OrvDDLTable.h"

#include "engine/foundations/OrvExcept.h"

namespace orv {

void TOrvDDLCreateTable::Parse() {
  if (!ReadNextToken()) throw EOrvException(30249, "Blank SQL command");
  if (IsReservedWord(Token, rwIF)) {
    ReadNextToken();
    if (!IsReservedWord(Token, rwNOT)) RaiseTokenExpected(30486, "NOT", Token);
    ReadNextToken();
    if (!IsReservedWord(Token, rwEXISTS)) RaiseTokenExpected(30487, "EXISTS", Token);
    ReadNextToken();
    FCreateIfNotExists = true;
  }
  ParseTable();
  ParseColumnDefinitions();
  // The column list ends on its right parenthesis, so one more read is needed before the end
  // check. DROP and TRUNCATE need none, as ParseTable already leaves the following token current.
  ReadNextToken();
  CheckCommandEnd();
}

void TOrvDDLCreateTable::ExecSQL(TDataSet*, bool, bool, bool&, TOrvAO*, TOrvCursor*) {
  RowsAffected = 0;
  const std::unique_ptr<TOrvSQLDefinitionTable> table = CreateTableComponent();
  if (table->Exists()) {
    if (FCreateIfNotExists) return;
    // Raised outside WrapErrors, so it keeps code 30247 and is not turned into 30248.
    throw EOrvException(30247, "Cannot create table. Table '%s' already exists", {TableName});
  }
  WrapErrors(30248, "Error creating table: '%s'",
             [&] { table->CreateTable(SQLFieldDefs, Indexes); });
}

void TOrvDDLDropTable::Parse() {
  if (!ReadNextToken()) throw EOrvException(30251, "Blank SQL command");
  // IF EXISTS is checked but not stored, since ExecSQL returns quietly for a missing table with or
  // without it.
  if (IsReservedWord(Token, rwIF)) {
    ReadNextToken();
    if (!IsReservedWord(Token, rwEXISTS)) RaiseTokenExpected(30485, "EXISTS", Token);
    ReadNextToken();
  }
  ParseTable();
  CheckCommandEnd();
}

void TOrvDDLDropTable::ExecSQL(TDataSet*, bool, bool, bool&, TOrvAO*, TOrvCursor*) {
  RowsAffected = 0;
  const std::unique_ptr<TOrvSQLDefinitionTable> table = CreateTableComponent();
  if (!table->Exists()) return;
  WrapErrors(30250, "Error dropping table: '%s'", [&] { table->DeleteTable(); });
}

void TOrvDDLTruncateTable::Parse() {
  if (!ReadNextToken()) throw EOrvException(30490, "Blank SQL command");
  // TABLE is optional, so it is skipped only when present.
  if (IsReservedWord(Token, rwTABLE)) ReadNextToken();
  ParseTable();
  CheckCommandEnd();
}

void TOrvDDLTruncateTable::ExecSQL(TDataSet*, bool, bool, bool&, TOrvAO*, TOrvCursor*) {
  RowsAffected = 0;
  const std::unique_ptr<TOrvSQLDefinitionTable> table = CreateTableComponent();
  WrapErrors(30491, "Error truncating table: '%s'", [&] { table->EmptyTable(); });
}

}  // namespace orv
