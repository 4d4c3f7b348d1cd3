#include "app/core/FrmDomestico.h"

namespace orv {

TFrmDomestico::TFrmDomestico(QWidget* owner) : TForm(owner) {
  setObjectName("FrmDomestico");
  SetCaption("Lavoratori domestici");
  SetClientSize(984, 581);
}

std::unique_ptr<TForm> CreaFrmDomestico(QWidget* owner) {
  return std::make_unique<TFrmDomestico>(owner);
}

}  // namespace orv
