/*
 * Lists the employment relationships and edits one of them, moving data between the controls and a
 * TRapportoDati. The constructor creates the controls, then the logic, whose data sources feed the
 * grid and the lookup combos. A row travels from the logic through Seleziona and MostraDati to the
 * panel, and back through LeggiDati to Salva, with numbers and dates handed over as text.
 * ImpostaModifica switches between viewing and editing and stores the panel's content, which
 * HasUnsavedChanges later compares with what is shown.
 */
#include "app/core/FrmRapporto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/LetturaNumeriVista.h"
#include "app/core/ModificaAnagraficaVista.h"
#include "app/core/PannelloCampi.h"
#include "app/core/StrutturaDatabase.h"
#include "platform/data/VariantConvert.h"
#include "platform/os/Abort.h"
#include "platform/os/AnsiString.h"
#include "platform/ui/Application.h"
#include "platform/ui/Binders.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBLookupComboBox.h"

namespace orv {

namespace {

QComboBox* Elenco(QWidget* owner, const std::vector<std::string>& voci) {
  auto* combo = new QComboBox(owner);
  for (const std::string& voce : voci) combo->addItem(QString::fromStdString(voce));
  return combo;
}

std::string Testo(const QComboBox* combo) { return combo->currentText().toStdString(); }

// Selects the item equal to the text, or none.
void Mostra(QComboBox* combo, const std::string& testo) {
  combo->setCurrentIndex(combo->findText(QString::fromStdString(testo)));
}

// A missing key, null or empty, reads as 0, which TRapportoDati uses for no choice. The overload
// below turns 0 back into null, so no choice survives a round trip just as an ID like 7 does.
int Chiave(const TDBLookupComboBox* combo) {
  const TVariant& chiave = combo->KeyValue();
  return chiave.IsNull() || chiave.IsEmpty() ? 0 : static_cast<int>(VarToInt64(chiave));
}
TVariant Chiave(int id) { return id == 0 ? TVariant::Null() : TVariant::FromInteger(id); }

}  // namespace

// FormCreate binds the controls to the logic, so they must exist first. It runs under Guard
// because creating the logic can fail: the form then stays with FLogica empty, the case L() and
// HasUnsavedChanges test for.
TFrmRapporto::TFrmRapporto(QWidget* owner) : TForm(owner) {
  setObjectName("FrmRapporto");
  SetCaption("Rapporti di lavoro");
  SetClientSize(1320, 680);
  CreaControlli();
  Guard([this] { FormCreate(); });
}

// FLogica is destroyed once this body ends, while the child widgets live on until the QWidget base
// destructor, so without the detaching they would point at sources already gone.
TFrmRapporto::~TFrmRapporto() {
  // The controls let go of the data sources before the logic that owns them goes.
  grd->SetDataSource(nullptr);
  for (TDBLookupComboBox* combo : {cbDatore, cbDomestico, cbLivello}) combo->SetListSource(nullptr);
}

void TFrmRapporto::CreaControlli() {
  auto* principale = new QVBoxLayout(this);
  auto* centro = new QHBoxLayout;
  principale->addLayout(centro, 1);

  grd = new TDBGrid(this);
  grd->setObjectName("grd");
  // Room for the declared columns (500), the vertical scroll bar and a name a little longer.
  grd->setFixedWidth(560);
  grd->SetReadOnly(true);
  grd->SetColumns({{"ID", "ID", 45},
                   {"DATORE", "Datore", 130},
                   {"LAVORATORE", "Lavoratore", 130},
                   {"DATA_ASSUNZIONE", "Assunzione", 80},
                   {"LIVELLO", "Livello", 55},
                   {"ORE_SETTIMANALI", "Ore sett.", 60}});
  centro->addWidget(grd);

  pnlEdit = new QWidget(this);
  pnlEdit->setObjectName("pnlEdit");
  centro->addWidget(pnlEdit, 1);
  TPannelloCampi campi(*pnlEdit, 2, false);
  auto lookup = [&](const char* nome, const char* etichetta) {
    return static_cast<TDBLookupComboBox*>(campi.Aggiungi(new TDBLookupComboBox(pnlEdit), nome, etichetta));
  };
  auto lista = [&](const char* nome, const char* etichetta, const std::vector<std::string>& voci) {
    return static_cast<QComboBox*>(campi.Aggiungi(Elenco(pnlEdit, voci), nome, etichetta));
  };
  cbDatore = lookup("cbDatore", "Datore");
  cbDomestico = lookup("cbDomestico", "Lavoratore");
  edAssunzione = campi.Edit("edAssunzione", "Data assunzione");
  cbLivello = lookup("cbLivello", "Livello");
  // The order matters: MostraDati and LeggiDati take index 1 as cohabiting.
  cbConv = lista("cbConv", "Convivenza", {"No", "Si"});
  cbTipoOrario = lista("cbTipoOrario", "Tipo orario", TRapportoLogica::VociTipoOrario());
  cbTipoRetr = lista("cbTipoRetr", "Tipo retribuzione", TRapportoLogica::VociTipoRetribuzione());
  cbModalita13 = lista("cbModalita13", "Pagamento 13a", TRapportoLogica::VociModalita13());
  edOre = campi.Edit("edOre", "Ore settimanali");
  edGiorni = campi.Edit("edGiorni", "Giorni settimanali");
  edPagaOra = campi.Edit("edPagaOra", "Paga oraria");
  edPagaMese = campi.Edit("edPagaMese", "Paga mensile");
  chkUsaCCNL = campi.Casella("chkUsaCCNL", "Usa tabella CCNL automatica");
  lblCCNL = new QLabel("Retribuzione manuale", pnlEdit);
  lblCCNL->setWordWrap(true);
  campi.Aggiungi(lblCCNL, "lblCCNL", nullptr);
  edSuper = campi.Edit("edSuper", "Superminimo");
  edInd = campi.Edit("edInd", "Altre indennita");
  edCessazione = campi.Edit("edCessazione", "Data cessazione");
  edMotivoCessazione = campi.Edit("edMotivoCessazione", "Motivo cessazione");
  cbModalitaPagamento =
      lista("cbModalitaPagamento", "Modalita pagamento", TRapportoLogica::VociModalitaPagamento());
  chkAttivo = campi.Casella("chkAttivo", "Rapporto attivo");
  chkTempoDet = campi.Casella("chkTempoDet", "Tempo determinato");
  chkCUAF = campi.Casella("chkCUAF", "Contributo CUAF");
  chkCUAF->setChecked(true);
  edMansione = campi.Edit("edMansione", "Mansione / qualifica");
  edCodiceRapportoINPS = campi.Edit("edCodiceRapportoINPS", "Codice rapporto INPS");
  edGiorniProva = campi.Edit("edGiorniProva", "Giorni di prova");
  edGiorniProva->setText("0");
  edDataTermine = campi.Edit("edDataTermine", "Data termine");
  memCondizioni = campi.Memo("memCondizioni", "Condizioni particolari");
  // Without this, Tab would type a tab character into the memo instead of moving to the next
  // control.
  memCondizioni->setTabChangesFocus(true);
  memCondizioni->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);

