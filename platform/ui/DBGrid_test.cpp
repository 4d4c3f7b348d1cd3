/*
 * Drives a data-bound grid with key, mouse, wheel and scroll-bar input, then checks both sides of
 * the binding: what the grid shows and what the in-memory dataset holds. Fill loads the rows,
 * sizes and attaches the grid, and clears the dataset's log, so later hook counts cover only what
 * the test did. Keys go to the widget with the focus, since an open cell editor takes the keyboard
 * from the grid. Where a question or an error message is expected, a TScriptedDialogs object must
 * exist before the key that raises it.
 */
#include "platform/ui/DBGrid.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <algorithm>

#include "platform/ui/ColumnWidth.h"
#include "testing/MemoryDataSet.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

using testing::TMemoryDataSet;
using testing::TScriptedDialogs;

// A dataset of `rows` rows (ID, NOME, IMPORTO = ID x 1.5) under a grid of exactly 20 visible
// rows over columns ID (read-only), NOME and IMPORTO, shown in the active window.
class DBGridTest : public ::testing::Test {
public:
  // The fields must be defined before Open, and the grid is attached last, when its rows, columns
  // and height are already settled.
  void Fill(int rows) {
    Data.FieldDefs().Add("ID", ftInteger);
    Data.FieldDefs().Add("NOME", ftString, 20);
    Data.FieldDefs().Add("IMPORTO", ftCurrency);
    Data.Open();
    for (int id = 1; id <= rows; ++id) {
      Data.Append();
      Data.FieldByName("ID")->SetAsInteger(id);
      Data.FieldByName("NOME")->SetAsString("Nome " + std::to_string(id));
      Data.FieldByName("IMPORTO")->SetAsFloat(id * 1.5);
      Data.Post();
    }
    // The appends leave the dataset on its last record; the tests count their moves from record 1.
    Data.First();
    Source.SetDataSet(&Data);
    Grid.SetColumns({{"ID", "ID", 45, true}, {"NOME", "Nome", 120}, {"IMPORTO", "Importo", 90}});
    Grid.verticalHeader()->setDefaultSectionSize(20);
    Grid.resize(400, 400);
    Grid.show();
    // Header and frame take part of the widget's height, so that part is measured and added back.
    // If a 400-high grid leaves a viewport of 370, the new height is 400 + 400 - 370 = 430, which
    // leaves 400: 20 rows of 20 pixels. The grid must be shown first, or the measured viewport
    // would not be the laid-out one.
    Grid.resize(400, 400 + 20 * 20 - Grid.viewport()->height());
    Grid.SetDataSource(&Source);
    // Without an active window the application reports no focus widget, and Key could not reach an
    // open editor.
    QApplication::setActiveWindow(&Grid);
    Grid.setFocus();
    // Loading posted each row; dropping those entries lets Count("InternalPost") start at zero.
    Data.Log().clear();
  }

  int Id() { return Data.FieldByName("ID")->AsInteger(); }
  // The ID the grid shows in its current row.
  int ShownId() {
    // Reads the ID through the model, not the dataset, so comparing it with RecNo shows whether
    // the grid has fallen out of step.
    return Grid.model()->data(Grid.model()->index(Grid.currentIndex().row(), 0)).toInt();
  }
  int Count(const std::string& hook) {
    return static_cast<int>(std::count(Data.Log().begin(), Data.Log().end(), hook));
  }
  void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // An open editor has the focus and must get the key first; with no focus widget at all the
    // grid gets it.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &Grid;
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
  }
  // Puts the current cell on the IMPORTO column and types `text` into it.
  void TypeAmount(const QString& text) {
    Grid.setCurrentIndex(Grid.model()->index(Grid.currentIndex().row(), 2));
    // The first character goes to the grid, which opens the editor; the rest must go to the
    // editor, which has the focus by then. "1234,5" is sent as "1" and then "234,5".
    QTest::keyClicks(&Grid, text.left(1));
    if (text.size() > 1) QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
  }
  bool EditorOpen() { return Grid.EditorMode(); }

  TMemoryDataSet Data;
  TDataSource Source;
  TDBGrid Grid;
};

