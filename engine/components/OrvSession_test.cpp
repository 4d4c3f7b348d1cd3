// Sessions: finding them by name, starting and stopping them with the default session, automatic
// names, and the databases a session opens by name on the built-in MEMORY database.
#include "engine/components/OrvSession.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvMain.h"
#include "engine/foundations/OrvExcept.h"
#include "testing/ErrorText.h"
#include "testing/RaisedErrors.h"
#include "testing/ScopedEngineDatabases.h"

namespace orv {
namespace {

using testing::MessageOf;

class Session : public ::testing::Test {
protected:
  // The default session outlives each test and is started by work on any other, so it is closed
  // here for the next test to find it inactive. This body runs before the FDatabases member is
  // destroyed, so the session stops first.
  ~Session() override { Default().Close(); }

  static TOrvSession& Default() { return *GetDefaultSession(); }
  // A session without an owner, named.
  static std::unique_ptr<TOrvSession> NewSession(const std::string& name) {
    auto session = std::make_unique<TOrvSession>(nullptr);
    session->SetSessionName(name);
    return session;
  }

  testing::TScopedEngineDatabases FDatabases;
};

TEST_F(Session, FindsSessionsByNameWithoutRegardToCase) {
  auto second = NewSession("Second");
  EXPECT_EQ(Sessions().FindSession(""), &Default());
  EXPECT_EQ(&Sessions().GetSessionByName(""), &Default());
  EXPECT_EQ(Sessions().FindSession("DEFAULT"), &Default());
  EXPECT_EQ(Sessions().FindSession("second"), second.get());
  EXPECT_EQ(Sessions().FindSession("Third"), nullptr);
  const EOrvException error = testing::Raised([] { Sessions().GetSessionByName("Third"); });
  EXPECT_EQ(error.NativeError, 20002);
  EXPECT_EQ(error.Message, "Invalid session name 'Third' - Native error: 20002");
  std::vector<std::string> names;
  Sessions().GetSessionNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"Default", "Second"}));
}