  edMotivoCessazione->setMaxLength(LarghezzaColonna("RAPPORTI_LAVORO", "MOTIVO_CESSAZIONE"));
  edMansione->setMaxLength(LarghezzaColonna("RAPPORTI_LAVORO", "MANSIONE"));
  edCodiceRapportoINPS->setMaxLength(LarghezzaColonna("RAPPORTI_LAVORO", "CODICE_RAPPORTO_INPS"));

  auto* pnlBottom = new QHBoxLayout;
  principale->addLayout(pnlBottom);
  auto pulsante = [&](const char* nome, const char* testo) {
    return CreaPulsante(*pnlBottom, this, nome, testo);
  };
  btnNuovo = pulsante("btnNuovo", "Nuovo");
  btnModifica = pulsante("btnModifica", "Modifica");
  btnSalva = pulsante("btnSalva", "Salva");
  btnAnnulla = pulsante("btnAnnulla", "Annulla");
  btnElimina = pulsante("btnElimina", "Elimina");
  btnChiudi = pulsante("btnChiudi", "Chiudi");
  pnlBottom->addStretch(1);
}

// Order counts here: the logic comes first because its sources are bound below, and Seleziona
// comes last, when the boxes already have the handlers that MostraDati relies on.
void TFrmRapporto::FormCreate() {
  FLogica = std::make_unique<TRapportoLogica>();
  grd->SetDataSource(&FLogica->Elenco());
  const struct {
    TDBLookupComboBox* Combo;
    TDataSource* Fonte;
    const char* Chiave;
    const char* Testo;
  } lookup[] = {{cbDatore, &FLogica->Datori(), "ID", "NOMINATIVO"},
                {cbDomestico, &FLogica->Domestici(), "ID", "NOMINATIVO"},
                {cbLivello, &FLogica->Livelli(), "CODICE", "CODICE"}};
  for (const auto& l : lookup) {
    l.Combo->SetKeyField(l.Chiave);
    l.Combo->SetListField(l.Testo);
    l.Combo->SetListSource(l.Fonte);
  }
  cbModalita13->setCurrentIndex(0);
  cbModalitaPagamento->setCurrentIndex(0);

  // Only a pick by the user runs the lookup. ApplicaTabellaCCNL sets cbTipoRetr itself, so a
  // handler that also reacted to changes made in code would run it again from inside.
  for (QComboBox* combo : {static_cast<QComboBox*>(cbLivello), cbConv, cbTipoRetr})
    OnUserChange(combo, [this] { ApplicaTabellaCCNL(); });
  OnExit(edAssunzione, [this] { ApplicaTabellaCCNL(); });
  // For the check box a setChecked that changes the state counts too, which is how MostraDati gets
  // the lookup run for a row.
  OnClick(chkUsaCCNL, [this] { ApplicaTabellaCCNL(); });
  for (const auto& [pulsante, gestore] :
       std::initializer_list<std::pair<QPushButton*, void (TFrmRapporto::*)()>>{
           {btnNuovo, &TFrmRapporto::Nuovo},
           {btnModifica, &TFrmRapporto::Modifica},
           {btnSalva, &TFrmRapporto::Salva},
           {btnAnnulla, &TFrmRapporto::Annulla},
           {btnElimina, &TFrmRapporto::Elimina},
           {btnChiudi, &TFrmRapporto::Chiudi}})
    OnClick(pulsante, [this, gestore = gestore] { (this->*gestore)(); });
  grd->SetOnCellClick([this](const TColumn&) { Seleziona(); });
  // The panel follows the current row however it moves (keys, wheel, bar), so what it shows is
  // the row "Modifica" and "Elimina" act on.
  FLogica->Stato().SetOnRigaCorrente([this] { Guard([this] { Seleziona(); }); });

  ImpostaModifica(false);
  Seleziona();
}

