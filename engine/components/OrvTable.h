// TOrvTable: the dataset over one stored table. It names the table (TableName), chooses the index
// that orders it (IndexName, or IndexFieldNames for the index over those fields), links to a
// master dataset (MasterSource, MasterFields: the table then shows the records whose leading
// index fields equal the master's fields), keeps the framework's field and index definitions in
// step with the stored ones, and offers key searches, ranges and the definition operations
// (CreateTable, DeleteTable, AddIndex).
//
// Opening a table that does not exist raises EOrvException 10028 "Table not found, table name =
// %s" (MEMORY and TEMP) or 30396 "Table '%s' does not exist." (a database file). Exists never
// raises. Misuse raises the framework's EDatabaseError with the component's name: "Missing
// TableName property", "Circular datalinks are not allowed", "Field index out of range",
// "Cannot access index field '%s'", "No index currently active".
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/components/OrvDataSet.h"
#include "engine/components/OrvProgress.h"
#include "engine/components/OrvSqlScript.h"
#include "platform/data/DataSource.h"

namespace orv {

class TOrvLocalCursor;
class TStream;

// How BatchMove treats a source record: append it when its key is new, update the record
// with its key, both, delete the record with its key, copy it into the table made anew, or
// append and update and then delete the records the source lacks.
enum TOrvBatchMoveType { bmtAppend, bmtAppendUpdate, bmtCopy, bmtDelete, bmtUpdate, bmtSynchronize };

class TOrvTable : public TOrvDataSet {
public:
  explicit TOrvTable(TComponent* owner = nullptr);
  ~TOrvTable() override;

  // ---- Table and index ----
  const std::string& GetTableName() const { return FTableName; }
  // Refused while open.
  void SetTableName(const std::string& value);
  bool GetExclusive() const { return FExclusive; }
  void SetExclusive(bool value);
  bool GetTemporary() const { return FTemporary; }
  // True also sets DatabaseName to "TEMP".
  void SetTemporary(bool value);
  bool GetDisableTempFiles() const { return FDisableTempFiles; }
  void SetDisableTempFiles(bool value) { FDisableTempFiles = value; }
  // A table whose indexes are read only through its cursor (a statement's table) leaves
  // IndexDefs, AdvIndexDefs and RestructureIndexDefs to be filled when first asked for (their
  // Update), not at every open.
  void SetIndexDefsOnDemand(bool value) { FIndexDefsOnDemand = value; }
  // Whether the table exists in its database; False without a DatabaseName and on any failure.
  bool Exists();
  // One of the two is set: an index by name, or a ";" list of fields whose index orders the
  // table ("No index for fields '%s'" when none covers them). On an open table the current
  // record stays current; "" gives physical order.
  std::string GetIndexName() const { return FFieldsIndex ? std::string() : FIndexName; }
  void SetIndexName(const std::string& value) { ChangeIndex(value, false); }
  std::string GetIndexFieldNames() const { return FFieldsIndex ? FIndexName : std::string(); }
  void SetIndexFieldNames(const std::string& value) { ChangeIndex(value, !value.empty()); }
  // The field of column index of the active index.
  TField* IndexFields(int index) const;
  int IndexFieldCount() const { return FIndexFieldCount; }

  // ---- Master and detail ----
  TDataSource* GetMasterSource() const { return FMasterLink.DataSource(); }
  // "Circular datalinks are not allowed" for a source that shows this table, directly or not.
  void SetMasterSource(TDataSource* value);
  const std::string& GetMasterFields() const { return FMasterLink.FieldNames(); }
  void SetMasterFields(const std::string& value) { FMasterLink.SetFieldNames(value); }
  TDataSource* GetDataSource() const override { return FMasterLink.DataSource(); }

