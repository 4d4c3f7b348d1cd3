#include "app/core/Avvio.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QAction>
#include <QLabel>
#include <QMenuBar>
#include <QTimer>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <utility>
#include <vector>

#include "app/core/ComandiMain.h"
#include "engine/components/OrvEngineUi.h"
#include "engine/components/OrvMain.h"
#include "engine/components/OrvSession.h"
#include "engine/foundations/OrvExcept.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/os/ProgramFolder.h"
#include "testing/RepairableArchive.h"
#include "testing/ScratchFolder.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

// The engine's process-wide state for one test, as the program's main starts and ends it.
class AvvioTest : public ::testing::Test {
protected:
  AvvioTest() { InitializeOrvMain(); }
  ~AvvioTest() override {
    GetDefaultSession()->Close();
    FinalizeOrvMain();
  }

  // A start that fills DATORI with 300 employers ("Riga-1000" to "Riga-1299"), then, in the
  // closed file, the record page that holds `riga` zeroed; answers the file's path.
  std::string DatoriConPaginaAzzerata(const std::string& riga) {
    {
      TAvvio prima(*Application());
      TTransazione transazione(DM().OrvDatabase1);
      for (int i = 0; i < 300; ++i)
        DM().EseguiSQL("INSERT INTO DATORI (COGNOME) VALUES ('Riga-" + std::to_string(1000 + i) +
                       "')");
      transazione.Commit();
    }
    const std::string database = FCartella.File("Database/Cedolini.orv");
    testing::ZeroPageHolding(database, riga);
    return database;
  }

  testing::TScratchFolder FCartella;
  testing::TScriptedDialogs FDialogs;
};

TEST_F(AvvioTest, StartsTheDataModuleThenTheMainWindow) {
  TScopedProgramFolder programma(FCartella.Path());
  {
    TAvvio avvio(*Application());
    EXPECT_EQ(Application()->Title(), "Vantorello");
    EXPECT_EQ(&DM(), &avvio.DataModule());
    EXPECT_TRUE(DM().OrvDatabase1.GetConnected());
    EXPECT_EQ(Application()->MainForm(), &avvio.MainForm());
    EXPECT_EQ(avvio.MainForm().Caption(), "Vantorello");
    EXPECT_TRUE(ComandoMain("mnuDatoriClick").Fabbrica);
    EXPECT_TRUE(ComandoMain("mnuLavoratoriClick").Fabbrica);
    // Closing the main window, the last one open, ends the message loop.
    QTimer::singleShot(0, &avvio.MainForm(), [&avvio] { avvio.MainForm().close(); });
    EXPECT_EQ(Application()->Run(), 0);
    EXPECT_TRUE(DM().OrvDatabase1.GetConnected());
  }
  EXPECT_TRUE(std::filesystem::is_regular_file(FCartella.File("Database/Cedolini.orv")));
  EXPECT_THROW(DM(), std::logic_error);
  EXPECT_TRUE(FDialogs.Records().empty());
}

// The data module's failure is shown once; the main window opens all the same, counts nothing on
// the archive that is not there, and activating it again shows no further box.
TEST_F(AvvioTest, AFolderThatCannotBeMadeShowsItsErrorAndTheMainWindowStillOpens) {
  std::ofstream(FCartella.File("Database")) << "a file, not a folder";
  TScopedProgramFolder programma(FCartella.Path());
  TAvvio avvio(*Application());
  ASSERT_EQ(FDialogs.Texts().size(), 1u);
  EXPECT_EQ(Application()->MainForm(), &avvio.MainForm());
  EXPECT_FALSE(DM().OrvDatabase1.GetConnected());
  EXPECT_FALSE(DM().ArchivioDisponibile());
  QEvent attivazione(QEvent::WindowActivate);
  QCoreApplication::sendEvent(&avvio.MainForm(), &attivazione);
  EXPECT_EQ(FDialogs.Texts().size(), 1u);
}

// A file that cannot be written: said at the start, every form opens with its editing commands
// disabled, and an engine error while working is told in Italian with the engine's text below.
TEST_F(AvvioTest, AReadOnlyArchiveIsToldAtStartAndFormsOpenWithoutEditingCommands) {
  TScopedProgramFolder programma(FCartella.Path());
  { TAvvio prima(*Application()); }
  namespace fs = std::filesystem;
  const std::string database = FCartella.File("Database/Cedolini.orv");
  fs::permissions(database, fs::perms::owner_write | fs::perms::group_write |
                                fs::perms::others_write, fs::perm_options::remove);
  {
    TAvvio avvio(*Application());
    ASSERT_EQ(FDialogs.Texts().size(), 1u);
    EXPECT_EQ(FDialogs.Texts()[0], MessaggioSolaLettura(slFile, database));
    auto form = ComandoMain("mnuDatoriClick").Fabbrica(&avvio.MainForm(), "");
    form->show();
    for (const char* comando : {"btnNuovo", "btnModifica", "btnSalva", "btnElimina"}) {
      auto* pulsante = form->findChild<QWidget*>(comando);
      ASSERT_NE(pulsante, nullptr) << comando;
      EXPECT_FALSE(pulsante->isEnabled()) << comando;
    }
    EXPECT_TRUE(form->findChild<QWidget*>("btnChiudi")->isEnabled());
    form->hide();
    const EOrvException rifiuto(20557,
                                "Cannot change database CedoliniDB. It is open for reading only");
    Guard([&rifiuto] { throw rifiuto; });
    ASSERT_EQ(FDialogs.Texts().size(), 2u);
    EXPECT_EQ(FDialogs.Texts()[1], TApplication::ExceptionText(MessaggioErroreLavoro(rifiuto)));
  }
  EXPECT_FALSE(FormsReadOnly());
  fs::permissions(database, fs::perms::owner_write, fs::perm_options::add);
}

