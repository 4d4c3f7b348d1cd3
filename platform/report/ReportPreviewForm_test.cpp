#include "platform/report/ReportPreviewForm.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>
#include <functional>
#include <vector>

#include "platform/os/FileSystem.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "platform/report/ReportTesting.h"
#include "platform/report/ReportUiSeam.h"
#include "platform/report/TextMetrics.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

// A seam that runs a script in place of the modal loop and hands out a printer writing a PDF.
class TScriptedSeam : public TReportUiSeam {
public:
  void ShowModal(QDialog& form) override {
    form.show();
    Script(form);
    form.hide();
  }
  std::unique_ptr<QPrinter> ChoosePrinter(QWidget*, int pageCount) override {
    PagesOffered = pageCount;
    if (PrinterFile.empty()) return nullptr;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(QString::fromStdString(PrinterFile));
    if (FromPage > 0) {
      printer->setPrintRange(QPrinter::PageRange);
      printer->setFromTo(FromPage, ToPage);
    }
    return printer;
  }
  void ShowError(QWidget*, const std::string& message) override { Errors.push_back(message); }

  std::function<void(QDialog&)> Script;
  std::string PrinterFile;
  int FromPage = 0, ToPage = 0;  // a page range chosen by the user, or none
  int PagesOffered = 0;
  std::vector<std::string> Errors;
};

struct TWord {
  std::string Text;
  double X, Y;
};

std::vector<TWord> Words(const std::string& pdf) {
  const QString text =
      QString::fromStdString(testing::RunTool("pdftotext -bbox " + testing::Quoted(pdf) + " -"));
  static const QRegularExpression word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>([^<]*)</word>)re");
  std::vector<TWord> words;
  for (auto it = word.globalMatch(text); it.hasNext();) {
    const auto match = it.next();
    words.push_back({match.captured(3).toStdString(), match.captured(1).toDouble(), match.captured(2).toDouble()});
  }
  return words;
}

class ReportPreview : public ::testing::Test {
protected:
  void SetUp() override {
    testing::EnsureApplication();
    SetReportUiSeam(&Seam);
    std::string bands =
        "<band kind=\"footer\" height=\"20\"><memo width=\"300\" height=\"20\">Pagina [#PAGE] di "
        "[#PAGES]</memo></band>";
    for (int i = 1; i <= 60; ++i)
      bands += "<band kind=\"body\" height=\"40\"><memo width=\"400\" height=\"38\" frame=\"true\" "
               "fill=\"#DBE7F3\">Riga " + std::to_string(i) + " di [NOME]</memo></band>";
    const std::string text = "<report name=\"Anteprima di prova\"><variable name=\"NOME\"/><page>" + bands +
                             "</page></report>";
    std::unique_ptr<TFile> file = FileSystem().CreateFile(Scratch.File("Prova.fr3"), false);
    file->Write(text.data(), int32_t(text.size()));
    file->Close();
    ASSERT_TRUE(Report.LoadFromFile(Scratch.File("Prova.fr3")));
    Report.SetVariable("NOME", "'D''Amico Lucía'");
  }
  void TearDown() override { SetReportUiSeam(nullptr); }

  testing::TScratchFolder Scratch;
  TScriptedSeam Seam;
  TfrxReport Report;
};

