// Tests of datasets and tables: a database file "DB" in a scratch folder, reached through a
// database component of that name in the default session (created, kept connected), and the
// built-in MEMORY database, fresh for each test; lock waits run on the fake clock. MakeTable
// creates a table through a TOrvTable from a list of columns and indexes.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvSession.h"
#include "engine/components/OrvTable.h"
#include "platform/data/FieldType.h"
#include "platform/data/IndexDefs.h"
#include "testing/FakeClock.h"
#include "testing/ScopedEngineDatabases.h"
#include "testing/ScratchFolder.h"

namespace orv::testing {

struct TTableColumn {
  std::string Name;
  TFieldType Type;
  int Size = 0;
  bool Required = false;
};

struct TTableIndex {
  TTableIndex(std::string name, std::string fields, TIndexOptions options = 0,
              std::string descFields = "", std::string caseInsFields = "")
      : Name(std::move(name)), Fields(std::move(fields)), Options(options),
        DescFields(std::move(descFields)), CaseInsFields(std::move(caseInsFields)) {}
  std::string Name;
  std::string Fields;
  TIndexOptions Options;
  std::string DescFields;
  std::string CaseInsFields;
};

// Creates (replacing) the table in the database named databaseName.
void MakeTable(const std::string& databaseName, const std::string& tableName,
               const std::vector<TTableColumn>& columns,
               const std::vector<TTableIndex>& indexes = {});

// A closed table component on a table of the database.
std::unique_ptr<TOrvTable> NewTable(const std::string& databaseName, const std::string& tableName);

class TDataSetTablesTest : public ::testing::Test {
protected:
  TDataSetTablesTest();
  // Every session is stopped, so no database of the test stays connected.
  ~TDataSetTablesTest() override;

  std::string File(const std::string& name = "db.orv") const { return FFolder.File(name); }
  // "DB" becomes multi-user (closed; it opens when used), and a second program is set up: a session
  // "OTHER" with a multi-user database "DB" on the same file.
  void AddOtherProgram();

  TScratchFolder FFolder;
  TFakeClock FClock;
  TScopedEngineDatabases FDatabases;
  // The database file "DB", connected.
  std::unique_ptr<TOrvDatabase> FDatabase;
  std::unique_ptr<TOrvSession> FOtherSession;
  std::unique_ptr<TOrvDatabase> FOther;
};

}  // namespace orv::testing
