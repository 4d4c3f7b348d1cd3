/*
 * Forwards expression work to one process-wide services object, held in an atomic pointer without
 * ownership, so the installer must keep it alive while calls can reach it.
 */
#include "engine/storage/OrvExpression.h"

#include <atomic>

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvVariant.h"

namespace orv {

namespace {

std::atomic<TOrvExpressionServices*> InstalledServices{nullptr};

TOrvExpressionServices& Services() {
  TOrvExpressionServices* services = InstalledServices.load();
  if (!services) throw EOrvException(20320, "SQL engine services are not installed");
  return *services;
}

}  // namespace

TOrvExpressionServices* InstallExpressionServices(TOrvExpressionServices* services) {
  return InstalledServices.exchange(services);
}

std::unique_ptr<TOrvBaseExpression> CreateExpression() { return Services().CreateExpression(); }

bool IsDefaultValueExpression(const TOrvVariant& value) {
  // Tested before Services() is reached, so a NULL or integer default works with nothing
  // installed.
  if (value.IsNull() || !value.IsStringDataType() || value.StrLen() <= 0) return false;
  return Services().IsDefaultValueExpression(value);
}

}  // namespace orv
