#include "app/core/Avvio.h"

#include "app/core/FormNucleo.h"
#include "app/core/FrmPreparazioneArchivio.h"
#include "platform/ui/QtEngineUi.h"

namespace orv {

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
  RegistraFormNucleo();
  FMainForm = std::make_unique<TFrmMain>();
  FApplication.SetMainForm(FMainForm.get());
}

TAvvio::~TAvvio() {
  FApplication.SetMainForm(nullptr);
  FMainForm.reset();
  SetDM(nullptr);
  FDM.reset();
}

}  // namespace orv
