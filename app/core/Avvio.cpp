#include "app/core/Avvio.h"

#include "app/core/FormNucleo.h"
#include "platform/ui/QtEngineUi.h"

namespace orv {

TAvvio::TAvvio(TApplication& application) : FApplication(application) {
  FApplication.SetTitle("Vantorello");
  InstallEngineUi();
  // The data module shows its own failure and always exists; the main window comes after it.
  FDM = std::make_unique<TDM>();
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
