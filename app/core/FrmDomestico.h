// TFrmDomestico: the domestic workers' registry, a searchable list of the workers on the left and
// the edits of the current one on the right, with new, edit, save, cancel, delete and close. Its
// logic is TDomesticoLogica; what the two registries share is TFrmAnagrafica's.
#pragma once

#include <memory>

#include "app/core/FrmAnagrafica.h"

class QWidget;

namespace orv {

class TFrmDomestico : public TFrmAnagrafica {
public:
  explicit TFrmDomestico(QWidget* owner = nullptr);
};

// The form of the command "&Lavoratori domestici".
std::unique_ptr<TForm> CreaFrmDomestico(QWidget* owner);

}  // namespace orv
