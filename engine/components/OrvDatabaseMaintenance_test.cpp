// Compaction, repair and the changes of settings and password, on real files.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvSession.h"
#include "engine/components/OrvTable.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvCursor.h"
#include "platform/data/Field.h"
#include "testing/ChildProcess.h"
#include "testing/DamagedPages.h"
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
  // The table K: ID an autoinc primary key, three rows, and its counter then set to counter in
  // the closed file (found there by a marker value it held before).
  void MakeCounted(int64_t counter) {
    constexpr int64_t kMarker = 0x5EC0DE5EC0DE11;
    MakeTable("DB", "K", {{"ID", ftAutoInc}, {"NAME", ftString, 20}}, {{"PK", "ID", ixPrimary}});
    {
      auto table = NewTable("DB", "K");
      table->Open();
      for (const char* name : {"one", "two", "three"}) {
        table->Append();
        table->FieldByName("NAME")->SetAsString(name);
        table->Post();
      }
      table->GetHandle().ContinueAutoincCounter(0, kMarker);
    }
    FDatabase->Close();
    std::vector<uint8_t> bytes = testing::ReadFileBytes(File());
    uint8_t marker[8];
    for (int i = 0; i < 8; ++i) marker[i] = uint8_t(uint64_t(kMarker) >> (8 * i));
    int found = 0;
    for (auto at = bytes.begin();
         (at = std::search(at, bytes.end(), marker, marker + 8)) != bytes.end(); at += 8, ++found)
      for (int i = 0; i < 8; ++i) at[i] = uint8_t(uint64_t(counter) >> (8 * i));
    ASSERT_GT(found, 0);
    testing::WriteFileBytes(File(), bytes);
  }
  // The ID the next row appended to K gets; the database is closed again.
  int32_t NextId() {
    int32_t id = 0;
    {
      auto table = NewTable("DB", "K");
      table->Open();
      table->Append();
      table->FieldByName("NAME")->SetAsString("next");
      table->Post();
      id = table->FieldByName("ID")->AsInteger();
    }
    FDatabase->Close();
    return id;
  }
  // Repairs the closed file into another, which then takes the file's place; answers the log.
  std::string RepairIntoNewFile() {
    std::string log;
    EXPECT_TRUE(FDatabase->RepairDatabase(File("repaired.orv"), log)) << log;
    std::filesystem::rename(File("repaired.orv"), File());
    return log;
  }
  // Marks the closed file as not closed cleanly (WriteChangesState 1), as a crash leaves it, and
  // answers its bytes.
  std::vector<uint8_t> MarkNotClosedCleanly() {
    std::vector<uint8_t> bytes = testing::ReadFileBytes(File());
    bytes[42] = 1;
    testing::WriteFileBytes(File(), bytes);
    return bytes;
  }
  // Another program on the file, in a child process: holding it open from its start (hold), or,
  // at each Go, trying to open it and write a row into A (ID 1000, 1001, ... for each row it
  // wrote), answering "refused" or "opened <ID>" on a line of the answers file.
  std::function<void(testing::TChildProcess&)> OtherProgram(bool hold, const std::string& answers) {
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
      int32_t nextId = 1000;
      while (self.WaitGo()) {
        // Opened, it writes a row, which must not be lost.
        std::string answer = "refused\n";
        try {
          other->Open();
          auto table = NewTable("DB", "A");
          table->SetSessionName("Child");
          table->Open();
          table->Append();
          table->FieldByName("ID")->SetAsInteger(nextId);
          table->FieldByName("DATA")->SetAsString(std::string(300, 'z'));
          table->Post();
          table->Close();
          other->Close();
          answer = "opened " + std::to_string(nextId++) + "\n";
        } catch (const std::exception&) {
        }
        std::ofstream(answers, std::ios::app) << answer;
        self.SignalReady();
      }
    };
  }
  static std::vector<std::string> Lines(const std::string& fileName) {
    std::ifstream read(fileName);
    std::vector<std::string> lines;
    for (std::string line; std::getline(read, line);) lines.push_back(line);
    return lines;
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
  const auto otherProgram = [&](bool hold) { return OtherProgram(hold, answers); };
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
  std::vector<std::string> expected(static_cast<size_t>(steps), "refused");
  expected.push_back("opened 1000");
  EXPECT_EQ(Lines(answers), expected);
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

// A table's first record page zeroed: its other page's rows are copied and the rows lost told by
// the table's own count. Each record of A is 52 bytes (a null bitmap of 1, ID 4, NAME 41, the
// BLOB's id 6), so a page's 4056 data bytes hold 8 x 4055 / (8 x 52 + 1) = 77 records: rows 1 to
// 77 on the first page, 78 to 100 on the second. B, whose definitions cannot be read, is named
// as lost; C is copied whole.
TEST_F(DatabaseMaintenanceTest, ARepairCopiesEveryReadablePageAndNamesTheTableItLost) {
  Fill(100);
  testing::ZeroFirstRecordPage(File(), "A");
  testing::DamagePage(File(), "B");
  const std::string log = RepairIntoNewFile();
  EXPECT_NE(log.find("Table 'A': 23 records recovered, 77 lost\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Problem occured while copying table 'B': '"), std::string::npos) << log;
  const std::vector<TOrvRepairedTable>& tables = FDatabase->GetRepairedTables();
  ASSERT_EQ(tables.size(), 3u);
  const auto told = [](const TOrvRepairedTable& table) {
    return std::make_tuple(table.TableName, table.Lost, table.RowsCopied, table.RowsLost);
  };
  EXPECT_EQ(told(tables[0]), std::make_tuple("A", false, 23, 77));
  EXPECT_EQ(told(tables[1]), std::make_tuple("B", true, 0, -1));
  EXPECT_EQ(told(tables[2]), std::make_tuple("C", false, 100, 0));
  EXPECT_EQ(Ids("A"), Range(78, 100));
  EXPECT_EQ(Ids("C"), Range(1, 100));
}

// A counter of K that cannot be right (below its initial value, or at or past the largest value
// an AUTOINC column can give out) is not carried into the repaired file: the next ID follows the
// rows copied. One above the highest key is kept, the keys given out before going on counting;
// one below the largest value over three rows is no honest counter either, and the open of the
// repaired file starts it again from the rows.
TEST_F(DatabaseMaintenanceTest, ARepairKeepsOnlyACounterThatCanBeRight) {
  const std::pair<int64_t, int32_t> cases[] = {{-1, 4},        {INT64_MIN, 4},
                                               {INT32_MAX, 4}, {int64_t{INT32_MAX} + 1, 4},
                                               {100, 101},     {INT32_MAX - 1, 4}};
  for (const auto& [counter, next] : cases) {
    SCOPED_TRACE(counter);
    MakeCounted(counter);
    RepairIntoNewFile();
    EXPECT_EQ(NextId(), next);
  }
}

TEST_F(DatabaseMaintenanceTest, ACleanRepairLeavesNoBackup) {
  Fill(10);
  EXPECT_EQ(FDatabase->RepairDatabase(), "");
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"db.orv"}));
  EXPECT_EQ(Ids("A"), Range(1, 10));
}