TEST_F(DBGridTest, ReadsOnlyTheRowsInViewAndFollowsTheDataSet) {
  Fill(10000);
  ASSERT_EQ(Grid.VisibleRowCount(), 20);
  // The dataset buffers one record for each visible row, not the 10000 it holds.
  EXPECT_EQ(Data.BufferCount(), 20);
  EXPECT_EQ(Grid.model()->rowCount(), 20);
  EXPECT_EQ(Grid.columnWidth(0), 45);
  EXPECT_EQ(Grid.model()->headerData(2, Qt::Horizontal).toString(), "Importo");
  // Baseline for the reads that the moves below cause, leaving out those made while loading and
  // attaching.
  const int fetchesAtOpen = Data.Fetches();
  QScrollBar* bar = Grid.verticalScrollBar();
  // Bar positions count from 0 and record numbers from 1: 10000 records give 0 to 9999, and
  // position 5000 below is record 5001.
  EXPECT_EQ(bar->maximum(), 9999);
  EXPECT_EQ(bar->value(), 0);

  Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(Data.RecNo(), 10000);
  // The last record lands on the bottom row of the 20, so the view stays full instead of leaving
  // empty rows below it.
  EXPECT_EQ(Grid.currentIndex().row(), 19);
  EXPECT_EQ(ShownId(), 10000);
  EXPECT_EQ(bar->value(), 9999);

  Key(Qt::Key_PageUp);
  // A page is the 20 visible rows: 10000 - 20 = 9980.
  EXPECT_EQ(Data.RecNo(), 9980);
  EXPECT_EQ(ShownId(), 9980);

  bar->setSliderPosition(5000);  // the user drags the bar to the middle
  EXPECT_EQ(Data.RecNo(), 5001);
  EXPECT_EQ(Id(), 5001);
  EXPECT_EQ(ShownId(), 5001);
  EXPECT_EQ(bar->value(), 5000);

  Key(Qt::Key_Down);
  EXPECT_EQ(Data.RecNo(), 5002);
  EXPECT_EQ(ShownId(), 5002);
  // Qt counts 120 units to a wheel notch, so -240 is two notches down; at one record a notch, 5002
  // becomes 5004.
  QWheelEvent wheel(QPointF(50, 50), Grid.mapToGlobal(QPoint(50, 50)), {}, {0, -240},
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Grid.viewport(), &wheel);
  EXPECT_EQ(Data.RecNo(), 5004);

  const int fetches = Data.Fetches() - fetchesAtOpen;
  // The lower bound proves that the moves are counted at all; without it the upper bound would
  // also pass on a counter that stands still.
  EXPECT_GT(fetches, 20);
  EXPECT_LT(fetches, 500) << "the grid read far more records than it shows";
  // Painting reads the rows in view, no more.
  const int beforePaint = Data.Fetches();
  Grid.grab();
  EXPECT_EQ(Data.Fetches(), beforePaint);
}

TEST_F(DBGridTest, ACellClickFindsTheClickedRecordCurrent) {
  Fill(50);
  std::vector<std::pair<std::string, int>> clicks;
  // The handler reads the dataset's ID at the moment it is called, so the pair NOME and 7 proves
  // that the record had moved before the handler ran.
  Grid.SetOnCellClick([&](const TColumn& column) { clicks.emplace_back(column.FieldName, Id()); });
  // Model rows count from 0: row 6 is record 7.
  const QModelIndex cell = Grid.model()->index(6, 1);
  QTest::mouseClick(Grid.viewport(), Qt::LeftButton, {}, Grid.visualRect(cell).center());
  EXPECT_EQ(Data.RecNo(), 7);
  EXPECT_EQ(clicks, (std::vector<std::pair<std::string, int>>{{"NOME", 7}}));
  EXPECT_EQ(Grid.currentIndex().row(), 6);
}

TEST_F(DBGridTest, TypedAmountIsPostedOnceWhenTheRowIsLeft) {
  Fill(5);
  Key(Qt::Key_Down);
  TypeAmount("1234,5");
  EXPECT_TRUE(EditorOpen());
  EXPECT_EQ(Data.State(), dsEdit);
  // Leaving the row has to do three things in order: take the editor's text into the field, post
  // record 2, then move to record 3.
  Key(Qt::Key_Down);
  EXPECT_EQ(Count("InternalPost"), 1);
  EXPECT_EQ(Data.State(), dsBrowse);
  EXPECT_EQ(Data.RecNo(), 3);
  // Goes back to record 2, whose amount was 2 x 1.5 = 3 before the typing.
  Data.Prior();
  // The comma typed is the decimal separator, so "1234,5" is stored as 1234.5.
  EXPECT_EQ(Data.FieldByName("IMPORTO")->AsCurrency(), Currency::FromDouble(1234.5));
}

