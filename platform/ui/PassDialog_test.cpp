/*
 * Runs the password dialog without a user, both directly and through TQtEngineUi. Answer installs
 * a modal runner that types and clicks, and the object it returns keeps that runner in force, so
 * each test holds it in a block around the call it serves.
 */
#include "platform/ui/PassDialog.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "platform/ui/ModalRunner.h"
#include "platform/ui/QtEngineUi.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

// Runs the password dialog: types `typed` and clicks the button named `button`.
TScopedModalRunner Answer(const QString& typed, const char* button, QString* caption = nullptr) {
  // The lambda copies its captures because it outlives this call; `caption` is copied as a
  // pointer, so its target must live as long as the runner. The cast holds because the dialogs run
  // under it are TOrvPassDialog.
  return TScopedModalRunner([=](QDialog& dialog) {
    auto& pass = static_cast<TOrvPassDialog&>(dialog);
    dialog.show();
    if (caption) *caption = pass.windowTitle();
    EXPECT_EQ(pass.Pass->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(pass.Pass->text().isEmpty());
    QTest::keyClicks(pass.Pass, typed);
    // The button is looked up by object name, so `button` must match a name set in the dialog's
    // constructor.
    QTest::mouseClick(pass.findChild<QPushButton*>(button), Qt::LeftButton);
    return dialog.result();
  });
}

TEST(PassDialog, LayoutAndTexts) {
  TOrvPassDialog dialog;
  EXPECT_EQ(dialog.Caption(), "Database authentication");
  EXPECT_EQ(dialog.size(), QSize(216, 118));
  EXPECT_EQ(dialog.Label1->text(), "Password:");
  EXPECT_EQ(dialog.cbOk->text(), "OK");
  EXPECT_EQ(dialog.cbCancel->text(), "Cancel");
  EXPECT_TRUE(dialog.cbOk->isDefault());
  EXPECT_EQ(dialog.Pass->echoMode(), QLineEdit::Password);
}

// Cancel comes first with text typed, proving that the text is dropped and "old" survives. The
// last block shows that OK with an empty edit still counts as an answer and replaces "segreto".
TEST(PassDialog, OkGivesTheTypedPasswordAndCancelKeepsTheOldOne) {
  std::string password = "old";
  QString caption;
  {
    auto runner = Answer("segreto", "cbCancel");
    EXPECT_FALSE(ShowPasswordDialog("", password));
  }
  EXPECT_EQ(password, "old");
  {
    auto runner = Answer("segreto", "cbOk", &caption);
    EXPECT_TRUE(ShowPasswordDialog("", password));
  }
  EXPECT_EQ(password, "segreto");
  EXPECT_EQ(caption, "Database authentication");
  {
    auto runner = Answer("", "cbOk");
    EXPECT_TRUE(ShowPasswordDialog("", password));
  }
  EXPECT_EQ(password, "");
}

TEST(QtEngineUi, AsksThroughThePasswordDialogAndTheDialogService) {
  TQtEngineUi ui;
  std::string password;
  {
    auto runner = Answer("x", "cbOk");
    EXPECT_TRUE(ui.AskPassword("", password));
  }
  EXPECT_EQ(password, "x");

  testing::TScriptedDialogs dialogs;
  const std::string question =
      "Database file was not correctly closed last time. Do you want to repair it?";
  // Answers are used in the order given: the first Confirm gets No, the second Yes. The message is
  // thus the third record, at index 2.
  dialogs.Answer(mrNo);
  dialogs.Answer(mrYes);
  EXPECT_FALSE(ui.Confirm(question));
  EXPECT_TRUE(ui.Confirm(question));
  ui.ShowMessage(omtWarning, "Table DATORI repaired");
  ASSERT_EQ(dialogs.Records().size(), 3u);
  EXPECT_EQ(dialogs.Records()[0].Caption, "Conferma");
  EXPECT_EQ(dialogs.Records()[0].Text, question);
  EXPECT_EQ(dialogs.Records()[0].Buttons, (std::vector<TMsgDlgBtn>{mbYes, mbNo}));
  EXPECT_EQ(dialogs.Records()[2].Caption, "Attenzione");
  EXPECT_EQ(dialogs.Records()[2].Buttons, std::vector<TMsgDlgBtn>{mbOK});
}

TEST(QtEngineUi, InstallEngineUiPutsTheQtInterfaceInForce) {
  // The interface in force is kept and put back at the end, so later tests do not run with the one
  // installed here.
  TOrvEngineUi* before = SetEngineUi(nullptr);
  InstallEngineUi();
  EXPECT_NE(dynamic_cast<TQtEngineUi*>(&EngineUi()), nullptr);
  SetEngineUi(before);
}

}  // namespace
}  // namespace orv
