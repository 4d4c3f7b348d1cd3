// Every window of the program on the commonest laptop screen, 1366x768, with a desktop's task bar
// of 48 pixels at its bottom, over a household whose names and texts are long: each is designed within 1340 x 680 and so opens whole inside the
// 1366x720 left free, at its designed size, with no scrolling page and every button on the
// screen; the dossier's buttons are drawn. Run on an Xvfb screen of 1366x768 (the test program's
// own CTest entry); the pictures are kept as <build>/artifacts/SchermoPortatile_<form>.png.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/core/ComandiMain.h"
#include "app/core/FormNucleo.h"
#include "app/core/FrmMain.h"
#include "app/outputs/FormUscite.h"
#include "platform/ui/Form.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/Screenshot.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

constexpr int BarraApplicazioni = 48;
// The largest client area a window is designed with: the room left by the task bar and a title bar.
const QSize kClientMassimo(1340, 680);

// Reserves the task bar the way a desktop's panel does: the root window's work area, which Qt
// reads as the screen's available geometry. False when Qt did not take it within five seconds.
bool RiservaBarra(int altezza) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11) return false;
  xcb_connection_t* connessione = x11->connection();
  const xcb_screen_t* schermo = xcb_setup_roots_iterator(xcb_get_setup(connessione)).data;
  const char nome[] = "_NET_WORKAREA";
  xcb_intern_atom_reply_t* atomo = xcb_intern_atom_reply(
      connessione, xcb_intern_atom(connessione, 0, sizeof nome - 1, nome), nullptr);
  if (!atomo) return false;
  const uint32_t area[4] = {0, 0, schermo->width_in_pixels,
                            uint32_t(schermo->height_in_pixels - altezza)};
  xcb_change_property(connessione, XCB_PROP_MODE_REPLACE, schermo->root, atomo->atom,
                      XCB_ATOM_CARDINAL, 32, 4, area);
  std::free(atomo);
  xcb_flush(connessione);
  return QTest::qWaitFor(
      [&] {
        return QGuiApplication::primaryScreen()->availableGeometry().height() ==
               schermo->height_in_pixels - altezza;
      },
      5000);
}

// The commands' forms registered for the life of the scope, and put back after.
class TFormRegistrati {
public:
  TFormRegistrati() {
    for (const TComandoMain& comando : ComandiMain()) FPrima.push_back(comando.Fabbrica);
    RegistraFormNucleo();
    RegistraFormUscite();
  }
  ~TFormRegistrati() {
    for (size_t i = 0; i < FPrima.size(); ++i)
      RegistraFormComando(ComandiMain()[i].Handler, FPrima[i]);
  }
  TFormRegistrati(const TFormRegistrati&) = delete;
  TFormRegistrati& operator=(const TFormRegistrati&) = delete;

private:
  std::vector<TFabbricaForm> FPrima;
};

QRect SulloSchermo(const QWidget& controllo) {
  return QRect(controllo.mapToGlobal(QPoint(0, 0)), controllo.size());
}

TEST(SchermoPortatile, EveryWindowOpensInsideTheScreenLeftByTheTaskBar) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1366, 768))
      << "run on an Xvfb screen of 1366x768";
  ASSERT_TRUE(RiservaBarra(BarraApplicazioni));
  const QRect libero = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_EQ(libero, QRect(0, 0, 1366, 720));

  testing::TProgramFixture programma(EncodeDate(2026, 4, 8) + EncodeTime(9, 30, 0, 0));
  testing::TScriptedDialogs dialoghi;
  // Long real values, so that a window that grows with what it shows is caught: names of many
  // parts, a long job title, a relationship ended with its reason and a fixed term.
  programma.Execute("INSERT INTO DATORI (COGNOME,NOME,COMUNE,INDIRIZZO) VALUES ('Dell''Acqua "
                    "Santangelo di Montefiori','Maria Vittoria Benedetta','San Giovanni in "
                    "Persiceto','Via Circonvallazione Settentrionale Interna 128')");
  programma.Execute("INSERT INTO DOMESTICI (COGNOME,NOME,COMUNE_NASCITA,CITTADINANZA) VALUES "
                    "('Nkemdirim-Oyelaran Castellanos','Adaeze Chiamaka Oluwaseun','Port "
                    "Harcourt','Nigeriana')");
  programma.Execute("INSERT INTO RAPPORTI_LAVORO (IDDATORE,IDDOMESTICO,DATA_ASSUNZIONE,LIVELLO,"
                    "MANSIONE,ORE_SETTIMANALI,PAGA_ORARIA) VALUES (1,1,'2025-01-01','B','Colf',25,7.01)");
  programma.Execute("INSERT INTO RAPPORTI_LAVORO (IDDATORE,IDDOMESTICO,DATA_ASSUNZIONE,LIVELLO,"
                    "MANSIONE,ORE_SETTIMANALI,PAGA_ORARIA,DATA_CESSAZIONE,MOTIVO_CESSAZIONE,"
                    "TEMPO_DETERMINATO,DATA_TERMINE,ATTIVO,CODICE_RAPPORTO_INPS) VALUES (1,1,"
                    "'2026-04-01','BS','Collaboratrice familiare con mansioni di assistenza a "
                    "persona autosufficiente e cura della casa',25,7.6543,'2026-04-20',"
                    "'Licenziamento con preavviso lavorato',True,'2026-12-31',False,"
                    "'123456789012345678901234567890')");
  const TFormRegistrati registrati;
  TFrmMain principale;
  ASSERT_TRUE(testing::ShowAsMainWindow(principale));

  for (const TComandoMain& comando : ComandiMain()) {
    const std::unique_ptr<TForm> form = comando.Fabbrica(&principale, comando.Modalita);
    const std::string nome = form->objectName().toStdString();
    const QSize progettata = form->size();
    EXPECT_EQ(progettata.boundedTo(kClientMassimo), progettata)
        << nome << " is designed " << progettata.width() << " x " << progettata.height();
    const QImage foto = testing::GrabScreenWhileModal(*form, "SchermoPortatile_" + nome);
    ASSERT_FALSE(foto.isNull()) << nome;
    EXPECT_TRUE(libero.contains(form->frameGeometry())) << nome;
    EXPECT_EQ(form->size(), progettata) << nome;
    EXPECT_EQ(form->ScrollArea(), nullptr) << nome;
    for (const QPushButton* pulsante : form->findChildren<QPushButton*>()) {
      if (!pulsante->isVisibleTo(form.get())) continue;
      EXPECT_TRUE(libero.contains(SulloSchermo(*pulsante)))
          << nome << "." << pulsante->objectName().toStdString();
    }
    if (nome == "FrmFascicoloLavoratore") {
      for (const QPushButton* pulsante : form->findChildren<QPushButton*>()) {
        const QRect area = testing::RectInWindow(*pulsante).adjusted(2, 2, -2, -2);
        EXPECT_GT(testing::CountPixels(foto, area, testing::Dark), 10)
            << pulsante->objectName().toStdString();
      }
    }
  }
}

}  // namespace
}  // namespace orv
