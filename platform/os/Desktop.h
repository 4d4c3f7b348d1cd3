// The desktop the program hands its documents to: opening a document, a folder or a web page with
// the user's own applications, and sending a PDF to the default printer. The real desktop runs
// `xdg-open` and the spooler's `lp` by argument vector (never through a shell); tests install a
// recording one (testing/RecordingDesktop.h).
#pragma once

#include <string>

namespace orv {

class TDesktop {
public:
  virtual ~TDesktop() = default;
  // Opens a document or a folder with the application the desktop associates with it; returns at
  // once without waiting for that application. A relative name is taken from the current folder.
  virtual void Open(const std::string& path) = 0;
  // Opens a web page in the user's browser; returns at once.
  virtual void OpenUrl(const std::string& url) = 0;
  // Sends a PDF to the default printer and waits for the spooler to take it. False when there is
  // no spooler, it could not be started, it refused the file or it did not answer in time.
  virtual bool PrintPdf(const std::string& path) = 0;
};

// The real desktop: `xdg-open <path>` started detached; `lp -- <path>` waited for at most
// `printTimeoutMs` milliseconds (killed when it takes longer). Programs are looked up on PATH.
class TPosixDesktop : public TDesktop {
public:
  explicit TPosixDesktop(int printTimeoutMs = 30000) : FPrintTimeoutMs(printTimeoutMs) {}
  void Open(const std::string& path) override;
  void OpenUrl(const std::string& url) override;
  bool PrintPdf(const std::string& path) override;

private:
  int FPrintTimeoutMs;
};

// The desktop in force: the real one unless another was installed.
TDesktop& Desktop();
// Installs `desktop` (nullptr: the real one) and answers the one it replaces; the caller keeps it
// alive while it is installed.
TDesktop* SetDesktop(TDesktop* desktop);

}  // namespace orv