// The snapshot is taken here, so the panel must already show its starting values when editing is
// switched on. The orv:: prefix reaches the free function, which this method's name would
// otherwise hide.
void TFrmRapporto::ImpostaModifica(bool attiva) {
  orv::ImpostaModifica({.PannelloEdit = pnlEdit, .Griglia = grd, .Nuovo = btnNuovo,
                        .Modifica = btnModifica, .Salva = btnSalva, .Annulla = btnAnnulla,
                        .Elimina = btnElimina},
                       attiva);
  FDatiIniziali = LeggiDati();
}

// Texts are compared as typed, so a change undone by hand counts as none. LeggiDati does not read
// the CCNL label, so a new label alone is no change.
bool TFrmRapporto::HasUnsavedChanges() const {
  return FLogica && FLogica->InModifica() && !(LeggiDati() == FDatiIniziali);
}

// Salva returns nothing, so success is read from the logic having left edit mode; a refused save
// leaves it there and yields false.
bool TFrmRapporto::SaveChanges() {
  Salva();
  return !L().InModifica();
}

void TFrmRapporto::Seleziona() {
  TRapportoDati dati;
  if (L().Seleziona(dati)) MostraDati(dati);
}

// One table serves both directions: a field added here is shown by MostraDati and read by
// LeggiDati. The keys, the cohabitation and the conditions need their own conversion and are
// handled there. chkUsaCCNL has to stay last in its list.
TFrmRapporto::TCampi TFrmRapporto::Campi() const {
  return {{{edAssunzione, &TRapportoDati::Assunzione},
           {edCessazione, &TRapportoDati::Cessazione},
           {edDataTermine, &TRapportoDati::DataTermine},
           {edMotivoCessazione, &TRapportoDati::MotivoCessazione},
           {edMansione, &TRapportoDati::Mansione},
           {edCodiceRapportoINPS, &TRapportoDati::CodiceRapportoINPS},
           {edOre, &TRapportoDati::Ore},
           {edGiorni, &TRapportoDati::Giorni},
           {edPagaOra, &TRapportoDati::PagaOra},
           {edPagaMese, &TRapportoDati::PagaMese},
           {edSuper, &TRapportoDati::Super},
           {edInd, &TRapportoDati::Ind},
           {edGiorniProva, &TRapportoDati::GiorniProva}},
          {{cbTipoOrario, &TRapportoDati::TipoOrario},
           {cbTipoRetr, &TRapportoDati::TipoRetribuzione},
           {cbModalita13, &TRapportoDati::Modalita13},
           {cbModalitaPagamento, &TRapportoDati::ModalitaPagamento}},
          {{chkAttivo, &TRapportoDati::Attivo},
           {chkTempoDet, &TRapportoDati::TempoDeterminato},
           {chkCUAF, &TRapportoDati::CUAF},
           {chkUsaCCNL, &TRapportoDati::UsaCCNL}}};
}

