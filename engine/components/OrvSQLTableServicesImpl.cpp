/*
 * Carries out the SQL engine's table-definition, import and transaction requests on the component
 * classes. For a definition statement the services object hands out a TDefinitionTable, which owns
 * its own database and table pair and turns the parsed column and index definitions into the
 * component's definitions before creating or restructuring. Imports work on the table the engine
 * passes in, and transaction requests go to the database of the query. One services object without
 * state of its own is registered for all callers.
 */
#include "engine/components/OrvSQLTableServicesImpl.h"

#include <memory>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvSQLTableObjects.h"
#include "engine/components/OrvSession.h"
#include "engine/components/OrvTable.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvSQLTable.h"
#include "engine/sql/OrvSQLTableServices.h"

namespace orv {
namespace {

// Maps the engine's algorithm values to the component's by name; a value outside the three cases
// becomes caNone, meaning no compression.
TCompressionAlgorithm ComponentsAlgorithm(TOrvCompressionAlgorithm algorithm) {
  switch (algorithm) {
    case acaZLIB: return caZLIB;
    case acaBZIP: return caBZIP;
    case acaPPM: return caPPM;
    default: return caNone;
  }
}

// A stored table as one definition statement sees it. The constructor makes the component pair
// without opening it, so each method opens the table itself where it needs that.
class TDefinitionTable : public TOrvSQLDefinitionTable {
public:
  TDefinitionTable(TDataSet* query, const TOrvSQLTableName& name) {
    CreateSQLTableObjects(query, name.DatabaseFileName, FDatabase, FTable, name.InMemory,
                          name.Password, name.TableName);
  }
  // Goes through FreeSQLTableObjects because the members' own order would destroy the table first
  // only by the order of their declaration.
  ~TDefinitionTable() override { FreeSQLTableObjects(FTable, FDatabase); }

  bool Exists() override { return FTable->Exists(); }

  void CreateTable(const TSQLFieldDefs& fieldDefs,
                   const std::vector<ddl::TOrvIndex>& indexes) override {
    // Definitions are rebuilt from nothing, so the created table has just the statement's columns,
    // in the order they were written.
    FTable->AdvFieldDefs().Clear();
    for (int32_t i = 0; i < fieldDefs.GetCount(); ++i) {
      CopyFieldDef(*FTable->AdvFieldDefs().AddFieldDef(), fieldDefs.GetDef(i));
    }
    BuildIndexDefs(indexes);
    FTable->CreateTable();
  }

  void DeleteTable() override { FTable->DeleteTable(); }
  void EmptyTable() override { FTable->EmptyTable(); }
  void RenameTable(const std::string& newTableName) override {
    FTable->RenameTable(newTableName);
  }
  void RenameField(const std::string& fieldName, const std::string& newFieldName) override {
    FTable->RenameField(fieldName, newFieldName);
  }

  void AddIndex(const std::string& name, const std::string& fields, bool unique,
                const std::string& descFields, const std::string& caseInsFields) override {
    // The table is open just for the index change and closed again, so a later operation of this
    // object starts from a closed table.
    FTable->Open();
    FTable->AddIndex(name, fields, unique ? ixUnique : 0, descFields, caseInsFields);
    FTable->Close();
  }

  void DeleteIndex(const std::string& name) override {
    FTable->Open();
    FTable->DeleteIndex(name);
    FTable->Close();
  }

