// A value typed into a form that the program refuses to store: a number it cannot read, a text it
// cannot keep. Nothing here touches a widget: the view shows the message and puts the focus on
// the control the exception names (app/core/LetturaNumeriVista.h).
#pragma once

#include <string>

#include "platform/os/Exception.h"

namespace orv {

// Message is the text to show, Controllo the object name of the control (or the column title of a
// grid cell) that holds the value.
class EDatoNonValido : public Exception {
public:
  EDatoNonValido(std::string messaggio, std::string controllo)
      : Exception(std::move(messaggio)), Controllo(std::move(controllo)) {}
  std::string Controllo;
};

}  // namespace orv
