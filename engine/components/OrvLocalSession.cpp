/*
 * Connects a session to a database data object held in a shared list, then forwards table,
 * transaction and file requests to it. Connecting looks the object up by name, creates a disk one
 * if none matches, registers the session and copies the object's settings back. Disconnecting
 * reverses this and frees a disk object once no sessions remain. Transaction and disk calls need a
 * live connection, while table lookups also accept an object some other session has open. List
 * lookups and changes run under the list lock, which nests because locked methods call one
 * another.
 */
#include "engine/components/OrvLocalSession.h"

#include <memory>

#include "engine/components/OrvEngineUi.h"
#include "engine/file/OrvDiskDatabaseData.h"
#include "engine/file/OrvDiskPageManager.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvDatabaseData.h"
#include "engine/storage/OrvDatabaseDataList.h"
#include "platform/os/Collation.h"
#include "platform/os/FileSystem.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

constexpr const char* MemoryDatabaseName = "MEMORY";
constexpr const char* TempDatabaseName = "TEMP";

AnsiString UpperName(const std::string& name) { return AnsiUpperCase(AnsiString(name)); }

// The progress of an index rebuild at open, shown in the engine UI's wait dialog; the dialog's
// Abort asks the rebuild to stop.
class TWaitDialogProgress : public TOrvRebuildProgress {
public:
  void Begin(const std::string& message) override {
    FDialog = EngineUi().CreateWaitDialog();
    FDialog->Show(message);
  }
  bool Step(int position) override {
    if (!FDialog) return true;
    FDialog->SetPosition(position);
    // Pending UI messages must be handled before Terminated is read, or a click on Abort would go
    // unnoticed.
    EngineUi().ProcessMessages();
    return !FDialog->Terminated();
  }
  void End() noexcept override {
    if (!FDialog) return;
    try {
      FDialog->Close();
    } catch (...) {
      // The dialog goes all the same; what ended the rebuild is what tells.
    }
    // Kept outside the try so that the dialog is released even when Close throws; a second End
    // then does nothing.
    FDialog.reset();
  }

private:
  std::unique_ptr<TOrvWaitDialog> FDialog;
};

}  // namespace

TOrvLocalSession::~TOrvLocalSession() {
  if (!FDatabaseData) return;
  try {
    SetConnected(false);
  } catch (...) {
    // A destructor frees quietly; the database data keeps running for its other sessions.
  }
}

// The comparison is exact: "MEMORY" is built in, "memory" is not.
bool TOrvLocalSession::IsBuiltInDatabaseName() const {
  return GetDatabaseName() == MemoryDatabaseName || GetDatabaseName() == TempDatabaseName;
}

bool TOrvLocalSession::IsDatabaseDataMatch(TOrvDatabaseData& databaseData) {
  if (IsBuiltInDatabaseName()) {
    return UpperName(databaseData.GetDatabaseName()) == AnsiString(GetDatabaseName());
  }
  // A disk object must match on both file and session name. The path is compared in canonical
  // form, as CreateDiskDatabaseData stored it, and session names ignore case, so "Main" matches
  // "MAIN".
  return databaseData.GetDatabaseName() == FileSystem().CanonicalFileName(GetDatabaseFileName()) &&
         UpperName(databaseData.GetSessionName()) == UpperName(GetSessionName());
}

TOrvDatabaseData* TOrvLocalSession::FindDatabaseData() {
  TOrvDatabaseDataListLock listLock;
  for (TOrvDatabaseData* databaseData : DatabaseDataList().GetItems()) {
    if (IsDatabaseDataMatch(*databaseData)) return databaseData;
  }
  return nullptr;
}

