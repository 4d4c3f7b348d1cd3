// The program's schema script run through the processor, one statement per run, on a database
// file: each missing table created, each missing column added (probing as the program does: a
// table that does not open is missing, a column its open table lacks is missing), and the
// relationships' state back-filled. A new database gets the whole schema (as a fresh program
// opening the file finds it), an old one keeps its rows, a second run changes nothing, and a run
// stopped by a failing write is completed by the next one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/components/OrvAdvIndexDefs.h"
#include "engine/foundations/OrvTypes.h"
#include "testing/ApplicationSchema.h"
#include "testing/CrashCampaign.h"
#include "testing/FaultFileSystem.h"
#include "testing/SQLStatementRun.h"

namespace orv {
namespace {

using testing::ApplicationSchema;
using testing::TSchemaColumn;
using testing::TSchemaTable;
using TNames = std::vector<std::string>;

const char* const BackFill[] = {
    "UPDATE RAPPORTI_LAVORO SET STATO_RAPPORTO='ATTIVO' WHERE (STATO_RAPPORTO IS NULL OR "
    "STATO_RAPPORTO='') AND ATTIVO=True",
    "UPDATE RAPPORTI_LAVORO SET STATO_RAPPORTO='CESSATO' WHERE (STATO_RAPPORTO IS NULL OR "
    "STATO_RAPPORTO='') AND ATTIVO=False AND DATA_CESSAZIONE IS NOT NULL"};

class SchemaScriptTest : public testing::TSQLStatementsTest {
protected:
  bool TableExists(const std::string& name) {
    try {
      std::unique_ptr<TOrvTable> table = testing::NewTable("DB", name);
      table->Open();
      table->Close();
      return true;
    } catch (const Exception&) {
      return false;
    }
  }
  bool ColumnExists(const std::string& tableName, const std::string& column) {
    try {
      std::unique_ptr<TOrvTable> table = testing::NewTable("DB", tableName);
      table->Open();
      return table->FindField(column) != nullptr;
    } catch (const Exception&) {
      return false;
    }
  }

  // The script; answers the CREATE and ALTER statements it ran.
  int RunScript() {
    int changes = 0;
    for (const TSchemaTable& table : ApplicationSchema()) {
      const std::string name(table.Name);
      if (!TableExists(name)) {
        Statement(testing::CreateTableStatement(
            table, [](const TSchemaColumn& c) { return c.Origin != testing::coAdded; }));
        ++changes;
      }
      for (const TSchemaColumn& column : table.Columns) {
        if (column.Origin == testing::coCreated) continue;
        if (ColumnExists(name, std::string(column.Name))) continue;
        Statement("ALTER TABLE " + name + " ADD (" + std::string(column.Name) + " " +
                  column.SQLType() + ")");
        ++changes;
      }
      if (name == "RAPPORTI_LAVORO") {
        for (const char* sql : BackFill) Statement(sql);
      }
    }
    return changes;
  }

  // One statement of the script; with a file system to watch, its write count at the start is
  // kept.
  void Statement(const std::string& sql) {
    if (FWatched) {
      FStatementStarts.push_back(FWatched->GetWriteCount());
      FStatementTexts.push_back(sql);
    }
    Run(sql);
  }

