// Opening a database: the password of an encrypted file (handler, dialog, silent mode, the one
// conversion to the engine's text), and the repair of a file that was not closed cleanly or is of
// an old format, on copies of a file whose header bytes are set by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/components/OrvDatabase.h"
#include "testing/DatabaseComponents.h"
#include "testing/ErrorText.h"
#include "testing/FileBytes.h"
#include "testing/RaisedErrors.h"
#include "testing/ScriptedEngineUi.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::TEngineUiCall;
using testing::TEngineUiRecord;

class DatabaseOpen : public testing::TDatabaseComponentTest {
protected:
  void CreateEncrypted(const std::string& password) {
    auto creator = NewDatabase(File());
    creator->SetPassword(password);
    creator->CreateDatabase();
  }
  testing::TScriptedEngineUi FUi;
};

TEST_F(DatabaseOpen, SilentModeTriesTheWrongPasswordOnce) {
  CreateEncrypted("right");
  auto database = NewDatabase(File());
  database->SetPassword("wrong");
  database->SetSilentMode(true);
  EXPECT_EQ(NativeErrorOf([&] { database->Open(); }), 30445);
  EXPECT_FALSE(database->GetConnected());
  EXPECT_TRUE(FUi.Calls().empty());
}

TEST_F(DatabaseOpen, TheHandlerIsAskedUntilItGivesTheRightPassword) {
  CreateEncrypted("right");
  auto database = NewDatabase(File());
  int calls = 0;
  database->SetOnPassword([&calls](TOrvDatabase& sender, bool& continueOpen) {
    EXPECT_FALSE(continueOpen);
    ++calls;
    sender.SetPassword(calls == 3 ? "right" : "wrong " + std::to_string(calls));
    continueOpen = true;
  });
  database->Open();
  EXPECT_TRUE(database->GetConnected());
  EXPECT_EQ(calls, 3);
  EXPECT_TRUE(FUi.Calls().empty());
}

// Without a handler the engine UI asks, with an empty name; Cancel gives up, OK tries the text.
TEST_F(DatabaseOpen, TheDialogAsksWithoutAHandler) {
  CreateEncrypted("right");
  auto database = NewDatabase(File());
  FUi.CancelPassword();
  EXPECT_EQ(NativeErrorOf([&] { database->Open(); }), 30445);
  FUi.AnswerPassword("still wrong");
  FUi.AnswerPassword("right");
  database->Open();
  EXPECT_TRUE(database->GetConnected());
  EXPECT_EQ(database->GetPassword(), "right");
  EXPECT_EQ(FUi.Calls(), std::vector<TEngineUiRecord>(3, {TEngineUiCall::AskPassword, ""}));
}

TEST(DatabaseOpenHeadless, TheHeadlessUiGivesNoPassword) {
  testing::TScopedEngineDatabases databases;
  testing::TScratchFolder folder;
  auto creator = std::make_unique<TOrvDatabase>(nullptr);
  creator->SetDatabaseName("DB");
  creator->SetDatabaseFileName(folder.File("db.orv"));
  creator->SetPassword("right");
  creator->CreateDatabase();
  creator->SetPassword("");
  EXPECT_EQ(NativeErrorOf([&] { creator->Open(); }), 30445);
  GetDefaultSession()->Close();
}

TEST_F(DatabaseOpen, AnotherPasswordOnAnOpenFileIsRefused) {
  CreateEncrypted("right");
  auto first = NewDatabase(File());
  first->SetPassword("right");
  first->Open();
  auto second = NewDatabase(File(), "Second");
  second->SetPassword("other");
  second->SetSilentMode(true);
  EXPECT_EQ(NativeErrorOf([&] { second->Open(); }), 20298);
  EXPECT_TRUE(first->GetConnected());
}

