/*
 * Drives the wait dialog through its life on a fake clock, with two real windows standing by to be
 * disabled and given back. Most tests call Show, advance the clock to the 500 ms tick and then
 * look at visibility and at the enabled state of FMain and FOther. The boundary values matter: 499
 * against 500 ms, and a progress of 50 against 51.
 */
#include "platform/ui/WaitDialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>

#include "platform/ui/Application.h"
#include "platform/ui/QtEngineUi.h"
#include "testing/ui/FakeUiTimers.h"

namespace orv {
namespace {

// The program's main window and another window of it, both shown, with the fake timers.
class WaitDialogTest : public ::testing::Test {
protected:
  WaitDialogTest() {
    Application()->SetMainForm(&FMain);
    FMain.show();
    FOther.show();
    QApplication::setActiveWindow(&FOther);
  }
  // The application object outlives the test, so it must not keep a handler that captures the
  // test's locals or a pointer to FMain.
  ~WaitDialogTest() override {
    Application()->SetOnRestore(nullptr);
    Application()->SetMainForm(nullptr);
  }

  // Shows `wait` as a long operation does and lets the 500 ms pass; answers whether it appeared.
  bool ShownAfter500Ms(TOrvWaitDialog& wait, const std::string& message) {
    wait.Show(message);
    FTimers.Advance(500);
    // TOrvWaitDialog is no widget itself, so this casts across to the widget side of the object; a
    // dialog that is no QWidget would throw std::bad_cast.
    return dynamic_cast<QWidget&>(wait).isVisible();
  }

