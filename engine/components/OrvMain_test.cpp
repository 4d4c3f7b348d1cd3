// The process-wide state of the database components: what initialisation makes, the engine's
// session handle, and a finalisation that frees everything with databases still open. Each runs
// in a forked child, which ends the test program's own state first and starts its own.
#include "engine/components/OrvMain.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvSession.h"
#include "engine/storage/OrvDatabaseData.h"
#include "engine/storage/OrvDatabaseDataList.h"
#include "testing/ChildProcess.h"
#include "testing/LeakGuard.h"
#include "testing/RaisedErrors.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

using testing::NativeErrorOf;

// A check inside the child: a failed one names itself and ends the child with status 1.
void Require(bool condition, const char* what) {
  if (condition) return;
  std::fprintf(stderr, "child check failed: %s\n", what);
  throw std::runtime_error(what);
}

void ExpectInFreshChild(const std::function<void()>& body) {
  testing::TChildProcess child([&](testing::TChildProcess&) {
    FinalizeOrvMain();
    body();
  });
  EXPECT_EQ(child.Wait(), 0);
}

std::vector<std::string> DatabaseDataNames() {
  TOrvDatabaseDataListLock listLock;
  std::vector<std::string> names;
  for (const TOrvDatabaseData* item : DatabaseDataList().GetItems())
    names.push_back(item->GetDatabaseName());
  return names;
}

TEST(OrvMain, InitialisationMakesTheBuiltInDatabasesAndTheDefaultSession) {
  ExpectInFreshChild([] {
    Require(SessionList() == nullptr && GetDefaultSession() == nullptr, "state ended");
    Require(DatabaseDataNames().empty(), "no database data after the end");
    Require(NativeErrorOf([] { Sessions(); }) == 20007, "no session list outside the state");
    InitializeOrvMain();
    Require(DatabaseDataNames() == std::vector<std::string>{"MEMORY", "TEMP"}, "MEMORY, TEMP");
    Require(Sessions().Count() == 1, "one session");
    TOrvSession* defaultSession = Sessions().Sessions(0);
    Require(defaultSession == GetDefaultSession() && defaultSession->IsDefault(), "default");
    Require(defaultSession->GetSessionName() == "Default", "named Default");
    Require(!defaultSession->GetActive() && !EngineInitialized(), "the mark is clear");
    Require(NativeErrorOf([] { CheckEngineInitialized(); }) == 20007, "20007 before the start");
    FinalizeOrvMain();
  });
}

// AddressSanitizer ends the child on a second free of the handle.
TEST(OrvMain, TheEngineHandleIsMadeOnceAndFreedOnce) {
  ExpectInFreshChild([] {
    InitializeOrvMain();
    InitializeEngine();
    TOrvSessionComponentManager* handle = CheckEngineInitialized();
    InitializeEngine();
    Require(CheckEngineInitialized() == handle && GetCurrentSessionHandle() == handle, "one");
    FinalizeEngine();
    FinalizeEngine();
    Require(!EngineInitialized() && GetCurrentSessionHandle() == nullptr, "freed");
    FinalizeOrvMain();
  });
}

// The end frees every session, the last one first, each closing its databases and freeing its
// temporary ones; a database its creator still holds is left unbound and closed, and can be freed
// afterwards without touching what the end freed.
TEST(OrvMain, FinalisationFreesEverythingLastSessionFirst) {
  ExpectInFreshChild([] {
    testing::TScratchFolder folder;
    const testing::TLeakGuard memory;
    InitializeOrvMain();
    std::vector<std::string> events;
    auto record = [&events](const char* session) {
      return [&events, session](TOrvDatabaseEvent event, TOrvDatabase* database) {
        static const char* const names[] = {"open", "close", "add", "remove"};
        events.push_back(std::string(session) + " " + names[event] + " " +
                         database->GetDatabaseName());
      };
    };
    auto* database = new TOrvDatabase(nullptr);
    database->SetDatabaseName("DB");
    database->SetDatabaseFileName(folder.File("db.orv"));
    database->CreateDatabase();
    database->Open();
    auto* second = new TOrvSession(nullptr);
    second->SetSessionName("Second");
    second->OpenDatabase("MEMORY");
    GetDefaultSession()->SetOnDBNotify(record("Default"));
    second->SetOnDBNotify(record("Second"));

    FinalizeOrvMain();
    Require(events == std::vector<std::string>{"Second close MEMORY", "Second remove MEMORY",
                                               "Default close DB"},
            "the second session's databases go first");
    Require(!database->GetConnected() && database->GetSession() == nullptr, "unbound, closed");
    Require(DatabaseDataNames().empty(), "every database data freed");
    delete database;
    Require(memory.Leaked() == 0, "the engine memory total is back at its start");
  });
}

TEST(OrvMain, AProgramEndingWithExitWhileADatabaseIsOpenEndsCleanly) {
  testing::TScratchFolder folder;
  const std::string file = folder.File("db.orv");
  testing::TChildProcess child([&](testing::TChildProcess&) {
    FinalizeOrvMain();
    InitializeOrvMain();
    auto* database = new TOrvDatabase(nullptr);
    database->SetDatabaseName("DB");
    database->SetDatabaseFileName(file);
    database->CreateDatabase();
    database->Open();
    std::exit(0);  // as a GUI library does when its display goes away
  });
  EXPECT_EQ(child.Wait(), 0);
}

}  // namespace
}  // namespace orv
