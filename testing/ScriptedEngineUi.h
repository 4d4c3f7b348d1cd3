// An engine UI for tests, installed for its life: it records every password request, question and
// message with its exact text, and answers the password requests and questions from a script. A
// request that the script does not answer, or answers with another kind, fails the test and gets
// the safe answer (Cancel, No); answers left over at the end fail the test too.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "engine/components/OrvEngineUi.h"

namespace orv::testing {

enum class TEngineUiCall { AskPassword, Confirm, Information, Warning, Error };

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

  const std::vector<TEngineUiRecord>& Calls() const { return FCalls; }
  // How many of the calls were of the kind.
  int Count(TEngineUiCall call) const;

  std::unique_ptr<TOrvWaitDialog> CreateWaitDialog() override;
  bool AskPassword(const std::string& name, std::string& password) override;
  bool Confirm(const std::string& text) override;
  void ShowMessage(TOrvMessageType type, const std::string& text) override;
  void ProcessMessages() override {}

private:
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
  TOrvHeadlessEngineUi FHeadless;
  TOrvScopedEngineUi FInstall{*this};
};

}  // namespace orv::testing
