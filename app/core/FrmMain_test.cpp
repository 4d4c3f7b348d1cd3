#include "app/core/FrmMain.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTest>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/ComandiMain.h"
#include "app/core/FormNucleo.h"
#include "engine/components/OrvMain.h"
#include "engine/components/OrvSession.h"
#include "platform/os/DateTime.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/ScopedInstall.h"
#include "testing/RepairableArchive.h"
#include "testing/ScratchFolder.h"
#include "platform/ui/ModalRunner.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

const QColor kVerde(0, 128, 0);
const QColor kRosso(255, 0, 0);

// A factory registered for one command for the life of the scope; the one it replaced comes back.
class TFormDiProva {
public:
  TFormDiProva(std::string handler, TFabbricaForm fabbrica)
      : FHandler(std::move(handler)), FReplaced(RegistraFormComando(FHandler, std::move(fabbrica))) {}
  ~TFormDiProva() { RegistraFormComando(FHandler, std::move(FReplaced)); }
  TFormDiProva(const TFormDiProva&) = delete;
  TFormDiProva& operator=(const TFormDiProva&) = delete;

private:
  std::string FHandler;
  TFabbricaForm FReplaced;
};

// A plain form with the object name, as a command's form.
TFabbricaForm FormChiamata(const char* nome) {
  return [nome](QWidget* owner, const std::string&) {
    auto form = std::make_unique<TForm>(owner);
    form->setObjectName(nome);
    return form;
  };
}

// The scratch program on 15 March 2026 at 10:15, with its own dialog service.
class FrmMainTest : public ::testing::Test {
protected:
  QAction* Voce(TFrmMain& frm, const char* nome) {
    auto* voce = frm.MainMenu1->findChild<QAction*>(nome);
    if (!voce) ADD_FAILURE() << "no menu item " << nome;
    return voce;
  }
  static void Attiva(TFrmMain& frm) {
    QEvent attivazione(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&frm, &attivazione);
  }

  testing::TProgramFixture FProgramma{EncodeDate(2026, 3, 15) + EncodeTime(10, 15, 0, 0)};
  testing::TScriptedDialogs FDialogs;
};

TEST_F(FrmMainTest, TheMenuBarShowsTheFiveMenusOfTheCommandTableThenEsci) {
  TFrmMain frm;
  const QList<QAction*> barra = frm.MainMenu1->actions();
  ASSERT_EQ(barra.size(), 6);
  const std::vector<std::pair<const char*, int>> menus = {
      {"&Anagrafiche", 7}, {"&Tabelle", 4}, {"&CCNL", 2}, {"&Elaborazioni", 7},
      {"&Operazioni annuali", 4}};
  size_t comando = 0;
  for (size_t i = 0; i < menus.size(); ++i) {
    const QAction* menu = barra[static_cast<int>(i)];
    EXPECT_EQ(menu->text().toStdString(), menus[i].first);
    ASSERT_NE(menu->menu(), nullptr);
    const QList<QAction*> voci = menu->menu()->actions();
    ASSERT_EQ(voci.size(), menus[i].second) << menus[i].first;
    for (const QAction* voce : voci) {
      const TComandoMain& atteso = ComandiMain()[comando++];
      EXPECT_EQ(atteso.Menu, menus[i].first);
      EXPECT_EQ(voce->text().toStdString(), atteso.Caption);
      EXPECT_EQ(voce->objectName().toStdString() + "Click", atteso.Handler);
    }
  }
  EXPECT_EQ(comando, ComandiMain().size());
  // "Esci" is a command on the bar itself, with an access key of its own.
  EXPECT_EQ(barra[5]->text().toStdString(), "E&sci");
  EXPECT_EQ(barra[5]->menu(), nullptr);
  // A few captions as the user reads them.
  EXPECT_EQ(Voce(frm, "mnuFestivita")->text().toStdString(), "&Festività");
  EXPECT_EQ(Voce(frm, "mnuRiepilogoINPS")->text().toStdString(), "Riepilogo INPS &trimestrale");
  EXPECT_EQ(Voce(frm, "mnuPagoPA")->text().toStdString(), "pagoPA contributi &INPS");
}

