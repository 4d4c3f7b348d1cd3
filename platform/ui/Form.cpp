#include "platform/ui/Form.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QScreen>

#include "platform/ui/Application.h"
#include "platform/ui/ModalRunner.h"

namespace orv {

TForm::TForm(QWidget* parent) : QDialog(parent) {}

TForm::~TForm() {
  // The derived form is gone by now, and QWidget deletes the children next.
  for (QObject* child : findChildren<QObject*>()) child->blockSignals(true);
  blockSignals(true);
}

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

bool TForm::CloseQuery() {
  if (!HasUnsavedChanges()) return true;
  switch (AskSaveChanges()) {
    case mrYes: return SaveChanges();
    case mrNo: DiscardChanges(); return true;
    default: return false;
  }
}

void TForm::reject() {
  bool close = false;
  Guard([&] { close = CloseQuery(); });
  if (close) SetModalResult(mrCancel);
}

void TForm::closeEvent(QCloseEvent* event) {
  if (isVisible()) {
    QDialog::closeEvent(event);
    return;
  }
  bool close = false;
  Guard([&] { close = CloseQuery(); });
  if (close)
    event->accept();
  else
    event->ignore();
}

void TForm::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && FCancelButton) {
    if (FCancelButton->isEnabled()) FCancelButton->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (FActiveControl) FActiveControl->setFocus();
}

}  // namespace orv
