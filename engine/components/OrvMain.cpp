#include "engine/components/OrvMain.h"

#include <memory>

#include "engine/components/OrvEngineDatabases.h"
#include "engine/components/OrvSession.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvBaseSession.h"

namespace orv {

namespace {

struct TOrvMainState {
  std::unique_ptr<TOrvSessionList> SessionList;
  TOrvSession* DefaultSession = nullptr;  // freed by the list
  bool EngineInitialized = false;
  std::unique_ptr<TOrvSessionComponentManager> EngineHandle;  // while the mark is set
  TOrvSessionComponentManager* CurrentSessionHandle = nullptr;
};

std::unique_ptr<TOrvMainState> state;

// A program that ends with exit() while the components are up (a GUI library does when its
// display goes away) has them ended in order here, before `state` itself goes, rather than member
// by member while their sessions still reach the rest.
struct TOrvMainStateEnd {
  ~TOrvMainStateEnd() { FinalizeOrvMain(); }
} stateEnd;

[[noreturn]] void RaiseNotInitialized() {
  throw EOrvException(20007, "Database Engine is not initialized");
}

}  // namespace

void InitializeOrvMain() {
  if (state) return;
  InitializeEngineDatabases();
  state = std::make_unique<TOrvMainState>();
  state->SessionList = std::make_unique<TOrvSessionList>();
  // The first session of the list is the default one.
  state->DefaultSession = new TOrvSession(nullptr);
  state->DefaultSession->SetSessionName("Default");
}

void FinalizeOrvMain() {
  if (!state) return;
  // The sessions go while the list (and its session lock) still serves them.
  state->SessionList->CloseAllSessions();
  state->SessionList.reset();
  state->DefaultSession = nullptr;
  FinalizeEngineDatabases();
  state.reset();
}

TOrvSessionList* SessionList() { return state ? state->SessionList.get() : nullptr; }

TOrvSessionList& Sessions() {
  if (!state || !state->SessionList) RaiseNotInitialized();
  return *state->SessionList;
}

TOrvSession* GetDefaultSession() { return state ? state->DefaultSession : nullptr; }

void InitializeEngine() {
  if (!state) RaiseNotInitialized();
  if (state->EngineInitialized) return;
  state->EngineInitialized = true;
  state->EngineHandle = std::make_unique<TOrvSessionComponentManager>();
  state->CurrentSessionHandle = state->EngineHandle.get();
}

void FinalizeEngine() {
  if (!state || !state->EngineInitialized) return;
  state->EngineInitialized = false;
  if (state->CurrentSessionHandle == state->EngineHandle.get())
    state->CurrentSessionHandle = nullptr;
  state->EngineHandle.reset();
}

bool EngineInitialized() { return state && state->EngineInitialized; }

TOrvSessionComponentManager* CheckEngineInitialized() {
  if (!EngineInitialized()) RaiseNotInitialized();
  return state->CurrentSessionHandle;
}

TOrvSessionComponentManager* GetCurrentSessionHandle() {
  return state ? state->CurrentSessionHandle : nullptr;
}

void SetCurrentSessionHandle(TOrvSessionComponentManager* handle) {
  if (!state) RaiseNotInitialized();
  state->CurrentSessionHandle = handle;
}

TOrvSessionComponentManager* NewSessionHandle() { return new TOrvSessionComponentManager(); }

void DisposeSessionHandle(TOrvSessionComponentManager* handle) { delete handle; }

}  // namespace orv