  void ChangeColumns(TOrvSQLColumnChange change, const TSQLFieldDefs& fieldDefs,
                     const std::vector<ddl::TOrvIndex>& indexes,
                     const std::vector<std::string>& dropNames) override {
    // An open fills the restructure definitions with the table's columns and indexes.
    FTable->Open();
    // The open was needed just to load the definitions; they stay filled after the close, and the
    // restructure then runs on a closed table.
    FTable->Close();
    TOrvAdvFieldDefs& columns = FTable->RestructureFieldDefs();
    for (int32_t i = 0; i < fieldDefs.GetCount(); ++i) {
      const TSQLFieldDef& sqlDef = fieldDefs.GetDef(i);
      // Add expects the column to be absent: an existing one is an error, or is skipped untouched
      // under IF NOT EXISTS. Any other change expects it to be present and overwrites just the
      // settings the statement gave.
      TOrvAdvFieldDef* existing = columns.Find(sqlDef.FieldName);
      if (change == TOrvSQLColumnChange::Add) {
        if (!existing) {
          CopyFieldDef(*columns.AddFieldDef(), sqlDef);
        } else if (!sqlDef.CreateIfNotExists) {
          throw EOrvException(30351, "A field with the name '%s' already exists",
                              {sqlDef.FieldName});
        }
      } else {
        if (!existing) throw EOrvException(30259, "Field '%s' not found", {sqlDef.FieldName});
        CopyFieldDef(*existing, sqlDef);
      }
    }
    for (const std::string& name : dropNames) columns.DeleteFieldDef(name);
    // A drop leaves the loaded index definitions as they are. Other changes append the statement's
    // indexes to them.
    if (change != TOrvSQLColumnChange::Drop) BuildIndexDefs(indexes);
    std::string log;
    // A refused restructure reports by returning false with its reasons in the log, so the result
    // has to be turned into an exception here or the failure would go unnoticed.
    if (!FTable->RestructureTable(log)) {
      throw EOrvException(30347, "Restructure table error: '%s'", {log});
    }
  }

private:
  // One definition per declared index, in both the table's and its restructure definitions.
  void BuildIndexDefs(const std::vector<ddl::TOrvIndex>& indexes) {
    // Just the table's own list is cleared. The restructure list keeps the indexes an open loaded,
    // so after ALTER TABLE ... ADD with an INDEX clause the primary key is still there beside the
    // new index.
    FTable->AdvIndexDefs().Clear();
    for (const ddl::TOrvIndex& index : indexes) {
      const TIndexOptions options = static_cast<TIndexOptions>(
          (index.Primary ? ixPrimary : 0) | (index.Unique ? ixUnique : 0));
      for (TOrvAdvIndexDefs* defs : {&FTable->AdvIndexDefs(), &FTable->RestructureIndexDefs()}) {
        // For INDEX (A DESC, B NOCASE) the field list is "A,B", the descending list "A" and the
        // case-insensitive list "B".
        defs->Add(ddl::IndexNameOf(index), ddl::JoinIndexFields(index.IndexFields, ','), options,
                  false, ddl::JoinDescendingFields(index.IndexFields, ','),
                  ddl::JoinCaseInsensitiveFields(index.IndexFields, ','));
      }
    }
  }

