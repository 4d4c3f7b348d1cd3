/*
 * Holds the setters and size calculations of the report's building blocks; sizes are kept in
 * millimetres and converted to layout units on request.
 */
#include "platform/report/ReportObjects.h"

#include "platform/report/ReportError.h"

namespace orv {

void TfrxMemoView::SetBounds(double left, double top, double width, double height) {
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
}

// The band owns the memo through a pointer, so the returned reference stays valid when more are
// added.
TfrxMemoView& TfrxBand::AddMemo() {
  FMemos.push_back(std::make_unique<TfrxMemoView>());
  return *FMemos.back();
}

// Throws before storing, so a refused code leaves the previous size.
void TfrxReportPage::SetPaperSize(int paperCode) {
  if (paperCode != DMPAPER_A4)
    throw EReportError("Unsupported paper size " + std::to_string(paperCode) + " (only A4, 9)");
  FPaperSize = paperCode;
}

void TfrxReportPage::SetMargins(double left, double top, double right, double bottom) {
  FMargins[0] = left;
  FMargins[1] = top;
  FMargins[2] = right;
  FMargins[3] = bottom;
}

double TfrxReportPage::PrintableWidth() const {
  return MMToUnits(PaperWidthMM() - LeftMarginMM() - RightMarginMM());
}

double TfrxReportPage::PrintableHeight() const {
  return MMToUnits(PaperHeightMM() - TopMarginMM() - BottomMarginMM());
}

}  // namespace orv
