// TForm: a form of the program, a QDialog with the platform's habits. ShowModal centres it on
// the screen and runs it through RunModal, answering its ModalResult: a button given a modal
// result sets it and closes the form; Esc clicks the cancel button when there is one, the close
// box (and Esc without one) answers mrCancel. Tab order is the order the controls are made in;
// disabling a panel disables what it holds. A form's creation handler runs through Guard, so its
// exception is shown and the form still opens.
//
// While the program's data can only be read (SetFormsReadOnly), every form disables its editing
// commands when it shows, and keeps them disabled whatever it does later: the buttons whose names
// (after "btn") begin with a word that adds, changes, saves, deletes or records data
// (IsEditingCommand). Data-bound grids and navigators follow their datasets, which a database
// that reads only makes read-only already.
#pragma once

#include <QDialog>
#include <string>

#include "platform/ui/DialogService.h"

class QPushButton;

namespace orv {

// Whether forms disable their editing commands when they show; false until set.
void SetFormsReadOnly(bool readOnly);
bool FormsReadOnly();
// Whether a control of that name is an editing command ("btnSalva", "BtnModifica", ...).
bool IsEditingCommand(const std::string& objectName);

class TForm : public QDialog {
public:
  explicit TForm(QWidget* parent = nullptr);

  std::string Caption() const;
  void SetCaption(const std::string& caption);
  // The size of the area inside the frame.
  void SetClientSize(int width, int height) { resize(width, height); }

  // Centres the form, runs it modally and answers the modal result (mrCancel when closed
  // without one).
  TModalResult ShowModal();
  TModalResult ModalResult() const { return FModalResult; }
  // A result other than mrNone ends a modal run with it.
  void SetModalResult(TModalResult result);

  QWidget* ActiveControl() const { return focusWidget(); }
  // The control that has the focus when the form shows.
  void SetActiveControl(QWidget* control);
  // Enter clicks the default button; Esc clicks the cancel button.
  void SetDefaultButton(QPushButton* button);
  void SetCancelButton(QPushButton* button) { FCancelButton = button; }
  // Clicking `button` sets the form's modal result to `result`.
  void SetButtonModalResult(QPushButton* button, TModalResult result);

  // Centres the form on the screen it is on.
  void CenterOnScreen();

protected:
  // The close box (and Esc without a cancel button): mrCancel.
  void reject() override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  TModalResult FModalResult = mrNone;
  QPushButton* FCancelButton = nullptr;
  QWidget* FActiveControl = nullptr;
  bool FEditingLocked = false;  // the editing commands were disabled for a read-only start
};

}  // namespace orv
