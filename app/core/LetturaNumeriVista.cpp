/*
 * Runs a form's action and turns a refused entry into a warning, then focus on the control at
 * fault.
 */
#include "app/core/LetturaNumeriVista.h"

#include <QLineEdit>
#include <QString>

#include "app/core/DatoNonValido.h"
#include "platform/ui/DialogService.h"

namespace orv {

void LeggendoNumeri(QWidget& form, const std::function<void()>& azione) {
  try {
    azione();
  } catch (const EDatoNonValido& errore) {
    DialogService().MessageDlg(errore.Message, mtWarning, {mbOK});
    auto* controllo = form.findChild<QWidget*>(QString::fromStdString(errore.Controllo));
    // A refusal from a grid cell may carry a column title, which matches no widget: the message is
    // then all.
    if (!controllo) return;
    controllo->setFocus(Qt::OtherFocusReason);
    if (auto* edit = qobject_cast<QLineEdit*>(controllo)) edit->selectAll();
  }
}

}  // namespace orv
