// The desktop the program hands its documents to: opening a document, a folder or a web page with
// the user's own applications, and sending a PDF to the default printer. The real desktop runs
// `xdg-open` and the spooler's `lp` by argument vector (never through a shell); tests install a
// recording one (testing/RecordingDesktop.h).
#pragma once

#include <string>

namespace orv {

// What became of a request: done, the program missing (it could not be started), the program
// ended with a failure, or it did not answer in time.
enum TDesktopStatus { dsDone, dsMissing, dsFailed, dsTimedOut };

struct TDesktopResult {
  TDesktopStatus Status = dsDone;
  std::string Program;  // the program run: "xdg-open" or "lp"
  int ExitCode = 0;     // dsFailed: the program's exit code (128 + the signal that ended it)
  // dsFailed: the first line the program wrote on its error output (at most 200 bytes), "" when
  // it wrote none or is not waited for.
  std::string Error;
  bool Ok() const { return Status == dsDone; }
};

class TDesktop {
public:
  virtual ~TDesktop() = default;
  // Opens a document or a folder with the application the desktop associates with it, without
  // waiting for that application. A relative name is taken from the current folder. The opener's
  // failure is seen only when it ends within a short wait (a missing opener, an opener that finds
  // no application); one still running then counts as done.
  virtual TDesktopResult Open(const std::string& path) = 0;
  // Opens a web page in the user's browser, as Open.
  virtual TDesktopResult OpenUrl(const std::string& url) = 0;
  // Sends a PDF to the default printer and waits for the spooler to take it: done when it did,
  // else missing, failed (refused, with its message) or timed out.
  virtual TDesktopResult PrintPdf(const std::string& path) = 0;
};

// The real desktop: `xdg-open <path>` started detached and watched for at most `openWaitMs`
// milliseconds; `lp -- <path>` waited for at most `printTimeoutMs` milliseconds (killed when it
// takes longer). Programs are looked up on PATH.
class TPosixDesktop : public TDesktop {
public:
  explicit TPosixDesktop(int printTimeoutMs = 30000, int openWaitMs = 1500)
      : FPrintTimeoutMs(printTimeoutMs), FOpenWaitMs(openWaitMs) {}
  TDesktopResult Open(const std::string& path) override;
  TDesktopResult OpenUrl(const std::string& url) override;
  TDesktopResult PrintPdf(const std::string& path) override;

private:
  int FPrintTimeoutMs;
  int FOpenWaitMs;
};

// The desktop in force: the real one unless another was installed.
TDesktop& Desktop();
// Installs `desktop` (nullptr: the real one) and answers the one it replaces; the caller keeps it
// alive while it is installed.
TDesktop* SetDesktop(TDesktop* desktop);

}  // namespace orv
