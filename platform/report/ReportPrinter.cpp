/*
 * Prints a prepared report on A4 paper, drawing the chosen pages at the printer's own resolution.
 * PrintReport gets the printer from the report seam and passes it to PrintToPrinter, which settles
 * the page range, sets up the sheet, then paints.
 */
#include "platform/report/ReportPrinter.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>

#include <algorithm>

#include "platform/report/ReportError.h"
#include "platform/report/ReportRenderer.h"
#include "platform/report/ReportUiSeam.h"

namespace orv {

bool PrintReport(const TPreparedReport& report, QWidget* parent) {
  if (report.Pages.empty()) throw EReportError("The report has no pages to print");
  std::unique_ptr<QPrinter> printer = ReportUiSeam().ChoosePrinter(parent, int(report.Pages.size()));
  // No printer means the user cancelled, which is a plain false and not an error.
  if (!printer) return false;
  PrintToPrinter(report, *printer);
  return true;
}

void PrintToPrinter(const TPreparedReport& report, QPrinter& printer) {
  const int count = int(report.Pages.size());
  int first = 1, last = count;
  // Pages count from 1: a range of 2 to 9 in a 3-page report prints 2 to 3.
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    first = std::max(1, printer.fromPage());
    last = std::min(count, printer.toPage() > 0 ? printer.toPage() : count);
  }
  // A range of 5 to 7 in 3 pages leaves first 5 and last 3; throwing here precedes painter.begin,
  // so no print job starts.
  if (first > last)
    throw EReportError("The pages chosen (" + std::to_string(printer.fromPage()) + " to " +
                       std::to_string(printer.toPage()) + ") are not in the report of " +
                       std::to_string(count) + " pages");
  auto orientation = [&](int page) {
    return IsLandscape(report.Pages[size_t(page - 1)]) ? QPageLayout::Landscape : QPageLayout::Portrait;
  };
  printer.setFullPage(true);
  printer.setPageSize(QPageSize(QPageSize::A4));
  printer.setPageOrientation(orientation(first));
  printer.setDocName(QString::fromStdString(report.Title));
  QPainter painter;
  if (!painter.begin(&printer)) throw EReportError("The printer cannot start printing");
  // The paper's corner is the device's origin: full-page mode, no margins of the printer's own.
  for (int page = first; page <= last; ++page) {
    // Orientation must be set before newPage, since it applies from the next sheet started.
    if (page > first) {
      printer.setPageOrientation(orientation(page));
      printer.newPage();
    }
    RenderPage(painter, report.Pages[size_t(page - 1)], printer.logicalDpiX(),
               printer.logicalDpiY());
  }
  painter.end();
}

}  // namespace orv
