// TFrmFestivita: the public holidays as a read-only list with "Aggiorna" and "Chiudi", and a
// navigator (first, prior, next, last, insert, delete, edit, post) whose editing buttons stay
// disabled, since the list cannot be modified.
#pragma once

#include <memory>

#include "app/core/FrmElencoRiferimento.h"

namespace orv {

class TDBNavigator;

class TFrmFestivita : public TFrmElencoRiferimento {
public:
  explicit TFrmFestivita(QWidget* owner = nullptr);

  TDBNavigator* Navigator;
};

std::unique_ptr<TForm> CreaFrmFestivita(QWidget* owner);

}  // namespace orv
