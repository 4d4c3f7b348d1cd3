// Making a form's controls in code, and silencing them when the form goes. A control's Qt object
// name is its name in the form, so tests and the form's own code find it the same way.
#pragma once

#include <QWidget>

namespace orv {

template <typename T>
T* CreaControllo(QWidget* parent, const char* nome, int x, int y, int larghezza, int altezza) {
  T* controllo = new T(parent);
  controllo->setObjectName(nome);
  controllo->setGeometry(x, y, larghezza, altezza);
  return controllo;
}

// Silences every control of a form that is going away: a control emits no change (a combo's
// model emptied, a grid's current cell lost) into the handlers of a form already destroyed.
inline void SilenziaControlli(QWidget& form) {
  for (QObject* controllo : form.findChildren<QObject*>()) controllo->blockSignals(true);
}

}  // namespace orv
