#include "app/core/ModificaAnagraficaVista.h"

#include <QWidget>

namespace orv {

void ImpostaModifica(const TControlliModifica& controlli, bool modifica) {
  for (QWidget* attivo : {controlli.PannelloEdit, controlli.Salva, controlli.Annulla})
    attivo->setEnabled(modifica);
  for (QWidget* fermo : {controlli.Nuovo, controlli.Modifica, controlli.Elimina, controlli.Griglia})
    fermo->setEnabled(!modifica);
  if (controlli.Cerca != nullptr) controlli.Cerca->setEnabled(!modifica);
}

}  // namespace orv