  // ---- Keys and ranges ----
  // The six key-editing calls enter dsSetKey on the search key (SetKey, EditKey) or a range bound
  // (SetRangeStart/End, EditRangeStart/End); Set* clear the buffer, Edit* keep it. Only index
  // fields may be written there (20019). Post keeps what was entered, Cancel restores it.
  void SetKey();
  void EditKey();
  void SetRangeStart();
  void SetRangeEnd();
  void EditRangeStart();
  void EditRangeEnd();
  // Of the key buffer being entered; outside dsSetKey "Dataset not in edit or insert mode".
  bool GetKeyExclusive() const;
  void SetKeyExclusive(bool value);
  int32_t GetKeyFieldCount() const;
  void SetKeyFieldCount(int32_t value);
  // Searches the active index for the search key (on its FieldCount leading columns, all when 0):
  // GotoKey moves only to an equal key; GotoNearest to the first key at or after it (after it
  // when KeyExclusive), to the last record when none is.
  bool GotoKey();
  void GotoNearest();
  bool FindKey(const std::vector<TVariant>& keyValues);
  void FindNearest(const std::vector<TVariant>& keyValues);
  // The records between the range bounds of the active index; a range applied again unchanged
  // does not move the table.
  void SetRange(const std::vector<TVariant>& startValues, const std::vector<TVariant>& endValues);
  void ApplyRange();
  void CancelRange();
  // Applies the entered range bounds to the cursor; False when they equal the applied ones.
  bool SetCursorRange();
  void Post() override;
  void Cancel() override;

  // Whether another session holds the lock of the current record; False while closed.
  bool IsRecordLocked();
  // The last value the session got for an autoincrement field.
  int64_t LastAutoincValue(int32_t fieldIndex);
  int64_t LastAutoincValue(const std::string& fieldName);

  // ---- Index services of the SQL engine ----
  std::string FindOrCreateIndex(const std::vector<std::string>& fieldNamesList,
                                const std::vector<std::string>& ascDescList,
                                const std::vector<std::string>& caseSensitivityList,
                                bool& isCreated);
  bool IndexExists(const std::vector<std::string>& fieldNamesList,
                   const std::vector<std::string>& ascDescList,
                   const std::vector<std::string>& caseSensitivityList);
  void ApplyDistinct(const std::vector<std::string>& fieldNamesList,
                     const std::vector<std::string>& ascDescList,
                     const std::vector<std::string>& caseSensitivityList);
  void ApplyDistinct(TOrvTable& other);

  // ---- Definition operations (closed table, no transaction) ----
  // Creates the table from the declared definitions (AdvFieldDefs, AdvIndexDefs), or from
  // FieldDefs and IndexDefs when none are declared; a table of the name is replaced. 20182 in a
  // transaction; 30499 for a field without a name, 30453 for a text or byte field of size 0 or
  // less, 20257 for a compressed BLOB field without a compression mode of 1..9.
  void CreateTable();
  // Closes an open table first. 20183 in a transaction.
  void DeleteTable();
  // 20046 "Invalid index name '%s'" for no name, 20047 "Cannot find index field '%s'" for no
  // fields, 20175 in a transaction, 20228 when the table cannot be had exclusively, 20022 for a
  // name taken.
  void AddIndex(const std::string& name, const std::string& fields, TIndexOptions options,
                const std::string& descFields = "", const std::string& caseInsFields = "");

  // ---- Structure (OrvTableStructure.cpp) ----
  // Deletes every record of the closed table.
  void EmptyTable();
  // Renames the closed table (30451, 30452 from the engine); TableName follows. 20181 in a
  // transaction.
  void RenameTable(const std::string& newTableName);
  // Renames a column and its index columns, opening the table exclusively for it and closing it
  // again. 20179 in a transaction.
  void RenameField(const std::string& fieldName, const std::string& newFieldName);
  // Through the open cursor, or one of their own: 20021 for no index of the name; 20177 / 20178
  // in a transaction.
  void DeleteIndex(const std::string& name);
  void DeleteAllIndexes();
  // Opens a cursor once in repair mode: the engine checks and mends the table's stored
  // structures while it opens. Answers the record count the table's state held before the
  // mend, -1 when it could not be read (or the table is not of a database file).
  int64_t OpenForRepair();

