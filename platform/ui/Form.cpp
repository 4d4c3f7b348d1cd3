#include "platform/ui/Form.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>
#include <string_view>

#include "platform/ui/Application.h"
#include "platform/ui/ModalRunner.h"

namespace orv {

namespace {

bool formsReadOnly = false;

// The words that begin an editing command's name after its "btn".
constexpr std::string_view kEditingWords[] = {
    "Nuovo", "Nuova", "Modifica", "Salva", "Elimina", "Registra", "Genera", "Elabora",
    "Aggiungi", "Acquisisci", "Pagato", "NonPagato", "Eseguito", "Riapri", "Prepara"};

// Keeps a control disabled: a form that enables it again (after a row is chosen, say) finds it
// disabled at once.
class TKeepDisabled : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::EnabledChange) {
      auto* control = static_cast<QWidget*>(watched);
      if (control->isEnabled()) control->setEnabled(false);
    }
    return false;
  }
};

}  // namespace

void SetFormsReadOnly(bool readOnly) { formsReadOnly = readOnly; }

bool FormsReadOnly() { return formsReadOnly; }

bool IsEditingCommand(const std::string& objectName) {
  const std::string_view name = objectName;
  if (!name.starts_with("btn") && !name.starts_with("Btn")) return false;
  const std::string_view command = name.substr(3);
  for (const std::string_view word : kEditingWords)
    if (command.starts_with(word)) return true;
  return false;
}

TForm::TForm(QWidget* parent) : QDialog(parent) {}

std::string TForm::Caption() const { return windowTitle().toStdString(); }

void TForm::SetCaption(const std::string& caption) {
  setWindowTitle(QString::fromStdString(caption));
}

TModalResult TForm::ShowModal() {
  FModalResult = mrNone;
  CenterOnScreen();
  const int code = RunModal(*this);
  if (FModalResult == mrNone) FModalResult = code > 0 ? static_cast<TModalResult>(code) : mrCancel;
  return FModalResult;
}

void TForm::SetModalResult(TModalResult result) {
  FModalResult = result;
  if (result != mrNone) done(result);
}

void TForm::SetActiveControl(QWidget* control) {
  FActiveControl = control;
  if (control && isVisible()) control->setFocus();
}

void TForm::SetDefaultButton(QPushButton* button) {
  button->setDefault(true);
  button->setAutoDefault(true);
}

void TForm::SetButtonModalResult(QPushButton* button, TModalResult result) {
  connect(button, &QPushButton::clicked, this, [this, result] { SetModalResult(result); });
}

void TForm::CenterOnScreen() {
  const QScreen* screen = this->screen();
  if (!screen) return;
  QRect frame = frameGeometry();
  frame.moveCenter(screen->availableGeometry().center());
  move(frame.topLeft());
}

void TForm::reject() { SetModalResult(mrCancel); }

void TForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && FCancelButton) {
    if (FCancelButton->isEnabled()) FCancelButton->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TForm::showEvent(QShowEvent* event) {
  if (FormsReadOnly() && !FEditingLocked) {
    FEditingLocked = true;
    auto* keeper = new TKeepDisabled(this);
    for (QAbstractButton* button : findChildren<QAbstractButton*>()) {
      if (!IsEditingCommand(button->objectName().toStdString())) continue;
      button->setEnabled(false);
      button->installEventFilter(keeper);
    }
  }
  QDialog::showEvent(event);
  if (FActiveControl) FActiveControl->setFocus();
}

}  // namespace orv