TEST_F(FrmMainTest, ACommandRunsItsFormOwnedByTheMainWindowAndFreesIt) {
  TFormDiProva datori("mnuDatoriClick", FormChiamata("FrmDatore"));
  TFormDiProva vociPaga("mnuVociPagaClick", TFabbricaForm());  // no form: the command is disabled
  TFrmMain frm;
  EXPECT_FALSE(Voce(frm, "mnuVociPaga")->isEnabled());
  ASSERT_TRUE(Voce(frm, "mnuDatori")->isEnabled());

  std::vector<std::string> aperte;
  QPointer<QDialog> ultima;
  TScopedModalRunner runner([&](QDialog& form) {
    aperte.push_back(form.objectName().toStdString());
    EXPECT_EQ(form.parentWidget(), &frm);
    ultima = &form;
    return int(mrOK);
  });
  Voce(frm, "mnuDatori")->trigger();
  EXPECT_EQ(aperte, std::vector<std::string>{"FrmDatore"});
  EXPECT_TRUE(ultima.isNull());

  // A disabled command's handler, reached anyway, opens nothing.
  Voce(frm, "mnuVociPaga")->trigger();
  EXPECT_EQ(aperte.size(), 1u);
  EXPECT_TRUE(FDialogs.Texts().empty());
}

TEST_F(FrmMainTest, EveryFormOfTheCoreOpensFromItsCommand) {
  const std::vector<std::pair<std::string, std::string>> comandi = {
      {"mnuDatori", "FrmDatore"},
      {"mnuLavoratori", "FrmDomestico"},
      {"mnuRapporti", "FrmRapporto"},
      {"mnuVariazioni", "FrmVariazioniRapporto"},
      {"mnuOrario", "FrmOrarioSettimanale"},
      {"mnuVociPaga", "FrmVociPaga"},
      {"mnuCausali", "FrmCausaliPresenza"},
      {"mnuFestivita", "FrmFestivita"},
      {"mnuContributiDomestici", "FrmContributiDomestici"},
      {"mnuRetribuzioni", "FrmRetribuzioniCCNL"},
      {"mnuGuidaCCNL", "FrmSintesiContrattuale"},
      {"mnuPresenze", "FrmPresenze"},
      {"mnuCalcolo", "FrmCalcoloCedolino"}};
  // Each command's factory goes back to what it was when the test ends.
  std::vector<std::unique_ptr<TFormDiProva>> ripristini;
  for (const auto& [comando, form] : comandi)
    ripristini.push_back(std::make_unique<TFormDiProva>(comando + "Click", TFabbricaForm()));
  RegistraFormNucleo();
  TFrmMain frm;
  std::vector<std::string> aperte;
  TScopedModalRunner runner([&](QDialog& form) {
    aperte.push_back(form.objectName().toStdString());
    return int(mrCancel);
  });
  for (const auto& [comando, form] : comandi) {
    ASSERT_TRUE(Voce(frm, comando.c_str())->isEnabled()) << comando;
    Voce(frm, comando.c_str())->trigger();
    ASSERT_FALSE(aperte.empty()) << comando;
    EXPECT_EQ(aperte.back(), form) << comando;
  }
  EXPECT_EQ(aperte.size(), comandi.size());
  EXPECT_TRUE(FDialogs.Texts().empty());
}

TEST_F(FrmMainTest, AFormThatRaisesIsFreedAndItsErrorShownOnce) {
  TFormDiProva datori("mnuDatoriClick", FormChiamata("FrmDatore"));
  TFrmMain frm;
  frm.show();
  QPointer<QDialog> aperta;
  TScopedModalRunner runner([&](QDialog& form) -> int {
    aperta = &form;
    throw std::runtime_error("Il modulo si ferma");
  });
  Voce(frm, "mnuDatori")->trigger();
  EXPECT_TRUE(aperta.isNull());
  EXPECT_EQ(FDialogs.Texts(), std::vector<std::string>{"Il modulo si ferma."});
  EXPECT_TRUE(frm.isVisible());
}

TEST_F(FrmMainTest, TheModeCommandsHandTheirModeToTheFactory) {
  std::vector<std::string> modi;
  const TFabbricaForm contributi = [&modi](QWidget* owner, const std::string& modalita) {
    modi.push_back(modalita);
    return std::make_unique<TForm>(owner);
  };
  TFormDiProva riepilogo("mnuRiepilogoINPSClick", contributi);
  TFormDiProva pagoPA("mnuPagoPAClick", contributi);
  TFormDiProva certificazione("mnuCertificazioneClick", contributi);
  TFrmMain frm;
  TScopedModalRunner runner([](QDialog&) { return int(mrCancel); });
  Voce(frm, "mnuRiepilogoINPS")->trigger();
  Voce(frm, "mnuPagoPA")->trigger();
  Voce(frm, "mnuCertificazione")->trigger();
  EXPECT_EQ(modi, (std::vector<std::string>{"", "ModalitaPagoPA", "ModalitaCertificazione"}));

  // A factory that cannot take a mode is refused for a command that has one, as is a handler the
  // table does not hold.
  std::unique_ptr<TForm> (*semplice)(QWidget*) = [](QWidget* owner) {
    return std::make_unique<TForm>(owner);
  };
  EXPECT_THROW(RegistraFormComando("mnuPagoPAClick", semplice), std::logic_error);
  EXPECT_THROW(RegistraFormComando("mnuNessunoClick", TFabbricaForm()), std::logic_error);
  EXPECT_TRUE(ComandoMain("mnuPagoPAClick").Fabbrica);
}

