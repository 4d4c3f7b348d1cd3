/*
 * Extends QApplication so that exceptions thrown while events are delivered are handled before
 * they reach Qt's event loop. The constructor installs ShowException as the exception handler;
 * notify and Guard catch what is thrown beneath them and call HandleException. An event filter on
 * the main form watches for the end of the minimized state and runs FOnRestore.
 */
#include "platform/ui/Application.h"

#include <QEvent>
#include <QWindowStateChangeEvent>
#include <QWidget>

#include "platform/os/Abort.h"
#include "platform/ui/DialogService.h"

namespace orv {

namespace {

TApplication* gApplication = nullptr;

}  // namespace

TApplication* Application() { return gApplication; }

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  gApplication = this;
  FReplacedHandler = SetExceptionHandler(
      [this](TComponent*, const std::exception& error) { ShowException(error); });
}

// The installed handler captures this, so the former one must be put back before the object goes.
TApplication::~TApplication() {
  SetExceptionHandler(std::move(FReplacedHandler));
  gApplication = nullptr;
}

void TApplication::SetMainForm(QWidget* form) {
  if (FMainForm) FMainForm->removeEventFilter(this);
  FMainForm = form;
  if (FMainForm) FMainForm->installEventFilter(this);
}

int TApplication::Run() {
  if (FMainForm) FMainForm->show();
  return exec();
}

void TApplication::ProcessMessages() { QCoreApplication::processEvents(); }

void TApplication::Minimize() {
  if (FMainForm)
    FMainForm->setWindowState(FMainForm->windowState() | Qt::WindowMinimized);
  else
    FMinimized = true;
}

void TApplication::Restore() {
  if (FMainForm) {
    // FOnRestore is not called here: the state change comes back through eventFilter, which runs
    // it.
    FMainForm->setWindowState(FMainForm->windowState() & ~Qt::WindowMinimized);
  } else if (FMinimized) {
    FMinimized = false;
    const std::function<void()> handler = FOnRestore;  // the handler may replace itself
    Guard(handler);
  }
}

bool TApplication::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FMainForm && event->type() == QEvent::WindowStateChange) {
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    const bool wasMinimized = (change->oldState() & Qt::WindowMinimized) != 0;
    if (wasMinimized && !FMainForm->isMinimized()) {
      const std::function<void()> handler = FOnRestore;  // the handler may replace itself
      Guard(handler);
    }
  }
  return QApplication::eventFilter(watched, event);
}

// Adds a full stop where end punctuation is missing: "Disk full" becomes "Disk full.".
std::string TApplication::ExceptionText(const std::string& message) {
  if (!message.empty()) {
    const char last = message.back();
    if (last == '.' || last == '!' || last == '?') return message;
  }
  return message + ".";
}

void TApplication::ShowException(const std::exception& error) {
  // An EAbort ends its operation without a dialog.
  if (dynamic_cast<const EAbort*>(&error)) return;
  DialogService().MessageDlg(ExceptionText(error.what()), mtError, {mbOK});
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    HandleException(nullptr);
    return false;
  }
}

// An empty handler is skipped. Being noexcept, this ends the program if HandleException itself
// throws.
void Guard(const std::function<void()>& handler) noexcept {
  try {
    if (handler) handler();
  } catch (...) {
    HandleException(nullptr);
  }
}

}  // namespace orv
