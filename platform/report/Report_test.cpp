// A document built in code from pages, bands and memos: the annual certification's heading block,
// a month row, the total row and the closing block, as its table places them.
#include <gtest/gtest.h>

#include <QColor>
#include <QRegularExpression>

#include "platform/report/Report.h"
#include "platform/report/ReportTesting.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

constexpr TColor FillA = 0xE8D3BE, FillB = 0xF3E7DB, FillC = 0xEAD9C8;

// One memo placed as the certification places it: framed memos are also centred vertically.
void AddMemo(TfrxBand& band, const std::string& text, double size, double left, double top,
             double width, double height, bool bold = false, TColor fill = clWhite,
             bool frame = true, bool right = false, bool center = false, bool vcenter = false) {
  // The defaults give a framed, white, left-aligned memo; when both right and center are asked
  // for, right wins.
  TfrxMemoView& memo = band.AddMemo();
  memo.SetBounds(left, top, width, height);
  memo.SetText(text);
  memo.Font().Size = size;
  memo.Font().Bold = bold;
  memo.SetFill(fill);
  if (right)
    memo.SetHAlign(haRight);
  else if (center)
    memo.SetHAlign(haCenter);
  if (vcenter || frame) memo.SetVAlign(vaCenter);
  memo.SetFrame(frame);
}

// Gives each test its own empty report and scratch folder. A test first adds pages to Report, then
// calls Export, which prepares and writes them.
class ReportBuiltInCode : public ::testing::Test {
protected:
  void SetUp() override { testing::EnsureApplication(); }

  void BuildCertification() {
    Report.GetReportOptions().SetName("Certificazione annuale somme corrisposte");
    TfrxReportPage& page = Report.AddPage();
    page.SetPaperSize(9);
    TfrxReportTitle& band = page.AddBand<TfrxReportTitle>();
    // Tall enough for every memo below, the lowest of which ends at 717 + 20 = 737.
    band.SetHeight(1040);
    AddMemo(band, "CERTIFICAZIONE ANNUALE DELLE SOMME CORRISPOSTE", 13, 20, 12, 565, 34, true, FillA);
    AddMemo(band, "Lavoro domestico - datore di lavoro privato non sostituto d'imposta", 10, 20, 46,
            680, 22, true, FillA);
    AddMemo(band, "ANNO\r\n2025", 10, 585, 12, 115, 34, true, FillA, true, false, true);
    AddMemo(band, "DATI DEL DATORE DI LAVORO", 10, 20, 82, 330, 22, true, FillB);
    AddMemo(band, "DATI DEL LAVORATORE", 10, 370, 82, 330, 22, true, FillB);
    AddMemo(band, "Cognome e nome: Rossi Maria", 9, 20, 104, 330, 20, true);
    AddMemo(band, "Indirizzo: Via Roma 1 - 00100 Roma (RM)", 8, 20, 144, 330, 28);
    const char* headings[] = {"Mese", "Retribuzioni", "13a pagata", "Lordo mese",
                              "Contributi lav.", "Contributi dat.", "Reddito indicativo*"};
    // Each left edge is the previous one plus its width (20 + 70 = 90, 90 + 105 = 195), and the
    // last column ends at 590 + 110 = 700, the right edge of the full-width memos. Change a width
    // and the lefts after it must move too.
    const double lefts[] = {20, 90, 195, 280, 380, 485, 590};
    const double widths[] = {70, 105, 85, 100, 105, 105, 110};
    // Each column gets three memos: its heading at 250, the month's cell right under it at 280,
    // and the total at 508. Column 0 holds left-aligned labels, the others right-aligned amounts.
    for (int c = 0; c < 7; ++c) {
      AddMemo(band, headings[c], 8, lefts[c], 250, widths[c], 30, true, FillB);
      AddMemo(band, c == 0 ? "Gennaio" : "1.234,56", 8, lefts[c], 280, widths[c], 19, false,
              clWhite, true, c > 0);
      // The label is set in 7 points against 9 for the amounts, because it must fit on one line in
      // the narrow first column; a test measures this.
      AddMemo(band, c == 0 ? "TOTALE ANNO" : "14.814,72", c == 0 ? 7 : 9, lefts[c], 508, widths[c],
              22, true, FillC, true, c > 0);
    }
    AddMemo(band,
            "* Reddito indicativo: totale lordo dei cedolini meno contributi INPS a carico del "
            "lavoratore. Verificare gli importi effettivamente corrisposti e il trattamento fiscale "
            "in sede di dichiarazione dei redditi.",
            7, 20, 650, 680, 30, false, clWhite, false);
    AddMemo(band, "Luogo e data: Roma (RM), 15/01/2026", 9, 20, 717, 360, 20, false, clWhite, false);
    AddMemo(band, "Firma del datore di lavoro ____________________", 9, 410, 717, 290, 20, false,
            clWhite, false);
  }

  // Prepares the report and writes it into the scratch folder, returning the path for the PDF
  // tools. The checks do not stop the test, so after a failure the path may name no file and the
  // tool run on it then throws.
  std::string Export() {
    TfrxPDFExport pdf;
    pdf.SetFileName(Scratch.File("certificazione.pdf"));
    pdf.SetShowDialog(false);
    pdf.SetOpenAfterExport(false);
    EXPECT_TRUE(Report.PrepareReport());
    EXPECT_TRUE(Report.Export(pdf));
    return pdf.FileName();
  }

