/*
 * Holds the installed table services in a plain, unsynchronised pointer: installing returns the
 * previous one for restoring, and the getter raises 20484 while it is null.
 */
#include "engine/sql/OrvSQLTableServices.h"

#include "engine/foundations/OrvExcept.h"

namespace orv {
namespace {

TOrvSQLTableServices* InstalledServices = nullptr;

}  // namespace

TOrvSQLTableServices* InstallSQLTableServices(TOrvSQLTableServices* services) {
  TOrvSQLTableServices* previous = InstalledServices;
  InstalledServices = services;
  return previous;
}

TOrvSQLTableServices& SQLTableServices() {
  if (!InstalledServices) throw EOrvException(20484, "SQL table services are not installed");
  return *InstalledServices;
}

}  // namespace orv
