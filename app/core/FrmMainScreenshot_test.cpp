// Draws the main window on a real X server (Xvfb) with one unpaid INPS quarter, so the INPS counter
// shows red and the three others green, and finds both colours in the counters' pixels. The
// picture is kept as <build>/artifacts/FrmMain.png.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QLabel>

#include "app/core/FrmMain.h"
#include "platform/os/DateTime.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/Screenshot.h"

namespace orv {
namespace {

using testing::CountPixels;
using testing::RectInWindow;

// The counters' colours, allowing for the shades at the glyphs' edges.
bool IsRed(QColor c) { return c.red() > 200 && c.green() < 60 && c.blue() < 60; }
bool IsGreen(QColor c) {
  return c.red() < 60 && c.green() > 100 && c.green() < 160 && c.blue() < 60;
}

TEST(FrmMainScreenshot, OneRedCounterAndThreeGreenOnes) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  testing::TProgramFixture programma(EncodeDate(2026, 3, 15) + EncodeTime(10, 15, 0, 0));
  programma.Execute(
      "INSERT INTO CONTRIBUTI_TRIMESTRALI (ANNO, TRIMESTRE, PAGATO) VALUES (2026, 1, NULL)");
  TFrmMain frm;
  const QImage image = testing::GrabWindow(frm, "FrmMain");
  ASSERT_FALSE(image.isNull());

  ASSERT_EQ(frm.lblCruscottoINPS->text().toStdString(), "INPS da pagare: 1");
  const QRect rosso = RectInWindow(*frm.lblCruscottoINPS);
  EXPECT_GT(CountPixels(image, rosso, IsRed), 30);
  EXPECT_EQ(CountPixels(image, rosso, IsGreen), 0);
  for (const QLabel* verde :
       {frm.lblCruscottoScadenze, frm.lblCruscottoCedolini, frm.lblCruscottoRapporti}) {
    SCOPED_TRACE(verde->objectName().toStdString());
    EXPECT_GT(CountPixels(image, RectInWindow(*verde), IsGreen), 30);
    EXPECT_EQ(CountPixels(image, RectInWindow(*verde), IsRed), 0);
  }
  // The heading is drawn whole: its label holds the text's width.
  EXPECT_GE(frm.lblTitolo->width(),
            frm.lblTitolo->fontMetrics().horizontalAdvance(frm.lblTitolo->text()));
  // The title picture fills its place: its roof is red, its ground green.
  const QRect titolo = RectInWindow(*frm.Image1);
  EXPECT_GT(CountPixels(image, titolo, [](QColor c) { return c == QColor(190, 60, 45); }), 1000);
}

}  // namespace
}  // namespace orv
