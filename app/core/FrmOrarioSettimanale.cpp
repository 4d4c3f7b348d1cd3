/*
 * Lets the user edit the weekly hours of one employment relationship at a time in a grid. The
 * logic object FLogica holds the cells, and the form copies them to the grid after every load,
 * edit and save, then refreshes the total. Choosing a relationship or pressing the load button
 * goes through CaricaOrario, which records the id that later saves and totals use.
 */
#include "app/core/FrmOrarioSettimanale.h"

#include <QSignalBlocker>

#include "app/core/Controllo.h"
#include "app/core/GrigliaTabella.h"
#include "app/core/SelettoreRapporto.h"
#include "platform/ui/Application.h"

namespace orv {

TFrmOrarioSettimanale::TFrmOrarioSettimanale(QWidget* owner) : TForm(owner) {
  setObjectName("FrmOrarioSettimanale");
  SetCaption("Orario settimanale");
  SetClientSize(924, 461);
  lblRapporto = CreaControllo<QLabel>(this, "lblRapporto", 12, 14, 64, 20);
  lblRapporto->setText("Rapporto:");
  cbRapporto = CreaControllo<QComboBox>(this, "cbRapporto", 80, 10, 560, 26);
  btnCarica = CreaControllo<QPushButton>(this, "btnCarica", 652, 10, 96, 26);
  btnCarica->setText("Carica");
  lblContratto = CreaControllo<QLabel>(this, "lblContratto", 12, 44, 900, 20);
  Grid = CreaControllo<TStringGrid>(this, "Grid", 12, 70, 900, 262);
  lblTotale = CreaControllo<QLabel>(this, "lblTotale", 12, 344, 900, 20);
  btnSalva = CreaControllo<QPushButton>(this, "btnSalva", 12, 420, 120, 30);
  btnSalva->setText("Salva orario");
  btnChiudi = CreaControllo<QPushButton>(this, "btnChiudi", 792, 420, 120, 30);
  btnChiudi->setText("Chiudi");
  // Runs last because FormCreate fills and connects the controls made above.
  Guard([this] { FormCreate(); });
}

void TFrmOrarioSettimanale::FormCreate() {
  Grid->SetColCount(TOrarioSettimanaleLogica::NumColonne);
  Grid->SetRowCount(TOrarioSettimanaleLogica::NumRighe);
  Grid->SetFixedRows(1);
  Grid->SetFixedCols(1);
  Grid->SetEditing(true);
  Grid->SetDefaultRowHeight(30);
  Grid->SetColWidths(0, 120);
  for (int col = 1; col < TOrarioSettimanaleLogica::NumColonne; ++col) Grid->SetColWidths(col, 108);
  MostraTabella(*Grid, FLogica.Griglia());

  connect(cbRapporto, &QComboBox::currentIndexChanged, this,
          [this] { Guard([this] { CaricaOrario(); }); });
  connect(btnCarica, &QPushButton::clicked, this, [this] { Guard([this] { CaricaOrario(); }); });
  Grid->SetOnSetEditText(
      [this](int col, int row, const std::string& text) { GridSetEditText(col, row, text); });
  connect(btnSalva, &QPushButton::clicked, this, [this] { Guard([this] { SalvaOrario(); }); });
  connect(btnChiudi, &QPushButton::clicked, this, [this] { close(); });

  FLogica.CaricaRapporti();
  MostraElenco(*cbRapporto, FLogica.Rapporti());
  // With no relationships there is nothing to load, so only the total below is refreshed.
  if (!FLogica.Rapporti().Vuoto()) CaricaOrario();
  AggiornaTotale();
}

int TFrmOrarioSettimanale::IDRapportoSelezionato() const {
  // The orv:: qualifier is needed: this member hides the free function of the same name.
  return orv::IDRapportoSelezionato(*cbRapporto, FLogica.Rapporti());
}

void TFrmOrarioSettimanale::CaricaOrario() {
  // The combo box may already show the new choice here. On refusal it goes back to the loaded row,
  // with its signals blocked so that the change doesn't start this method again.
  if (!CloseQuery()) {
    const QSignalBlocker silenzio(cbRapporto);
    cbRapporto->setCurrentIndex(FIndiceCaricato);
    return;
  }
  FIDCaricato = IDRapportoSelezionato();
  FIndiceCaricato = cbRapporto->currentIndex();
  lblContratto->setText(QString::fromStdString(FLogica.Contratto(FIDCaricato)));
  FLogica.CaricaOrario(FIDCaricato);
  MostraTabella(*Grid, FLogica.Griglia());
  AggiornaTotale();
}

void TFrmOrarioSettimanale::GridSetEditText(int col, int row, const std::string& text) {
  FLogica.ImpostaCella(col, row, text);
  // Redrawn from the logic, so the grid shows what was kept rather than the raw typing.
  MostraTabella(*Grid, FLogica.Griglia());
  AggiornaTotale();
}

void TFrmOrarioSettimanale::SalvaOrario() {
  // Saves under the loaded id, not the selected one, which can already differ while CaricaOrario
  // waits on CloseQuery.
  FLogica.SalvaOrario(FIDCaricato);
  MostraTabella(*Grid, FLogica.Griglia());
  AggiornaTotale();
}

bool TFrmOrarioSettimanale::SaveChanges() {
  SalvaOrario();
  // Success means that the logic has no pending changes left after the save.
  return !FLogica.Modificato();
}

void TFrmOrarioSettimanale::AggiornaTotale() {
  lblTotale->setText(QString::fromStdString(FLogica.Totale(FIDCaricato)));
}

std::unique_ptr<TForm> CreaFrmOrarioSettimanale(QWidget* owner) {
  return std::make_unique<TFrmOrarioSettimanale>(owner);
}

}  // namespace orv
