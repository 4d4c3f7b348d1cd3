/*
 * These tests drive real forms with QTest keys and clicks and check what the user would see:
 * visibility, focus, enabled state and the modal result. Modal cases install a TScopedModalRunner
 * whose step shows the form, acts on it and returns, so ShowModal comes back without an event loop
 * of its own. Questions about unsaved edits are answered in advance through TScriptedDialogs,
 * which also records their texts. The last tests check when the handlers set through OnUserChange,
 * OnClick and OnExit fire.
 */
#include "platform/ui/Form.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include "platform/ui/Binders.h"
#include "platform/ui/ModalRunner.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

// A small form: an edit, "OK" (default, mrOK), "Annulla" (cancel, mrCancel) and "Applica"
// with no modal result.
struct TFrmProva : TForm {
  // The member initialisers below run before this body, so the controls exist here. Their
  // declaration order is also their creation order, and so the tab order.
  TFrmProva() {
    SetCaption("Prova");
    SetClientSize(300, 120);
    edNome->setObjectName("edNome");
    SetDefaultButton(btnOK);
    SetCancelButton(btnAnnulla);
    SetButtonModalResult(btnOK, mrOK);
    SetButtonModalResult(btnAnnulla, mrCancel);
    SetActiveControl(edNome);
  }
  QLineEdit* edNome = new QLineEdit(this);
  QPushButton* btnOK = new QPushButton("OK", this);
  QPushButton* btnAnnulla = new QPushButton("Annulla", this);
  QPushButton* btnApplica = new QPushButton("Applica", this);
};

// Each step takes another route to the result: a click calls SetModalResult, Enter in the edit
// reaches the default button, Esc reaches the cancel button through keyPressEvent, and close()
// goes through closeEvent and reject().
TEST(Form, ShowModalAnswersTheModalResultOfTheButtonOrCancel) {
  struct Case {
    const char* Step;
    TModalResult Expected;
  };
  for (const Case& c : {Case{"ok", mrOK}, Case{"annulla", mrCancel}, Case{"enter", mrOK},
                        Case{"esc", mrCancel}, Case{"close", mrCancel}}) {
    TFrmProva form;
    const std::string step = c.Step;
    bool focused = false;
    QPoint offCentre;
    TScopedModalRunner runner([&](QDialog& dialog) {
      dialog.show();
      // Focus and position are read while the dialog is visible, because the step below hides it
      // before ShowModal returns.
      focused = form.ActiveControl() == form.edNome;
      offCentre = dialog.frameGeometry().center() -
                  dialog.screen()->availableGeometry().center();
      if (step == "ok") QTest::mouseClick(form.btnOK, Qt::LeftButton);
      if (step == "annulla") QTest::mouseClick(form.btnAnnulla, Qt::LeftButton);
      if (step == "enter") QTest::keyClick(form.edNome, Qt::Key_Return);
      if (step == "esc") QTest::keyClick(form.edNome, Qt::Key_Escape);
      if (step == "close") dialog.close();
      // The form must be closed by the step itself, since the runner has no loop that would end
      // it.
      EXPECT_FALSE(dialog.isVisible()) << step;
      return dialog.result();
    });
    EXPECT_EQ(form.ShowModal(), c.Expected) << step;
    EXPECT_EQ(form.ModalResult(), c.Expected) << step;
    EXPECT_TRUE(focused) << step;
    EXPECT_LE(offCentre.manhattanLength(), 8) << step;  // the frame comes with showing
  }
}

// The unchanged size also shows that FitToScreen leaves a form that fits its screen alone.
TEST(Form, AButtonWithoutModalResultLeavesTheFormOpen) {
  TFrmProva form;
  form.show();
  QTest::mouseClick(form.btnApplica, Qt::LeftButton);
  EXPECT_TRUE(form.isVisible());
  EXPECT_EQ(form.ModalResult(), mrNone);
  EXPECT_EQ(form.Caption(), "Prova");
  EXPECT_EQ(form.size(), QSize(300, 120));
}