// Opening the file runs a hook first: the moments another program could get in while a
// maintenance operation works on the file.
class TOpenProbeFileSystem : public testing::TFaultFileSystem {
public:
  TOpenProbeFileSystem(std::string fileName, std::function<void()> probe)
      : FFileName(std::move(fileName)), FProbe(std::move(probe)) {}
  std::unique_ptr<TFile> OpenFile(const std::string& fileName, uint16_t mode) override {
    if (fileName == FFileName) FProbe();
    return TFaultFileSystem::OpenFile(fileName, mode);
  }

private:
  std::string FFileName;
  std::function<void()> FProbe;
};

// A repair holds the file from before its first read until the repaired file is in place, like
// a compaction: another program trying at every open the repair makes of the file, at every
// progress step and once the new file is in place, either is refused or writes a row that the
// repaired file keeps.
TEST_F(DatabaseMaintenanceTest, NoOtherProgramsWriteIsLostWhileTheFileIsRepaired) {
  Fill(20);
  const std::string answers = File("answers.txt");
  testing::TChildProcess prober(OtherProgram(false, answers));
  const auto probe = [&] {
    prober.Go();
    ASSERT_TRUE(prober.WaitReady());
  };
  int progressSteps = 0;
  FDatabase->SetOnRepairProgress([&](TComponent&, int32_t, bool&) {
    ++progressSteps;
    probe();
  });
  FDatabase->SetAfterRepair([&](TComponent&) { probe(); });
  {
    TOpenProbeFileSystem fs(File(), probe);
    testing::TFileSystemOverride install(fs);
    EXPECT_EQ(FDatabase->RepairDatabase(), "");
  }
  prober.Kill();
  const std::vector<std::string> lines = Lines(answers);
  std::vector<int> ids = Range(1, 20);
  for (const std::string& line : lines) {
    if (line.rfind("opened ", 0) == 0) ids.push_back(std::stoi(line.substr(7)));
  }
  EXPECT_GT(progressSteps, 3);
  ASSERT_GT(lines.size(), static_cast<size_t>(progressSteps));
  EXPECT_NE(lines.back(), "refused") << "the repaired file is open to others once in place";
  EXPECT_EQ(Ids("A"), ids) << "a row another program wrote was lost";
}