// Returns an object that is in the list but has no session yet. The caller must connect one or
// call FreeIfNoSessionsConnected, or the object stays listed.
TOrvDatabaseData* TOrvLocalSession::CreateDiskDatabaseData() {
  TOrvDatabaseDataListLock listLock;
  auto databaseData = std::make_unique<TOrvDiskDatabaseData>();
  databaseData->SetDatabaseName(FileSystem().CanonicalFileName(GetDatabaseFileName()));
  databaseData->SetReadOnly(GetReadOnly());
  databaseData->SetMaxSessionCount(GetMaxSessionCount());
  databaseData->SetPassword(FPassword);
  databaseData->SetPageSize(FPageSize);
  databaseData->SetPageCountInExtent(FPageCountInExtent);
  databaseData->SetSessionName(GetMultiUser() ? GetSessionName() : std::string());
  databaseData->SetRebuildProgress(std::make_unique<TWaitDialogProgress>());
  // The unique_ptr keeps ownership until Add has succeeded, so a throw there leaks nothing.
  DatabaseDataList().Add(databaseData.get());
  return databaseData.release();
}

void TOrvLocalSession::TakeDiskSettings(TOrvDiskDatabaseData& databaseData) {
  // A second session on an open encrypted database must know its password.
  if (databaseData.GetEncrypted() && !databaseData.GetPassword().Password.empty() &&
      FPassword.Password != databaseData.GetPassword().Password)
    throw EOrvException(20298, "Database password is invalid.");
  // The object's values win over what this session asked for: a session set to a page size of 8192
  // that joins an object using 4096 ends up with 4096.
  FPassword = databaseData.GetPassword();
  FPageSize = databaseData.GetPageSize();
  FPageCountInExtent = databaseData.GetPageCountInExtent();
  SetMaxSessionCount(databaseData.GetMaxSessionCount());
}

// One lock spans the search and the creation, so two threads opening the same file cannot each add
// an object for it.
TOrvDatabaseData* TOrvLocalSession::FindOrCreateDatabaseData() {
  TOrvDatabaseDataListLock listLock;
  TOrvDatabaseData* databaseData = FindDatabaseData();
  return databaseData ? databaseData : CreateDiskDatabaseData();
}

// Falls back to the list when this session is not connected. Callers hold the list lock while they
// use the reference, since the object could otherwise be freed when its last session leaves.
TOrvDatabaseData& TOrvLocalSession::BoundDatabaseData() {
  if (FDatabaseData) return *FDatabaseData;
  if (TOrvDatabaseData* databaseData = FindDatabaseData()) return *databaseData;
  const std::string& name = GetDatabaseName().empty() ? GetDatabaseFileName() : GetDatabaseName();
  throw EOrvException(20501, "Database '%s' is not open", {name});
}

void TOrvLocalSession::SetConnected(bool value) {
  if (value == GetConnected()) return;
  TOrvDatabaseDataListLock listLock;
  if (value) {
    TOrvDatabaseData* databaseData = FindOrCreateDatabaseData();
    // An object made for this connection does not outlive its failure.
    TScopeGuard freeData([&] {
      if (!IsBuiltInDatabaseName()) databaseData->FreeIfNoSessionsConnected();
    });
    databaseData->ConnectSession(*this);
    if (auto* diskDatabaseData = dynamic_cast<TOrvDiskDatabaseData*>(databaseData)) {
      // Guards run in reverse order of declaration. If TakeDiskSettings rejects the password with
      // 20298, this one removes the session first, so that freeData then finds the object without
      // it and can free it if no others remain.
      TScopeGuard disconnect([&] { databaseData->DisconnectSession(*this); });
      TakeDiskSettings(*diskDatabaseData);
      disconnect.Dismiss();
    }
    freeData.Dismiss();
    FDatabaseData = databaseData;
    SetReadOnly(databaseData->GetReadOnly());
    return;
  }
  TOrvDatabaseData* databaseData = FDatabaseData;
  // Cleared before the disconnect, so the session no longer points at the object even if
  // DisconnectSession throws.
  FDatabaseData = nullptr;
  databaseData->DisconnectSession(*this);
  // The built-in databases live as long as the process; a database file's object goes with its
  // last session and leaves the list as it goes.
  if (!IsBuiltInDatabaseName()) databaseData->FreeIfNoSessionsConnected();
}

