// A forked child process for tests of several programs on one file. The child runs a function and
// ends with _exit, so the parent's test framework and leak guard never run a second time in it;
// the parent can wait for the child to reach a point, let it go on from a point of its own, then
// kill it or wait for its end. The destructor kills and reaps a child still running.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <stdexcept>

namespace orv::testing {

class TChildProcess {
public:
  // Forks; the child runs body and ends with _exit(0), or _exit(1) when body raised.
  explicit TChildProcess(const std::function<void(TChildProcess& child)>& body) {
    if (::pipe(FPipe) != 0 || ::pipe(FGoPipe) != 0) throw std::runtime_error("cannot make a pipe");
    FPid = ::fork();
    if (FPid < 0) throw std::runtime_error("cannot fork");
    if (FPid == 0) {
      ::close(FPipe[0]);
      ::close(FGoPipe[1]);
      int status = 0;
      try {
        body(*this);
      } catch (const std::exception& error) {
        // The parent sees only the status: the reason goes to the test's output.
        std::fprintf(stderr, "child process: %s\n", error.what());
        status = 1;
      } catch (...) {
        status = 1;
      }
      ::_exit(status);
    }
    ::close(FPipe[1]);
    ::close(FGoPipe[0]);
  }
  ~TChildProcess() {
    Kill();
    ::close(FPipe[0]);
    ::close(FGoPipe[1]);
  }
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // In the child: lets the parent's WaitReady return.
  void SignalReady() {
    const char byte = 1;
    if (::write(FPipe[1], &byte, 1) != 1) ::_exit(2);
  }
  // In the child: waits for the parent's Go; False when the parent is gone.
  bool WaitGo() {
    char byte;
    return ::read(FGoPipe[0], &byte, 1) == 1;
  }
  // In the child: waits to be killed.
  [[noreturn]] static void Hold() {
    for (;;) ::pause();
  }

  // In the parent: True when the child signalled, False when it ended without signalling.
  bool WaitReady() {
    char byte;
    return ::read(FPipe[0], &byte, 1) == 1;
  }
  // In the parent: lets the child's WaitGo return.
  void Go() {
    // A child that ended early must fail the test, not end the parent through SIGPIPE.
    ::signal(SIGPIPE, SIG_IGN);
    const char byte = 1;
    if (::write(FGoPipe[1], &byte, 1) != 1) throw std::runtime_error("the child is gone");
  }
  // In the parent: the child's exit status once it ended (-1 when a signal ended it).
  int Wait() {
    if (FPid <= 0) return FStatus;
    int status = 0;
    while (::waitpid(FPid, &status, 0) < 0 && errno == EINTR) {
    }
    FPid = 0;
    FStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return FStatus;
  }
  // In the parent: ends the child at once and reaps it.
  void Kill() {
    if (FPid <= 0) return;
    ::kill(FPid, SIGKILL);
    Wait();
  }

private:
  int FPipe[2] = {-1, -1};    // child to parent
  int FGoPipe[2] = {-1, -1};  // parent to child
  pid_t FPid = -1;
  int FStatus = -1;
};

}  // namespace orv::testing
