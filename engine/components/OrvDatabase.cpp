#include "engine/components/OrvDatabase.h"

#include <algorithm>
#include <charconv>
#include <exception>

#include "engine/components/OrvDataSet.h"
#include "engine/components/OrvLocalSession.h"
#include "engine/components/OrvMain.h"
#include "engine/components/OrvSession.h"
#include "engine/foundations/OrvExcept.h"
#include "platform/data/DatabaseError.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/FileSystem.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

constexpr double EngineVersion = 7.96;

}  // namespace

// --- Life ---

TOrvDatabase::TOrvDatabase(TComponent* owner) : TComponent(owner) {
  TOrvSession* session = dynamic_cast<TOrvSession*>(owner);
  if (!session) session = TOrvSession::AutoNamingSessionOf(owner);
  if (!session) session = GetDefaultSession();
  if (session) {
    FSessionName = session->GetSessionName();
    JoinSession(session);
  }
}

TOrvDatabase::~TOrvDatabase() {
  FDestroying = true;
  try {
    Close();
  } catch (...) {
    // A destructor frees quietly; the handle is gone whatever Close met.
  }
  if (FSession && SessionList()) {
    try {
      FSession->RemoveDatabase(this);
    } catch (...) {
      // Only a notification handler can fail here, after the database left the session.
    }
  }
}

void TOrvDatabase::JoinSession(TOrvSession* session) {
  FSession = session;
  session->AddDatabase(this);
}

void TOrvDatabase::SessionDestroyed(TOrvSession* session) {
  if (session != FSession) return;
  try {
    Close();
  } catch (...) {
    // The session is going; the handle is gone whatever Close met.
  }
  FSession = nullptr;
  FSessionName.clear();
  TOrvSession* defaultSession = GetDefaultSession();
  if (!defaultSession || defaultSession == session) return;
  try {
    JoinSession(defaultSession);
    ValidateName(FDatabaseName);
  } catch (...) {
    // Another database of the default session has the name: this one gives it up.
    FDatabaseName.clear();
  }
}

// --- Settings ---

void TOrvDatabase::SetConnected(bool value) {
  if (value == GetConnected()) return;
  if (value) {
    Open();
  } else {
    Close();
  }
}

void TOrvDatabase::SetDatabaseName(const std::string& value) {
  if (value == FDatabaseName) return;
  CheckInactive();
  ValidateName(value);
  FDatabaseName = value;
}

void TOrvDatabase::SetDatabaseFileName(const std::string& value) {
  if (value == FDatabaseFileName) return;
  Close();
  FDatabaseFileName = value;
}

void TOrvDatabase::SetSessionName(const std::string& value) {
  CheckInactive();
  if (value == FSessionName) return;
  FSessionName = value;
  if (!FDestroying) CheckSessionName(false);
}

void TOrvDatabase::SetKeepConnection(bool value) {
  if (value == FKeepConnection) return;
  FKeepConnection = value;
  if (!value && FRefCount == 0) Close();
}

void TOrvDatabase::SetHandle(TOrvBaseSession* value) {
  // Closing first would free the very handle it is given.
  if (value && value == FHandle) return;
  Close();
  if (!value) return;
  CheckDatabaseName();
  CheckSessionName(true);
  if (value->GetSessionComponentManager() != FSession->GetHandle())
    DatabaseError("Database handle owned by a different session", this);
  FHandle = value;
  FAcquiredHandle = true;
  FSession->DBNotification(dbOpen, this);
}

std::string TOrvDatabase::CurrentVersion() {
  char text[16];
  const auto result = std::to_chars(text, text + sizeof text, EngineVersion,
                                    std::chars_format::fixed, 2);
  return std::string(text, result.ptr) + " ";
}

bool TOrvDatabase::Exists() const { return FileSystem().FileExists(FDatabaseFileName); }

bool TOrvDatabase::InTransaction() const { return FHandle && FHandle->GetInTransaction(); }

// --- Checks ---

void TOrvDatabase::CheckSessionName(bool activate) {
  TOrvSession* session = activate ? &Sessions().GetSessionByName(FSessionName)
                                  : Sessions().FindSession(FSessionName);
  if (session && session != FSession) {
    if (FSession) FSession->RemoveDatabase(this);
    JoinSession(session);
    try {
      ValidateName(FDatabaseName);
    } catch (...) {
      FDatabaseName.clear();
      throw;
    }
  }
  if (activate) session->SetActive(true);
}