  // ---- Restructure (OrvTableRestructure.cpp) ----
  // Rebuilds the closed table with the structure its RestructureFieldDefs and
  // RestructureIndexDefs describe, keeping its records: a column keeps its values through its
  // object id, also under a new name, and an autoinc column's counter goes on from the old one.
  // The old table is renamed "OLD_" + name + "_" + a GUID, the new one made under the name and
  // filled, and the old one deleted; only then has the restructure succeeded. Any failure before
  // that (the old table's delete included) deletes the new table and gives the old one its name
  // back: False with the reason in the log, or the error raised. 20180 in a transaction. The
  // table is left closed.
  bool RestructureTable(std::string& log);
  bool RestructureTable();
  void SetBeforeRestructure(TOrvNotifyEvent handler) { FBeforeRestructure = std::move(handler); }
  void SetOnRestructureProgress(TOrvProgressEvent handler) {
    FOnRestructureProgress = std::move(handler);
  }
  void SetAfterRestructure(TOrvNotifyEvent handler) { FAfterRestructure = std::move(handler); }

  // ---- Copy (OrvTableTransfer.cpp) ----
  // Copies the table's structure (its restructure definitions, with the indexes when copyIndexes)
  // and records into the table newTableName of the database file destDatabaseFileName (this
  // table's own database when empty, the built-in one for "MEMORY"), reporting progress from
  // minProgress to maxProgress through the copy events. Failures of the records go to the log
  // (CopyDataSetRecords). Raised unless ignoreErrors, else logged with the result False: 30447
  // "Cannot copy table '%s.%s' into it self", 30448 (10515 for MEMORY) "Table '%s.%s' already
  // exists" without overwriteExistingTable, 30450 "Create table '%s.%s' error: '%s'", and a
  // destination file that cannot be opened (its message). 20297 when a field definition has no
  // field object, whatever ignoreErrors says. The table ends as it began (closed, or open on its
  // record). True when the destination table was created and filled.
  bool CopyTable(const std::string& newTableName, std::string& log, bool& Continue,
                 const std::string& destDatabaseFileName, const std::string& destDatabasePassword,
                 bool ignoreErrors, bool overwriteExistingTable, bool copyIndexes,
                 int32_t minProgress, int32_t maxProgress);
  bool CopyTable(const std::string& newTableName, const std::string& destDatabaseFileName = "",
                 const std::string& destDatabasePassword = "");
  void SetBeforeCopy(TOrvNotifyEvent handler) { FBeforeCopy = std::move(handler); }
  void SetOnCopyProgress(TOrvProgressEvent handler) { FOnCopyProgress = std::move(handler); }
  void SetAfterCopy(TOrvNotifyEvent handler) { FAfterCopy = std::move(handler); }

  // Creates this (closed) table with the source's structure (a table's declared definitions,
  // another dataset's FieldDefs with the indexes of indexDefs) and copies its records in, with the
  // import events. A field-less index of indexDefs is logged "Cannot import index '%s'. Index type
  // is not supported, index skipped" and left out; the first unnamed one is named
  // "idxPrimaryKey". A failed create logs "Error importing table. Cannot create table due to
  // error: %s\n", failed records "Error importing table. Cannot copy data due to error: %s\n"
  // with the copy's log. True when nothing was logged. The table is left closed.
  bool ImportTable(TDataSet& sourceTable, std::string& log, const TIndexDefs* indexDefs);
  bool ImportTable(TDataSet& sourceTable);
  void SetBeforeImport(TOrvNotifyEvent handler) { FBeforeImport = std::move(handler); }
  void SetOnImportProgress(TOrvProgressEvent handler) { FOnImportProgress = std::move(handler); }
  void SetAfterImport(TOrvNotifyEvent handler) { FAfterImport = std::move(handler); }