TEST_F(FrmMainTest, EsciClosesTheWindowAndEscDoesNot) {
  TFrmMain frm;
  frm.show();
  QTest::keyClick(&frm, Qt::Key_Escape);
  EXPECT_TRUE(frm.isVisible());
  Voce(frm, "mnuEsci")->trigger();
  EXPECT_FALSE(frm.isVisible());
}

TEST_F(FrmMainTest, AnEmptyDatabaseShowsFourGreenCountersWithTheirHints) {
  TFrmMain frm;
  frm.show();
  EXPECT_EQ(frm.Caption(), "Vantorello");
  EXPECT_EQ(frm.lblTitolo->text().toStdString(), "GESTIONE LAVORATORI DOMESTICI");
  EXPECT_TRUE(frm.lblTitolo->font().bold());
  EXPECT_EQ(frm.lblTitolo->font().pixelSize(), 21);
  EXPECT_EQ(frm.pnlTitolo->size(), QSize(900, 610));
  EXPECT_FALSE(frm.Image1->pixmap().isNull());
  const struct {
    QLabel* Label;
    QRect Bounds;
    const char* Caption;
    const char* Hint;
  } contatori[] = {
      {frm.lblCruscottoINPS, {8, 7, 205, 22}, "INPS da pagare: 0",
       "Clicca per aprire il riepilogo contributi INPS"},
      {frm.lblCruscottoScadenze, {225, 7, 190, 22}, "Scadenze (15 gg): 0",
       "Clicca per aprire lo scadenzario"},
      {frm.lblCruscottoCedolini, {425, 7, 230, 22}, "Cedolini da elaborare: 0",
       "Clicca per elaborare i cedolini del mese"},
      {frm.lblCruscottoRapporti, {665, 7, 225, 22}, "Rapporti in scadenza: 0",
       "Clicca per controllare i rapporti in scadenza"},
  };
  for (const auto& contatore : contatori) {
    SCOPED_TRACE(contatore.Caption);
    ASSERT_NE(contatore.Label, nullptr);
    EXPECT_EQ(contatore.Label->parentWidget(), frm.pnlCruscotto);
    EXPECT_EQ(contatore.Label->geometry(), contatore.Bounds);
    EXPECT_EQ(contatore.Label->text().toStdString(), contatore.Caption);
    EXPECT_EQ(contatore.Label->palette().color(QPalette::WindowText), kVerde);
    EXPECT_EQ(contatore.Label->toolTip().toStdString(), contatore.Hint);
    EXPECT_TRUE(contatore.Label->font().bold());
    EXPECT_EQ(contatore.Label->cursor().shape(), Qt::PointingHandCursor);
  }
  EXPECT_EQ(frm.pnlCruscotto->height(), 36);
  EXPECT_TRUE(FDialogs.Texts().empty());
}

// The payslip counter opens the payslip form; the payslip it saves is counted once it closes.
TEST_F(FrmMainTest, ClickingACounterRunsItsCommandAndRecounts) {
  FProgramma.Execute(
      "INSERT INTO RAPPORTI_LAVORO (ID, ATTIVO, DATA_ASSUNZIONE) "
      "VALUES (7, True, CAST('01/02/2026' AS DATE))");
  TFormDiProva calcolo("mnuCalcoloClick", FormChiamata("FrmCalcoloCedolino"));
  TFrmMain frm;
  frm.show();
  ASSERT_EQ(frm.lblCruscottoCedolini->text().toStdString(), "Cedolini da elaborare: 1");
  EXPECT_EQ(frm.lblCruscottoCedolini->palette().color(QPalette::WindowText), kRosso);

  std::vector<std::string> aperte;
  TScopedModalRunner runner([&](QDialog& form) {
    aperte.push_back(form.objectName().toStdString());
    FProgramma.Execute(
        "INSERT INTO CEDOLINI (IDRAPPORTO, ANNO, MESE, STATO) VALUES (7, 2026, 3, 'BOZZA')");
    return int(mrOK);
  });
  QTest::mouseClick(frm.lblCruscottoCedolini, Qt::LeftButton);
  EXPECT_EQ(aperte, std::vector<std::string>{"FrmCalcoloCedolino"});
  EXPECT_EQ(frm.lblCruscottoCedolini->text().toStdString(), "Cedolini da elaborare: 0");
  EXPECT_EQ(frm.lblCruscottoCedolini->palette().color(QPalette::WindowText), kVerde);
}

