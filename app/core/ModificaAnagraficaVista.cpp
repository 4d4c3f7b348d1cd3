#include "app/core/ModificaAnagraficaVista.h"

#include <QWidget>

namespace orv {

void ImpostaModifica(const TControlliModifica& controlli, bool modifica) {
  for (QWidget* attivo : {controlli.PannelloEdit, controlli.Salva, controlli.Annulla})
    attivo->setEnabled(modifica);
  for (QWidget* fermo : {controlli.Nuovo, controlli.Modifica, controlli.Elimina, controlli.Griglia})
    fermo->setEnabled(!modifica);
  if (controlli.Cerca != nullptr) controlli.Cerca->setEnabled(!modifica);
  if (!modifica) return;
  // The first field of the panel in the tab order takes the focus, the user types there.
  QWidget* pannello = controlli.PannelloEdit;
  for (QWidget* w = pannello->nextInFocusChain(); w != pannello; w = w->nextInFocusChain()) {
    if (pannello->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled()) {
      w->setFocus();
      return;
    }
  }
}

}  // namespace orv