  // Fixture members exist before the test body runs, so a TfrmWait built there gets its ShowTimer
  // from these fakes.
  testing::TFakeUiTimers FTimers;
  QWidget FMain;
  QWidget FOther;
};

TEST_F(WaitDialogTest, LayoutAndTexts) {
  TfrmWait wait;
  EXPECT_EQ(wait.Caption(), "Please Wait...");
  EXPECT_EQ(wait.size(), QSize(312, 118));
  EXPECT_EQ(wait.lMessage->text(), "Wait...");
  EXPECT_EQ(wait.btnCancel->text(), "Abort");
  EXPECT_EQ(wait.btnBgMode->text(), "Background Mode");
  EXPECT_EQ(wait.pb->minimum(), 0);
  EXPECT_EQ(wait.pb->maximum(), 100);
  EXPECT_EQ(wait.btnBgMode->geometry().topLeft(), QPoint(192, 88));
  EXPECT_EQ(wait.btnBgMode->width(), 105);
  EXPECT_TRUE(wait.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(wait.windowFlags() & Qt::WindowCloseButtonHint);
}

TEST_F(WaitDialogTest, AnOperationEndedBefore500MsNeverShowsIt) {
  TfrmWait wait;
  wait.Show("Repairing database...");
  FTimers.Advance(499);
  EXPECT_FALSE(wait.isVisible());
  wait.Close();
  // Reaches 1499 ms, well past the tick due at 500, which shows that Close stopped the timer.
  FTimers.Advance(1000);
  EXPECT_FALSE(wait.isVisible());
  EXPECT_TRUE(FMain.isEnabled());
}

TEST_F(WaitDialogTest, AnOperationPastHalfWayAt500MsNeverShowsIt) {
  TfrmWait wait;
  wait.Show("Compacting database...");
  // 51 is the first whole value that fails the dialog's limit of 50.
  wait.SetPosition(51);
  FTimers.Advance(500);
  EXPECT_FALSE(wait.isVisible());
  // Ten more intervals: the tick at 500 stopped the timer, so the choice is not made again.
  FTimers.Advance(5000);
  EXPECT_FALSE(wait.isVisible());
}

TEST_F(WaitDialogTest, ShownAt500MsItDisablesTheOtherWindowsUntilClose) {
  TfrmWait wait;
  wait.Show("Repairing database...");
  // 50 is the highest progress at which the dialog still appears.
  wait.SetPosition(50);
  FTimers.Advance(500);
  ASSERT_TRUE(wait.isVisible());
  EXPECT_EQ(wait.lMessage->text(), "Repairing database...");
  EXPECT_FALSE(FMain.isEnabled());
  EXPECT_FALSE(FOther.isEnabled());
  EXPECT_TRUE(wait.isEnabled());

  wait.SetPosition(100);
  wait.Close();
  EXPECT_FALSE(wait.isVisible());
  EXPECT_TRUE(FMain.isEnabled());
  EXPECT_TRUE(FOther.isEnabled());
}

TEST_F(WaitDialogTest, CloseReactivatesTheWindowActiveBefore) {
  QCoreApplication::processEvents();  // the platform's own activations of the shown windows
  QApplication::setActiveWindow(&FMain);
  TfrmWait wait;
  ASSERT_TRUE(ShownAfter500Ms(wait, "Repairing database..."));
  QCoreApplication::processEvents();
  EXPECT_EQ(QApplication::activeWindow(), &wait);
  wait.Close();
  QCoreApplication::processEvents();  // activation reaches the window through the platform
  EXPECT_EQ(QApplication::activeWindow(), &FMain);
}

TEST_F(WaitDialogTest, AWindowDestroyedWhileItShowsIsSkipped) {
  auto extra = std::make_unique<QWidget>();
  extra->show();
  TfrmWait wait;
  ASSERT_TRUE(ShownAfter500Ms(wait, "Copying table..."));
  EXPECT_FALSE(extra->isEnabled());
  // The dialog's list holds a QPointer to this window, which turns null here; a plain pointer
  // would dangle when Close enables the windows again.
  extra.reset();
  wait.Close();
  EXPECT_TRUE(FMain.isEnabled());
}

TEST_F(WaitDialogTest, AbortSetsTerminated) {
  TfrmWait wait;
  ASSERT_TRUE(ShownAfter500Ms(wait, "Repairing database..."));
  EXPECT_FALSE(wait.Terminated());
  QTest::mouseClick(wait.btnCancel, Qt::LeftButton);
  EXPECT_TRUE(wait.Terminated());
  wait.Show("Repairing database...");  // armed again: Terminated cleared
  EXPECT_FALSE(wait.Terminated());
  FTimers.Advance(500);
  // close() ends in reject(), which TfrmWait overrides with an empty body.
  wait.close();  // the window system's close changes nothing
  EXPECT_TRUE(wait.isVisible());
  // Show cleared the flag above, so this key press has to set it again through the cancel button.
  QTest::keyClick(wait.btnCancel, Qt::Key_Escape);
  EXPECT_TRUE(wait.Terminated());
  EXPECT_TRUE(wait.isVisible());  // the operation stops and closes it at its next step
  wait.Close();
}

TEST_F(WaitDialogTest, BackgroundModeMinimisesAndRestoringBringsItBack500MsLater) {
  int ownRestores = 0;
  // Set before Show, because Show saves whatever event it finds as the one to put back.
  Application()->SetOnRestore([&] { ++ownRestores; });
  TfrmWait wait;
  ASSERT_TRUE(ShownAfter500Ms(wait, "Importing table..."));

  QTest::mouseClick(wait.btnBgMode, Qt::LeftButton);
  EXPECT_FALSE(wait.isVisible());
  EXPECT_TRUE(FMain.isMinimized());
  EXPECT_TRUE(FOther.isEnabled());
  // Four intervals pass without a tick, since background mode hides the dialog but does not arm
  // the timer.
  FTimers.Advance(2000);
  EXPECT_FALSE(wait.isVisible());

  Application()->Restore();  // the user restores the program
  // AppRestoreHandler took this restore in place of the program's handler, so nothing was counted.
  EXPECT_EQ(ownRestores, 0);
  EXPECT_FALSE(wait.isVisible());
  // The restore armed a full new delay, so 499 is still too early and the next millisecond
  // completes 500.
  FTimers.Advance(499);
  EXPECT_FALSE(wait.isVisible());
  FTimers.Advance(1);
  EXPECT_TRUE(wait.isVisible());
  EXPECT_FALSE(FOther.isEnabled());

  wait.Close();
  // Close called Restore too, but with the program not minimised; the expected total of 1 belongs
  // to this pair of calls.
  Application()->Minimize();
  Application()->Restore();  // the program's own restore event is back
  EXPECT_EQ(ownRestores, 1);
}

TEST_F(WaitDialogTest, NotBroughtBackWhenTheOperationEndedInTheBackground) {
  TfrmWait wait;
  ASSERT_TRUE(ShownAfter500Ms(wait, "Importing table..."));
  QTest::mouseClick(wait.btnBgMode, Qt::LeftButton);
  ASSERT_TRUE(FMain.isMinimized());
  // Close puts the old event back before it restores, so AppRestoreHandler does not run and
  // nothing arms the timer.
  wait.Close();  // restores the program
  EXPECT_FALSE(FMain.isMinimized());
  FTimers.Advance(1000);
  EXPECT_FALSE(wait.isVisible());
  EXPECT_TRUE(FOther.isEnabled());
}

TEST_F(WaitDialogTest, TheEnginesInterfaceMakesTheWaitDialog) {
  TQtEngineUi ui;
  std::unique_ptr<TOrvWaitDialog> wait = ui.CreateWaitDialog();
  wait->Show("Changing password...");
  wait->SetPosition(10);
  FTimers.Advance(500);
  // The cast only borrows the dialog: wait still owns it, so form must not be used after the reset
  // below.
  auto* form = dynamic_cast<TfrmWait*>(wait.get());
  ASSERT_NE(form, nullptr);
  EXPECT_TRUE(form->isVisible());
  wait->Close();
  wait.reset();
  EXPECT_TRUE(FMain.isEnabled());
}

TEST_F(WaitDialogTest, DestroyedWhileShownItGivesTheWindowsBack) {
  auto wait = std::make_unique<TfrmWait>();
  ASSERT_TRUE(ShownAfter500Ms(*wait, "Repairing database..."));
  ASSERT_FALSE(FMain.isEnabled());
  // There is no Close here, so the destructor alone has to enable the windows.
  wait.reset();
  EXPECT_TRUE(FMain.isEnabled());
  EXPECT_TRUE(FOther.isEnabled());
}

}  // namespace
}  // namespace orv
