// The main window's commands as one table: the 24 commands in the order the menus show them, each
// with its menu, its caption ("&" before the access key), the name of its handler, the mode it
// switches its form to and the factory of that form. A command whose form is not part of the
// program has no factory and shows disabled. The forms register their factories at start-up,
// before the main window is made: the core's forms from the core's start-up, the outputs' forms
// from the program's main, so the core never depends on the outputs. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace orv {

class TForm;

// Makes a command's form with `owner` as its owner, switched to `modalita` ("" for the form's
// ordinary mode) before it is shown.
using TFabbricaForm =
    std::function<std::unique_ptr<TForm>(QWidget* owner, const std::string& modalita)>;

// One command of the main window's menus.
struct TComandoMain {
  std::string Menu;     // the menu on the bar ("&Anagrafiche")
  std::string Caption;  // the command in that menu ("&Datori di lavoro")
  std::string Handler;  // the handler's name ("mnuDatoriClick")
  // The mode the form is switched to before it shows ("ModalitaPagoPA"); "" for none.
  std::string Modalita;
  TFabbricaForm Fabbrica;  // empty while the form is not part of the program
};

// The table in menu order.
const std::vector<TComandoMain>& ComandiMain();
// The command of a handler; std::logic_error for a name the table does not hold.
const TComandoMain& ComandoMain(std::string_view handler);

// Gives the command of `handler` its factory (an empty one disables the command again) and
// answers the factory it replaces. std::logic_error for a name the table does not hold.
TFabbricaForm RegistraFormComando(std::string_view handler, TFabbricaForm fabbrica);
// The same with a form's plain factory (CreaFrm<Name>), for a command that switches no mode; a
// command that does switch one raises std::logic_error, since the mode would be lost.
TFabbricaForm RegistraFormComando(std::string_view handler,
                                  std::unique_ptr<TForm> (*crea)(QWidget* owner));

}  // namespace orv
