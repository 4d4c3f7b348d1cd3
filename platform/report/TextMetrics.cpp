/*
 * Measures text by summing the advances of its glyphs, with one cached raw font per family, style
 * and size. Width, Ascent and LineHeight go through Raw, which loads a font on first use and
 * throws if it is missing. DrawingFont turns off kerning, hinting and font merging, so that drawn
 * text keeps to the same plain advances.
 */
#include "platform/report/TextMetrics.h"

#include <QFontInfo>
#include <QVector>

#include "platform/report/ReportError.h"

namespace orv {

QString FontFamilyName(TFontFamily family) {
  switch (family) {
    case TFontFamily::Serif: return QStringLiteral("Liberation Serif");
    case TFontFamily::Mono: return QStringLiteral("Liberation Mono");
    case TFontFamily::Sans: break;
  }
  return QStringLiteral("Liberation Sans");
}

QFont DrawingFont(const TfrxFont& font) {
  QFont result(FontFamilyName(font.Family));
  result.setPointSizeF(font.Size);
  result.setBold(font.Bold);
  result.setItalic(font.Italic);
  result.setUnderline(font.Underline);
  result.setKerning(false);
  result.setHintingPreference(QFont::PreferNoHinting);
  result.setStyleStrategy(QFont::NoFontMerging);
  return result;
}

QRawFont& TTextMetrics::Raw(const TfrxFont& font) {
  // Underline is left out of the key because it changes no advance.
  const auto key = std::make_tuple(int(font.Family), font.Bold, font.Italic, font.Size);
  auto found = FFonts.find(key);
  if (found != FFonts.end()) return found->second;
  QFont face = DrawingFont(font);
  // Qt quietly substitutes another family for one that is not installed, so the family actually
  // found is compared.
  if (QFontInfo(face).family() != FontFamilyName(font.Family))
    throw EReportError("The font " + FontFamilyName(font.Family).toStdString() +
                       " is not installed (package fonts-liberation2)");
  QRawFont raw = QRawFont::fromFont(face);
  if (!raw.isValid())
    throw EReportError("The font " + FontFamilyName(font.Family).toStdString() +
                       " cannot be read");
  // Points to layout units: 1 pt = 96 / 72 units.
  raw.setPixelSize(font.Size * 96.0 / 72.0);
  // A std::map never moves its elements, so the returned reference stays valid as more fonts are
  // added.
  return FFonts.emplace(key, raw).first->second;
}

double TTextMetrics::Width(const TfrxFont& font, const QString& text) {
  if (text.isEmpty()) return 0;
  QRawFont& raw = Raw(font);
  const QVector<quint32> glyphs = raw.glyphIndexesForString(text);
  const QVector<QPointF> advances =
      raw.advancesForGlyphIndexes(glyphs, QRawFont::UseDesignMetrics);
  double width = 0;
  for (const QPointF& advance : advances) width += advance.x();
  return width;
}

double TTextMetrics::Ascent(const TfrxFont& font) { return Raw(font).ascent(); }

double TTextMetrics::LineHeight(const TfrxFont& font) {
  QRawFont& raw = Raw(font);
  return raw.ascent() + raw.descent() + raw.leading();
}

}  // namespace orv
