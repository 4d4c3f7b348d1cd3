/*
 * Builds the window where manual payslip items are added and deleted, and hands each action to
 * FLogica, which supplies the title, the item types, their rates and the stored rows. After an add
 * or a delete the grid is filled again from FLogica instead of being patched, so it shows what is
 * stored. FDatiIniziali is the state the edits are compared with to find unsaved changes; it is
 * taken once the form is filled, and moves on when a type sets its rate or an item is added.
 */
#include "app/core/FrmVociCedolino.h"

#include "app/core/LetturaNumeriVista.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "platform/ui/Application.h"
#include "platform/ui/Binders.h"
#include "platform/ui/StringGrid.h"

namespace orv {

namespace {

// The position in kColonne is the grid's column and must match the order of the values in each row
// from FLogica.CaricaVoci; btnEliminaClick relies on the ID being column 0.
struct TColonnaGriglia {
  const char* Titolo;
  int Larghezza;
};
constexpr TColonnaGriglia kColonne[] = {{"ID", 45},        {"Codice", 80},   {"Descrizione", 300},
                                        {"Quantita", 80},  {"Base", 90},     {"Importo", 100},
                                        {"Tipo", 100}};

// The parent deletes the control through Qt's ownership, so the pointers kept by the form are
// never deleted by hand.
template <class T>
T* Controllo(QWidget* parent, const char* nome, int left, int top, int width, int height) {
  auto* controllo = new T(parent);
  controllo->setObjectName(nome);
  controllo->setGeometry(left, top, width, height);
  return controllo;
}

QLabel* Etichetta(QWidget* parent, const char* nome, const char* testo, int left) {
  auto* etichetta = Controllo<QLabel>(parent, nome, left, 8, 120, 16);
  etichetta->setText(testo);
  return etichetta;
}

QPushButton* Pulsante(QWidget* parent, const char* nome, const char* testo, int left, int top) {
  auto* pulsante = Controllo<QPushButton>(parent, nome, left, top, 90, 26);
  pulsante->setText(testo);
  return pulsante;
}

QLineEdit* Casella(QWidget* parent, const char* nome, const char* testo, int left, int width) {
  auto* casella = Controllo<QLineEdit>(parent, nome, left, 26, width, 24);
  casella->setText(testo);
  return casella;
}

}  // namespace

std::unique_ptr<TFrmVociCedolino> TFrmVociCedolino::CreatePeriodo(QWidget* AOwner, int AMese,
                                                                   int AAnno, int AIDRapporto) {
  // The constructor is private, out of reach of std::make_unique, hence the plain new.
  return std::unique_ptr<TFrmVociCedolino>(
      new TFrmVociCedolino(AOwner, AMese, AAnno, AIDRapporto));
}

TFrmVociCedolino::TFrmVociCedolino(QWidget* owner, int mese, int anno, int idRapporto)
    : TForm(owner), FLogica(mese, anno, idRapporto) {
  setObjectName("FrmVociCedolino");
  SetClientSize(884, 461);

  lblVoce = Etichetta(this, "lblVoce", "Voce", 8);
  lblQta = Etichetta(this, "lblQta", "Quantita", 336);
  lblBase = Etichetta(this, "lblBase", "Base", 424);
  lblAliq = Etichetta(this, "lblAliq", "%", 532);
  lblImporto = Etichetta(this, "lblImporto", "Importo", 610);
  cbVoce = Controllo<QComboBox>(this, "cbVoce", 8, 26, 320, 24);
  edQta = Casella(this, "edQta", "1", 336, 80);
  edBase = Casella(this, "edBase", "0", 424, 100);
  edAliq = Casella(this, "edAliq", "0", 532, 70);
  edImporto = Casella(this, "edImporto", "0", 610, 100);
  btnAggiungi = Pulsante(this, "btnAggiungi", "Aggiungi", 718, 25);
  btnElimina = Pulsante(this, "btnElimina", "Elimina riga", 8, 427);
  btnChiudi = Pulsante(this, "btnChiudi", "Chiudi", 786, 427);
  Grid = Controllo<TStringGrid>(this, "Grid", 8, 60, 868, 359);

  SetCaption(FLogica.Titolo());
  Grid->SetColCount(static_cast<int>(std::size(kColonne)));
  for (int colonna = 0; colonna < Grid->ColCount(); ++colonna) {
    Grid->SetColWidths(colonna, kColonne[colonna].Larghezza);
    Grid->SetCells(colonna, 0, kColonne[colonna].Titolo);
  }
  OnUserChange(cbVoce, [this] { cbVoceChange(); });
  OnClick(btnAggiungi, [this] { btnAggiungiClick(); });
  OnClick(btnElimina, [this] { btnEliminaClick(); });
  OnClick(btnChiudi, [this] { btnChiudiClick(); });
  // Run as the form's creation: a failure is shown and the form still opens.
  Guard([this] {
    // Both loads share one guard: if the types fail to load, the rows are not loaded either.
    CaricaTipiVoce();
    CaricaVoci();
  });
  // Taken after the fill and outside the guard, so a form just opened has no unsaved changes even
  // when loading failed.
  FDatiIniziali = LeggiDati();
}

TVoceManualeDati TFrmVociCedolino::LeggiDati() const {
  return {edQta->text().toStdString(), edBase->text().toStdString(), edAliq->text().toStdString(),
          edImporto->text().toStdString()};
}

void TFrmVociCedolino::CaricaTipiVoce() {
  cbVoce->clear();
  for (const std::string& voce : FLogica.CaricaTipiVoce())
    cbVoce->addItem(QString::fromStdString(voce));
  if (cbVoce->count() == 0) return;
  cbVoce->setCurrentIndex(0);
  // Called directly so that the first type's rate is filled in without waiting for a choice by the
  // user.
  cbVoceChange();
}

void TFrmVociCedolino::CaricaVoci() {
  // Read before the grid is touched, so a failure here leaves the old rows in view.
  const std::vector<std::vector<std::string>> voci = FLogica.CaricaVoci();
  // The grid keeps one data row, empty, when there is no item.
  Grid->SetRowCount(2);
  for (int colonna = 0; colonna < Grid->ColCount(); ++colonna) Grid->SetCells(colonna, 1, "");
  // One row more than the items, for the titles: three items give 4 rows, none gives 2.
  Grid->SetRowCount(std::max<int>(2, static_cast<int>(voci.size()) + 1));
  for (size_t riga = 0; riga < voci.size(); ++riga)
    for (size_t colonna = 0; colonna < voci[riga].size(); ++colonna)
      Grid->SetCells(static_cast<int>(colonna), static_cast<int>(riga) + 1, voci[riga][colonna]);
}

void TFrmVociCedolino::cbVoceChange() {
  edAliq->setText(QString::fromStdString(FLogica.AliquotaTipo(cbVoce->currentIndex())));
  // Only the rate's starting value moves: a rate set by the type is no change of the user's, while
  // a quantity already typed still counts as one.
  FDatiIniziali.Aliquota = edAliq->text().toStdString();
}

void TFrmVociCedolino::btnAggiungiClick() { Aggiungi(); }

// Serves both the button and SaveChanges; the result becomes true only after the item is stored
// and the grid reloaded.
bool TFrmVociCedolino::Aggiungi() {
  const TVoceManualeDati dati = LeggiDati();
  bool aggiunta = false;
  LeggendoNumeri(*this, [&] {
    if (!FLogica.Aggiungi(cbVoce->currentIndex(), dati)) return;
    // The edits keep their texts after an add; this makes them count as saved, so closing does not
    // offer to add the same item again.
    FDatiIniziali = dati;
    CaricaVoci();
    aggiunta = true;
  });
  return aggiunta;
}

void TFrmVociCedolino::btnEliminaClick() {
  const int riga = Grid->Row();
  // The title row, or no row at all, is nothing to delete.
  if (riga < Grid->FixedRows()) return;
  if (FLogica.Elimina(Grid->Cells(0, riga))) CaricaVoci();
}

void TFrmVociCedolino::btnChiudiClick() { close(); }

std::unique_ptr<TForm> CreaFrmVociCedolino(QWidget* owner, int mese, int anno, int idRapporto) {
  return TFrmVociCedolino::CreatePeriodo(owner, mese, anno, idRapporto);
}

}  // namespace orv
