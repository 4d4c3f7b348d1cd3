/*
 * Checks how exceptions raised in handlers reach the user and how the main form's restoring is
 * reported. TScriptedDialogs records the boxes that would be shown, so each test raises something,
 * through Guard or through plain event delivery, and then reads captions and texts back. The tests
 * share the one application object, so what a test sets on it has to be taken off again.
 */
#include "platform/ui/Application.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include "platform/os/Abort.h"
#include "platform/ui/Binders.h"
#include "platform/ui/Form.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

using testing::TScriptedDialogs;

TEST(Application, ExceptionTextEndsInAStop) {
  struct Case {
    const char* Message;
    const char* Shown;
  };
  // The empty message is the edge case: it ends in none of the three marks, so it is shown as a
  // lone ".".
  for (const Case& c : {Case{"Record not found", "Record not found."},
                        Case{"Dati salvati.", "Dati salvati."},
                        Case{"Arguments are invalid!", "Arguments are invalid!"},
                        Case{"Procedere?", "Procedere?"}, Case{"", "."}})
    EXPECT_EQ(TApplication::ExceptionText(c.Message), c.Shown) << c.Message;
}

TEST(Application, AnExceptionFromASlotIsShownOnceAndTheFormStaysOpen) {
  TScriptedDialogs dialogs;
  TForm form;
  auto* button = new QPushButton("Salva", &form);
  // Guard catches this inside the slot, so notify has nothing left to catch and exactly one box is
  // recorded.
  OnClick(button, [] { throw EDatabaseError("Field 'ID' must have a value"); });
  form.show();
  QTest::mouseClick(button, Qt::LeftButton);

  ASSERT_EQ(dialogs.Records().size(), 1u);
  EXPECT_EQ(dialogs.Records()[0].Caption, "Errore");
  EXPECT_EQ(dialogs.Records()[0].Text, "Field 'ID' must have a value.");
  EXPECT_TRUE(form.isVisible());
}

TEST(Application, AbortShowsNothing) {
  TScriptedDialogs dialogs;
  Guard([] { Abort(); });
  EXPECT_TRUE(dialogs.Records().empty());
}

// An object whose event handler raises, with no Guard around it.
class TRaisingObject : public QObject {
protected:
  bool event(QEvent* event) override {
    if (event->type() == QEvent::User) throw Exception("Errore di lettura");
    return QObject::event(event);
  }
};

TEST(Application, NotifyIsTheBackstopForAHandlerWithoutGuard) {
  TScriptedDialogs dialogs;
  TRaisingObject object;
  QEvent event(QEvent::User);
  // The event is delivered through notify, which catches the exception and answers false in place
  // of the receiver's result.
  EXPECT_FALSE(QCoreApplication::sendEvent(&object, &event));
  // Qt's queue takes ownership of a posted event, hence the new, while the sent one can live on
  // the stack. Each delivery raises once, which makes two texts.
  QCoreApplication::postEvent(&object, new QEvent(QEvent::User));
  QCoreApplication::processEvents();
  EXPECT_EQ(dialogs.Texts(),
            (std::vector<std::string>{"Errore di lettura.", "Errore di lettura."}));
}

TEST(Application, ACreationHandlerThatFailsIsShownAndTheFormStillOpens) {
  TScriptedDialogs dialogs;
  // A form's constructor runs its creation handler through Guard.
  struct TFrmProva : TForm {
    TFrmProva() {
      SetCaption("Prova");
      // Without Guard the exception would leave the constructor and there would be no form to
      // show.
      Guard([this] {
        FirstStep = true;
        throw Exception("Tabella non trovata");
        SecondStep = true;  // the rest of the handler is skipped
      });
    }
    bool FirstStep = false;
    bool SecondStep = false;
  } form;
  form.show();
  EXPECT_TRUE(form.FirstStep);
  EXPECT_FALSE(form.SecondStep);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Tabella non trovata."});
}

TEST(Application, RestoringTheMainFormCallsOnRestore) {
  TApplication& application = *Application();
  QWidget mainForm;
  application.SetMainForm(&mainForm);
  mainForm.show();
  int restores = 0;
  application.SetOnRestore([&] { ++restores; });

  application.Minimize();
  EXPECT_TRUE(mainForm.isMinimized());
  EXPECT_EQ(restores, 0);
  application.Restore();
  EXPECT_FALSE(mainForm.isMinimized());
  EXPECT_EQ(restores, 1);
  application.Restore();  // not minimised: nothing to restore
  EXPECT_EQ(restores, 1);

  // The handler refers to a local counter and the form is a local too, while the application
  // outlives this test.
  application.SetOnRestore(nullptr);
  application.SetMainForm(nullptr);
}

}  // namespace
}  // namespace orv
