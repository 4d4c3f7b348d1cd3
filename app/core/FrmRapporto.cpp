#include "app/core/FrmRapporto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/ModificaAnagraficaVista.h"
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

std::string Testo(const QLineEdit* edit) { return edit->text().toStdString(); }
std::string Testo(const QComboBox* combo) { return combo->currentText().toStdString(); }

void Mostra(QLineEdit* edit, const std::string& testo) { edit->setText(QString::fromStdString(testo)); }
// Selects the item equal to the text, or none.
void Mostra(QComboBox* combo, const std::string& testo) {
  combo->setCurrentIndex(combo->findText(QString::fromStdString(testo)));
}

int Chiave(const TDBLookupComboBox* combo) {
  const TVariant& chiave = combo->KeyValue();
  return chiave.IsNull() || chiave.IsEmpty() ? 0 : static_cast<int>(VarToInt64(chiave));
}
TVariant Chiave(int id) { return id == 0 ? TVariant::Null() : TVariant::FromInteger(id); }

}  // namespace

TFrmRapporto::TFrmRapporto(QWidget* owner) : TForm(owner) {
  setObjectName("FrmRapporto");
  SetCaption("Rapporti di lavoro");
  SetClientSize(1320, 721);
  CreaControlli();
  Guard([this] { FormCreate(); });
}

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
  grd->setFixedWidth(510);
  grd->SetReadOnly(true);
  grd->SetColumns({{"ID", "ID", 45},
                   {"IDDATORE", "Datore", 65},
                   {"IDDOMESTICO", "Lavoratore", 75},
                   {"DATA_ASSUNZIONE", "Assunzione", 80},
                   {"LIVELLO", "Livello", 55},
                   {"ORE_SETTIMANALI", "Ore sett.", 60}});
  centro->addWidget(grd);

  pnlEdit = new QWidget(this);
  pnlEdit->setObjectName("pnlEdit");
  centro->addWidget(pnlEdit, 1);
  auto* griglia = new QGridLayout(pnlEdit);
  int posto = 0;  // two label-control pairs a row
  auto aggiungi = [&](QWidget* controllo, const char* nome, const char* etichetta) {
    controllo->setObjectName(nome);
    const int riga = posto / 2, colonna = (posto % 2) * 2;
    if (etichetta) griglia->addWidget(new QLabel(QString::fromUtf8(etichetta), pnlEdit), riga, colonna);
    griglia->addWidget(controllo, riga, colonna + 1);
    ++posto;
  };
  auto edit = [&](const char* nome, const char* etichetta) {
    auto* e = new QLineEdit(pnlEdit);
    aggiungi(e, nome, etichetta);
    return e;
  };
  auto lookup = [&](const char* nome, const char* etichetta) {
    auto* c = new TDBLookupComboBox(pnlEdit);
    aggiungi(c, nome, etichetta);
    return c;
  };
  auto lista = [&](const char* nome, const char* etichetta, const std::vector<std::string>& voci) {
    auto* c = Elenco(pnlEdit, voci);
    aggiungi(c, nome, etichetta);
    return c;
  };
  auto casella = [&](const char* nome, const char* testo) {
    auto* c = new QCheckBox(QString::fromUtf8(testo), pnlEdit);
    aggiungi(c, nome, nullptr);
    return c;
  };
  cbDatore = lookup("cbDatore", "Datore");
  cbDomestico = lookup("cbDomestico", "Lavoratore");
  edAssunzione = edit("edAssunzione", "Data assunzione");
  cbLivello = lookup("cbLivello", "Livello");
  cbConv = lista("cbConv", "Convivenza", {"No", "Si"});
  cbTipoOrario = lista("cbTipoOrario", "Tipo orario", TRapportoLogica::VociTipoOrario());
  cbTipoRetr = lista("cbTipoRetr", "Tipo retribuzione", TRapportoLogica::VociTipoRetribuzione());
  cbModalita13 = lista("cbModalita13", "Pagamento 13a", TRapportoLogica::VociModalita13());
  edOre = edit("edOre", "Ore settimanali");
  edGiorni = edit("edGiorni", "Giorni settimanali");
  edPagaOra = edit("edPagaOra", "Paga oraria");
  edPagaMese = edit("edPagaMese", "Paga mensile");
  chkUsaCCNL = casella("chkUsaCCNL", "Usa tabella CCNL automatica");
  lblCCNL = new QLabel("Retribuzione manuale", pnlEdit);
  lblCCNL->setWordWrap(true);
  aggiungi(lblCCNL, "lblCCNL", nullptr);
  edSuper = edit("edSuper", "Superminimo");
  edInd = edit("edInd", "Altre indennita");
  edCessazione = edit("edCessazione", "Data cessazione");
  edMotivoCessazione = edit("edMotivoCessazione", "Motivo cessazione");
  cbModalitaPagamento =
      lista("cbModalitaPagamento", "Modalita pagamento", TRapportoLogica::VociModalitaPagamento());
  chkAttivo = casella("chkAttivo", "Rapporto attivo");
  chkTempoDet = casella("chkTempoDet", "Tempo determinato");
  chkCUAF = casella("chkCUAF", "Contributo CUAF");
  chkCUAF->setChecked(true);
  edMansione = edit("edMansione", "Mansione / qualifica");
  edCodiceRapportoINPS = edit("edCodiceRapportoINPS", "Codice rapporto INPS");
  edGiorniProva = edit("edGiorniProva", "Giorni di prova");
  edGiorniProva->setText("0");
  edDataTermine = edit("edDataTermine", "Data termine");
  memCondizioni = new QPlainTextEdit(pnlEdit);
  memCondizioni->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memCondizioni->setObjectName("memCondizioni");
  const int rigaMemo = (posto + 1) / 2;  // a row of its own, as wide as the panel
  griglia->addWidget(new QLabel("Condizioni particolari", pnlEdit), rigaMemo, 0);
  griglia->addWidget(memCondizioni, rigaMemo, 1, 1, 3);
  griglia->setRowStretch(rigaMemo, 1);

  edMotivoCessazione->setMaxLength(LarghezzaColonna("RAPPORTI_LAVORO", "MOTIVO_CESSAZIONE"));
  edMansione->setMaxLength(LarghezzaColonna("RAPPORTI_LAVORO", "MANSIONE"));
  edCodiceRapportoINPS->setMaxLength(LarghezzaColonna("RAPPORTI_LAVORO", "CODICE_RAPPORTO_INPS"));

  auto* pnlBottom = new QHBoxLayout;
  principale->addLayout(pnlBottom);
  auto pulsante = [&](const char* nome, const char* testo) {
    auto* b = new QPushButton(testo, this);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    pnlBottom->addWidget(b);
    return b;
  };
  btnNuovo = pulsante("btnNuovo", "Nuovo");
  btnModifica = pulsante("btnModifica", "Modifica");
  btnSalva = pulsante("btnSalva", "Salva");
  btnAnnulla = pulsante("btnAnnulla", "Annulla");
  btnElimina = pulsante("btnElimina", "Elimina");
  btnChiudi = pulsante("btnChiudi", "Chiudi");
  pnlBottom->addStretch(1);
}

