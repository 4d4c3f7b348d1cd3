// The forms of the program's core, handed to the main window's command table. The start-up calls
// this once, before the main window is made; the outputs' forms are registered by the program's
// main in the same way.
#pragma once

namespace orv {

void RegistraFormNucleo();

}  // namespace orv