// The automatic-table box is ticked last: a change of it looks the minimum up, as the user's
// click would, from the level, the cohabitation, the pay type and the pay already shown.
void TFrmRapporto::MostraDati(const TRapportoDati& dati) {
  const TCampi campi = Campi();
  cbDatore->SetKeyValue(Chiave(dati.IdDatore));
  cbDomestico->SetKeyValue(Chiave(dati.IdDomestico));
  cbLivello->SetKeyValue(dati.Livello.empty() ? TVariant::Null()
                                              : TVariant::FromUString(Utf8ToWide(dati.Livello)));
  cbConv->setCurrentIndex(dati.Convivente ? 1 : 0);
  for (const auto& [lista, voce] : campi.Liste) Mostra(lista, dati.*voce);
  for (const auto& [edit, testo] : campi.Edits) Mostra(*edit, dati.*testo);
  memCondizioni->setPlainText(QString::fromStdString(dati.Condizioni));
  // setChecked runs the lookup only if the box changes state. Going from an unticked row to a
  // ticked one with level D, cohabiting and 1000 stored, the monthly pay becomes 1.404,51 under
  // the table that starts on 01/01/2026.
  for (const auto& [casella, spunta] : campi.Caselle) casella->setChecked(dati.*spunta);
  // Last, because the lookup run by the box may have just written its own text into the label.
  lblCCNL->setText(QString::fromStdString(dati.EtichettaCCNL));
}

// Numbers and dates are taken as raw text, so half-typed input can be read at any time; checking
// it is left to the logic. EtichettaCCNL keeps its default.
TRapportoDati TFrmRapporto::LeggiDati() const {
  const TCampi campi = Campi();
  TRapportoDati dati;
  dati.IdDatore = Chiave(cbDatore);
  dati.IdDomestico = Chiave(cbDomestico);
  dati.Livello = cbLivello->KeyValue().IsNull() || cbLivello->KeyValue().IsEmpty()
                     ? std::string()
                     : VarToUtf8(cbLivello->KeyValue());
  dati.Convivente = cbConv->currentIndex() == 1;
  for (const auto& [lista, voce] : campi.Liste) dati.*voce = Testo(lista);
  for (const auto& [edit, testo] : campi.Edits) dati.*testo = Testo(*edit);
  dati.Condizioni = memCondizioni->toPlainText().toStdString();
  for (const auto& [casella, spunta] : campi.Caselle) dati.*spunta = casella->isChecked();
  return dati;
}

// The logic receives the current values in scelta and changes them in place; the pay type, both
// pays and the label are then written back, including those it left alone. Level D with
// cohabitation gives MENSILE, 1.404,51 a month and 0 an hour.
void TFrmRapporto::ApplicaTabellaCCNL() {
  const TRapportoDati dati = LeggiDati();
  TSceltaCCNL scelta{dati.UsaCCNL, dati.Livello, dati.Convivente, dati.TipoRetribuzione,
                     dati.PagaOra, dati.PagaMese, lblCCNL->text().toStdString()};
  L().ApplicaTabellaCCNL(scelta);
  Mostra(cbTipoRetr, scelta.TipoRetribuzione);
  Mostra(*edPagaOra, scelta.PagaOra);
  Mostra(*edPagaMese, scelta.PagaMese);
  lblCCNL->setText(QString::fromStdString(scelta.EtichettaCCNL));
}

// The cleared values go into the panel before ImpostaModifica, which takes them as the starting
// point; otherwise an untouched new relationship could count as changed.
void TFrmRapporto::Nuovo() {
  L().Nuovo();
  MostraDati(L().PulisciCampi());
  ImpostaModifica(true);
}

void TFrmRapporto::Modifica() {
  if (L().Modifica()) ImpostaModifica(true);
}

void TFrmRapporto::Salva() {
  LeggendoNumeri(*this, [this] {
    // A refused save returns before the panel is switched, so the typed data stays editable.
    if (!L().Salva(LeggiDati())) return;
    ImpostaModifica(false);
    // Reads the saved row back, so typed text takes its stored form: a superminimo typed as 7,5
    // then shows as 7,50.
    Seleziona();
  });
}

// Refilling the panel from the current row is what drops the typed text.
void TFrmRapporto::Annulla() {
  L().Annulla();
  ImpostaModifica(false);
  Seleziona();
}

void TFrmRapporto::Elimina() {
  if (L().Elimina()) Seleziona();
}

void TFrmRapporto::Chiudi() { close(); }

TRapportoLogica& TFrmRapporto::L() {
  // Without the logic its creation failed, which was shown: the buttons then do nothing.
  if (!FLogica) Abort();
  return *FLogica;
}

std::unique_ptr<TForm> CreaFrmRapporto(QWidget* owner) {
  return std::make_unique<TFrmRapporto>(owner);
}

}  // namespace orv
