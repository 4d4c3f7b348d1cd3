/*
 * Builds closed table components, creates tables from column and index lists, and sets up and
 * takes down the test's databases. MakeTable works through NewTable, so its component lives only
 * for the call. The second session and its database exist only after AddOtherProgram.
 */
#include "testing/DataSetTables.h"

#include "engine/components/OrvMain.h"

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

void TDataSetTablesTest::AddOtherProgram() {
  FDatabase->Close();
  FDatabase->SetMultiUser(true);
  FOtherSession = std::make_unique<TOrvSession>(nullptr);
  // Both database components are named "DB"; the session name tells them apart.
  FOtherSession->SetSessionName("OTHER");
  FOther = std::make_unique<TOrvDatabase>(nullptr);
  FOther->SetSessionName("OTHER");
  FOther->SetDatabaseName("DB");
  FOther->SetDatabaseFileName(File());
  FOther->SetMultiUser(true);
}

TDataSetTablesTest::~TDataSetTablesTest() {
  // This body runs before the members' own destructors, so the databases go while FDatabases,
  // FClock and FFolder still exist. Without AddOtherProgram the first two resets do nothing.
  FOther.reset();
  FOtherSession.reset();
  FDatabase.reset();
  GetDefaultSession()->Close();
}

}  // namespace orv::testing
