/*
 * One runner slot serves the whole program, and an empty slot means exec. Scopes must end in
 * reverse order, since each puts back the runner it replaced.
 */
#include "platform/ui/ModalRunner.h"

#include <QDialog>
#include <utility>

namespace orv {

namespace {

TModalRunner& InstalledRunner() {
  static TModalRunner runner;
  return runner;
}

}  // namespace

int RunModal(QDialog& dialog) {
  if (InstalledRunner()) return InstalledRunner()(dialog);
  return dialog.exec();
}

TScopedModalRunner::TScopedModalRunner(TModalRunner runner)
    : FReplaced(std::exchange(InstalledRunner(), std::move(runner))) {}

TScopedModalRunner::~TScopedModalRunner() { InstalledRunner() = std::move(FReplaced); }

}  // namespace orv
