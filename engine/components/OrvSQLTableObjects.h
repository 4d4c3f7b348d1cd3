// The database and table components through which an SQL statement reaches a stored table (a
// FROM, INTO or INSERT table). They live with the components, which the SQL engine's layer sits
// below; nothing here is opened.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace orv {

class TDataSet;
class TOrvDatabase;
class TOrvTable;

// A fresh "TEMP_DB" database name is drawn at most this many times.
constexpr int32_t SQLTemporaryNameTries = 3;

// Makes the database object in every case (the query's MultiUser and DisableTempFiles when it
// has a database, its session) named "TEMP_DB" and a new GUID: only a name another database of
// the session holds is drawn again, at most SQLTemporaryNameTries times in all, and any other
// failure, or the last duplicate, passes on. The table belongs to that database when
// databaseFileName is given, else to the query's, in memory when asked or when the query is.
// newGuid draws the GUIDs (NewGUIDString when empty).
void CreateSQLTableObjects(TDataSet* query, const std::string& databaseFileName,
                           std::unique_ptr<TOrvDatabase>& database,
                           std::unique_ptr<TOrvTable>& table, bool inMemory,
                           const std::string& password, const std::string& tableName,
                           const std::function<std::string()>& newGuid = {});
// Frees the table, then the database; never raises.
void FreeSQLTableObjects(std::unique_ptr<TOrvTable>& table,
                         std::unique_ptr<TOrvDatabase>& database) noexcept;

}  // namespace orv
