/*
 * Draws a prepared report into a PDF held in memory and returns its bytes; no file is touched
 * here. All pages go through one painter on one writer, each in its own orientation.
 */
#include "platform/report/PdfExport.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include "platform/report/ReportError.h"
#include "platform/report/ReportRenderer.h"

namespace orv {

void TfrxPDFExport::SetShowDialog(bool show) {
  if (show) throw EReportError("The PDF export shows no dialog: ShowDialog must be false");
}

void TfrxPDFExport::SetOpenAfterExport(bool open) {
  if (open)
    throw EReportError("The PDF export opens no file: OpenAfterExport must be false");
}

std::string RenderPdf(const TPreparedReport& report) {
  // Fine enough that positions land within a hundredth of a point of the layout.
  constexpr int Resolution = 1200;
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  {
    // The painter and the writer are gone when this block ends, so the document is complete before
    // the buffer is read.
    QPdfWriter writer(&buffer);
    writer.setResolution(Resolution);
    writer.setTitle(QString::fromStdString(report.Title));
    writer.setCreator(QStringLiteral("Orvantis Cedolini"));
    auto orientation = [&](size_t i) {
      return IsLandscape(report.Pages[i]) ? QPageLayout::Landscape : QPageLayout::Portrait;
    };
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     report.Pages.empty() ? QPageLayout::Portrait : orientation(0),
                                     QMarginsF(0, 0, 0, 0)));
    QPainter painter;
    if (!painter.begin(&writer)) throw EReportError("The PDF writer cannot start");
    for (size_t i = 0; i < report.Pages.size(); ++i) {
      // Beginning the painter opens the first page, so only later pages need newPage. The
      // orientation is set before it because it takes effect with the page that follows.
      if (i > 0) {
        writer.setPageOrientation(orientation(i));
        writer.newPage();
      }
      RenderPage(painter, report.Pages[i], Resolution, Resolution);
    }
    painter.end();
  }
  const QByteArray& bytes = buffer.data();
  return std::string(bytes.constData(), size_t(bytes.size()));
}

}  // namespace orv