  // Copies the table's records into destination (any dataset): the destination is closed and
  // given this table's structure (a dataset of the engine its declared field definitions, any
  // other this table's FieldDefs), createTable makes it, and it is opened with no field required;
  // then the records go across with the export events. A failed create logs "Error exporting
  // table. Cannot create table due to error: %s\n", a failed open "Error exporting table. Cannot
  // open destination table due to error: %s\n", failed records "Error exporting table. Cannot
  // copy data due to error: %s\n" with the copy's log. True when nothing was logged. The table
  // ends as it began (closed, or open on its record).
  using TCreateTableProc = std::function<void(TDataSet& destination)>;
  bool ExportTable(TDataSet& destination, const TCreateTableProc& createTable, std::string& log);
  bool ExportTable(TDataSet& destination, const TCreateTableProc& createTable);
  void SetBeforeExport(TOrvNotifyEvent handler) { FBeforeExport = std::move(handler); }
  void SetOnExportProgress(TOrvProgressEvent handler) { FOnExportProgress = std::move(handler); }
  void SetAfterExport(TOrvNotifyEvent handler) { FAfterExport = std::move(handler); }

  // ---- Batch move (OrvTableBatchMove.cpp) ----
  // Moves the source's records into this table as moveType says (the table is made from the
  // source's FieldDefs and IndexDefs when it does not exist, and always for bmtCopy), finding a
  // record's equal through dstTableIndexNameToIdentifyEqualRecords, else the primary index, else
  // an index over the fields both have (made for the move). A record whose insert fails is left
  // out. Progress runs over the source's records (and this table's for bmtSynchronize) with the
  // batch-move events (sender the source); a stop ends the move. At the end, also when the move
  // fails (its error is then raised), the index settings and master source of this table, the
  // index settings of a table source, the controls and positions of both come back and the
  // indexes made for the move are deleted. The table is left open.
  void BatchMove(TOrvDataSet& source, TOrvBatchMoveType moveType,
                 const std::string& dstTableIndexNameToIdentifyEqualRecords = "");
  void SetBeforeBatchMove(TOrvNotifyEvent handler) { FBeforeBatchMove = std::move(handler); }
  void SetOnBatchMoveProgress(TOrvProgressEvent handler) {
    FOnBatchMoveProgress = std::move(handler);
  }
  void SetAfterBatchMove(TOrvNotifyEvent handler) { FAfterBatchMove = std::move(handler); }

  // ---- SQL script (OrvTableTransfer.cpp) ----
  // The table as an SQL script (OrvSqlScript.h) as ExportToSqlOptions chooses; the table is
  // opened for it and closed after, also on failure. Refused while open. The stream and file forms
  // write the script's Windows-1252 form (20530 for a character it lacks; the file is made anew,
  // denying other writers); the bare form answers it in UTF-8.
  void ExportToSQL(TStream& stream);
  void ExportToSQL(const std::string& fileName);
  std::string ExportToSQL();
  TOrvExportToSqlOptions& ExportToSqlOptions() { return FExportToSqlOptions; }