// Whether the main window's menu item is there and enabled.
bool Abilitata(TFrmMain& frm, const char* nome) {
  const auto* voce = frm.MainMenu1->findChild<QAction*>(nome);
  return voce && voce->isEnabled();
}

// A clean start on a file whose DATORI has a later record page zeroed (the start opens every
// table and reads no row): the list that reaches that page tells the start-up's "danneggiato"
// message, never the save-failure one, the commands go off as after a failed start, and the repair
// offered from the main window gives them back.
TEST_F(AvvioTest, DamageMetByAListAfterACleanStartIsToldAsDamageAndOffersTheRepair) {
  TScopedProgramFolder programma(FCartella.Path());
  const std::string database = DatoriConPaginaAzzerata("Riga-1150");
  TAvvio avvio(*Application());
  avvio.MainForm().show();
  ASSERT_TRUE(FDialogs.Texts().empty()) << FDialogs.Texts()[0];
  ASSERT_TRUE(Abilitata(avvio.MainForm(), "mnuDatori"));

  int righe = 0;
  Guard([&righe] {
    const auto elenco = CreaQuery("SELECT ID, COGNOME FROM DATORI");
    for (elenco->Open(); !elenco->Eof(); elenco->Next()) ++righe;
  });
  EXPECT_LT(righe, 300);
  ASSERT_EQ(FDialogs.Records().size(), 1u);
  EXPECT_EQ(FDialogs.Records()[0].Caption, "Errore");
  EXPECT_EQ(FDialogs.Texts()[0],
            MessaggioNonDisponibile(gaDanneggiato, database, DM().DettagliGuasto()));
  EXPECT_EQ(FDialogs.Texts()[0].find("Nulla è stato salvato"), std::string::npos);
  EXPECT_FALSE(DM().ArchivioDisponibile());
  EXPECT_FALSE(DM().OrvDatabase1.GetConnected());
  EXPECT_FALSE(Abilitata(avvio.MainForm(), "mnuDatori"));
  EXPECT_TRUE(Abilitata(avvio.MainForm(), "mnuEsci"));
  ASSERT_TRUE(Abilitata(avvio.MainForm(), "mnuRiparaArchivio"));
  ASSERT_NE(avvio.MainForm().lblStatoArchivio, nullptr);
  EXPECT_EQ(avvio.MainForm().lblStatoArchivio->text().toStdString(), "Archivio non disponibile");
  EXPECT_TRUE(avvio.MainForm().lblStatoArchivio->isVisible());
  EXPECT_FALSE(avvio.MainForm().lblCruscottoINPS->isVisible());

  FDialogs.Answer(mrYes);
  avvio.MainForm().MainMenu1->findChild<QAction*>("mnuRiparaArchivio")->trigger();
  ASSERT_EQ(FDialogs.Texts().size(), 3u);
  EXPECT_TRUE(FDialogs.Texts()[2].starts_with("L'archivio è stato riparato.")) << FDialogs.Texts()[2];
  EXPECT_TRUE(DM().ArchivioDisponibile());
  EXPECT_TRUE(Abilitata(avvio.MainForm(), "mnuDatori"));
  EXPECT_EQ(avvio.MainForm().lblStatoArchivio, nullptr);
  EXPECT_TRUE(avvio.MainForm().lblCruscottoINPS->isVisible());
  avvio.MainForm().hide();
}

