// The program's start-up up to the message loop, on an application object that the caller made
// (the program's main, or a test): the title "Vantorello", Qt's own texts in Italian (Qt's
// translation, while the start-up lives), the engine's windows on Qt, the data module (installed
// as DM(); on the first start, while it makes the database, the window "Preparazione
// dell'archivio..." shows its progress), the core's forms in the command table, and then the main
// window, the application's main form. The outputs' forms are registered by the caller
// beforehand. The engine must be initialised before and finalised after.
//
// While the program runs, an engine, data-set or system error that a command lets through is told
// in Italian with the error's own text under "Dettagli": one that finds the file in trouble
// (damaged, unreadable, beyond repair) makes the archive not available as at a failed start
// (TDM::SegnaGuastoInLavoro), and the main window turns its commands off and offers the repair;
// any other is told as a save that failed (MessaggioErroreLavoro: nothing saved, why, the window
// keeps what was typed). A database open for reading only makes every form disable its editing
// commands (SetFormsReadOnly).
#pragma once

#include <memory>

#include "app/core/DM.h"
#include "app/core/FrmMain.h"
#include "platform/ui/Application.h"
#include "platform/ui/QtTranslation.h"

namespace orv {

class TAvvio {
public:
  explicit TAvvio(TApplication& application);
  // Closes the main window, then removes and destroys the data module.
  ~TAvvio();
  TAvvio(const TAvvio&) = delete;
  TAvvio& operator=(const TAvvio&) = delete;

  TDM& DataModule() const { return *FDM; }
  TFrmMain& MainForm() const { return *FMainForm; }

private:
  TApplication& FApplication;
  TQtItalianTranslation FTraduzioneQt;
  std::unique_ptr<TDM> FDM;
  std::unique_ptr<TFrmMain> FMainForm;
  TExceptionHandler FReplacedHandler;
};

}  // namespace orv
