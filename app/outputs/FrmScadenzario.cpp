/*
 * Lists the deadlines of a year in a grid coloured by state, with buttons to generate, close,
 * reopen, add and print them. The constructor lays out the controls and FormCreate then connects
 * them, fills the combo and makes the first list. The handlers pass the grid's current row or the
 * choices in the top panel to FLogica, which holds the data. Those that change deadlines end in
 * CaricaScadenze, which loads again, copies the table to the grid and colours its rows.
 */
#include "app/outputs/FrmScadenzario.h"

#include <QAbstractItemView>
#include <QFrame>
#include <QPalette>
#include <utility>

#include "app/core/Controllo.h"
#include "app/core/ElencoRapporti.h"
#include "app/core/GrigliaTabella.h"
#include "app/core/LetturaNumeriVista.h"
#include "app/core/SelettoreRapporto.h"
#include "platform/ui/Application.h"

namespace orv {
namespace {

using TSL = TScadenzarioLogica;

constexpr int kLarghezza = 1080;
constexpr int kAltezza = 600;
constexpr int kAltezzaAlto = 44;
constexpr int kAltezzaBasso = 48;
// They add up to 1025 of the form's 1080 pixels; the rest is room for the frame and the scroll
// bar.
constexpr int kLarghezzeColonne[TSL::NumColonne] = {85, 135, 160, 160, 310, 85, 90};

QFrame* Pannello(QWidget* parent, const char* nome, int y, int altezza) {
  return CreaControllo<QFrame>(parent, nome, 0, y, kLarghezza, altezza);
}

// Answers the control with its own type, so that making it, giving it its text and storing it in
// its field fit in one expression without a cast.
template <class T>
T* ConTesto(T* controllo, const char* testo) {
  controllo->setText(testo);
  return controllo;
}

}  // namespace

TFrmScadenzario::TFrmScadenzario(QWidget* owner) : TForm(owner) {
  setObjectName("FrmScadenzario");
  SetCaption("Scadenzario");
  SetClientSize(kLarghezza, kAltezza);
  QFrame* alto = Pannello(this, "pnlTop", 0, kAltezzaAlto);
  lblAnno = ConTesto(CreaControllo<QLabel>(alto, "lblAnno", 8, 12, 36, 20), "Anno");
  edAnno = CreaControllo<QLineEdit>(alto, "edAnno", 44, 9, 60, 26);
  lblRapporto = ConTesto(CreaControllo<QLabel>(alto, "lblRapporto", 120, 12, 60, 20), "Rapporto");
  cbRapporto = CreaControllo<QComboBox>(alto, "cbRapporto", 182, 9, 420, 26);
  chkSoloDaFare =
      ConTesto(CreaControllo<QCheckBox>(alto, "chkSoloDaFare", 618, 9, 110, 26), "Solo da fare");
  btnAggiorna =
      ConTesto(CreaControllo<QPushButton>(alto, "btnAggiorna", 740, 8, 100, 28), "Aggiorna");
  btnGenera = ConTesto(CreaControllo<QPushButton>(alto, "btnGenera", 848, 8, 150, 28),
                       "Genera automatiche");
  Grid = CreaControllo<TStringGrid>(this, "Grid", 0, kAltezzaAlto, kLarghezza,
                                    kAltezza - kAltezzaAlto - kAltezzaBasso);
  QFrame* basso = Pannello(this, "pnlBottom", kAltezza - kAltezzaBasso, kAltezzaBasso);
  lblInfo = ConTesto(CreaControllo<QLabel>(basso, "lblInfo", 8, 14, 300, 20),
                     "Scadenze visualizzate: 0");
  btnEseguito = ConTesto(CreaControllo<QPushButton>(basso, "btnEseguito", 430, 10, 120, 28),
                         "Segna eseguito");
  btnRiapri = ConTesto(CreaControllo<QPushButton>(basso, "btnRiapri", 556, 10, 90, 28), "Riapri");
  btnNuova = ConTesto(CreaControllo<QPushButton>(basso, "btnNuova", 652, 10, 120, 28),
                      "Nuova scadenza");
  btnStampa = ConTesto(CreaControllo<QPushButton>(basso, "btnStampa", 778, 10, 150, 28),
                       "Stampa scadenzario");
  btnChiudi = ConTesto(CreaControllo<QPushButton>(basso, "btnChiudi", 972, 10, 100, 28), "Chiudi");
  // Comes last because FormCreate connects the buttons and reads the year and the combo, so all of
  // them must exist by then.
  Guard([this] { FormCreate(); });
}

QColor TFrmScadenzario::ColoreStato(const std::string& stato, const QColor& finestra) {
  if (stato == "SCADUTO") return {255, 215, 215};
  if (stato == "DA FARE") return {255, 255, 223};
  if (stato == "ESEGUITO") return {223, 240, 223};
  // The blank row of an empty list has no state and ends here.
  return finestra;
}

void TFrmScadenzario::FormCreate() {
  // A button added to this table gets the same wrapping as the others, LeggendoNumeri inside
  // Guard.
  const std::pair<QPushButton*, void (TFrmScadenzario::*)()> gestori[] = {
      {btnAggiorna, &TFrmScadenzario::btnAggiornaClick},
      {btnGenera, &TFrmScadenzario::btnGeneraClick},
      {btnEseguito, &TFrmScadenzario::btnEseguitoClick},
      {btnRiapri, &TFrmScadenzario::btnRiapriClick},
      {btnNuova, &TFrmScadenzario::btnNuovaClick},
      {btnStampa, &TFrmScadenzario::btnStampaClick},
      {btnChiudi, &TFrmScadenzario::btnChiudiClick}};
  for (const auto& [pulsante, gestore] : gestori)
    connect(pulsante, &QPushButton::clicked, this,
            [this, gestore = gestore] {
              Guard([this, gestore] { LeggendoNumeri(*this, [this, gestore] { (this->*gestore)(); }); });
            });

  edAnno->setText(QString::number(AnnoCorrente()));
  Grid->SetColCount(TSL::NumColonne);
  Grid->SetRowCount(2);
  Grid->SetFixedRows(1);
  Grid->SetFixedCols(0);
  Grid->SetDefaultRowHeight(24);
  Grid->setSelectionBehavior(QAbstractItemView::SelectRows);
  for (int col = 0; col < TSL::NumColonne; ++col) Grid->SetColWidths(col, kLarghezzeColonne[col]);
  // Shown once before anything is read, so the grid already has the logic's table if one of the
  // next steps throws.
  MostraTabella(*Grid, FLogica.Griglia());

  FLogica.CaricaRapporti();
  // Takes index 0, so the first relationship of the list sits at index 1. Scelta and btnNuovaClick
  // pass the combo's index as it is, and the logic has to count this entry in.
  cbRapporto->addItem(TSL::kTuttiIRapporti);
  for (const std::string& voce : FLogica.Rapporti().Voci())
    cbRapporto->addItem(QString::fromStdString(voce));
  cbRapporto->setCurrentIndex(0);
  GeneraEMostra();
}

TSceltaScadenze TFrmScadenzario::Scelta() const {
  return {AnnoSelezionato(*edAnno), cbRapporto->currentIndex(), chkSoloDaFare->isChecked()};
}

// Grid rows are passed to the logic unshifted, title row included; that row answers 0, like a row
// without a deadline.
int TFrmScadenzario::IDScadenzaSelezionata() const { return FLogica.IDScadenza(Grid->Row()); }


void TFrmScadenzario::CaricaScadenze() {
  // The choices are read before the logic is called, so a year that cannot be read leaves the list
  // as it was.
  FLogica.CaricaScadenze(Scelta());
  MostraTabella(*Grid, FLogica.Griglia());
  // Must follow MostraTabella, since the colour is chosen from the state text already in the grid.
  // The title row is left out.
  for (int row = 1; row < Grid->RowCount(); ++row) GridDrawCell(row);
  lblInfo->setText(QString::fromStdString(FLogica.Info()));
}

void TFrmScadenzario::GeneraEMostra() {
  // Generation comes first so that what it adds is in the list loaded next; if it throws, the old
  // list stays.
  FLogica.GeneraScadenze(AnnoSelezionato(*edAnno));
  CaricaScadenze();
}

void TFrmScadenzario::btnEseguitoClick() {
  if (IDScadenzaSelezionata() == 0) return;
  FLogica.SegnaEseguito(Grid->Row());
  // The reload brings the new state, date and colour, and drops the row altogether when "Solo da
  // fare" is ticked.
  CaricaScadenze();
}

void TFrmScadenzario::btnRiapriClick() {
  if (IDScadenzaSelezionata() == 0) return;
  FLogica.Riapri(Grid->Row());
  CaricaScadenze();
}

void TFrmScadenzario::btnNuovaClick() {
  // False means nothing was added, for example when the user cancels, and the list is then left
  // alone.
  if (FLogica.NuovaScadenza(cbRapporto->currentIndex())) CaricaScadenze();
}

// Passes the controls as they stand at the click, which can differ from the list on screen if they
// were changed since the last refresh.
void TFrmScadenzario::btnStampaClick() { FLogica.Stampa(Scelta()); }

void TFrmScadenzario::GridDrawCell(int row) {
  // Fills the whole row, not one cell. The base colour is set explicitly too, so it replaces a
  // fill left by an earlier list.
  const QColor colore = ColoreStato(Grid->Cells(TSL::ColStato, row),
                                    Grid->palette().color(QPalette::Base));
  for (int col = 0; col < TSL::NumColonne; ++col) Grid->SetCellColor(col, row, colore);
}

std::unique_ptr<TForm> CreaFrmScadenzario(QWidget* owner) {
  return std::make_unique<TFrmScadenzario>(owner);
}

}  // namespace orv