// A password reaches the engine as Windows-1252: its characters keep their bytes, and one that
// the code page lacks is refused rather than taken as another ("ș" is not "s").
TEST_F(DatabaseOpen, PasswordsMustFitTheEnginesCodePage) {
  CreateEncrypted("pàss€");
  auto database = NewDatabase(File());
  database->SetPassword("pàss€");
  database->Open();
  EXPECT_TRUE(database->GetConnected());
  database->Close();
  database->SetPassword("paș");
  database->SetSilentMode(true);
  const std::string message = testing::MessageOf([&] { database->Open(); });
  EXPECT_EQ(NativeErrorOf([&] { database->Open(); }), 20500);
  EXPECT_EQ(message.find("ș"), std::string::npos);
  auto creator = NewDatabase(File("other.orv"), "Other");
  creator->SetPassword("ș");
  EXPECT_EQ(NativeErrorOf([&] { creator->CreateDatabase(); }), 20500);
  EXPECT_FALSE(creator->Exists());
}

// --- Repair ---

// Stands in for the repair the maintenance operations give: counts its runs, notes whether the
// open's prompts were turned off, and answers a log or fails.
class TRepairingDatabase : public TOrvDatabase {
public:
  using TOrvDatabase::TOrvDatabase;
  std::string RepairDatabase() override {
    ++Runs;
    PromptsOffDuringRepair = GetNoRequestAutoRepair();
    if (Fail) throw std::runtime_error("the table pages are unreadable");
    return Log;
  }
  int Runs = 0;
  bool PromptsOffDuringRepair = false;
  bool Fail = false;
  std::string Log = "Table Rows repaired";
};

constexpr const char* RepairQuestion =
    "Database file was not correctly closed last time. Do you want to repair it?";
constexpr const char* OldFormatNotice =
    "Database file you are opening is of old format. It will be converted to the current Orvantis "
    "Database format now. It is recommended to make a backup of the database before continuing.";

class DatabaseRepair : public DatabaseOpen {
protected:
  // A file with three rows whose header says a commit was cut (or, with oldFormat, that it is of
  // version 2.5).
  void MakeFile(bool oldFormat) {
    testing::CreateDatabaseWithTable(File());
    {
      auto database = NewDatabase(File());
      database->Open();
      InsertRows(*database, 1, 3);
    }
    std::vector<uint8_t> bytes = testing::ReadFileBytes(File());
    if (oldFormat) {
      const double version = 2.5;
      std::memcpy(&bytes[18], &version, sizeof version);
    } else {
      bytes[42] = 1;
    }
    testing::WriteFileBytes(File(), bytes);
    FBytes = bytes;
  }
  std::unique_ptr<TRepairingDatabase> NewRepairing() {
    auto database = std::make_unique<TRepairingDatabase>(nullptr);
    database->SetDatabaseName("DB");
    database->SetDatabaseFileName(File());
    return database;
  }
  std::vector<uint8_t> FBytes;
};

TEST_F(DatabaseRepair, NoOpensTheFileUnrepaired) {
  MakeFile(false);
  auto database = NewRepairing();
  FUi.AnswerConfirm(false);
  database->Open();
  EXPECT_EQ(FUi.Calls(), (std::vector<TEngineUiRecord>{{TEngineUiCall::Confirm, RepairQuestion}}));
  EXPECT_EQ(database->Runs, 0);
  EXPECT_EQ(RowCount(*database), 3);
  database->Close();
  EXPECT_EQ(testing::ReadFileBytes(File()), FBytes);
}

TEST_F(DatabaseRepair, YesRepairsShowsTheLogAndReopensWithoutAsking) {
  MakeFile(false);
  auto database = NewRepairing();
  FUi.AnswerConfirm(true);
  database->Open();
  EXPECT_TRUE(database->GetConnected());
  EXPECT_EQ(database->Runs, 1);
  EXPECT_TRUE(database->PromptsOffDuringRepair);
  EXPECT_FALSE(database->GetNoRequestAutoRepair());
  EXPECT_EQ(FUi.Calls(), (std::vector<TEngineUiRecord>{{TEngineUiCall::Confirm, RepairQuestion},
                                                       {TEngineUiCall::Warning,
                                                        "Table Rows repaired"}}));
  EXPECT_EQ(RowCount(*database), 3);
}

