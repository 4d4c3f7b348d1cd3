/*
 * Keeps the process's sessions in one list, starts and stops them, names them and opens databases
 * by name through them. Starting goes from SetActive through SetSessionActive, which holds the
 * session lock, to StartSession, which brings the default session up first; StopSession closes or
 * frees the databases and gives the handle up. DoOpenDatabase and CloseDatabase work as a pair on
 * a database's user count, which decides when a temporary one may go. The list lock and the
 * session lock are separate, and code that stops sessions must run outside the list lock, because
 * stopping takes the session lock.
 */
#include "engine/components/OrvSession.h"

#include <algorithm>
#include <memory>

#include "engine/components/OrvDataSet.h"
#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvMain.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvBaseSession.h"
#include "platform/data/DatabaseError.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

// --- TOrvSessionList ---

TOrvSessionList::~TOrvSessionList() { CloseAllSessions(); }

void TOrvSessionList::AddSession(TOrvSession* session) {
  std::lock_guard listLock(FListLock);
  // Judged before the push, so only a session added to an empty list gets the flag. StartSession
  // and StopSession use it to choose between running the whole engine and holding a handle of
  // their own.
  session->FDefault = FSessions.empty();
  FSessions.push_back(session);
}

void TOrvSessionList::RemoveSession(TOrvSession* session) {
  std::lock_guard listLock(FListLock);
  FSessions.erase(std::remove(FSessions.begin(), FSessions.end(), session), FSessions.end());
}

void TOrvSessionList::CloseAllSessions() {
  std::vector<TOrvSession*> sessions;
  {
    std::lock_guard listLock(FListLock);
    // Deleting a session calls RemoveSession, which changes FSessions, so the walk below needs its
    // own copy.
    sessions = FSessions;
  }
  // The default session stands first and so goes last: the others, as they stop, still read its
  // handle to make it current again. With {Default, A, B} the order is B, A, Default.
  for (auto it = sessions.rbegin(); it != sessions.rend(); ++it) delete *it;
}

int TOrvSessionList::Count() {
  std::lock_guard listLock(FListLock);
  return static_cast<int>(FSessions.size());
}

TOrvSession* TOrvSessionList::Sessions(int index) {
  std::lock_guard listLock(FListLock);
  return FSessions.at(index);
}

TOrvSession* TOrvSessionList::GetCurrentSession() {
  std::lock_guard listLock(FListLock);
  TOrvSessionComponentManager* current = GetCurrentSessionHandle();
  for (TOrvSession* session : FSessions) {
    // An inactive session has a null handle; without the first test it would match whenever no
    // handle is current.
    if (session->FHandle && session->FHandle == current) return session;
  }
  return nullptr;
}

void TOrvSessionList::SetCurrentSession(TOrvSession* session) {
  // GetHandle starts an inactive session, so this call can start the default session and the
  // engine as well.
  SetCurrentSessionHandle(session->GetHandle());
}

TOrvSession* TOrvSessionList::FindSession(const std::string& sessionName) {
  std::lock_guard listLock(FListLock);
  if (sessionName.empty()) return GetDefaultSession();
  for (TOrvSession* session : FSessions) {
    if (SameAsciiText(session->GetSessionName(), sessionName)) return session;
  }
  return nullptr;
}

TOrvSession& TOrvSessionList::GetSessionByName(const std::string& sessionName) {
  TOrvSession* session = FindSession(sessionName);
  if (!session) throw EOrvException(20002, "Invalid session name '%s'", {sessionName});
  return *session;
}

void TOrvSessionList::GetSessionNames(std::vector<std::string>& list) {
  std::lock_guard listLock(FListLock);
  list.clear();
  for (TOrvSession* session : FSessions) list.push_back(session->GetSessionName());
}

TOrvSession& TOrvSessionList::OpenSession(const std::string& sessionName) {
  TOrvSession* session = FindSession(sessionName);
  if (!session) {
    // The constructor already puts the session in the list. Until the name is accepted the
    // unique_ptr holds it, so a refused name deletes it and its destructor takes it out of the
    // list again.
    auto made = std::make_unique<TOrvSession>(nullptr);
    made->SetSessionName(sessionName);
    session = made.release();  // the list frees it at the end
  }
  session->SetActive(true);
  return *session;
}