void TOrvDatabase::ValidateName(const std::string& name) {
  if (name.empty() || !FSession) return;
  TOrvSessionLock lock(*FSession);
  for (int i = 0; i < FSession->GetDatabaseCount(); ++i) {
    TOrvDatabase* other = FSession->GetDatabases(i);
    if (other == this || other->FDatabaseName.empty() ||
        !SameAsciiText(other->FDatabaseName, name) || (other->FHandleShared && FHandleShared))
      continue;
    if (!other->FTemporary || other->FRefCount != 0)
      DatabaseErrorFmt("Duplicate database name '%s'", {name}, this);
    // A temporary database that no dataset uses gives its name up.
    delete other;
    return;
  }
}

void TOrvDatabase::CheckDatabaseName() const {
  if (FDatabaseName.empty() && !FTemporary) DatabaseError("Database name missing", this);
}

void TOrvDatabase::CheckActive() const {
  if (!FHandle) DatabaseError("Cannot perform this operation on a closed database", this);
}

void TOrvDatabase::CheckNotConnected() const {
  if (FHandle) DatabaseError("Cannot perform this operation on an open database", this);
}

void TOrvDatabase::CheckInactive() const { CheckNotConnected(); }

void TOrvDatabase::CheckFileOperation() {
  CheckDatabaseName();
  CheckSessionName(true);
}

// --- Operations ---

void TOrvDatabase::CreateDatabase() {
  CheckFileOperation();
  CheckNotConnected();
  TOrvSessionLock lock(*FSession);
  // An engine session of its own for the call: the database stays closed.
  MakeSessionHandle()->CreateDatabase();
}

void TOrvDatabase::FlushBuffers() {
  CheckFileOperation();
  CheckActive();
  FHandle->FlushBuffers();
}

int32_t TOrvDatabase::GetDBFileConnectionsCount() {
  CheckFileOperation();
  CheckActive();
  auto* local = dynamic_cast<TOrvLocalSession*>(FHandle);
  return local ? local->GetDBFileConnectionsCount() : 0;
}

void TOrvDatabase::GetTablesList(std::vector<std::string>& list) {
  list.clear();
  try {
    const bool connectedHere = !GetConnected();
    if (connectedHere) Open();
    std::vector<std::string> names;
    {
      TScopeGuard closeHere([&] {
        if (connectedHere) Close();
      });
      FHandle->GetTablesList(names);
    }
    list = std::move(names);
  } catch (const std::exception&) {
    // The list is only a convenience: a database that cannot list its tables shows none.
  }
}

bool TOrvDatabase::TableExists(const std::string& tableName) {
  if (!GetConnected()) Open();
  return FHandle && FHandle->TableExists(tableName);
}

void TOrvDatabase::StartTransaction() {
  CheckActive();
  if (InTransaction()) DatabaseError("Database is already within a transaction");
  FHandle->StartTransaction();
}

void TOrvDatabase::Commit(bool doFlushBuffers) {
  CheckActive();
  FHandle->Commit(doFlushBuffers);
}

void TOrvDatabase::Rollback() {
  CheckActive();
  FHandle->Rollback();
}

}  // namespace orv

namespace orv {

// --- Datasets ---

void TOrvDatabase::AddDataSet(TOrvDataSet* dataSet) { FDataSets.push_back(dataSet); }

void TOrvDatabase::RemoveDataSet(TOrvDataSet* dataSet) {
  std::erase(FDataSets, dataSet);
}

void TOrvDatabase::CloseDataSets() {
  // Queries first: their statements may read the tables the other datasets hold. A dataset that
  // stays bound after its close (an operation of its own holds the database) is passed by.
  const std::vector<TOrvDataSet*> bound = FDataSets;
  for (TOrvDataSet* dataSet : bound)
    if (std::ranges::count(FDataSets, dataSet) && dataSet->ClosesFirst()) dataSet->CloseDataSet();
  for (auto it = bound.rbegin(); it != bound.rend(); ++it)
    if (std::ranges::count(FDataSets, *it)) (*it)->CloseDataSet();
}

}  // namespace orv
