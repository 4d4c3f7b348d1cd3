#include "app/core/FrmMain.h"

namespace orv {

TFrmMain::TFrmMain() {
  setObjectName("FrmMain");
  SetCaption("Vantorello");
  SetClientSize(800, 600);
}

}  // namespace orv
