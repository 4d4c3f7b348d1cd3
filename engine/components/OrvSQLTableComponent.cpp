/*
 * Lets SQL statements work on tables through the TOrvSQLTable interface by wrapping a TOrvTable
 * component. Most calls pass straight to the table; read-only state, locks and constraint checks
 * also go to its cursor, which exists only at times, so most of those paths test for null first. A
 * wrapper is made either from a session name alone or for a query, in which case it may also own a
 * database object. InstallSQLTables registers both makers, with a function that describes a
 * query's dataset, as the factory.
 */
#include "engine/components/OrvSQLTableComponent.h"

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvSQLTableObjects.h"
#include "engine/components/OrvTable.h"
#include "engine/file/OrvLockTypes.h"
#include "engine/sql/OrvSQLTable.h"
#include "engine/storage/OrvCursor.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

// Owns the table and, for a statement, the database object, and frees both together in its
// destructor.
class TSQLTableComponent : public TOrvSQLTable {
public:
  explicit TSQLTableComponent(std::unique_ptr<TOrvTable> table,
                              std::unique_ptr<TOrvDatabase> database = nullptr)
      : FDatabase(std::move(database)), FTable(std::move(table)) {
    // The statement reads the table's indexes through its cursor.
    FTable->SetIndexDefsOnDemand(true);
  }
  // Both objects go to the helper that NewStatementTable also uses when creation fails, so they
  // are released the same way on either path.
  ~TSQLTableComponent() override { FreeSQLTableObjects(FTable, FDatabase); }

  TDataSet& GetDataSet() override { return *FTable; }
  TOrvCursor* GetHandle() override { return FTable->Handle(); }

  const std::string& GetTableName() const override { return FTable->GetTableName(); }
  void SetTableName(const std::string& value) override { FTable->SetTableName(value); }
  const std::string& GetDatabaseName() const override { return FTable->GetDatabaseName(); }
  void SetDatabaseName(const std::string& value) override { FTable->SetDatabaseName(value); }
  const std::string& GetSessionName() const override { return FTable->GetSessionName(); }
  void SetSessionName(const std::string& value) override { FTable->SetSessionName(value); }
  bool GetInMemory() const override { return FTable->GetInMemory(); }
  void SetInMemory(bool value) override { FTable->SetInMemory(value); }
  bool GetTemporary() const override { return FTable->GetTemporary(); }
  void SetTemporary(bool value) override { FTable->SetTemporary(value); }
  void SetDisableTempFiles(bool value) override { FTable->SetDisableTempFiles(value); }
  // Answers for the database object held here only; a wrapper made without one gives false,
  // whatever database its table names.
  bool GetDatabaseDisableTempFiles() const override {
    return FDatabase && FDatabase->GetDisableTempFiles();
  }
  // Either source is enough: the table's own setting, or the flag of the cursor when there is one.
  bool GetReadOnly() const override {
    return FTable->GetReadOnly() || (FTable->Handle() && FTable->Handle()->GetReadOnly());
  }
  // With a cursor the flag is set on it alone and the table's property is left as it was; without
  // one, the property is set instead.
  void SetReadOnly(bool value) override {
    if (TOrvCursor* cursor = FTable->Handle()) {
      cursor->SetReadOnly(value);
    } else {
      FTable->SetReadOnly(value);
    }
  }

