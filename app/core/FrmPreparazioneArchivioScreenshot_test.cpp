// Draws the first start's window half-way through on a real X server (Xvfb): its text whole and
// the bar filled over its left half only. The picture is kept as
// <build>/artifacts/FrmPreparazioneArchivio.png.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QProgressBar>

#include "app/core/FrmPreparazioneArchivio.h"
#include "testing/ui/Screenshot.h"

namespace orv {
namespace {

using testing::CountPixels;
using testing::RectInWindow;

TEST(FrmPreparazioneArchivioScreenshot, TheTextAndTheBarHalfWay) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  TFrmPreparazioneArchivio frm;
  frm.Avanza(12, 24);
  EXPECT_TRUE(frm.isVisible());
  const QImage image = testing::GrabWindow(frm, "FrmPreparazioneArchivio");
  ASSERT_FALSE(image.isNull());

  EXPECT_EQ(frm.lblPreparazione->text().toStdString(), "Preparazione dell'archivio...");
  EXPECT_GE(frm.lblPreparazione->width(),
            frm.lblPreparazione->fontMetrics().horizontalAdvance(frm.lblPreparazione->text()));
  EXPECT_GT(CountPixels(image, RectInWindow(*frm.lblPreparazione), testing::Dark), 50);

  // The filled part of the bar is in the highlight colour: over the left half, not the right.
  const QColor pieno = frm.pbAvanzamento->palette().color(QPalette::Highlight);
  auto evidenziato = [&pieno](QColor c) {
    return std::abs(c.red() - pieno.red()) < 40 && std::abs(c.green() - pieno.green()) < 40 &&
           std::abs(c.blue() - pieno.blue()) < 40;
  };
  const QRect barra = RectInWindow(*frm.pbAvanzamento);
  const QRect sinistra(barra.left() + 4, barra.top() + 4, barra.width() / 2 - 16, barra.height() - 8);
  const QRect destra(barra.center().x() + 24, barra.top() + 4, barra.width() / 2 - 48,
                     barra.height() - 8);
  EXPECT_GT(CountPixels(image, sinistra, evidenziato), sinistra.width() * sinistra.height() / 2);
  EXPECT_EQ(CountPixels(image, destra, evidenziato), 0);
}

}  // namespace
}  // namespace orv
