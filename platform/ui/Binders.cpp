/*
 * Connects a control's Qt signal, or its focus-out event, to a plain handler that runs through
 * Guard. The control is also the context or parent of what is connected, so the binding ends with
 * it.
 */
#include "platform/ui/Binders.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>

#include "platform/ui/Application.h"

namespace orv {

namespace {

// Calls its handler when the watched control loses the focus; owned by the control.
class TFocusOutFilter : public QObject {
public:
  TFocusOutFilter(QWidget* control, TNotifyEvent handler)
      : QObject(control), FHandler(std::move(handler)) {}

  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::FocusOut) Guard(FHandler);
    // False lets the control go on to handle the event itself.
    return false;
  }

private:
  TNotifyEvent FHandler;
};

}  // namespace

void OnUserChange(QComboBox* combo, TNotifyEvent handler) {
  QObject::connect(combo, &QComboBox::activated, combo,
                   [handler = std::move(handler)](int) { Guard(handler); });
}

// Overloads are chosen by the pointer's static type: a check box passed as QAbstractButton* would
// bind clicked, which setChecked does not emit.
void OnClick(QCheckBox* checkBox, TNotifyEvent handler) {
  QObject::connect(checkBox, &QCheckBox::toggled, checkBox,
                   [handler = std::move(handler)](bool) { Guard(handler); });
}

void OnClick(QAbstractButton* button, TNotifyEvent handler) {
  QObject::connect(button, &QAbstractButton::clicked, button,
                   [handler = std::move(handler)](bool) { Guard(handler); });
}

void OnExit(QWidget* control, TNotifyEvent handler) {
  control->installEventFilter(new TFocusOutFilter(control, std::move(handler)));
}

}  // namespace orv
