// TFrmMain: the program's main window, open for the whole run. Under a menu bar built from the
// command table (app/core/ComandiMain.h) it shows the title picture, the heading and the dashboard
// strip of four counters; clicking a counter runs its command. A command makes its form with the
// main window as owner, runs it modally and frees it when it returns or raises. The counters are
// recounted at creation, whenever the window becomes active, after every form a command ran and
// after every counter click. Closing the window ("E&sci" or the close box) ends the program.
// An archive that is not available (the data module's open failed) disables every command and
// counter, so no form opens on it, and the dashboard says so in place of the counters; one open
// for reading only says so above the counters; an archive that stops being available while the
// program runs (damage met while working) is shown so once MostraStatoArchivio is called. When a
// repair may help, the menu bar offers "&Ripara archivio..." (mnuRiparaArchivio): asked for, it
// repairs (TDM::RiparaArchivio), tells the outcome and, once the archive opens, enables the
// commands and counts again.
#pragma once

#include <string_view>
#include <vector>

#include "app/core/MainLogica.h"
#include "platform/ui/Form.h"

class QAction;
class QFrame;
class QLabel;
class QMenuBar;

namespace orv {

class TFrmMain : public TForm {
public:
  // Builds the window and runs its creation handler (folder, menu, dashboard, deadline pass,
  // counts); an exception there is shown and the steps after it do not run.
  TFrmMain();

  // Recounts and shows the counters (nothing before the strip is made); an engine error passes.
  void AggiornaCruscotto();
  // Follows the data module's state of the archive: the commands enabled while it is available,
  // "Ripara archivio..." offered while a repair may help, and the state shown in place of the
  // counters (not available) or above them (reading only).
  void MostraStatoArchivio();

  QMenuBar* MainMenu1;
  QFrame* pnlTitolo;
  QLabel* Image1;
  QLabel* lblTitolo;
  // Made by the creation handler; null until then.
  QFrame* pnlCruscotto = nullptr;
  QLabel* lblCruscottoINPS = nullptr;
  QLabel* lblCruscottoScadenze = nullptr;
  QLabel* lblCruscottoCedolini = nullptr;
  QLabel* lblCruscottoRapporti = nullptr;
  // The archive's state (StatoArchivio.h), hidden while it reads and writes.
  QLabel* lblStatoArchivio = nullptr;

protected:
  bool event(QEvent* event) override;
  // Esc does not close the main window.
  void keyPressEvent(QKeyEvent* event) override;

private:
  void FormCreate();
  void FormActivate();
  // Builds the menu bar once, from the command table, then enables it (AbilitaComandi).
  void CreaMenu();
  // Enables the commands whose form is part of the program while the archive is available, and
  // offers "Ripara archivio..." exactly while a repair may help; the bar keeps its items otherwise.
  void AbilitaComandi();
  void CreaCruscotto();
  // The label of the archive's state, when it is not open for reading and writing.
  void CreaEtichettaStato();
  void mnuRiparaArchivioClick();
  QLabel* ImpostaEtichettaCruscotto(const char* nome, int left, int width, const char* caption,
                                    const char* hint, std::string_view comando);
  // Runs the command of `handler` when its form is part of the program.
  void EseguiComando(std::string_view handler);

  TMainLogica FLogica;
  // The command items whose form is part of the program (the others stay disabled), "E&sci", and
  // "&Ripara archivio..." while it is offered.
  std::vector<QAction*> FVociConForm;
  QAction* FEsci = nullptr;
  QAction* FRipara = nullptr;
  // The last count failed: an activation then recounts without showing the failure again, since
  // closing the message box would activate the window and show it once more, without end.
  bool FConteggioFallito = false;
};

}  // namespace orv