TEST_F(ReportPreview, PagesThroughPrintsAndClosesLikeTheDirectExport) {
  Seam.PrinterFile = Scratch.File("stampa.pdf");
  bool shown = false;
  Seam.Script = [&](QDialog& dialog) {
    shown = true;
    auto& form = dynamic_cast<TReportPreviewForm&>(dialog);
    EXPECT_EQ(form.windowTitle().toStdString(), "Anteprima di prova");
    auto* label = form.findChild<QLabel*>("lblPagina");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), "Pagina 1 di 3");
    form.findChild<QPushButton*>("btnSuccessiva")->click();
    EXPECT_EQ(label->text().toStdString(), "Pagina 2 di 3");

    const QImage page = form.findChild<QLabel*>("imgPagina")->grab().toImage();
    int dark = 0;
    for (int y = 0; y < page.height(); ++y)
      for (int x = 0; x < page.width(); ++x) dark += qGray(page.pixel(x, y)) < 128;
    EXPECT_GT(dark, 100) << "the page shown is blank";

    // At 100 % a layout unit is a screen pixel: the A4 page is 794 pixels wide; the whole page
    // fits the window.
    auto* zoom = form.findChild<QComboBox*>("cbZoom");
    zoom->setCurrentIndex(TReportPreviewForm::zm100);
    EXPECT_EQ(form.PageImage().width(), 794);
    zoom->setCurrentIndex(TReportPreviewForm::zmPagina);
    EXPECT_LE(form.PageImage().height(), form.findChild<QScrollArea*>("sbPagina")->viewport()->height());

    form.findChild<QPushButton*>("btnStampa")->click();
    form.findChild<QPushButton*>("btnChiudi")->click();
    EXPECT_EQ(form.result(), QDialog::Accepted);
  };
  Report.ShowReport();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(Seam.Errors.empty()) << Seam.Errors.front();
  EXPECT_EQ(Seam.PagesOffered, 3);

  TfrxPDFExport direct;
  direct.SetFileName(Scratch.File("diretto.pdf"));
  ASSERT_TRUE(Report.Export(direct));
  const std::vector<TWord> printed = Words(Seam.PrinterFile), exported = Words(direct.FileName());
  ASSERT_EQ(printed.size(), exported.size());
  ASSERT_GT(printed.size(), 60u * 4);
  for (size_t i = 0; i < printed.size(); ++i) {
    EXPECT_EQ(printed[i].Text, exported[i].Text);
    EXPECT_NEAR(printed[i].X, exported[i].X, 1.0) << printed[i].Text;
    EXPECT_NEAR(printed[i].Y, exported[i].Y, 1.0) << printed[i].Text;
  }
}

TEST_F(ReportPreview, AFailingPrintIsReportedThroughTheSeamNotThrown) {
  // A printer that cannot open its output file fails to start.
  Seam.PrinterFile = Scratch.File("manca/stampa.pdf");
  Seam.Script = [&](QDialog& dialog) {
    dialog.findChild<QPushButton*>("btnStampa")->click();
    dialog.findChild<QPushButton*>("btnChiudi")->click();
  };
  EXPECT_NO_THROW(Report.ShowReport());
  ASSERT_EQ(Seam.Errors.size(), 1u);
  EXPECT_NE(Seam.Errors[0].find("printer"), std::string::npos) << Seam.Errors[0];
}

TEST_F(ReportPreview, PrintingHonoursThePageRangeAndACancelPrintsNothing) {
  Seam.PrinterFile = Scratch.File("pagina2.pdf");
  Seam.FromPage = Seam.ToPage = 2;
  Report.Print();
  EXPECT_EQ(Seam.PagesOffered, 3);
  const std::string info = testing::RunTool("pdfinfo " + testing::Quoted(Seam.PrinterFile));
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  const std::string text = testing::RunTool("pdftotext " + testing::Quoted(Seam.PrinterFile) + " -");
  EXPECT_NE(text.find("Pagina 2 di 3"), std::string::npos) << text;

  Seam.PrinterFile.clear();  // the user cancels the print dialog
  EXPECT_NO_THROW(Report.Print());
  EXPECT_EQ(Scratch.Entries().size(), 2u);  // the template and the one printed page
}

TEST_F(ReportPreview, APageRangeBeyondTheReportIsRefusedAndPrintsNothing) {
  Seam.PrinterFile = Scratch.File("oltre.pdf");
  Seam.FromPage = 5;
  Seam.ToPage = 7;
  EXPECT_THROW(Report.Print(), EReportError);
  EXPECT_EQ(Scratch.Entries().size(), 1u);  // only the template
}

