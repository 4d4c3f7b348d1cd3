// The program's database schema (app/core/StrutturaDatabase.h) as the engine's tests and benchmarks
// read it: its tables in the order the program creates them, each with every column, its SQL type
// and width, and its key.
// A column the program adds to an older database when missing is marked, so a test can build the
// schema as a new database has it or as an old one did.
#pragma once

#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orv::testing {

enum TSchemaColumnOrigin {
  coCreated,           // in the table's CREATE TABLE statement
  coCreatedAlsoAdded,  // in the CREATE TABLE statement, and added to databases made before it
  coAdded              // added to the table after it was created, when missing
};

struct TSchemaColumn {
  std::string_view Name;
  std::string_view Type;  // AUTOINC, INTEGER, DOUBLE, CURRENCY, BOOLEAN, DATE, TIME, VARCHAR
  int Width;              // VARCHAR's length; 0 for the other types
  TSchemaColumnOrigin Origin;

  // "VARCHAR(50)", "INTEGER".
  std::string SQLType() const;
};

struct TSchemaTable {
  std::string_view Name;
  std::string_view Key;  // the primary key's one column
  std::vector<TSchemaColumn> Columns;
};

const std::vector<TSchemaTable>& ApplicationSchema();
// The table of that name; std::out_of_range for a name that is none of them.
const TSchemaTable& SchemaTable(std::string_view name);
// "CREATE TABLE name (column type, ..., PRIMARY KEY (key))" with every column of the table.
std::string CreateTableStatement(const TSchemaTable& table);
// The same with only the columns keep takes (the program's own statement keeps those of origin
// coCreated and coCreatedAlsoAdded).
std::string CreateTableStatement(const TSchemaTable& table,
                                 const std::function<bool(const TSchemaColumn&)>& keep);

}  // namespace orv::testing
