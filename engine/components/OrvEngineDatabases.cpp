/*
 * Starts and ends the engine under the lock of the database data list. Start-up installs the
 * services before it adds the two databases, and sets its flag last, so an exception on the way
 * leaves it unset. Shutdown empties the list and clears the flag.
 */
#include "engine/components/OrvEngineDatabases.h"

#include "engine/components/OrvLocalCursor.h"
#include "engine/components/OrvSQLTableComponent.h"
#include "engine/components/OrvSQLTableServicesImpl.h"
#include "engine/components/OrvTable.h"
#include "engine/sql/OrvExpressions.h"
#include "engine/storage/OrvDatabaseDataList.h"
#include "engine/storage/OrvDesignTimeMode.h"
#include "engine/storage/OrvMemoryDatabase.h"
#include "engine/storage/OrvTempDatabase.h"

namespace orv {

namespace {

bool builtInDatabasesAdded = false;  // guarded by the list's lock

}  // namespace

void InitializeEngineDatabases() {
  TOrvDatabaseDataListLock listLock;
  if (builtInDatabasesAdded) return;
  InstallSQLExpressionServices();
  InstallLocalEngineCursors();
  InstallLastAutoincTables();
  InstallSQLTableServicesOfComponents();
  InstallSQLTables();
  DatabaseDataList().Add(new TOrvMemoryDatabaseData());
  DatabaseDataList().Add(new TOrvTemporaryDatabaseData());
  DesignTimeMode = false;
  builtInDatabasesAdded = true;
}

void FinalizeEngineDatabases() {
  // The front entry is fetched anew each time, because deleting an object removes it from the list
  // being walked.
  TOrvDatabaseDataListLock listLock;
  while (!DatabaseDataList().GetItems().empty()) delete DatabaseDataList().GetItems().front();
  builtInDatabasesAdded = false;
}

}  // namespace orv
