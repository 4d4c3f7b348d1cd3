// An engine UI for tests, installed for its life: it records every password request, question and
// message with its exact text, and answers the password requests and questions from a script. A
// request that the script does not answer, or answers with another kind, fails the test and gets
// the safe answer (Cancel, No); answers left over at the end fail the test too. Its wait dialogs
// record what they were told (texts, positions, the close) and press Abort once a chosen position
// is reached.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/components/OrvEngineUi.h"

namespace orv::testing {

enum class TEngineUiCall { AskPassword, Confirm, Information, Warning, Error };

enum class TWaitDialogCall { Show, SetMessage, SetPosition, Close };

// One call of a wait dialog: Dialog numbers the dialogs from 1 in the order they were made.
struct TWaitDialogRecord {
  int Dialog;
  TWaitDialogCall Call;
  std::string Text;  // of Show and SetMessage
  int Position;      // of SetPosition
  friend bool operator==(const TWaitDialogRecord&, const TWaitDialogRecord&) = default;
};

struct TEngineUiRecord {
  TEngineUiCall Call;
  std::string Text;  // the question or message; the name given to a password request
  friend bool operator==(const TEngineUiRecord&, const TEngineUiRecord&) = default;
};

class TScriptedEngineUi : public TOrvEngineUi {
public:
  TScriptedEngineUi() = default;
  ~TScriptedEngineUi() override;

  // The next password request is answered OK with the text.
  void AnswerPassword(const std::string& password);
  // The next password request is cancelled.
  void CancelPassword();
  // The next question is answered Yes or No.
  void AnswerConfirm(bool yes);

  // Every wait dialog made from now on is aborted (Terminated) once it is set to a position of
  // at least `position`; a negative one never (the default).
  void AbortWaitAt(int position) { FAbortAt = position; }

  const std::vector<TEngineUiRecord>& Calls() const { return FCalls; }
  const std::vector<TWaitDialogRecord>& WaitCalls() const { return FWaitCalls; }
  // The positions the wait dialogs were set to, in order.
  std::vector<int> WaitPositions() const;
  // How many of the calls were of the kind.
  int Count(TEngineUiCall call) const;

  std::unique_ptr<TOrvWaitDialog> CreateWaitDialog() override;
  bool AskPassword(const std::string& name, std::string& password) override;
  bool Confirm(const std::string& text) override;
  void ShowMessage(TOrvMessageType type, const std::string& text) override;
  void ProcessMessages() override {}

private:
  class TWaitDialog;
  struct TAnswer {
    TEngineUiCall Call;
    bool Ok;
    std::string Password;
  };
  // The next answer when it is of the kind; nullptr (and a failure) otherwise.
  const TAnswer* Next(TEngineUiCall call);

  std::deque<TAnswer> FScript;
  TAnswer FCurrent{};
  std::vector<TEngineUiRecord> FCalls;
  std::vector<TWaitDialogRecord> FWaitCalls;
  int FWaitDialogs = 0;
  int FAbortAt = -1;
  TOrvScopedEngineUi FInstall{*this};
};

}  // namespace orv::testing