  // The database's tables as one line each: the name, every column's name, type and size, and
  // every index with its columns, sorted by table name.
  TNames Definitions() {
    TNames tables;
    FDatabase->GetTablesList(tables);
    TNames lines;
    for (const std::string& name : tables) {
      std::unique_ptr<TOrvTable> table = testing::NewTable("DB", name);
      table->Open();
      std::string line = name + ":";
      for (int32_t i = 0; i < table->AdvFieldDefs().GetCount(); ++i) {
        const TOrvAdvFieldDef& def = *table->AdvFieldDefs().GetDef(i);
        line += " " + def.GetName() + " " + AdvancedFieldTypeName(def.GetDataType()) + "(" +
                std::to_string(def.GetSize()) + ")";
      }
      for (int32_t i = 0; i < table->AdvIndexDefs().GetCount(); ++i) {
        const TOrvAdvIndexDef& def = *table->AdvIndexDefs().GetDef(i);
        line += "; " + def.GetName() + "(" + def.GetFields() + ")";
      }
      lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  // The same as the schema gives it: every column, the key's one index.
  static TNames SchemaDefinitions() {
    TNames lines;
    for (const TSchemaTable& table : ApplicationSchema()) {
      std::string line = std::string(table.Name) + ":";
      for (const TSchemaColumn& column : table.Columns) {
        line += " " + std::string(column.Name) + " " +
                AdvancedFieldTypeName(SQLTypeNameToAdvancedFieldType(column.Type)) + "(" +
                std::to_string(column.Width) + ")";
      }
      line += "; C_PK$" + std::string(table.Key) + "(" + std::string(table.Key) + ")";
      lines.push_back(line);
    }
    std::sort(lines.begin(), lines.end());
    return lines;
  }
  // The definitions followed by every row of every table.
  TNames Content() {
    TNames lines = Definitions();
    TNames tables;
    FDatabase->GetTablesList(tables);
    std::sort(tables.begin(), tables.end());
    for (const std::string& name : tables) {
      for (const std::string& row : Rows(name)) lines.push_back(name + ": " + row);
    }
    return lines;
  }

  // RAPPORTI_LAVORO and CEDOLINI as a database made before the added columns holds them, with
  // rows: an active relationship, an ended one and one of neither state.
  void MakeOldDatabase() {
    for (const TSchemaTable& table : ApplicationSchema()) {
      if (table.Name != "RAPPORTI_LAVORO" && table.Name != "CEDOLINI") continue;
      Run(testing::CreateTableStatement(
          table, [](const TSchemaColumn& c) { return c.Origin == testing::coCreated; }));
    }
    Run("INSERT INTO RAPPORTI_LAVORO (IDDATORE, ATTIVO, DATA_CESSAZIONE, NOTE) VALUES "
        "(1, True, NULL, 'a'), (2, False, '31/03/2024', 'b'), (3, False, NULL, 'c')");
    Run("INSERT INTO CEDOLINI (IDRAPPORTO, ANNO, MESE) VALUES (1, 2024, 1), (2, 2024, 2)");
  }

  void Reopen() {
    FDatabase->Close();
    FDatabase->Open();
  }

  testing::TFaultFileSystem* FWatched = nullptr;
  std::vector<int64_t> FStatementStarts;
  TNames FStatementTexts;
};

// A program started afresh on the file (a child process) finds every table, each with every
// column's type and size and only its key's index.
TEST_F(SchemaScriptTest, NewDatabaseGetsTheWholeSchemaOnce) {
  int expected = 0;
  for (const TSchemaTable& table : ApplicationSchema()) {
    ++expected;
    for (const TSchemaColumn& column : table.Columns) expected += column.Origin == testing::coAdded;
  }
  EXPECT_EQ(RunScript(), expected);
  const TNames lines = InAFreshProgram([this] { return Definitions(); });
  EXPECT_EQ(lines.size(), ApplicationSchema().size());
  EXPECT_EQ(lines, SchemaDefinitions());
  EXPECT_EQ(RunScript(), 0);
  EXPECT_EQ(Definitions(), SchemaDefinitions());
}

TEST_F(SchemaScriptTest, OldDatabaseKeepsItsRowsAndGetsItsState) {
  MakeOldDatabase();
  RunScript();
  Reopen();
  EXPECT_EQ(Definitions(), SchemaDefinitions());
  std::unique_ptr<TOrvTable> rapporti = testing::NewTable("DB", "RAPPORTI_LAVORO");
  rapporti->Open();
  TNames states;
  for (rapporti->First(); !rapporti->Eof(); rapporti->Next()) {
    states.push_back(rapporti->FieldByName("NOTE")->AsString() + ":" +
                     rapporti->FieldByName("IDDATORE")->AsString() + ":" +
                     rapporti->FieldByName("STATO_RAPPORTO")->AsString());
  }
  EXPECT_EQ(states, (TNames{"a:1:ATTIVO", "b:2:CESSATO", "c:3:"}));
  std::unique_ptr<TOrvTable> cedolini = testing::NewTable("DB", "CEDOLINI");
  cedolini->Open();
  ASSERT_EQ(cedolini->RecordCount(), 2);
  cedolini->Last();
  EXPECT_EQ(cedolini->FieldByName("MESE")->AsInteger(), 2);
  EXPECT_TRUE(cedolini->FieldByName("FERIE_GODUTE")->IsNull());
  EXPECT_EQ(RunScript(), 0);
}

// The disk failing from a write in the k-th statement of the script on an old database: the
// script stops there with the engine's error, and run again on the file opened afresh it ends
// with the database a clean run gives. (A write that fails once is tried again on the file opened
// anew and goes through, so only a lasting failure stops a statement.)
TEST_F(SchemaScriptTest, AScriptStoppedByAFailingDiskIsCompletedByTheNextRun) {
  MakeOldDatabase();
  FDatabase->Close();
  std::filesystem::copy_file(File(), File("old.orv"));

  // The clean run, watched: where each statement's writes begin.
  testing::TFaultFileSystem clean;
  {
    const testing::TFileSystemOverride install(clean);
    FWatched = &clean;
    FDatabase->Open();
    RunScript();
    FDatabase->Close();
    FWatched = nullptr;
  }
  const std::vector<int64_t> starts = FStatementStarts;
  const TNames texts = FStatementTexts;
  FDatabase->Open();
  const TNames expected = Content();
  FDatabase->Close();
  ASSERT_GT(starts.size(), 20u);

  // Every statement in the full run; in the suite the first, the first column added to a table
  // with rows, the first back-fill and the last.
  std::vector<size_t> statements;
  const auto firstOf = [&](const std::string& prefix) {
    for (size_t k = 0; k < texts.size(); ++k) {
      if (texts[k].rfind(prefix, 0) == 0) return k;
    }
    ADD_FAILURE() << "no statement " << prefix;
    return size_t{0};
  };
  if (testing::FullCampaigns()) {
    for (size_t k = 0; k < starts.size(); ++k) statements.push_back(k);
  } else {
    statements = {0, firstOf("ALTER TABLE RAPPORTI_LAVORO"), firstOf("UPDATE"),
                  starts.size() - 1};
  }
  for (const size_t k : statements) {
    const int64_t end = k + 1 < starts.size() ? starts[k + 1] : clean.GetWriteCount();
    if (end == starts[k]) continue;  // a statement that writes nothing cannot fail so
    const int64_t write = starts[k] + (end - starts[k] + 1) / 2;
    SCOPED_TRACE(texts[k].substr(0, 40) + "..., write " + std::to_string(write));
    testing::FreshCopy(File("old.orv"), File());
    testing::TFaultFileSystem files;
    files.FailWritesFrom(write);
    {
      const testing::TFileSystemOverride install(files);
      FWatched = &files;
      FStatementStarts.clear();
      FStatementTexts.clear();
      try {
        FDatabase->Open();
        RunScript();
        ADD_FAILURE() << "the script ran to its end";
      } catch (const EOrvException& e) {
        EXPECT_NE(e.NativeError, 0) << e.Message;
      }
      FWatched = nullptr;
      EXPECT_EQ(FStatementStarts.size(), k + 1) << "the script stopped at the failing statement";
      try {
        FDatabase->Close();
      } catch (const Exception&) {
        // A close that cannot write leaves the file to the next open.
      }
    }
    FDatabase->SetReadOnly(false);
    FDatabase->Open();
    RunScript();
    EXPECT_EQ(Content(), expected);
    FDatabase->Close();
  }
}

}  // namespace
}  // namespace orv
