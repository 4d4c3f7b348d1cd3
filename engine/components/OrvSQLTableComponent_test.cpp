// The SQL engine's tables as the table component gives them: a result table declared, created,
// filled under a unique index and read back, and a statement's table over a stored one.
#include "engine/components/OrvSQLTableComponent.h"

#include <gtest/gtest.h>

#include "engine/foundations/OrvVariant.h"
#include "engine/sql/OrvSQLTable.h"
#include "platform/data/DataSet.h"
#include "testing/DataSetTables.h"

namespace orv {
namespace {

class SQLTableComponentTest : public testing::TDataSetTablesTest {
protected:
  SQLTableComponentTest() { Query.SetDatabaseName("DB"); }

  TOrvTable Query;
};

// A result table in TEMP with a unique index refuses a duplicate row without raising, keeps the
// first, and is gone once deleted.
TEST_F(SQLTableComponentTest, ResultTableRefusesDuplicatesOfItsUniqueIndex) {
  std::unique_ptr<TOrvSQLTable> table = SQLTableFactory().NewTable("");
  table->SetTemporary(true);
  table->SetTableName("TEMPORARY_TABLE_X");
  table->AddFieldDef({"A", aftInteger, 0});
  table->AddFieldDef({"S", aftString, 20});
  table->AddIndexDef("TEMPORARY_INDEX_X", "A", "", "", true);
  table->CreateTable();
  table->Open();
  ASSERT_EQ(table->GetFieldDefs().size(), 2u);
  EXPECT_EQ(table->GetFieldDefs()[1].Name, "S");
  EXPECT_EQ(table->GetFieldDefs()[1].Size, 20);

  const auto addRow = [&](int32_t a) {
    TOrvVariant value;
    table->Append();
    value.SetAsInteger(a);
    table->SetFieldValue(value, 0, true);
    return table->PostIfAccepted();
  };
  EXPECT_TRUE(addRow(7));
  EXPECT_TRUE(addRow(3));
  EXPECT_FALSE(addRow(7));
  EXPECT_EQ(table->GetDataSet().RecordCount(), 2);

  table->SetIndexName("TEMPORARY_INDEX_X");
  table->GetDataSet().First();
  TOrvVariant value;
  table->GetFieldValue(value, 0, true);
  EXPECT_EQ(value.GetAsInteger(), 3);
  table->GetFieldValue(value, 1, true);
  EXPECT_TRUE(value.IsNull());

  table->DeleteTable();
  EXPECT_FALSE(table->Exists());
}

TEST_F(SQLTableComponentTest, StatementTableNamesATableOfTheQuerysDatabase) {
  testing::MakeTable("DB", "T", {{"ID", ftInteger}, {"NOME", ftString, 30}});
  std::unique_ptr<TOrvSQLTable> table =
      SQLTableFactory().NewStatementTable(&Query, "", false, "", "T");
  EXPECT_EQ(table->GetDatabaseName(), "DB");
  EXPECT_FALSE(table->GetActive());
  table->Open();
  ASSERT_EQ(table->GetFieldDefs().size(), 2u);
  EXPECT_EQ(table->GetFieldDefs()[0].Name, "ID");
  EXPECT_TRUE(table->LockTable(1, 0));
  EXPECT_TRUE(table->UnlockTable());

  const TOrvSQLQueryInfo info = SQLTableFactory().DescribeQuery(&Query);
  EXPECT_EQ(info.DatabaseName, "DB");
  EXPECT_FALSE(info.InMemory);
}

}  // namespace
}  // namespace orv
