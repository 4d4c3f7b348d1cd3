#include "platform/ui/DataControls.h"

#include "platform/ui/DialogService.h"

namespace orv {

bool ConfirmRecordDelete() {
  return DialogService().MessageDlg("Eliminare il record?", mtConfirmation, {mbYes, mbNo}) ==
         mrYes;
}

}  // namespace orv
