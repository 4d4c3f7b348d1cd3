// TOrvDDLTableManipulation: the base of the statements that create, drop, empty and alter a
// stored table. It reads the table ([MEMORY] [file "."] table [alias] [PASSWORD password]) and
// the column-definition list that CREATE TABLE and ALTER TABLE ... ADD / MODIFY share, and holds
// what they declared: the columns (SQLFieldDefs) and the indexes (Indexes).
//
// Column-definition list, from "(" to ")" (the ")" is left current):
//   item {, item}
//   item   := PRIMARY [KEY] [name] ( index columns ) | [UNIQUE] INDEX [name] ( index columns )
//           | [IF NOT EXISTS] column type {option}
//   option := NOT NULL | NULL | DEFAULT value | MINVALUE n | NOMINVALUE | MAXVALUE n | NOMAXVALUE
//           | PRIMARY [KEY] | UNIQUE | BLOBBLOCKSIZE n | BLOBCOMPRESSIONMODE n
//           | BLOBCOMPRESSIONALGORITHM name
//   index columns := column {ASC | DESC | CASE | NOCASE} {, ...}
// A DEFAULT that is a bare NULL gives a null default, a bare integer a 64-bit integer, a bare
// float a double; NOW and the other current-time words keep their word; a quoted text is kept in
// double quotes; any other expression is evaluated and kept as wide text.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/OrvSQLCommand.h"
#include "engine/sql/OrvSQLFieldDefs.h"
#include "engine/sql/OrvSQLTableServices.h"

namespace orv {

class TOrvDDLTableManipulation : public TOrvSQLCommand {
public:
  using TOrvSQLCommand::TOrvSQLCommand;

  // Every table statement ends its parse with the end-of-command check: a token after the
  // statement raises 30246 "Unexpected token '%s' found at line %d, column %d".
  void Parse() override { CheckCommandEnd(); }

  const std::string& GetTableName() const { return TableName; }
  const std::string& GetDatabaseName() const { return DatabaseName; }
  const std::string& GetPassword() const { return Password; }
  bool GetInMemory() const { return IntoMemory; }
  const TSQLFieldDefs& GetSQLFieldDefs() const { return SQLFieldDefs; }
  const std::vector<ddl::TOrvIndex>& GetIndexes() const { return Indexes; }

protected:
  void CheckCommandEnd() const;
  // The table from the current token (ParseTableName).
  void ParseTable();
  // The column-definition list from the current token, which must be "(" (30226 "Token '%s'
  // expected, but '%s' found at line %d, column %d" naming "("); ends on its ")". Errors, at the
  // token: 30227 "Field name expected ..." (an item), 30228 "Field type expected ...", 30232
  // "Unknown field type '%s' ...", 30233 "'(' symbol expected ...", 30235 "Decimal constant
  // expected ...", 30236 "')' or ',' symbol expected ..." (a length), 30294 "Unexpected token
  // ...", 30295 "Unsupported Autoinc DataType (%s) ..." (auto-increment options), 30290 an
  // unfinished option list, 30229 "')' or ',' symbol expected ..." (a word that is no option),
  // 30237 and 2011 "'NULL' expected (for NOT NULL) ...", 30291 and 30292 "Integer expected ...",
  // 30297 "Error parsing parameter ..." (a DEFAULT that cannot be evaluated), 30299 "Default
  // value for column '%s' declared twice", 30267 and 30268 "'INDEX' keyword expected ...",
  // 30269 "index name expected ...", 30274 "Field name expected ..." (an index column), 30488
  // and 30489 (IF NOT EXISTS).
  void ParseColumnDefinitions();

  // Runs work; any error it raises is raised again as code, with message filled with the
  // error's message.
  static void WrapErrors(int32_t code, const char* message, const std::function<void()>& work);
  // The table component for this statement's table.
  std::unique_ptr<TOrvSQLDefinitionTable> CreateTableComponent() const;

  std::string Password;
  std::string DatabaseName;  // the database file written before "."
  std::string TableName;
  std::string TableAlias;
  TSQLFieldDefs SQLFieldDefs;
  std::vector<ddl::TOrvIndex> Indexes;

private:
  void ParseIndexClause(bool primary, bool unique);
  void ParseIndexColumns(ddl::TOrvIndex& index);
  void ParseColumn();
  void ParseFieldType(TSQLFieldDef& def);
  void ParseAutoincOptions(TSQLFieldDef& def);
  void ParseColumnOptions(TSQLFieldDef& def);
  void ParseDefault(TSQLFieldDef& def);
  // The integer of the token after the current one, which becomes current.
  int64_t ParseNextInteger();
  // An index on one column, added by PRIMARY KEY or UNIQUE after a column.
  void AddColumnIndex(const std::string& column, bool primary);
};

}  // namespace orv
