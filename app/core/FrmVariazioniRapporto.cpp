/*
 * Shows a work relationship's current terms in editable fields and hands what is typed to the
 * logic object, which records it or turns it into a letter. The constructor builds the controls
 * first, then connects them, creates the logic and shows the selected relationship. Each time
 * terms are shown or recorded, the form keeps a copy of what its fields hold; comparing the fields
 * with that copy tells whether something typed would be lost. Recording goes by the remembered
 * list index, not by the combo box, which may already have moved on.
 */
#include "app/core/FrmVariazioniRapporto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "app/core/LetturaNumeriVista.h"
#include "app/core/PannelloCampi.h"
#include "app/core/SelettoreRapporto.h"
#include "app/core/StrutturaDatabase.h"
#include "platform/os/Abort.h"
#include "platform/os/DateTime.h"
#include "platform/ui/Application.h"
#include "platform/ui/Binders.h"
#include "platform/ui/DBGrid.h"

namespace orv {

TFrmVariazioniRapporto::TFrmVariazioniRapporto(QWidget* owner) : TForm(owner) {
  setObjectName("FrmVariazioniRapporto");
  SetCaption("Variazioni del rapporto di lavoro");
  SetClientSize(980, 650);
  QFont carattere = font();
  carattere.setPixelSize(13);
  setFont(carattere);
  CreaControlli();
  // A failure in here leaves a form whose controls all exist but whose FLogica may be null, a
  // state L() and HasUnsavedChanges allow for.
  Guard([this] { FormCreate(); });
}

// The grid is a child widget, which the base class destroys after this class's members. It has to
// let go of the history before FLogica, which owns it, is destroyed.
TFrmVariazioniRapporto::~TFrmVariazioniRapporto() { grdStorico->SetDataSource(nullptr); }

void TFrmVariazioniRapporto::CreaControlli() {
  auto* principale = new QVBoxLayout(this);

  pnlTop = new QWidget(this);
  pnlTop->setObjectName("pnlTop");
  pnlTop->setFixedHeight(82);
  TPannelloCampi alto(*pnlTop, 3, true);
  cbRapporto = static_cast<QComboBox*>(alto.Aggiungi(new QComboBox(pnlTop), "cbRapporto", "Rapporto di lavoro"));
  cbRapporto->setFixedWidth(590);
  edDecorrenza = alto.Edit("edDecorrenza", "Decorrenza");
  cbTipo = static_cast<QComboBox*>(alto.Aggiungi(new QComboBox(pnlTop), "cbTipo", "Tipo variazione"));
  principale->addWidget(pnlTop);

  pnlDati = new QWidget(this);
  pnlDati->setObjectName("pnlDati");
  pnlDati->setFixedHeight(238);
  TPannelloCampi campi(*pnlDati, 4, true);
  edLivello = campi.Edit("edLivello", "Livello");
  edMansione = campi.Edit("edMansione", "Mansione / qualifica");
  edOre = campi.Edit("edOre", "Ore sett.");
  edGiorni = campi.Edit("edGiorni", "Giorni sett.");
  edPagaOra = campi.Edit("edPagaOra", "Paga oraria");
  edPagaMese = campi.Edit("edPagaMese", "Paga mensile");
  edSuper = campi.Edit("edSuper", "Superminimo");
  edInd = campi.Edit("edInd", "Altre indennita");
  chkConvivente = campi.Casella("chkConvivente", "Convivente");
  edTermine = campi.Edit("edTermine", "Data termine");
  chkTempoDet = campi.Casella("chkTempoDet", "Tempo determinato");
  memNote = campi.Memo("memNote", "Note / condizioni della variazione");
  principale->addWidget(pnlDati);
  // The limits come from the columns of the relationship's own table, so the two texts cannot be
  // typed longer than those columns hold.
  edLivello->setMaxLength(LarghezzaColonna("RAPPORTI_LAVORO", "LIVELLO"));
  edMansione->setMaxLength(LarghezzaColonna("RAPPORTI_LAVORO", "MANSIONE"));

  grdStorico = new TDBGrid(this);
  grdStorico->setObjectName("grdStorico");
  grdStorico->SetReadOnly(true);
  grdStorico->SetColumns({{"ID", "N.", 40},
                          {"DATA_DECORRENZA", "Decorrenza", 85},
                          {"TIPO_VARIAZIONE", "Tipo di variazione", 170},
                          {"LIVELLO_NEW", "Livello", 55},
                          {"MANSIONE_NEW", "Mansione", 140, false, {}, true},
                          {"ORE_NEW", "Ore sett.", 70},
                          {"PAGA_MENSILE_NEW", "Paga mensile", 95},
                          {"PAGA_ORARIA_NEW", "Paga oraria", 85},
                          {"NOTE", "Note", 120}});
  // The job title and the note, free texts, are elided rather than widening their columns: the
  // note takes the width left, so every column is in view without scrolling.
  grdStorico->SetLastColumnFills(true);
  // Both panels above have a fixed height, so the grid alone takes up the extra height when the
  // form grows.
  principale->addWidget(grdStorico, 1);

  auto* pnlBottom = new QWidget(this);
  pnlBottom->setObjectName("pnlBottom");
  auto* basso = new QHBoxLayout(pnlBottom);
  auto pulsante = [&](const char* nome, const char* testo) {
    return CreaPulsante(*basso, pnlBottom, nome, testo);
  };
  btnRegistra = pulsante("btnRegistra", "Registra variazione");
  btnAnteprima = pulsante("btnAnteprima", "Anteprima lettera");
  btnPDF = pulsante("btnPDF", "Salva PDF");
  btnChiudi = pulsante("btnChiudi", "Chiudi");
  basso->addStretch(1);
  principale->addWidget(pnlBottom);
}

void TFrmVariazioniRapporto::FormCreate() {
  for (const std::string& tipo : TVariazioniRapportoLogica::TipiVariazione())
    cbTipo->addItem(QString::fromStdString(tipo));
  cbTipo->setCurrentIndex(0);
  Mostra(*edDecorrenza, DateToStr(DateOf(Now())));
  // The handlers are connected before the logic is created, so "Chiudi" still works if that
  // creation fails.
  OnUserChange(cbRapporto, [this] { cbRapportoChange(); });
  OnClick(btnRegistra, [this] { btnRegistraClick(); });
  OnClick(btnAnteprima, [this] { btnAnteprimaClick(); });
  OnClick(btnPDF, [this] { btnPDFClick(); });
  OnClick(btnChiudi, [this] { btnChiudiClick(); });

  FLogica = std::make_unique<TVariazioniRapportoLogica>();
  // The grid keeps pointing into FLogica, so replacing that object later would require setting the
  // source again.
  grdStorico->SetDataSource(&FLogica->Storico());
  MostraElenco(*cbRapporto, FLogica->Rapporti());
  // With no relationships FIndiceMostrato stays at -1 and the terms stay as they were built.
  if (!FLogica->Rapporti().Vuoto()) MostraRapporto();
}

TVariazioniRapportoLogica& TFrmVariazioniRapporto::L() const {
  // Without the logic its creation failed, which was shown: the buttons then do nothing.
  if (!FLogica) Abort();
  return *FLogica;
}

int TFrmVariazioniRapporto::IDRapportoSelezionato() const {
  // The qualifier is required: inside the class the plain name finds this method, which hides the
  // free function of the same name.
  return orv::IDRapportoSelezionato(*cbRapporto, L().Rapporti());
}

// Both MostraRapporto and LeggiDati walk this table, so a text term added here is shown and read
// back alike. The check boxes, date, kind and note are not in it and are handled separately.
std::vector<std::pair<QLineEdit*, std::string TVariazioneDati::*>>
TFrmVariazioniRapporto::Termini() const {
  return {{edLivello, &TVariazioneDati::Livello}, {edMansione, &TVariazioneDati::Mansione},
          {edOre, &TVariazioneDati::Ore},         {edGiorni, &TVariazioneDati::Giorni},
          {edPagaOra, &TVariazioneDati::PagaOra}, {edPagaMese, &TVariazioneDati::PagaMese},
          {edSuper, &TVariazioneDati::Super},     {edInd, &TVariazioneDati::Ind},
          {edTermine, &TVariazioneDati::Termine}};
}

void TFrmVariazioniRapporto::MostraRapporto() {
  TVariazioneDati dati = LeggiDati();
  L().MostraRapporto(IDRapportoSelezionato(), dati);
  // Only the terms are written back to the form. The date, the kind of change and the note keep
  // what the user entered, even when another relationship is chosen.
  for (const auto& [edit, testo] : Termini()) Mostra(*edit, dati.*testo);
  chkConvivente->setChecked(dati.Convivente);
  chkTempoDet->setChecked(dati.TempoDeterminato);
  L().CaricaStorico(IDRapportoSelezionato());
  // The copy is read back from the controls instead of being taken from dati, because a control
  // may hold its value differently, for instance cut to its maximum length. Otherwise untouched
  // fields could count as changed.
  FMostrati = LeggiDati();
  FIndiceMostrato = cbRapporto->currentIndex();
}

TVariazioneDati TFrmVariazioniRapporto::LeggiDati() const {
  TVariazioneDati dati;
  dati.Decorrenza = Testo(*edDecorrenza);
  dati.Tipo = cbTipo->currentText().toStdString();
  for (const auto& [edit, testo] : Termini()) dati.*testo = Testo(*edit);
  dati.Convivente = chkConvivente->isChecked();
  dati.TempoDeterminato = chkTempoDet->isChecked();
  dati.Note = memNote->toPlainText().toStdString();
  return dati;
}

void TFrmVariazioniRapporto::cbRapportoChange() {
  // The terms typed belong to the relationship they were shown for: recorded there, dropped, or
  // kept with that relationship chosen again.
  if (!CloseQuery()) {
    // The combo box already shows the new choice, so it is put back with its signals blocked to
    // avoid announcing another change. If index 0 was shown and 2 was picked, it returns to 0 and
    // the typed terms stay in the fields.
    const QSignalBlocker silenzio(cbRapporto);
    cbRapporto->setCurrentIndex(FIndiceMostrato);
    return;
  }
  MostraRapporto();
}

bool TFrmVariazioniRapporto::Registra() {
  // Stays false unless the logic reports success, so a call cut short while reading the numbers
  // counts as not recorded.
  bool registrata = false;
  // While another relationship is being chosen, the combo box already points at the new one. With
  // index 0 shown and 2 just picked, the terms must still be recorded for 0.
  const int rapporto = L().Rapporti().IDRapporto(FIndiceMostrato);
  LeggendoNumeri(*this, [&] { registrata = L().Registra(rapporto, LeggiDati()); });
  if (registrata) FMostrati = LeggiDati();
  return registrata;
}

bool TFrmVariazioniRapporto::HasUnsavedChanges() const {
  // FLogica is tested directly because L() would abort, and this is also asked when a form without
  // its logic closes. An ID of 0 means no relationship is shown, so there is nothing to record the
  // terms for.
  return FLogica && FLogica->Rapporti().IDRapporto(FIndiceMostrato) != 0 &&
         !LeggiDati().StessiTermini(FMostrati);
}

bool TFrmVariazioniRapporto::SaveChanges() { return Registra(); }

void TFrmVariazioniRapporto::btnRegistraClick() { Registra(); }

void TFrmVariazioniRapporto::btnAnteprimaClick() {
  // The letter uses the terms as typed, recorded or not. FMostrati is left alone, so a preview
  // does not make them count as saved; the same holds for the PDF.
  LeggendoNumeri(*this, [this] { L().Anteprima(IDRapportoSelezionato(), LeggiDati()); });
}

void TFrmVariazioniRapporto::btnPDFClick() {
  LeggendoNumeri(*this, [this] { L().SalvaPDF(IDRapportoSelezionato(), LeggiDati()); });
}

void TFrmVariazioniRapporto::btnChiudiClick() { close(); }

std::unique_ptr<TForm> CreaFrmVariazioniRapporto(QWidget* owner) {
  return std::make_unique<TFrmVariazioniRapporto>(owner);
}

}  // namespace orv
