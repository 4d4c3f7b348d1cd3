#include "app/core/FrmVariazioniRapporto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/core/SelettoreRapporto.h"
#include "app/core/StrutturaDatabase.h"
#include "platform/os/Abort.h"
#include "platform/os/DateTime.h"
#include "platform/ui/Application.h"
#include "platform/ui/Binders.h"
#include "platform/ui/DBGrid.h"

namespace orv {

namespace {

std::string Testo(const QLineEdit* edit) { return edit->text().toStdString(); }
void Mostra(QLineEdit* edit, const std::string& testo) { edit->setText(QString::fromStdString(testo)); }

}  // namespace

TFrmVariazioniRapporto::TFrmVariazioniRapporto(QWidget* owner) : TForm(owner) {
  setObjectName("FrmVariazioniRapporto");
  SetCaption("Variazioni del rapporto di lavoro");
  SetClientSize(980, 650);
  QFont carattere = font();
  carattere.setPixelSize(13);
  setFont(carattere);
  CreaControlli();
  Guard([this] { FormCreate(); });
}

TFrmVariazioniRapporto::~TFrmVariazioniRapporto() { grdStorico->SetDataSource(nullptr); }

void TFrmVariazioniRapporto::CreaControlli() {
  auto* principale = new QVBoxLayout(this);

  pnlTop = new QWidget(this);
  pnlTop->setObjectName("pnlTop");
  pnlTop->setFixedHeight(82);
  auto* alto = new QGridLayout(pnlTop);
  cbRapporto = new QComboBox(pnlTop);
  cbRapporto->setObjectName("cbRapporto");
  cbRapporto->setFixedWidth(590);
  edDecorrenza = new QLineEdit(pnlTop);
  edDecorrenza->setObjectName("edDecorrenza");
  cbTipo = new QComboBox(pnlTop);
  cbTipo->setObjectName("cbTipo");
  int colonna = 0;
  for (const auto& [etichetta, controllo] : std::initializer_list<std::pair<const char*, QWidget*>>{
           {"Rapporto di lavoro", cbRapporto}, {"Decorrenza", edDecorrenza}, {"Tipo variazione", cbTipo}}) {
    alto->addWidget(new QLabel(etichetta, pnlTop), 0, colonna);
    alto->addWidget(controllo, 1, colonna++);
  }
  principale->addWidget(pnlTop);

  pnlDati = new QWidget(this);
  pnlDati->setObjectName("pnlDati");
  pnlDati->setFixedHeight(238);
  auto* dati = new QGridLayout(pnlDati);
  int posto = 0;  // four label-control pairs a row
  auto aggiungi = [&](QWidget* controllo, const char* nome, const char* etichetta) {
    controllo->setObjectName(nome);
    const int riga = (posto / 4) * 2, colonnaDati = posto % 4;
    if (etichetta) dati->addWidget(new QLabel(etichetta, pnlDati), riga, colonnaDati);
    dati->addWidget(controllo, riga + 1, colonnaDati);
    ++posto;
  };
  auto edit = [&](const char* nome, const char* etichetta) {
    auto* e = new QLineEdit(pnlDati);
    aggiungi(e, nome, etichetta);
    return e;
  };
  edLivello = edit("edLivello", "Livello");
  edMansione = edit("edMansione", "Mansione / qualifica");
  edOre = edit("edOre", "Ore sett.");
  edGiorni = edit("edGiorni", "Giorni sett.");
  edPagaOra = edit("edPagaOra", "Paga oraria");
  edPagaMese = edit("edPagaMese", "Paga mensile");
  edSuper = edit("edSuper", "Superminimo");
  edInd = edit("edInd", "Altre indennita");
  chkConvivente = new QCheckBox("Convivente", pnlDati);
  aggiungi(chkConvivente, "chkConvivente", nullptr);
  edTermine = edit("edTermine", "Data termine");
  chkTempoDet = new QCheckBox("Tempo determinato", pnlDati);
  aggiungi(chkTempoDet, "chkTempoDet", nullptr);
  memNote = new QPlainTextEdit(pnlDati);
  memNote->setObjectName("memNote");
  const int rigaNote = (posto / 4 + 1) * 2;
  dati->addWidget(new QLabel("Note / condizioni della variazione", pnlDati), rigaNote, 0);
  dati->addWidget(memNote, rigaNote + 1, 0, 1, 4);
  principale->addWidget(pnlDati);
  edLivello->setMaxLength(LarghezzaColonna("RAPPORTI_LAVORO", "LIVELLO"));
  edMansione->setMaxLength(LarghezzaColonna("RAPPORTI_LAVORO", "MANSIONE"));

  grdStorico = new TDBGrid(this);
  grdStorico->setObjectName("grdStorico");
  grdStorico->SetReadOnly(true);
  principale->addWidget(grdStorico, 1);

  auto* pnlBottom = new QWidget(this);
  pnlBottom->setObjectName("pnlBottom");
  auto* basso = new QHBoxLayout(pnlBottom);
  auto pulsante = [&](const char* nome, const char* testo) {
    auto* b = new QPushButton(testo, pnlBottom);
    b->setObjectName(nome);
    b->setAutoDefault(false);
    basso->addWidget(b);
    return b;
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
  Mostra(edDecorrenza, DateToStr(DateOf(Now())));
  OnUserChange(cbRapporto, [this] { cbRapportoChange(); });
  OnClick(btnRegistra, [this] { btnRegistraClick(); });
  OnClick(btnAnteprima, [this] { btnAnteprimaClick(); });
  OnClick(btnPDF, [this] { btnPDFClick(); });
  OnClick(btnChiudi, [this] { btnChiudiClick(); });

  FLogica = std::make_unique<TVariazioniRapportoLogica>();
  grdStorico->SetDataSource(&FLogica->Storico());
  MostraElenco(*cbRapporto, FLogica->Rapporti());
  if (!FLogica->Rapporti().Vuoto()) MostraRapporto();
}

TVariazioniRapportoLogica& TFrmVariazioniRapporto::L() const {
  // Without the logic its creation failed, which was shown: the buttons then do nothing.
  if (!FLogica) Abort();
  return *FLogica;
}

int TFrmVariazioniRapporto::IDRapportoSelezionato() const {
  return orv::IDRapportoSelezionato(*cbRapporto, L().Rapporti());
}

void TFrmVariazioniRapporto::MostraRapporto() {
  TVariazioneDati dati = LeggiDati();
  L().MostraRapporto(IDRapportoSelezionato(), dati);
  Mostra(edLivello, dati.Livello);
  Mostra(edMansione, dati.Mansione);
  Mostra(edOre, dati.Ore);
  Mostra(edGiorni, dati.Giorni);
  Mostra(edPagaOra, dati.PagaOra);
  Mostra(edPagaMese, dati.PagaMese);
  Mostra(edSuper, dati.Super);
  Mostra(edInd, dati.Ind);
  chkConvivente->setChecked(dati.Convivente);
  chkTempoDet->setChecked(dati.TempoDeterminato);
  Mostra(edTermine, dati.Termine);
  L().CaricaStorico(IDRapportoSelezionato());
}

TVariazioneDati TFrmVariazioniRapporto::LeggiDati() const {
  TVariazioneDati dati;
  dati.Decorrenza = Testo(edDecorrenza);
  dati.Tipo = cbTipo->currentText().toStdString();
  dati.Livello = Testo(edLivello);
  dati.Mansione = Testo(edMansione);
  dati.Ore = Testo(edOre);
  dati.Giorni = Testo(edGiorni);
  dati.PagaOra = Testo(edPagaOra);
  dati.PagaMese = Testo(edPagaMese);
  dati.Super = Testo(edSuper);
  dati.Ind = Testo(edInd);
  dati.Convivente = chkConvivente->isChecked();
  dati.Termine = Testo(edTermine);
  dati.TempoDeterminato = chkTempoDet->isChecked();
  dati.Note = memNote->toPlainText().toStdString();
  return dati;
}

void TFrmVariazioniRapporto::cbRapportoChange() { MostraRapporto(); }

void TFrmVariazioniRapporto::btnRegistraClick() { L().Registra(IDRapportoSelezionato(), LeggiDati()); }

void TFrmVariazioniRapporto::btnAnteprimaClick() { L().Anteprima(IDRapportoSelezionato(), LeggiDati()); }

void TFrmVariazioniRapporto::btnPDFClick() { L().SalvaPDF(IDRapportoSelezionato(), LeggiDati()); }

void TFrmVariazioniRapporto::btnChiudiClick() { close(); }

std::unique_ptr<TForm> CreaFrmVariazioniRapporto(QWidget* owner) {
  return std::make_unique<TFrmVariazioniRapporto>(owner);
}

}  // namespace orv
