/*
 * Keeps the sessions and table data of one database and passes commits and rollbacks on to the
 * page manager and the tables. Most operations hold the database lock for their whole body and
 * call one another while holding it, which works only because the lock is re-entrant. A table data
 * leaves the list through RemoveTableData, called from its own destructor, so deleting the object
 * is enough to unlist it.
 */
#include "engine/storage/OrvDatabaseData.h"

#include <algorithm>

#include "engine/storage/OrvBaseSession.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvDatabaseDataList.h"
#include "engine/storage/OrvPageManager.h"
#include "engine/storage/OrvTableData.h"
#include "platform/os/Collation.h"
#include "platform/os/Exception.h"

namespace orv {

namespace {

// Compares pointers and does not delete the item; an item that is not in the list is ignored.
template <class T>
void EraseFirst(std::vector<T*>& list, T* item) {
  auto it = std::find(list.begin(), list.end(), item);
  if (it != list.end()) list.erase(it);
}

}  // namespace

TOrvDatabaseData::TOrvDatabaseData() = default;

TOrvDatabaseData::~TOrvDatabaseData() {
  // Each table data removes itself from the list as it goes.
  while (!FTableDataList.empty()) delete FTableDataList.front();
  // Taken only after the tables are gone. Their destructors take the database lock, and the list
  // lock must never be requested while that one is held, nor held out of order.
  TOrvDatabaseDataListLock listLock;
  DatabaseDataList().Remove(this);
}

bool TOrvDatabaseData::TableExists(const std::string& tableName) {
  TOrvDatabaseDataLock lock(*this);
  std::vector<std::string> names;
  // Goes through the virtual GetTablesList, so an engine that overrides it also decides which
  // tables exist here.
  GetTablesList(names);
  const AnsiString wanted = AnsiUpperCase(AnsiString(tableName));
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& name) { return AnsiUpperCase(AnsiString(name)) == wanted; });
}

void TOrvDatabaseData::ConnectSession(TOrvBaseSession& session) {
  TOrvDatabaseDataLock lock(*this);
  FSessionList.push_back(&session);
  session.SetSessionID(0);
}

void TOrvDatabaseData::DisconnectSession(TOrvBaseSession& session) {
  TOrvDatabaseDataLock lock(*this);
  EraseFirst(FSessionList, &session);
}

bool TOrvDatabaseData::FreeIfNoSessionsConnected() {
  if (!FSessionList.empty()) return false;
  // No scope guard may be active at this point: it would unlock a mutex that the delete has
  // already destroyed.
  delete this;
  return true;
}

void TOrvDatabaseData::GetTablesList(std::vector<std::string>& list) {
  TOrvDatabaseDataLock lock(*this);
  for (TOrvTableData* tableData : FTableDataList) list.push_back(tableData->GetTableName());
}

TOrvTableData* TOrvDatabaseData::CreateTableData(TOrvCursor&) { throw EAbstractError(); }

TOrvTableData* TOrvDatabaseData::FindTableData(TOrvCursor& cursor) {
  TOrvDatabaseDataLock lock(*this);
  const AnsiString wanted = AnsiUpperCase(AnsiString(cursor.GetTableName()));
  for (TOrvTableData* tableData : FTableDataList) {
    if (AnsiUpperCase(AnsiString(tableData->GetTableName())) == wanted) return tableData;
  }
  return nullptr;
}

TOrvTableData* TOrvDatabaseData::FindOrCreateTableData(TOrvCursor& cursor) {
  // Held across both the search and the creation, so two threads asking for the same table cannot
  // each create one.
  TOrvDatabaseDataLock lock(*this);
  TOrvTableData* tableData = FindTableData(cursor);
  return tableData ? tableData : CreateTableData(cursor);
}

int32_t TOrvDatabaseData::GetNewObjectId() { throw EAbstractError(); }

void TOrvDatabaseData::Commit(int32_t sessionID, bool) {
  TOrvDatabaseDataLock lock(*this);
  if (FPageManager) FPageManager->ApplyChanges(sessionID);
}

void TOrvDatabaseData::Rollback(int32_t sessionID) {
  TOrvDatabaseDataLock lock(*this);
  if (FPageManager) FPageManager->CancelChanges(sessionID);
  // Walks the live list, so a table data's Rollback must not add or remove entries.
  for (TOrvTableData* tableData : FTableDataList) tableData->Rollback(sessionID);
}

void TOrvDatabaseData::DeleteTableData(TOrvTableData* tableData) {
  TOrvDatabaseDataLock lock(*this);
  // The destructor re-enters the lock through RemoveTableData on this same thread.
  delete tableData;
}

void TOrvDatabaseData::RemoveTableData(TOrvTableData* tableData) {
  TOrvDatabaseDataLock lock(*this);
  EraseFirst(FTableDataList, tableData);
}

}  // namespace orv
