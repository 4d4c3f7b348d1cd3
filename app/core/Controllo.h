// Making a form's controls in code. A control's Qt object name is its name in the form, so tests
// and the form's own code find it the same way.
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

}  // namespace orv
