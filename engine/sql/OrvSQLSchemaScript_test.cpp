// The program's schema script run through the processor, one statement per run, on a database
// file: each missing table created, each missing column added (probing as the program does: a
// table that does not open is missing, a column its open table lacks is missing), and the
// relationships' state back-filled. A new database gets the whole schema, an old one keeps its
// rows, and a second run changes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/components/OrvAdvIndexDefs.h"
#include "testing/ApplicationSchema.h"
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
        Run(testing::CreateTableStatement(
            table, [](const TSchemaColumn& c) { return c.Origin != testing::coAdded; }));
        ++changes;
      }
      for (const TSchemaColumn& column : table.Columns) {
        if (column.Origin == testing::coCreated) continue;
        if (ColumnExists(name, std::string(column.Name))) continue;
        Run("ALTER TABLE " + name + " ADD (" + std::string(column.Name) + " " +
            column.SQLType() + ")");
        ++changes;
      }
      if (name == "RAPPORTI_LAVORO") {
        for (const char* sql : BackFill) Run(sql);
      }
    }
    return changes;
  }

  // Every table's columns (type and size) and indexes as the schema gives them.
  void ExpectSchema() {
    for (const TSchemaTable& schema : ApplicationSchema()) {
      SCOPED_TRACE(std::string(schema.Name));
      std::unique_ptr<TOrvTable> table = testing::NewTable("DB", std::string(schema.Name));
      table->Open();
      ASSERT_EQ(table->AdvFieldDefs().GetCount(), static_cast<int32_t>(schema.Columns.size()));
      for (size_t i = 0; i < schema.Columns.size(); ++i) {
        const TOrvAdvFieldDef& def = *table->AdvFieldDefs().GetDef(static_cast<int32_t>(i));
        const TSchemaColumn& column = schema.Columns[i];
        EXPECT_EQ(def.GetName(), column.Name);
        EXPECT_EQ(def.GetDataType(), SQLTypeNameToAdvancedFieldType(column.Type)) << column.Name;
        EXPECT_EQ(def.GetSize(), column.Width) << column.Name;
      }
      ASSERT_EQ(table->AdvIndexDefs().GetCount(), 1);
      EXPECT_EQ(table->AdvIndexDefs().GetDef(0)->GetName(), "C_PK$" + std::string(schema.Key));
      EXPECT_EQ(table->AdvIndexDefs().GetDef(0)->GetFields(), schema.Key);
    }
  }

  void Reopen() {
    FDatabase->Close();
    FDatabase->Open();
  }
};

TEST_F(SchemaScriptTest, NewDatabaseGetsTheWholeSchemaOnce) {
  int expected = 0;
  for (const TSchemaTable& table : ApplicationSchema()) {
    ++expected;
    for (const TSchemaColumn& column : table.Columns) expected += column.Origin == testing::coAdded;
  }
  EXPECT_EQ(RunScript(), expected);
  Reopen();
  TNames tables;
  FDatabase->GetTablesList(tables);
  EXPECT_EQ(tables.size(), 21u);
  ExpectSchema();
  EXPECT_EQ(RunScript(), 0);
}

TEST_F(SchemaScriptTest, OldDatabaseKeepsItsRowsAndGetsItsState) {
  for (const TSchemaTable& table : ApplicationSchema()) {
    if (table.Name != "RAPPORTI_LAVORO" && table.Name != "CEDOLINI") continue;
    Run(testing::CreateTableStatement(
        table, [](const TSchemaColumn& c) { return c.Origin == testing::coCreated; }));
  }
  Run("INSERT INTO RAPPORTI_LAVORO (IDDATORE, ATTIVO, DATA_CESSAZIONE, NOTE) VALUES "
      "(1, True, NULL, 'a'), (2, False, '31/03/2024', 'b'), (3, False, NULL, 'c')");
  Run("INSERT INTO CEDOLINI (IDRAPPORTO, ANNO, MESE) VALUES (1, 2024, 1), (2, 2024, 2)");
  RunScript();
  Reopen();
  ExpectSchema();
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

}  // namespace
}  // namespace orv
