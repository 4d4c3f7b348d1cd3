// The engine's window needs, without a window toolkit. A long operation shows a wait dialog, an
// open of an encrypted file asks for the password, an open of a damaged file asks whether to
// repair it and shows the repair's log. The engine calls the interface in force; the program
// installs the toolkit's at start-up, and without one nothing is shown and the safe answer is
// taken, so an unattended open never rebuilds a file.
#pragma once

#include <memory>
#include <string>

#include "platform/os/ScopedInstall.h"

namespace orv {

// The wait dialog of one long operation, owned by the operation. Show arms it (it appears only if
// the operation runs on for a while and is not yet half done); the operation sets the position
// (0 to 100) and processes messages at each step, stops when Terminated, and calls Close at the
// end.
class TOrvWaitDialog {
public:
  virtual ~TOrvWaitDialog() = default;
  virtual void Show(const std::string& message) = 0;
  virtual void SetMessage(const std::string& message) = 0;
  virtual int Position() const = 0;
  virtual void SetPosition(int position) = 0;
  // The user asked to abort.
  virtual bool Terminated() const = 0;
  // Hides the dialog for good and gives the user back the windows it disabled.
  virtual void Close() = 0;
};

enum TOrvMessageType { omtInformation, omtWarning, omtError };

class TOrvEngineUi {
public:
  virtual ~TOrvEngineUi() = default;
  virtual std::unique_ptr<TOrvWaitDialog> CreateWaitDialog() = 0;
  // Asks for the password of the database `name`; True with the typed text in `password`, False
  // (and `password` unchanged) when the user cancels.
  virtual bool AskPassword(const std::string& name, std::string& password) = 0;
  // A Yes/No question; True for Yes.
  virtual bool Confirm(const std::string& text) = 0;
  // A message with the OK button.
  virtual void ShowMessage(TOrvMessageType type, const std::string& text) = 0;
  // Lets the window toolkit handle what is pending (repaints, the Abort button).
  virtual void ProcessMessages() = 0;
};

// The interface in force: the installed one, else the headless one below.
TOrvEngineUi& EngineUi();
// Installs `ui` (nullptr: the headless one) and answers the one it replaces. The caller keeps
// ownership and uninstalls it before destroying it.
TOrvEngineUi* SetEngineUi(TOrvEngineUi* ui);

// Shows nothing: the wait dialog is never terminated, no password is given, every question is
// answered No.
class TOrvHeadlessEngineUi : public TOrvEngineUi {
public:
  std::unique_ptr<TOrvWaitDialog> CreateWaitDialog() override;
  bool AskPassword(const std::string& name, std::string& password) override;
  bool Confirm(const std::string& text) override;
  void ShowMessage(TOrvMessageType type, const std::string& text) override;
  void ProcessMessages() override {}
};

// Installs an interface for the life of a scope and puts the replaced one back.
using TOrvScopedEngineUi = TScopedInstall<TOrvEngineUi, SetEngineUi>;

}  // namespace orv
