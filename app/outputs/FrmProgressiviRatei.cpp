/*
 * Shows one year of a relationship's accruals month by month, with the year's totals under the
 * grid. The constructor makes the controls, then the empty grid, then fills the combo. A click on
 * btnCarica hands the chosen ID and the text of the year to FLogica, and its rows and totals are
 * copied to the screen only when it reports a load.
 */
#include "app/outputs/FrmProgressiviRatei.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "app/core/ControlliForm.h"
#include "app/core/LetturaNumeri.h"
#include "app/core/LetturaNumeriVista.h"
#include "app/core/SelettoreRapporto.h"
#include "platform/ui/Application.h"
#include "platform/ui/Binders.h"
#include "platform/ui/StringGrid.h"

namespace orv {

namespace {

// In pixels, 1118 in all, which leaves 38 of the grid's 1156 for its frame and a vertical scroll
// bar.
constexpr int kLarghezze[kColonneProgressivi] = {44, 102, 96, 100, 124, 116, 118, 104, 96, 98, 120};

}  // namespace

TFrmProgressiviRatei::TFrmProgressiviRatei(QWidget* owner) : TForm(owner) {
  setObjectName("FrmProgressiviRatei");
  SetCaption("Progressivi ferie, tredicesima e TFR");
  SetClientSize(1180, 537);

  CreaEtichetta(this, "Rapporto", {12, 12, 300, 16});
  CreaEtichetta(this, "Anno", {492, 12, 70, 16});
  cbRapporto = CreaControllo<QComboBox>(this, "cbRapporto", {12, 30, 468, 26});
  edAnno = CreaControllo<QLineEdit>(this, "edAnno", {492, 30, 70, 26});
  btnCarica = CreaPulsante(this, "btnCarica", "Carica", {576, 29, 120, 28});
  btnChiudi = CreaPulsante(this, "btnChiudi", "Chiudi", {1048, 29, 120, 28});
  Grid = CreaControllo<TStringGrid>(this, "Grid", {12, 68, 1156, 404});
  lblTotali = CreaControllo<QLabel>(this, "lblTotali", {12, 480, 1156, 48});
  // The year's totals are longer than the form is wide: they go on to a second line.
  lblTotali->setWordWrap(true);
  lblTotali->setAlignment(Qt::AlignLeft | Qt::AlignTop);

  edAnno->setText(QString::number(AnnoCorrente()));
  CostruisciGriglia();

  OnClick(btnCarica, [this] { LeggendoNumeri(*this, [this] { Carica(); }); });
  OnClick(btnChiudi, [this] { close(); });

  // A list that fails to load stays empty, as the combo is.
  Guard([this] {
    FLogica.CaricaRapporti();
    MostraElenco(*cbRapporto, FLogica.Rapporti());
  });
}

void TFrmProgressiviRatei::CostruisciGriglia() {
  Grid->SetColCount(kColonneProgressivi);
  Grid->SetFixedCols(0);
  Grid->SetFixedRows(1);
  Grid->SetEditing(false);
  for (int col = 0; col < kColonneProgressivi; ++col) {
    Grid->SetColWidths(col, kLarghezze[col]);
    Grid->SetCells(col, 0, TitoliProgressivi()[static_cast<size_t>(col)]);
  }
  SvuotaGriglia();
}

void TFrmProgressiviRatei::SvuotaGriglia() {
  // Growing again from 1 is what gives a blank row: going straight from 13 rows to 2 would leave
  // the first month on show.
  Grid->SetRowCount(1);  // drops every data cell
  Grid->SetRowCount(2);
}

void TFrmProgressiviRatei::Carica() {
  const int id = IDRapportoSelezionato(*cbRapporto, FLogica.Rapporti());
  bool caricato = false;
  try {
    caricato = FLogica.Carica(id, edAnno->text().toStdString());
  } catch (const ENumeroNonValido&) {
    throw;  // a year refused changes nothing shown
  } catch (...) {
    // The figures of an earlier load must not stay on show under a choice that failed to load.
    SvuotaGriglia();
    lblTotali->clear();
    throw;
  }
  // With no relationship to choose this is the way out, and the screen stays as it was.
  if (!caricato) return;

  const auto& righe = FLogica.Righe();
  SvuotaGriglia();
  // Twelve months need 13 rows with the title; no months would give 1, so the floor of 2 keeps the
  // blank row.
  Grid->SetRowCount(std::max<int>(2, static_cast<int>(righe.size()) + 1));
  for (size_t i = 0; i < righe.size(); ++i)
    for (int col = 0; col < kColonneProgressivi; ++col)
      Grid->SetCells(col, static_cast<int>(i) + 1, righe[i][static_cast<size_t>(col)]);
  lblTotali->setText(QString::fromStdString(FLogica.Totali()));
}

std::unique_ptr<TForm> CreaFrmProgressiviRatei(QWidget* owner) {
  return std::make_unique<TFrmProgressiviRatei>(owner);
}

}  // namespace orv