  // Returns copies, so a caller may keep them after ClearDefinitions. The compression algorithm
  // travels as a plain byte, which AddFieldDef casts back to the enum.
  std::vector<TOrvSQLFieldDef> GetFieldDefs() override {
    std::vector<TOrvSQLFieldDef> defs;
    TOrvAdvFieldDefs& fieldDefs = FTable->AdvFieldDefs();
    for (int32_t i = 0; i < fieldDefs.GetCount(); ++i) {
      const TOrvAdvFieldDef& def = *fieldDefs.GetDef(i);
      defs.push_back({def.GetName(), def.GetDataType(), def.GetSize(),
                      static_cast<uint8_t>(def.GetBLOBCompressionAlgorithm()),
                      def.GetBLOBCompressionMode(), def.GetBLOBBlockSize()});
    }
    return defs;
  }
  // Empties the plain and the advanced lists alike. AddFieldDef and AddIndexDef append to the
  // advanced ones, so a new definition needs this call first or the earlier fields and indexes
  // stay in it.
  void ClearDefinitions() override {
    FTable->FieldDefs().Clear();
    FTable->IndexDefs().Clear();
    FTable->AdvFieldDefs().Clear();
    FTable->AdvIndexDefs().Clear();
  }
  void AddFieldDef(const TOrvSQLFieldDef& def) override {
    TOrvAdvFieldDef* added = FTable->AdvFieldDefs().AddFieldDef();
    added->SetName(def.Name);
    added->SetDataType(def.DataType);
    added->SetSize(def.Size);
    added->SetBLOBCompressionAlgorithm(
        static_cast<TCompressionAlgorithm>(def.BLOBCompressionAlgorithm));
    added->SetBLOBCompressionMode(def.BLOBCompressionMode);
    added->SetBLOBBlockSize(def.BLOBBlockSize);
  }
  // Adds to the definition list only, where AddIndex below calls the table itself. Uniqueness can
  // be asked for here, while AddIndex passes 0 as its options.
  void AddIndexDef(const std::string& name, const std::string& fields,
                   const std::string& descFields, const std::string& caseInsFields,
                   bool unique) override {
    FTable->AdvIndexDefs().Add(name, fields, unique ? ixUnique : 0, true, descFields,
                               caseInsFields);
  }

  bool Exists() override { return FTable->Exists(); }
  void CreateTable() override { FTable->CreateTable(); }
  void DeleteTable() override { FTable->DeleteTable(); }
  void Open() override { FTable->Open(); }
  void Close() override { FTable->Close(); }
  bool GetActive() const override { return FTable->Active(); }

  void AddIndex(const std::string& name, const std::string& fields, const std::string& descFields,
                const std::string& caseInsFields) override {
    FTable->AddIndex(name, fields, 0, descFields, caseInsFields);
  }
  std::string FindOrCreateIndex(const TNames& fieldNames, const TNames& ascDesc,
                                const TNames& caseIns, bool& isCreated) override {
    return FTable->FindOrCreateIndex(fieldNames, ascDesc, caseIns, isCreated);
  }
  bool IndexExists(const TNames& fieldNames, const TNames& ascDesc,
                   const TNames& caseIns) override {
    return FTable->IndexExists(fieldNames, ascDesc, caseIns);
  }
  // Falls back to the field list when no index name is set: with an empty name and index fields
  // "ID;N" the answer is "ID;N". A caller can't take the result to be an index name.
  std::string GetIndexName() const override {
    return FTable->GetIndexName().empty() ? FTable->GetIndexFieldNames() : FTable->GetIndexName();
  }
  void SetIndexName(const std::string& value) override { FTable->SetIndexName(value); }
  void ApplyDistinct(const TNames& fieldNames, const TNames& ascDesc,
                     const TNames& caseIns) override {
    FTable->ApplyDistinct(fieldNames, ascDesc, caseIns);
  }
  void ApplyProjection(const TNames& fieldNames, const TNames& aliases,
                       bool autoincAsInteger) override {
    FTable->ApplyProjection(fieldNames, aliases, autoincAsInteger);
  }
  void SetSQLFilter(TOrvBaseExpression* filter, void* parentQueryAO,
                    TOrvCursor* parentCursor) override {
    FTable->SetSQLFilter(filter, parentQueryAO, parentCursor);
  }
  // Without a cursor nothing can be locked, so the answer is false. UnlockTable must name the same
  // lock type, ltS, as this does.
  bool LockTable(int32_t tryCount, int32_t delay) override {
    TOrvCursor* cursor = FTable->Handle();
    return cursor && cursor->LockTable(ltS, tryCount, delay, true);
  }
  // Without a cursor there is nothing to release, which counts as success, the reverse of
  // LockTable.
  bool UnlockTable() override {
    TOrvCursor* cursor = FTable->Handle();
    return !cursor || cursor->UnlockTable(ltS, true);
  }

