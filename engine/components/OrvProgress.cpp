#include "engine/components/OrvProgress.h"

#include <utility>

#include "engine/components/OrvEngineUi.h"

namespace orv {

TOrvProgressReport::TOrvProgressReport(std::string waitText, bool quiet, TOrvNotifyEvent before,
                                       TOrvProgressEvent progress, TOrvNotifyEvent after)
    : FWaitText(std::move(waitText)), FQuiet(quiet), FBefore(std::move(before)),
      FProgress(std::move(progress)), FAfter(std::move(after)) {}

TOrvProgressReport::~TOrvProgressReport() {
  // A dialog remains here when After never ran, or when an assigned after event ran in its place.
  if (!FWaitDialog) return;
  try {
    FWaitDialog->Close();
  } catch (...) {
    // A dialog left by a failed operation goes with it.
  }
}

void TOrvProgressReport::Before(TComponent& sender) {
  if (FBefore) {
    FBefore(sender);
    return;
  }
  if (FQuiet) return;
  FWaitDialog = EngineUi().CreateWaitDialog();
  FWaitDialog->SetPosition(0);
  FWaitDialog->Show(FWaitText);
  EngineUi().ProcessMessages();
}

void TOrvProgressReport::Progress(TComponent& sender, int32_t percentDone, bool& Continue) {
  if (FProgress) {
    FProgress(sender, percentDone, Continue);
    return;
  }
  if (!FWaitDialog) return;
  FWaitDialog->SetPosition(percentDone);
  EngineUi().ProcessMessages();
  Continue = !FWaitDialog->Terminated();
}

void TOrvProgressReport::After(TComponent& sender) {
  if (FAfter) {
    FAfter(sender);
    return;
  }
  if (!FWaitDialog) return;
  // The member is emptied before Close runs, so if Close throws, the dialog is still freed here
  // and the destructor does not close it again.
  std::unique_ptr<TOrvWaitDialog> dialog = std::move(FWaitDialog);
  dialog->Close();
}

TOrvProgressEvent TOrvProgressReport::ProgressEvent() {
  return [this](TComponent& sender, int32_t percentDone, bool& Continue) {
    Progress(sender, percentDone, Continue);
  };
}

}  // namespace orv