// Each misuse of a session, with its exact text.
TEST_F(Session, RefusesMisuseWithItsText) {
  // One form serves every case, so each lambda must free the sessions it puts there, also when it
  // raises.
  TComponent form(nullptr);
  form.SetName("Form1");
  struct Case {
    const char* name;
    std::function<void()> misuse;
    const char* message;
  };
  const Case cases[] = {
      {"another session takes the default's name",
       [] { NewSession("default"); }, "Duplicate session name 'default'"},
      {"a session starts without a name",
       [] { TOrvSession(nullptr).Open(); }, "Session name missing"},
      {"an active session is renamed",
       [] {
         // Only the session name is set, not the component name, so the expected text has no
         // "Name: " in front. The cases that call SetName on the failing session expect that
         // prefix.
         auto session = NewSession("Active");
         session->Open();
         session->SetSessionName("Other");
       },
       "Cannot perform this operation on an active session"},
      {"a session named automatically is renamed",
       [&form] {
         auto* session = new TOrvSession(&form);
         session->SetName("Session1");
         session->SetAutoSessionName(true);
         // The form owns the session, but this pointer deletes it earlier, as the error unwinds.
         // Otherwise it would stay on the form and disturb the next case.
         std::unique_ptr<TOrvSession> owned(session);
         session->SetSessionName("Other");
       },
       "Session1: Cannot modify SessionName while AutoSessionName is enabled"},
      {"a second session on a form turns automatic names on",
       [&form] {
         // Both sessions may join the form because neither names itself yet; the refusal comes
         // only when the second turns automatic names on.
         std::unique_ptr<TOrvSession> first(new TOrvSession(&form));
         std::unique_ptr<TOrvSession> second(new TOrvSession(&form));
         second->SetName("Session2");
         second->SetAutoSessionName(true);
       },
       "Session2: Cannot enable AutoSessionName property with more than one session on a form "
       "or data-module"},
      {"a session joins a form whose session names itself",
       [&form] {
         std::unique_ptr<TOrvSession> first(new TOrvSession(&form));
         first->SetName("Session1");
         first->SetAutoSessionName(true);
         // The constructor raises, so this session never enters the list, and unwinding frees only
         // the first one.
         std::unique_ptr<TOrvSession> second(new TOrvSession(&form));
       },
       "Cannot add a session to the form or data-module while session 'Session1' has "
       "AutoSessionName enabled"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(MessageOf(c.misuse), c.message);
    EXPECT_EQ(form.ComponentCount(), 0);
    // Only the default session may be left; a refused session that had stayed in the list would be
    // counted here.
    EXPECT_EQ(Sessions().Count(), 1);
  }
}

TEST_F(Session, OnStartupMayNameTheSession) {
  TOrvSession session(nullptr);
  // The session has no name until this handler runs, and would otherwise be refused with "Session
  // name missing".
  session.SetOnStartup([](TOrvSession& sender) { sender.SetSessionName("Named"); });
  session.Open();
  EXPECT_TRUE(session.GetActive());
  EXPECT_EQ(session.GetSessionName(), "Named");
}

// Starting any session starts the default one; stopping another makes the default's handle the
// current one again.
TEST_F(Session, TheDefaultSessionStartsFirstAndIsCurrentAgainAfterAnother) {
  auto second = NewSession("Second");
  EXPECT_FALSE(Default().GetActive());
  second->Open();
  EXPECT_TRUE(Default().GetActive());
  EXPECT_TRUE(EngineInitialized());
  // GetHandle makes its session current, and the two arguments may be evaluated in either order,
  // so the next step sets the current session explicitly.
  EXPECT_NE(second->GetHandle(), Default().GetHandle());
  Sessions().SetCurrentSession(second.get());
  EXPECT_EQ(Sessions().GetCurrentSession(), second.get());
  second->Close();
  EXPECT_EQ(Sessions().GetCurrentSession(), &Default());
  Default().Close();
  EXPECT_FALSE(EngineInitialized());
  // With no current handle, the inactive sessions and their null handles must not count as a
  // match.
  EXPECT_EQ(Sessions().GetCurrentSession(), nullptr);
}

// Automatic names take the lowest free number: with 0 and 2 taken the next session gets 1.
TEST_F(Session, AutomaticNamesTakeTheLowestFreeNumber) {
  // Each session needs a form of its own, because a session that names itself allows no other
  // beside it. Numbers 0, 1 and 2 give "Session0_1", "Session1_2" and "Session2_3".
  TComponent forms[3] = {TComponent(nullptr), TComponent(nullptr), TComponent(nullptr)};
  std::vector<TOrvSession*> sessions;
  for (int i = 0; i < 3; ++i) {
    auto* session = new TOrvSession(&forms[i]);
    session->SetName("Session" + std::to_string(i));
    session->SetAutoSessionName(true);
    sessions.push_back(session);
  }
  EXPECT_EQ(sessions[2]->GetSessionName(), "Session2_3");
  // Gives number 1 back, leaving the flags {true, false, true}, so the next search stops at index
  // 1.
  sessions[1]->SetAutoSessionName(false);
  TComponent form(nullptr);
  auto* next = new TOrvSession(&form);
  next->SetName("Next");
  // Made before automatic naming is on, so it joins the session through SetOwnerSessionNames and
  // not at its creation.
  auto* database = new TOrvDatabase(&form);
  next->SetAutoSessionName(true);
  EXPECT_EQ(next->GetSessionNumber(), 1);
  EXPECT_EQ(next->GetSessionName(), "Next_2");
  // The databases of the form join the session that names itself.
  EXPECT_EQ(database->GetSessionName(), "Next_2");
  EXPECT_EQ(database->GetSession(), next);
  // Keeps number 1 and builds the name anew, which is allowed because the session is not active.
  next->SetName("Renamed");
  EXPECT_EQ(next->GetSessionName(), "Renamed_2");
  EXPECT_EQ(database->GetSessionName(), "Renamed_2");
}

// A database opened by name is a temporary database on MEMORY with one user; it stays while the
// session keeps connections, and goes at once when it does not.
TEST_F(Session, DatabasesOpenedByNameOnMemory) {
  auto session = NewSession("Work");
  for (const bool keep : {true, false}) {
    SCOPED_TRACE(keep);
    // A database copies this setting when OpenDatabase creates it, so each round must begin
    // without one left from the round before.
    session->SetKeepConnections(keep);
    TOrvDatabase& memory = session->OpenDatabase("MEMORY");
    EXPECT_TRUE(memory.GetTemporary());
    EXPECT_TRUE(memory.GetSilentMode());
    EXPECT_TRUE(memory.GetConnected());
    EXPECT_EQ(memory.GetKeepConnection(), keep);
    // The other letter case finds the same database, so the user count goes to 2 and no second
    // database appears.
    EXPECT_EQ(&session->OpenDatabase("memory"), &memory);
    EXPECT_EQ(memory.GetRefCount(), 2);
    EXPECT_EQ(session->GetDatabaseCount(), 1);
    session->CloseDatabase(&memory);
    // The count goes from 2 to 1 to 0. Without kept connections this call deletes the database and
    // the reference dangles, so memory is read below only when keep is true.
    session->CloseDatabase(&memory);
    if (keep) {
      EXPECT_EQ(memory.GetRefCount(), 0);
      EXPECT_TRUE(memory.GetConnected());
      session->DropConnections();
    }
    EXPECT_EQ(session->GetDatabaseCount(), 0);
  }
}

// A session that goes leaves the databases its creator still holds to the default session.
TEST_F(Session, DatabasesOutliveTheirSession) {
  auto session = NewSession("Work");
  auto database = std::make_unique<TOrvDatabase>(nullptr);
  // Binds to "Work" in spite of the letter case.
  database->SetSessionName("work");
  database->SetDatabaseName("Kept");
  ASSERT_EQ(database->GetSession(), session.get());
  // The session does not own this database, so its destructor hands it over through
  // SessionDestroyed instead of deleting it.
  session.reset();
  EXPECT_EQ(database->GetSession(), &Default());
  EXPECT_EQ(database->GetSessionName(), "");
  // The search starts the default session; the fixture closes it again.
  EXPECT_EQ(Default().FindDatabase("Kept"), database.get());
  database.reset();
  EXPECT_EQ(Default().GetDatabaseCount(), 0);
}

TEST_F(Session, ListsDatabaseAndTableNames) {
  auto session = NewSession("Work");
  auto* named = new TOrvDatabase(session.get());  // the session frees it
  named->SetDatabaseName("Zeta");
  session->OpenDatabase("MEMORY");
  std::vector<std::string> names;
  session->GetDatabaseNames(names);
  // Zeta joined first and was never opened: the list is sorted by name and does not depend on a
  // connection.
  EXPECT_EQ(names, (std::vector<std::string>{"MEMORY", "Zeta"}));
  // The old entry shows that the list is cleared before it is filled.
  std::vector<std::string> tables{"left over"};
  session->GetTableNames("MEMORY", tables);
  EXPECT_TRUE(tables.empty());
  // An empty name returns before any database is opened.
  session->GetTableNames("", tables);
  EXPECT_TRUE(tables.empty());
}

}  // namespace
}  // namespace orv
