// Draws the form of a relationship's changes on a real X server (Xvfb) after one change: the
// history grid's row is current (white text on the selection's colour), the row below it is blank,
// the level edit shows the level, and a long job title and a long note leave every column in view
// with no sideways scrolling, the title whole in its cell's tooltip. The picture is kept as <build>/artifacts/FrmVariazioniRapporto.png.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "app/core/FrmVariazioniRapporto.h"
#include "platform/ui/DBGrid.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/Screenshot.h"

namespace orv {
namespace {

bool IsDark(QColor c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; }
// The selection's blue, behind the current row.
bool IsHighlight(QColor c) { return c.blue() > c.red() + 60; }
// The white text drawn on it.
bool IsWhite(QColor c) { return c.lightness() > 240; }

TEST(FrmVariazioniRapportoScreenshot, TheHistoryRowAndTheTermsAreDrawn) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  testing::TProgramFixture programma(EncodeDate(2026, 3, 15) + EncodeTime(10, 15, 0, 0));
  programma.Execute("INSERT INTO DATORI (COGNOME, NOME) VALUES ('Bianchi', 'Anna')");
  programma.Execute("INSERT INTO DOMESTICI (COGNOME, NOME) VALUES ('De Luca', 'Maria Rosa')");
  programma.Execute("INSERT INTO RAPPORTI_LAVORO (IDDATORE, IDDOMESTICO, LIVELLO, ORE_SETTIMANALI, "
                    "PAGA_ORARIA) VALUES (1, 1, 'B', 25, 7.5)");
  TFrmVariazioniRapporto form;
  form.edOre->setText("30");
  const QString mansione = "Collaboratrice familiare con cura della casa e assistenza";
  form.edMansione->setText(mansione);
  form.memNote->setPlainText("Aumento delle ore concordato per l'assistenza serale alla madre del datore, "
                             "da rivedere a settembre con il nuovo orario della scuola");
  QTest::mouseClick(form.btnRegistra, Qt::LeftButton);
  const QImage image = testing::GrabWindow(form, "FrmVariazioniRapporto");
  ASSERT_FALSE(image.isNull());

  const QAbstractItemModel& righe = *form.grdStorico->model();
  ASSERT_EQ(righe.rowCount(), 1);
  QRect riga = form.grdStorico->visualRect(righe.index(0, 0))
                   .united(form.grdStorico->visualRect(righe.index(0, righe.columnCount() - 1)))
                   .adjusted(1, 1, -2, -2);
  riga.moveTopLeft(form.grdStorico->viewport()->mapTo(&form, riga.topLeft()));
  EXPECT_GT(testing::CountPixels(image, riga, IsHighlight), riga.width() * 10);
  EXPECT_GT(testing::CountPixels(image, riga, IsWhite), 40);
  const QRect vuota = riga.translated(0, 2 * riga.height());
  EXPECT_EQ(testing::CountPixels(image, vuota, IsDark) + testing::CountPixels(image, vuota, IsHighlight), 0);
  EXPECT_GT(testing::CountPixels(image, testing::RectInWindow(*form.edLivello), IsDark), 5);
  EXPECT_EQ(form.grdStorico->horizontalScrollBar()->maximum(), 0);
  const int note = righe.columnCount() - 1;
  ASSERT_EQ(righe.headerData(note, Qt::Horizontal).toString(), "Note");
  EXPECT_LE(form.grdStorico->columnViewportPosition(note) + form.grdStorico->columnWidth(note),
            form.grdStorico->viewport()->width());
  ASSERT_EQ(righe.headerData(4, Qt::Horizontal).toString(), "Mansione");
  EXPECT_EQ(form.grdStorico->CellToolTip(righe.index(0, 4)), mansione);
}

}  // namespace
}  // namespace orv