int32_t TOrvSessionList::TakeSessionNumber() {
  std::lock_guard sessionLock(FSessionLock);
  auto free = std::find(FSessionNumbers.begin(), FSessionNumbers.end(), false);
  // Worked out before push_back, which may move the storage and void the iterator. Flags {true,
  // false, true} give 1 and reuse that slot; {true, true} give 2, the old size, and a new slot is
  // appended.
  const auto number = static_cast<int32_t>(free - FSessionNumbers.begin());
  if (free == FSessionNumbers.end()) {
    FSessionNumbers.push_back(true);
  } else {
    *free = true;
  }
  return number;
}

void TOrvSessionList::ReleaseSessionNumber(int32_t number) {
  std::lock_guard sessionLock(FSessionLock);
  // Ignores -1, the mark of a session without a number, and numbers that were never handed out.
  if (number >= 0 && static_cast<size_t>(number) < FSessionNumbers.size())
    FSessionNumbers[number] = false;
}

// --- TOrvSession: life ---

TOrvSession::TOrvSession(TComponent* owner) : TComponent(owner) {
  // Must come before AddSession: when it raises, the destructor does not run, and a session
  // already listed would stay there as a dangling pointer.
  CheckAutoSessionName(false);
  Sessions().AddSession(this);
}

TOrvSession::~TOrvSession() {
  try {
    SetActive(false);
  } catch (...) {
    // A destructor frees quietly; every database is closed or freed below all the same.
  }
  // The databases that stay (those not freed by the stop) must not keep this session.
  const std::vector<TOrvDatabase*> databases = FDatabases;
  // Walks the copy, so a database may leave FDatabases during its call without voiding the
  // iterators.
  for (auto it = databases.rbegin(); it != databases.rend(); ++it) (*it)->SessionDestroyed(this);
  FDatabases.clear();
  if (TOrvSessionList* list = SessionList()) {
    if (FAutoSessionName) list->ReleaseSessionNumber(FSessionNumber);
    list->RemoveSession(this);
  }
}

// --- Starting and stopping ---

void TOrvSession::SetActive(bool value) {
  if (value != GetActive()) SetSessionActive(value);
}

void TOrvSession::SetSessionActive(bool value) {
  std::lock_guard sessionLock(Sessions().SessionLock());
  // Tested again under the lock, since another thread may have started or stopped the session
  // while this one waited.
  if (value == GetActive()) return;
  if (value) {
    StartSession();
  } else {
    StopSession();
  }
}

void TOrvSession::StartSession() {
  // Runs before the name check and while the session is still inactive, so the handler may call
  // SetSessionName.
  if (FOnStartup) FOnStartup(*this);
  if (FSessionName.empty()) DatabaseError("Session name missing", this);
  TOrvSession* defaultSession = GetDefaultSession();
  // Takes the session lock a second time on this thread, which works because it is re-entrant. The
  // default session skips this step and so does not start itself again.
  if (!FDefault && defaultSession) defaultSession->SetActive(true);
  if (FDefault) {
    InitializeEngine();
    FHandle = CheckEngineInitialized();
  } else {
    FHandle = NewSessionHandle();
  }
}

void TOrvSession::StopSession() {
  SetCurrentSessionHandle(FHandle);
  // Freeing a temporary database takes it out of the list, so the walk goes by index from the end.
  for (auto i = static_cast<int>(FDatabases.size()) - 1; i >= 0; --i) {
    // One delete or close may take out more than one entry. With three databases, if the step at i
    // = 2 removes two, the size is 1: i = 1 is skipped and i = 0 is still visited.
    if (i >= static_cast<int>(FDatabases.size())) continue;
    TOrvDatabase* database = FDatabases[i];
    if (database->GetTemporary()) {
      delete database;
    } else {
      database->Close();
    }
  }
  if (FDefault) {
    FinalizeEngine();
  } else {
    DisposeSessionHandle(FHandle);
    TOrvSession* defaultSession = GetDefaultSession();
    SetCurrentSessionHandle(defaultSession ? defaultSession->FHandle : nullptr);
  }
  // Cleared last, so the session counts as active while its databases close, and a MakeCurrent
  // from there does not start it again.
  FHandle = nullptr;
}

TOrvSessionComponentManager* TOrvSession::GetHandle() {
  MakeCurrent();
  return FHandle;
}

void TOrvSession::MakeCurrent() {
  if (FHandle) {
    SetCurrentSessionHandle(FHandle);
  } else {
    SetActive(true);
  }
}

void TOrvSession::LockSession() {
  std::recursive_mutex& sessionLock = Sessions().SessionLock();
  sessionLock.lock();
  // Gives the lock back when MakeCurrent raises. After Dismiss the lock stays held beyond the
  // return, so each successful call needs one UnlockSession on the same thread.
  TScopeGuard unlock([&] { sessionLock.unlock(); });
  MakeCurrent();
  unlock.Dismiss();
}