TEST_F(DBGridTest, ATextTheFieldRefusesIsShownAndKeepsTheEditor) {
  Fill(5);
  // Must be in place before the Down key, whose failed conversion raises the message.
  TScriptedDialogs dialogs;
  TypeAmount("abc");
  Key(Qt::Key_Down);
  EXPECT_EQ(dialogs.Texts(),
            std::vector<std::string>{"'abc' is not a valid value for field 'IMPORTO'."});
  EXPECT_TRUE(EditorOpen());
  EXPECT_EQ(Count("InternalPost"), 0);
  // The refused text also stops the move: the record stays current with its old amount, 1 x 1.5,
  // and the user can correct what was typed.
  EXPECT_EQ(Data.RecNo(), 1);
  EXPECT_EQ(Data.FieldByName("IMPORTO")->AsFloat(), 1.5);

  // With the editor still open, one Esc drops both the text and the record's edit.
  Key(Qt::Key_Escape);
  EXPECT_FALSE(EditorOpen());
  EXPECT_EQ(Data.State(), dsBrowse);
}

// NOME holds 20 characters: the editor takes no more, so the cell never shows text the field
// would cut when posting; the amount's editor has no such bound.
TEST_F(DBGridTest, ATextCellTakesNoMoreThanItsFieldHolds) {
  Fill(5);
  Grid.setCurrentIndex(Grid.model()->index(0, 1));
  QTest::keyClicks(&Grid, "A");
  // 26 letters are typed in all, "A" and these 25; the editor keeps the first 20, up to "t".
  QTest::keyClicks(QApplication::focusWidget(), "bcdefghijklmnopqrstuvwxyz");
  EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget())->text(), "Abcdefghijklmnopqrst");
  // Moving down posts record 1, and First returns to it to read what was stored.
  Key(Qt::Key_Down);
  Data.First();
  EXPECT_EQ(Data.FieldByName("NOME")->AsString(), "Abcdefghijklmnopqrst");

  TypeAmount("1234567890123456789012,5");
  // 22 digits, the comma and the last digit make 24 characters, past the 20 that bound NOME.
  EXPECT_EQ(qobject_cast<QLineEdit*>(QApplication::focusWidget())->text().size(), 24);
  Key(Qt::Key_Escape);
}

TEST_F(DBGridTest, EscRestoresTheStoredValue) {
  Fill(5);
  TypeAmount("999");
  // Enter moves the text into the field and closes the editor but does not post: the field reads
  // 999 while the log holds no InternalPost.
  Key(Qt::Key_Return);
  QCoreApplication::processEvents();  // the editor commits on Enter through a queued call
  EXPECT_FALSE(EditorOpen());
  EXPECT_EQ(Data.FieldByName("IMPORTO")->AsFloat(), 999);
  // The editor is already closed, so this Esc cancels the record's edit and brings back 1 x 1.5 =
  // 1.5.
  Key(Qt::Key_Escape);
  EXPECT_EQ(Data.State(), dsBrowse);
  EXPECT_EQ(Data.FieldByName("IMPORTO")->AsFloat(), 1.5);
  EXPECT_EQ(Count("InternalPost"), 0);
}

TEST_F(DBGridTest, APostFromElsewhereTakesTheEditorsTextAndClosesIt) {
  Fill(5);
  TypeAmount("77");
  // The post does not come through the grid, so the open editor must hand over its text before the
  // record is written, or 77 would be lost.
  Data.Post();  // as the navigator's post button does
  EXPECT_FALSE(EditorOpen());
  EXPECT_EQ(Data.State(), dsBrowse);
  EXPECT_EQ(Data.FieldByName("IMPORTO")->AsFloat(), 77);
  Data.Next();  // the editor's text goes to no other record
  // Record 2 still has its own 2 x 1.5 = 3, and moving there causes no second post.
  EXPECT_EQ(Data.FieldByName("IMPORTO")->AsFloat(), 3);
  EXPECT_EQ(Count("InternalPost"), 1);
}

TEST_F(DBGridTest, CtrlDelDeletesOnlyAfterYes) {
  Fill(5);
  TScriptedDialogs dialogs;
  // Answers are used in the order given: the first Ctrl+Del gets No and the second Yes.
  dialogs.Answer(mrNo);
  dialogs.Answer(mrYes);
  Key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Data.RowCount(), 5);
  Key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Data.RowCount(), 4);
  // Deleting record 1 makes the one after it current.
  EXPECT_EQ(Id(), 2);
  ASSERT_EQ(dialogs.Records().size(), 2u);
  EXPECT_EQ(dialogs.Records()[0].Text, "Eliminare il record?");
  EXPECT_EQ(dialogs.Records()[0].Caption, "Conferma");
}

