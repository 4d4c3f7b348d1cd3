// The forms of the program's outputs (documents, contributions, severance pay, settlement, yearly
// totals, deadlines), handed to the main window's command table. The program's main calls this
// once, before the start-up makes the main window.
#pragma once

namespace orv {

void RegistraFormUscite();

}  // namespace orv
