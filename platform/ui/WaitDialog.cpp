/*
 * Delays a progress window and blocks the rest of the application while it is visible. Show arms
 * ShowTimer, its tick calls show() or gives up, and the show and hide events lead to FormShow and
 * FormHide, which disable and enable the other windows. FOnRestoreReplaced tells whether
 * OldOnRestore holds an event that still has to be put back.
 */
#include "platform/ui/WaitDialog.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include "platform/ui/Application.h"

namespace orv {

TfrmWait::TfrmWait(QWidget* parent)
    : TForm(parent),
      lMessage(new QLabel("Wait...", this)),
      pb(new QProgressBar(this)),
      btnCancel(new QPushButton("Abort", this)),
      btnBgMode(new QPushButton("Background Mode", this)),
      ShowTimer(CreateUiTimer()) {
  setObjectName("frmWait");
  SetCaption("Please Wait...");
  // CustomizeWindowHint drops the default title bar buttons, so the title shows without a close
  // box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowStaysOnTopHint);
  setCursor(Qt::WaitCursor);
  setFixedSize(312, 118);

  lMessage->setObjectName("lMessage");
  lMessage->setGeometry(0, 0, 312, 49);
  lMessage->setAlignment(Qt::AlignCenter);
  lMessage->setWordWrap(true);

  pb->setObjectName("pb");
  pb->setRange(0, 100);
  pb->setTextVisible(false);
  pb->setGeometry(16, 64, 281, 17);

  btnCancel->setObjectName("btnCancel");
  btnCancel->move(104, 89);
  SetDefaultButton(btnCancel);
  SetCancelButton(btnCancel);
  btnBgMode->setObjectName("btnBgMode");
  btnBgMode->setGeometry(192, 88, 105, btnBgMode->sizeHint().height());

  connect(btnCancel, &QPushButton::clicked, this, [this] { Guard([this] { btnCancelClick(); }); });
  connect(btnBgMode, &QPushButton::clicked, this, [this] { Guard([this] { btnBgModeClick(); }); });

  ShowTimer->SetInterval(500);
  ShowTimer->SetOnTimer([this] { ShowFormOnTimer(); });
}

// FormHide is called directly because the base destructors, which may hide the window, no longer
// reach this class's hideEvent.
TfrmWait::~TfrmWait() {
  ShowTimer->Stop();
  RestoreOnRestore();
  FormHide();
}

void TfrmWait::Show(const std::string& message) {
  SetMessage(message);
  FTerminated = false;
  SetActiveControl(btnCancel);
  // Saves the event once. In background mode the installed event is AppRestoreHandler, and saving
  // that as the old one would lose the program's own.
  if (TApplication* application = Application(); application && !FOnRestoreReplaced) {
    OldOnRestore = application->OnRestore();
    FOnRestoreReplaced = true;
  }
  IsShown = false;
  IsClosed = false;
  ShowTimer->Start();
}

void TfrmWait::SetMessage(const std::string& message) {
  lMessage->setText(QString::fromStdString(message));
}

int TfrmWait::Position() const { return pb->value(); }

void TfrmWait::SetPosition(int position) { pb->setValue(position); }

void TfrmWait::Close() {
  // Comes before Restore below, which could otherwise run AppRestoreHandler and arm the dialog
  // again.
  RestoreOnRestore();
  hide();
  if (TApplication* application = Application()) application->Restore();
  IsClosed = true;
  ShowTimer->Stop();
}

void TfrmWait::ShowFormOnTimer() {
  // The timer repeats, so stopping it makes this a single decision: at 50 the dialog shows, at 51
  // it stays hidden until another Show.
  ShowTimer->Stop();
  if (!IsClosed && pb->value() <= 50) show();
  TApplication::ProcessMessages();
}

void TfrmWait::showEvent(QShowEvent* event) {
  TForm::showEvent(event);
  FormShow();
}

void TfrmWait::hideEvent(QHideEvent* event) {
  FormHide();
  TForm::hideEvent(event);
}

void TfrmWait::FormShow() {
  ShowTimer->Stop();
  // Without this, a repeated show event would clear EWindowList and find no enabled window to put
  // back in it.
  if (IsShown) return;
  EActiveWindow = QApplication::activeWindow();
  EWindowList.clear();
  for (QWidget* window : QApplication::topLevelWidgets()) {
    // A window already disabled is left out, so FormHide does not enable what someone else had
    // disabled.
    if (window == this || !window->isVisible() || !window->isEnabled()) continue;
    window->setEnabled(false);
    EWindowList.emplace_back(window);
  }
  IsShown = true;
}

void TfrmWait::FormHide() {
  ShowTimer->Stop();
  if (!IsShown) return;
  for (const QPointer<QWidget>& window : EWindowList)
    if (window) window->setEnabled(true);
  EWindowList.clear();
  if (EActiveWindow) EActiveWindow->activateWindow();
  IsShown = false;
}

void TfrmWait::btnCancelClick() { FTerminated = true; }

void TfrmWait::btnBgModeClick() {
  if (TApplication* application = Application())
    application->SetOnRestore([this] { AppRestoreHandler(); });
  // Hiding runs FormHide, so the other windows are enabled before the application is minimised.
  hide();
  if (TApplication* application = Application()) application->Minimize();
  TApplication::ProcessMessages();
}

void TfrmWait::AppRestoreHandler() {
  if (TApplication* application = Application()) application->SetOnRestore(OldOnRestore);
  // Cleared before Show, so that Show saves the program's event afresh for the next round.
  FOnRestoreReplaced = false;
  Show(lMessage->text().toStdString());
  TApplication::ProcessMessages();
}

void TfrmWait::RestoreOnRestore() {
  if (!FOnRestoreReplaced) return;
  if (TApplication* application = Application()) application->SetOnRestore(OldOnRestore);
  FOnRestoreReplaced = false;
}

}  // namespace orv
