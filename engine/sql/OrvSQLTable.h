// TOrvSQLTable: a stored table as the relational operators and the statements use it: a FROM
// table read through its cursor, or an operator's result table (a temporary table of TEMP, or the
// INTO table) that the operator defines, creates, fills and reads back. The table component
// implements it; the SQL engine, which sits below the components, knows a table only through this
// interface and the dataset it reads through. The components install the factory once at
// start-up, as they install the storage engine's own cursors.
//
// Failures raise as the table component raises them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundations/OrvTypes.h"

namespace orv {

class TDataSet;
class TOrvBaseExpression;
class TOrvCursor;
class TOrvVariant;

// One column of a table as the operators declare and read it.
struct TOrvSQLFieldDef {
  std::string Name;
  TOrvAdvancedFieldType DataType = aftUnknown;
  int32_t Size = 0;
  uint8_t BLOBCompressionAlgorithm = 0;
  uint8_t BLOBCompressionMode = 0;
  int32_t BLOBBlockSize = 0;
};

class TOrvSQLTable {
public:
  using TNames = std::vector<std::string>;

  virtual ~TOrvSQLTable() = default;

  // The dataset the table reads through: navigation (First, Next, Eof, Bof), RecordCount, states.
  virtual TDataSet& GetDataSet() = 0;
  // The open cursor; nil while closed.
  virtual TOrvCursor* GetHandle() = 0;

  // ---- Names and settings (closed table) ----
  virtual const std::string& GetTableName() const = 0;
  virtual void SetTableName(const std::string& value) = 0;
  virtual const std::string& GetDatabaseName() const = 0;
  virtual void SetDatabaseName(const std::string& value) = 0;
  virtual const std::string& GetSessionName() const = 0;
  virtual void SetSessionName(const std::string& value) = 0;
  virtual bool GetInMemory() const = 0;
  // True also names the built-in MEMORY database.
  virtual void SetInMemory(bool value) = 0;
  virtual bool GetTemporary() const = 0;
  // True also names the built-in TEMP database.
  virtual void SetTemporary(bool value) = 0;
  virtual void SetDisableTempFiles(bool value) = 0;
  // Whether the table's database keeps temporary tables in memory (False without a database).
  virtual bool GetDatabaseDisableTempFiles() const = 0;
  // Whether the table refuses changes: the open cursor's mark (the table refuses Edit, Insert
  // and Delete then), or the closed table's setting.
  virtual bool GetReadOnly() const = 0;
  virtual void SetReadOnly(bool value) = 0;

  // ---- Definitions ----
  // The table's declared columns (read after Open), in order.
  virtual std::vector<TOrvSQLFieldDef> GetFieldDefs() = 0;
  // Forgets every declared column and index.
  virtual void ClearDefinitions() = 0;
  virtual void AddFieldDef(const TOrvSQLFieldDef& def) = 0;
  // Declares an index of the table to create: ";"-separated fields, descending and
  // case-insensitive ones.
  virtual void AddIndexDef(const std::string& name, const std::string& fields,
                           const std::string& descFields, const std::string& caseInsFields,
                           bool unique) = 0;

  // ---- Life ----
  // Whether the table exists in its database; never raises.
  virtual bool Exists() = 0;
  // Creates the closed table from the declared definitions (a table of the name is replaced).
  virtual void CreateTable() = 0;
  // Closes the table first.
  virtual void DeleteTable() = 0;
  virtual void Open() = 0;
  virtual void Close() = 0;
  virtual bool GetActive() const = 0;

  // ---- Indexes, views and filters (open table) ----
  // Adds an index to the existing table.
  virtual void AddIndex(const std::string& name, const std::string& fields,
                        const std::string& descFields, const std::string& caseInsFields) = 0;
  // The name of an index over the lists, made ("TEMPORARY_INDEX_" and a GUID) when none exists.
  virtual std::string FindOrCreateIndex(const TNames& fieldNames, const TNames& ascDesc,
                                        const TNames& caseIns, bool& isCreated) = 0;
  virtual bool IndexExists(const TNames& fieldNames, const TNames& ascDesc,
                           const TNames& caseIns) = 0;
  // "" while the table is read in physical order.
  virtual std::string GetIndexName() const = 0;
  virtual void SetIndexName(const std::string& value) = 0;
  // One record per run of equal values of the fields.
  virtual void ApplyDistinct(const TNames& fieldNames, const TNames& ascDesc,
                             const TNames& caseIns) = 0;
  // The visible fields become the named table fields under the aliases; with autoincAsInteger
  // an auto-increment field shows as the plain integer of its size, as a copy of it holds.
  virtual void ApplyProjection(const TNames& fieldNames, const TNames& aliases,
                               bool autoincAsInteger) = 0;
  // The condition the table's records must pass (not owned; nil removes it).
  virtual void SetSQLFilter(TOrvBaseExpression* filter, void* parentQueryAO,
                            TOrvCursor* parentCursor) = 0;
  // The session's shared table lock: tryCount attempts delay ms apart; its release (no error
  // when none is held). True when granted, released.
  virtual bool LockTable(int32_t tryCount, int32_t delay) = 0;
  virtual bool UnlockTable() = 0;

  // ---- Records and values ----
  // A field of the current record (a visible field number, or a table field number with
  // directAccess), and its writing into the record being inserted.
  virtual void GetFieldValue(TOrvVariant& value, int32_t fieldNo, bool directAccess) = 0;
  virtual void SetFieldValue(TOrvVariant& value, int32_t fieldNo, bool directAccess) = 0;
  // Copies a field of this table's current record into field destFieldNo of dest's record.
  virtual void CopyFieldValue(int32_t srcFieldNo, bool directAccess, int32_t destFieldNo,
                              TOrvSQLTable& dest) = 0;
  // Starts a new record at the end.
  virtual void Append() = 0;
  // Posts the new record when the table's constraints (a unique index) accept it, else cancels
  // it; True when posted.
  virtual bool PostIfAccepted() = 0;
};

// What a statement reads from the query it runs for.
struct TOrvSQLQueryInfo {
  std::string DatabaseName;
  std::string SessionName;
  bool InMemory = false;
  bool DisableTempFiles = false;  // of the query's database
};

// The table component's services, installed by the components.
struct TOrvSQLTableFactory {
  // A new table object of the session, nothing named.
  std::unique_ptr<TOrvSQLTable> (*NewTable)(const std::string& sessionName) = nullptr;
  // The table a statement names: of the query's database, or of the database file
  // databaseFileName (a database object of its own, freed with the table), in memory when asked
  // or when the query is. Nothing is opened.
  std::unique_ptr<TOrvSQLTable> (*NewStatementTable)(TDataSet* query,
                                                     const std::string& databaseFileName,
                                                     bool inMemory, const std::string& password,
                                                     const std::string& tableName) = nullptr;
  TOrvSQLQueryInfo (*DescribeQuery)(TDataSet* query) = nullptr;
};

// Installs the services (which must outlive their use; nullptr removes them) and answers the
// ones they replaced.
const TOrvSQLTableFactory* InstallSQLTableFactory(const TOrvSQLTableFactory* factory);

// The installed services; without them 20474 "Tables of the SQL engine are not installed".
const TOrvSQLTableFactory& SQLTableFactory();

}  // namespace orv
