// A table of the SQL engine that forwards every call to the table it wraps, for tests that make
// one call fail: a test derives from it and overrides that call. SQLTableFactoryWrapping installs
// a factory whose statement tables are wrapped so, for its scope.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/sql/OrvSQLTable.h"

namespace orv::testing {

// An override sees only calls that come in through this object: calls the wrapped table makes on
// itself stay inside it. A test that overrides Open, for example, does not notice an Open that the
// wrapped table calls on its own. The class holds no state besides that table, so an override that
// does not forward leaves the table as it was.
class TForwardingSQLTable : public TOrvSQLTable {
public:
  // Takes ownership of inner, which must not be null, because the methods dereference it without a
  // test.
  explicit TForwardingSQLTable(std::unique_ptr<TOrvSQLTable> inner) : FInner(std::move(inner)) {}

  // Hands out the wrapped table's own data set, so work done directly on it goes past the
  // overrides of this class. The same holds for the cursor from GetHandle.
  TDataSet& GetDataSet() override { return FInner->GetDataSet(); }
  TOrvCursor* GetHandle() override { return FInner->GetHandle(); }
  const std::string& GetTableName() const override { return FInner->GetTableName(); }
  void SetTableName(const std::string& value) override { FInner->SetTableName(value); }
  const std::string& GetDatabaseName() const override { return FInner->GetDatabaseName(); }
  void SetDatabaseName(const std::string& value) override { FInner->SetDatabaseName(value); }
  const std::string& GetSessionName() const override { return FInner->GetSessionName(); }
  void SetSessionName(const std::string& value) override { FInner->SetSessionName(value); }
  bool GetInMemory() const override { return FInner->GetInMemory(); }
  void SetInMemory(bool value) override { FInner->SetInMemory(value); }
  bool GetTemporary() const override { return FInner->GetTemporary(); }
  void SetTemporary(bool value) override { FInner->SetTemporary(value); }
  void SetDisableTempFiles(bool value) override { FInner->SetDisableTempFiles(value); }
  bool GetDatabaseDisableTempFiles() const override {
    return FInner->GetDatabaseDisableTempFiles();
  }
  bool GetReadOnly() const override { return FInner->GetReadOnly(); }
  void SetReadOnly(bool value) override { FInner->SetReadOnly(value); }
  std::vector<TOrvSQLFieldDef> GetFieldDefs() override { return FInner->GetFieldDefs(); }
  void ClearDefinitions() override { FInner->ClearDefinitions(); }
  void AddFieldDef(const TOrvSQLFieldDef& def) override { FInner->AddFieldDef(def); }
  void AddIndexDef(const std::string& name, const std::string& fields,
                   const std::string& descFields, const std::string& caseInsFields,
                   bool unique) override {
    FInner->AddIndexDef(name, fields, descFields, caseInsFields, unique);
  }
  bool Exists() override { return FInner->Exists(); }
  void CreateTable() override { FInner->CreateTable(); }
  void DeleteTable() override { FInner->DeleteTable(); }
  void Open() override { FInner->Open(); }
  void Close() override { FInner->Close(); }
  bool GetActive() const override { return FInner->GetActive(); }
  void AddIndex(const std::string& name, const std::string& fields, const std::string& descFields,
                const std::string& caseInsFields) override {
    FInner->AddIndex(name, fields, descFields, caseInsFields);
  }
  // isCreated travels by reference, so what the wrapped table writes to it reaches the caller. An
  // override that does not forward has to set it itself, or the caller reads the value it held
  // before.
  std::string FindOrCreateIndex(const TNames& fieldNames, const TNames& ascDesc,
                                const TNames& caseIns, bool& isCreated) override {
    return FInner->FindOrCreateIndex(fieldNames, ascDesc, caseIns, isCreated);
  }
  bool IndexExists(const TNames& fieldNames, const TNames& ascDesc,
                   const TNames& caseIns) override {
    return FInner->IndexExists(fieldNames, ascDesc, caseIns);
  }
  std::string GetIndexName() const override { return FInner->GetIndexName(); }
  void SetIndexName(const std::string& value) override { FInner->SetIndexName(value); }
  void ApplyDistinct(const TNames& fieldNames, const TNames& ascDesc,
                     const TNames& caseIns) override {
    FInner->ApplyDistinct(fieldNames, ascDesc, caseIns);
  }
  void ApplyProjection(const TNames& fieldNames, const TNames& aliases,
                       bool autoincAsInteger) override {
    FInner->ApplyProjection(fieldNames, aliases, autoincAsInteger);
  }
  // The three pointers pass through unchanged, and this class neither keeps nor frees them.
  void SetSQLFilter(TOrvBaseExpression* filter, void* parentQueryAO,
                    TOrvCursor* parentCursor) override {
    FInner->SetSQLFilter(filter, parentQueryAO, parentCursor);
  }
  bool LockTable(int32_t tryCount, int32_t delay) override {
    return FInner->LockTable(tryCount, delay);
  }
  bool UnlockTable() override { return FInner->UnlockTable(); }
  void GetFieldValue(TOrvVariant& value, int32_t fieldNo, bool directAccess) override {
    FInner->GetFieldValue(value, fieldNo, directAccess);
  }
  void SetFieldValue(TOrvVariant& value, int32_t fieldNo, bool directAccess) override {
    FInner->SetFieldValue(value, fieldNo, directAccess);
  }
  // dest is handed on as it came, without unwrapping. When dest is a forwarding table too, virtual
  // calls made on it go through its own overrides.
  void CopyFieldValue(int32_t srcFieldNo, bool directAccess, int32_t destFieldNo,
                      TOrvSQLTable& dest) override {
    FInner->CopyFieldValue(srcFieldNo, directAccess, destFieldNo, dest);
  }
  void Append() override { FInner->Append(); }
  bool PostIfAccepted() override { return FInner->PostIfAccepted(); }

private:
  // The sole owner: the wrapped table is destroyed together with its wrapper.
  std::unique_ptr<TOrvSQLTable> FInner;
};

// For its life, statement tables (or, when asked, the operators' result tables) come wrapped by
// wrap; the factory before it comes back after.
class TScopedStatementTableWrapper {
public:
  using TWrap = std::function<std::unique_ptr<TOrvSQLTable>(std::unique_ptr<TOrvSQLTable>)>;
  // Wraps one kind of table per scope, never both: with resultTables false NewStatementTable is
  // replaced, with true NewTable is. The other entries keep the values copied from the factory
  // that was current.
  explicit TScopedStatementTableWrapper(TWrap wrap, bool resultTables = false);
  ~TScopedStatementTableWrapper();
  // A copy's destructor would put the old factory back a second time, and the installed pointer
  // leads to FFactory inside this very object. Deleting the copies also leaves the class without
  // moves.
  TScopedStatementTableWrapper(const TScopedStatementTableWrapper&) = delete;
  TScopedStatementTableWrapper& operator=(const TScopedStatementTableWrapper&) = delete;

private:
  // Installed by address, so it has to stay in place until the destructor has put FPrevious back.
  TOrvSQLTableFactory FFactory;
  // Not owned; it must outlive this object, which calls through it for each wrapped table and
  // reinstalls it at the end.
  const TOrvSQLTableFactory* FPrevious;
};

}  // namespace orv::testing
