// Measures text in layout units (1/96 inch) with a font's unhinted design metrics, so that a line
// measured once has the same width on the screen, on paper and in a PDF. Needs a running
// QGuiApplication (the font database); the Liberation faces come from the system's fonts.
#pragma once

#include <QFont>
#include <QRawFont>
#include <QString>

#include <map>
#include <tuple>

#include "platform/report/ReportObjects.h"

namespace orv {

// The face of a family, as the font database names it.
QString FontFamilyName(TFontFamily family);

// The font to draw with: the face, its style and its size in points (against the device).
QFont DrawingFont(const TfrxFont& font);

class TTextMetrics {
public:
  // Raises EReportError when the face of the family is not installed.
  double Width(const TfrxFont& font, const QString& text);
  double Ascent(const TfrxFont& font);
  // The distance from one line's top to the next's.
  double LineHeight(const TfrxFont& font);

private:
  QRawFont& Raw(const TfrxFont& font);

  std::map<std::tuple<int, bool, bool, double>, QRawFont> FFonts;
};

}  // namespace orv