void TOrvSession::UnlockSession() { Sessions().SessionLock().unlock(); }

void TOrvSession::CheckInactive() {
  if (GetActive()) DatabaseError("Cannot perform this operation on an active session", this);
}

// --- Names ---

void TOrvSession::SetSessionName(const std::string& value) {
  // The second flag lets MakeAutoSessionName through when the component is renamed while automatic
  // naming is already on.
  if (FAutoSessionName && !FUpdatingAutoSessionName)
    DatabaseError("Cannot modify SessionName while AutoSessionName is enabled", this);
  CheckInactive();
  // An empty name is not looked up: FindSession would answer the default session, and clearing
  // another session's name would be refused as a duplicate.
  if (!value.empty()) {
    TOrvSession* other = Sessions().FindSession(value);
    // Finding itself is allowed, so a session can change just the letter case of its name, "Work"
    // to "WORK".
    if (other && other != this) DatabaseErrorFmt("Duplicate session name '%s'", {value}, this);
  }
  FSessionName = value;
}

void TOrvSession::SetAutoSessionName(bool value) {
  if (value == FAutoSessionName) return;
  if (value) {
    CheckInactive();
    CheckAutoSessionName(true);
    FSessionNumber = -1;
    FSessionNumber = Sessions().TakeSessionNumber();
    // A duplicate name or a failing rename of the owner's components gives the number back.
    // FAutoSessionName is set only at the end, so it is still false then.
    TScopeGuard releaseNumber([this] {
      Sessions().ReleaseSessionNumber(FSessionNumber);
      FSessionNumber = -1;
    });
    MakeAutoSessionName();
    releaseNumber.Dismiss();
  } else if (FSessionNumber >= 0) {
    // Switching off frees the number for others but leaves the session name as it is.
    Sessions().ReleaseSessionNumber(FSessionNumber);
    FSessionNumber = -1;
  }
  FAutoSessionName = value;
}

void TOrvSession::SetName(const std::string& name) {
  TComponent::SetName(name);
  if (FAutoSessionName) MakeAutoSessionName();
}

void TOrvSession::MakeAutoSessionName() {
  FUpdatingAutoSessionName = true;
  try {
    // The suffix is one above the number: component name "Next" with number 1 gives "Next_2".
    SetSessionName(Format("%s_%d", {Name(), FSessionNumber + 1}));
  } catch (...) {
    FUpdatingAutoSessionName = false;
    throw;
  }
  FUpdatingAutoSessionName = false;
  SetOwnerSessionNames();
}

void TOrvSession::SetOwnerSessionNames() {
  if (!Owner()) return;
  // Databases and datasets both carry a session name.
  const auto rename = [this](auto* named) {
    if (named && !SameAsciiText(named->GetSessionName(), FSessionName))
      named->SetSessionName(FSessionName);
  };
  for (int i = 0; i < Owner()->ComponentCount(); ++i) {
    TComponent* component = Owner()->Components(i);
    rename(dynamic_cast<TOrvDataSet*>(component));
    rename(dynamic_cast<TOrvDatabase*>(component));
  }
}

TOrvSession* TOrvSession::AutoNamingSessionOf(TComponent* owner) {
  if (!owner) return nullptr;
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    auto* session = dynamic_cast<TOrvSession*>(owner->Components(i));
    if (session && session->GetAutoSessionName()) return session;
  }
  return nullptr;
}

void TOrvSession::CheckAutoSessionName(bool enabling) {
  if (!Owner()) return;
  for (int i = 0; i < Owner()->ComponentCount(); ++i) {
    auto* other = dynamic_cast<TOrvSession*>(Owner()->Components(i));
    if (!other || other == this) continue;
    if (enabling) {
      DatabaseError(
          "Cannot enable AutoSessionName property with more than one session on a form or "
          "data-module",
          this);
    }
    if (other->FAutoSessionName) {
      DatabaseErrorFmt(
          "Cannot add a session to the form or data-module while session '%s' has "
          "AutoSessionName enabled",
          {other->Name()}, this);
    }
  }
}

// --- Databases ---

void TOrvSession::AddDatabase(TOrvDatabase* database) {
  FDatabases.push_back(database);
  DBNotification(dbAdd, database);
}

