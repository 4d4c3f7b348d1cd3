// The platform's event timings on Qt signals. Each handler runs through Guard, so what it raises
// is shown and goes no further.
#pragma once

#include <functional>

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QWidget;

namespace orv {

using TNotifyEvent = std::function<void()>;

// The user chose an item (also the one already chosen); never on a change made in code.
void OnUserChange(QComboBox* combo, TNotifyEvent handler);
// The box's state changed, by the user or in code.
void OnClick(QCheckBox* checkBox, TNotifyEvent handler);
// The button was clicked.
void OnClick(QAbstractButton* button, TNotifyEvent handler);
// The control lost the focus.
void OnExit(QWidget* control, TNotifyEvent handler);

}  // namespace orv
