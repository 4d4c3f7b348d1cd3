/*
 * Sends every question to the service in force, which is the installed one or else a Qt one built
 * on first use. Button sets are bit masks, so the order in which a caller lists them is lost and
 * InOrder supplies the fixed one. The remaining functions map types and buttons to captions, texts
 * and results, and the Ask helpers fix the buttons and default of common questions.
 */
#include "platform/ui/DialogService.h"

#include <utility>

#include "platform/ui/QtDialogService.h"

namespace orv {

TMsgDlgButtons::TMsgDlgButtons(std::initializer_list<TMsgDlgBtn> buttons) {
  // Each button sets the bit of its enum value: {mbNo, mbYes} gives 2 | 1 = 3, the same as {mbYes,
  // mbNo}.
  for (TMsgDlgBtn button : buttons) FBits |= static_cast<uint8_t>(1u << button);
}

std::vector<TMsgDlgBtn> TMsgDlgButtons::InOrder() const {
  std::vector<TMsgDlgBtn> buttons;
  for (TMsgDlgBtn button : {mbYes, mbNo, mbOK, mbCancel})
    if (Contains(button)) buttons.push_back(button);
  return buttons;
}

TModalResult TDialogService::MessageDlg(const std::string& text, TMsgDlgType type,
                                        TMsgDlgButtons buttons) {
  // The set must not be empty, since front() needs an element. {mbNo, mbYes} defaults to Yes.
  return MessageDlg(text, type, buttons, buttons.InOrder().front());
}

namespace {

// Returns a reference so that SetDialogService can swap the pointer in place.
TDialogService*& InstalledService() {
  static TDialogService* service = nullptr;
  return service;
}

}  // namespace

TDialogService& DialogService() {
  static TQtDialogService qt;
  TDialogService* service = InstalledService();
  return service ? *service : qt;
}

TDialogService* SetDialogService(TDialogService* service) {
  return std::exchange(InstalledService(), service);
}

std::string MessageCaption(TMsgDlgType type) {
  switch (type) {
    case mtConfirmation: return "Conferma";
    case mtWarning: return "Attenzione";
    case mtError: return "Errore";
    case mtInformation: break;
  }
  return "Informazione";
}

std::string ButtonText(TMsgDlgBtn button) {
  switch (button) {
    case mbYes: return "Sì";
    case mbNo: return "No";
    case mbOK: return "OK";
    case mbCancel: break;
  }
  return "Annulla";
}

TModalResult ButtonResult(TMsgDlgBtn button) {
  switch (button) {
    case mbYes: return mrYes;
    case mbNo: return mrNo;
    case mbOK: return mrOK;
    case mbCancel: break;
  }
  return mrCancel;
}

// {mbYes, mbNo} gives mrNo; Yes alone gives mrCancel, though no such button is shown.
TModalResult EscapeResult(TMsgDlgButtons buttons) {
  if (buttons.Contains(mbCancel)) return mrCancel;
  if (buttons.Contains(mbNo)) return mrNo;
  if (buttons.Contains(mbOK)) return mrOK;
  return mrCancel;
}

bool AskDefaultNo(const std::string& question) {
  // Any answer but Yes, Esc included, counts as no.
  return DialogService().MessageDlg(question, mtConfirmation, {mbYes, mbNo}, mbNo) == mrYes;
}

bool ConfirmDelete(const std::string& question) { return AskDefaultNo(question); }

TModalResult AskSaveChanges(const std::string& question) {
  return DialogService().MessageDlg(question, mtConfirmation, {mbYes, mbNo, mbCancel}, mbYes);
}

}  // namespace orv
