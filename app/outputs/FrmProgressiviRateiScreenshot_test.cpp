// Draws the yearly accruals form with the worked case's 2026 loaded on a real X server: the three
// months show as dark text in every column, the row under them stays blank, and the totals line
// fits its label on one line. The picture is kept as <build>/artifacts/FrmProgressiviRatei.png.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "app/outputs/FrmProgressiviRatei.h"
#include "platform/ui/StringGrid.h"
#include "testing/ui/LiquidazioneDiProva.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/Screenshot.h"

namespace orv {
namespace {

TEST(FrmProgressiviRateiScreenshot, TheMonthsAndTheTotalsShowInFull) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  testing::TProgramFixture programma(EncodeDate(2026, 4, 15) + EncodeTime(10, 0, 0, 0));
  testing::InserisciCedoliniDAmico(testing::InserisciRapportoDAmico());
  TFrmProgressiviRatei form(nullptr);
  form.btnCarica->click();
  ASSERT_EQ(form.Grid->RowCount(), 4);

  const QImage image = testing::GrabWindow(form, "FrmProgressiviRatei");
  ASSERT_FALSE(image.isNull());
  EXPECT_FALSE(form.Grid->verticalScrollBar()->isVisible()) << "every row shows whole";
  const auto cella = [&](int col, int row) { return testing::CellInWindow(*form.Grid, col, row); };
  for (int col = 0; col < kColonneProgressivi; ++col) {
    SCOPED_TRACE(col);
    // A title on one line leaves bands at the top and bottom of its cell blank; a wrapped one
    // fills them.
    const QRect titolo = cella(col, 0);
    EXPECT_GT(testing::CountPixels(image, titolo, testing::Dark), 10) << "title";
    EXPECT_EQ(testing::CountPixels(image, QRect(titolo.topLeft(), QSize(titolo.width(), 5)), testing::Dark), 0);
    EXPECT_EQ(testing::CountPixels(image, titolo.adjusted(0, titolo.height() - 5, 0, 0), testing::Dark), 0);
    for (int row = 1; row <= 3; ++row)
      EXPECT_GT(testing::CountPixels(image, cella(col, row), testing::Dark), 3) << "row " << row;
  }
  // The totals wrap on to a second line, both inside the label.
  EXPECT_LE(form.lblTotali->heightForWidth(form.lblTotali->width()), form.lblTotali->height());
  const QRect totali = testing::RectInWindow(*form.lblTotali);
  const int riga = form.lblTotali->fontMetrics().lineSpacing();
  const QRect seconda(totali.left(), totali.top() + riga, totali.width(), riga);
  const QRect fine(totali.right() - 8, totali.top(), 8, totali.height());
  EXPECT_GT(testing::CountPixels(image, totali, testing::Dark), 500);
  EXPECT_GT(testing::CountPixels(image, seconda, testing::Dark), 100) << "the second line";
  EXPECT_EQ(testing::CountPixels(image, fine, testing::Dark), 0) << "the lines end inside their label";
}

}  // namespace
}  // namespace orv
