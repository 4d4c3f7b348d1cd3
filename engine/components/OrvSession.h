// Sessions. A TOrvSession groups database components: every TOrvDatabase belongs to one session,
// and datasets and SQL find their database by name through it. A session is active while it holds
// a session handle, the identity the engine tells sessions apart by. The process-wide
// TOrvSessionList (OrvMain.h) holds every session; its first one is the default session "Default",
// to which every database without a session name belongs. Starting any session starts the default
// one too.
//
// Locks: the list guards its entries with its own lock; the one session lock of the process
// (re-entrant) serialises starting and stopping sessions, the sessions' database lists and
// searches, opening databases by name and the whole of a database's open and creation. The session
// lock is always taken before the database data list's lock, and never inside the list's own lock.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/data/Component.h"

namespace orv {

class TOrvBaseSession;
class TOrvDatabase;
class TOrvSession;
class TOrvSessionComponentManager;

enum TOrvDatabaseEvent : uint8_t { dbOpen, dbClose, dbAdd, dbRemove };

using TOrvDatabaseNotifyEvent = std::function<void(TOrvDatabaseEvent event, TOrvDatabase* database)>;
using TOrvSessionNotifyEvent = std::function<void(TOrvSession& sender)>;

class TOrvSessionList {
public:
  TOrvSessionList() = default;
  // Frees every session (CloseAllSessions).
  ~TOrvSessionList();
  TOrvSessionList(const TOrvSessionList&) = delete;
  TOrvSessionList& operator=(const TOrvSessionList&) = delete;

  // Called by the session's constructor and destructor. The first session ever added is the
  // default one.
  void AddSession(TOrvSession* session);
  void RemoveSession(TOrvSession* session);
  // Stops and frees every session, last one first. The list is copied under its lock and the
  // sessions stop outside it, so a stopping session may take the session lock.
  void CloseAllSessions();

  int Count();
  TOrvSession* Sessions(int index);
  // The first session whose handle is the current one; nil when none.
  TOrvSession* GetCurrentSession();
  // Makes the session's handle the current one.
  void SetCurrentSession(TOrvSession* session);
  // An empty name: the default session; else the first session of that name (ASCII letter case
  // ignored); nil when none.
  TOrvSession* FindSession(const std::string& sessionName);
  // As FindSession; an unknown name raises 20002 "Invalid session name '%s'".
  TOrvSession& GetSessionByName(const std::string& sessionName);
  // Every session's name, in list order.
  void GetSessionNames(std::vector<std::string>& list);
  // The session of that name, else a new one without owner (freed by the list at the end), made
  // active.
  TOrvSession& OpenSession(const std::string& sessionName);

  std::recursive_mutex& SessionLock() { return FSessionLock; }
  // Under the session lock: the lowest free number of an automatic session name, taken; and one
  // given back.
  int32_t TakeSessionNumber();
  void ReleaseSessionNumber(int32_t number);

private:
  std::recursive_mutex FListLock;
  std::vector<TOrvSession*> FSessions;  // in order of creation; not owned
  std::vector<bool> FSessionNumbers;  // taken numbers of automatic session names
  std::recursive_mutex FSessionLock;
};

// A session component. Without an owner it belongs to the session list, which frees it at the end
// unless its creator frees it first; with one, its owner frees it.
class TOrvSession : public TComponent {
public:
  // Refuses ("Cannot add a session ...") an owner that holds a session with AutoSessionName;
  // joins the session list, inactive.
  explicit TOrvSession(TComponent* owner);
  // Stops, unbinds its databases (they belong to the default session afterwards, or to none when
  // this is the default session), leaves the list.
  ~TOrvSession() override;

  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  // Active: the session holds a handle. Starting calls OnStartup, refuses an empty name ("Session
  // name missing") and starts the default session first. Stopping frees the temporary databases
  // and closes the others.
  bool GetActive() const { return FHandle != nullptr; }
  void SetActive(bool value);
  // Makes the session current (starting it when inactive) and answers its handle.
  TOrvSessionComponentManager* GetHandle();
  void MakeCurrent();
  // Enters the session lock, then MakeCurrent; leaves it again when that fails.
  void LockSession();
  void UnlockSession();

