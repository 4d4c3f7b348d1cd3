/*
 * Answers the engine's requests for windows with the program's own dialogs, translating message
 * types and answers between the two; InstallEngineUi hands the engine the object that does so.
 */
#include "platform/ui/QtEngineUi.h"

#include "platform/ui/Application.h"
#include "platform/ui/DialogService.h"
#include "platform/ui/PassDialog.h"
#include "platform/ui/WaitDialog.h"

namespace orv {

std::unique_ptr<TOrvWaitDialog> TQtEngineUi::CreateWaitDialog() {
  return std::make_unique<TfrmWait>();
}

bool TQtEngineUi::AskPassword(const std::string& name, std::string& password) {
  return ShowPasswordDialog(name, password);
}

bool TQtEngineUi::Confirm(const std::string& text) {
  // Only mrYes confirms; any other answer counts as no.
  return DialogService().MessageDlg(text, mtConfirmation, {mbYes, mbNo}) == mrYes;
}

void TQtEngineUi::ShowMessage(TOrvMessageType type, const std::string& text) {
  const TMsgDlgType dialogType = type == omtError     ? mtError
                                 : type == omtWarning ? mtWarning
                                                      : mtInformation;
  DialogService().MessageDlg(text, dialogType, {mbOK});
}

void TQtEngineUi::ProcessMessages() { TApplication::ProcessMessages(); }

void InstallEngineUi() {
  // Static, so that the pointer stays good after the return.
  static TQtEngineUi ui;
  SetEngineUi(&ui);
}

}  // namespace orv
