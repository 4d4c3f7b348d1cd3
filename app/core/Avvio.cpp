#include "app/core/Avvio.h"

#include "app/core/FormNucleo.h"
#include "engine/foundations/OrvExcept.h"
#include "platform/os/Exception.h"
#include "app/core/FrmPreparazioneArchivio.h"
#include "platform/ui/QtEngineUi.h"

namespace orv {

namespace {

// Whether the error comes from below the program's own checks: the engine, the data sets or the
// system. The program's own messages are Italian already and shown as they are.
bool ErroreDeiDati(const std::exception& errore) {
  return dynamic_cast<const EOrvException*>(&errore) ||
         dynamic_cast<const EDatabaseError*>(&errore) || dynamic_cast<const EOSError*>(&errore);
}

}  // namespace

TAvvio::TAvvio(TApplication& application) : FApplication(application) {
  FApplication.SetTitle("Vantorello");
  InstallEngineUi();
  // The data module shows its own failure and always exists; the main window comes after it. A
  // first start, which makes the database, shows its steps in a window of their own meanwhile.
  std::unique_ptr<TFrmPreparazioneArchivio> preparazione;
  FDM = std::make_unique<TDM>([&preparazione](int fatti, int totale) {
    if (!preparazione) preparazione = std::make_unique<TFrmPreparazioneArchivio>();
    preparazione->Avanza(fatti, totale);
  });
  preparazione.reset();
  SetDM(FDM.get());
  SetFormsReadOnly(FDM->SolaLettura());
  FReplacedHandler = SetExceptionHandler([this](TComponent*, const std::exception& errore) {
    if (!ErroreDeiDati(errore)) {
      FApplication.ShowException(errore);
    } else if (FDM->SegnaGuastoInLavoro(errore)) {
      // Told by the data module as a start would tell it; the main window follows the archive,
      // and a form shown from now on edits nothing until the repair.
      SetFormsReadOnly(true);
      if (FMainForm) FMainForm->MostraStatoArchivio();
    } else {
      FApplication.ShowException(Exception(MessaggioErroreLavoro(errore)));
    }
  });
  RegistraFormNucleo();
  FMainForm = std::make_unique<TFrmMain>();
  FApplication.SetMainForm(FMainForm.get());
}

TAvvio::~TAvvio() {
  FApplication.SetMainForm(nullptr);
  FMainForm.reset();
  SetExceptionHandler(std::move(FReplacedHandler));
  SetFormsReadOnly(false);
  SetDM(nullptr);
  FDM.reset();
}

}  // namespace orv
