/*
 * Checks the interface in force with nothing installed, inside a scope that installs another, and
 * after that scope has ended.
 */
#include "engine/components/OrvEngineUi.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

TEST(OrvEngineUi, HeadlessDefaultShowsNothingAndTakesTheSafeAnswer) {
  TOrvEngineUi& ui = EngineUi();
  std::string password = "kept";
  EXPECT_FALSE(ui.AskPassword("", password));
  // A refusal must leave the caller's text as it was.
  EXPECT_EQ(password, "kept");
  EXPECT_FALSE(ui.Confirm(
      "Database file was not correctly closed last time. Do you want to repair it?"));
  ui.ShowMessage(omtWarning, "log");
  ui.ProcessMessages();

  auto wait = ui.CreateWaitDialog();
  wait->Show("Repairing...");
  wait->SetPosition(40);
  EXPECT_EQ(wait->Position(), 40);
  EXPECT_FALSE(wait->Terminated());
  wait->Close();
}

// Differs from the headless interface in one answer, so Confirm alone tells which of them is in
// force.
class TYesUi : public TOrvHeadlessEngineUi {
public:
  bool Confirm(const std::string&) override { return true; }
};

TEST(OrvEngineUi, ScopedInstallerPutsTheReplacedInterfaceBack) {
  // Declared outside the block, so it outlives the scope that installs it.
  TYesUi yes;
  {
    TOrvScopedEngineUi scope(yes);
    EXPECT_EQ(&EngineUi(), &yes);
    EXPECT_TRUE(EngineUi().Confirm("?"));
  }
  EXPECT_NE(&EngineUi(), &yes);
  EXPECT_FALSE(EngineUi().Confirm("?"));
}

}  // namespace
}  // namespace orv
