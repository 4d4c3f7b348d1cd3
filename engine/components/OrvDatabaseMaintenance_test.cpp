// Compaction, repair and the changes of settings and password, on real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvSession.h"
#include "engine/components/OrvTable.h"
#include "engine/foundations/OrvExcept.h"
#include "platform/data/Field.h"
#include "testing/ChildProcess.h"
#include "testing/DataSetTables.h"
#include "testing/FaultFileSystem.h"
#include "testing/FileBytes.h"
#include "testing/RaisedErrors.h"
#include "testing/ScriptedEngineUi.h"

namespace orv {
namespace {

using testing::MakeTable;
using testing::NativeErrorOf;
using testing::NewTable;

// Three tables of `rows` rows each in DB (closed after filling): A and B with a primary key and a
// text, C with a BLOB too.
class DatabaseMaintenanceTest : public testing::TDataSetTablesTest {
protected:
  void Fill(int rows) {
    for (const char* name : {"A", "B", "C"}) {
      MakeTable("DB", name, {{"ID", ftInteger, 0, true}, {"NAME", ftString, 40}, {"DATA", ftBlob}},
                {{"PK", "ID", ixPrimary}});
      auto table = NewTable("DB", name);
      table->Open();
      for (int id = 1; id <= rows; ++id) {
        table->Append();
        table->FieldByName("ID")->SetAsInteger(id);
        table->FieldByName("NAME")->SetAsString(std::string(name) + std::to_string(id));
        table->FieldByName("DATA")->SetAsString(std::string(300, static_cast<char>('a' + id % 26)));
        table->Post();
      }
    }
    FDatabase->Close();
  }
  // The IDs of a table, in key order; the database is closed again.
  std::vector<int> Ids(const std::string& name) {
    std::vector<int> ids;
    {
      auto table = NewTable("DB", name);
      table->SetIndexName("PK");
      table->Open();
      for (table->First(); !table->Eof(); table->Next()) {
        ids.push_back(table->FieldByName("ID")->AsInteger());
        EXPECT_EQ(table->FieldByName("DATA")->AsString().size(), 300u);
      }
    }
    FDatabase->Close();
    return ids;
  }
  static std::vector<int> Range(int first, int last, int step = 1) {
    std::vector<int> ids;
    for (int i = first; i <= last; i += step) ids.push_back(i);
    return ids;
  }
  void DeleteEvenRows() {
    FDatabase->Open();
    for (const char* name : {"A", "B", "C"}) {
      auto table = NewTable("DB", name);
      table->Open();
      for (table->First(); !table->Eof();) {
        if (table->FieldByName("ID")->AsInteger() % 2 == 0)
          table->Delete();
        else
          table->Next();
      }
    }
    FDatabase->Close();
  }
  std::vector<std::string> FolderEntries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(FFolder.Path()))
      names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(DatabaseMaintenanceTest, CompactionKeepsRowsAndShrinksTheFileWithRisingProgress) {
  Fill(40);
  DeleteEvenRows();
  const auto before = std::filesystem::file_size(File());
  std::vector<int> progress;
  FDatabase->SetOnCompactProgress([&](TComponent&, int32_t percent, bool&) {
    progress.push_back(percent);
  });
  EXPECT_TRUE(FDatabase->CompactDatabase());
  EXPECT_LT(std::filesystem::file_size(File()), before);
  ASSERT_FALSE(progress.empty());
  // The first table's share is 0 to 33 %: its first report is there, the last one says 100.
  EXPECT_GE(progress.front(), 0);
  EXPECT_LE(progress.front(), 33);
  EXPECT_EQ(progress.back(), 100);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  for (const char* name : {"A", "B", "C"}) EXPECT_EQ(Ids(name), Range(1, 39, 2)) << name;
  EXPECT_FALSE(std::filesystem::exists(File("db.orv.tmp")));
}

TEST_F(DatabaseMaintenanceTest, AnAbortLeavesTheOriginalByteForByte) {
  Fill(60);
  const std::vector<uint8_t> bytes = testing::ReadFileBytes(File());
  testing::TScriptedEngineUi ui;
  ui.AbortWaitAt(40);
  try {
    FDatabase->CompactDatabase();
    ADD_FAILURE() << "the compaction went on";
  } catch (const EOrvException& error) {
    EXPECT_EQ(error.NativeError, 30456);
    EXPECT_NE(std::string(error.what()).find("Terminated by User."), std::string::npos);
  }
  ASSERT_GE(ui.WaitCalls().size(), 2u);
  EXPECT_EQ(ui.WaitCalls()[1].Text, "Compacting Database...");
  EXPECT_EQ(testing::ReadFileBytes(File()), bytes);
  EXPECT_FALSE(std::filesystem::exists(File("db.orv.tmp")));
  EXPECT_FALSE(FDatabase->GetConnected());
}

// The old file is held from the copy's first read to the rename: another program holding it
// stops the compaction before anything is made, and one that tries to open it at every progress
// step is refused each time.
TEST_F(DatabaseMaintenanceTest, NoOtherProgramGetsInWhileTheFileIsRebuilt) {
  Fill(40);
  const std::vector<uint8_t> bytes = testing::ReadFileBytes(File());
  const std::string answers = File("answers.txt");
  const auto otherProgram = [&](bool hold) {
    return [=, this](testing::TChildProcess& self) {
      TOrvSession session(nullptr);
      session.SetSessionName("Child");
      auto* other = new TOrvDatabase(&session);
      other->SetDatabaseName("DB");
      other->SetDatabaseFileName(File());
      other->SetMultiUser(true);
      if (hold) {
        other->Open();
        self.SignalReady();
        testing::TChildProcess::Hold();
      }
      while (self.WaitGo()) {
        // Opened, it writes a row, which must not be lost.
        std::string answer = "refused\n";
        try {
          other->Open();
          auto table = NewTable("DB", "A");
          table->SetSessionName("Child");
          table->Open();
          table->Append();
          table->FieldByName("ID")->SetAsInteger(1000);
          table->FieldByName("DATA")->SetAsString(std::string(300, 'z'));
          table->Post();
          table->Close();
          other->Close();
          answer = "opened\n";
        } catch (const std::exception&) {
        }
        std::ofstream(answers, std::ios::app) << answer;
        self.SignalReady();
      }
    };
  };
  {
    const std::vector<std::string> entries = FolderEntries();
    testing::TChildProcess holder(otherProgram(true));
    ASSERT_TRUE(holder.WaitReady());
    EXPECT_THROW(FDatabase->CompactDatabase(), std::exception);
    EXPECT_EQ(testing::ReadFileBytes(File()), bytes);
    EXPECT_EQ(FolderEntries(), entries);
  }
  testing::TChildProcess prober(otherProgram(false));
  int steps = 0;
  FDatabase->SetOnCompactProgress([&](TComponent&, int32_t, bool&) {
    ++steps;
    prober.Go();
    ASSERT_TRUE(prober.WaitReady());
  });
  // The after event comes once the new file is in place: the other program writes into it.
  FDatabase->SetAfterCompact([&](TComponent&) {
    prober.Go();
    ASSERT_TRUE(prober.WaitReady());
  });
  EXPECT_TRUE(FDatabase->CompactDatabase());
  prober.Kill();
  EXPECT_GT(steps, 3);
  std::ifstream read(answers);
  std::vector<std::string> lines;
  for (std::string line; std::getline(read, line);) lines.push_back(line);
  std::vector<std::string> expected(static_cast<size_t>(steps), "refused");
  expected.push_back("opened");
  EXPECT_EQ(lines, expected);
  std::vector<int> ids = Range(1, 40);
  ids.push_back(1000);
  EXPECT_EQ(Ids("A"), ids);
}

TEST_F(DatabaseMaintenanceTest, TooLittleFreeSpaceMakesNoFile) {
  Fill(5);
  const std::vector<std::string> entries = FolderEntries();
  testing::TFaultFileSystem fs;
  testing::TFileSystemOverride install(fs);
  fs.DiskFullAfter(1);
  EXPECT_EQ(NativeErrorOf([&] { FDatabase->CompactDatabase(File("new.orv")); }), 20303);
  EXPECT_EQ(FolderEntries(), entries);
}

TEST_F(DatabaseMaintenanceTest, SettingsAndPasswordChangesKeepTheRows) {
  Fill(20);
  const std::vector<uint8_t> bytes = testing::ReadFileBytes(File());
  std::string log;
  EXPECT_EQ(NativeErrorOf([&] {
              FDatabase->ChangeDatabaseSettings(log, false, "", craRijndael_128, 4096, 8, 0);
            }),
            20274);
  EXPECT_EQ(testing::ReadFileBytes(File()), bytes) << "nothing written";

  EXPECT_TRUE(FDatabase->ChangeDatabaseSettings(log, false, "", craRijndael_128, 8192, 8, 500));
  FDatabase->Open();
  EXPECT_EQ(FDatabase->GetPageSize(), 8192);
  FDatabase->Close();
  EXPECT_EQ(Ids("B"), Range(1, 20));

  EXPECT_EQ(FDatabase->ChangePassword("segreta"), "");
  EXPECT_EQ(FDatabase->GetPassword(), "segreta");
  EXPECT_EQ(Ids("C"), Range(1, 20));
  FDatabase->SetSilentMode(true);
  FDatabase->SetPassword("");
  EXPECT_EQ(NativeErrorOf([&] { FDatabase->Open(); }), 30445);
}

TEST_F(DatabaseMaintenanceTest, ACleanRepairLeavesNoBackup) {
  Fill(10);
  EXPECT_EQ(FDatabase->RepairDatabase(), "");
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"db.orv"}));
  EXPECT_EQ(Ids("A"), Range(1, 10));
}

}  // namespace
}  // namespace orv
