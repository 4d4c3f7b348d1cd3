// The table LASTAUTOINC(table, column) reads: a table of the query's database opened for reading,
// the declared type of the column and the last value the session got for it. The tables belong to
// the database components, so the components install a factory for them once at start-up, as they
// install the storage engine's own cursors.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/foundations/OrvTypes.h"

namespace orv {

class TOrvLastAutoincTable {
public:
  virtual ~TOrvLastAutoincTable() = default;
  // The column's declared type.
  virtual TOrvAdvancedFieldType GetFieldType() const = 0;
  // The last value the session got for the column.
  virtual int64_t LastAutoincValue() = 0;
};

// Opens the table of the named database (MEMORY when inMemory) and session; a column the table
// lacks raises 30337 "Field '%s' not found".
using TOrvLastAutoincTableFactory = std::unique_ptr<TOrvLastAutoincTable> (*)(
    const std::string& sessionName, const std::string& databaseName, const std::string& tableName,
    const std::string& columnName, bool inMemory);

// Installs the factory (nullptr removes it) and answers the one it replaced.
TOrvLastAutoincTableFactory InstallLastAutoincTableFactory(TOrvLastAutoincTableFactory factory);

// The table from the installed factory; without one 20521 "Tables of LASTAUTOINC are not
// installed".
std::unique_ptr<TOrvLastAutoincTable> OpenLastAutoincTable(const std::string& sessionName,
                                                           const std::string& databaseName,
                                                           const std::string& tableName,
                                                           const std::string& columnName,
                                                           bool inMemory);

}  // namespace orv
