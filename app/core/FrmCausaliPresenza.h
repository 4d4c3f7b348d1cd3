// TFrmCausaliPresenza: the attendance reasons as a read-only list with "Aggiorna" and "Chiudi".
#pragma once

#include <memory>

#include "app/core/FrmElencoRiferimento.h"

namespace orv {

class TFrmCausaliPresenza : public TFrmElencoRiferimento {
public:
  explicit TFrmCausaliPresenza(QWidget* owner = nullptr);
};

std::unique_ptr<TForm> CreaFrmCausaliPresenza(QWidget* owner);

}  // namespace orv
