#include "testing/DataSetTables.h"

#include "engine/components/OrvMain.h"
#include "engine/components/OrvSession.h"

namespace orv::testing {

void MakeTable(const std::string& databaseName, const std::string& tableName,
               const std::vector<TTableColumn>& columns, const std::vector<TTableIndex>& indexes) {
  std::unique_ptr<TOrvTable> table = NewTable(databaseName, tableName);
  for (const TTableColumn& column : columns)
    table->FieldDefs().Add(column.Name, column.Type, column.Size, column.Required);
  for (const TTableIndex& index : indexes) {
    TIndexDef& def = table->IndexDefs().Add(index.Name, index.Fields, index.Options);
    def.SetDescFields(index.DescFields);
    def.SetCaseInsFields(index.CaseInsFields);
  }
  table->CreateTable();
}

std::unique_ptr<TOrvTable> NewTable(const std::string& databaseName,
                                    const std::string& tableName) {
  auto table = std::make_unique<TOrvTable>(nullptr);
  table->SetDatabaseName(databaseName);
  table->SetTableName(tableName);
  return table;
}

TDataSetTablesTest::TDataSetTablesTest() {
  FDatabase = std::make_unique<TOrvDatabase>(nullptr);
  FDatabase->SetDatabaseName("DB");
  FDatabase->SetDatabaseFileName(File());
  FDatabase->CreateDatabase();
  FDatabase->Open();
}

TDataSetTablesTest::~TDataSetTablesTest() {
  FDatabase.reset();
  GetDefaultSession()->Close();
}

}  // namespace orv::testing
