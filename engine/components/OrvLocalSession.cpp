#include "engine/components/OrvLocalSession.h"

#include <memory>

#include "engine/file/OrvDiskDatabaseData.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvDatabaseData.h"
#include "engine/storage/OrvDatabaseDataList.h"
#include "platform/os/Collation.h"
#include "platform/os/FileSystem.h"

namespace orv {

namespace {

constexpr const char* MemoryDatabaseName = "MEMORY";
constexpr const char* TempDatabaseName = "TEMP";

AnsiString UpperName(const std::string& name) { return AnsiUpperCase(AnsiString(name)); }

}  // namespace

TOrvLocalSession::~TOrvLocalSession() {
  if (!FDatabaseData) return;
  try {
    SetConnected(false);
  } catch (...) {
    // A destructor frees quietly; the database data keeps running for its other sessions.
  }
}

bool TOrvLocalSession::IsBuiltInDatabaseName() const {
  return GetDatabaseName() == MemoryDatabaseName || GetDatabaseName() == TempDatabaseName;
}

bool TOrvLocalSession::IsDatabaseDataMatch(TOrvDatabaseData& databaseData) {
  if (IsBuiltInDatabaseName()) {
    return UpperName(databaseData.GetDatabaseName()) == AnsiString(GetDatabaseName());
  }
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
  DatabaseDataList().Add(databaseData.get());
  return databaseData.release();
}

void TOrvLocalSession::TakeDiskSettings(TOrvDiskDatabaseData& databaseData) {
  // A second session on an open encrypted database must know its password.
  if (databaseData.GetEncrypted() && !databaseData.GetPassword().Password.empty() &&
      FPassword.Password != databaseData.GetPassword().Password)
    throw EOrvException(20298, "Database password is invalid.");
  FPassword = databaseData.GetPassword();
  FPageSize = databaseData.GetPageSize();
  FPageCountInExtent = databaseData.GetPageCountInExtent();
  SetMaxSessionCount(databaseData.GetMaxSessionCount());
}

TOrvDatabaseData* TOrvLocalSession::FindOrCreateDatabaseData() {
  TOrvDatabaseDataListLock listLock;
  TOrvDatabaseData* databaseData = FindDatabaseData();
  return databaseData ? databaseData : CreateDiskDatabaseData();
}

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
    try {
      databaseData->ConnectSession(*this);
      auto* diskDatabaseData = dynamic_cast<TOrvDiskDatabaseData*>(databaseData);
      if (diskDatabaseData) {
        try {
          TakeDiskSettings(*diskDatabaseData);
        } catch (...) {
          databaseData->DisconnectSession(*this);
          throw;
        }
      }
    } catch (...) {
      // An object made for this connection does not outlive its failure.
      if (!IsBuiltInDatabaseName()) databaseData->FreeIfNoSessionsConnected();
      throw;
    }
    FDatabaseData = databaseData;
    SetReadOnly(databaseData->GetReadOnly());
    return;
  }
  TOrvDatabaseData* databaseData = FDatabaseData;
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
  try {
    databaseData->CreateDatabase();
  } catch (...) {
    databaseData->FreeIfNoSessionsConnected();
    throw;
  }
  databaseData->FreeIfNoSessionsConnected();
}

void TOrvLocalSession::GetTablesList(std::vector<std::string>& list) {
  TOrvDatabaseDataListLock listLock;
  BoundDatabaseData().GetTablesList(list);
}

bool TOrvLocalSession::TableExists(const std::string& tableName) {
  TOrvDatabaseDataListLock listLock;
  return BoundDatabaseData().TableExists(tableName);
}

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
  SetInTransaction(false);
}

void TOrvLocalSession::Rollback() {
  TransactionDatabaseData().Rollback(GetSessionID());
  SetInTransaction(false);
}

void TOrvLocalSession::FlushBuffers() {
  if (FDatabaseData) FDatabaseData->FlushBuffers();
}

TOrvDiskDatabaseData* TOrvLocalSession::BoundDiskDatabaseData() const {
  return dynamic_cast<TOrvDiskDatabaseData*>(FDatabaseData);
}

bool TOrvLocalSession::GetSuppressDBHeaderErrors() {
  TOrvDiskDatabaseData* diskDatabaseData = BoundDiskDatabaseData();
  return diskDatabaseData && diskDatabaseData->GetSuppressDBHeaderErrors();
}

void TOrvLocalSession::SetSuppressDBHeaderErrors(bool value) {
  if (TOrvDiskDatabaseData* diskDatabaseData = BoundDiskDatabaseData())
    diskDatabaseData->SetSuppressDBHeaderErrors(value);
}

void TOrvLocalSession::TruncateDatabase() {
  if (TOrvDiskDatabaseData* diskDatabaseData = BoundDiskDatabaseData())
    diskDatabaseData->TruncateDatabase();
}

int32_t TOrvLocalSession::GetDBFileConnectionsCount() {
  TOrvDiskDatabaseData* diskDatabaseData = BoundDiskDatabaseData();
  return diskDatabaseData ? diskDatabaseData->GetDBFileConnectionsCount() : 0;
}

}  // namespace orv
