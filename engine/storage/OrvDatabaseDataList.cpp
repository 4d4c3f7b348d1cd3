#include "engine/storage/OrvDatabaseDataList.h"

#include <algorithm>

namespace orv {

void TOrvDatabaseDataList::Add(TOrvDatabaseData* databaseData) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  FItems.push_back(databaseData);
}

void TOrvDatabaseDataList::Remove(TOrvDatabaseData* databaseData) {
  std::lock_guard<std::recursive_mutex> lock(FLock);
  auto it = std::find(FItems.begin(), FItems.end(), databaseData);
  if (it != FItems.end()) FItems.erase(it);
}

TOrvDatabaseDataList& DatabaseDataList() {
  // Never destroyed: a program that ends with exit() while its databases are open closes them
  // when the components' state is destroyed, and each database data then leaves this list.
  static auto* list = new TOrvDatabaseDataList;
  return *list;
}

}  // namespace orv
