// What the program's form views share when they build and read their controls: a panel of
// labelled controls laid out on a grid, the buttons of a bottom row, and an edit's text as UTF-8.
#pragma once

#include <string>

class QBoxLayout;
class QCheckBox;
class QGridLayout;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QWidget;

namespace orv {

// Places controls on `pannello`, each with its object name and label, `coppiePerRiga` label and
// control pairs a row, in the order they are added: the label beside its control, or above it.
// The panel keeps the controls; this object is needed only while building.
class TPannelloCampi {
public:
  TPannelloCampi(QWidget& pannello, int coppiePerRiga, bool etichettaSopra);

  // The control at the next place, with its label (nullptr: none, the place left empty).
  QWidget* Aggiungi(QWidget* controllo, const char* nome, const char* etichetta);
  QLineEdit* Edit(const char* nome, const char* etichetta);
  QCheckBox* Casella(const char* nome, const char* testo);
  // A memo on a row of its own below the rest, as wide as the panel, taking the spare height.
  QPlainTextEdit* Memo(const char* nome, const char* etichetta);

private:
  QWidget& FPannello;
  QGridLayout* FGriglia;
  int FCoppiePerRiga;
  bool FEtichettaSopra;
  int FPosto = 0;  // the places taken so far
};

// A button at the end of `riga`, with its object name; Enter never clicks it by default.
QPushButton* CreaPulsante(QBoxLayout& riga, QWidget* owner, const char* nome, const char* testo);

std::string Testo(const QLineEdit& edit);
void Mostra(QLineEdit& edit, const std::string& testo);

}  // namespace orv
