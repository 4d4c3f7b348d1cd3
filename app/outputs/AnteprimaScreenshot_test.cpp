// The print preview drawn under Xvfb as the program opens it. The hiring letter's: it opens at the
// page's width, fitting the area beside the vertical scroll bar with no horizontal one, and at the
// whole page it fills the page area's height. The payslip's on the laptop screen of 1366x768 (the
// program's SchermoPortatile entry): it opens over the whole screen at the page's width, its text
// larger than printed, and Ctrl++ / Ctrl+- step the zoom. The pictures are kept as
// <build>/artifacts/Anteprima_*.png.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include <functional>

#include "platform/report/Report.h"
#include "platform/report/ReportPreviewForm.h"
#include "platform/report/ReportUiSeam.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/Screenshot.h"

namespace orv {
namespace {

bool Bianco(QColor c) { return c.red() > 250 && c.green() > 250 && c.blue() > 250; }

// Shows the preview as the program does (shown, then its modal loop) and runs the checks while it
// is on the screen.
class TAnteprimaSulloSchermo : public TReportUiSeam {
public:
  explicit TAnteprimaSulloSchermo(std::function<void(TReportPreviewForm&)> verifiche)
      : FVerifiche(std::move(verifiche)) {
    SetReportUiSeam(this);
  }
  ~TAnteprimaSulloSchermo() override { SetReportUiSeam(nullptr); }
  TAnteprimaSulloSchermo(const TAnteprimaSulloSchermo&) = delete;
  TAnteprimaSulloSchermo& operator=(const TAnteprimaSulloSchermo&) = delete;

  void ShowModal(QDialog& dialog) override {
    Mostrata = true;
    FVerifiche(dynamic_cast<TReportPreviewForm&>(dialog));
    dialog.hide();
  }
  std::unique_ptr<QPrinter> ChoosePrinter(QWidget*, int) override { return nullptr; }
  void ShowError(QWidget*, const std::string& message) override { ADD_FAILURE() << message; }

  bool Mostrata = false;

private:
  std::function<void(TReportPreviewForm&)> FVerifiche;
};

// The page at the page's width: it fits the area beside the vertical bar, with no horizontal one.
void AllaLarghezza(const TReportPreviewForm& form) {
  EXPECT_EQ(form.cbZoom->currentIndex(), TReportPreviewForm::zmLarghezza);
  EXPECT_TRUE(form.sbPagina->verticalScrollBar()->isVisible());
  EXPECT_FALSE(form.sbPagina->horizontalScrollBar()->isVisible());
  EXPECT_LE(form.PageImage().width(), form.sbPagina->viewport()->width());
  EXPECT_GE(form.PageImage().width(), form.sbPagina->viewport()->width() - 10);
}

TEST(AnteprimaScreenshot, ThePageOpensAtItsWidthAndTheWholePageFillsTheArea) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  testing::TProgramFixture programma(EncodeDate(2026, 4, 8) + EncodeTime(9, 30, 0, 0));
  programma.CopyReports();
  TfrxReport lettera;
  ASSERT_TRUE(lettera.LoadFromFile(programma.Folder() + "Reports/LetteraAssunzione.fr3"));
  lettera.SetVariable("DATORE", "'Bianchi Paolo'");
  lettera.SetVariable("LAVORATORE", "'D''Amico Anna Maria'");
  TAnteprimaSulloSchermo schermo([](TReportPreviewForm& form) {
    ASSERT_FALSE(testing::GrabWindow(form, "Anteprima_LarghezzaPagina").isNull());
    AllaLarghezza(form);

    form.cbZoom->setCurrentIndex(TReportPreviewForm::zmPagina);
    QTest::qWait(100);
    const QImage intera = testing::GrabWindow(form, "Anteprima_PaginaIntera");
    const QRect area = testing::RectInWindow(*form.sbPagina->viewport());
    // The page keeps its proportions: it is as tall as the area less the margin of 4 pixels
    // around it, and the picture shows white paper from its top to its bottom.
    EXPECT_NEAR(form.PageImage().height(), area.height() - 8, 2);
    EXPECT_LT(form.PageImage().width(), area.width());
    // A column through the paper's left margin, where nothing is printed.
    const QRect colonna(area.center().x() - form.PageImage().width() / 2 + 8, area.top(), 1,
                        area.height());
    EXPECT_GE(testing::CountPixels(intera, colonna, Bianco), area.height() - 12);
  });
  lettera.ShowReport();
  EXPECT_TRUE(schermo.Mostrata);
}

TEST(SchermoPortatileAnteprima, ThePayslipOpensOverTheScreenAtThePageWidthAndZoomsByTheKeys) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1366, 768))
      << "run on an Xvfb screen of 1366x768";
  testing::TProgramFixture programma(EncodeDate(2026, 4, 8) + EncodeTime(9, 30, 0, 0));
  programma.CopyReports();
  TfrxReport cedolino;
  ASSERT_TRUE(cedolino.LoadFromFile(programma.Folder() + "Reports/CedolinoDomestico.fr3"));
  cedolino.SetVariable("DATORE", "'Bianchi Paolo'");
  cedolino.SetVariable("LAVORATORE", "'D''Amico Anna Maria'");
  cedolino.SetVariable("TITOLO_DOCUMENTO", "'CEDOLINO PAGA - APRILE 2026'");
  TAnteprimaSulloSchermo schermo([](TReportPreviewForm& form) {
    ASSERT_FALSE(testing::GrabWindow(form, "Anteprima_Cedolino_Apertura").isNull());
    const QRect libero = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(libero.contains(form.geometry()));
    EXPECT_GE(form.width(), libero.width() - 20);
    EXPECT_GE(form.height(), libero.height() - 60);
    AllaLarghezza(form);
    // The text is drawn larger than printed: a 9-point line is about 20 pixels high, not 6.
    EXPECT_GT(form.ZoomPercent(), 150);

    const double aperta = form.ZoomPercent();
    QTest::keyClick(&form, Qt::Key_Plus, Qt::ControlModifier);
    EXPECT_GT(form.ZoomPercent(), aperta);
    QTest::keyClick(&form, Qt::Key_Minus, Qt::ControlModifier);
    QTest::keyClick(&form, Qt::Key_Minus, Qt::ControlModifier);
    EXPECT_LT(form.ZoomPercent(), aperta);
    QTest::qWait(100);
    ASSERT_FALSE(testing::GrabWindow(form, "Anteprima_Cedolino_Ridotta").isNull());
  });
  cedolino.ShowReport();
  EXPECT_TRUE(schermo.Mostrata);
}

}  // namespace
}  // namespace orv
