/*
 * Keeps one pointer to the program's interface for the whole process and falls back to a silent
 * implementation while that pointer is null. EngineUi() reads it at each call, so an install
 * counts from the next call on, while a reference taken earlier still names the earlier interface.
 */
#include "engine/components/OrvEngineUi.h"

#include <utility>

namespace orv {

namespace {

// The position is the one value kept, so a caller reads back what it set.
class THeadlessWaitDialog : public TOrvWaitDialog {
public:
  void Show(const std::string&) override {}
  void SetMessage(const std::string&) override {}
  int Position() const override { return FPosition; }
  void SetPosition(int position) override { FPosition = position; }
  bool Terminated() const override { return false; }
  void Close() override {}

private:
  int FPosition = 0;
};

// Answers a reference, so that SetEngineUi can exchange the pointer in place.
TOrvEngineUi*& InstalledUi() {
  static TOrvEngineUi* ui = nullptr;
  return ui;
}

}  // namespace

TOrvEngineUi& EngineUi() {
  static TOrvHeadlessEngineUi headless;
  TOrvEngineUi* ui = InstalledUi();
  return ui ? *ui : headless;
}

TOrvEngineUi* SetEngineUi(TOrvEngineUi* ui) { return std::exchange(InstalledUi(), ui); }

std::unique_ptr<TOrvWaitDialog> TOrvHeadlessEngineUi::CreateWaitDialog() {
  return std::make_unique<THeadlessWaitDialog>();
}

bool TOrvHeadlessEngineUi::AskPassword(const std::string&, std::string&) { return false; }

bool TOrvHeadlessEngineUi::Confirm(const std::string&) { return false; }

void TOrvHeadlessEngineUi::ShowMessage(TOrvMessageType, const std::string&) {}

}  // namespace orv
