/*
 * Asks the fixed Italian deletion question through ConfirmDelete, No being default.
 */
#include "platform/ui/DataControls.h"

#include "platform/ui/DialogService.h"

namespace orv {

bool ConfirmRecordDelete() {
  return ConfirmDelete("Eliminare il record?");
}

}  // namespace orv
