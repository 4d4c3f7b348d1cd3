/*
 * Questions are logged first and then matched against the front of a queue of prepared answers, so
 * the log also keeps a question that got no answer. Answers must therefore be queued in the order
 * the questions will come. Messages are logged without touching the queue. Wait dialogs write into
 * one list owned by the UI, which keeps the calls of several dialogs in the order they happened.
 */
#include "testing/ScriptedEngineUi.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace orv::testing {

// Records each call in its UI's list; never shown.
class TScriptedEngineUi::TWaitDialog : public TOrvWaitDialog {
public:
  TWaitDialog(TScriptedEngineUi& owner, int number, int abortAt)
      : FOwner(owner), FNumber(number), FAbortAt(abortAt) {}
  void Show(const std::string& message) override { Record(TWaitDialogCall::Show, message, 0); }
  void SetMessage(const std::string& message) override {
    Record(TWaitDialogCall::SetMessage, message, 0);
  }
  int Position() const override { return FPosition; }
  void SetPosition(int position) override {
    FPosition = position;
    // The flag latches: with an abort position of 40, positions 0, 15 and 30 leave it clear, 45
    // sets it, and a later lower position does not clear it.
    if (FAbortAt >= 0 && position >= FAbortAt) FTerminated = true;
    Record(TWaitDialogCall::SetPosition, {}, position);
  }
  bool Terminated() const override { return FTerminated; }
  void Close() override { Record(TWaitDialogCall::Close, {}, 0); }

private:
  void Record(TWaitDialogCall call, const std::string& text, int position) {
    FOwner.FWaitCalls.push_back({FNumber, call, text, position});
  }

  // A plain reference, so a dialog must not be used after its UI is gone.
  TScriptedEngineUi& FOwner;
  int FNumber;
  int FAbortAt;
  int FPosition = 0;
  bool FTerminated = false;
};

TScriptedEngineUi::~TScriptedEngineUi() {
  // A non-fatal check, since a destructor cannot leave the test early.
  EXPECT_TRUE(FScript.empty()) << FScript.size() << " scripted answers were not asked for";
}

void TScriptedEngineUi::AnswerPassword(const std::string& password) {
  FScript.push_back({TEngineUiCall::AskPassword, true, password});
}

void TScriptedEngineUi::CancelPassword() {
  FScript.push_back({TEngineUiCall::AskPassword, false, {}});
}

void TScriptedEngineUi::AnswerConfirm(bool yes) {
  FScript.push_back({TEngineUiCall::Confirm, yes, {}});
}

int TScriptedEngineUi::Count(TEngineUiCall call) const {
  return static_cast<int>(std::count_if(FCalls.begin(), FCalls.end(),
                                        [call](const auto& record) { return record.Call == call; }));
}

const TScriptedEngineUi::TAnswer* TScriptedEngineUi::Next(TEngineUiCall call) {
  // An answer of the wrong kind stays at the front, where it can still serve a later question or
  // be counted as left over. The failure text reads the last logged call, so callers must log
  // before they come here.
  if (FScript.empty() || FScript.front().Call != call) {
    ADD_FAILURE() << "the engine UI was asked a question the script does not answer: "
                  << FCalls.back().Text;
    return nullptr;
  }
  // Copied out because popping destroys the queue's element; the returned pointer stays good until
  // the next answer overwrites the copy.
  FCurrent = FScript.front();
  FScript.pop_front();
  return &FCurrent;
}

std::vector<int> TScriptedEngineUi::WaitPositions() const {
  std::vector<int> positions;
  for (const TWaitDialogRecord& record : FWaitCalls)
    if (record.Call == TWaitDialogCall::SetPosition) positions.push_back(record.Position);
  return positions;
}

std::unique_ptr<TOrvWaitDialog> TScriptedEngineUi::CreateWaitDialog() {
  return std::make_unique<TWaitDialog>(*this, ++FWaitDialogs, FAbortAt);
}

bool TScriptedEngineUi::AskPassword(const std::string& name, std::string& password) {
  FCalls.push_back({TEngineUiCall::AskPassword, name});
  const TAnswer* answer = Next(TEngineUiCall::AskPassword);
  // On a cancel or a missing answer the caller's password is left as it was.
  if (!answer || !answer->Ok) return false;
  password = answer->Password;
  return true;
}

bool TScriptedEngineUi::Confirm(const std::string& text) {
  FCalls.push_back({TEngineUiCall::Confirm, text});
  const TAnswer* answer = Next(TEngineUiCall::Confirm);
  return answer && answer->Ok;
}

void TScriptedEngineUi::ShowMessage(TOrvMessageType type, const std::string& text) {
  const TEngineUiCall call = type == omtInformation ? TEngineUiCall::Information
                             : type == omtWarning   ? TEngineUiCall::Warning
                                                    : TEngineUiCall::Error;
  FCalls.push_back({call, text});
}

}  // namespace orv::testing
