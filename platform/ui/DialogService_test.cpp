/*
 * Checks the dialog layer from both ends: the scripted double that tests install, and the Qt
 * service that builds real boxes. The scripted tests queue answers, ask through DialogService()
 * and read the records back, and they also expect the double to fail a test that asks too much or
 * too little. The Qt tests inspect dialogs made by the Create functions without running them, or
 * run them with a TScopedModalRunner callback that acts as the user. One test opens a box for real
 * and clicks it from a timer.
 */
#include "platform/ui/DialogService.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "platform/os/ProgramFolder.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/QtDialogService.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

using testing::TScriptedDialogs;

// Finds a button by its visible text, so a wrong translation shows up as nullptr.
QPushButton* ButtonNamed(QMessageBox& box, const QString& text) {
  for (QAbstractButton* button : box.buttons())
    if (button->text() == text) return qobject_cast<QPushButton*>(button);
  return nullptr;
}

// The buttons are passed as No, Yes and recorded as Yes, No, because the set keeps no order.
TEST(ScriptedDialogs, RecordsTheQuestionAndAnswersFromTheQueue) {
  TScriptedDialogs dialogs;
  dialogs.Answer(mrYes);
  EXPECT_EQ(DialogService().MessageDlg("Eliminare il record?", mtConfirmation, {mbNo, mbYes}),
            mrYes);
  DialogService().ShowMessage("Anticipo registrato.");

  ASSERT_EQ(dialogs.Records().size(), 2u);
  const testing::TDialogRecord& question = dialogs.Records()[0];
  EXPECT_EQ(question.Kind, "MessageDlg");
  EXPECT_EQ(question.Caption, "Conferma");
  EXPECT_EQ(question.Text, "Eliminare il record?");
  EXPECT_EQ(question.Buttons, (std::vector<TMsgDlgBtn>{mbYes, mbNo}));
  // A plain message has no type, so its caption is the application's title. It also takes no
  // answer from the queue.
  EXPECT_EQ(dialogs.Records()[1].Caption, "Cedolini");
}

// The expected answers are those of EscapeResult: Cancel where it is offered, else No.
TEST(ScriptedDialogs, AnUnscriptedQuestionFailsAndGetsTheSafeAnswer) {
  struct Case {
    TMsgDlgButtons Buttons;
    TModalResult Safe;
  };
  for (const Case& c : {Case{{mbYes, mbNo}, mrNo}, Case{{mbYes, mbNo, mbCancel}, mrCancel},
                        Case{{mbOK, mbCancel}, mrCancel}, Case{{mbYes, mbCancel}, mrCancel}}) {
    // mrNone is none of the expected answers, so a question that never returned would be noticed.
    TModalResult answer = mrNone;
    // The macro wants exactly one failure, with this text in it. The double lives inside the block
    // so that everything it reports falls within the macro's reach.
    EXPECT_NONFATAL_FAILURE(
        {
          TScriptedDialogs dialogs;
          answer = DialogService().MessageDlg("Procedere?", mtConfirmation, c.Buttons);
        },
        "unscripted MessageDlg");
    EXPECT_EQ(answer, c.Safe);
  }
  std::string value = "0";
  // The inner EXPECT_FALSE must hold, as its failure would be a second one and break the outer
  // check.
  EXPECT_NONFATAL_FAILURE(
      {
        TScriptedDialogs dialogs;
        EXPECT_FALSE(DialogService().InputQuery("Anticipo TFR", "Importo anticipo", value));
      },
      "unscripted InputQuery");
  EXPECT_EQ(value, "0");
}

TEST(ScriptedDialogs, AnAnswerNeverAskedForFailsTheTest) {
  // The unused answer can only be noticed when the double is destroyed, so its whole life must lie
  // inside the block.
  EXPECT_NONFATAL_FAILURE(
      {
        TScriptedDialogs dialogs;
        dialogs.Answer(mrYes);
      },
      "never asked for");
}

