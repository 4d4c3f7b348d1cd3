#include "platform/ui/RtfWriter.h"

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextDocument>

#include <cstdint>
#include <vector>

#include "platform/os/AnsiString.h"
#include "platform/os/ReplaceFile.h"

namespace orv {

namespace {

constexpr char16_t kLineSeparator = 0x2028;

// The character format a run is written with: indexes into the font and colour tables, the size
// in half points and the three styles.
struct TFormatoRun {
  int Font = -1;
  int HalfPoints = -1;
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  int Color = 0;
};

void AppendNumber(std::string& out, const char* word, int value) {
  out += word;
  out += std::to_string(value);
}

// Text escaped for the body of a document or the font table.
void AppendText(std::string& out, const QString& text) {
  static const char kHex[] = "0123456789abcdef";
  for (const QChar ch : text) {
    const char16_t u = ch.unicode();
    if (u == '\\' || u == '{' || u == '}') {
      out += '\\';
      out += static_cast<char>(u);
    } else if (u == '\t') {
      out += "\\tab ";
    } else if (u == kLineSeparator) {
      out += "\\line ";
    } else if (u >= 0x20 && u < 0x7F) {
      out += static_cast<char>(u);
    } else {
      // What is left below 0xA0 are control characters (the C1 ones stand for the code page's
      // undefined bytes, no characters of it); a surrogate is half of a character beyond the BMP.
      const int code = u < 0xA0 || ch.isSurrogate() ? -1 : AnsiCodeOf(u);
      if (code >= 0x80) {
        out += "\\'";
        out += kHex[code >> 4];
        out += kHex[code & 0xF];
      } else {
        AppendNumber(out, "\\u", static_cast<int16_t>(u));
        out += '?';
      }
    }
  }
}

class TRtfBuilder {
public:
  explicit TRtfBuilder(const QTextDocument& document) : FDocument(document) {
    FFonts.push_back("Times New Roman");
  }

  std::string Run() {
    for (QTextBlock block = FDocument.begin(); block.isValid(); block = block.next())
      Paragraph(block);
    std::string out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
    for (size_t i = 0; i < FFonts.size(); ++i) {
      AppendNumber(out, "{\\f", static_cast<int>(i));
      out += ' ';
      AppendText(out, FFonts[i]);
      out += ";}";
    }
    out += '}';
    if (!FColors.empty()) {
      out += "{\\colortbl;";
      for (const QColor& color : FColors) {
        AppendNumber(out, "\\red", color.red());
        AppendNumber(out, "\\green", color.green());
        AppendNumber(out, "\\blue", color.blue());
        out += ';';
      }
      out += '}';
    }
    out += '\n';
    out += FBody;
    out += '}';
    return out;
  }

private:
  void Paragraph(const QTextBlock& block) {
    FBody += "\\pard";
    const Qt::Alignment alignment = block.blockFormat().alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter)
      FBody += "\\qc";
    else if (alignment & Qt::AlignJustify)
      FBody += "\\qj";
    else if (alignment & (Qt::AlignRight | Qt::AlignTrailing))
      FBody += "\\qr";
    else
      FBody += "\\ql";
    // A control word ends at the first character that is no letter or digit: text right after
    // one needs a blank between, which the reader drops.
    bool delimit = true;
    bool empty = true;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid() || fragment.text().isEmpty()) continue;
      empty = false;
      if (Format(fragment.charFormat())) delimit = true;
      if (delimit) FBody += ' ';
      delimit = false;
      AppendText(FBody, fragment.text());
    }
    // An empty line is as tall as the format of its paragraph mark.
    if (empty) Format(block.charFormat());
    FBody += "\\par\n";
  }

  // Writes the control words of what differs from the run before; true when it wrote any.
  bool Format(const QTextCharFormat& format) {
    const QFont font = format.font().resolve(FDocument.defaultFont());
    TFormatoRun run;
    run.Font = FontIndex(font.family());
    double points = font.pointSizeF();
    // A size set in pixels counts at the 96 pixels per inch of the screens the editor shows on.
    if (points <= 0) points = font.pixelSize() > 0 ? font.pixelSize() * 72.0 / 96.0 : 12.0;
    run.HalfPoints = qRound(points * 2);
    run.Bold = font.bold();
    run.Italic = font.italic();
    run.Underline = font.underline();
    run.Color = ColorIndex(format);

    const size_t before = FBody.size();
    if (run.Font != FRun.Font) AppendNumber(FBody, "\\f", run.Font);
    if (run.HalfPoints != FRun.HalfPoints) AppendNumber(FBody, "\\fs", run.HalfPoints);
    if (run.Bold != FRun.Bold) FBody += run.Bold ? "\\b" : "\\b0";
    if (run.Italic != FRun.Italic) FBody += run.Italic ? "\\i" : "\\i0";
    if (run.Underline != FRun.Underline) FBody += run.Underline ? "\\ul" : "\\ulnone";
    if (run.Color != FRun.Color) AppendNumber(FBody, "\\cf", run.Color);
    FRun = run;
    return FBody.size() != before;
  }

  int FontIndex(const QString& family) {
    for (size_t i = 0; i < FFonts.size(); ++i)
      if (FFonts[i] == family) return static_cast<int>(i);
    FFonts.push_back(family);
    return static_cast<int>(FFonts.size() - 1);
  }

  // 0 for the reader's automatic colour, else the 1-based entry of the run's own colour.
  int ColorIndex(const QTextCharFormat& format) {
    if (!format.hasProperty(QTextFormat::ForegroundBrush) ||
        format.foreground().style() == Qt::NoBrush)
      return 0;
    const QColor color = format.foreground().color();
    for (size_t i = 0; i < FColors.size(); ++i)
      if (FColors[i].rgb() == color.rgb()) return static_cast<int>(i + 1);
    FColors.push_back(color);
    return static_cast<int>(FColors.size());
  }

  const QTextDocument& FDocument;
  std::vector<QString> FFonts;   // the font table, "Times New Roman" first
  std::vector<QColor> FColors;   // the colour table after its automatic entry
  std::string FBody;
  TFormatoRun FRun;              // the format the last run left in force
};

}  // namespace

std::string RtfText(const QTextDocument& document) { return TRtfBuilder(document).Run(); }

void SaveRtf(const QTextDocument& document, const std::string& fileName) {
  ReplaceFileContents(fileName, RtfText(document));
}

}  // namespace orv
