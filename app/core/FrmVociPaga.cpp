/*
 * Builds the editor of pay-item types and carries data between its panel and FLogica, which holds
 * the list and the editing state. A click on the grid runs MostraVoce, which writes FLogica's
 * current item to the controls. Nuovo and Modifica switch editing on through ImpostaModifica;
 * Annulla, or a Salva that FLogica accepts, switches it off. ImpostaModifica also takes the
 * snapshot that unsaved changes are measured against, so the panel must be filled before editing
 * starts.
 */
#include "app/core/FrmVociPaga.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/core/ControlliForm.h"
#include "app/core/LetturaNumeriVista.h"
#include "app/core/StrutturaDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/Binders.h"
#include "platform/ui/DBGrid.h"

namespace orv {

namespace {

// The edit takes no more characters than the column's width; a width of 0 leaves Qt's own limit in
// place.
QLineEdit* Edit(QWidget* parent, const char* nome, QRect posto, const char* colonna) {
  auto* edit = CreaControllo<QLineEdit>(parent, nome, posto);
  if (const int larghezza = LarghezzaColonna("TIPI_VOCE_PAGA", colonna)) edit->setMaxLength(larghezza);
  return edit;
}

void Etichetta(QWidget* parent, const char* testo, QPoint dove) {
  CreaEtichetta(parent, testo, QRect(dove, QSize(200, 18)));
}

QCheckBox* Casella(QWidget* parent, const char* nome, const char* testo, QPoint dove) {
  auto* casella = CreaControllo<QCheckBox>(parent, nome, QRect(dove, QSize(200, 20)));
  casella->setText(QString::fromUtf8(testo));
  return casella;
}

QPushButton* Pulsante(QWidget* parent, const char* nome, const char* testo, int sinistra) {
  return CreaPulsante(parent, nome, testo, QRect(sinistra, 572, 90, 30));
}

// A text that is not in the list gives index -1, which leaves the combo without a choice, and
// LeggiDati then reads an empty text.
void Seleziona(QComboBox* lista, const std::string& testo) {
  lista->setCurrentIndex(lista->findText(QString::fromStdString(testo), Qt::MatchExactly));
}

}  // namespace

TFrmVociPaga::TFrmVociPaga(QWidget* owner) : TForm(owner) {
  setObjectName("FrmVociPaga");
  SetCaption("Voci paga");
  SetClientSize(1034, 611);

  Grid = CreaControllo<TDBGrid>(this, "Grid", QRect(8, 8, 580, 552));
  Grid->SetReadOnly(true);
  Grid->SetColumns({{"CODICE", "Codice", 70},
                    {"DESCRIZIONE", "Descrizione", 190},
                    {"TIPO", "Tipo", 90},
                    {"UNITA", "Unità", 70},
                    {"ALIQUOTA", "Aliquota %", 70},
                    {"ATTIVA", "Attiva", 45}});
  // The grid shows the same list that FLogica reads, so after a click MostraVoce needs neither row
  // nor column.
  Grid->SetDataSource(&FLogica.Sorgente());
  Grid->SetOnCellClick([this](const TColumn& column) { GridCellClick(column); });

  // ImpostaModifica enables and disables whatever is inside this panel, so a new edit control only
  // has to be its child to follow the editing state.
  pnlEdit = CreaControllo<QWidget>(this, "pnlEdit", QRect(600, 8, 426, 552));
  Etichetta(pnlEdit, "Codice", {8, 8});
  edCodice = Edit(pnlEdit, "edCodice", {8, 26, 140, 24}, "CODICE");
  Etichetta(pnlEdit, "Descrizione", {8, 58});
  edDescrizione = Edit(pnlEdit, "edDescrizione", {8, 76, 400, 24}, "DESCRIZIONE");
  Etichetta(pnlEdit, "Tipo", {8, 108});
  cbTipo = CreaControllo<QComboBox>(pnlEdit, "cbTipo", {8, 126, 190, 24});
  // These texts are matched with the stored values and saved as they are, so rewording one would
  // leave existing items without a choice.
  cbTipo->addItems({"COMPETENZA", "TRATTENUTA"});
  Etichetta(pnlEdit, "Unità", {218, 108});
  cbUnita = CreaControllo<QComboBox>(pnlEdit, "cbUnita", {218, 126, 190, 24});
  cbUnita->addItems({"ORE", "GIORNI", "IMPORTO", "PERCENTUALE"});
  Etichetta(pnlEdit, "Aliquota / Magg. %", {8, 158});
  // A plain edit without a width limit: a rate such as "abc" can be typed and is refused only by
  // Salva.
  edAliquota = CreaControllo<QLineEdit>(pnlEdit, "edAliquota", {8, 176, 120, 24});
  Etichetta(pnlEdit, "Ordine stampa", {218, 158});
  edOrdine = CreaControllo<QLineEdit>(pnlEdit, "edOrdine", {218, 176, 120, 24});
  chkAutomatica = Casella(pnlEdit, "chkAutomatica", "Voce automatica", {8, 214});
  chkINPS = Casella(pnlEdit, "chkINPS", "Imponibile INPS", {218, 214});
  chkFerie = Casella(pnlEdit, "chkFerie", "Incide su ferie", {8, 240});
  chk13 = Casella(pnlEdit, "chk13", "Incide su 13a", {218, 240});
  chkTFR = Casella(pnlEdit, "chkTFR", "Incide su TFR", {8, 266});
  chkAttiva = Casella(pnlEdit, "chkAttiva", "Attiva", {218, 266});
  Etichetta(pnlEdit, "Note", {8, 300});
  edNote = Edit(pnlEdit, "edNote", {8, 318, 400, 24}, "NOTE");

  btnNuovo = Pulsante(this, "btnNuovo", "Nuovo", 8);
  btnModifica = Pulsante(this, "btnModifica", "Modifica", 104);
  btnSalva = Pulsante(this, "btnSalva", "Salva", 200);
  btnAnnulla = Pulsante(this, "btnAnnulla", "Annulla", 296);
  btnElimina = Pulsante(this, "btnElimina", "Elimina", 392);
  btnChiudi = Pulsante(this, "btnChiudi", "Chiudi", 936);
  OnClick(btnNuovo, [this] { Nuovo(); });
  OnClick(btnModifica, [this] { Modifica(); });
  OnClick(btnSalva, [this] { Salva(); });
  OnClick(btnAnnulla, [this] { Annulla(); });
  OnClick(btnElimina, [this] { Elimina(); });
  OnClick(btnChiudi, [this] { Chiudi(); });

  // Comes last because it fills and disables the controls created above.
  Guard([this] { FormCreate(); });
}

void TFrmVociPaga::FormCreate() {
  FLogica.Aggiorna();
  // Viewing is set before MostraVoce, which touches Modifica and Elimina only when FLogica is not
  // editing.
  ImpostaModifica(false);
  MostraVoce();
}

// The list's current item into the panel; an empty list leaves the panel as it is.
void TFrmVociPaga::MostraVoce() {
  if (const auto dati = FLogica.MostraVoce()) MostraDati(*dati);
  if (!FLogica.Editing()) {
    // ID 0 means that there is no current item, so on an empty list both buttons stay off.
    btnModifica->setEnabled(FLogica.ID() != 0);
    btnElimina->setEnabled(FLogica.ID() != 0);
  }
}

void TFrmVociPaga::ImpostaModifica(bool on) {
  // FLogica changes state first, because PuoModificare is asked further down.
  FLogica.ImpostaModifica(on);
  for (QWidget* controllo : pnlEdit->findChildren<QWidget*>()) {
    // Labels are skipped so that they are not greyed while viewing.
    if (!qobject_cast<QLabel*>(controllo)) controllo->setEnabled(on);
  }
  Grid->setEnabled(!on);
  btnNuovo->setEnabled(!on);
  btnModifica->setEnabled(FLogica.PuoModificare());
  btnElimina->setEnabled(FLogica.PuoModificare());
  btnSalva->setEnabled(on);
  btnAnnulla->setEnabled(on);
  // Taken at both switches, but it counts only while editing, since HasUnsavedChanges checks that
  // first.
  FDatiIniziali = LeggiDati();
}

// Compares contents, so a text changed and then typed back as it was is no change.
bool TFrmVociPaga::HasUnsavedChanges() const {
  return FLogica.Editing() && !(LeggiDati() == FDatiIniziali);
}

// Salva returns nothing, so success is read from the state: a refused save leaves editing on and
// gives false here.
bool TFrmVociPaga::SaveChanges() {
  Salva();
  return !FLogica.Editing();
}

void TFrmVociPaga::MostraDati(const TVocePagaDati& dati) {
  auto testo = [](QLineEdit* edit, const std::string& valore) {
    edit->setText(QString::fromStdString(valore));
  };
  testo(edCodice, dati.Codice);
  testo(edDescrizione, dati.Descrizione);
  Seleziona(cbTipo, dati.Tipo);
  Seleziona(cbUnita, dati.Unita);
  testo(edAliquota, dati.Aliquota);
  testo(edOrdine, dati.Ordine);
  chkAutomatica->setChecked(dati.Automatica);
  chkINPS->setChecked(dati.ImponibileINPS);
  chkFerie->setChecked(dati.IncideFerie);
  chk13->setChecked(dati.Incide13);
  chkTFR->setChecked(dati.IncideTFR);
  chkAttiva->setChecked(dati.Attiva);
  testo(edNote, dati.Note);
}

// The counterpart of MostraDati: a field must be handled in both, or it is not shown, saved or
// noticed as changed. Texts are taken as typed, without trimming or parsing.
TVocePagaDati TFrmVociPaga::LeggiDati() const {
  auto testo = [](const QLineEdit* edit) { return edit->text().toStdString(); };
  TVocePagaDati dati;
  dati.Codice = testo(edCodice);
  dati.Descrizione = testo(edDescrizione);
  dati.Tipo = cbTipo->currentText().toStdString();
  dati.Unita = cbUnita->currentText().toStdString();
  dati.Aliquota = testo(edAliquota);
  dati.Ordine = testo(edOrdine);
  dati.Automatica = chkAutomatica->isChecked();
  dati.ImponibileINPS = chkINPS->isChecked();
  dati.IncideFerie = chkFerie->isChecked();
  dati.Incide13 = chk13->isChecked();
  dati.IncideTFR = chkTFR->isChecked();
  dati.Attiva = chkAttiva->isChecked();
  dati.Note = testo(edNote);
  return dati;
}

void TFrmVociPaga::Nuovo() {
  // The defaults go in before the snapshot, so a new item left untouched does not count as
  // changed.
  MostraDati(FLogica.Nuovo());
  ImpostaModifica(true);
  // Focus comes after the switch, because a disabled edit cannot take it.
  edCodice->setFocus();
}

void TFrmVociPaga::Modifica() {
  // Refused when there is no item to edit, as on an empty list; the form then stays in viewing.
  if (!FLogica.Modifica()) return;
  ImpostaModifica(true);
  edDescrizione->setFocus();
}

void TFrmVociPaga::Annulla() {
  FLogica.Annulla();
  // Editing must be off before MostraVoce, or the two buttons would not be set for the item shown
  // again.
  ImpostaModifica(false);
  MostraVoce();
}

void TFrmVociPaga::Salva() {
  // A number that cannot be read ends the save here: the user is told, the control gets the focus,
  // and editing stays on with the texts kept.
  LeggendoNumeri(*this, [this] {
    if (!FLogica.Salva(LeggiDati())) return;
    ImpostaModifica(false);
    MostraVoce();
  });
}

void TFrmVociPaga::Elimina() {
  if (!FLogica.Elimina()) return;
  // The item now current is shown before the switch, so the buttons and the snapshot are set with
  // it in the panel.
  MostraVoce();
  ImpostaModifica(false);
}

std::unique_ptr<TForm> CreaFrmVociPaga(QWidget* owner) {
  return std::make_unique<TFrmVociPaga>(owner);
}

}  // namespace orv