TEST(ScriptedDialogs, InputAndFileAnswers) {
  // Answers are queued in the order of the calls below: a typed text, a cancelled input, a chosen
  // file, and an empty path for a cancelled file dialog.
  TScriptedDialogs dialogs;
  dialogs.AnswerInput("150,5");
  dialogs.CancelInput();
  dialogs.AnswerFile("/tmp/avviso.pdf");
  dialogs.AnswerFile("");
  std::string value = "0";
  EXPECT_TRUE(DialogService().InputQuery("Anticipo TFR", "Importo anticipo", value));
  EXPECT_EQ(value, "150,5");
  EXPECT_FALSE(DialogService().InputQuery("Nuova scadenza", "Descrizione:", value));
  // Still the text of the first input: the cancelled one left it alone.
  EXPECT_EQ(value, "150,5");
  EXPECT_EQ(DialogService().OpenFileName("Seleziona", "Documento PDF (*.pdf)|*.pdf", "/tmp/a"),
            "/tmp/avviso.pdf");
  EXPECT_EQ(DialogService().SaveFileName("File PDF (*.pdf)|*.pdf", "pdf", "Liquidazione_3.pdf",
                                         "/tmp/b"),
            "");
  // Records count every call, so the two inputs are 0 and 1 and the open dialog is 2. Its filter
  // is kept as the record's text.
  EXPECT_EQ(dialogs.Records()[2].Text, "Documento PDF (*.pdf)|*.pdf");
  EXPECT_EQ(dialogs.Records()[2].Folder, "/tmp/a");
  EXPECT_EQ(dialogs.Records()[3].Folder, "/tmp/b");
}

TEST(ScriptedDialogs, ADeletionDefaultsToNoAndTheSaveQuestionToYes) {
  TScriptedDialogs dialogs;
  dialogs.Answer(mrYes);
  dialogs.Answer(mrCancel);
  dialogs.Answer(mrNo);
  EXPECT_TRUE(ConfirmDelete("Eliminare il datore selezionato?"));
  EXPECT_EQ(AskSaveChanges(), mrCancel);
  // The answer is ignored; the call is made for its default. The overload without a default takes
  // the first button in display order, Yes, although No is listed first.
  DialogService().MessageDlg("Procedere?", mtConfirmation, {mbNo, mbYes});

  ASSERT_EQ(dialogs.Records().size(), 3u);
  EXPECT_EQ(dialogs.Records()[0].Buttons, (std::vector<TMsgDlgBtn>{mbYes, mbNo}));
  EXPECT_EQ(dialogs.Records()[0].Default, mbNo);
  EXPECT_EQ(dialogs.Records()[1].Text, "Salvare le modifiche?");
  EXPECT_EQ(dialogs.Records()[1].Buttons, (std::vector<TMsgDlgBtn>{mbYes, mbNo, mbCancel}));
  EXPECT_EQ(dialogs.Records()[1].Default, mbYes);
  EXPECT_EQ(dialogs.Records()[2].Default, mbYes);
}

// The boxes are built but never shown, so their properties can be read without an event loop.
TEST(QtDialogService, MessageBoxHasItalianButtonsCaptionDefaultAndEscape) {
  auto box = TQtDialogService::CreateMessageBox("Conferma", "Eliminare il record?",
                                                mtConfirmation, {mbYes, mbNo}, mbYes);
  EXPECT_EQ(box->windowTitle(), "Conferma");
  EXPECT_EQ(box->text(), "Eliminare il record?");
  EXPECT_EQ(box->icon(), QMessageBox::Question);
  ASSERT_EQ(box->buttons().size(), 2);
  QPushButton* yes = ButtonNamed(*box, QString::fromUtf8("Sì"));
  QPushButton* no = ButtonNamed(*box, "No");
  // Stops here if a button is missing, since the comparisons below would otherwise match a null
  // pointer.
  ASSERT_TRUE(yes && no);
  EXPECT_EQ(box->defaultButton(), yes);
  // Without a Cancel button, Esc falls to No even though Yes is the default.
  EXPECT_EQ(box->escapeButton(), no);

  // The buttons are listed in reverse to show that default and escape do not depend on the order
  // given.
  auto okCancel = TQtDialogService::CreateMessageBox("Attenzione", "?", mtWarning,
                                                     {mbCancel, mbOK}, mbOK);
  EXPECT_EQ(okCancel->defaultButton(), ButtonNamed(*okCancel, "OK"));
  EXPECT_EQ(okCancel->escapeButton(), ButtonNamed(*okCancel, "Annulla"));

  // A deletion defaults to No; the save question keeps Yes and escapes to Cancel, never to No.
  auto deletion = TQtDialogService::CreateMessageBox("Conferma", "?", mtConfirmation,
                                                     {mbYes, mbNo}, mbNo);
  EXPECT_EQ(deletion->defaultButton(), ButtonNamed(*deletion, "No"));
  auto save = TQtDialogService::CreateMessageBox("Conferma", "Salvare le modifiche?",
                                                 mtConfirmation, {mbYes, mbNo, mbCancel}, mbYes);
  EXPECT_EQ(save->defaultButton(), ButtonNamed(*save, QString::fromUtf8("Sì")));
  EXPECT_EQ(save->escapeButton(), ButtonNamed(*save, "Annulla"));
}

