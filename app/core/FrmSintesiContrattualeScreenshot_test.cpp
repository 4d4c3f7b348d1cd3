// Draws the contract guide on a real X server with two pages of known colours and checks that
// each colour fills the place the layout gives its page, and nothing else. The picture is kept as
// <build>/artifacts/FrmSintesiContrattuale.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QScrollArea>
#include <filesystem>

#include "app/core/FrmSintesiContrattuale.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/Screenshot.h"

namespace orv {
namespace {

const QColor kRosso(255, 0, 0);
const QColor kBlu(0, 0, 255);

TEST(FrmSintesiContrattualeScreenshot, TwoPagesInTheirColoursAtTheirPlaces) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  testing::TProgramFixture programma(EncodeDate(2026, 3, 15));
  const std::string cartella = programma.Folder() + "Documenti/CCNL_Lavoro_Domestico_2026_Pagine/";
  std::filesystem::create_directories(cartella);
  auto pagina = [&](int numero, int width, int height, QColor colore) {
    QImage immagine(width, height, QImage::Format_RGB32);
    immagine.fill(colore);
    ASSERT_TRUE(immagine.save(QString::fromStdString(cartella) + QString("Pagina-%1.png").arg(numero)));
  };
  pagina(1, 600, 200, kRosso);   // shown as it is, centred: left 225, top 12
  pagina(2, 2000, 400, kBlu);    // scaled to 1010 x 202: left 20, top 12 + 200 + 16

  TFrmSintesiContrattuale form;
  const QImage immagine = testing::GrabWindow(form, "FrmSintesiContrattuale");
  ASSERT_FALSE(immagine.isNull());
  ASSERT_EQ(form.ScrollBox1->contentsRect().width(), 1050);
  const QPoint area = testing::RectInWindow(*form.ScrollBox1->viewport()).topLeft();
  const QRect prima = QRect(225, 12, 600, 200).translated(area);
  const QRect seconda = QRect(20, 228, 1010, 202).translated(area);
  auto e = [](QColor colore) { return [colore](QColor c) { return c == colore; }; };
  auto superficie = [](const QRect& r) { return r.width() * r.height(); };

  EXPECT_EQ(testing::CountPixels(immagine, prima, e(kRosso)), superficie(prima));
  EXPECT_EQ(testing::CountPixels(immagine, seconda, e(kBlu)), superficie(seconda));
  // Every red and blue pixel of the whole picture lies in its page.
  EXPECT_EQ(testing::CountPixels(immagine, immagine.rect(), e(kRosso)), superficie(prima));
  EXPECT_EQ(testing::CountPixels(immagine, immagine.rect(), e(kBlu)), superficie(seconda));
}

}  // namespace
}  // namespace orv
