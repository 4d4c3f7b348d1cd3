#include "app/core/FrmDatore.h"

namespace orv {

TFrmDatore::TFrmDatore(QWidget* owner) : TForm(owner) {
  setObjectName("FrmDatore");
  SetCaption("Datori di lavoro");
  SetClientSize(984, 661);
}

std::unique_ptr<TForm> CreaFrmDatore(QWidget* owner) { return std::make_unique<TFrmDatore>(owner); }

}  // namespace orv