TEST(Form, EscClicksTheCancelButtonWhichMayKeepTheFormOpen) {
  TFrmProva form;
  // btnApplica has no modal result, so its click runs the handler and nothing else. Had Esc gone
  // on to reject(), the form would have closed with mrCancel.
  form.SetCancelButton(form.btnApplica);
  int clicks = 0;
  OnClick(form.btnApplica, [&] { ++clicks; });
  form.show();
  QTest::keyClick(form.edNome, Qt::Key_Escape);
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(form.isVisible());
}

// A form whose edit holds a name not yet saved once typed; its save refuses an empty name.
struct TFrmModifiche : TFrmProva {
  // Empty at the start like the edit, so a new form has nothing unsaved until something is typed.
  std::string Salvato;
  // Tells a form closed by dropping its edits from one closed by saving them or without a
  // question.
  bool Scartato = false;

protected:
  bool HasUnsavedChanges() const override { return edNome->text().toStdString() != Salvato; }
  bool SaveChanges() override {
    // Trimming makes a name of blanks count as empty: "   " differs from the saved "" and raises
    // the question, yet cannot be saved.
    if (edNome->text().trimmed().isEmpty()) return false;
    Salvato = edNome->text().toStdString();
    return true;
  }
  void DiscardChanges() override {
    Scartato = true;
    edNome->setText(QString::fromStdString(Salvato));
  }
};

TEST(Form, ClosingWithUnsavedChangesAsksWhetherToSaveThem) {
  struct Case {
    const char* Step;  // how the user closes: Esc, the form's close() ("Chiudi"), the close box
    const char* Typed;
    TModalResult Answer;
    bool Closed;
    const char* Saved;
    bool Discarded;
  };
  // Yes saves "Rossi" and closes; No drops it and closes; Cancel changes nothing. Yes on "   " is
  // refused by SaveChanges, so the form stays open. The last row leaves the edit equal to the
  // saved "", so it closes with no question.
  for (const Case& c : {Case{"esc", "Rossi", mrYes, true, "Rossi", false},
                        Case{"chiudi", "Rossi", mrNo, true, "", true},
                        Case{"box", "Rossi", mrCancel, false, "", false},
                        Case{"esc", "   ", mrYes, false, "", false},
                        Case{"chiudi", "", mrNone, true, "", false}}) {
    testing::TScriptedDialogs dialogs;
    // mrNone marks the row where no question is expected, so no answer is prepared for it.
    if (c.Answer != mrNone) dialogs.Answer(c.Answer);
    TFrmModifiche form;
    // btnAnnulla carries mrCancel and would close the form without passing through CloseQuery.
    // With no cancel button, Esc goes to reject(), which asks.
    form.SetCancelButton(nullptr);
    form.show();
    form.edNome->setText(c.Typed);
    const std::string step = c.Step;
    if (step == "esc") QTest::keyClick(form.edNome, Qt::Key_Escape);
    if (step == "chiudi") form.close();
    if (step == "box") {
      QCloseEvent box;
      // Sends the form a bare close event, as the window system does for the close box, without
      // calling close().
      QApplication::sendEvent(&form, &box);
    }
    EXPECT_EQ(!form.isVisible(), c.Closed) << step << " " << c.Typed;
    EXPECT_EQ(form.Salvato, c.Saved) << step;
    EXPECT_EQ(form.Scartato, c.Discarded) << step;
    // After No the edit is back at the saved name, which is "" here; after the other answers the
    // typed text stays.
    EXPECT_EQ(form.edNome->text().toStdString(), c.Discarded ? "" : c.Typed) << step;
    const std::vector<std::string> asked =
        c.Answer == mrNone ? std::vector<std::string>{}
                           : std::vector<std::string>{"Salvare le modifiche?"};
    EXPECT_EQ(dialogs.Texts(), asked) << step;
  }
}

// A hidden form takes the branch of closeEvent that asks by itself. Cancel makes it ignore the
// event, and close() reports that as false.
TEST(Form, AFormNotShownAsksToo) {
  testing::TScriptedDialogs dialogs;
  dialogs.Answer(mrCancel);
  TFrmModifiche form;
  form.edNome->setText("Rossi");
  EXPECT_FALSE(form.close());
  EXPECT_EQ(dialogs.Texts(), std::vector<std::string>{"Salvare le modifiche?"});
}

