// Draws the relationship registry on a real X server (Xvfb) with two relationships: the current
// row on the selection's colour, the other in dark text, the rows below them blank, every column
// in view with no sideways scrolling, and the CCNL label drawn in the disabled panel. The picture
// is kept as <build>/artifacts/FrmRapporto.png.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QScrollBar>

#include "app/core/FrmRapporto.h"
#include "platform/ui/DBGrid.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/Screenshot.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

bool IsDark(QColor c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; }
// The selection's blue, behind the current row.
bool IsHighlight(QColor c) { return c.blue() > c.red() + 60; }
// Any text, also the grey of a disabled control, against the light background.
bool IsInk(QColor c) { return c.lightness() < 200; }

TEST(FrmRapportoScreenshot, TheGridShowsItsRowsAndTheLabelItsText) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  testing::TProgramFixture programma(EncodeDate(2026, 3, 15) + EncodeTime(10, 15, 0, 0));
  programma.Execute("INSERT INTO DATORI (COGNOME, NOME) VALUES ('Bianchi', 'Anna')");
  programma.Execute("INSERT INTO DOMESTICI (COGNOME, NOME) VALUES ('De Luca', 'Maria Rosa')");
  for (const char* livello : {"A", "D"})
    programma.Execute(std::string("INSERT INTO RAPPORTI_LAVORO (IDDATORE, IDDOMESTICO, "
                                  "DATA_ASSUNZIONE, LIVELLO, ORE_SETTIMANALI, USA_TABELLA_CCNL) "
                                  "VALUES (1, 1, '2026-01-01', '") + livello + "', 25, True)");
  testing::TScriptedDialogs dialoghi;
  TFrmRapporto form;
  EXPECT_EQ(dialoghi.Texts(), std::vector<std::string>{});
  const QImage image = testing::GrabWindow(form, "FrmRapporto");
  ASSERT_FALSE(image.isNull());

  const QAbstractItemModel& righe = *form.grd->model();
  ASSERT_EQ(righe.rowCount(), 2);
  auto riga = [&](int r) {
    const QRect prima = form.grd->visualRect(righe.index(r, 0));
    const QRect ultima = form.grd->visualRect(righe.index(r, righe.columnCount() - 1));
    QRect rect = prima.united(ultima).adjusted(1, 1, -2, -2);
    rect.moveTopLeft(form.grd->viewport()->mapTo(&form, rect.topLeft()));
    return rect;
  };
  // The newest row is the current one, on the selection's colour; the other is dark text.
  EXPECT_GT(testing::CountPixels(image, riga(0), IsHighlight), riga(0).width() * 10);
  EXPECT_GT(testing::CountPixels(image, riga(1), IsDark), 40);
  EXPECT_EQ(testing::CountPixels(image, riga(1), IsHighlight), 0);
  const QRect vuota = riga(1).translated(0, 3 * riga(1).height());
  EXPECT_EQ(testing::CountPixels(image, vuota, IsDark) + testing::CountPixels(image, vuota, IsHighlight), 0);
  // The last column, the weekly hours, is in view: the grid does not scroll sideways.
  EXPECT_EQ(form.grd->horizontalScrollBar()->maximum(), 0);
  EXPECT_EQ(form.lblCCNL->text(), "CCNL automatico attivo");
  EXPECT_GT(testing::CountPixels(image, testing::RectInWindow(*form.lblCCNL), IsInk), 40);
}

}  // namespace
}  // namespace orv
