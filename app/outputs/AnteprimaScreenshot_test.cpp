// The hiring letter's print preview drawn under Xvfb as the program opens it: at its first paint
// the whole page fills the page area's height, and at the page's width it fits the area beside
// the vertical scroll bar with no horizontal one. The pictures are kept as
// <build>/artifacts/Anteprima_PaginaIntera.png and Anteprima_LarghezzaPagina.png.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>
#include <QScrollBar>
#include <QTest>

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
  TAnteprimaSulloSchermo() { SetReportUiSeam(this); }
  ~TAnteprimaSulloSchermo() override { SetReportUiSeam(nullptr); }
  TAnteprimaSulloSchermo(const TAnteprimaSulloSchermo&) = delete;
  TAnteprimaSulloSchermo& operator=(const TAnteprimaSulloSchermo&) = delete;

  void ShowModal(QDialog& dialog) override {
    auto& form = dynamic_cast<TReportPreviewForm&>(dialog);
    const QImage intera = testing::GrabWindow(form, "Anteprima_PaginaIntera");
    ASSERT_FALSE(intera.isNull());
    Mostrata = true;
    const QRect area = testing::RectInWindow(*form.sbPagina->viewport());
    // The page keeps its proportions: it is as tall as the area less the margin of 4 pixels
    // around it, and the picture shows white paper from its top to its bottom.
    EXPECT_NEAR(form.PageImage().height(), area.height() - 8, 2);
    EXPECT_LT(form.PageImage().width(), area.width());
    // A column through the paper's left margin, where nothing is printed.
    const QRect colonna(area.center().x() - form.PageImage().width() / 2 + 8, area.top(), 1,
                        area.height());
    EXPECT_GE(testing::CountPixels(intera, colonna, Bianco), area.height() - 12);

    form.cbZoom->setCurrentIndex(TReportPreviewForm::zmLarghezza);
    QTest::qWait(100);
    const QImage larga = testing::GrabWindow(form, "Anteprima_LarghezzaPagina");
    EXPECT_TRUE(form.sbPagina->verticalScrollBar()->isVisible());
    EXPECT_FALSE(form.sbPagina->horizontalScrollBar()->isVisible());
    EXPECT_LE(form.PageImage().width(), form.sbPagina->viewport()->width());
    EXPECT_GE(form.PageImage().width(), form.sbPagina->viewport()->width() - 10);
    form.hide();
  }
  std::unique_ptr<QPrinter> ChoosePrinter(QWidget*, int) override { return nullptr; }
  void ShowError(QWidget*, const std::string& message) override { ADD_FAILURE() << message; }

  bool Mostrata = false;
};

TEST(AnteprimaScreenshot, ThePageFillsTheAreaAtTheFirstPaintAndAtThePageWidth) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  testing::TProgramFixture programma(EncodeDate(2026, 4, 8) + EncodeTime(9, 30, 0, 0));
  programma.CopyReports();
  TfrxReport lettera;
  ASSERT_TRUE(lettera.LoadFromFile(programma.Folder() + "Reports/LetteraAssunzione.fr3"));
  lettera.SetVariable("DATORE", "'Bianchi Paolo'");
  lettera.SetVariable("LAVORATORE", "'D''Amico Anna Maria'");
  TAnteprimaSulloSchermo schermo;
  lettera.ShowReport();
  EXPECT_TRUE(schermo.Mostrata);
}

}  // namespace
}  // namespace orv
