#include "platform/os/Desktop.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "testing/ScratchFolder.h"

namespace orv {
namespace {

// The real desktop against stand-ins for the opener and the spooler: shell scripts named
// "xdg-open" and "lp" in a scratch "bin" folder put first on PATH, each writing the arguments it
// got, one a line, to a file beside it. PATH and the current folder come back after each test.
class DesktopTest : public ::testing::Test {
protected:
  DesktopTest() : FPath(getenv("PATH") ? getenv("PATH") : "") {
    std::filesystem::create_directory(Bin());
    SetPath(Bin() + ":" + FPath);
  }
  ~DesktopTest() override {
    SetPath(FPath);
    std::filesystem::current_path(FCurrent);
  }

  std::string Bin() const { return FFolder.File("bin"); }
  // The file where the stand-in for `program` writes its arguments.
  std::string Arguments(const std::string& program) const { return FFolder.File(program + ".args"); }
  static void SetPath(const std::string& path) { ::setenv("PATH", path.c_str(), 1); }

  // A stand-in for `program` that writes its arguments (whole, by a rename) and then runs `then`.
  void Stub(const std::string& program, const std::string& then = "exit 0") {
    const std::string script = Bin() + "/" + program;
    const std::string args = Arguments(program);
    std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << args << ".tmp'\nmv '"
                          << args << ".tmp' '" << args << "'\n" << then << "\n";
    ::chmod(script.c_str(), 0755);
  }
  // The arguments a stand-in got, once it has written them: the opener runs detached, so it is
  // waited for (at most 20 s, which only a broken opener reaches).
  std::vector<std::string> Received(const std::string& program) const {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!std::filesystem::exists(Arguments(program)) &&
           std::chrono::steady_clock::now() < limit)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(Arguments(program));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    std::filesystem::remove(Arguments(program));
    return lines;
  }

  testing::TScratchFolder FFolder;
  std::string FPath;
  std::filesystem::path FCurrent = std::filesystem::current_path();
  TPosixDesktop FDesktop;
};

TEST_F(DesktopTest, OpenHandsTheOpenerOneArgumentTheAbsolutePath) {
  Stub("xdg-open");
  const std::string assoluto = FFolder.File("Cedolino 2026 D'Amico.pdf");
  EXPECT_TRUE(FDesktop.Open(assoluto).Ok());
  EXPECT_EQ(Received("xdg-open"), std::vector<std::string>{assoluto});

  // A relative name, even one that would read as an option, reaches the opener absolute.
  std::filesystem::current_path(FFolder.Path());
  FDesktop.Open("-Cedolino.pdf");
  EXPECT_EQ(Received("xdg-open"), std::vector<std::string>{FFolder.File("-Cedolino.pdf")});
  FDesktop.Open(FFolder.File("-Cedolino.pdf"));
  EXPECT_EQ(Received("xdg-open"), std::vector<std::string>{FFolder.File("-Cedolino.pdf")});
}

TEST_F(DesktopTest, OpenUrlHandsTheAddressOnAsItIs) {
  Stub("xdg-open");
  const std::string indirizzo = "https://www.inps.it/servizi?avviso=1&anno=2026";
  FDesktop.OpenUrl(indirizzo);
  EXPECT_EQ(Received("xdg-open"), std::vector<std::string>{indirizzo});
}

TEST_F(DesktopTest, PrintPdfHandsTheSpoolerTheEndOfOptionsAndThePath) {
  Stub("lp");
  const std::string pdf = FFolder.File("-Cedolino_2026_03.pdf");
  const TDesktopResult esito = FDesktop.PrintPdf(pdf);
  EXPECT_TRUE(esito.Ok());
  EXPECT_EQ(esito.Program, "lp");
  EXPECT_EQ(Received("lp"), (std::vector<std::string>{"--", pdf}));
}

TEST_F(DesktopTest, PrintPdfSaysWhetherTheSpoolerRefusedWasMissingOrTookTooLong) {
  const std::string pdf = FFolder.File("Cedolino.pdf");
  // A refusal comes back with the exit code and the first line of the spooler's error output.
  Stub("lp", "echo 'lp: Error - No default destination.' >&2; echo seconda >&2; exit 1");
  TDesktopResult esito = FDesktop.PrintPdf(pdf);
  EXPECT_EQ(Received("lp"), (std::vector<std::string>{"--", pdf}));
  EXPECT_EQ(esito.Status, dsFailed);
  EXPECT_EQ(esito.ExitCode, 1);
  EXPECT_EQ(esito.Error, "lp: Error - No default destination.");
  Stub("lp", "exit 2");
  esito = FDesktop.PrintPdf(pdf);
  EXPECT_EQ(esito.Status, dsFailed);
  EXPECT_EQ(esito.ExitCode, 2);
  EXPECT_EQ(esito.Error, "");

  // Killed once the time given to it has passed, long before it would have ended by itself.
  Stub("lp", "exec sleep 60");
  TPosixDesktop impaziente(200);
  const auto inizio = std::chrono::steady_clock::now();
  EXPECT_EQ(impaziente.PrintPdf(pdf).Status, dsTimedOut);
  EXPECT_LT(std::chrono::steady_clock::now() - inizio, std::chrono::seconds(30));

  SetPath(Bin());
  std::filesystem::remove(Bin() + "/lp");
  esito = FDesktop.PrintPdf(pdf);
  EXPECT_EQ(esito.Status, dsMissing);
  EXPECT_EQ(esito.Program, "lp");
}

TEST_F(DesktopTest, OpenSaysWhenTheOpenerIsMissingOrFailsAtOnceButNotWhenItKeepsRunning) {
  const std::string pdf = FFolder.File("Cedolino.pdf");
  // xdg-open's own code for "no application to open it with".
  Stub("xdg-open", "exit 3");
  TDesktopResult esito = FDesktop.Open(pdf);
  EXPECT_EQ(esito.Status, dsFailed);
  EXPECT_EQ(esito.Program, "xdg-open");
  EXPECT_EQ(esito.ExitCode, 3);
  EXPECT_EQ(Received("xdg-open"), std::vector<std::string>{pdf});

  // An opener still running when the wait is over is a viewer at work: done, and not waited for.
  Stub("xdg-open", "exec sleep 5");
  TPosixDesktop breve(30000, 200);
  const auto inizio = std::chrono::steady_clock::now();
  EXPECT_TRUE(breve.Open(pdf).Ok());
  EXPECT_LT(std::chrono::steady_clock::now() - inizio, std::chrono::seconds(30));
  EXPECT_EQ(Received("xdg-open"), std::vector<std::string>{pdf});

  SetPath(Bin());
  std::filesystem::remove(Bin() + "/xdg-open");
  EXPECT_EQ(FDesktop.Open(pdf).Status, dsMissing);
  EXPECT_EQ(FDesktop.OpenUrl("https://www.inps.it").Status, dsMissing);
}

}  // namespace
}  // namespace orv
