// What the table-definition and transaction statements ask of the query's database: a stored
// table's definition operations and the database's transaction. The tables and databases belong
// to the components, a layer above the SQL engine, so the components install these services at
// start-up (InstallSQLTableServices), as they install the engine's cursors.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/OrvSQLFieldDefs.h"

namespace orv {

class TDataSet;
class TOrvSQLTable;

// Where a statement's table lives: a database file written before "." (empty: the query's
// database), MEMORY, the password of that file.
struct TOrvSQLTableName {
  std::string DatabaseFileName;
  std::string TableName;
  std::string Password;
  bool InMemory = false;
};

// One stored table, closed; the object frees its table and database components when destroyed.
// Every call passes the component's errors on unchanged.
// How ALTER TABLE changes a table's columns.
enum class TOrvSQLColumnChange : uint8_t { Add, Modify, Drop };

class TOrvSQLDefinitionTable {
public:
  virtual ~TOrvSQLDefinitionTable() = default;
  virtual bool Exists() = 0;
  // Creates the table with these columns (only the settings the statement gave; the others keep
  // the definitions' defaults) and indexes (ddl::IndexNameOf names each; primary, unique or
  // plain; the columns joined by ",").
  virtual void CreateTable(const TSQLFieldDefs& fieldDefs,
                           const std::vector<ddl::TOrvIndex>& indexes) = 0;
  virtual void DeleteTable() = 0;
  virtual void EmptyTable() = 0;
  virtual void RenameTable(const std::string& newTableName) = 0;
  virtual void RenameField(const std::string& fieldName, const std::string& newFieldName) = 0;
  // Opens the table, adds the index (fields, descFields and caseInsFields are ";" lists), closes.
  virtual void AddIndex(const std::string& name, const std::string& fields, bool unique,
                        const std::string& descFields, const std::string& caseInsFields) = 0;
  // Opens the table, deletes the index, closes.
  virtual void DeleteIndex(const std::string& name) = 0;
  // Rebuilds the table, keeping its rows, with its columns changed: Add appends each column of
  // fieldDefs (30351 "A field with the name '%s' already exists" unless it was written IF NOT
  // EXISTS, when the existing one stays as it is); Modify overwrites the settings the statement
  // gave of existing columns (30259 "Field '%s' not found"); Drop removes the dropNames columns.
  // Add and Modify also add the declared indexes. A rebuild that fails raises 30347 "Restructure
  // table error: '%s'" with its log.
  virtual void ChangeColumns(TOrvSQLColumnChange change, const TSQLFieldDefs& fieldDefs,
                             const std::vector<ddl::TOrvIndex>& indexes,
                             const std::vector<std::string>& dropNames) = 0;
};

class TOrvSQLTableServices {
public:
  virtual ~TOrvSQLTableServices() = default;
  // The table of the query's database (or of the named file, or MEMORY), in the query's session.
  virtual std::unique_ptr<TOrvSQLDefinitionTable> MakeDefinitionTable(
      TDataSet* query, const TOrvSQLTableName& name) = 0;
  // Creates the closed table with source's columns and copies source's rows into it, its
  // database silent meanwhile; source's index definitions are cleared first, so no index is
  // made. False with the log when anything was logged.
  virtual bool ImportTable(TOrvSQLTable& table, TDataSet& source, std::string& log) = 0;
  // The transaction of the query's database component, its errors passed on.
  virtual void StartTransaction(TDataSet* query) = 0;
  virtual void Commit(TDataSet* query, bool flushBuffers) = 0;
  virtual void Rollback(TDataSet* query) = 0;
};

// Installs the services (nil removes them) and answers the ones they replace; the services are
// used, not owned, and must outlive every statement.
TOrvSQLTableServices* InstallSQLTableServices(TOrvSQLTableServices* services);
// The installed services; none raises 20484 "SQL table services are not installed".
TOrvSQLTableServices& SQLTableServices();

}  // namespace orv