// The same damage met while the main window opens a form: the form, whose list met it, is not
// shown over the archive that is no longer available; the damage is told once, the commands go
// off, and forms are read-only until the repair.
TEST_F(AvvioTest, DamageMetWhileAFormOpensKeepsTheFormFromShowing) {
  TScopedProgramFolder programma(FCartella.Path());
  const std::string database = DatoriConPaginaAzzerata("Riga-1010");
  TAvvio avvio(*Application());
  avvio.MainForm().show();
  ASSERT_TRUE(FDialogs.Texts().empty()) << FDialogs.Texts()[0];

  bool mostrata = false;
  QTimer::singleShot(0, [&mostrata] {
    if (QWidget* finestra = QApplication::activeModalWidget()) {
      mostrata = true;
      finestra->close();
    }
  });
  avvio.MainForm().MainMenu1->findChild<QAction*>("mnuDatori")->trigger();
  QCoreApplication::processEvents();
  EXPECT_FALSE(mostrata);
  ASSERT_EQ(FDialogs.Records().size(), 1u);
  EXPECT_EQ(FDialogs.Texts()[0],
            MessaggioNonDisponibile(gaDanneggiato, database, DM().DettagliGuasto()));
  EXPECT_FALSE(DM().ArchivioDisponibile());
  EXPECT_FALSE(Abilitata(avvio.MainForm(), "mnuDatori"));
  EXPECT_TRUE(Abilitata(avvio.MainForm(), "mnuRiparaArchivio"));
  EXPECT_TRUE(FormsReadOnly());
  avvio.MainForm().hide();
}

// An autoinc counter used up while every table's keys are far below its end can only be damage:
// told so and the repair offered. Where a table's keys did come near the end, the same error is
// told as a save that failed, and the archive stays available.
TEST_F(AvvioTest, AUsedUpCounterIsDamageOnlyWhereNoKeyCameNearTheEnd) {
  TScopedProgramFolder programma(FCartella.Path());
  const EOrvException esaurito(20160, "Autoinc max value exceeded for field 'ID'");
  {
    TAvvio avvio(*Application());
    DM().EseguiSQL("INSERT INTO DATORI (COGNOME) VALUES ('Rossi')");
    Guard([&esaurito] { throw esaurito; });
    ASSERT_EQ(FDialogs.Texts().size(), 1u);
    EXPECT_EQ(FDialogs.Texts()[0],
              MessaggioNonDisponibile(gaDanneggiato, DM().DatabasePath(), esaurito.what()));
    EXPECT_FALSE(DM().ArchivioDisponibile());
    EXPECT_TRUE(Abilitata(avvio.MainForm(), "mnuRiparaArchivio"));
  }
  TAvvio avvio(*Application());
  DM().EseguiSQL("INSERT INTO DOMESTICI (ID, COGNOME) VALUES (2000000000, 'Bianchi')");
  Guard([&esaurito] { throw esaurito; });
  ASSERT_EQ(FDialogs.Texts().size(), 2u);
  EXPECT_EQ(FDialogs.Texts()[1], TApplication::ExceptionText(MessaggioErroreLavoro(esaurito)));
  EXPECT_TRUE(DM().ArchivioDisponibile());
  EXPECT_FALSE(Abilitata(avvio.MainForm(), "mnuRiparaArchivio"));
}

// The built program, copied with its report templates to a folder of its own and started on a
// virtual display, makes its database beside itself.
TEST_F(AvvioTest, TheProgramMakesItsDatabaseBesideItself) {
  namespace fs = std::filesystem;
  const std::string costruito = ProgramFolder();
  fs::copy_file(costruito + "Cedolini", FCartella.File("Cedolini"));
  fs::copy(costruito + "Reports", FCartella.File("Reports"), fs::copy_options::recursive);
  const std::string database = FCartella.File("Database/Cedolini.orv");

  const pid_t figlio = fork();
  ASSERT_GE(figlio, 0);
  if (figlio == 0) {
    setpgid(0, 0);
    const std::string programma = FCartella.File("Cedolini");
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    // The program's own leaks at a killed exit are none of this test's business.
    ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    execlp("xvfb-run", "xvfb-run", "-a", programma.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  // The start is over when the file has stopped changing for a while: the program then waits on
  // its message loop. A sanitized start on a loaded machine can pause for seconds between two
  // writes, so the while is long. It is given two minutes at most.
  const auto limite = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  std::pair<std::uintmax_t, fs::file_time_type> ultimo{};
  auto fermoDa = std::chrono::steady_clock::now();
  while (std::chrono::steady_clock::now() < limite) {
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    std::error_code errore;
    const std::pair<std::uintmax_t, fs::file_time_type> stato{
        fs::file_size(database, errore), fs::last_write_time(database, errore)};
    if (errore || stato != ultimo) {
      ultimo = stato;
      fermoDa = std::chrono::steady_clock::now();
    } else if (std::chrono::steady_clock::now() - fermoDa > std::chrono::seconds(10)) {
      break;
    }
  }
  ::kill(-figlio, SIGTERM);
  int stato = 0;
  ::waitpid(figlio, &stato, 0);
  ASSERT_TRUE(fs::exists(database));

  // The file of a killed program is read without any question shown.
  TOrvHeadlessEngineUi senzaFinestre;
  TOrvScopedEngineUi installata(senzaFinestre);
  TOrvDatabase letto(nullptr);
  letto.SetDatabaseName("LETTO");
  letto.SetDatabaseFileName(database);
  std::vector<std::string> tabelle;
  letto.GetTablesList(tabelle);
  EXPECT_EQ(tabelle.size(), 22u);
  letto.Close();
}

}  // namespace
}  // namespace orv