  TfrxReport Report;
  testing::TScratchFolder Scratch;
};

TEST_F(ReportBuiltInCode, TheCertificationBlocksMakeOneA4PageAsPlaced) {
  BuildCertification();
  const std::string pdf = Export();
  // The text after << is evaluated only when the check fails, and then the list has a first
  // element.
  EXPECT_TRUE(Report.GetWarnings().empty()) << Report.GetWarnings().front();

  const std::string info = testing::RunTool("pdfinfo " + testing::Quoted(pdf));
  // The run of blanks is pdfinfo's own column padding and must match exactly.
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("x 842 pts (A4)"), std::string::npos) << info;
  EXPECT_NE(info.find("Title:           Certificazione annuale somme corrisposte"),
            std::string::npos) << info;

  // "TOTALE ANNO" fits its 70 units on one line, its left end at the margin plus 20 + 2 units.
  const std::string words = testing::RunTool("pdftotext -bbox " + testing::Quoted(pdf) + " -");
  // The captures are the left edge, the top edge and the word. The raw string needs its "re"
  // delimiter because the pattern itself contains a parenthesis followed by a quote.
  const QRegularExpression word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="[0-9.]+" yMax="[0-9.]+">(TOTALE|ANNO)</word>)re");
  std::vector<std::pair<double, double>> found;  // x, y of TOTALE, then of ANNO on its row
  for (auto it = word.globalMatch(QString::fromStdString(words)); it.hasNext();) {
    const auto match = it.next();
    // The tool reports points, 0.75 to a layout unit (72 / 96), and the 10 mm margin is 28.35
    // points. The window therefore runs from 403.35 to 425.85 points, starting 8 units above the
    // row for some slack.
    const double y = match.captured(2).toDouble();
    // The total row lies at 508 to 530 units below the top margin.
    if (y > 28.35 + 500 * 0.75 && y < 28.35 + 530 * 0.75)
      found.push_back({match.captured(1).toDouble(), y});
  }
  // The comparisons below index both entries, so the test must stop here on any other number.
  ASSERT_EQ(found.size(), 2u) << words;
  // The expected left edge is 28.3465 + 22 * 0.75 = 44.85 points, give or take one.
  EXPECT_NEAR(found[0].first, 28.3465 + (20 + 2) * 0.75, 1.0);
  EXPECT_NEAR(found[0].second, found[1].second, 0.01);  // one line

  // The heading's fill A (0xE8D3BE) reads blue in the high byte: RGB 190, 211, 232.
  const QImage page = testing::RenderPdfPage(pdf, 96, Scratch.Path());
  ASSERT_FALSE(page.isNull());
  // At 96 dpi a layout unit is one pixel and the margin is 37.8 pixels. The sampled pixel (617,
  // 57) lies near the right end of the heading memo, which spans 20 to 585 across and 12 to 46
  // down.
  const double margin = 10 * 96 / 25.4;
  const QColor inside = page.pixelColor(int(margin + 580), int(margin + 20));
  EXPECT_EQ(inside, QColor(190, 211, 232)) << inside.name().toStdString();
}

TEST_F(ReportBuiltInCode, ALandscapePageFollowsAPortraitOneInThePdf) {
  // Both pages go into the same report, portrait first, so one export must switch orientation
  // between them.
  for (bool landscape : {false, true}) {
    TfrxReportPage& page = Report.AddPage();
    page.SetLandscape(landscape);
    TfrxReportTitle& band = page.AddBand<TfrxReportTitle>();
    band.SetHeight(40);
    band.AddMemo().SetBounds(0, 0, page.PrintableWidth(), 20);
  }
  // A4's long side less two 10 mm margins: 277 mm, or about 1046.9 units.
  EXPECT_NEAR(Report.Pages()[1]->PrintableWidth(), (297 - 20) * 96 / 25.4, 1e-9);
  const std::string pdf = Export();
  const std::string info = testing::RunTool("pdfinfo -f 1 -l 2 " + testing::Quoted(pdf));
  EXPECT_NE(info.find("Page    1 size:  595 x 842 pts (A4)"), std::string::npos) << info;
  EXPECT_NE(info.find("Page    2 size:  842 x 595 pts (A4)"), std::string::npos) << info;
}

TEST_F(ReportBuiltInCode, AReportWithoutPagesPreparesNothingAndRefusesToExport) {
  EXPECT_FALSE(Report.PrepareReport());
  TfrxPDFExport pdf;
  pdf.SetFileName(Scratch.File("vuoto.pdf"));
  EXPECT_THROW(Report.Export(pdf), EReportError);
  EXPECT_THROW(Report.ShowReport(), EReportError);
  // The refused export must not leave a file behind, not even an empty one.
  EXPECT_TRUE(Scratch.Entries().empty());
  // The setters themselves refuse true, whereas Export above passes false to both without an
  // error.
  EXPECT_THROW(pdf.SetShowDialog(true), EReportError);
  EXPECT_THROW(pdf.SetOpenAfterExport(true), EReportError);
}

}  // namespace
}  // namespace orv