  void UpdateIndexDefs() override;
  void InitFieldDefs() override;

protected:
  std::unique_ptr<TOrvCursor> CreateHandle() override;
  void InitHandle(TOrvCursor& handle) override;
  void AfterInternalOpen() override;
  void DoOnNewRecord() override;
  void DataEvent(TDataEvent event, intptr_t info) override;

private:
  // Whether the default progress handlers stay silent: a temporary table, a silent database.
  bool QuietProgress() const;
  // "Missing TableName property" for a name of blanks.
  void CheckTableName() const;
  // A cursor on the table of the bound database, opened.
  std::unique_ptr<TOrvLocalCursor> OpenTableCursor();
  // A cursor for a definition operation, on the bound database's engine session, not opened.
  std::unique_ptr<TOrvLocalCursor> MakeOperationCursor() const;
  // "Cannot perform '%s' operation on a database in a transaction" with the code.
  void CheckNotInTransaction(const std::string& operation, int32_t code) const;
  void ChangeIndex(const std::string& name, bool fieldsIndex);
  std::string ResolveIndexName(const std::string& name, bool fieldsIndex);
  // The master range re-applied after an open or an index change.
  void CheckMasterRange();
  void SetKeyRangeFromFields(const std::vector<TField*>& fields);
  void HandleMasterChange();
  void HandleMasterDisable();
  void ApplyBlobDefaults();
  // Persistent data fields missing from FieldDefs are added to them.
  void AddPersistentFieldDefs();
  void SetGuidFieldSizes();
  void PrepareAdvFieldDefs();
  void ValidateAdvFieldDefs() const;
  void PrepareAdvIndexDefs();
  // Key editing on key buffer index, cleared or kept.
  void StartKeyEdit(int index, bool clear);
  void EndKeyEdit(bool keep);
  void SetKeyFields(int index, const std::vector<TVariant>& values);
  // Key buffer index made fresh, value i in index field i, FieldCount the number of values.
  void FillKeyBuffer(int index, const std::vector<TVariant>& values);
  void CheckSetKeyMode() const;
  // The cursor searches the search key; true when found. The shared table lock is held around
  // the re-reading when it is granted.
  bool SearchKey(TOrvSearchCondition condition);
  // A table component on the table `name` of this table's database, closed.
  std::unique_ptr<TOrvTable> SiblingTable(const std::string& name) const;
  // Moves the autoinc counters of dest (open) up to those of this table (open) for every column
  // of the restructure definitions that is autoinc in both, dest's column named as there. A
  // counter of this table that cannot be right (AutoincCounterCanBeRight) is not carried: dest
  // keeps the one its copied rows gave it.
  void ContinueAutoincCounters(TOrvTable& dest);
  // CopyDataSetRecords from this table (open) into dest (open), then ContinueAutoincCounters;
  // without ignoreErrors, and unless dest's database is multi-user, as one write of dest, which
  // an error cancels.
  bool CopyRecordsInto(TOrvTable& dest, std::string& log, bool& Continue, bool ignoreErrors,
                       bool matchByObjectID, const TOrvProgressEvent& onProgress,
                       int32_t minProgress, int32_t maxProgress);
  // The index drop of DeleteIndex and DeleteAllIndexes on the open or a temporary cursor.
  template <typename Drop>
  void DropIndexes(const std::string& operation, int32_t code, Drop drop);
  // Runs the re-reading under the shared table lock when it is granted, unlocked otherwise.
  template <typename Work>
  void UnderSharedLock(Work&& work);

  std::string FTableName;
  bool FExclusive = false;
  bool FTemporary = false;
  std::string FIndexName;    // IndexName, or the IndexFieldNames list
  bool FFieldsIndex = false; // FIndexName holds a field list
  bool FDisableTempFiles = false;
  bool FIndexDefsOnDemand = false;
  bool FIsRepairing = false;
  TMasterDataLink FMasterLink{this};
  TOrvNotifyEvent FBeforeCopy;
  TOrvProgressEvent FOnCopyProgress;
  TOrvNotifyEvent FAfterCopy;
  TOrvExportToSqlOptions FExportToSqlOptions;
  TOrvNotifyEvent FBeforeRestructure;
  TOrvProgressEvent FOnRestructureProgress;
  TOrvNotifyEvent FAfterRestructure;
  TOrvNotifyEvent FBeforeImport;
  TOrvProgressEvent FOnImportProgress;
  TOrvNotifyEvent FAfterImport;
  TOrvNotifyEvent FBeforeExport;
  TOrvProgressEvent FOnExportProgress;
  TOrvNotifyEvent FAfterExport;
  TOrvNotifyEvent FBeforeBatchMove;
  TOrvProgressEvent FOnBatchMoveProgress;
  TOrvNotifyEvent FAfterBatchMove;
};

// Installs the tables of LASTAUTOINC (engine/sql/OrvLastAutoincTable.h): a read-only TOrvTable
// opened on the named database and session (idempotent).
void InstallLastAutoincTables();

}  // namespace orv
