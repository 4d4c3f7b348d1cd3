// Draws the settlement form on a real X server (Xvfb) after the worked settlement's calculation:
// the amounts stand at the right of their column below the header, the items and the header at
// the left. The picture is kept as <build>/artifacts/FrmLiquidazioneRapporto.png.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>

#include "app/outputs/FrmLiquidazioneRapporto.h"
#include "platform/ui/StringGrid.h"
#include "testing/ui/LiquidazioneDiProva.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/Screenshot.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

bool IsDark(QColor c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; }

TEST(FrmLiquidazioneRapportoScreenshot, AmountsStandRightBelowTheHeader) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  testing::TProgramFixture programma(EncodeDate(2026, 4, 15) + EncodeTime(10, 0, 0, 0));
  testing::TScriptedDialogs dialoghi;
  testing::InserisciRivalutazioniDiProva(testing::InserisciLiquidazioneDiProva());
  TFrmLiquidazioneRapporto form;
  form.edData->setText("31/03/2026");
  const int motivo = form.cbMotivo->findText("Licenziamento con preavviso");
  form.cbMotivo->setCurrentIndex(motivo);
  emit form.cbMotivo->activated(motivo);
  QTest::mouseClick(form.btnCalcola, Qt::LeftButton);
  ASSERT_EQ(form.Grid->RowCount(), 15);
  const QImage image = testing::GrabWindow(form, "FrmLiquidazioneRapporto");
  ASSERT_FALSE(image.isNull());

  // A cell's left and right halves in the picture.
  const QPoint griglia = form.Grid->mapTo(&form, QPoint(0, 0));
  const auto meta = [&](int col, int row, bool destra) {
    QRect cella = form.Grid->CellRect(col, row).translated(griglia).adjusted(2, 2, -2, -2);
    const int mezzo = cella.width() / 2;
    return destra ? cella.adjusted(mezzo, 0, 0, 0) : cella.adjusted(0, 0, -mezzo, 0);
  };
  for (int riga : {1, 2, 11}) {
    SCOPED_TRACE(riga);
    EXPECT_GT(testing::CountPixels(image, meta(1, riga, true), IsDark), 10);
    EXPECT_EQ(testing::CountPixels(image, meta(1, riga, false), IsDark), 0);
    EXPECT_GT(testing::CountPixels(image, meta(0, riga, false), IsDark), 10);
  }
  EXPECT_GT(testing::CountPixels(image, meta(1, 0, false), IsDark), 10);
  EXPECT_EQ(testing::CountPixels(image, meta(1, 0, true), IsDark), 0);
  EXPECT_GT(testing::CountPixels(image, testing::RectInWindow(*form.edPreavviso), IsDark), 5);

  // Every line of the settlement is in view without scrolling, the last one whole.
  EXPECT_EQ(form.Grid->verticalScrollBar()->maximum(), 0);
  EXPECT_LE(form.Grid->CellRect(1, 14).bottom(), form.Grid->viewport()->geometry().bottom());
  EXPECT_GT(testing::CountPixels(image, meta(1, 14, true), IsDark), 10);
}

}  // namespace
}  // namespace orv
