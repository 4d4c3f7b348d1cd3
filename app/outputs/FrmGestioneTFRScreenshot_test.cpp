// Draws the severance-fund form with the worked case's 2025 worked out on a real X server: the
// six items and their values show as dark text, the header's titles too, and the final fund under
// the grid. The picture is kept as <build>/artifacts/FrmGestioneTFR.png.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>

#include "app/outputs/FrmGestioneTFR.h"
#include "platform/ui/StringGrid.h"
#include "testing/ui/LiquidazioneDiProva.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/Screenshot.h"

namespace orv {
namespace {

TEST(FrmGestioneTFRScreenshot, TheFundWorkedOutShowsInTheGrid) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  testing::TProgramFixture programma(EncodeDate(2026, 4, 15) + EncodeTime(10, 0, 0, 0));
  testing::InserisciCedoliniDAmico(testing::InserisciRapportoDAmico());
  TFrmGestioneTFR form(nullptr);
  form.edIndice->setText("1,08153");
  form.btnCalcola->click();
  ASSERT_EQ(form.Grid->Cells(1, 4), "37,44");

  const QImage image = testing::GrabWindow(form, "FrmGestioneTFR");
  ASSERT_FALSE(image.isNull());
  EXPECT_FALSE(form.Grid->verticalScrollBar()->isVisible()) << "every row shows whole";
  const auto cella = [&](int col, int row) { return testing::CellInWindow(*form.Grid, col, row); };
  for (int row = 0; row <= 6; ++row) {
    SCOPED_TRACE(row);
    EXPECT_GT(testing::CountPixels(image, cella(0, row), testing::Dark), 10);
    EXPECT_GT(testing::CountPixels(image, cella(1, row), testing::Dark), 10);
  }
  EXPECT_GE(form.lblFondo->width(),
            form.lblFondo->fontMetrics().horizontalAdvance(form.lblFondo->text()));
  EXPECT_GT(testing::CountPixels(image, testing::RectInWindow(*form.lblFondo), testing::Dark), 100);
}

}  // namespace
}  // namespace orv
