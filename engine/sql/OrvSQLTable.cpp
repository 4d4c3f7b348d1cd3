/*
 * Keeps one process-wide pointer to the table factory, swapped and read atomically; the getter
 * raises while none is installed.
 */
#include "engine/sql/OrvSQLTable.h"

#include <atomic>

#include "engine/foundations/OrvExcept.h"

namespace orv {

namespace {

std::atomic<const TOrvSQLTableFactory*> installedFactory{nullptr};

}  // namespace

const TOrvSQLTableFactory* InstallSQLTableFactory(const TOrvSQLTableFactory* factory) {
  // The returned pointer lets a caller restore the previous factory later.
  return installedFactory.exchange(factory);
}

const TOrvSQLTableFactory& SQLTableFactory() {
  const TOrvSQLTableFactory* factory = installedFactory.load();
  if (!factory) throw EOrvException(20474, "Tables of the SQL engine are not installed");
  return *factory;
}

}  // namespace orv
