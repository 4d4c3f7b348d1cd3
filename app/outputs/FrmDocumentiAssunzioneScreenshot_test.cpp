// Draws the hiring documents' form on a real X server (Xvfb) with D'Amico's letter composed: the
// title is drawn about the middle of the editor, the place and date line from its left edge, and
// the chosen relationship in the combo. The picture is kept as
// <build>/artifacts/FrmDocumentiAssunzione.png.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>

#include "app/outputs/FrmDocumentiAssunzione.h"
#include "testing/ui/AssunzioneDiProva.h"
#include "testing/ui/Screenshot.h"

namespace orv {
namespace {

bool IsDark(QColor c) { return c.lightness() < 110; }

// The editor's paragraph `n` in the form's picture.
QRect Paragrafo(const QTextEdit& editor, int n) {
  const QTextBlock blocco = editor.document()->findBlockByNumber(n);
  QRect area = editor.document()->documentLayout()->blockBoundingRect(blocco).toRect();
  area.translate(-editor.horizontalScrollBar()->value(), -editor.verticalScrollBar()->value());
  area.moveTopLeft(editor.viewport()->mapTo(editor.window(), area.topLeft()));
  return area;
}

// The horizontal middle of the dark pixels of `area`.
double MezzoInchiostro(const QImage& foto, const QRect& area) {
  long somma = 0, quanti = 0;
  for (int x = area.left(); x <= area.right(); ++x)
    for (int y = area.top(); y <= area.bottom(); ++y)
      if (IsDark(foto.pixelColor(x, y))) somma += x, ++quanti;
  return quanti == 0 ? -1 : double(somma) / double(quanti);
}

TEST(FrmDocumentiAssunzioneScreenshot, TheComposedLetterIsDrawnInTheEditor) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  testing::TProgramFixture programma(EncodeDate(2026, 1, 2) + EncodeTime(9, 30, 0, 0));
  testing::InserisciDAmico(programma);
  TFrmDocumentiAssunzione form;
  QTest::mouseClick(form.btnLettera, Qt::LeftButton);
  const QImage foto = testing::GrabWindow(form, "FrmDocumentiAssunzione");
  ASSERT_FALSE(foto.isNull());
  EXPECT_EQ(form.size(), QSize(920, 680));

  const QRect editor = testing::RectInWindow(*form.reDocumento->viewport());
  const QRect titolo = Paragrafo(*form.reDocumento, 0);
  EXPECT_GT(testing::CountPixels(foto, titolo, IsDark), 300);
  EXPECT_NEAR(MezzoInchiostro(foto, titolo), editor.center().x(), 20);
  // "Roma, 01/01/2026" starts at the left margin and ends well before the middle.
  const QRect data = Paragrafo(*form.reDocumento, 2);
  EXPECT_GT(testing::CountPixels(foto, data, IsDark), 50);
  EXPECT_EQ(testing::CountPixels(foto, data.adjusted(data.width() / 2, 0, 0, 0), IsDark), 0);
  EXPECT_EQ(testing::CountPixels(foto, Paragrafo(*form.reDocumento, 1), IsDark), 0);
  EXPECT_GT(testing::CountPixels(foto, testing::RectInWindow(*form.cbRapporto).adjusted(4, 4, -30, -4),
                                 IsDark),
            50);
}

}  // namespace
}  // namespace orv