TEST(QtDialogService, ARealBoxOpensOffscreenAndAnswersTheButtonClicked) {
  TQtDialogService service;
  QString title;
  bool clicked = false;
  // MessageDlg blocks until the box is answered, so the click is queued beforehand and runs inside
  // the box's own event loop.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) return;
    title = box->windowTitle();
    if (QPushButton* no = ButtonNamed(*box, "No")) {
      QTest::mouseClick(no, Qt::LeftButton);
      // Esc would answer mrNo as well; this flag shows that the answer came from the click.
      clicked = true;
    }
  });
  EXPECT_EQ(service.MessageDlg("Eliminare il record?", mtConfirmation, {mbYes, mbNo}), mrNo);
  EXPECT_TRUE(clicked);
  EXPECT_EQ(title, "Conferma");
}

TEST(QtDialogService, APlainMessageCarriesTheApplicationsTitle) {
  QString caption;
  QStringList buttons;
  // The callback takes the place of the user and returns the dialog's result, so nothing waits for
  // a click. The cast below relies on ShowMessage using a QMessageBox.
  TScopedModalRunner runner([&](QDialog& dialog) {
    caption = dialog.windowTitle();
    for (QAbstractButton* button : static_cast<QMessageBox&>(dialog).buttons())
      buttons << button->text();
    return 0;
  });
  TQtDialogService().ShowMessage("Anticipo registrato.");
  EXPECT_EQ(caption, "Cedolini");
  EXPECT_EQ(buttons, QStringList{"OK"});
}

// Esc is sent to each box as a real key press, so the result passes through Qt's escape button and
// not just EscapeResult. With OK as the only button, Esc answers OK.
TEST(QtDialogService, EscapeAndTheCloseBoxStopTheOperation) {
  TScopedModalRunner runner([](QDialog& dialog) {
    QTest::keyClick(&dialog, Qt::Key_Escape);
    // The key press has already closed the dialog, so its result is final here.
    return dialog.result();
  });
  TQtDialogService service;
  EXPECT_EQ(service.MessageDlg("?", mtConfirmation, {mbYes, mbNo}), mrNo);
  EXPECT_EQ(service.MessageDlg("?", mtConfirmation, {mbYes, mbNo, mbCancel}), mrCancel);
  EXPECT_EQ(service.MessageDlg("?", mtWarning, {mbOK, mbCancel}), mrCancel);
  EXPECT_EQ(service.MessageDlg("Fatto.", mtInformation, {mbOK}), mrOK);
}

