/*
 * Paints a prepared page in two passes, box fills and frames first and text lines second, so no
 * box covers text. Horizontal and vertical positions scale separately, and the painter's state is
 * saved at the start and restored at the end.
 */
#include "platform/report/ReportRenderer.h"

#include <QPen>

#include "platform/report/TextMetrics.h"

namespace orv {

QColor ToQColor(TColor color) {
  return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

void RenderPage(QPainter& painter, const TPreparedPage& page, double dpiX, double dpiY) {
  const double sx = dpiX / 96.0, sy = dpiY / 96.0;
  auto rect = [&](const TPreparedRect& r) {
    return QRectF(r.Left * sx, r.Top * sy, r.Width * sx, r.Height * sy);
  };
  painter.save();
  for (const TPreparedBox& box : page.Boxes) {
    if (box.Fill != clNone) painter.fillRect(rect(box.Bounds), ToQColor(box.Fill));
    if (box.Framed) {
      QPen pen(Qt::black);
      pen.setWidthF(box.FrameWidth * sx);
      pen.setJoinStyle(Qt::MiterJoin);
      painter.setPen(pen);
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(rect(box.Bounds));
    }
  }
  for (const TPreparedLine& line : page.Lines) {
    if (line.Text.isEmpty()) continue;
    // Each call replaces the clip of the line before, so a text is cut to its own box; the final
    // restore drops the last one.
    painter.setClipRect(rect(line.Clip));
    painter.setFont(DrawingFont(line.Font));
    painter.setPen(ToQColor(line.Font.Color));
    painter.drawText(QPointF(line.X * sx, line.Baseline * sy), line.Text);
  }
  painter.restore();
}

}  // namespace orv
