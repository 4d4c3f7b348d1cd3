// TForm: a form of the program, a QDialog with the platform's habits. ShowModal centres it on
// the screen and runs it through RunModal, answering its ModalResult: a button given a modal
// result sets it and closes the form; Esc clicks the cancel button when there is one, the close
// box (and Esc without one) answers mrCancel. Tab order is the order the controls are made in;
// disabling a panel disables what it holds. A form's creation handler runs through Guard, so its
// exception is shown and the form still opens. A form larger than the room its screen has (the
// screen less its task bars and a window's frame) opens at that room: a form laid out by a layout
// that can shrink that far simply shrinks; any other puts its controls in a scroll area, which
// shows the control that takes the focus.
//
// While the program's data can only be read (SetFormsReadOnly), every form disables its editing
// commands when it shows, and keeps them disabled whatever it does later: the buttons whose names
// (after "btn") begin with a word that adds, changes, saves, deletes or records data
// (IsEditingCommand). Data-bound grids and navigators follow their datasets, which a database
// that reads only makes read-only already.
//
// A form that holds edits the user has not saved (HasUnsavedChanges) asks "Salvare le modifiche?"
// before Esc, its "Chiudi" (close()) or the close box closes it: Yes saves them and closes (a save
// that a check refuses keeps the form open), No drops them and closes, Cancel keeps the form open
// as it was. When the form goes, its controls are silenced first: what Qt does to them while it
// destroys them (a combo's model emptied, a grid's current cell lost) reaches none of the form's
// handlers, whose form is already gone.
#pragma once

#include <QDialog>
#include <string>

#include "platform/ui/DialogService.h"

class QPushButton;
class QScrollArea;

namespace orv {

// Whether forms disable their editing commands when they show; false until set.
void SetFormsReadOnly(bool readOnly);
bool FormsReadOnly();
// Whether a control of that name is an editing command ("btnSalva", "BtnModifica", ...).
bool IsEditingCommand(const std::string& objectName);

class TForm : public QDialog {
public:
  explicit TForm(QWidget* parent = nullptr);
  ~TForm() override;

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
  // The scroll area holding the controls of a form too large for its screen; null while none.
  QScrollArea* ScrollArea() const { return FScrollArea; }

  void setVisible(bool visible) override;

  // Whether the form may close now: true without unsaved changes, else as the user answers the
  // question above (after saving or dropping the changes).
  bool CloseQuery();

protected:
  // Whether the form holds edits the user has not saved. None by default.
  virtual bool HasUnsavedChanges() const { return false; }
  // Saves them; false when a check or an error stopped the save (its message already shown).
  virtual bool SaveChanges() { return true; }
  // Drops them, so the form shows what is stored.
  virtual void DiscardChanges() {}
  // The question asked about them; a form that holds edits of one of several records names it.
  virtual std::string SaveChangesQuestion() const { return kSaveChangesQuestion; }

  // The close box (and Esc without a cancel button): mrCancel, once CloseQuery allows it.
  void reject() override;
  // close() on a form not shown asks CloseQuery here; a shown one asks in reject().
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

private:
  // Brings a form larger than its screen's room within it; true when the size changed.
  bool FitToScreen();

  TModalResult FModalResult = mrNone;
  QPushButton* FCancelButton = nullptr;
  QWidget* FActiveControl = nullptr;
  bool FEditingLocked = false;  // the editing commands were disabled for a read-only start
  QScrollArea* FScrollArea = nullptr;
};

}  // namespace orv
