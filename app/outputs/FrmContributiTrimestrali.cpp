/*
 * Builds the quarterly contributions window in code and connects its buttons to the logic object
 * FLogica, which holds the amounts, the status texts and the two payment codes. Buttons that
 * compute, mark, print, file or acquire go through Esegui: it passes the typed codes to the logic,
 * reads the selected quarter, runs one action and redraws from the logic through Mostra. The two
 * buttons that open a filed document only read the selection, and the portal button needs none.
 * The relationship list is loaded once, in the constructor, and later selections are resolved
 * against that same list.
 */
#include "app/outputs/FrmContributiTrimestrali.h"

#include <QComboBox>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <stdexcept>

#include "app/core/ControlliForm.h"
#include "app/core/LetturaNumeriVista.h"
#include "app/core/SelettoreRapporto.h"
#include "app/core/StrutturaDatabase.h"
#include "platform/os/DateTime.h"
#include "platform/ui/Application.h"
#include "platform/ui/Binders.h"
#include "platform/ui/StringGrid.h"

namespace orv {
namespace {

using TLogica = TContributiTrimestraliLogica;

// Indexed by grid column, in the order in which Mostra receives the cells of a row. A new column
// needs an entry here and in kLarghezze: a title left out would be a null pointer and a width left
// out would be 0.
constexpr const char* kTitoli[TLogica::kColonne] = {
    "Mese", "Ore contributive", "Quota lavoratore", "Quota datore", "Totale INPS", "Lordo",
    "Cedolino"};
// The widths add up to 950 pixels, which fits the 956 of the grid without horizontal scrolling.
constexpr int kLarghezze[TLogica::kColonne] = {150, 130, 140, 140, 140, 130, 120};

QLabel* Grassetto(QWidget* owner, const char* nome, QRect posto) {
  auto* label = CreaControllo<QLabel>(owner, nome, posto);
  // font() gives read-only access, so a copy is made bold and set back; the label keeps its family
  // and size.
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  return label;
}

}  // namespace

// Creates the controls first, then sets the proposed year and quarter, connects the clicks, and
// finally shapes the grid and lists the relationships.
TFrmContributiTrimestrali::TFrmContributiTrimestrali(QWidget* owner) : TForm(owner) {
  setObjectName("FrmContributiTrimestrali");
  SetCaption("Contributi INPS trimestrali");
  SetClientSize(980, 620);

  CreaEtichetta(this, "Rapporto", {12, 12, 300, 16});
  CreaEtichetta(this, "Anno", {560, 12, 68, 16});
  CreaEtichetta(this, "Trimestre", {640, 12, 190, 16});
  cbRapporto = CreaControllo<QComboBox>(this, "cbRapporto", {12, 30, 536, 26});
  edAnno = CreaControllo<QLineEdit>(this, "edAnno", {560, 30, 68, 26});
  cbTrimestre = CreaControllo<QComboBox>(this, "cbTrimestre", {640, 30, 190, 26});
  btnElabora = CreaPulsante(this, "btnElabora", "Elabora", {842, 29, 126, 28});
  lblInfo = CreaControllo<QLabel>(this, "lblInfo", {12, 66, 956, 18});
  lblInfo->setText(
      "Il riepilogo utilizza i cedolini salvati. La quota datore e la quota lavoratore sono "
      "mantenute separate.");

  Grid = CreaControllo<TStringGrid>(this, "Grid", {12, 90, 956, 140});
  lblTotali = Grassetto(this, "lblTotali", {12, 240, 956, 20});
  lblScadenza = Grassetto(this, "lblScadenza", {12, 264, 460, 20});
  lblPagamento = Grassetto(this, "lblPagamento", {480, 264, 488, 20});
  btnPagato = CreaPulsante(this, "btnPagato", "Segna pagato oggi", {12, 296, 170, 30});
  btnNonPagato = CreaPulsante(this, "btnNonPagato", "Segna da pagare", {192, 296, 170, 30});
  btnAnteprima = CreaPulsante(this, "btnAnteprima", "Anteprima prospetto", {372, 296, 190, 30});
  btnPDF = CreaPulsante(this, "btnPDF", "Archivia PDF", {572, 296, 150, 30});

  lblPagoPA = Grassetto(this, "lblPagoPA", {12, 350, 956, 20});
  CreaEtichetta(this, "Codice avviso", {12, 382, 110, 18});
  edCodiceAvviso = CreaControllo<QLineEdit>(this, "edCodiceAvviso", {126, 378, 300, 26});
  // The limit is taken from the database column, so the field cannot hold a longer code than the
  // column is declared for. It also cuts text set by the program, such as what Mostra writes back.
  edCodiceAvviso->setMaxLength(LarghezzaColonna("CONTRIBUTI_TRIMESTRALI", "CODICE_AVVISO_PAGOPA"));
  btnPreparaPagoPA = CreaPulsante(this, "btnPreparaPagoPA", "Prepara pagoPA", {12, 414, 170, 30});
  btnPortaleINPS = CreaPulsante(this, "btnPortaleINPS", "Apri Portale INPS", {192, 414, 170, 30});
  btnAcquisisciPagoPA =
      CreaPulsante(this, "btnAcquisisciPagoPA", "Acquisisci avviso", {372, 414, 170, 30});
  btnApriPagoPA = CreaPulsante(this, "btnApriPagoPA", "Visualizza avviso", {552, 414, 170, 30});

  lblRicevuta = Grassetto(this, "lblRicevuta", {12, 470, 956, 20});
  CreaEtichetta(this, "Rif. pagamento", {12, 502, 110, 18});
  edRifPagamento = CreaControllo<QLineEdit>(this, "edRifPagamento", {126, 498, 300, 26});
  edRifPagamento->setMaxLength(LarghezzaColonna("CONTRIBUTI_TRIMESTRALI", "RIF_PAGAMENTO_PAGOPA"));
  btnAcquisisciRicevuta =
      CreaPulsante(this, "btnAcquisisciRicevuta", "Acquisisci ricevuta", {12, 534, 170, 30});
  btnApriRicevuta =
      CreaPulsante(this, "btnApriRicevuta", "Visualizza ricevuta", {192, 534, 170, 30});
  btnChiudi = CreaPulsante(this, "btnChiudi", "Chiudi", {838, 578, 130, 30});

  int anno = 0, mese = 0, giorno = 0;
  // Year and month come from a single reading of the clock, so they cannot fall on different sides
  // of a New Year.
  DecodeDate(Now(), anno, mese, giorno);
  edAnno->setText(QString::number(anno));
  for (const std::string& nome : TLogica::NomiTrimestri())
    cbTrimestre->addItem(QString::fromStdString(nome));
  // Integer division maps months to list positions counted from 0: January to March give 0, July
  // gives (7 - 1) / 3 = 2, the third quarter, and December gives 3.
  cbTrimestre->setCurrentIndex((mese - 1) / 3);

  OnClick(btnElabora, [this] { Elabora(); });
  OnClick(btnPagato, [this] { btnPagatoClick(); });
  OnClick(btnNonPagato, [this] { btnNonPagatoClick(); });
  OnClick(btnAnteprima, [this] { btnAnteprimaClick(); });
  OnClick(btnPDF, [this] { btnPDFClick(); });
  OnClick(btnPreparaPagoPA, [this] { btnPreparaPagoPAClick(); });
  OnClick(btnPortaleINPS, [this] { btnPortaleINPSClick(); });
  OnClick(btnAcquisisciPagoPA, [this] { btnAcquisisciPagoPAClick(); });
  OnClick(btnApriPagoPA, [this] { btnApriPagoPAClick(); });
  OnClick(btnAcquisisciRicevuta, [this] { btnAcquisisciRicevutaClick(); });
  OnClick(btnApriRicevuta, [this] { btnApriRicevutaClick(); });
  OnClick(btnChiudi, [this] { close(); });

  CostruisciGriglia();
  // A list that fails to load is shown (empty) all the same, the failure through the handler.
  Guard([this] { FLogica.CaricaRapporti(); });
  MostraElenco(*cbRapporto, FLogica.Rapporti());
}

// Changes only presentation, on a form already built; the selection, the computed amounts and the
// click handlers stay as they were.
void TFrmContributiTrimestrali::ModalitaPagoPA() {
  SetCaption("pagoPA contributi INPS");
  SetActiveControl(edCodiceAvviso);
  QFont font = lblPagoPA->font();
  font.setBold(true);
  lblPagoPA->setFont(font);
  SetDefaultButton(btnPreparaPagoPA);
}

// Five rows are the titles plus four of data, three months and the total. At 26 pixels each they
// take 130 of the grid's 140, so Mostra must not be given more than four rows.
void TFrmContributiTrimestrali::CostruisciGriglia() {
  Grid->SetColCount(TLogica::kColonne);
  Grid->SetRowCount(5);
  Grid->SetFixedCols(0);
  Grid->SetFixedRows(1);
  Grid->SetDefaultRowHeight(26);
  Grid->SetEditing(false);
  for (int col = 0; col < TLogica::kColonne; ++col) {
    Grid->SetColWidths(col, kLarghezze[col]);
    Grid->SetCells(col, 0, kTitoli[col]);
    // Hours and amounts, columns 1 to 5, align right so that their decimals line up; the month and
    // the payslip columns hold text and align left.
    const Qt::Alignment orizzontale = col >= 1 && col <= 5 ? Qt::AlignRight : Qt::AlignLeft;
    for (int row = 1; row < 5; ++row)
      Grid->SetCellAlignment(col, row, orizzontale | Qt::AlignVCenter);
  }
}

// The combo box was filled from FLogica.Rapporti(), and the chosen item is looked up in that list
// again. Reloading the list without refilling the box would let the two disagree. The quarter is
// the list position plus one, so the first item gives 1.
TTrimestre TFrmContributiTrimestrali::TrimestreSelezionato() const {
  return {IDRapportoSelezionato(*cbRapporto, FLogica.Rapporti()), AnnoSelezionato(*edAnno),
          cbTrimestre->currentIndex() + 1};
}

void TFrmContributiTrimestrali::Esegui(const std::function<void(const TTrimestre&)>& azione) {
  // The typed codes must reach the logic before anything else, because Mostra writes the logic's
  // values back into both fields. Without this step a failed action, even one stopped by an
  // unreadable year, would replace what the user typed with the older values.
  FLogica.CodiceAvviso() = edCodiceAvviso->text().toStdString();
  FLogica.RifPagamento() = edRifPagamento->text().toStdString();
  try {
    // The selection is read inside the lambda, so an error in reading the year is raised within
    // LeggendoNumeri, just like one raised by the action.
    LeggendoNumeri(*this, [&] { azione(TrimestreSelezionato()); });
  } catch (...) {
    // An action may have changed part of the logic's state before raising, so the form is redrawn
    // here too. The bare throw then passes on the same exception with its original type.
    Mostra();
    throw;
  }
  Mostra();
}

// Copies the logic's state to the controls and computes nothing. Data row 0 goes to grid row 1,
// below the titles.
void TFrmContributiTrimestrali::Mostra() {
  const TLogica::TRighe& righe = FLogica.Righe();
  for (size_t row = 0; row < righe.size(); ++row)
    for (size_t col = 0; col < righe[row].size(); ++col)
      Grid->SetCells(static_cast<int>(col), static_cast<int>(row) + 1, righe[row][col]);
  lblTotali->setText(QString::fromStdString(FLogica.TestoTotali()));
  lblScadenza->setText(QString::fromStdString(FLogica.TestoScadenza()));
  lblPagamento->setText(QString::fromStdString(FLogica.TestoPagamento()));
  lblPagoPA->setText(QString::fromStdString(FLogica.TestoAvviso()));
  lblRicevuta->setText(QString::fromStdString(FLogica.TestoRicevuta()));
  edCodiceAvviso->setText(QString::fromStdString(FLogica.CodiceAvviso()));
  edRifPagamento->setText(QString::fromStdString(FLogica.RifPagamento()));
}

// Like the other handlers built on Esegui, it names only the logic call; reading the fields and
// redrawing are left to Esegui.
void TFrmContributiTrimestrali::Elabora() {
  Esegui([this](const TTrimestre& t) { FLogica.Elabora(t); });
}

void TFrmContributiTrimestrali::btnPagatoClick() {
  Esegui([this](const TTrimestre& t) { FLogica.SegnaPagato(t); });
}

void TFrmContributiTrimestrali::btnNonPagatoClick() {
  Esegui([this](const TTrimestre& t) { FLogica.SegnaDaPagare(t); });
}

void TFrmContributiTrimestrali::btnAnteprimaClick() {
  Esegui([this](const TTrimestre& t) { FLogica.Anteprima(t); });
}

void TFrmContributiTrimestrali::btnPDFClick() {
  Esegui([this](const TTrimestre& t) { FLogica.ArchiviaPDF(t); });
}

void TFrmContributiTrimestrali::btnPreparaPagoPAClick() {
  Esegui([this](const TTrimestre& t) { FLogica.PreparaPagoPA(t); });
}

void TFrmContributiTrimestrali::btnPortaleINPSClick() { TLogica::ApriPortaleINPS(); }

void TFrmContributiTrimestrali::btnAcquisisciPagoPAClick() {
  Esegui([this](const TTrimestre& t) { FLogica.AcquisisciAvviso(t); });
}

// Bypasses Esegui: opening the notice neither hands over the typed codes nor redraws the form, so
// unsaved text stays in the fields. The receipt button works the same way.
void TFrmContributiTrimestrali::btnApriPagoPAClick() {
  FLogica.ApriAvviso(TrimestreSelezionato());
}

void TFrmContributiTrimestrali::btnAcquisisciRicevutaClick() {
  Esegui([this](const TTrimestre& t) { FLogica.AcquisisciRicevuta(t); });
}

void TFrmContributiTrimestrali::btnApriRicevutaClick() {
  FLogica.ApriRicevuta(TrimestreSelezionato());
}

std::unique_ptr<TForm> CreaFrmContributiTrimestrali(QWidget* owner) {
  return std::make_unique<TFrmContributiTrimestrali>(owner);
}

std::unique_ptr<TForm> CreaFrmContributiTrimestraliModalita(QWidget* owner,
                                                            const std::string& modalita) {
  // The mode is checked before the form is built, so an unknown one raises without creating a
  // window or loading the relationships.
  if (!modalita.empty() && modalita != "ModalitaPagoPA")
    throw std::logic_error("the quarterly contributions form has no mode " + modalita);
  auto form = std::make_unique<TFrmContributiTrimestrali>(owner);
  if (!modalita.empty()) form->ModalitaPagoPA();
  return form;
}

}  // namespace orv