void TFrmRapporto::FormCreate() {
  FLogica = std::make_unique<TRapportoLogica>();
  grd->SetDataSource(&FLogica->Elenco());
  const struct {
    TDBLookupComboBox* Combo;
    TDataSource* Fonte;
    const char* Chiave;
    const char* Testo;
  } lookup[] = {{cbDatore, &FLogica->Datori(), "ID", "COGNOME"},
                {cbDomestico, &FLogica->Domestici(), "ID", "COGNOME"},
                {cbLivello, &FLogica->Livelli(), "CODICE", "CODICE"}};
  for (const auto& l : lookup) {
    l.Combo->SetKeyField(l.Chiave);
    l.Combo->SetListField(l.Testo);
    l.Combo->SetListSource(l.Fonte);
  }
  cbModalita13->setCurrentIndex(0);
  cbModalitaPagamento->setCurrentIndex(0);

  for (QComboBox* combo : {static_cast<QComboBox*>(cbLivello), cbConv, cbTipoRetr})
    OnUserChange(combo, [this] { ApplicaTabellaCCNL(); });
  OnExit(edAssunzione, [this] { ApplicaTabellaCCNL(); });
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

void TFrmRapporto::ImpostaModifica(bool attiva) {
  orv::ImpostaModifica({.PannelloEdit = pnlEdit, .Griglia = grd, .Nuovo = btnNuovo,
                        .Modifica = btnModifica, .Salva = btnSalva, .Annulla = btnAnnulla,
                        .Elimina = btnElimina},
                       attiva);
}

void TFrmRapporto::Seleziona() {
  TRapportoDati dati;
  if (L().Seleziona(dati)) MostraDati(dati);
}

// In the order the controls are filled: the box comes after the level, the cohabitation, the pay
// type and the pay fields, since ticking it looks the minimum up from them.
void TFrmRapporto::MostraDati(const TRapportoDati& dati) {
  cbDatore->SetKeyValue(Chiave(dati.IdDatore));
  cbDomestico->SetKeyValue(Chiave(dati.IdDomestico));
  Mostra(edAssunzione, dati.Assunzione);
  Mostra(edCessazione, dati.Cessazione);
  Mostra(edDataTermine, dati.DataTermine);
  Mostra(edMotivoCessazione, dati.MotivoCessazione);
  Mostra(edMansione, dati.Mansione);
  Mostra(edCodiceRapportoINPS, dati.CodiceRapportoINPS);
  memCondizioni->setPlainText(QString::fromStdString(dati.Condizioni));
  cbLivello->SetKeyValue(dati.Livello.empty() ? TVariant::Null()
                                              : TVariant::FromUString(Utf8ToWide(dati.Livello)));
  cbConv->setCurrentIndex(dati.Convivente ? 1 : 0);
  Mostra(cbTipoOrario, dati.TipoOrario);
  Mostra(cbTipoRetr, dati.TipoRetribuzione);
  Mostra(edOre, dati.Ore);
  Mostra(edGiorni, dati.Giorni);
  Mostra(edPagaOra, dati.PagaOra);
  Mostra(edPagaMese, dati.PagaMese);
  Mostra(edSuper, dati.Super);
  Mostra(edInd, dati.Ind);
  Mostra(edGiorniProva, dati.GiorniProva);
  chkAttivo->setChecked(dati.Attivo);
  chkTempoDet->setChecked(dati.TempoDeterminato);
  Mostra(cbModalita13, dati.Modalita13);
  chkCUAF->setChecked(dati.CUAF);
  chkUsaCCNL->setChecked(dati.UsaCCNL);  // a change runs the lookup, as the user's click would
  lblCCNL->setText(QString::fromStdString(dati.EtichettaCCNL));
  Mostra(cbModalitaPagamento, dati.ModalitaPagamento);
}

TRapportoDati TFrmRapporto::LeggiDati() const {
  TRapportoDati dati;
  dati.IdDatore = Chiave(cbDatore);
  dati.IdDomestico = Chiave(cbDomestico);
  dati.Livello = cbLivello->KeyValue().IsNull() || cbLivello->KeyValue().IsEmpty()
                     ? std::string()
                     : VarToUtf8(cbLivello->KeyValue());
  dati.Assunzione = Testo(edAssunzione);
  dati.Cessazione = Testo(edCessazione);
  dati.MotivoCessazione = Testo(edMotivoCessazione);
  dati.DataTermine = Testo(edDataTermine);
  dati.Mansione = Testo(edMansione);
  dati.CodiceRapportoINPS = Testo(edCodiceRapportoINPS);
  dati.Condizioni = memCondizioni->toPlainText().toStdString();
  dati.Convivente = cbConv->currentIndex() == 1;
  dati.TipoOrario = Testo(cbTipoOrario);
  dati.TipoRetribuzione = Testo(cbTipoRetr);
  dati.Modalita13 = Testo(cbModalita13);
  dati.ModalitaPagamento = Testo(cbModalitaPagamento);
  dati.Ore = Testo(edOre);
  dati.Giorni = Testo(edGiorni);
  dati.PagaOra = Testo(edPagaOra);
  dati.PagaMese = Testo(edPagaMese);
  dati.Super = Testo(edSuper);
  dati.Ind = Testo(edInd);
  dati.GiorniProva = Testo(edGiorniProva);
  dati.Attivo = chkAttivo->isChecked();
  dati.TempoDeterminato = chkTempoDet->isChecked();
  dati.CUAF = chkCUAF->isChecked();
  dati.UsaCCNL = chkUsaCCNL->isChecked();
  return dati;
}

void TFrmRapporto::ApplicaTabellaCCNL() {
  const TRapportoDati dati = LeggiDati();
  TSceltaCCNL scelta{dati.UsaCCNL, dati.Livello, dati.Convivente, dati.TipoRetribuzione,
                     dati.PagaOra, dati.PagaMese, lblCCNL->text().toStdString()};
  L().ApplicaTabellaCCNL(scelta);
  Mostra(cbTipoRetr, scelta.TipoRetribuzione);
  Mostra(edPagaOra, scelta.PagaOra);
  Mostra(edPagaMese, scelta.PagaMese);
  lblCCNL->setText(QString::fromStdString(scelta.EtichettaCCNL));
}

void TFrmRapporto::Nuovo() {
  L().Nuovo();
  MostraDati(L().PulisciCampi());
  ImpostaModifica(true);
}

void TFrmRapporto::Modifica() {
  if (L().Modifica()) ImpostaModifica(true);
}

void TFrmRapporto::Salva() {
  if (!L().Salva(LeggiDati())) return;
  ImpostaModifica(false);
  Seleziona();
}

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
