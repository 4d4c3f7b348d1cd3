// The table component behind the SQL engine's tables (engine/sql/OrvSQLTable.h): a TOrvTable,
// with the database object of a statement's table of another database file, which it frees after
// the table.
#pragma once

namespace orv {

// Installs the SQL engine's tables (idempotent).
void InstallSQLTables();

}  // namespace orv