  void GetFieldValue(TOrvVariant& value, int32_t fieldNo, bool directAccess) override {
    FTable->GetFieldValue(value, fieldNo, directAccess);
  }
  void SetFieldValue(TOrvVariant& value, int32_t fieldNo, bool directAccess) override {
    FTable->SetFieldValue(value, fieldNo, directAccess);
  }
  // The cast is to a reference, so a destination whose dataset is not a TOrvDataSet throws
  // std::bad_cast instead of passing a null pointer on.
  void CopyFieldValue(int32_t srcFieldNo, bool directAccess, int32_t destFieldNo,
                      TOrvSQLTable& dest) override {
    // The destination is reached through its dataset, so a table standing in front of one of
    // ours (a test's forwarding table) is copied into as the table behind it.
    FTable->CopyFieldValue(srcFieldNo, directAccess, destFieldNo,
                           &dynamic_cast<TOrvDataSet&>(dest.GetDataSet()));
  }
  void Append() override { FTable->Append(); }
  // Finishes the row begun by Append, so the table must be open. The cursor is first pointed at
  // the table's active buffer, because the constraints are to be checked on the row being written.
  // A refused row is cancelled and reported as false; an error raised by Post itself still reaches
  // the caller.
  bool PostIfAccepted() override {
    TOrvCursor* cursor = FTable->Handle();
    cursor->SetCurrentRecordBuffer(FTable->ActiveBuffer());
    if (!cursor->CheckConstraints(true)) {
      FTable->Cancel();
      return false;
    }
    FTable->Post();
    return true;
  }

private:
  // Declared before FTable, so as members the table is destroyed first and the database after it.
  std::unique_ptr<TOrvDatabase> FDatabase;  // the statement's database object, when one
  std::unique_ptr<TOrvTable> FTable;
};

// Sets only the session; the database, table name and other properties are left to the wrapper's
// setters.
std::unique_ptr<TOrvSQLTable> NewTable(const std::string& sessionName) {
  auto table = std::make_unique<TOrvTable>(nullptr);
  table->SetSessionName(sessionName);
  return std::make_unique<TSQLTableComponent>(std::move(table));
}

std::unique_ptr<TOrvSQLTable> NewStatementTable(TDataSet* query,
                                                const std::string& databaseFileName,
                                                bool inMemory, const std::string& password,
                                                const std::string& tableName) {
  std::unique_ptr<TOrvDatabase> database;
  std::unique_ptr<TOrvTable> table;
  // If creation throws, the guard frees whatever was already made. It is declared after the two
  // pointers it captures by reference, so it runs while they still exist, and it is dismissed once
  // ownership is ready to pass to the wrapper.
  TScopeGuard freeObjects([&] { FreeSQLTableObjects(table, database); });
  CreateSQLTableObjects(query, databaseFileName, database, table, inMemory, password, tableName);
  freeObjects.Dismiss();
  return std::make_unique<TSQLTableComponent>(std::move(table), std::move(database));
}

// A null query, or a dataset of another kind, fails the cast and gives the default info.
// DisableTempFiles is false when the dataset has no database.
TOrvSQLQueryInfo DescribeQuery(TDataSet* query) {
  TOrvSQLQueryInfo info;
  const auto* dataset = dynamic_cast<const TOrvDataSet*>(query);
  if (!dataset) return info;
  info.DatabaseName = dataset->GetDatabaseName();
  info.SessionName = dataset->GetSessionName();
  info.InMemory = dataset->GetInMemory();
  info.DisableTempFiles = dataset->GetDatabase() && dataset->GetDatabase()->GetDisableTempFiles();
  return info;
}

// The entries are positional. At namespace scope the table lives as long as the program, so the
// address InstallSQLTables hands over stays valid.
constexpr TOrvSQLTableFactory SQLTables{&NewTable, &NewStatementTable, &DescribeQuery};

}  // namespace

void InstallSQLTables() { InstallSQLTableFactory(&SQLTables); }

}  // namespace orv
