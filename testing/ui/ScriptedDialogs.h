// TScriptedDialogs: the dialog service of a test. It is the service in force for its life (and
// gives back the one it replaced), records every box as {kind, caption, text, buttons, default button} and
// answers questions from a queue the test fills. A question with no answer queued fails the test
// and gets the safe answer (No, Cancel, false, no file); answers left unused when it goes fail the
// test too. A box with the OK button alone is no question and takes no answer.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/ui/DialogService.h"

namespace orv::testing {

struct TDialogRecord {
  std::string Kind;  // "ShowMessage", "MessageDlg", "InputQuery", "OpenFileName", "SaveFileName"
  std::string Caption;  // the file dialogs: the title ("" for a save)
  std::string Text;     // InputQuery: the prompt; the file dialogs: the filter
  std::vector<TMsgDlgBtn> Buttons;
  std::string DefaultExt;    // the save dialog: the extension added to a bare name
  std::string ProposedName;  // the save dialog: the file it proposes
  TMsgDlgBtn Default = mbOK;  // the button Enter answers
  std::string Folder;        // the file dialogs: the folder they open in
};

class TScriptedDialogs : public TDialogService {
public:
  TScriptedDialogs();
  ~TScriptedDialogs() override;
  TScriptedDialogs(const TScriptedDialogs&) = delete;
  TScriptedDialogs& operator=(const TScriptedDialogs&) = delete;

  // The answer of the next MessageDlg question.
  void Answer(TModalResult result);
  // The next InputQuery: OK with `value`, or Cancel.
  void AnswerInput(const std::string& value);
  void CancelInput();
  // The next file dialog: the chosen path, "" for Cancel.
  void AnswerFile(const std::string& path);

  const std::vector<TDialogRecord>& Records() const { return FRecords; }
  // The texts of the boxes shown, in order.
  std::vector<std::string> Texts() const;

  using TDialogService::MessageDlg;

  void ShowMessage(const std::string& text) override;
  TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons,
                          TMsgDlgBtn defaultButton) override;
  bool InputQuery(const std::string& caption, const std::string& prompt,
                  std::string& value) override;
  std::string OpenFileName(const std::string& title, const std::string& filter,
                           const std::string& folder) override;
  std::string SaveFileName(const std::string& filter, const std::string& defaultExt,
                           const std::string& proposedName, const std::string& folder) override;

private:
  struct TAnswer {
    std::string Kind;
    TModalResult Result = mrNone;
    bool Ok = false;
    std::string Value;
  };
  // The next answer if it is of `kind`; else the failure is reported and nullptr answered.
  const TAnswer* Next(const std::string& kind, const std::string& text);

  std::vector<TDialogRecord> FRecords;
  std::deque<TAnswer> FAnswers;
  TAnswer FCurrent;
  TScopedDialogService FInstalled{*this};
};

}  // namespace orv::testing