constexpr const char* RepairQuestion =
    "Database file was not correctly closed last time. Do you want to repair it?";

// A table whose definitions cannot be read is left out of the repaired file, its failure and the
// backup shown; the backup holds the damaged file as it was, so the table's bytes survive.
TEST_F(DatabaseMaintenanceTest, RepairAtOpenShowsTheLostTableAndKeepsTheDamagedFile) {
  Fill(10);
  testing::DamagePage(File(), "B");
  const std::vector<uint8_t> damaged = MarkNotClosedCleanly();
  testing::TScriptedEngineUi ui;
  ui.AnswerConfirm(true);
  FDatabase->Open();
  FDatabase->Close();
  const std::vector<std::string> entries = FolderEntries();
  ASSERT_EQ(entries.size(), 2u) << "the file and its backup alone";
  const std::string backup = File(entries[0] == "db.orv" ? entries[1] : entries[0]);
  EXPECT_EQ(backup.substr(File().size()).size(), std::string(".yyyymmdd_hhnnss.bak").size());
  EXPECT_EQ(testing::ReadFileBytes(backup), damaged);

  ASSERT_EQ(ui.Calls().size(), 2u);
  EXPECT_EQ(ui.Calls()[0], (testing::TEngineUiRecord{testing::TEngineUiCall::Confirm,
                                                     RepairQuestion}));
  EXPECT_EQ(ui.Calls()[1].Call, testing::TEngineUiCall::Warning);
  const std::string& shown = ui.Calls()[1].Text;
  const std::string lost = "Problem occured while copying table 'B': '";
  const std::string kept = "'\nOriginal database kept as '" + backup + "'\n";
  EXPECT_EQ(shown.substr(0, lost.size()), lost) << shown;
  ASSERT_GT(shown.size(), lost.size() + kept.size()) << shown;
  EXPECT_EQ(shown.substr(shown.size() - kept.size()), kept) << shown;

  EXPECT_EQ(Ids("A"), Range(1, 10));
  EXPECT_EQ(Ids("C"), Range(1, 10));
  FDatabase->Open();
  std::vector<std::string> tables;
  FDatabase->GetTablesList(tables);
  EXPECT_EQ(tables, (std::vector<std::string>{"A", "C"}));
}

// A repair that cannot list the tables fails the open with the file as it was and no backup:
// the list of the copy the repair reads is damaged once the repair has begun.
TEST_F(DatabaseMaintenanceTest, RepairAtOpenThatCannotListTheTablesLeavesTheFile) {
  Fill(3);
  const std::vector<uint8_t> bytes = MarkNotClosedCleanly();
  FDatabase->SetBeforeRepair([](TComponent& sender) {
    testing::DamagePage(static_cast<TOrvDatabase&>(sender).GetDatabaseFileName(), "");
  });
  testing::TScriptedEngineUi ui;
  ui.AnswerConfirm(true);
  EXPECT_EQ(NativeErrorOf([&] { FDatabase->Open(); }), 20238);
  EXPECT_FALSE(FDatabase->GetConnected());
  EXPECT_EQ(testing::ReadFileBytes(File()), bytes);
  EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"db.orv"}));
}

}  // namespace
}  // namespace orv
