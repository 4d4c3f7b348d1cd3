/*
 * Builds the severance-fund window in code and joins its widgets to FLogica, which works the
 * figures out and files them. At a click the relationship, year and index are read from the
 * widgets and handed to FLogica; a calculation's rows then come back to the grid and the bold
 * label. The form keeps no figures of its own. Filing a revaluation repeats the calculation first,
 * while an advance needs just the relationship.
 */
#include "app/outputs/FrmGestioneTFR.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/core/ControlliForm.h"
#include "app/core/LetturaNumeriVista.h"
#include "app/core/SelettoreRapporto.h"
#include "platform/ui/Application.h"
#include "platform/ui/Binders.h"
#include "platform/ui/StringGrid.h"

namespace orv {

TFrmGestioneTFR::TFrmGestioneTFR(QWidget* owner) : TForm(owner) {
  setObjectName("FrmGestioneTFR");
  SetCaption("TFR - Fondo, rivalutazione e anticipazioni");
  SetClientSize(924, 521);

  CreaEtichetta(this, "Rapporto", {12, 12, 300, 16});
  CreaEtichetta(this, "Anno", {492, 12, 70, 16});
  CreaEtichetta(this, "Indice ISTAT %", {576, 12, 110, 16});
  cbRapporto = CreaControllo<QComboBox>(this, "cbRapporto", {12, 30, 468, 26});
  edAnno = CreaControllo<QLineEdit>(this, "edAnno", {492, 30, 70, 26});
  edIndice = CreaControllo<QLineEdit>(this, "edIndice", {576, 30, 110, 26});
  btnCalcola = CreaPulsante(this, "btnCalcola", "Calcola", {700, 29, 120, 28});
  Grid = CreaControllo<TStringGrid>(this, "Grid", {12, 70, 600, 214});
  lblFondo = CreaControllo<QLabel>(this, "lblFondo", {12, 298, 600, 24});
  btnRegistraRivalutazione =
      CreaPulsante(this, "btnRegistraRivalutazione", "Registra rivalutazione", {636, 70, 276, 30});
  btnRegistraAnticipo =
      CreaPulsante(this, "btnRegistraAnticipo", "Registra anticipo", {636, 110, 276, 30});
  btnChiudi = CreaPulsante(this, "btnChiudi", "Chiudi", {792, 481, 120, 30});
  QFont grassetto = lblFondo->font();
  grassetto.setBold(true);
  lblFondo->setFont(grassetto);

  edAnno->setText(QString::number(AnnoCorrente() - 1));
  edIndice->setText("0");
  CostruisciGriglia();

  // This button needs the LeggendoNumeri wrapper here because Calcola has none of its own; the two
  // filing methods open theirs inside.
  OnClick(btnCalcola, [this] { LeggendoNumeri(*this, [this] { Calcola(); }); });
  OnClick(btnRegistraRivalutazione, [this] { RegistraRivalutazione(); });
  OnClick(btnRegistraAnticipo, [this] { RegistraAnticipo(); });
  OnClick(btnChiudi, [this] { close(); });

  // A list that fails to load stays empty, as the combo is.
  Guard([this] {
    // Loading comes first because the combo is filled from the list it leaves in FLogica.
    FLogica.CaricaRapporti();
    MostraElenco(*cbRapporto, FLogica.Rapporti());
  });
}

void TFrmGestioneTFR::CostruisciGriglia() {
  Grid->SetColCount(2);
  // One header row and six items. MostraFondo never resizes the grid, so a seventh item would need
  // a larger count here.
  Grid->SetRowCount(7);
  Grid->SetFixedCols(0);
  Grid->SetFixedRows(1);
  Grid->SetEditing(false);
  Grid->SetColWidths(0, 330);
  Grid->SetColWidths(1, 250);
  Grid->SetCells(0, 0, "Voce");
  Grid->SetCells(1, 0, "Importo / valore");
}

void TFrmGestioneTFR::MostraFondo() {
  if (!FLogica.Calcolato()) return;
  const auto righe = FLogica.Righe();
  for (size_t i = 0; i < righe.size(); ++i) {
    // Row 0 holds the titles, so the sixth item, i = 5, lands on row 6.
    const int row = static_cast<int>(i) + 1;
    Grid->SetCells(0, row, righe[i].first);
    Grid->SetCells(1, row, righe[i].second);
  }
  lblFondo->setText(QString::fromStdString(FLogica.TestoFondo()));
}

int TFrmGestioneTFR::IDRapportoSelezionato() const {
  // The orv:: is required: inside the class the bare name finds this member, which takes no
  // arguments, and hides the free function.
  return orv::IDRapportoSelezionato(*cbRapporto, FLogica.Rapporti());
}

// Text that is no whole number is refused, so callers run this inside LeggendoNumeri.
int TFrmGestioneTFR::AnnoSelezionato() const { return AnnoTFR(edAnno->text().toStdString()); }

void TFrmGestioneTFR::Calcola() {
  FLogica.Calcola(IDRapportoSelezionato(), AnnoSelezionato(), edIndice->text().toStdString());
  MostraFondo();
}

// The year is shown worked out before it is filed, as "Calcola" shows it.
void TFrmGestioneTFR::RegistraRivalutazione() {
  // One wrapper spans both steps, so a year or index refused by Calcola ends the lambda before
  // anything is filed.
  LeggendoNumeri(*this, [this] {
    Calcola();
    FLogica.RegistraRivalutazione(IDRapportoSelezionato(), AnnoSelezionato(),
                                  edIndice->text().toStdString());
  });
}

void TFrmGestioneTFR::RegistraAnticipo() {
  // The form's year is not passed: the advance is filed under today's.
  LeggendoNumeri(*this, [this] { FLogica.RegistraAnticipo(IDRapportoSelezionato()); });
}

std::unique_ptr<TForm> CreaFrmGestioneTFR(QWidget* owner) {
  return std::make_unique<TFrmGestioneTFR>(owner);
}

}  // namespace orv
