/*
 * Checks the converted schema as a whole: unique column names, types the engine knows, a key among
 * each table's columns, and fixed totals that must be updated when the program's schema changes.
 */
#include "testing/ApplicationSchema.h"

#include <gtest/gtest.h>

#include <set>

#include "engine/foundations/OrvTypes.h"

namespace orv::testing {
namespace {

TEST(ApplicationSchemaTest, TablesColumnsAndKeysAsTheProgramMakesThem) {
  const auto& tables = ApplicationSchema();
  ASSERT_EQ(tables.size(), 22u);
  size_t columns = 0;
  for (const TSchemaTable& table : tables) {
    std::set<std::string_view> names;
    bool hasKey = false;
    for (const TSchemaColumn& column : table.Columns) {
      // insert reports false in second for a name already in the set, which is how a duplicate
      // column shows.
      EXPECT_TRUE(names.insert(column.Name).second) << table.Name << "." << column.Name;
      EXPECT_NE(SQLTypeNameToAdvancedFieldType(column.Type), aftUnknown) << column.SQLType();
      // Ties width and type both ways: a VARCHAR without a length fails, and so does an INTEGER
      // with one.
      EXPECT_EQ(column.Width > 0, column.Type == "VARCHAR") << table.Name << "." << column.Name;
      hasKey = hasKey || column.Name == table.Key;
    }
    EXPECT_TRUE(hasKey) << table.Name;
    // Every table but LIVELLI starts with its AUTOINC key ID.
    if (table.Name != "LIVELLI") {
      EXPECT_EQ(table.Columns[0].Name, "ID");
      EXPECT_EQ(table.Columns[0].Type, "AUTOINC");
    }
    columns += table.Columns.size();
  }
  EXPECT_EQ(columns, 335u);
  EXPECT_EQ(CreateTableStatement(SchemaTable("LIVELLI")),
            "CREATE TABLE LIVELLI (CODICE VARCHAR(2), DESCRIZIONE VARCHAR(100), ORDINE INTEGER, "
            "PRIMARY KEY (CODICE))");
  int payslipAdded = 0;
  for (const TSchemaColumn& column : SchemaTable("CEDOLINI").Columns) {
    // The comparison adds 1 or 0, so this counts the columns of origin coAdded alone.
    payslipAdded += column.Origin == coAdded;
  }
  EXPECT_EQ(payslipAdded, 28);
  EXPECT_THROW(SchemaTable("NESSUNA"), std::out_of_range);
}

}  // namespace
}  // namespace orv::testing
