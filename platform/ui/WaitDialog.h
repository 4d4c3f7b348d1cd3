// TfrmWait: the wait dialog of a long engine operation. Show arms a 500 ms timer; the dialog
// appears only when the timer fires before Close and with the progress at 50 or less. While it
// shows, the application's other windows are disabled, so the user can only press "Abort" (which
// sets Terminated) or "Background Mode" (which hides it and minimises the application until the
// user restores it; the dialog is then armed again). Close hides it for good, gives the disabled
// windows back, reactivates the window active before and restores the application. The dialog is
// owned by its user and never frees itself.
#pragma once

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/components/OrvEngineUi.h"
#include "platform/ui/Form.h"
#include "platform/ui/UiTimer.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace orv {

class TfrmWait : public TForm, public TOrvWaitDialog {
public:
  explicit TfrmWait(QWidget* parent = nullptr);
  ~TfrmWait() override;

  void Show(const std::string& message) override;
  void SetMessage(const std::string& message) override;
  int Position() const override;
  void SetPosition(int position) override;
  bool Terminated() const override { return FTerminated; }
  void Close() override;

  QLabel* lMessage;
  QProgressBar* pb;
  QPushButton* btnCancel;
  QPushButton* btnBgMode;
  std::unique_ptr<TUiTimer> ShowTimer;

protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  // The close box does nothing (the form has none, but the window system may close it); Esc
  // presses Abort, the cancel button.
  void reject() override {}

private:
  void ShowFormOnTimer();
  void FormShow();
  void FormHide();
  void btnCancelClick();
  void btnBgModeClick();
  void AppRestoreHandler();
  // Puts the application's restore event back as Show found it.
  void RestoreOnRestore();

  std::vector<QPointer<QWidget>> EWindowList;  // the windows disabled while shown
  QPointer<QWidget> EActiveWindow;             // the window active before it showed
  std::function<void()> OldOnRestore;
  bool FOnRestoreReplaced = false;  // OldOnRestore holds the application's event
  bool IsShown = false;
  bool IsClosed = false;
  bool FTerminated = false;
};

}  // namespace orv
