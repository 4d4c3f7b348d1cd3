/*
 * Holds one process-wide factory pointer, empty until installed, and passes each request for a
 * table on to it unchanged.
 */
#include "engine/sql/OrvLastAutoincTable.h"

#include <atomic>

#include "engine/foundations/OrvExcept.h"

namespace orv {

namespace {

std::atomic<TOrvLastAutoincTableFactory> installedFactory{nullptr};

}  // namespace

TOrvLastAutoincTableFactory InstallLastAutoincTableFactory(TOrvLastAutoincTableFactory factory) {
  // The swap is one atomic step, so of two concurrent installs each gets back exactly the factory
  // it replaced.
  return installedFactory.exchange(factory);
}

std::unique_ptr<TOrvLastAutoincTable> OpenLastAutoincTable(const std::string& sessionName,
                                                           const std::string& databaseName,
                                                           const std::string& tableName,
                                                           const std::string& columnName,
                                                           bool inMemory) {
  // Loaded once, so the null test and the call see the same pointer even if another thread removes
  // the factory in between.
  const TOrvLastAutoincTableFactory factory = installedFactory.load();
  if (!factory) throw EOrvException(20521, "Tables of LASTAUTOINC are not installed");
  return factory(sessionName, databaseName, tableName, columnName, inMemory);
}

}  // namespace orv
