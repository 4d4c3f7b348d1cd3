// TFrmPreparazioneArchivio: the small window of the first start, shown while the data module
// fills the database it has just made: "Preparazione dell'archivio..." above a bar of the steps
// done. It owns no data; the start-up hands it each step the data module reports and frees it
// when the data module is ready.
#pragma once

#include "platform/ui/Form.h"

class QLabel;
class QProgressBar;

namespace orv {

class TFrmPreparazioneArchivio : public TForm {
public:
  // Centred on the screen, not yet shown.
  TFrmPreparazioneArchivio();

  // Shows the window when it is hidden, sets the bar to `fatti` of `totale` steps and lets the
  // window draw itself; input stays queued.
  void Avanza(int fatti, int totale);

  QLabel* lblPreparazione = nullptr;
  QProgressBar* pbAvanzamento = nullptr;
};

}  // namespace orv