void TOrvLocalSession::CreateDatabase() {
  TOrvDatabaseDataListLock listLock;
  if (IsBuiltInDatabaseName() || FindDatabaseData()) {
    throw EOrvException(20092, "Cannot create database. Database is already open");
  }
  TOrvDatabaseData* databaseData = CreateDiskDatabaseData();
  // Not dismissed on purpose: the object is freed after success as well as failure, so creating a
  // database leaves the session unconnected. The guard runs before the list lock is released.
  TScopeGuard freeData([&] { databaseData->FreeIfNoSessionsConnected(); });
  databaseData->CreateDatabase();
}

void TOrvLocalSession::GetTablesList(std::vector<std::string>& list) {
  TOrvDatabaseDataListLock listLock;
  BoundDatabaseData().GetTablesList(list);
}

bool TOrvLocalSession::TableExists(const std::string& tableName) {
  TOrvDatabaseDataListLock listLock;
  return BoundDatabaseData().TableExists(tableName);
}

// Checks the transaction flag first, then the connection. A flag left over without a connection is
// cleared, so the first call fails with 20367 and the next with 20229.
TOrvDatabaseData& TOrvLocalSession::TransactionDatabaseData() {
  if (!GetInTransaction()) {
    throw EOrvException(20229, "Database is not within a transaction. Cannot perform operation");
  }
  if (!FDatabaseData) {
    SetInTransaction(false);
    throw EOrvException(20367, "Database is not connected. Cannot perform operation");
  }
  return *FDatabaseData;
}

void TOrvLocalSession::Commit(bool doFlushBuffers) {
  TransactionDatabaseData().Commit(GetSessionID(), doFlushBuffers);
  // Reached only if the commit did not throw; after a failure the session still counts as in a
  // transaction and can call Rollback.
  SetInTransaction(false);
}

void TOrvLocalSession::Rollback() {
  TransactionDatabaseData().Rollback(GetSessionID());
  SetInTransaction(false);
}

void TOrvLocalSession::FlushBuffers() {
  if (FDatabaseData) FDatabaseData->FlushBuffers();
}

// Gives null both when the session is unconnected and when its database is not a disk one, because
// dynamic_cast passes null through. Callers treat the two cases alike.
TOrvDiskDatabaseData* TOrvLocalSession::BoundDiskDatabaseData() const {
  return dynamic_cast<TOrvDiskDatabaseData*>(FDatabaseData);
}

bool TOrvLocalSession::GetSuppressDBHeaderErrors() {
  TOrvDiskDatabaseData* diskDatabaseData = BoundDiskDatabaseData();
  return diskDatabaseData && diskDatabaseData->GetSuppressDBHeaderErrors();
}

// The value is kept in the database data object, not in the session, so a call without a bound
// disk database is dropped and sessions sharing the object share the setting.
void TOrvLocalSession::SetSuppressDBHeaderErrors(bool value) {
  if (TOrvDiskDatabaseData* diskDatabaseData = BoundDiskDatabaseData())
    diskDatabaseData->SetSuppressDBHeaderErrors(value);
}

void TOrvLocalSession::TruncateDatabase() {
  if (TOrvDiskDatabaseData* diskDatabaseData = BoundDiskDatabaseData())
    diskDatabaseData->TruncateDatabase();
}

bool TOrvLocalSession::HoldsDatabaseFileAlone() {
  TOrvDiskDatabaseData* diskDatabaseData = BoundDiskDatabaseData();
  // The session count is tested first: with two sessions on the object the answer is false without
  // asking the page manager. A missing page manager also gives false.
  return diskDatabaseData && diskDatabaseData->GetSessionList().size() == 1 &&
         diskDatabaseData->GetDiskPageManager() &&
         diskDatabaseData->GetDiskPageManager()->IsAlone();
}

int32_t TOrvLocalSession::GetDBFileConnectionsCount() {
  TOrvDiskDatabaseData* diskDatabaseData = BoundDiskDatabaseData();
  return diskDatabaseData ? diskDatabaseData->GetDBFileConnectionsCount() : 0;
}

}  // namespace orv
