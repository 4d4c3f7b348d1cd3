// TFrmDatore: the employers' registry, a searchable list of the employers on the left and the
// edits of the current one on the right, with new, edit, save, cancel, delete and close. Its
// logic is TDatoreLogica; what the two registries share is TFrmAnagrafica's.
#pragma once

#include <memory>

#include "app/core/FrmAnagrafica.h"

class QWidget;

namespace orv {

class TFrmDatore : public TFrmAnagrafica {
public:
  explicit TFrmDatore(QWidget* owner = nullptr);
};

// The form of the command "&Datori di lavoro".
std::unique_ptr<TForm> CreaFrmDatore(QWidget* owner);

}  // namespace orv