// An A4 page holding one line of text, as wide as the layout measured it, drawn with room to spare
// on its right so that a line drawn longer than measured shows.
TPreparedReport FullLine(const QString& text, const TfrxFont& font) {
  TTextMetrics metrics;
  const double left = 40, top = 100, width = metrics.Width(font, text);
  const double height = metrics.LineHeight(font);
  TPreparedPage page;
  page.Width = 794;
  page.Height = 1123;
  page.Lines.push_back({left, top, top + metrics.Ascent(font), width, height, font, text,
                        {left, top, width + 200, height}});
  return {"Riga piena", {page}};
}

// The last column holding ink in the image between rows top and bottom; -1 when none.
int RightInk(const QImage& image, int top, int bottom) {
  int right = -1;
  for (int y = std::max(0, top); y < std::min(image.height(), bottom); ++y)
    for (int x = image.width() - 1; x > right; --x)
      if (qGray(image.pixel(x, y)) < 230) right = x;
  return right;
}

TEST(ReportPreviewFit, TheWholePageFillsTheAreaFromTheFirstShowAndAfterEveryResize) {
  testing::EnsureApplication();
  const TPreparedReport report = FullLine("Pagina intera", {});
  TReportPreviewForm form(report);
  form.cbZoom->setCurrentIndex(TReportPreviewForm::zmPagina);
  form.resize(700, 900);
  form.show();
  QApplication::processEvents();
  const QSize area = form.sbPagina->viewport()->size();
  // The page keeps its proportions: its height fills the area, within the margin and a pixel.
  EXPECT_NEAR(form.PageImage().height(), area.height() - 8, 2) << area.width() << "x" << area.height();
  form.resize(1000, 600);
  QApplication::processEvents();
  EXPECT_NEAR(form.PageImage().height(), form.sbPagina->viewport()->height() - 8, 2);

  form.cbZoom->setCurrentIndex(TReportPreviewForm::zmLarghezza);
  QApplication::processEvents();
  // The page is taller than the area: the vertical bar takes its width, the page fits what is left.
  EXPECT_TRUE(form.sbPagina->verticalScrollBar()->isVisible());
  EXPECT_FALSE(form.sbPagina->horizontalScrollBar()->isVisible());
  EXPECT_LE(form.PageImage().width(), form.sbPagina->viewport()->width());
  form.hide();
}

TEST(ReportPreviewFit, ALineThatFillsItsBoxIsDrawnWholeAtEveryZoom) {
  testing::EnsureApplication();
  const TfrxFont serif{TFontFamily::Serif, 11, false, false, false, clBlack};
  const TPreparedReport report = FullLine(
      "Con la presente si comunica che la Sig.ra D'Amico Anna Maria sarà inquadrata", serif);
  const TPreparedLine& line = report.Pages[0].Lines[0];
  TReportPreviewForm form(report);
  form.cbZoom->setCurrentIndex(TReportPreviewForm::zmLarghezza);
  form.show();
  for (const int width : {420, 575, 730, 900, 1130}) {
    form.resize(width, 700);
    QApplication::processEvents();
    const QImage& image = form.PageImage();
    const double scale = image.width() / report.Pages[0].Width;
    const int ink = RightInk(image, int(line.Top * scale), int((line.Top + line.Height) * scale) + 1);
    // The last letter ends where the layout measured the line, within its side bearing: a line
    // drawn longer than measured would be cut by its box.
    EXPECT_NEAR(ink + 1, (line.X + line.Width) * scale, 1.5)
        << "at " << scale * 100 << " %";
  }
  form.hide();
}

