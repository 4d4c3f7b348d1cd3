#include "app/core/FrmMain.h"

#include <QAction>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QVBoxLayout>
#include <functional>
#include <memory>
#include <string>

#include "app/core/ComandiMain.h"
#include "app/core/DM.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogService.h"

namespace orv {

namespace {

// A label that runs a handler when it is clicked.
class TEtichettaCliccabile : public QLabel {
public:
  TEtichettaCliccabile(QWidget* parent, std::function<void()> onClick)
      : QLabel(parent), FOnClick(std::move(onClick)) {}

protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      Guard(FOnClick);
  }

private:
  std::function<void()> FOnClick;
};

const QColor kVerde(0, 128, 0);
const QColor kRosso(255, 0, 0);

void Mostra(QLabel& label, const TEtichettaCruscotto& etichetta) {
  label.setText(QString::fromStdString(etichetta.Caption));
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, etichetta.Allerta ? kRosso : kVerde);
  label.setPalette(palette);
}

// The heading's family is the system's, which may draw wider than the one its bounds were laid
// out for: a text that does not fit widens the label about its centre instead of being cut.
void AllargaSeServe(QLabel& label) {
  const int larghezza = label.fontMetrics().horizontalAdvance(label.text()) + 4;
  if (larghezza <= label.width()) return;
  const QRect bounds = label.geometry();
  label.setGeometry(bounds.center().x() - larghezza / 2, bounds.y(), larghezza, bounds.height());
}

}  // namespace

TFrmMain::TFrmMain() {
  setObjectName("FrmMain");
  QFont carattere = font();
  carattere.setPixelSize(12);
  setFont(carattere);

  MainMenu1 = new QMenuBar(this);
  MainMenu1->setObjectName("MainMenu1");
  pnlTitolo = new QFrame(this);
  pnlTitolo->setObjectName("pnlTitolo");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->setMenuBar(MainMenu1);
  layout->addWidget(pnlTitolo);

  Image1 = new QLabel(pnlTitolo);
  Image1->setObjectName("Image1");
  Image1->setGeometry(32, 32, 833, 414);
  Image1->setScaledContents(true);
  Image1->setPixmap(QPixmap(":/risorse/Titolo.png"));

  lblTitolo = new QLabel(pnlTitolo);
  lblTitolo->setObjectName("lblTitolo");
  lblTitolo->setGeometry(234, 468, 400, 29);
  lblTitolo->setAlignment(Qt::AlignCenter);
  QFont titolo = carattere;
  titolo.setPixelSize(21);
  titolo.setBold(true);
  lblTitolo->setFont(titolo);

  Guard([this] { FormCreate(); });
  // The client area below the menu bar, which has its height once its menus are in.
  SetClientSize(900, 610 + MainMenu1->sizeHint().height());
  CenterOnScreen();
}

void TFrmMain::FormCreate() {
  SetCaption("Vantorello");
  lblTitolo->setText("GESTIONE LAVORATORI DOMESTICI");
  AllargaSeServe(*lblTitolo);
  FLogica.CreaCartellaCedoliniPDF();
  CreaMenu();
  CreaCruscotto();
  CreaEtichettaStato();
  if (!DM().ArchivioDisponibile()) return;
  FLogica.ControllaScadenze();
  AggiornaCruscotto();
}

void TFrmMain::CreaMenu() {
  QMenu* menu = nullptr;
  std::string menuCorrente;
  for (const TComandoMain& comando : ComandiMain()) {
    if (!menu || comando.Menu != menuCorrente) {
      menuCorrente = comando.Menu;
      menu = MainMenu1->addMenu(QString::fromStdString(menuCorrente));
    }
    QAction* voce = menu->addAction(QString::fromStdString(comando.Caption));
    // The item's name is its handler's without "Click": "mnuDatori".
    voce->setObjectName(QString::fromStdString(
        comando.Handler.substr(0, comando.Handler.size() - std::string_view("Click").size())));
    voce->setEnabled(false);
    if (comando.Fabbrica) FVociConForm.push_back(voce);
    const std::string handler = comando.Handler;
    connect(voce, &QAction::triggered, this, [this, handler] {
      Guard([this, &handler] { EseguiComando(handler); });
    });
  }
  // "Esci" takes S: E is the access key of "Elaborazioni".
  FEsci = MainMenu1->addAction("E&sci");
  FEsci->setObjectName("mnuEsci");
  connect(FEsci, &QAction::triggered, this, [this] { close(); });
  AbilitaComandi();
}

void TFrmMain::AbilitaComandi() {
  const bool disponibile = DM().ArchivioDisponibile();
  for (QAction* voce : FVociConForm) voce->setEnabled(disponibile);
  const bool riparabile = !disponibile && ArchivioRiparabile(DM().Guasto());
  if (riparabile && !FRipara) {
    FRipara = new QAction("&Ripara archivio...", MainMenu1);
    FRipara->setObjectName("mnuRiparaArchivio");
    connect(FRipara, &QAction::triggered, this,
            [this] { Guard([this] { mnuRiparaArchivioClick(); }); });
    MainMenu1->insertAction(FEsci, FRipara);
  } else if (!riparabile && FRipara) {
    MainMenu1->removeAction(FRipara);
    // Its own click is what runs this: the item is freed once that click has returned.
    FRipara->deleteLater();
    FRipara = nullptr;
  }
}

