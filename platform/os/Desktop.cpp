#include "platform/os/Desktop.h"

#include <fcntl.h>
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

long long Millisecondi() {
  timespec adesso{};
  clock_gettime(CLOCK_MONOTONIC, &adesso);
  return adesso.tv_sec * 1000LL + adesso.tv_nsec / 1000000;
}

void Pausa() {
  const timespec pausa{0, 10 * 1000 * 1000};
  nanosleep(&pausa, nullptr);
}

// The exit status of a program that could not be started, as shells report it.
constexpr int kNonAvviato = 127;

// What an ended child's status says, for `programma`.
TDesktopResult Esito(const char* programma, int status) {
  TDesktopResult esito;
  esito.Program = programma;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return esito;
  esito.Status = WIFEXITED(status) && WEXITSTATUS(status) == kNonAvviato ? dsMissing : dsFailed;
  esito.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return esito;
}

// Runs a program without waiting for it and without leaving a zombie behind: an intermediate
// child starts it in a session of its own, watches it for at most `attesaMs` and ends, so the
// program, when still running, is adopted by init. The intermediate's exit status is the
// program's when it ended within the wait (127 when it could not be started, 128 + the signal
// when a signal ended it), else 0. Between fork and exec only async-signal-safe calls are made;
// the vector is built before.
TDesktopResult AvviaStaccato(const std::vector<std::string>& arguments, int attesaMs) {
  const std::vector<char*> argv = Argomenti(arguments);
  const pid_t intermedio = fork();
  if (intermedio == 0) {
    setsid();
    const pid_t programma = fork();
    if (programma == 0) {
      execvp(argv[0], argv.data());
      _exit(kNonAvviato);
    }
    if (programma < 0) _exit(kNonAvviato);
    const long long limite = Millisecondi() + attesaMs;
    for (;;) {
      int status = 0;
      const pid_t fatto = waitpid(programma, &status, WNOHANG);
      if (fatto == programma)
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
      if ((fatto < 0 && errno != EINTR) || Millisecondi() >= limite) _exit(0);
      Pausa();
    }
  }
  int status = 0;
  if (intermedio < 0 || !Attendi(intermedio, status)) return {dsMissing, arguments[0], 0, ""};
  return Esito(argv[0], status);
}

// Reads what is there on a non-blocking descriptor into `testo`, keeping at most `limite` bytes.
void Raccogli(int fd, std::string& testo, size_t limite) {
  char buffer[512];
  for (;;) {
    const ssize_t letti = read(fd, buffer, sizeof buffer);
    if (letti > 0) {
      testo.append(buffer, static_cast<size_t>(letti));
      if (testo.size() > limite) testo.resize(limite);
      continue;
    }
    if (letti < 0 && errno == EINTR) continue;
    return;
  }
}

// The first line of a program's error output, without the line end, at most 200 bytes.
std::string PrimaRiga(const std::string& testo) {
  std::string riga = testo.substr(0, testo.find('\n'));
  if (!riga.empty() && riga.back() == '\r') riga.pop_back();
  if (riga.size() > 200) riga.resize(200);
  return riga;
}

// Closes a descriptor when its guard ends.
struct TDescrittore {
  int Fd = -1;
  ~TDescrittore() {
    if (Fd >= 0) close(Fd);
  }
};

TPosixDesktop& RealDesktop() {
  static TPosixDesktop desktop;
  return desktop;
}

TDesktop* gDesktop = nullptr;

}  // namespace

TDesktopResult TPosixDesktop::Open(const std::string& path) {
  // A relative name is made absolute: the opener takes no "--", so a name starting with "-"
  // would read as one of its options.
  const std::string absolute =
      path.empty() || path[0] == '/' ? path : std::filesystem::absolute(path).string();
  return AvviaStaccato({"xdg-open", absolute}, FOpenWaitMs);
}

TDesktopResult TPosixDesktop::OpenUrl(const std::string& url) {
  return AvviaStaccato({"xdg-open", url}, FOpenWaitMs);
}

TDesktopResult TPosixDesktop::PrintPdf(const std::string& path) {
  const std::vector<std::string> arguments{"lp", "--", path};
  const std::vector<char*> argv = Argomenti(arguments);
  TDesktopResult esito;
  esito.Program = "lp";
  // The spooler's error output comes back through a pipe, so a refusal can be told in its words.
  int tubo[2];
  if (pipe2(tubo, O_CLOEXEC) != 0) {
    esito.Status = dsMissing;
    return esito;
  }
  TDescrittore lettura{tubo[0]}, scrittura{tubo[1]};
  fcntl(lettura.Fd, F_SETFL, O_NONBLOCK);
  posix_spawn_file_actions_t azioni;
  posix_spawn_file_actions_init(&azioni);
  posix_spawn_file_actions_adddup2(&azioni, scrittura.Fd, STDERR_FILENO);
  pid_t pid = -1;
  const int avvio = posix_spawnp(&pid, argv[0], &azioni, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&azioni);
  close(scrittura.Fd);
  scrittura.Fd = -1;
  if (avvio != 0) {
    esito.Status = dsMissing;
    return esito;
  }
  std::string errore;
  const long long limite = Millisecondi() + FPrintTimeoutMs;
  for (;;) {
    Raccogli(lettura.Fd, errore, 4096);
    int status = 0;
    const pid_t fatto = waitpid(pid, &status, WNOHANG);
    if (fatto == pid) {
      Raccogli(lettura.Fd, errore, 4096);
      esito = Esito("lp", status);
      if (!esito.Ok()) esito.Error = PrimaRiga(errore);
      return esito;
    }
    if (fatto < 0 && errno != EINTR) {
      esito.Status = dsFailed;
      return esito;
    }
    if (Millisecondi() >= limite) {
      kill(pid, SIGKILL);
      Attendi(pid, status);
      esito.Status = dsTimedOut;
      return esito;
    }
    Pausa();
  }
}

TDesktop& Desktop() { return gDesktop ? *gDesktop : RealDesktop(); }

TDesktop* SetDesktop(TDesktop* desktop) {
  TDesktop* replaced = gDesktop;
  gDesktop = desktop;
  return replaced;
}

}  // namespace orv
