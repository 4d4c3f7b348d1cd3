// Tests of the database component on real files: a scratch folder, the fake clock (lock retries
// do not wait), fresh built-in databases, and a database component named "DB" in the default
// session for any file of the folder. Files hold the disk engine's sample table "Rows"
// (DiskTableSample.h), read and written through the component's engine session.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvLocalSession.h"
#include "engine/components/OrvMain.h"
#include "engine/components/OrvSession.h"
#include "testing/DiskTableSample.h"
#include "testing/FakeClock.h"
#include "testing/ScopedEngineDatabases.h"
#include "testing/ScratchFolder.h"

namespace orv::testing {

class TDatabaseComponentTest : public ::testing::Test {
protected:
  // Every session is stopped, so no database of the test stays connected.
  ~TDatabaseComponentTest() override { GetDefaultSession()->Close(); }

  std::string File(const std::string& name = "db.orv") const { return FFolder.File(name); }
  // A closed database component on the file, in the default session.
  static std::unique_ptr<TOrvDatabase> NewDatabase(const std::string& fileName,
                                                   const std::string& databaseName = "DB") {
    auto database = std::make_unique<TOrvDatabase>(nullptr);
    database->SetDatabaseName(databaseName);
    database->SetDatabaseFileName(fileName);
    return database;
  }
  // The database data object the connected database is bound to.
  static TOrvDatabaseData& DataOf(const TOrvDatabase& database) {
    return *static_cast<TOrvLocalSession*>(database.GetHandle())->GetDatabaseData();
  }
  // The rows of the sample table, read through the connected database.
  static int64_t RowCount(const TOrvDatabase& database) {
    TDiskTableCursor cursor(DataOf(database), *database.GetHandle(), "Rows");
    cursor.Open();
    return cursor.RecordCount();
  }
  // Inserts rows first .. first + count - 1 of the sample table through the connected database.
  static void InsertRows(const TOrvDatabase& database, int32_t first, int32_t count) {
    TDiskTableCursor cursor(DataOf(database), *database.GetHandle(), "Rows");
    cursor.Open();
    for (int32_t i = first; i < first + count; ++i) ASSERT_TRUE(InsertRow(cursor, i));
  }

  TScratchFolder FFolder;
  TFakeClock FClock;
  TScopedEngineDatabases FDatabases;
};

}  // namespace orv::testing
