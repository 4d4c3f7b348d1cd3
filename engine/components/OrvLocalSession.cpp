#include "engine/components/OrvLocalSession.h"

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
  throw EOrvException(20368, "Database files are not supported yet. Database file = '%s'",
                      {GetDatabaseFileName()});
}

TOrvDatabaseData* TOrvLocalSession::FindOrCreateDatabaseData() {
  TOrvDatabaseDataListLock listLock;
  TOrvDatabaseData* databaseData = FindDatabaseData();
  return databaseData ? databaseData : CreateDiskDatabaseData();
}

TOrvDatabaseData& TOrvLocalSession::BoundDatabaseData() {
  return FDatabaseData ? *FDatabaseData : *FindOrCreateDatabaseData();
}

void TOrvLocalSession::SetConnected(bool value) {
  if (value == GetConnected()) return;
  TOrvDatabaseDataListLock listLock;
  if (value) {
    TOrvDatabaseData* databaseData = FindOrCreateDatabaseData();
    databaseData->ConnectSession(*this);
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
  CreateDiskDatabaseData();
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

}  // namespace orv