// A repair that fails leaves the file closed and as it was, with the failure inside 20238.
TEST_F(DatabaseRepair, AFailedRepairLeavesTheFileUntouchedAndTheOwnRepairRebuildsIt) {
  MakeFile(false);
  auto database = NewRepairing();
  database->Fail = true;
  FUi.AnswerConfirm(true);
  const EOrvException error = testing::Raised([&] { database->Open(); });
  EXPECT_EQ(error.NativeError, 20238);
  EXPECT_EQ(error.Message,
            "Cannot convert database to the new format. the table pages are unreadable - Native "
            "error: 20238");
  EXPECT_FALSE(database->GetConnected());
  EXPECT_FALSE(database->GetNoRequestAutoRepair());
  EXPECT_EQ(testing::ReadFileBytes(File()), FBytes);

  // The component's own repair rebuilds the file: it opens with its rows, asks nothing the next
  // time, and a repair that logged nothing keeps no backup.
  auto plain = NewDatabase(File(), "Plain");
  FUi.AnswerConfirm(true);
  plain->Open();
  EXPECT_TRUE(plain->GetConnected());
  EXPECT_EQ(RowCount(*plain), 3);
  plain->Close();
  plain->Open();
  plain->Close();
  for (const auto& entry : std::filesystem::directory_iterator(FFolder.Path()))
    EXPECT_EQ(entry.path().extension(), ".orv") << entry.path();
}

// Who decides, for each setting: the notice of an old format comes without a question; the
// settings that turn the prompts off open the file as it is.
TEST_F(DatabaseRepair, WhoDecidesTheRepair) {
  enum TDecider { ByUi, ByHandlerYes, ByHandlerNo };
  struct Case {
    const char* name;
    bool oldFormat;
    bool noRequest;
    bool silent;
    TDecider decider;
    bool uiAnswer;
    std::vector<TEngineUiRecord> calls;
    int runs;
  };
  const TEngineUiRecord notice{TEngineUiCall::Information, OldFormatNotice};
  const TEngineUiRecord log{TEngineUiCall::Warning, "Table Rows repaired"};
  const Case cases[] = {
      {"old format", true, false, false, ByUi, false, {notice, log}, 1},
      {"old format, no requests", true, true, false, ByUi, false, {}, 0},
      {"old format, silent", true, false, true, ByUi, false, {}, 0},
      {"cut commit, no requests", false, true, false, ByUi, false, {}, 0},
      {"cut commit, silent", false, false, true, ByUi, false, {}, 0},
      {"cut commit, handler says yes", false, false, false, ByHandlerYes, false, {log}, 1},
      {"cut commit, handler says no", false, false, false, ByHandlerNo, false, {}, 0},
      {"cut commit, no requests beat the handler", false, true, false, ByHandlerYes, false, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MakeFile(c.oldFormat);
    testing::TScriptedEngineUi ui;
    auto database = NewRepairing();
    database->SetNoRequestAutoRepair(c.noRequest);
    database->SetSilentMode(c.silent);
    int handlerCalls = 0;
    if (c.decider != ByUi) {
      database->SetOnNeedRepair([&handlerCalls, &c](TOrvDatabase&, bool& doRepair) {
        ++handlerCalls;
        doRepair = c.decider == ByHandlerYes;
      });
    }
    database->Open();
    EXPECT_TRUE(database->GetConnected());
    EXPECT_EQ(ui.Calls(), c.calls);
    EXPECT_EQ(database->Runs, c.runs);
    EXPECT_EQ(handlerCalls, c.decider != ByUi && !c.noRequest ? 1 : 0);
    database.reset();
    std::filesystem::remove(File());
    std::filesystem::remove(File() + "-journal");
  }
}

}  // namespace
}  // namespace orv