void TFrmMain::CreaCruscotto() {
  pnlCruscotto = new QFrame(pnlTitolo);
  pnlCruscotto->setObjectName("pnlCruscotto");
  pnlCruscotto->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  pnlCruscotto->setFixedHeight(36);
  auto* layout = new QVBoxLayout(pnlTitolo);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addStretch();
  layout->addWidget(pnlCruscotto);

  lblCruscottoINPS = ImpostaEtichettaCruscotto(
      "lblCruscottoINPS", 8, 205, "INPS da pagare: 0",
      "Clicca per aprire il riepilogo contributi INPS", "mnuRiepilogoINPSClick");
  lblCruscottoScadenze = ImpostaEtichettaCruscotto(
      "lblCruscottoScadenze", 225, 190, "Scadenze: 0", "Clicca per aprire lo scadenzario",
      "mnuScadenzarioClick");
  lblCruscottoCedolini = ImpostaEtichettaCruscotto(
      "lblCruscottoCedolini", 425, 230, "Cedolini da elaborare: 0",
      "Clicca per elaborare i cedolini del mese", "mnuCalcoloClick");
  lblCruscottoRapporti = ImpostaEtichettaCruscotto(
      "lblCruscottoRapporti", 665, 225, "Rapporti in scadenza: 0",
      "Clicca per controllare i rapporti in scadenza", "mnuScadenzarioClick");
}

QLabel* TFrmMain::ImpostaEtichettaCruscotto(const char* nome, int left, int width,
                                            const char* caption, const char* hint,
                                            std::string_view comando) {
  const std::string handler(comando);
  auto* label = new TEtichettaCliccabile(pnlCruscotto, [this, handler] {
    EseguiComando(handler);
    AggiornaCruscotto();
  });
  label->setObjectName(nome);
  label->setGeometry(left, 7, width, 22);
  label->setAlignment(Qt::AlignCenter);
  label->setText(caption);
  QFont carattere = label->font();
  carattere.setBold(true);
  label->setFont(carattere);
  label->setCursor(Qt::PointingHandCursor);
  label->setToolTip(hint);
  return label;
}

void TFrmMain::MostraStatoArchivio() {
  delete lblStatoArchivio;
  lblStatoArchivio = nullptr;
  for (QLabel* contatore :
       {lblCruscottoINPS, lblCruscottoScadenze, lblCruscottoCedolini, lblCruscottoRapporti})
    contatore->show();
  AbilitaComandi();
  CreaEtichettaStato();
}

void TFrmMain::CreaEtichettaStato() {
  const TStatoArchivio stato = DM().StatoArchivio();
  if (stato == saAperto) return;
  // Without the archive no count can be made: the strip shows the state alone, not counters of
  // nothing; an archive that reads only keeps its counters and says so above them.
  const bool nonDisponibile = stato == saNonDisponibile;
  lblStatoArchivio = new QLabel(nonDisponibile ? pnlCruscotto : pnlTitolo);
  lblStatoArchivio->setObjectName("lblStatoArchivio");
  if (nonDisponibile) {
    for (QLabel* contatore :
         {lblCruscottoINPS, lblCruscottoScadenze, lblCruscottoCedolini, lblCruscottoRapporti})
      contatore->hide();
    lblStatoArchivio->setGeometry(8, 4, 880, 28);
  } else {
    lblStatoArchivio->setGeometry(50, 540, 800, 24);
  }
  lblStatoArchivio->setAlignment(Qt::AlignCenter);
  QFont carattere = lblStatoArchivio->font();
  carattere.setBold(true);
  carattere.setPixelSize(nonDisponibile ? 18 : 14);
  lblStatoArchivio->setFont(carattere);
  Mostra(*lblStatoArchivio, {TestoStatoArchivio(stato), true});
  // Made while the window shows (damage met while working), it would stay hidden otherwise.
  lblStatoArchivio->show();
}

void TFrmMain::mnuRiparaArchivioClick() {
  if (DialogService().MessageDlg(DomandaRiparazione(DM().DatabasePath(), false), mtConfirmation,
                                 {mbYes, mbNo}) != mrYes)
    return;
  const std::string esito = DM().RiparaArchivio();
  SetFormsReadOnly(DM().SolaLettura());
  MostraStatoArchivio();
  DialogService().MessageDlg(esito, mtInformation, {mbOK});
  AggiornaCruscotto();
}

void TFrmMain::AggiornaCruscotto() {
  if (!pnlCruscotto || !DM().ArchivioDisponibile()) return;
  FConteggioFallito = true;
  const TCruscotto cruscotto = TMainLogica::Cruscotto(FLogica.Conta());
  FConteggioFallito = false;
  Mostra(*lblCruscottoINPS, cruscotto.INPS);
  Mostra(*lblCruscottoScadenze, cruscotto.Scadenze);
  Mostra(*lblCruscottoCedolini, cruscotto.Cedolini);
  Mostra(*lblCruscottoRapporti, cruscotto.Rapporti);
}

void TFrmMain::FormActivate() {
  if (!FConteggioFallito) {
    Guard([this] { AggiornaCruscotto(); });
    return;
  }
  try {
    AggiornaCruscotto();
  } catch (const std::exception&) {
    // Already shown once; the counters keep their last texts until a count succeeds.
  }
}

void TFrmMain::EseguiComando(std::string_view handler) {
  const TComandoMain& comando = ComandoMain(handler);
  if (!comando.Fabbrica || !DM().ArchivioDisponibile()) return;
  const TFabbricaForm fabbrica = comando.Fabbrica;
  {
    const std::unique_ptr<TForm> form = fabbrica(this, comando.Modalita);
    // Damage met while the form read its data has made the archive unavailable (told already):
    // the form would show an empty list whose commands nothing can carry out.
    if (DM().ArchivioDisponibile()) form->ShowModal();
  }
  AggiornaCruscotto();
}

bool TFrmMain::event(QEvent* event) {
  const bool risultato = TForm::event(event);
  if (event->type() == QEvent::WindowActivate) FormActivate();
  return risultato;
}

void TFrmMain::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) return;
  TForm::keyPressEvent(event);
}

}  // namespace orv
