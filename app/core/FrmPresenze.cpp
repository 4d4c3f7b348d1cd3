/*
 * Builds the monthly attendance form and ties its widgets to FLogica, which holds the month's
 * table, its changes and its totals. A button, a typed cell or a chosen reason goes to a handler
 * that has FLogica do the work and then calls Aggiorna, which redraws everything from FLogica's
 * table. Changing the relationship, month or year only empties the grid; "Carica" or "Genera mese"
 * fills it. FScelta holds the last accepted choice, to return to when the user will not give up
 * unsaved changes.
 */
#include "app/core/FrmPresenze.h"

#include <QPalette>
#include <QSignalBlocker>
#include <algorithm>

#include "app/core/Controllo.h"
#include "app/core/GrigliaTabella.h"
#include "app/core/LetturaNumeriVista.h"
#include "app/core/SelettoreRapporto.h"
#include "platform/ui/Application.h"

namespace orv {

namespace {

using TPL = TPresenzeLogica;

// Widths in pixels, in the order of the TPL columns. A column added to the enumeration needs its
// value here: one missing at the end compiles and gives width 0.
constexpr int LarghezzeColonne[TPL::NumColonne] = {38, 78, 105, 55, 55, 55, 55, 55, 55,
                                                   55, 55, 55,  55, 55, 60, 70, 110, 180};
const QColor ColoreFestivo(255, 239, 217);
const QColor ColoreDomenica(232, 232, 232);
constexpr int LarghezzaMinimaCombo = 260;

}  // namespace

TFrmPresenze::TFrmPresenze(QWidget* owner) : TForm(owner) {
  setObjectName("FrmPresenze");
  SetCaption("Presenze mensili");
  SetClientSize(1304, 680);
  lblRapporto = CreaControllo<QLabel>(this, "lblRapporto", 8, 12, 60, 20);
  lblRapporto->setText("Rapporto");
  cbRapporto = CreaControllo<QComboBox>(this, "cbRapporto", 70, 8, 430, 26);
  lblMese = CreaControllo<QLabel>(this, "lblMese", 512, 12, 40, 20);
  lblMese->setText("Mese");
  cbMese = CreaControllo<QComboBox>(this, "cbMese", 552, 8, 120, 26);
  lblAnno = CreaControllo<QLabel>(this, "lblAnno", 684, 12, 40, 20);
  lblAnno->setText("Anno");
  edAnno = CreaControllo<QLineEdit>(this, "edAnno", 724, 8, 70, 26);
  btnCarica = CreaControllo<QPushButton>(this, "btnCarica", 806, 7, 100, 28);
  btnCarica->setText("Carica");
  btnGenera = CreaControllo<QPushButton>(this, "btnGenera", 912, 7, 110, 28);
  btnGenera->setText("Genera mese");
  btnSalva = CreaControllo<QPushButton>(this, "btnSalva", 1028, 7, 130, 28);
  btnSalva->setText("Salva presenze");
  btnChiudi = CreaControllo<QPushButton>(this, "btnChiudi", 1196, 7, 100, 28);
  btnChiudi->setText("Chiudi");
  Grid = CreaControllo<TStringGrid>(this, "Grid", 8, 44, 1288, 600);
  // The list is a child of the form and not of the grid, so its position is in form coordinates
  // and it has to be raised above the grid when shown.
  cbCausale = CreaControllo<QComboBox>(this, "cbCausale", 0, 0, LarghezzaMinimaCombo, 22);
  cbCausale->hide();
  lblTotali = CreaControllo<QLabel>(this, "lblTotali", 8, 652, 1288, 20);
  // Runs last because FormCreate uses every widget made above.
  Guard([this] { FormCreate(); });
}

void TFrmPresenze::FormCreate() {
  // Month and year are set before the signals are connected, so these first values do not count as
  // a change of choice.
  PreparaMeseAnno(*cbMese, *edAnno);
  connect(btnCarica, &QPushButton::clicked, this, [this] { Guard([this] { CaricaPresenze(); }); });
  connect(btnGenera, &QPushButton::clicked, this, [this] { Guard([this] { GeneraMese(); }); });
  connect(btnSalva, &QPushButton::clicked, this, [this] { Guard([this] { SalvaPresenze(); }); });
  connect(btnChiudi, &QPushButton::clicked, this, [this] { close(); });
  for (QComboBox* combo : {cbRapporto, cbMese})
    connect(combo, &QComboBox::currentIndexChanged, this,
            [this] { Guard([this] { SceltaCambiata(); }); });
  connect(edAnno, &QLineEdit::textChanged, this, [this] { Guard([this] { SceltaCambiata(); }); });
  Grid->SetOnSelectCell([this](int col, int row, bool&) { GridSelectCell(col, row); });
  Grid->SetOnSetEditText(
      [this](int col, int row, const std::string& text) { GridSetEditText(col, row, text); });
  // Unlike currentIndexChanged, activated fires only when the user picks an entry.
  // MostraComboCausale can therefore set the index without writing to the table.
  connect(cbCausale, &QComboBox::activated, this,
          [this](int index) { Guard([this, index] { cbCausaleChange(index); }); });
  PreparaGriglia();

  FLogica.CaricaCausali();
  // The entries keep the order of Causali(), on which the index set in MostraComboCausale relies.
  for (const std::string& voce : FLogica.Causali())
    cbCausale->addItem(QString::fromStdString(voce));
  FLogica.CaricaRapporti();
  MostraElenco(*cbRapporto, FLogica.Rapporti());
  FLogica.PulisciGriglia();
  // Gives RipristinaScelta a choice to go back to before the first change.
  RicordaScelta();
  Aggiorna();
}

void TFrmPresenze::PreparaGriglia() {
  Grid->SetColCount(TPL::NumColonne);
  Grid->SetRowCount(TPL::MaxRighe);
  Grid->SetFixedRows(1);
  Grid->SetFixedCols(2);
  Grid->SetEditing(true);
  Grid->SetColSizing(true);
  Grid->SetDefaultRowHeight(18);
  for (int col = 0; col < TPL::NumColonne; ++col) Grid->SetColWidths(col, LarghezzeColonne[col]);
}

TMesePresenze TFrmPresenze::MeseScelto() const {
  return {orv::IDRapportoSelezionato(*cbRapporto, FLogica.Rapporti()), AnnoSelezionato(*edAnno),
          MeseSelezionato(*cbMese)};
}

// Runs when the widgets already show the new choice, so a refusal has to put the old one back. The
// year field calls it at every change of its text, not once the year is complete. A save made from
// CloseQuery is not misled by the new choice: SalvaPresenze passes no month to FLogica.
void TFrmPresenze::SceltaCambiata() {
  if (!CloseQuery()) {
    RipristinaScelta();
    return;
  }
  RicordaScelta();
  FLogica.PulisciGriglia();
  Aggiorna();
}

void TFrmPresenze::RicordaScelta() {
  FScelta = {cbRapporto->currentIndex(), cbMese->currentIndex(), edAnno->text()};
}

// Without the blockers each of the three assignments could call SceltaCambiata, which would ask
// about the same unsaved changes again. They last until the function returns.
void TFrmPresenze::RipristinaScelta() {
  const QSignalBlocker rapporto(cbRapporto), mese(cbMese), anno(edAnno);
  cbRapporto->setCurrentIndex(FScelta.Rapporto);
  cbMese->setCurrentIndex(FScelta.Mese);
  edAnno->setText(FScelta.Anno);
}

void TFrmPresenze::CaricaPresenze() {
  if (!CloseQuery()) return;
  // MeseScelto is called inside the lambda, so the reading of the year is covered by
  // LeggendoNumeri too.
  LeggendoNumeri(*this, [this] { FLogica.CaricaPresenze(MeseScelto()); });
  Aggiorna();
}

void TFrmPresenze::GeneraMese() {
  LeggendoNumeri(*this, [this] { FLogica.GeneraMese(MeseScelto()); });
  Aggiorna();
}

void TFrmPresenze::SalvaPresenze() {
  FLogica.SalvaPresenze();
  Aggiorna();
}

// The answer comes from the state after the save: while changes are still pending it is false, and
// the week or month on screen must not be given up.
bool TFrmPresenze::SaveChanges() {
  SalvaPresenze();
  return !FLogica.Modificato();
}

// Row 0 is the heading, so selecting it hides the list like any other cell outside the reason
// column.
void TFrmPresenze::GridSelectCell(int col, int row) {
  if (col == TPL::ColCausale && row >= 1)
    MostraComboCausale(row);
  else
    NascondiComboCausale();
}

void TFrmPresenze::GridSetEditText(int col, int row, const std::string& text) {
  // A refused number leaves the cell as it was: showing the table again puts its text back.
  LeggendoNumeri(*this, [&] { FLogica.ImpostaCella(col, row, text); });
  // The whole table is shown again, since one typed value can change other cells and the totals.
  Aggiorna();
}

void TFrmPresenze::MostraComboCausale(int row) {
  FComboRow = row;
  const QRect cella = Grid->CellRect(TPL::ColCausale, row);
  const int sinistra = Grid->x() + cella.left() + 1;
  const int fineGriglia = Grid->x() + Grid->width() - 4;
  // The list is at least 260 wide but ends 4 pixels before the grid's right edge, which lies at 8
  // + 1288 = 1296, so at 1292. For a cell 110 wide, a list starting at 909 gets 260, and one
  // starting at 1109 gets only 1292 - 1109 = 183.
  const int larghezza =
      std::min(std::max(cella.width() - 2, LarghezzaMinimaCombo), fineGriglia - sinistra);
  cbCausale->setGeometry(sinistra, Grid->y() + cella.top() + 1, larghezza, cella.height() - 2);
  cbCausale->setCurrentIndex(FLogica.IndiceCausale(Grid->Cells(TPL::ColCausale, row)));
  cbCausale->show();
  cbCausale->raise();
}

void TFrmPresenze::NascondiComboCausale() {
  cbCausale->hide();
  // Zero means that no list is shown; it is free for this because row 0 is the heading.
  FComboRow = 0;
}

void TFrmPresenze::cbCausaleChange(int index) {
  // A choice counts only while the list stands over a row; otherwise there is no cell to write it
  // to.
  if (!cbCausale->isVisible() || FComboRow <= 0 || index < 0) return;
  FLogica.ScegliCausale(FComboRow, cbCausale->itemText(index).toStdString());
  Aggiorna();
}

void TFrmPresenze::Aggiorna() {
  const TTabellaTesti& griglia = FLogica.Griglia();
  // The grid is filled first because MostraComboCausale reads the code from the grid's cell.
  // Righe() includes the heading: with 29 rows the last day is row 28, and a list on row 29 or
  // beyond is hidden.
  MostraTabella(*Grid, griglia);
  // The reason list follows its cell: it shows the cell's new code, or goes with its row.
  if (FComboRow >= griglia.Righe())
    NascondiComboCausale();
  else if (FComboRow > 0)
    MostraComboCausale(FComboRow);
  for (int col = 0; col < TPL::NumColonne; ++col) Grid->SetCellBold(col, 0, true);
  for (int row = 1; row < griglia.Righe(); ++row) GridDrawCell(row);
  lblTotali->setText(QString::fromStdString(FLogica.Totali()));
}

// A holiday that falls on a Sunday takes the holiday colour. Ordinary rows are set to the base
// colour and to plain text explicitly, which clears what an earlier month left on the same row.
void TFrmPresenze::GridDrawCell(int row) {
  const bool festiva = FLogica.RigaFestiva(row);
  const QColor colore = festiva                        ? ColoreFestivo
                        : FLogica.RigaDomenicale(row) ? ColoreDomenica
                                                      : Grid->palette().color(QPalette::Base);
  for (int col = 0; col < TPL::NumColonne; ++col) {
    Grid->SetCellColor(col, row, colore);
    Grid->SetCellBold(col, row, festiva);
  }
}

std::unique_ptr<TForm> CreaFrmPresenze(QWidget* owner) {
  return std::make_unique<TFrmPresenze>(owner);
}

}  // namespace orv
