// TApplication: the program's one QApplication. It carries the title (the caption of plain
// messages), the main form, minimising and restoring with the OnRestore event, and the default
// handler of exceptions: ShowException shows the message through the dialog service. While it
// lives it is platform/data's exception handler, and its notify override catches what a handler
// lets escape, so no exception ever crosses Qt's event loop. Slots go through Guard.
#pragma once

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <exception>
#include <functional>
#include <string>

#include "platform/data/DatabaseError.h"

namespace orv {

class TApplication : public QApplication {
public:
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  // The title is the caption of plain messages. It is not Qt's display name, which the window
  // system would add to every form's caption.
  const std::string& Title() const { return FTitle; }
  void SetTitle(const std::string& title) { FTitle = title; }

  // The window whose minimising and restoring are the application's; Run shows it.
  QWidget* MainForm() const { return FMainForm; }
  void SetMainForm(QWidget* form);
  // Shows the main form and runs the event loop until it ends; answers exec's code.
  int Run();
  static void ProcessMessages();

  // Minimise the main form, and restore it. Restoring, by the user or by Restore, calls
  // OnRestore once the main form's state has left minimised.
  void Minimize();
  void Restore();
  const std::function<void()>& OnRestore() const { return FOnRestore; }
  void SetOnRestore(std::function<void()> handler) { FOnRestore = std::move(handler); }

  // The default handler: the message as an error box, with "." appended when it ends in none
  // of ".", "!" and "?"; EAbort shows nothing.
  void ShowException(const std::exception& error);
  // The text ShowException shows.
  static std::string ExceptionText(const std::string& message);

  bool notify(QObject* receiver, QEvent* event) override;

private:
  bool eventFilter(QObject* watched, QEvent* event) override;

  std::string FTitle;
  QPointer<QWidget> FMainForm;
  std::function<void()> FOnRestore;
  TExceptionHandler FReplacedHandler;
  bool FMinimized = false;  // minimised by Minimize without a main form
};

// The application object; nullptr when none was made.
TApplication* Application();

// Runs `handler` and reports what it raises through platform/data's HandleException (the
// application's ShowException), so a slot never lets an exception out. Never raises.
void Guard(const std::function<void()>& handler) noexcept;

}  // namespace orv