// The chain enters the panel's edits before `third`, following creation order across parents.
// isEnabled() counts a disabled ancestor, so the edits report false without being disabled
// themselves.
TEST(Form, TabOrderIsTheOrderOfCreationAndADisabledPanelDisablesItsControls) {
  TForm form;
  auto* panel = new QGroupBox(&form);
  auto* first = new QLineEdit(panel);
  auto* second = new QLineEdit(panel);
  auto* third = new QLineEdit(&form);
  form.show();
  first->setFocus();
  EXPECT_EQ(first->nextInFocusChain(), second);
  EXPECT_EQ(second->nextInFocusChain(), third);
  panel->setEnabled(false);
  EXPECT_FALSE(first->isEnabled());
  EXPECT_FALSE(second->isEnabled());
  EXPECT_TRUE(third->isEnabled());
}

// While the data read only, a form that shows disables its editing commands and keeps them so,
// also when the form enables them again later; the other commands are left alone.
TEST(Form, WhileTheDataReadOnlyEditingCommandsShowDisabledAndStaySo) {
  for (const char* nome : {"btnNuovo", "BtnModifica", "btnSalva", "btnElimina",
                           "btnRegistraAnticipo", "btnPagato", "btnNonPagato"})
    EXPECT_TRUE(IsEditingCommand(nome)) << nome;
  // "btnAggiorna" shares its first letters with "Aggiungi" but does not begin with the whole word;
  // "edNuovo" and "Salva" lack the button prefix.
  for (const char* nome : {"btnChiudi", "btnAnnulla", "btnStampa", "btnCedolinoPDF",
                           "btnAggiorna", "edNuovo", "Salva"})
    EXPECT_FALSE(IsEditingCommand(nome)) << nome;

  // Set before the form shows, because showEvent is where the flag is read.
  SetFormsReadOnly(true);
  TForm form;
  auto* salva = new QPushButton("Salva", &form);
  salva->setObjectName("btnSalva");
  auto* chiudi = new QPushButton("Chiudi", &form);
  chiudi->setObjectName("btnChiudi");
  form.show();
  EXPECT_FALSE(salva->isEnabled());
  EXPECT_TRUE(chiudi->isEnabled());
  // The event filter undoes this call before it returns, so no event processing is needed before
  // the check.
  salva->setEnabled(true);
  EXPECT_FALSE(salva->isEnabled());
  form.hide();
  // The flag is shared by the whole process; left on, it would lock the editing buttons of forms
  // in later tests. A new form follows because the first one keeps its lock.
  SetFormsReadOnly(false);

  TForm scrivibile;
  auto* nuovo = new QPushButton("Nuovo", &scrivibile);
  nuovo->setObjectName("btnNuovo");
  scrivibile.show();
  EXPECT_TRUE(nuovo->isEnabled());
}

// A form of the given client size with an edit at its top left, a panel holding an edit, and
// "Chiudi" at its bottom right.
struct TFrmAlta : TForm {
  // The controls have fixed places and no layout, so FitToScreen cannot simply shrink the form. At
  // 300x200 the button sits at (202, 162) and ends 8 pixels short of the right and bottom edges.
  explicit TFrmAlta(QSize size) {
    SetClientSize(size.width(), size.height());
    edPrimo->setGeometry(8, 8, 120, 24);
    pnlDati->setGeometry(8, 40, 200, 60);
    edDato->setGeometry(8, 20, 120, 24);
    btnChiudi->setGeometry(size.width() - 98, size.height() - 38, 90, 30);
    SetCancelButton(btnChiudi);
    SetButtonModalResult(btnChiudi, mrCancel);
  }
  QLineEdit* edPrimo = new QLineEdit(this);
  QGroupBox* pnlDati = new QGroupBox(this);
  QLineEdit* edDato = new QLineEdit(pnlDati);
  QPushButton* btnChiudi = new QPushButton("Chiudi", this);
};