  const std::string& GetSessionName() const { return FSessionName; }
  // Refused with AutoSessionName ("Cannot modify SessionName while AutoSessionName is enabled"),
  // while active ("Cannot perform this operation on an active session"), and for a name another
  // session has ("Duplicate session name '%s'").
  void SetSessionName(const std::string& value);
  bool GetAutoSessionName() const { return FAutoSessionName; }
  // On: the session is named after its component name and a free number ("Name_1", ...), and
  // every database of its owner joins it. Refused while active and when the owner holds another
  // session.
  void SetAutoSessionName(bool value);
  void SetName(const std::string& name) override;
  bool GetKeepConnections() const { return FKeepConnections; }
  void SetKeepConnections(bool value) { FKeepConnections = value; }
  bool IsDefault() const { return FDefault; }
  int32_t GetSessionNumber() const { return FSessionNumber; }

  void SetOnStartup(TOrvSessionNotifyEvent handler) { FOnStartup = std::move(handler); }
  void SetOnDBNotify(TOrvDatabaseNotifyEvent handler) { FOnDBNotify = std::move(handler); }

  // The session among the owner's components that names itself automatically; nil when none.
  // A database or dataset made on such an owner belongs to it.
  static TOrvSession* AutoNamingSessionOf(TComponent* owner);

  // The session's databases, in order of joining.
  int GetDatabaseCount() const { return static_cast<int>(FDatabases.size()); }
  TOrvDatabase* GetDatabases(int index) const { return FDatabases.at(index); }
  // Called by the database component as it joins and leaves (dbAdd, dbRemove).
  void AddDatabase(TOrvDatabase* database);
  void RemoveDatabase(TOrvDatabase* database);
  void DBNotification(TOrvDatabaseEvent event, TOrvDatabase* database);

  // Under the session lock: the first database of that name (ASCII letter case ignored); a
  // database without a name counts only when temporary. Nil when none.
  TOrvDatabase* FindDatabase(const std::string& databaseName);
  // With an owner: first its shared database of that name; else FindDatabase.
  TOrvDatabase* DoFindDatabase(const std::string& databaseName, const TComponent* owner);
  // The engine session of the first connected, shared database of that name; nil when none.
  TOrvBaseSession* FindDatabaseHandle(const std::string& databaseName);
  // The database found by name, else a new temporary one (silent, owned by this session); opened,
  // its user count raised. A database made by the call is freed again when it cannot open.
  TOrvDatabase& DoOpenDatabase(const std::string& databaseName, const TComponent* owner);
  TOrvDatabase& OpenDatabase(const std::string& databaseName);
  // Lowers the user count; at 0 without KeepConnection a temporary database is freed, another one
  // closed.
  void CloseDatabase(TOrvDatabase* database);
  // Frees the temporary databases that no one uses.
  void DropConnections();
  // The names of the databases, sorted.
  void GetDatabaseNames(std::vector<std::string>& list);
  // The tables of the named database (opened for the call); empty for an empty name.
  void GetTableNames(const std::string& databaseName, std::vector<std::string>& list);

private:
  friend class TOrvSessionList;

  void SetSessionActive(bool value);
  void StartSession();
  void StopSession();
  // Refuses while active ("Cannot perform this operation on an active session").
  void CheckInactive();
  // Refuses a session beside one of the owner's other sessions: any other when enabling the
  // automatic name, else one that has it.
  void CheckAutoSessionName(bool enabling);
  void MakeAutoSessionName();
  void SetOwnerSessionNames();

  TOrvSessionComponentManager* FHandle = nullptr;  // the engine's for the default, else owned
  std::vector<TOrvDatabase*> FDatabases;  // not owned
  bool FKeepConnections = true;
  bool FDefault = false;
  bool FAutoSessionName = false;
  bool FUpdatingAutoSessionName = false;
  std::string FSessionName;
  int32_t FSessionNumber = -1;
  TOrvDatabaseNotifyEvent FOnDBNotify;
  TOrvSessionNotifyEvent FOnStartup;
};

// Holds a session's LockSession for a scope.
class TOrvSessionLock {
public:
  explicit TOrvSessionLock(TOrvSession& session) : FSession(session) { FSession.LockSession(); }
  ~TOrvSessionLock() { FSession.UnlockSession(); }
  TOrvSessionLock(const TOrvSessionLock&) = delete;
  TOrvSessionLock& operator=(const TOrvSessionLock&) = delete;

private:
  TOrvSession& FSession;
};

}  // namespace orv
