// How a modal dialog runs: by default its own event loop (exec). A test replaces the runner with
// a scripted step that inspects the dialog, works its controls and answers a result, so no modal
// loop ever waits for a user.
#pragma once

#include <functional>

class QDialog;

namespace orv {

using TModalRunner = std::function<int(QDialog& dialog)>;

// Runs `dialog` modally through the runner in force; answers the dialog's result.
int RunModal(QDialog& dialog);

// Installs `runner` for the life of the scope and puts the replaced one back.
class TScopedModalRunner {
public:
  explicit TScopedModalRunner(TModalRunner runner);
  ~TScopedModalRunner();
  TScopedModalRunner(const TScopedModalRunner&) = delete;
  TScopedModalRunner& operator=(const TScopedModalRunner&) = delete;

private:
  TModalRunner FReplaced;
};

}  // namespace orv
