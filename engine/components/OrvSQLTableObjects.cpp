/*
 * Builds the database and table pair through which a statement reaches a stored table, and takes
 * it apart again. The database object comes first, because a table given a file name is bound to
 * it by the name drawn here; otherwise the table uses the query's database name. The caller's
 * unique pointers own both objects.
 */
#include "engine/components/OrvSQLTableObjects.h"

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvTable.h"
#include "platform/data/DatabaseError.h"
#include "platform/os/SystemServices.h"

namespace orv {

void CreateSQLTableObjects(TDataSet* query, const std::string& databaseFileName,
                           std::unique_ptr<TOrvDatabase>& database,
                           std::unique_ptr<TOrvTable>& table, bool inMemory,
                           const std::string& password, const std::string& tableName,
                           const std::function<std::string()>& newGuid) {
  auto* dataset = dynamic_cast<TOrvDataSet*>(query);
  database = std::make_unique<TOrvDatabase>(nullptr);
  if (dataset && dataset->GetDatabase()) {
    database->SetMultiUser(dataset->GetDatabase()->GetMultiUser());
    database->SetDisableTempFiles(dataset->GetDatabase()->GetDisableTempFiles());
  }
  database->SetDatabaseFileName(databaseFileName);
  // The session goes in before a name is drawn, since a name counts as a duplicate within its
  // session.
  if (dataset) database->SetSessionName(dataset->GetSessionName());
  for (int32_t attempt = 1;; ++attempt) {
    try {
      database->SetDatabaseName("TEMP_DB" + (newGuid ? newGuid() : NewGUIDString()));
      break;
    } catch (const EDatabaseError& e) {
      // The duplicate is recognised by its message text alone, so rewording that error would end
      // the retries at the first attempt.
      const bool duplicate = e.Message.find("Duplicate database name") != std::string::npos;
      if (!duplicate || attempt == SQLTemporaryNameTries) throw;
    }
  }
  database->SetPassword(password);
  database->SetSilentMode(true);
  table = std::make_unique<TOrvTable>(nullptr);
  if (dataset) table->SetSessionName(dataset->GetSessionName());
  table->SetDatabaseName(!databaseFileName.empty() ? database->GetDatabaseName()
                         : dataset ? dataset->GetDatabaseName()
                                   : std::string());
  table->SetTableName(tableName);
  // A false inMemory does not override a query that is itself in memory.
  if (inMemory || (dataset && dataset->GetInMemory())) table->SetInMemory(true);
}

void FreeSQLTableObjects(std::unique_ptr<TOrvTable>& table,
                         std::unique_ptr<TOrvDatabase>& database) noexcept {
  table.reset();
  database.reset();
}

}  // namespace orv
