// An UPDATE of 200 rows outside a transaction is one commit of the file: the system crashing at
// any write of it (torn or whole, each unflushed write kept or dropped by a seeded coin) leaves
// the file, opened again, with every row updated or none, and its trees whole. The commit makes
// few writes (the pages it changed, the journal, the header), so every one is crashed at.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "engine/components/OrvLocalCursor.h"
#include "testing/CrashCampaign.h"
#include "testing/FaultFileSystem.h"
#include "testing/SQLStatementRun.h"
#include "testing/TableIntegrity.h"

namespace orv {
namespace {

constexpr int kRows = 200;
constexpr int kStep = 1000;  // what the UPDATE adds to A

class UpdateCrashTest : public testing::TSQLStatementsTest {
protected:
  // T (ID AUTOINC key, A INTEGER unique, S VARCHAR(40)) with rows i = 1..kRows: A = i; kept as
  // the base.
  void SetUp() override {
    Run("CREATE TABLE T (ID AUTOINC, A INTEGER, S VARCHAR(40), PRIMARY KEY (ID), "
        "UNIQUE INDEX UA (A))");
    std::string values;
    for (int i = 1; i <= kRows; ++i) {
      values += (i > 1 ? ", (" : "(") + std::to_string(i) + ", 'riga " + std::to_string(i) + "')";
    }
    Run("INSERT INTO T (A, S) VALUES " + values);
    FDatabase->Close();
    std::filesystem::copy_file(File(), File("base.orv"));
  }

  // The UPDATE on a fresh copy of the base under the fault file system; answers the writes made
  // before the statement (those of the open).
  int64_t Update(testing::TFaultFileSystem& files) {
    testing::FreshCopy(File("base.orv"), File());
    const testing::TFileSystemOverride install(files);
    int64_t openWrites = 0;
    try {
      FDatabase->Open();
      openWrites = files.GetWriteCount();
      Run("UPDATE T SET A = A + " + std::to_string(kStep) + ", S = S || ' aggiornata'");
    } catch (const std::exception&) {
      // The crash: what the file holds is checked after the reopen.
    }
    try {
      FDatabase->Close();
    } catch (const std::exception&) {
      // Handles the crash left dead close as they can.
    }
    return openWrites;
  }

  // "old" or "new" when every row is as before or as updated, else what is wrong; the file is
  // opened with the plain file system, as after a restart.
  std::string Check() {
    FDatabase->SetReadOnly(false);
    FDatabase->Open();
    std::unique_ptr<TOrvTable> table = testing::NewTable("DB", "T");
    table->SetIndexName("C_PK$ID");
    table->Open();
    int id = 0, updated = 0;
    for (table->First(); !table->Eof(); table->Next()) {
      ++id;
      const int64_t a = table->FieldByName("A")->AsLargeInt();
      const std::string s = table->FieldByName("S")->AsString();
      const bool isNew = a == id + kStep && s == "riga " + std::to_string(id) + " aggiornata";
      if (!isNew && (a != id || s != "riga " + std::to_string(id))) {
        return "row " + std::to_string(id) + ": " + std::to_string(a) + " " + s;
      }
      updated += isNew;
    }
    auto* cursor = dynamic_cast<TOrvLocalCursor*>(table->Handle());
    std::string trees;
    try {
      testing::CheckTableIndexes(*cursor->GetTableData(), cursor->GetSessionID());
    } catch (const std::exception& error) {
      trees = std::string("trees: ") + error.what();
    }
    table->Close();
    FDatabase->Close();
    if (id != kRows) return "rows: " + std::to_string(id);
    if (!trees.empty()) return trees;
    if (updated == 0) return "old";
    if (updated == kRows) return "new";
    return std::to_string(updated) + " rows updated";
  }
};

TEST_F(UpdateCrashTest, ACrashAtAnyWriteLeavesAllRowsUpdatedOrNone) {
  testing::TFaultFileSystem clean;
  const int64_t openWrites = Update(clean);
  const int64_t writes = clean.GetWriteCount() - openWrites;
  ASSERT_GT(writes, 0);
  ASSERT_EQ(Check(), "new");

  // Every write, whole and torn.
  int points = 0, kept = 0, crashed = 0;
  for (int64_t write = 1; write <= writes; ++write) {
    for (const bool torn : {false, true}) {
      testing::TFaultFileSystem files;
      files.SetCrashSeed(testing::Mix(static_cast<uint64_t>(2 * write + torn)));
      files.CrashAtWrite(openWrites + write, torn ? 512 : 0);
      Update(files);
      ++points;
      crashed += files.GetWriteCount() >= openWrites + write;
      const std::string found = Check();
      EXPECT_TRUE(found == "old" || found == "new")
          << "crash at write " << write << (torn ? " (torn)" : "") << ": " << found;
      kept += found == "new";
    }
  }
  EXPECT_EQ(crashed, points);
  // Crashes fell both before the commit was durable and after.
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, points);
  std::printf("update crashes: %d points over %lld writes, %d found updated\n", points,
              static_cast<long long>(writes), kept);
}

}  // namespace
}  // namespace orv
