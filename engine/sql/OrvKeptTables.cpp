/*
 * Owns the kept tables in one list, which Keep extends and Release empties as a whole; the
 * destructor ends with the same Release.
 */
#include "engine/sql/OrvKeptTables.h"

#include <string_view>
#include <utility>

#include "engine/sql/OrvSQLTable.h"

namespace orv {

namespace {

// The name every temporary index is made under, followed by a GUID.
constexpr std::string_view TemporaryIndexNamePrefix = "TEMPORARY_INDEX_";

}  // namespace

TOrvKeptTables::TOrvKeptTables() = default;
TOrvKeptTables::~TOrvKeptTables() { Release(); }

bool TOrvKeptTables::HoldsTemporaryIndex(const TOrvSQLTable& table) {
  return table.GetActive() && table.GetIndexName().starts_with(TemporaryIndexNamePrefix);
}

void TOrvKeptTables::Keep(std::unique_ptr<TOrvSQLTable> table) {
  FTables.push_back(std::move(table));
}

void TOrvKeptTables::Release() noexcept {
  // The member list is emptied before the first Close, so anything a Close calls back into finds
  // no table kept.
  std::vector<std::unique_ptr<TOrvSQLTable>> tables = std::move(FTables);
  FTables.clear();
  for (std::unique_ptr<TOrvSQLTable>& table : tables) {
    try {
      // An exception leaving this noexcept function would end the program.
      table->Close();
    } catch (...) {
    }
    table.reset();
  }
}

}  // namespace orv
