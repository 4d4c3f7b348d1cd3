#include "app/core/Avvio.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QEvent>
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
  EXPECT_EQ(tabelle.size(), 21u);
  letto.Close();
}

}  // namespace
}  // namespace orv