TEST_F(FrmMainTest, ARowAddedBehindTheWindowIsCountedWhenItIsActivated) {
  TFrmMain frm;
  FProgramma.Execute(
      "INSERT INTO CONTRIBUTI_TRIMESTRALI (ANNO, TRIMESTRE, PAGATO) VALUES (2026, 1, NULL)");
  EXPECT_EQ(frm.lblCruscottoINPS->text().toStdString(), "INPS da pagare: 0");
  Attiva(frm);
  EXPECT_EQ(frm.lblCruscottoINPS->text().toStdString(), "INPS da pagare: 1");
  EXPECT_EQ(frm.lblCruscottoINPS->palette().color(QPalette::WindowText), kRosso);
}

// The deadline pass runs at creation before the counts, which see the deadlines it makes.
TEST_F(FrmMainTest, TheCountsAtCreationSeeTheDeadlinePass) {
  const TControlloScadenze prima = RegistraControlloScadenze([this] {
    FProgramma.Execute(
        "INSERT INTO SCADENZE (DATA_SCADENZA, ESEGUITO) VALUES (CAST('16/03/2026' AS DATE), False)");
  });
  TFrmMain frm;
  RegistraControlloScadenze(prima);
  EXPECT_EQ(frm.lblCruscottoScadenze->text().toStdString(), "Scadenze (15 gg): 1");
}

TEST_F(FrmMainTest, ThePayslipArchiveFolderIsThereAfterCreation) {
  TFrmMain frm;
  EXPECT_TRUE(std::filesystem::is_directory(FProgramma.Folder() + "CedoliniPDF"));
}

TEST_F(FrmMainTest, AFileInThePlaceOfTheArchiveFolderShowsNothing) {
  std::ofstream(FProgramma.Folder() + "CedoliniPDF") << "not a folder";
  TFrmMain frm;
  EXPECT_TRUE(FDialogs.Texts().empty());
  EXPECT_EQ(frm.lblCruscottoINPS->text().toStdString(), "INPS da pagare: 0");
}

// The commands the menu bar shows, by name, and whether each is enabled.
std::map<std::string, bool> ComandiVisibili(const TFrmMain& frm) {
  std::map<std::string, bool> comandi;
  for (QAction* voce : frm.MainMenu1->actions()) {
    const QList<QAction*> sotto = voce->menu() ? voce->menu()->actions() : QList<QAction*>{voce};
    for (QAction* comando : sotto)
      comandi[comando->objectName().toStdString()] = comando->isEnabled();
  }
  return comandi;
}

// The names of every object of type T under `padre`, at any depth, sorted (unnamed ones as "").
template <typename T>
std::vector<std::string> NomiFigli(const QObject& padre) {
  std::vector<std::string> nomi;
  for (const T* figlio : padre.findChildren<T*>()) nomi.push_back(figlio->objectName().toStdString());
  std::sort(nomi.begin(), nomi.end());
  return nomi;
}

// The engine's process-wide state, from the first member made to the last one freed.
struct TMotore {
  TMotore() { InitializeOrvMain(); }
  ~TMotore() {
    GetDefaultSession()->Close();
    FinalizeOrvMain();
  }
};

