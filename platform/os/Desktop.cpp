#include "platform/os/Desktop.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <vector>

extern char** environ;

namespace orv {
namespace {

// The argument vector of a program: pointers into `arguments`, ending in null.
std::vector<char*> Argomenti(const std::vector<std::string>& arguments) {
  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  return argv;
}

// Waits for a child; false when it could not be waited for.
bool Attendi(pid_t pid, int& status) {
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return false;
  return true;
}

// Runs a program without waiting for it and without leaving a zombie behind: an intermediate
// child starts it in a session of its own and ends at once, so the program is adopted by init.
// Between fork and exec only async-signal-safe calls are made; the vector is built before.
void AvviaStaccato(const std::vector<std::string>& arguments) {
  const std::vector<char*> argv = Argomenti(arguments);
  const pid_t intermedio = fork();
  if (intermedio == 0) {
    setsid();
    if (fork() == 0) {
      execvp(argv[0], argv.data());
      _exit(127);
    }
    _exit(0);
  }
  int status = 0;
  if (intermedio > 0) Attendi(intermedio, status);
}

TPosixDesktop& RealDesktop() {
  static TPosixDesktop desktop;
  return desktop;
}

TDesktop* gDesktop = nullptr;

}  // namespace

void TPosixDesktop::Open(const std::string& path) {
  // A relative name is made absolute: the opener takes no "--", so a name starting with "-"
  // would read as one of its options.
  const std::string absolute =
      path.empty() || path[0] == '/' ? path : std::filesystem::absolute(path).string();
  AvviaStaccato({"xdg-open", absolute});
}

void TPosixDesktop::OpenUrl(const std::string& url) { AvviaStaccato({"xdg-open", url}); }

bool TPosixDesktop::PrintPdf(const std::string& path) {
  const std::vector<std::string> arguments{"lp", "--", path};
  const std::vector<char*> argv = Argomenti(arguments);
  pid_t pid = -1;
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return false;
  timespec inizio{};
  clock_gettime(CLOCK_MONOTONIC, &inizio);
  for (;;) {
    int status = 0;
    const pid_t fatto = waitpid(pid, &status, WNOHANG);
    if (fatto == pid) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (fatto < 0 && errno != EINTR) return false;
    timespec adesso{};
    clock_gettime(CLOCK_MONOTONIC, &adesso);
    const long long trascorsi = (adesso.tv_sec - inizio.tv_sec) * 1000LL +
                                (adesso.tv_nsec - inizio.tv_nsec) / 1000000;
    if (trascorsi >= FPrintTimeoutMs) {
      kill(pid, SIGKILL);
      Attendi(pid, status);
      return false;
    }
    const timespec pausa{0, 20 * 1000 * 1000};
    nanosleep(&pausa, nullptr);
  }
}

TDesktop& Desktop() { return gDesktop ? *gDesktop : RealDesktop(); }

TDesktop* SetDesktop(TDesktop* desktop) {
  TDesktop* replaced = gDesktop;
  gDesktop = desktop;
  return replaced;
}

}  // namespace orv
