// Draws prepared pages on a QPainter: the one drawing code of the preview, the printer and the PDF.
// Layout units become device pixels as units x dpi / 96; fonts are sized in points against the
// device. Lines are drawn where the layout put them.
#pragma once

#include <QColor>
#include <QPainter>

#include "platform/report/PreparedReport.h"

namespace orv {

// The platform's colour (blue in the high byte) as a Qt colour.
QColor ToQColor(TColor color);

// Draws one page; dpiX and dpiY are the device's resolution, (0, 0) the paper's corner.
void RenderPage(QPainter& painter, const TPreparedPage& page, double dpiX, double dpiY);

}  // namespace orv