TEST(Form, AFormLargerThanItsScreenOpensAtTheScreensRoomAndScrollsToTheFocus) {
  const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
  // One form fits, one is too tall only, and one is too large both ways. Height therefore decides
  // `larger` below, though the second form's width fits.
  for (const QSize designed : {QSize(300, 200), QSize(screen.width() - 100, screen.height() + 300),
                               QSize(screen.width() + 400, screen.height() + 300)}) {
    TFrmAlta form(designed);
    bool reached = false;
    TScopedModalRunner runner([&](QDialog&) {
      form.show();
      form.activateWindow();
      // Focus changes are reported for the active window, and the scrolling checked below depends
      // on them.
      EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
      const QRect room = form.screen()->availableGeometry();
      EXPECT_TRUE(room.contains(form.frameGeometry())) << designed.width() << "x" << designed.height();
      const bool larger = designed.height() > room.height();
      EXPECT_EQ(form.ScrollArea() != nullptr, larger);
      if (larger) {
        // Controls keep their places on the page, their tab order and their form.
        EXPECT_EQ(form.btnChiudi->pos(), QPoint(designed.width() - 98, designed.height() - 38));
        // Moving the controls into the page must keep the order edPrimo, pnlDati, edDato,
        // btnChiudi, in which they were made.
        EXPECT_EQ(form.edPrimo->nextInFocusChain(), form.pnlDati);
        EXPECT_EQ(form.edDato->nextInFocusChain(), form.btnChiudi);
        EXPECT_EQ(form.btnChiudi->window(), &form);
        EXPECT_EQ(form.findChild<QPushButton*>(), form.btnChiudi);
        // The button lies in the far corner of the page, out of view at first. Focusing it raises
        // focusChanged, and the form's handler scrolls until the button is inside the viewport.
        form.btnChiudi->setFocus();
        const QRect shown(form.btnChiudi->mapTo(form.ScrollArea()->viewport(), QPoint(0, 0)),
                          form.btnChiudi->size());
        EXPECT_TRUE(form.ScrollArea()->viewport()->rect().contains(shown));
      }
      QTest::keyClick(&form, Qt::Key_Escape);  // the cancel button still answers Esc
      reached = true;
      return int(form.ModalResult());
    });
    EXPECT_EQ(form.ShowModal(), mrCancel);
    // Guards against a run in which the step, and with it the checks inside, was not carried out.
    EXPECT_TRUE(reached);
  }
}

// Setting the index in code stays silent. Key Up then moves from 2 to 1, and that choice counts
// once.
TEST(Binders, ComboFiresOnlyOnTheUsersChoice) {
  TForm form;
  auto* combo = new QComboBox(&form);
  combo->addItems({"Gennaio", "Febbraio", "Marzo"});
  int changes = 0;
  OnUserChange(combo, [&] { ++changes; });
  form.show();
  combo->setCurrentIndex(2);
  EXPECT_EQ(changes, 0);
  combo->setFocus();
  QTest::keyClick(combo, Qt::Key_Up);
  EXPECT_EQ(combo->currentIndex(), 1);
  EXPECT_EQ(changes, 1);
}

// Unlike the combo's handler, this one follows the state whoever changes it: setting it counts 1,
// repeating the same value adds nothing, and the click that clears it makes 2.
TEST(Binders, CheckBoxFiresAlsoOnAChangeInCode) {
  TForm form;
  auto* check = new QCheckBox("Usa tabella CCNL automatica", &form);
  int clicks = 0;
  OnClick(check, [&] { ++clicks; });
  form.show();
  check->setChecked(true);
  EXPECT_EQ(clicks, 1);
  check->setChecked(true);  // no change, no event
  EXPECT_EQ(clicks, 1);
  QTest::mouseClick(check, Qt::LeftButton);
  EXPECT_FALSE(check->isChecked());
  EXPECT_EQ(clicks, 2);
}

TEST(Binders, ExitFiresWhenTheFocusLeaves) {
  TForm form;
  auto* hiring = new QLineEdit(&form);
  auto* other = new QLineEdit(&form);
  int exits = 0;
  OnExit(hiring, [&] { ++exits; });
  form.show();
  // setFocus moves the real focus only in an active window; otherwise the exit would not be seen.
  QApplication::setActiveWindow(&form);
  hiring->setFocus();
  EXPECT_EQ(exits, 0);
  other->setFocus();
  EXPECT_EQ(exits, 1);
}

}  // namespace
}  // namespace orv
