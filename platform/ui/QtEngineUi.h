// The engine's window needs on Qt: the wait dialog (TfrmWait), the password dialog
// (TOrvPassDialog), and the repair question and messages through the dialog service. The engine's
// texts stay English.
#pragma once

#include "engine/components/OrvEngineUi.h"

namespace orv {

class TQtEngineUi : public TOrvEngineUi {
public:
  std::unique_ptr<TOrvWaitDialog> CreateWaitDialog() override;
  bool AskPassword(const std::string& name, std::string& password) override;
  bool Confirm(const std::string& text) override;
  void ShowMessage(TOrvMessageType type, const std::string& text) override;
  void ProcessMessages() override;
};

// Installs the Qt interface for the rest of the program's life; the program calls it at
// start-up.
void InstallEngineUi();

}  // namespace orv
