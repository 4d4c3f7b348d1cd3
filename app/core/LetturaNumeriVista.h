// Where a form's view meets a refused number or text: the message is shown and the focus goes to
// the control that holds it, so the user corrects it there.
#pragma once

#include <functional>

class QWidget;

namespace orv {

// Runs `azione`. When it raises EDatoNonValido (app/core/DatoNonValido.h) the message is shown
// as a warning and the control of `form` whose object name the exception gives takes the focus,
// its text selected; any other exception passes on.
void LeggendoNumeri(QWidget& form, const std::function<void()>& azione);

}  // namespace orv
