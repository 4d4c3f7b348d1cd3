// The one road to the user's message boxes, questions, input boxes and file dialogs. Forms call
// DialogService() and never build a box themselves, so tests script the answers and read what
// was asked (testing/ui/ScriptedDialogs.h). Texts are UTF-8; the buttons' texts and the captions
// are Italian and set here, not taken from translation files.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "platform/os/ScopedInstall.h"

namespace orv {

enum TMsgDlgType : uint8_t { mtWarning, mtError, mtInformation, mtConfirmation };
enum TMsgDlgBtn : uint8_t { mbYes, mbNo, mbOK, mbCancel };

// A set of buttons; they show in the order Yes, No, OK, Cancel whatever the order given.
class TMsgDlgButtons {
public:
  TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons);
  bool Contains(TMsgDlgBtn button) const { return (FBits & (1u << button)) != 0; }
  std::vector<TMsgDlgBtn> InOrder() const;
  bool operator==(const TMsgDlgButtons&) const = default;

private:
  uint8_t FBits = 0;
};

enum TModalResult : int {
  mrNone = 0, mrOK = 1, mrCancel = 2, mrAbort = 3, mrRetry = 4, mrIgnore = 5, mrYes = 6, mrNo = 7,
};

class TDialogService {
public:
  virtual ~TDialogService() = default;
  // The text under the application's title, with the OK button.
  virtual void ShowMessage(const std::string& text) = 0;
  // The text under the caption of its type, with `buttons`; `defaultButton`, one of them, has
  // the focus and answers Enter. Esc and the close box answer EscapeResult(buttons).
  virtual TModalResult MessageDlg(const std::string& text, TMsgDlgType type,
                                  TMsgDlgButtons buttons, TMsgDlgBtn defaultButton) = 0;
  // The same with the first of `buttons` as the default.
  TModalResult MessageDlg(const std::string& text, TMsgDlgType type, TMsgDlgButtons buttons);
  // An input box holding `value`; True with the typed text in `value` on OK, False (and `value`
  // unchanged) on Cancel.
  virtual bool InputQuery(const std::string& caption, const std::string& prompt,
                          std::string& value) = 0;
  // Filters are pairs "text|mask" joined by "|" ("File PDF (*.pdf)|*.pdf"). The dialogs open in
  // `folder`, where the program files that kind of document; "" opens the program's folder. The
  // chosen path, or "" when the user cancels.
  virtual std::string OpenFileName(const std::string& title, const std::string& filter,
                                   const std::string& folder) = 0;
  virtual std::string SaveFileName(const std::string& filter, const std::string& defaultExt,
                                   const std::string& proposedName, const std::string& folder) = 0;
};

// The service in force: the installed one, else the Qt one.
TDialogService& DialogService();
// Installs `service` (nullptr: the Qt one) and answers the one it replaces; the caller keeps
// ownership.
TDialogService* SetDialogService(TDialogService* service);

using TScopedDialogService = TScopedInstall<TDialogService, SetDialogService>;

// "Conferma", "Attenzione", "Errore", "Informazione".
std::string MessageCaption(TMsgDlgType type);
// "Sì", "No", "OK", "Annulla".
std::string ButtonText(TMsgDlgBtn button);
TModalResult ButtonResult(TMsgDlgBtn button);
// The answer of Esc and the close box, which is also the safe answer: Cancel where Cancel is
// offered (it changes nothing, where No may still drop something), else No, else OK.
TModalResult EscapeResult(TMsgDlgButtons buttons);

// A question with Yes and No and No the default, so Enter changes nothing; true for Yes.
bool AskDefaultNo(const std::string& question);
// A deletion's question, asked as AskDefaultNo, so Enter deletes nothing.
bool ConfirmDelete(const std::string& question);
// The question of a form closed while it holds edits not saved: "Salvare le modifiche?" (or the
// form's own wording of it) with Yes (the default), No and Cancel.
inline constexpr const char* kSaveChangesQuestion = "Salvare le modifiche?";
TModalResult AskSaveChanges(const std::string& question = kSaveChangesQuestion);

}  // namespace orv
