/*
 * Plays queued answers back first in, first out. Each box is recorded before its answer is looked
 * up, so one that fails the test still appears in the records. The dialog methods share a single
 * lookup, which matches the kind of the front answer and hands out a pointer to one reused member.
 */
#include "testing/ui/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include "platform/ui/QtDialogService.h"

namespace orv::testing {

TScriptedDialogs::TScriptedDialogs() = default;

TScriptedDialogs::~TScriptedDialogs() {
  for (const TAnswer& answer : FAnswers)
    ADD_FAILURE() << "a scripted " << answer.Kind << " answer was never asked for";
}

void TScriptedDialogs::Answer(TModalResult result) {
  FAnswers.push_back({"MessageDlg", result, false, {}});
}

void TScriptedDialogs::AnswerInput(const std::string& value) {
  FAnswers.push_back({"InputQuery", mrOK, true, value});
}

void TScriptedDialogs::CancelInput() { FAnswers.push_back({"InputQuery", mrCancel, false, {}}); }

void TScriptedDialogs::AnswerFile(const std::string& path) {
  // Open and save dialogs share this kind, so the answer serves whichever comes first. Both read
  // only the value, where an empty path already means Cancel.
  FAnswers.push_back({"FileName", path.empty() ? mrCancel : mrOK, !path.empty(), path});
}

std::vector<std::string> TScriptedDialogs::Texts() const {
  std::vector<std::string> texts;
  for (const TDialogRecord& record : FRecords) texts.push_back(record.Text);
  return texts;
}

const TScriptedDialogs::TAnswer* TScriptedDialogs::Next(const std::string& kind,
                                                        const std::string& text) {
  if (FAnswers.empty()) {
    ADD_FAILURE() << "unscripted " << kind << ": \"" << text << "\"";
    return nullptr;
  }
  // The mismatched answer stays at the front: a later box of its kind can still take it, otherwise
  // the destructor reports it as well.
  if (FAnswers.front().Kind != kind) {
    ADD_FAILURE() << kind << " \"" << text << "\" met a scripted " << FAnswers.front().Kind
                  << " answer";
    return nullptr;
  }
  // Copied out because pop_front destroys the element. The pointer answered stays good until the
  // next successful lookup overwrites the member, so callers use it at once.
  FCurrent = FAnswers.front();
  FAnswers.pop_front();
  return &FCurrent;
}

void TScriptedDialogs::ShowMessage(const std::string& text) {
  FRecords.push_back({"ShowMessage", ApplicationTitle(), text, {mbOK}, {}, {}, mbOK, {}});
}

TModalResult TScriptedDialogs::MessageDlg(const std::string& text, TMsgDlgType type,
                                          TMsgDlgButtons buttons, TMsgDlgBtn defaultButton) {
  FRecords.push_back(
      {"MessageDlg", MessageCaption(type), text, buttons.InOrder(), {}, {}, defaultButton, {}});
  // Returns before the lookup, so a plain OK box leaves the queue as it was.
  if (buttons == TMsgDlgButtons{mbOK}) return mrOK;
  const TAnswer* answer = Next("MessageDlg", text);
  return answer ? answer->Result : EscapeResult(buttons);
}

bool TScriptedDialogs::InputQuery(const std::string& caption, const std::string& prompt,
                                  std::string& value) {
  FRecords.push_back({"InputQuery", caption, prompt, {mbOK, mbCancel}, {}, {}, mbOK, {}});
  const TAnswer* answer = Next("InputQuery", prompt);
  // On Cancel or a missing answer the caller's value is left untouched.
  if (!answer || !answer->Ok) return false;
  value = answer->Value;
  return true;
}

std::string TScriptedDialogs::OpenFileName(const std::string& title, const std::string& filter,
                                           const std::string& folder) {
  FRecords.push_back({"OpenFileName", title, filter, {mbOK, mbCancel}, {}, {}, mbOK, folder});
  const TAnswer* answer = Next("FileName", filter);
  return answer ? answer->Value : std::string();
}

std::string TScriptedDialogs::SaveFileName(const std::string& filter, const std::string& defaultExt,
                                           const std::string& proposedName,
                                           const std::string& folder) {
  FRecords.push_back(
      {"SaveFileName", "", filter, {mbOK, mbCancel}, defaultExt, proposedName, mbOK, folder});
  // A failure message quotes the proposed name here, while the record's text holds the filter.
  const TAnswer* answer = Next("FileName", proposedName);
  return answer ? answer->Value : std::string();
}

}  // namespace orv::testing