void TOrvSession::RemoveDatabase(TOrvDatabase* database) {
  {
    // The lock ends with this block, so the dbRemove handler runs after this function has let go
    // of it.
    std::lock_guard sessionLock(Sessions().SessionLock());
    FDatabases.erase(std::remove(FDatabases.begin(), FDatabases.end(), database), FDatabases.end());
  }
  DBNotification(dbRemove, database);
}

void TOrvSession::DBNotification(TOrvDatabaseEvent event, TOrvDatabase* database) {
  if (FOnDBNotify) FOnDBNotify(event, database);
}

TOrvDatabase* TOrvSession::FindDatabase(const std::string& databaseName) {
  // Taking this lock also starts an inactive session, so even a search that finds nothing can have
  // that effect.
  TOrvSessionLock lock(*this);
  for (TOrvDatabase* database : FDatabases) {
    if ((!database->GetDatabaseName().empty() || database->GetTemporary()) &&
        SameAsciiText(database->GetDatabaseName(), databaseName))
      return database;
  }
  return nullptr;
}

TOrvDatabase* TOrvSession::DoFindDatabase(const std::string& databaseName,
                                          const TComponent* owner) {
  TOrvSessionLock lock(*this);
  if (owner) {
    for (TOrvDatabase* database : FDatabases) {
      if (database->Owner() == owner && database->GetHandleShared() &&
          SameAsciiText(database->GetDatabaseName(), databaseName))
        return database;
    }
  }
  return FindDatabase(databaseName);
}

TOrvBaseSession* TOrvSession::FindDatabaseHandle(const std::string& databaseName) {
  for (TOrvDatabase* database : FDatabases) {
    if (database->GetConnected() && database->GetHandleShared() &&
        SameAsciiText(database->GetDatabaseName(), databaseName))
      return database->GetHandle();
  }
  return nullptr;
}

TOrvDatabase& TOrvSession::DoOpenDatabase(const std::string& databaseName,
                                          const TComponent* owner) {
  TOrvSessionLock lock(*this);
  TOrvDatabase* database = DoFindDatabase(databaseName, owner);
  std::unique_ptr<TOrvDatabase> made;
  if (!database) {
    // Owned by this session; held here until it opened.
    made.reset(new TOrvDatabase(this));
    made->SetDatabaseName(databaseName);
    made->SetKeepConnection(FKeepConnections);
    made->SetTemporary(true);
    made->SetSilentMode(true);
    database = made.get();
  }
  // When this raises, made deletes a database created here, and the user count stays as it was.
  // For a database that was found, made is empty and the release does nothing.
  database->Open();
  made.release();
  ++database->FRefCount;
  return *database;
}

TOrvDatabase& TOrvSession::OpenDatabase(const std::string& databaseName) {
  return DoOpenDatabase(databaseName, nullptr);
}

void TOrvSession::CloseDatabase(TOrvDatabase* database) {
  if (database->FRefCount > 0) --database->FRefCount;
  // With two users the first call goes from 2 to 1 and ends here; the second reaches 0 and goes on
  // unless the connection is kept. FClosing and FDestroying stop a close or delete from being
  // started again from within itself.
  if (database->FRefCount != 0 || database->FKeepConnection || database->FClosing) return;
  if (!database->FTemporary) {
    database->Close();
  } else if (!database->FDestroying) {
    delete database;
  }
}

void TOrvSession::DropConnections() {
  for (auto i = static_cast<int>(FDatabases.size()) - 1; i >= 0; --i) {
    if (i >= static_cast<int>(FDatabases.size())) continue;
    TOrvDatabase* database = FDatabases[i];
    // FKeepConnection is not looked at: temporary databases that CloseDatabase left open at count
    // 0 are freed here.
    if (database->FTemporary && database->FRefCount == 0) delete database;
  }
}

void TOrvSession::GetDatabaseNames(std::vector<std::string>& list) {
  list.clear();
  // Databases without a name are listed too, as empty strings, which sort first.
  for (TOrvDatabase* database : FDatabases) list.push_back(database->GetDatabaseName());
  std::sort(list.begin(), list.end());
}

void TOrvSession::GetTableNames(const std::string& databaseName, std::vector<std::string>& list) {
  list.clear();
  if (databaseName.empty()) return;
  TOrvDatabase& database = OpenDatabase(databaseName);
  // Lowers the user count even when reading the tables raises. A temporary database made by this
  // call goes here too, unless the session keeps connections.
  TScopeGuard close([&] { CloseDatabase(&database); });
  database.GetTablesList(list);
}

}  // namespace orv