TEST_F(DBGridTest, NoEditorWhereTheGridColumnFieldOrDataSetIsReadOnly) {
  Fill(5);
  // Each case turns on one single reason for refusing an editor; Column is the cell where the key
  // is typed. The first needs no setup, as Fill already declares ID read-only.
  struct Case {
    const char* Name;
    std::function<void(DBGridTest&)> Set;
    int Column;
  };
  const std::vector<Case> cases = {
      {"read-only column", [](DBGridTest&) {}, 0},
      {"read-only grid", [](DBGridTest& t) { t.Grid.SetReadOnly(true); }, 1},
      {"read-only field", [](DBGridTest& t) { t.Data.FieldByName("NOME")->SetReadOnly(true); }, 1},
      {"read-only dataset", [](DBGridTest& t) { t.Data.SetReadOnly(true); }, 1},
      {"no AutoEdit", [](DBGridTest& t) { t.Source.SetAutoEdit(false); }, 1},
  };
  for (const Case& c : cases) {
    c.Set(*this);
    Grid.setCurrentIndex(Grid.model()->index(0, c.Column));
    QTest::keyClicks(&Grid, "7");
    EXPECT_FALSE(EditorOpen()) << c.Name;
    EXPECT_EQ(Data.State(), dsBrowse) << c.Name;
    // Undoes what any of the cases may have set, so that the next one is refused for its own
    // reason alone.
    Grid.SetReadOnly(false);
    Data.FieldByName("NOME")->SetReadOnly(false);
    Data.SetReadOnly(false);
    Source.SetAutoEdit(true);
  }
  // A read-only dataset must also ignore the keys that insert and delete records.
  Data.SetReadOnly(true);
  Key(Qt::Key_Insert);
  Key(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(Data.State(), dsBrowse);
  EXPECT_EQ(Data.RowCount(), 5);
}

TEST_F(DBGridTest, InsertInsertsAndDownOnTheLastRowAppends) {
  Fill(3);
  Key(Qt::Key_Insert);
  EXPECT_EQ(Data.State(), dsInsert);
  EXPECT_EQ(Data.RecNo(), -1);  // no record number: the bar has three positions
  // Positions 0, 1 and 2 are enough to show the start, the end and somewhere between; an
  // unnumbered record sits at 1.
  EXPECT_EQ(Grid.verticalScrollBar()->maximum(), 2);
  EXPECT_EQ(Grid.verticalScrollBar()->value(), 1);
  // Esc drops the new row, and the row count is back at 3.
  Key(Qt::Key_Escape);
  EXPECT_EQ(Data.State(), dsBrowse);
  EXPECT_EQ(Data.RowCount(), 3);

  Key(Qt::Key_End, Qt::ControlModifier);
  Key(Qt::Key_Down);
  EXPECT_EQ(Data.State(), dsInsert);
  // The three records and the new row not yet posted.
  EXPECT_EQ(Grid.model()->rowCount(), 4);
  Key(Qt::Key_Down);  // an untouched new row appends nothing more
  EXPECT_EQ(Data.State(), dsInsert);
  EXPECT_EQ(Grid.model()->rowCount(), 4);
}

TEST_F(DBGridTest, AGridAttachedOnTheLastRecordShowsTheRecordsBeforeIt) {
  Data.FieldDefs().Add("ID", ftInteger);
  Data.Open();
  for (int id = 1; id <= 5; ++id) {
    Data.Append();
    Data.FieldByName("ID")->SetAsInteger(id);
    Data.Post();
  }
  // Shown and sized before it is attached, so the grid has room for all five records when it first
  // reads them.
  Grid.show();
  Grid.resize(400, 400);
  // No First call precedes this: the dataset is still on ID 5, and the grid must read backwards
  // from there to fill the rows above.
  Source.SetDataSet(&Data);
  Grid.SetDataSource(&Source);
  ASSERT_EQ(Grid.model()->rowCount(), 5);
  EXPECT_EQ(Grid.model()->data(Grid.model()->index(0, 0)).toInt(), 1);
  EXPECT_EQ(Grid.currentIndex().row(), 4);
  EXPECT_EQ(Id(), 5);
}

TEST_F(DBGridTest, AFillingLastColumnTakesTheWidthLeftAndNeverScrollsSideways) {
  Fill(3);
  Data.Edit();
  // Exactly the 20 characters that NOME holds, the longest value it can show.
  Data.FieldByName("NOME")->SetAsString("Nome molto lungo xyz");
  Data.Post();
  Grid.SetColumns({{"ID", "ID", 45, true}, {"IMPORTO", "Importo", 90}, {"NOME", "Nome", 60}});
  Grid.SetLastColumnFills(true);
  // The width the first two columns leave, measured anew at each call because it changes with
  // every resize.
  auto restante = [&] { return Grid.viewport()->width() - Grid.columnWidth(0) - Grid.columnWidth(1); };
  for (const int larghezza : {250, 500}) {
    Grid.resize(larghezza, Grid.height());
    QApplication::processEvents();
    // Filling applies only while the space left is more than the declared 60, so the checks below
    // would mean nothing otherwise.
    ASSERT_GT(restante(), 60) << larghezza;
    EXPECT_EQ(Grid.columnWidth(2), restante()) << larghezza;
    EXPECT_EQ(Grid.horizontalScrollBar()->maximum(), 0) << larghezza;
  }
  // The long name would need more than the 250-wide grid leaves: it is elided, not widened for.
  Grid.resize(250, Grid.height());
  QApplication::processEvents();
  const QFontMetrics metriche(Grid.font());
  EXPECT_GT(metriche.horizontalAdvance("Nome molto lungo xyz"), Grid.columnWidth(2));
  // A grid too narrow keeps the declared width.
  Grid.resize(150, Grid.height());
  QApplication::processEvents();
  // With the first two columns at 45 and 90, a 150-wide grid leaves at most 15 pixels, less than
  // the declared 60.
  EXPECT_EQ(Grid.columnWidth(2), 60);
}

// An elided column keeps its declared width whatever its values (its caption's when wider); a value
// cut by its column, there or in the last that fills, is whole in the cell's tooltip.
TEST_F(DBGridTest, AnElidedColumnKeepsItsWidthAndCutValuesAreWholeInTheirTooltips) {
  Fill(3);
  Data.Edit();
  Data.FieldByName("NOME")->SetAsString("Nome molto lungo xyz");
  Data.Post();
  Grid.resize(400, Grid.height());
  // The final true in a column's braces marks it as elided; IMPORTO goes without it, being the
  // last column, which fills.
  Grid.SetColumns({{"NOME", "Nome", 80, false, {}, true},
                   {"ID", "Numero progressivo", 10, false, {}, true},
                   {"IMPORTO", "Importo", 60}});
  Grid.SetLastColumnFills(true);
  QApplication::processEvents();
  EXPECT_FALSE(Grid.wordWrap());
  EXPECT_EQ(Grid.columnWidth(0), 80);
  EXPECT_GT(Grid.columnWidth(1), 10);  // the caption's width
  EXPECT_EQ(Grid.columnWidth(1), CaptionWidthFor(Grid, 1));
  EXPECT_EQ(Grid.horizontalScrollBar()->maximum(), 0);

  const auto suggerimento = [&](int row, int col) {
    return Grid.CellToolTip(Grid.model()->index(row, col)).toStdString();
  };
  EXPECT_EQ(suggerimento(0, 0), "Nome molto lungo xyz");  // the record edited is current
  // A value that fits its column gets no tooltip: here the ID is "1".
  EXPECT_EQ(suggerimento(0, 1), "");
  EXPECT_EQ(suggerimento(0, 2), "");
  // An invalid index, as for a point outside the cells, gives an empty text.
  EXPECT_EQ(Grid.CellToolTip(QModelIndex()).toStdString(), "");

  // The last column narrowed below its value's width by a fixed grid: its tooltip has it whole.
  Grid.SetColumns({{"ID", "ID", 45}, {"NOME", "Nome", 60}});
  Grid.resize(100, Grid.height());
  QApplication::processEvents();
  EXPECT_EQ(suggerimento(0, 1), "Nome molto lungo xyz");
  // Without an elided column or one that fills, cells wrap again.
  Grid.SetLastColumnFills(false);
  EXPECT_TRUE(Grid.wordWrap());
}

TEST_F(DBGridTest, NoColumnsShowsEveryVisibleField) {
  Data.FieldDefs().Add("ID", ftInteger);
  Data.FieldDefs().Add("NASCOSTO", ftInteger);
  Data.FieldDefs().Add("NOME", ftString, 20);
  Data.Open();
  // No SetColumns call here: the columns come from the dataset's fields, and the hidden one must
  // be left out.
  Data.FieldByName("NASCOSTO")->SetVisible(false);
  Source.SetDataSet(&Data);
  Grid.SetDataSource(&Source);
  ASSERT_EQ(Grid.model()->columnCount(), 2);
  EXPECT_EQ(Grid.model()->headerData(0, Qt::Horizontal).toString(), "ID");
  EXPECT_EQ(Grid.model()->headerData(1, Qt::Horizontal).toString(), "NOME");
  Data.Close();
  // Columns taken from the fields go away when the dataset closes.
  EXPECT_EQ(Grid.model()->columnCount(), 0);
}

}  // namespace
}  // namespace orv
