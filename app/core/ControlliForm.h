// Making a form's controls where its layout puts them: each control gets its object name (so
// tests find it) and its place in the parent, in pixels.
#pragma once

#include <QLabel>
#include <QPushButton>
#include <QRect>
#include <QString>

namespace orv {

template <typename T>
T* CreaControllo(QWidget* parent, const char* nome, QRect posto) {
  auto* controllo = new T(parent);
  controllo->setObjectName(nome);
  controllo->setGeometry(posto);
  return controllo;
}

inline QPushButton* CreaPulsante(QWidget* parent, const char* nome, const char* testo, QRect posto) {
  auto* pulsante = CreaControllo<QPushButton>(parent, nome, posto);
  pulsante->setText(QString::fromUtf8(testo));
  return pulsante;
}

inline QLabel* CreaEtichetta(QWidget* parent, const char* testo, QRect posto) {
  auto* etichetta = new QLabel(QString::fromUtf8(testo), parent);
  etichetta->setGeometry(posto);
  return etichetta;
}

}  // namespace orv