  std::unique_ptr<TOrvDatabase> FDatabase;
  // Declared after FDatabase because the table may be bound to that database by name and has to be
  // released before it.
  std::unique_ptr<TOrvTable> FTable;
};

class TComponentsTableServices : public TOrvSQLTableServices {
public:
  std::unique_ptr<TOrvSQLDefinitionTable> MakeDefinitionTable(
      TDataSet* query, const TOrvSQLTableName& name) override {
    return std::make_unique<TDefinitionTable>(query, name);
  }
  bool ImportTable(TOrvSQLTable& table, TDataSet& source, std::string& log) override {
    // A reference cast throws std::bad_cast when the engine's table is not backed by a TOrvTable,
    // so the code below needs no null test.
    auto& component = dynamic_cast<TOrvTable&>(table.GetDataSet());
    // The copy takes no index of the source (a result's order index names its own columns).
    if (auto* sourceTable = dynamic_cast<TOrvDataSet*>(&source)) {
      // This changes the source itself: its definition lists stay empty after the import.
      sourceTable->AdvIndexDefs().Clear();
      sourceTable->IndexDefs().Clear();
    }
    // The copy shows no wait dialog: its database is silent for it.
    TOrvDatabase* database =
        component.FindDataSetSession().FindDatabase(component.GetDatabaseName());
    // The flag is remembered because the database may be shared with other users of the session.
    // When the session knows no database of that name, there is nothing to silence or restore.
    const bool silent = database && database->GetSilentMode();
    if (database) database->SetSilentMode(true);
    try {
      const bool copied = component.ImportTable(source, log, nullptr);
      if (database) database->SetSilentMode(silent);
      return copied;
    } catch (...) {
      // The earlier setting has to come back on failure too, or the database would stay silent
      // after a failed import.
      if (database) database->SetSilentMode(silent);
      throw;
    }
  }
  void StartTransaction(TDataSet* query) override { DatabaseOf(query).StartTransaction(); }
  void Commit(TDataSet* query, bool flushBuffers) override {
    DatabaseOf(query).Commit(flushBuffers);
  }
  void Rollback(TDataSet* query) override { DatabaseOf(query).Rollback(); }

private:
  // The query's bound database, else the one of its name in its session.
  static TOrvDatabase& DatabaseOf(TDataSet* query) {
    // A query that is null or of another class fails the cast and is refused with 20485. A
    // database bound to the query wins over a lookup by name, so the statement acts on the object
    // the query already uses.
    auto* dataset = dynamic_cast<TOrvDataSet*>(query);
    if (!dataset) throw EOrvException(20485, "Statement needs a query on a database");
    if (dataset->GetDatabase()) return *dataset->GetDatabase();
    return dataset->FindDataSetSession().OpenDatabase(dataset->GetDatabaseName());
  }
};

}  // namespace

// The flags let one routine serve both CREATE and MODIFY. MODIFY (NOTE VARCHAR(500)) on a
// VARCHAR(10) NOT NULL column changes the size to 500 and leaves the column required, because the
// statement did not mention it.
void CopyFieldDef(TOrvAdvFieldDef& def, const TSQLFieldDef& sqlDef) {
  def.SetName(sqlDef.FieldName);
  if (sqlDef.newFieldType) def.SetDataType(sqlDef.FieldType);
  if (sqlDef.newLength) def.SetSize(sqlDef.Length);
  if (sqlDef.newRequired) def.SetRequired(sqlDef.Required);
  if (sqlDef.newAutoincIncrement) def.SetAutoincIncrement(sqlDef.AutoincIncrement);
  // The statement's start value is stored as the value before the first one: STARTVALUE 100 with
  // INCREMENT 2 gives the first row 102.
  if (sqlDef.newAutoincLastValue) def.SetAutoincInitialValue(sqlDef.AutoincLastValue);
  if (sqlDef.newAutoincMinValue) def.SetAutoincMinValue(sqlDef.AutoincMinValue);
  if (sqlDef.newAutoincMaxValue) def.SetAutoincMaxValue(sqlDef.AutoincMaxValue);
  if (sqlDef.newAutoincCycled) def.SetAutoincCycled(sqlDef.AutoincCycled);
  if (sqlDef.newBlobBlockSize) def.SetBLOBBlockSize(sqlDef.BlobBlockSize);
  if (sqlDef.newBlobCompressionAlgorithm) {
    def.SetBLOBCompressionAlgorithm(ComponentsAlgorithm(sqlDef.BlobCompressionAlgorithm));
  }
  if (sqlDef.newBlobCompressionMode) def.SetBLOBCompressionMode(sqlDef.BlobCompressionMode);
  if (sqlDef.newDefaultValue) def.GetDefaultValue().Assign(sqlDef.DefaultValue, true);
  if (sqlDef.newMinValue) def.GetMinValue().Assign(sqlDef.MinValue, true);
  if (sqlDef.newMaxValue) def.GetMaxValue().Assign(sqlDef.MaxValue, true);
}

void InstallSQLTableServicesOfComponents() {
  // The static object is built on the first call and lives until the program ends, so the
  // registered pointer stays valid and a repeated call installs the same one.
  static TComponentsTableServices services;
  InstallSQLTableServices(&services);
}

}  // namespace orv
