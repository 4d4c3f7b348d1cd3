/*
 * Runs the window that ends a relationship: it gathers the date, motive and amounts, has FLogica
 * work out the settlement, and shows its lines before they can be saved. FIndiceMostrato says
 * which relationship the edits belong to, and FMostrati holds the input as last loaded or saved,
 * so comparing it with Input() tells whether anything is unsaved. An edit makes the figures stale
 * and disables saving until Calcola succeeds again. Changing relationship first settles unsaved
 * input, then loads the saved termination and takes a new baseline.
 */
#include "app/outputs/FrmLiquidazioneRapporto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include "app/core/CalcoloLiquidazione.h"
#include "app/core/ColonneRiga.h"
#include "app/core/ControlliForm.h"
#include "app/core/LetturaNumeriVista.h"
#include "app/core/PannelloCampi.h"
#include "app/core/SelettoreRapporto.h"
#include "platform/os/Abort.h"
#include "platform/os/FormatFloat.h"
#include "platform/ui/Application.h"
#include "platform/ui/Binders.h"
#include "platform/ui/StringGrid.h"

namespace orv {

TFrmLiquidazioneRapporto::TFrmLiquidazioneRapporto(QWidget* owner, TPreparazioniStampa preparazioni)
    : TForm(owner) {
  setObjectName("FrmLiquidazioneRapporto");
  SetCaption("Cessazione e liquidazione rapporto");
  SetClientSize(834, 603);
  CreaControlli();
  // If this fails the window still exists but FLogica may be null, which is why the other methods
  // reach the logic through L() or test the pointer.
  Guard([this, &preparazioni] { FormCreate(std::move(preparazioni)); });
}

TFrmLiquidazioneRapporto::~TFrmLiquidazioneRapporto() = default;

void TFrmLiquidazioneRapporto::CreaControlli() {
  CreaEtichetta(this, "Rapporto", {12, 10, 300, 18});
  cbRapporto = CreaControllo<QComboBox>(this, "cbRapporto", {12, 28, 420, 26});
  CreaEtichetta(this, "Data cessazione", {444, 10, 110, 18});
  edData = CreaControllo<QLineEdit>(this, "edData", {444, 28, 110, 26});
  CreaEtichetta(this, "Motivo", {566, 10, 256, 18});
  cbMotivo = CreaControllo<QComboBox>(this, "cbMotivo", {566, 28, 256, 26});

  // The amount boxes share one row, label at y 64 and box at y 82; only position and width vary.
  auto edit = [this](const char* nome, const char* etichetta, int x, int larghezza) {
    CreaEtichetta(this, etichetta, {x, 64, larghezza, 18});
    return CreaControllo<QLineEdit>(this, nome, {x, 82, larghezza, 26});
  };
  edValoreGiorno = edit("edValoreGiorno", "Valore giorno ferie (auto)", 12, 170);
  edGiorniPreavviso = edit("edGiorniPreavviso", "Giorni preavviso", 194, 110);
  edPreavviso = edit("edPreavviso", "Indennita preavviso", 316, 130);
  edAltre = edit("edAltre", "Altre competenze", 458, 130);
  edTrattenute = edit("edTrattenute", "Altre trattenute", 600, 130);
  edValoreGiorno->setReadOnly(true);
  chkNoPreavviso = CreaControllo<QCheckBox>(this, "chkNoPreavviso", {12, 116, 300, 22});
  chkNoPreavviso->setText("Non calcolare il preavviso");

  btnCalcola = CreaPulsante(this, "btnCalcola", "Calcola", {12, 146, 120, 30});
  btnSalva = CreaPulsante(this, "btnSalva", "Salva cessazione", {140, 146, 150, 30});

  // Tall enough for the header and the fourteen lines of a settlement, with no scrolling.
  Grid = CreaControllo<TStringGrid>(this, "Grid", {12, 186, 810, 362});

  btnStampa = CreaPulsante(this, "btnStampa", "Anteprima / stampa", {12, 561, 150, 30});
  btnLettera = CreaPulsante(this, "btnLettera", "Lettera cessazione", {170, 561, 150, 30});
  btnLetteraPDF = CreaPulsante(this, "btnLetteraPDF", "Salva lettera PDF", {328, 561, 150, 30});
  btnChiudi = CreaPulsante(this, "btnChiudi", "Chiudi", {712, 561, 110, 30});
}

// Wires the widgets, then creates the logic, then shows the first relationship. The edits are
// watched through textEdited, which Qt emits for typing but not for setText, so filling them from
// code does not make the figures stale.
void TFrmLiquidazioneRapporto::FormCreate(TPreparazioniStampa preparazioni) {
  OnUserChange(cbRapporto, [this] { cbRapportoChange(); });
  for (QLineEdit* e : {edValoreGiorno, edGiorniPreavviso, edPreavviso, edAltre, edTrattenute})
    Mostra(*e, "0");
  edGiorniPreavviso->setReadOnly(true);
  edPreavviso->setReadOnly(true);
  // The tick is part of the settlement's input, so the figures are dropped before the notice boxes
  // are zeroed.
  OnClick(chkNoPreavviso, [this] {
    Invalida();
    chkNoPreavvisoClick();
  });
  OnUserChange(cbMotivo, [this] {
    Invalida();
    cbMotivoChange();
  });
  // The date and the typed amounts are figures of the settlement: typing in them makes the
  // figures shown stale.
  for (QLineEdit* e : {edData, edAltre, edTrattenute})
    QObject::connect(e, &QLineEdit::textEdited, this, [this] { Guard([this] { Invalida(); }); });
  cbMotivo->clear();
  for (const std::string& motivo : TLiquidazioneRapportoLogica::Motivi())
    cbMotivo->addItem(QString::fromStdString(motivo));
  OnClick(btnCalcola, [this] { Calcola(); });

  Grid->SetColCount(2);
  // The header and one blank line, the same minimum MostraRighe keeps when there are no lines.
  Grid->SetRowCount(2);
  Grid->SetFixedRows(1);
  Grid->SetFixedCols(0);
  // Header and fourteen lines at 24 pixels take 15 x 24 = 360, within the grid's height of 362.
  Grid->SetDefaultRowHeight(24);
  Grid->SetColWidths(0, 285);
  Grid->SetColWidths(1, 120);
  Grid->SetCells(0, 0, "Voce");
  Grid->SetCells(1, 0, "Importo");
  // Text keeps 6 pixels from both sides of its cell.
  Grid->setStyleSheet("QTableWidget::item { padding-left: 6px; padding-right: 6px; }");

  OnClick(btnSalva, [this] { Salva(); });
  btnSalva->setEnabled(false);
  OnClick(btnStampa, [this] { btnStampaClick(); });
  OnClick(btnLettera, [this] { btnLetteraClick(); });
  OnClick(btnLetteraPDF, [this] { btnLetteraPDFClick(); });
  OnClick(btnChiudi, [this] { btnChiudiClick(); });

  FLogica = std::make_unique<TLiquidazioneRapportoLogica>(std::move(preparazioni));
  MostraElenco(*cbRapporto, FLogica->Rapporti());
  // Called directly so that the relationship chosen at opening has its saved termination loaded
  // and FMostrati gets its first baseline.
  cbRapportoChange();
}

TLiquidazioneRapportoLogica& TFrmLiquidazioneRapporto::L() const {
  // Without the logic its creation failed, which was shown: the buttons then do nothing.
  if (!FLogica) Abort();
  return *FLogica;
}

// Uses the index shown, not the combo's current one: while a new choice is being handled the combo
// already points elsewhere, but the edits still belong to the old relationship.
int TFrmLiquidazioneRapporto::IDRapportoSelezionato() const {
  return L().Rapporti().IDRapporto(FIndiceMostrato);
}

// Collects the inputs just as they stand in the widgets. The day value and the notice boxes are
// left out because they are results. The same structure feeds the calculation, the save and the
// unsaved-changes test, so a field added here affects all three.
TInputLiquidazione TFrmLiquidazioneRapporto::Input() const {
  TInputLiquidazione input;
  input.IDRapporto = IDRapportoSelezionato();
  input.Data = Testo(*edData);
  input.Motivo = cbMotivo->currentText().toStdString();
  input.SenzaPreavviso = chkNoPreavviso->isChecked();
  input.Altre = Testo(*edAltre);
  input.Trattenute = Testo(*edTrattenute);
  return input;
}

// Only the logic's figures and the save button change; the grid keeps its old lines until
// MostraRighe runs.
void TFrmLiquidazioneRapporto::Invalida() {
  L().Invalida();
  btnSalva->setEnabled(false);
}

void TFrmLiquidazioneRapporto::cbRapportoChange() {
  // What was typed belongs to the relationship it was typed for: saved there, dropped, or kept
  // with that relationship chosen again. The question is asked with that relationship shown,
  // and names it.
  const int scelto = cbRapporto->currentIndex();
  // With 0 shown and 2 picked, the combo goes back to 0 for the question and moves to 2 only if
  // CloseQuery agrees; otherwise it stays at 0. The signal blockers keep these moves from calling
  // this method again. FIndiceMostrato is still 0 meanwhile, so a save goes to the right
  // relationship.
  if (scelto != FIndiceMostrato && HasUnsavedChanges()) {
    {
      const QSignalBlocker silenzio(cbRapporto);
      cbRapporto->setCurrentIndex(FIndiceMostrato);
    }
    if (!CloseQuery()) return;
    const QSignalBlocker silenzio(cbRapporto);
    cbRapporto->setCurrentIndex(scelto);
  }
  // The order matters: the index must be updated before MostraCessazione looks up the ID, and the
  // baseline is taken last so that loaded values do not count as changes.
  Invalida();
  FIndiceMostrato = cbRapporto->currentIndex();
  MostraCessazione();
  FMostrati = Input();
}

void TFrmLiquidazioneRapporto::MostraCessazione() {
  const auto salvata = L().CessazioneSalvata(IDRapportoSelezionato());
  if (!salvata) return;
  Mostra(*edData, salvata->Data);
  if (salvata->Altre) Mostra(*edAltre, TestoImporto(*salvata->Altre));
  if (salvata->Trattenute) Mostra(*edTrattenute, TestoImporto(*salvata->Trattenute));
  // An absent motive clears the choice, and so does one not in the list, as findText then answers
  // -1.
  cbMotivo->setCurrentIndex(
      salvata->Motivo ? cbMotivo->findText(QString::fromStdString(*salvata->Motivo)) : -1);
  cbMotivoChange();
}

void TFrmLiquidazioneRapporto::cbMotivoChange() {
  const auto senza = SenzaPreavvisoDelMotivo(cbMotivo->currentText().toStdString());
  // A motive with no rule of its own leaves the tick as it was. Setting the tick from code does
  // not emit Qt's clicked signal, so the zeroing is called explicitly below.
  if (senza) chkNoPreavviso->setChecked(*senza);
  chkNoPreavvisoClick();
}

void TFrmLiquidazioneRapporto::chkNoPreavvisoClick() {
  // Clearing the tick brings no amount back; the next Calcola fills the notice boxes.
  if (!chkNoPreavviso->isChecked()) return;
  L().AzzeraPreavviso();
  Mostra(*edGiorniPreavviso, "0");
  Mostra(*edPreavviso, "0,00");
}

bool TFrmLiquidazioneRapporto::Calcola() {
  const TInputLiquidazione input = Input();
  // ID 0 means no relationship is chosen, so nothing is read or redrawn.
  if (input.IDRapporto == 0) return false;
  bool calcolata = false;
  // A number refused during the reading leaves calcolata false. The grid and the save button are
  // still refreshed afterwards, so they follow the logic's state on failure too.
  LeggendoNumeri(*this, [&] { calcolata = L().Calcola(input); });
  MostraRighe();
  btnSalva->setEnabled(L().Pronta());
  if (!calcolata) return false;
  const TFigureLiquidazione& f = L().Figure();
  Mostra(*edValoreGiorno, FormatFloat("#,##0.00", f.FValoreGiorno));
  // When no notice was worked out, both boxes keep what they show, such as the zeros set by
  // chkNoPreavvisoClick.
  if (L().PreavvisoCalcolato()) {
    Mostra(*edGiorniPreavviso, std::to_string(f.FGiorniPreavviso));
    Mostra(*edPreavviso, FormatFloat("#,##0.00", f.FPreavviso));
  }
  return true;
}

void TFrmLiquidazioneRapporto::MostraRighe() {
  const auto& righe = L().Righe();
  // Fourteen lines give 15 rows; none gives 2, and the blanked first line keeps an earlier
  // settlement from showing there.
  Grid->SetRowCount(std::max<int>(2, static_cast<int>(righe.size()) + 1));
  Grid->SetCells(0, 1, "");
  Grid->SetCells(1, 1, "");
  for (int i = 0; i < static_cast<int>(righe.size()); ++i) {
    Grid->SetCells(0, i + 1, righe[static_cast<size_t>(i)].first);
    Grid->SetCells(1, i + 1, righe[static_cast<size_t>(i)].second);
  }
  // Amounts right-aligned below the header; everything else, the header too, left-aligned.
  for (int riga = 0; riga < Grid->RowCount(); ++riga)
    for (int colonna = 0; colonna < 2; ++colonna)
      Grid->SetCellAlignment(
          colonna, riga,
          Qt::AlignVCenter | (colonna == 1 && riga > 0 ? Qt::AlignRight : Qt::AlignLeft));
}

bool TFrmLiquidazioneRapporto::Salva() {
  // A failed save leaves FMostrati alone, so the input still counts as unsaved.
  if (!L().Salva(Input())) return false;
  // The save may have worked the settlement out again over the final payslip.
  MostraRighe();
  btnSalva->setEnabled(L().Pronta());
  FMostrati = Input();
  return true;
}

bool TFrmLiquidazioneRapporto::HasUnsavedChanges() const {
  // FLogica is tested first because L() aborts without it; with no relationship there is nothing
  // to save.
  return FLogica && IDRapportoSelezionato() != 0 && !(Input() == FMostrati);
}

// Typing has dropped the figures, so they are worked out again before saving; a failed calculation
// stops here and answers false.
bool TFrmLiquidazioneRapporto::SaveChanges() { return Calcola() && Salva(); }

std::string TFrmLiquidazioneRapporto::SaveChangesQuestion() const {
  const std::vector<std::string>& voci = L().Rapporti().Voci();
  // With no valid entry to name, the base form's general question is used.
  if (FIndiceMostrato < 0 || FIndiceMostrato >= static_cast<int>(voci.size()))
    return TForm::SaveChangesQuestion();
  return "Salvare le modifiche alla cessazione di " +
         voci[static_cast<size_t>(FIndiceMostrato)] + "?";
}

void TFrmLiquidazioneRapporto::btnStampaClick() {
  // Like the two letter buttons, this passes only the ID, none of the text in the edits.
  L().AnteprimaLiquidazione(IDRapportoSelezionato());
}

void TFrmLiquidazioneRapporto::btnLetteraClick() {
  L().AnteprimaLetteraCessazione(IDRapportoSelezionato());
}

void TFrmLiquidazioneRapporto::btnLetteraPDFClick() {
  L().SalvaLetteraCessazionePDF(IDRapportoSelezionato());
}

void TFrmLiquidazioneRapporto::btnChiudiClick() { close(); }

std::unique_ptr<TForm> CreaFrmLiquidazioneRapporto(QWidget* owner) {
  // Leaves preparazioni to the constructor's default argument.
  return std::make_unique<TFrmLiquidazioneRapporto>(owner);
}

}  // namespace orv