TEST(ReportPreviewZoom, OpensOverTheScreenAtThePageWidthAndStepsAlongTheLadder) {
  testing::EnsureApplication();
  const TPreparedReport report = FullLine("Zoom", {});
  TReportPreviewForm form(report);
  // As large as the screen's free room, less what a window manager adds around it.
  EXPECT_EQ(form.size(), form.screen()->availableGeometry().size() - QSize(8, 32));
  EXPECT_EQ(form.cbZoom->currentIndex(), TReportPreviewForm::zmLarghezza);
  std::vector<std::string> items;
  for (int i = 0; i < form.cbZoom->count(); ++i) items.push_back(form.cbZoom->itemText(i).toStdString());
  EXPECT_EQ(items, (std::vector<std::string>{"Pagina intera", "Larghezza pagina", "50 %", "75 %", "100 %",
                                             "150 %"}));
  form.resize(600, 500);
  form.show();
  QApplication::processEvents();

  form.cbZoom->setCurrentIndex(TReportPreviewForm::zm100);
  EXPECT_EQ(form.PageImage().width(), 794);
  // A step that no item offers shows as an item of its own; a step onto an offered zoom picks it.
  struct TStep {
    bool In;
    double Percent;
    int Item;
  };
  const TStep steps[] = {{true, 110, TReportPreviewForm::zmLibero},
                         {true, 125, TReportPreviewForm::zmLibero},
                         {true, 150, TReportPreviewForm::zm150},
                         {false, 125, TReportPreviewForm::zmLibero},
                         {false, 110, TReportPreviewForm::zmLibero},
                         {false, 100, TReportPreviewForm::zm100},
                         {false, 90, TReportPreviewForm::zmLibero},
                         {false, 75, TReportPreviewForm::zm75}};
  for (const TStep& step : steps) {
    step.In ? form.ZoomIn() : form.ZoomOut();
    EXPECT_NEAR(form.ZoomPercent(), step.Percent, 1e-9);
    EXPECT_EQ(form.cbZoom->currentIndex(), step.Item) << step.Percent;
    EXPECT_EQ(form.PageImage().width(), int(std::ceil(794 * step.Percent / 100))) << step.Percent;
  }
  EXPECT_EQ(form.cbZoom->itemText(TReportPreviewForm::zmLibero).toStdString(), "90 %");
  EXPECT_EQ(form.cbZoom->count(), TReportPreviewForm::zmLibero + 1);

  // From a fitted zoom the step lands on the ladder's next step beyond it.
  form.cbZoom->setCurrentIndex(TReportPreviewForm::zmLarghezza);
  const double fitted = form.ZoomPercent();
  form.ZoomOut();
  EXPECT_LT(form.ZoomPercent(), fitted);
  EXPECT_GE(form.ZoomPercent(), fitted - 20);

  // The wheel with Ctrl held steps the zoom; the wheel alone scrolls and leaves it. (The keys are
  // pressed on a real screen, in the preview's screenshot test.)
  form.cbZoom->setCurrentIndex(TReportPreviewForm::zm100);
  const auto wheel = [&](Qt::KeyboardModifiers modifiers, int delta) {
    QWidget* area = form.sbPagina->viewport();
    const QPointF at(area->width() / 2.0, area->height() / 2.0);
    QWheelEvent event(at, area->mapToGlobal(at), {}, {0, delta}, Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(area, &event);
  };
  wheel(Qt::ControlModifier, -120);
  EXPECT_NEAR(form.ZoomPercent(), 90, 1e-9);
  wheel(Qt::NoModifier, 120);
  EXPECT_NEAR(form.ZoomPercent(), 90, 1e-9);
  wheel(Qt::ControlModifier, 120);
  EXPECT_DOUBLE_EQ(form.ZoomPercent(), 100);

  // The ladder's ends hold.
  for (int i = 0; i < 20; ++i) form.ZoomIn();
  EXPECT_DOUBLE_EQ(form.ZoomPercent(), 400);
  for (int i = 0; i < 20; ++i) form.ZoomOut();
  EXPECT_DOUBLE_EQ(form.ZoomPercent(), 25);
  form.hide();
}

}  // namespace
}  // namespace orv
