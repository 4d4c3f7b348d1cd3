// The process-wide state of the database components: the session list with its default session
// "Default", the engine-initialised mark and the current session handle. The engine's databases
// (the database data list with MEMORY and TEMP, the services the storage engine is given) are
// started and ended with it (OrvEngineDatabases.h).
//
// The state exists between InitializeOrvMain (program start-up; the test programs' main, before
// any test runs) and FinalizeOrvMain (program end); nothing rests on the order of static
// initialisation. The mark and the current handle are written under the session lock
// (TOrvSessionList::SessionLock) or during initialisation and finalisation.
#pragma once

namespace orv {

class TOrvSession;
class TOrvSessionComponentManager;
class TOrvSessionList;

// Starts the engine's databases, then makes the session list and the default session (inactive,
// named "Default"). Nothing when the state exists.
void InitializeOrvMain();
// Frees the session list, which stops and frees every session, last one first (each closes its
// databases and frees its temporary ones), then every database data object of the process.
// Sessions and databases whose creators still hold them are freed or unbound here: a session
// without an owner is freed by the list; a database outlives its session unbound. Nothing when the
// state does not exist.
void FinalizeOrvMain();

// The session list, nil outside the state's life.
TOrvSessionList* SessionList();
// The session list; 20007 "Database Engine is not initialized" outside the state's life.
TOrvSessionList& Sessions();
// The default session; nil outside the state's life.
TOrvSession* GetDefaultSession();

// The session handles, the identities the engine tells sessions apart by. They are used by the
// session component only.
//
// When the mark is clear: sets it, and makes the engine's handle (the default session's) the
// current one. Otherwise nothing.
void InitializeEngine();
// When the mark is set: clears it and frees the engine's handle (the current handle, when it was
// that one, becomes nil). Otherwise nothing.
void FinalizeEngine();
// Whether the mark is set (the default session is active).
bool EngineInitialized();
// The current handle while the mark is set; otherwise 20007 "Database Engine is not initialized".
TOrvSessionComponentManager* CheckEngineInitialized();
TOrvSessionComponentManager* GetCurrentSessionHandle();
void SetCurrentSessionHandle(TOrvSessionComponentManager* handle);
// A new handle for a session other than the default one; the caller frees it with
// DisposeSessionHandle, which takes nil as well.
TOrvSessionComponentManager* NewSessionHandle();
void DisposeSessionHandle(TOrvSessionComponentManager* handle);

}  // namespace orv