TEST(QtDialogService, InputBoxReturnsTheTypedTextOnOkAndKeepsTheValueOnCancel) {
  auto dialog = TQtDialogService::CreateInputDialog("Nuova scadenza", "Data (gg/mm/aaaa):",
                                                    "12/12/2026");
  EXPECT_EQ(dialog->windowTitle(), "Nuova scadenza");
  EXPECT_EQ(dialog->labelText(), "Data (gg/mm/aaaa):");
  EXPECT_EQ(dialog->textValue(), "12/12/2026");
  EXPECT_EQ(dialog->okButtonText(), "OK");
  EXPECT_EQ(dialog->cancelButtonText(), "Annulla");

  TQtDialogService service;
  std::string value = "0";
  {
    // Each runner has a block of its own, so the accepting one is gone before the rejecting one is
    // installed.
    TScopedModalRunner runner([](QDialog& d) {
      static_cast<QInputDialog&>(d).setTextValue("250");
      d.accept();
      return d.result();
    });
    EXPECT_TRUE(service.InputQuery("Anticipo TFR", "Importo anticipo", value));
  }
  EXPECT_EQ(value, "250");
  {
    TScopedModalRunner runner([](QDialog& d) {
      // A text is typed before the cancel to show that it is dropped: the value stays "250" and
      // does not become "999".
      static_cast<QInputDialog&>(d).setTextValue("999");
      d.reject();
      return d.result();
    });
    EXPECT_FALSE(service.InputQuery("Anticipo TFR", "Importo anticipo", value));
  }
  EXPECT_EQ(value, "250");
}

TEST(QtDialogService, FileDialogsTakeThePlatformFilters) {
  struct Case {
    const char* Filter;
    QStringList Expected;
  };
  // A mask already in the text is not added twice, as the first case shows. "*.png;*.jpg" becomes
  // "(*.png *.jpg)", with spaces as Qt expects, and an empty filter gives an empty list.
  for (const Case& c : {
           Case{"File PDF (*.pdf)|*.pdf", {"File PDF (*.pdf)"}},
           Case{"Documento PDF|*.pdf", {"Documento PDF (*.pdf)"}},
           Case{"Immagini|*.png;*.jpg|Tutti i file (*.*)|*.*",
                {"Immagini (*.png *.jpg)", "Tutti i file (*.*)"}},
           Case{"", {}},
       })
    EXPECT_EQ(QtNameFilters(c.Filter), c.Expected) << c.Filter;

  const std::string cartella = ::testing::TempDir();
  auto open = TQtDialogService::CreateOpenDialog(
      "Seleziona la ricevuta del pagamento contributi INPS", "Documento PDF (*.pdf)|*.pdf", cartella);
  EXPECT_EQ(open->windowTitle(), "Seleziona la ricevuta del pagamento contributi INPS");
  EXPECT_EQ(open->acceptMode(), QFileDialog::AcceptOpen);
  EXPECT_EQ(open->fileMode(), QFileDialog::ExistingFile);
  EXPECT_EQ(open->nameFilters(), QStringList{"Documento PDF (*.pdf)"});
  // Compared as QDir and not as text, so a trailing slash makes no difference.
  EXPECT_EQ(QDir(open->directory()), QDir(QString::fromStdString(cartella)));

  auto save = TQtDialogService::CreateSaveDialog("File PDF (*.pdf)|*.pdf", "pdf",
                                                 "Liquidazione_3.pdf", "");
  EXPECT_EQ(save->acceptMode(), QFileDialog::AcceptSave);
  EXPECT_EQ(save->defaultSuffix(), "pdf");
  // Without a folder of its own a dialog opens in the program's folder, not the working one.
  const std::string programma = cartella + "/programma";
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(programma)));
  // Stays in force until the test ends, so the OpenFileName call below, which names no folder,
  // falls under it too.
  const TScopedProgramFolder folder(programma);
  EXPECT_EQ(QDir(TQtDialogService::CreateSaveDialog("File PDF (*.pdf)|*.pdf", "pdf", "a.pdf", "")
                     ->directory()),
            QDir(QString::fromStdString(programma)));

  TQtDialogService service;
  // Rejecting the dialog must come back as an empty path, the sign of a cancel.
  TScopedModalRunner cancel([](QDialog& d) {
    d.reject();
    return d.result();
  });
  EXPECT_EQ(service.OpenFileName("Seleziona", "Documento PDF (*.pdf)|*.pdf", ""), "");
}

}  // namespace
}  // namespace orv
