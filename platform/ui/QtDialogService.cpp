/*
 * Turns calls with plain strings into Qt dialogs and their outcome back into plain values. A call
 * has its factory build the dialog, runs it with RunModal and then reads the answer from the
 * dialog object, which the unique_ptr keeps alive until the answer is copied out. For message
 * boxes the factory stores each button's answer on the button and BoxResult reads it back, so both
 * have to be given the same button set.
 */
#include "platform/ui/QtDialogService.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include "platform/os/ProgramFolder.h"
#include "platform/ui/Application.h"
#include "platform/ui/ModalRunner.h"

namespace orv {

namespace {

// CreateMessageBox writes this property and BoxResult reads it; the name must agree, because
// reading an unknown property gives an invalid QVariant and no error.
const char* const kModalResult = "modalResult";

// Without a default case a compiler that checks switches can point at a newly added type; until it
// is handled, such a type shows the information icon.
QMessageBox::Icon IconOf(TMsgDlgType type) {
  switch (type) {
    case mtWarning: return QMessageBox::Warning;
    case mtError: return QMessageBox::Critical;
    case mtConfirmation: return QMessageBox::Question;
    case mtInformation: break;
  }
  return QMessageBox::Information;
}

// The role lets Qt place the button where the platform expects it. The answer does not depend on
// it: BoxResult goes by the property on the button.
QMessageBox::ButtonRole RoleOf(TMsgDlgBtn button) {
  switch (button) {
    case mbYes: return QMessageBox::YesRole;
    case mbNo: return QMessageBox::NoRole;
    case mbOK: return QMessageBox::AcceptRole;
    case mbCancel: break;
  }
  return QMessageBox::RejectRole;
}

QString StartFolder(const std::string& folder) {
  return QString::fromStdString(folder.empty() ? ProgramFolder() : folder);
}

// An empty string stands for a cancelled dialog. Both file modes used here pick a single file, so
// the first entry is the whole choice.
std::string ChosenFile(QFileDialog& dialog) {
  if (RunModal(dialog) != QDialog::Accepted) return {};
  const QStringList files = dialog.selectedFiles();
  return files.isEmpty() ? std::string() : files.first().toStdString();
}

}  // namespace

std::string ApplicationTitle() {
  const TApplication* application = Application();
  return application ? application->Title() : std::string();
}

void TQtDialogService::ShowMessage(const std::string& text) {
  auto box = CreateMessageBox(ApplicationTitle(), text, mtInformation, {mbOK}, mbOK);
  // The factory has just set the icon for mtInformation, a type passed only because it asks for
  // one; a plain message shows none.
  box->setIcon(QMessageBox::NoIcon);
  RunModal(*box);
}

TModalResult TQtDialogService::MessageDlg(const std::string& text, TMsgDlgType type,
                                          TMsgDlgButtons buttons, TMsgDlgBtn defaultButton) {
  auto box = CreateMessageBox(MessageCaption(type), text, type, buttons, defaultButton);
  RunModal(*box);
  return BoxResult(*box, buttons);
}

// `value` is the text first shown as well as the result. Cancelling leaves it untouched, while
// accepting an empty text returns true and empties it.
bool TQtDialogService::InputQuery(const std::string& caption, const std::string& prompt,
                                  std::string& value) {
  auto dialog = CreateInputDialog(caption, prompt, value);
  if (RunModal(*dialog) != QDialog::Accepted) return false;
  value = dialog->textValue().toStdString();
  return true;
}

std::string TQtDialogService::OpenFileName(const std::string& title, const std::string& filter,
                                           const std::string& folder) {
  auto dialog = CreateOpenDialog(title, filter, folder);
  return ChosenFile(*dialog);
}

std::string TQtDialogService::SaveFileName(const std::string& filter,
                                           const std::string& defaultExt,
                                           const std::string& proposedName,
                                           const std::string& folder) {
  auto dialog = CreateSaveDialog(filter, defaultExt, proposedName, folder);
  return ChosenFile(*dialog);
}

std::unique_ptr<QMessageBox> TQtDialogService::CreateMessageBox(const std::string& caption,
                                                                const std::string& text,
                                                                TMsgDlgType type,
                                                                TMsgDlgButtons buttons,
                                                                TMsgDlgBtn defaultButton) {
  // The parent is the window active at this moment, or null when the program has none. Deleting
  // the box through the unique_ptr also takes it off its parent's list of children, so it is not
  // deleted twice.
  auto box = std::make_unique<QMessageBox>(QApplication::activeWindow());
  box->setWindowTitle(QString::fromStdString(caption));
  box->setText(QString::fromStdString(text));
  box->setIcon(IconOf(type));
  const TModalResult escape = EscapeResult(buttons);
  for (TMsgDlgBtn button : buttons.InOrder()) {
    // A button added by its text has no standard-button value to tell it by, hence the property.
    // The box owns the button.
    QPushButton* pushButton =
        box->addButton(QString::fromStdString(ButtonText(button)), RoleOf(button));
    pushButton->setProperty(kModalResult, static_cast<int>(ButtonResult(button)));
    if (button == defaultButton) box->setDefaultButton(pushButton);
    // EscapeResult names a result and not a button, so the button is found by comparing results.
    if (ButtonResult(button) == escape) box->setEscapeButton(pushButton);
  }
  return box;
}

TModalResult TQtDialogService::BoxResult(const QMessageBox& box, TMsgDlgButtons buttons) {
  const QAbstractButton* clicked = box.clickedButton();
  // isValid tells a missing property from a stored 0, since toInt gives 0 for both.
  if (clicked && clicked->property(kModalResult).isValid())
    return static_cast<TModalResult>(clicked->property(kModalResult).toInt());
  return EscapeResult(buttons);
}

std::unique_ptr<QInputDialog> TQtDialogService::CreateInputDialog(const std::string& caption,
                                                                  const std::string& prompt,
                                                                  const std::string& value) {
  auto dialog = std::make_unique<QInputDialog>(QApplication::activeWindow());
  dialog->setInputMode(QInputDialog::TextInput);
  dialog->setWindowTitle(QString::fromStdString(caption));
  dialog->setLabelText(QString::fromStdString(prompt));
  dialog->setTextValue(QString::fromStdString(value));
  // Both labels come from ButtonText, so they read the same as in the message boxes.
  dialog->setOkButtonText(QString::fromStdString(ButtonText(mbOK)));
  dialog->setCancelButtonText(QString::fromStdString(ButtonText(mbCancel)));
  return dialog;
}

std::unique_ptr<QFileDialog> TQtDialogService::CreateOpenDialog(const std::string& title,
                                                                const std::string& filter,
                                                                const std::string& folder) {
  auto dialog = std::make_unique<QFileDialog>(QApplication::activeWindow(),
                                               QString::fromStdString(title), StartFolder(folder));
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilters(QtNameFilters(filter));
  return dialog;
}

std::unique_ptr<QFileDialog> TQtDialogService::CreateSaveDialog(const std::string& filter,
                                                                const std::string& defaultExt,
                                                                const std::string& proposedName,
                                                                const std::string& folder) {
  // With an empty title Qt words the title itself, according to the accept mode.
  auto dialog =
      std::make_unique<QFileDialog>(QApplication::activeWindow(), QString(), StartFolder(folder));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  // AnyFile also accepts a name that does not exist yet, which a save needs.
  dialog->setFileMode(QFileDialog::AnyFile);
  dialog->setNameFilters(QtNameFilters(filter));
  // Qt adds this suffix only to a name typed without one: with "rtf", "lettera" becomes
  // "lettera.rtf".
  dialog->setDefaultSuffix(QString::fromStdString(defaultExt));
  dialog->selectFile(QString::fromStdString(proposedName));
  return dialog;
}

QStringList QtNameFilters(const std::string& filter) {
  const QStringList parts = QString::fromStdString(filter).split('|');
  QStringList filters;
  // Takes the parts in pairs and drops an odd last one: "Testo|*.txt|Altro" gives one filter. An
  // empty filter splits into a single empty part and gives none.
  for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
    const QString text = parts[i].trimmed();
    // "*.jpg;*.png" becomes "*.jpg *.png"; a stray semicolon leaves no empty mask behind.
    const QString masks = parts[i + 1].split(';', Qt::SkipEmptyParts).join(' ');
    const QString suffix = "(" + masks + ")";
    // "Testo|*.rtf" becomes "Testo (*.rtf)", while "Testo (*.rtf)|*.rtf" does not get its masks
    // twice.
    filters << (text.endsWith(suffix) ? text : text + " " + suffix);
  }
  return filters;
}

}  // namespace orv
