/*
 * Showing runs in two stages: setVisible fits the form to its screen while it is still hidden,
 * then showEvent locks the editing buttons and places the focus. ShowModal clears the last result,
 * centres the form and waits in RunModal. SetModalResult stores a result and calls done, which
 * ends that wait. reject and closeEvent go through CloseQuery first, while a button given a modal
 * result calls SetModalResult directly and skips the question.
 */
#include "platform/ui/Form.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLayout>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QVBoxLayout>
#include <string_view>

#include "platform/ui/Application.h"
#include "platform/ui/ModalRunner.h"

namespace orv {

namespace {

// What a window manager adds around a window it has not framed yet: borders and title bar.
constexpr int FrameWidth = 8, FrameHeight = 32;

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
  // Disabling from inside the event sends a second EnabledChange, which finds the control disabled
  // and stops there. The cast relies on the filter being installed on widgets alone, and returning
  // false lets the control handle the event itself.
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

// The match is by prefix and case: "btnRegistraAnticipo" counts through "Registra", and so would
// "btnSalvataggio" through "Salva"; "BTNSalva" does not.
bool IsEditingCommand(const std::string& objectName) {
  const std::string_view name = objectName;
  if (!name.starts_with("btn") && !name.starts_with("Btn")) return false;
  const std::string_view command = name.substr(3);
  for (const std::string_view word : kEditingWords)
    if (command.starts_with(word)) return true;
  return false;
}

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
  // A form can be run again, so the result of an earlier run must not survive into this one.
  FModalResult = mrNone;
  CenterOnScreen();
  const int code = RunModal(*this);
  // A result set by the form wins over the runner's code. With none set, a positive code is taken
  // as the result, and 0 or less becomes mrCancel.
  if (FModalResult == mrNone) FModalResult = code > 0 ? static_cast<TModalResult>(code) : mrCancel;
  return FModalResult;
}

// The result is stored before done, so whatever done triggers already reads the new value. mrNone
// clears the result and leaves the form open.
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

// Qt calls slots in connection order, so a click handler connected earlier runs before the form
// closes.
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

void TForm::setVisible(bool visible) {
  // The centring done by ShowModal used the designed size, so a form that was resized needs
  // centring again.
  if (visible && !isVisible() && FitToScreen()) CenterOnScreen();
  QDialog::setVisible(visible);
}

bool TForm::FitToScreen() {
  const QScreen* screen = this->screen();
  if (!screen || FScrollArea) return false;
  QSize frame = frameGeometry().size() - size();
  // Until the window is framed the difference above can be zero, and the assumed frame replaces
  // it: 800x600 available then leaves a room of 792x568.
  if (frame.isEmpty()) frame = QSize(FrameWidth, FrameHeight);
  const QSize room = screen->availableGeometry().size() - frame;
  const QSize designed = size();
  if (designed.width() <= room.width() && designed.height() <= room.height()) return false;
  QLayout* laidOut = layout();
  // boundedTo takes the smaller value per dimension, so equality means the layout's minimum fits
  // both ways. In a room of 792x568, a 700x868 form becomes 700x568.
  if (laidOut && laidOut->totalMinimumSize().boundedTo(room) == laidOut->totalMinimumSize()) {
    resize(designed.boundedTo(room));
    return true;
  }
  // The controls move into a page of the form's designed size inside a scroll area. Both are
  // made inside the form first, so the controls never leave its window and keep their tab order.
  const QObjectList controls = children();
  // The children were listed before this line, which keeps the scroll area from being moved into
  // its own page.
  FScrollArea = new QScrollArea(this);
  FScrollArea->setObjectName(QStringLiteral("ScrollArea"));
  FScrollArea->setFrameShape(QFrame::NoFrame);
  FScrollArea->setFocusPolicy(Qt::NoFocus);
  FScrollArea->setWidgetResizable(true);
  auto* page = new QWidget(FScrollArea);
  page->setObjectName(QStringLiteral("ScrollPage"));
  // setLayout takes the layout off the form, which must have none when the QVBoxLayout is made
  // below. Without a layout, the minimum size keeps the resizable scroll area from shrinking the
  // page.
  if (laidOut)
    page->setLayout(laidOut);
  else
    page->setMinimumSize(designed);
  for (QObject* child : controls)
    if (auto* control = qobject_cast<QWidget*>(child); control && !control->isWindow())
      control->setParent(page);
  FScrollArea->setWidget(page);
  auto* whole = new QVBoxLayout(this);
  whole->setContentsMargins(0, 0, 0, 0);
  whole->addWidget(FScrollArea);
  // With the scroll area as context, the connection ends when it is destroyed.
  connect(qApp, &QApplication::focusChanged, FScrollArea, [this](QWidget*, QWidget* now) {
    if (now && FScrollArea->widget()->isAncestorOf(now)) FScrollArea->ensureWidgetVisible(now);
  });
  resize(designed.boundedTo(room));
  return true;
}

bool TForm::CloseQuery() {
  if (!HasUnsavedChanges()) return true;
  switch (AskSaveChanges(SaveChangesQuestion())) {
    case mrYes: return SaveChanges();
    case mrNo: DiscardChanges(); return true;
    default: return false;
  }
}

void TForm::reject() {
  bool close = false;
  // `close` stays false if CloseQuery throws, so an error while saving keeps the form open.
  Guard([&] { close = CloseQuery(); });
  if (close) SetModalResult(mrCancel);
}

void TForm::closeEvent(QCloseEvent* event) {
  // For a visible form QDialog::closeEvent calls reject(), which asks; asking here too would put
  // the question twice. For a hidden one it would accept without asking.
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
  // A disabled cancel button still consumes Esc, so the form stays open instead of falling through
  // to QDialog, which would call reject().
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && FCancelButton) {
    if (FCancelButton->isEnabled()) FCancelButton->click();
    return;
  }
  QDialog::keyPressEvent(event);
}

void TForm::showEvent(QShowEvent* event) {
  // The lock is taken once per form and lasts for its life, even if the flag is cleared later. It
  // covers the buttons that exist at this show, nested ones included.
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