// The data module's open failed on a file that is no archive: every command that reads or writes
// data is disabled, the counters give way to the archive's state, a counter click or a command
// opens no form, the window counts nothing, and no repair is offered, since none could open it.
TEST(FrmMainArchivio, AnArchiveNotAvailableDisablesEveryCommandAndSaysSoOnTheDashboard) {
  TMotore motore;
  testing::TScriptedDialogs dialogs;
  testing::TScratchFolder altra;
  std::filesystem::create_directories(altra.File("Database"));
  std::ofstream(altra.File("Database/Cedolini.orv")) << "non un archivio";
  TScopedProgramFolder cartella(altra.Path());
  TDM danneggiato;
  TScopedInstall<TDM, SetDM> installato(danneggiato);
  ASSERT_EQ(danneggiato.StatoArchivio(), saNonDisponibile);
  ASSERT_EQ(danneggiato.Guasto(), gaIrreparabile) << danneggiato.DettagliGuasto();
  {
    bool aperto = false;
    TFormDiProva prova("mnuDatoriClick", [&aperto](QWidget* owner, const std::string& modalita) {
      aperto = true;
      return FormChiamata("FrmDatore")(owner, modalita);
    });
    TFrmMain frm;
    const auto Voce = [&frm](const char* nome) {
      return frm.MainMenu1->findChild<QAction*>(nome);
    };
    for (QAction* voce : frm.MainMenu1->findChildren<QAction*>()) {
      if (voce->objectName().isEmpty() || voce->menu()) continue;
      const QString nome = voce->objectName();
      EXPECT_EQ(voce->isEnabled(), nome == "mnuEsci" || nome == "mnuRiparaArchivio")
          << nome.toStdString();
    }
    ASSERT_NE(frm.lblStatoArchivio, nullptr);
    EXPECT_EQ(frm.lblStatoArchivio->text().toStdString(), "Archivio non disponibile");
    EXPECT_EQ(frm.lblStatoArchivio->parentWidget(), frm.pnlCruscotto);
    EXPECT_FALSE(frm.lblCruscottoINPS->isVisibleTo(&frm));
    EXPECT_FALSE(frm.lblStatoArchivio->isHidden());
    QTest::mouseClick(frm.lblCruscottoCedolini, Qt::LeftButton);
    Voce("mnuDatori")->trigger();
    QEvent attivazione(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&frm, &attivazione);
    EXPECT_FALSE(aperto);
    EXPECT_EQ(Voce("mnuRiparaArchivio"), nullptr);
  }
  // The start's one message; the window added none.
  EXPECT_EQ(dialogs.Records().size(), 1u);
}

// "Ripara archivio..." on a file the repair mends: asked first, then the rows kept are told, the
// state gives way to the counters again and every command is enabled as at a good start.
TEST(FrmMainArchivio, ARepairFromTheMainWindowGivesBackEveryCommand) {
  TMotore motore;
  testing::TScratchFolder altra;
  TScopedProgramFolder cartella(altra.Path());
  {
    testing::TScriptedDialogs primoAvvio;
    TDM sano;
    sano.EseguiSQL(testing::InsertMarkedEmployer("Rossi"));
  }
  testing::DamageEmployerCounters(altra.File("Database/Cedolini.orv"));
  testing::TScriptedDialogs dialogs;
  TDM danneggiato;
  TScopedInstall<TDM, SetDM> installato(danneggiato);
  ASSERT_EQ(danneggiato.StatoArchivio(), saNonDisponibile);
  TFormDiProva datori("mnuDatoriClick", FormChiamata("FrmDatore"));
  TFrmMain frm;
  ASSERT_TRUE(ComandiVisibili(frm).contains("mnuRiparaArchivio"));
  ASSERT_FALSE(ComandiVisibili(frm).at("mnuDatori"));
  dialogs.Answer(mrYes);
  frm.MainMenu1->findChild<QAction*>("mnuRiparaArchivio")->trigger();

  ASSERT_EQ(dialogs.Records().size(), 3u);
  EXPECT_TRUE(dialogs.Records()[1].Text.starts_with("Riparare l'archivio "))
      << dialogs.Records()[1].Text;
  EXPECT_TRUE(dialogs.Records()[2].Text.starts_with("L'archivio è stato riparato."))
      << dialogs.Records()[2].Text;
  EXPECT_NE(dialogs.Records()[2].Text.find("\nDATORI: 1"), std::string::npos);
  EXPECT_EQ(danneggiato.StatoArchivio(), saAperto);
  EXPECT_EQ(frm.lblStatoArchivio, nullptr);
  EXPECT_TRUE(frm.lblCruscottoINPS->isVisibleTo(&frm));
  const std::map<std::string, bool> riparata = ComandiVisibili(frm);
  EXPECT_FALSE(riparata.contains("mnuRiparaArchivio"));
  EXPECT_TRUE(riparata.at("mnuDatori"));
  // The same commands, in the same state, as a main window opened on the repaired archive, and
  // nothing of the bar of the archive that was not available left behind once the click is over.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  TFrmMain nuova;
  EXPECT_EQ(riparata, ComandiVisibili(nuova));
  EXPECT_EQ(NomiFigli<QAction>(*frm.MainMenu1), NomiFigli<QAction>(*nuova.MainMenu1));
  EXPECT_EQ(NomiFigli<QMenu>(*frm.MainMenu1), NomiFigli<QMenu>(*nuova.MainMenu1));
}

}  // namespace
}  // namespace orv
