/*
 * Turns the XML text of a report template into a TReportTemplate in one forward pass of a stream
 * reader, refusing elements and attributes it does not know. ParseReportTemplate runs a temporary
 * parser whose methods nest as the elements do, from Parse through ParsePage and ParseBand to
 * ParseMemo. They share the one reader, so each must read its attributes before moving on and must
 * leave the reader on its own end tag. Variables are checked in document order, so a declaration
 * has to come before the memos that use it. The first fault throws, and what was stored in the
 * result by then stays there.
 */
#include "platform/report/TemplateLoader.h"

#include <QXmlStreamReader>

#include <cctype>
#include <cmath>
#include <initializer_list>

#include "platform/report/ReportError.h"

namespace orv {

namespace {

class TTemplateParser {
public:
  // Neither the file name nor the text is copied: fromRawData only points at the caller's bytes.
  // Both, and the result, must outlive the parser.
  TTemplateParser(const std::string& fileName, const std::string& text, TReportTemplate& result)
      : FFileName(fileName), FReader(QByteArray::fromRawData(text.data(), qsizetype(text.size()))),
        FResult(result) {}

  void Parse() {
    if (!NextElement()) Fail("the template holds no <report> element");
    if (FReader.name() != u"report") Fail("unknown element <" + Name() + ">, expected <report>");
    CheckAttributes({"name"});
    FResult.Name = Attribute("name");
    while (NextChild()) {
      if (FReader.name() == u"variable") {
        ParseVariable();
      } else if (FReader.name() == u"page") {
        ParsePage();
      } else {
        Fail("unknown element <" + Name() + "> in <report>");
      }
    }
    // Nothing may follow the report element but comments and blanks.
    while (!FReader.atEnd()) {
      FReader.readNext();
      if (FReader.isStartElement()) Fail("unknown element <" + Name() + "> after </report>");
    }
    // atEnd is also true after a reader error, so malformed content after the report ends the loop
    // quietly and has to be raised here.
    CheckReaderError();
  }

private:
  // Reports where the reader stands now, so a fault must be raised before moving past the element
  // concerned. Being noreturn lets Flag and Choice end without a return value.
  [[noreturn]] void Fail(const std::string& what) {
    throw EReportError(FFileName + ":" + std::to_string(FReader.lineNumber()) + ":" +
                       std::to_string(FReader.columnNumber()) + ": " + what);
  }

  void CheckReaderError() {
    if (FReader.hasError()) Fail(FReader.errorString().toStdString());
  }

  std::string Name() const { return FReader.name().toString().toStdString(); }

  // Moves to the next start element of the document; false at its end.
  bool NextElement() {
    while (!FReader.atEnd()) {
      FReader.readNext();
      if (FReader.isStartElement()) return true;
    }
    // The loop also stops on a reader error, which must not pass for a plain end of the document.
    CheckReaderError();
    return false;
  }

  // Moves to the next child element of the current one; false at the current one's end. Text
  // other than blanks between elements is refused.
  bool NextChild() {
    // Nesting works only because the method for a child consumes everything up to that child's end
    // tag; otherwise the tag would be taken for the end of the parent. Comments match none of the
    // tests and are passed over.
    while (true) {
      FReader.readNext();
      CheckReaderError();
      if (FReader.isStartElement()) return true;
      if (FReader.isEndElement()) return false;
      if (FReader.isCharacters() && !FReader.isWhitespace())
        Fail("text outside a memo: \"" + FReader.text().toString().trimmed().toStdString() + "\"");
      if (FReader.atEnd()) Fail("the document ends inside <" + Name() + ">");
    }
  }

  // Refuses a misspelt attribute, which would otherwise silently take its default. Call it while
  // the reader is still on the start tag, since the attributes belong to that token.
  void CheckAttributes(std::initializer_list<const char*> known) {
    for (const QXmlStreamAttribute& attribute : FReader.attributes()) {
      bool found = false;
      for (const char* name : known) found = found || attribute.name() == QLatin1String(name);
      if (!found)
        Fail("unknown attribute " + attribute.name().toString().toStdString() + " of <" + Name() +
             ">");
    }
  }

  bool HasAttribute(const char* name) const { return FReader.attributes().hasAttribute(name); }

  std::string Attribute(const char* name) const {
    return FReader.attributes().value(QLatin1String(name)).toString().toStdString();
  }

  double Number(const char* name, double fallback) {
    if (!HasAttribute(name)) return fallback;
    const QString text = FReader.attributes().value(QLatin1String(name)).toString();
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value) || value < 0 || value > 100000)
      Fail("bad number \"" + text.toStdString() + "\" in attribute " + name);
    return value;
  }

  bool Flag(const char* name, bool fallback) {
    if (!HasAttribute(name)) return fallback;
    const std::string text = Attribute(name);
    if (text == "true") return true;
    if (text == "false") return false;
    Fail("bad flag \"" + text + "\" in attribute " + name + " (true or false)");
  }

  // Takes "none" or "#" with exactly six hex digits of either case. "#BED3E8" is first gathered as
  // 0xBED3E8; the return line then moves BE to the low byte, keeps D3 and moves E8 up, giving
  // 0xE8D3BE.
  TColor Colour(const char* name, TColor fallback) {
    if (!HasAttribute(name)) return fallback;
    const std::string text = Attribute(name);
    if (text == "none") return clNone;
    bool ok = text.size() == 7 && text[0] == '#';
    uint32_t rgb = 0;
    for (size_t i = 1; ok && i < 7; ++i) {
      const char c = text[i];
      const int digit = c >= '0' && c <= '9'   ? c - '0'
                        : c >= 'A' && c <= 'F' ? c - 'A' + 10
                        : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                               : -1;
      // A bad digit ends the loop at once and leads to Fail, so the meaningless value that -1 adds
      // to rgb is never returned.
      ok = digit >= 0;
      rgb = rgb * 16 + uint32_t(digit);
    }
    if (!ok) Fail("bad colour \"" + text + "\" in attribute " + name + " (#RRGGBB)");
    // "#RRGGBB" to the platform's encoding, blue in the high byte.
    return ((rgb >> 16) & 0xFF) | (rgb & 0xFF00) | ((rgb & 0xFF) << 16);
  }

  // Compares words exactly, case included. The list in the message is complete, because a match
  // returns before Fail is reached: for the orientation it reads "portrait, landscape".
  template <class T>
  T Choice(const char* name, T fallback, std::initializer_list<std::pair<const char*, T>> options) {
    if (!HasAttribute(name)) return fallback;
    const std::string text = Attribute(name);
    std::string allowed;
    for (const auto& [word, value] : options) {
      if (text == word) return value;
      allowed += (allowed.empty() ? "" : ", ") + std::string(word);
    }
    Fail("bad value \"" + text + "\" in attribute " + name + " (" + allowed + ")");
  }

  void ParseVariable() {
    CheckAttributes({"name"});
    const std::string name = Attribute("name");
    // Names beginning with # are reserved for the page numbers that CheckReferences accepts.
    if (name.empty() || name[0] == '#') Fail("a variable needs a name");
    for (char c : name)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_'))
        Fail("bad variable name \"" + name + "\"");
    if (FResult.Variables.IsDeclared(name)) Fail("variable " + name + " is declared twice");
    FResult.Variables.Declare(name);
    // Besides refusing children, this call moves the reader on to the variable's end tag. Without
    // it the loop in Parse would take that tag for the end of the report.
    if (NextChild()) Fail("unknown element <" + Name() + "> in <variable>");
  }

  void ParsePage() {
    CheckAttributes({"paper", "orientation", "margins"});
    auto page = std::make_unique<TfrxReportPage>();
    // Compared as a number, so "9.0" serves as well as "9".
    if (HasAttribute("paper") && Number("paper", 0) != DMPAPER_A4)
      Fail("unknown paper \"" + Attribute("paper") + "\" (9 for A4)");
    // Orientation and margins are set before any band is read, because ParseBand and ParseMemo
    // measure against the page's printable height and width.
    page->SetLandscape(Choice("orientation", false, {{"portrait", false}, {"landscape", true}}));
    if (HasAttribute("margins")) {
      const QStringList parts =
          FReader.attributes().value(QLatin1String("margins")).toString().split(' ', Qt::SkipEmptyParts);
      double m[4];
      bool ok = parts.size() == 1 || parts.size() == 4;
      for (int i = 0; ok && i < 4; ++i) {
        // A single value serves all four sides: "5" gives 5, 5, 5, 5, while "5 6 7 8" is passed on
        // in that order. Two or three values, or a blank attribute, are refused.
        m[i] = parts[parts.size() == 1 ? 0 : i].toDouble(&ok);
        ok = ok && std::isfinite(m[i]) && m[i] >= 0 && m[i] < 100;
      }
      if (!ok) Fail("bad number in attribute margins (one or four millimetre values)");
      page->SetMargins(m[0], m[1], m[2], m[3]);
    }
    FPage = page.get();
    while (NextChild()) {
      if (FReader.name() != u"band") Fail("unknown element <" + Name() + "> in <page>");
      ParseBand();
    }
    // A page is added only when read to its end; a fault before this line destroys it together
    // with the local pointer.
    FResult.Pages.push_back(std::move(page));
  }

  void ParseBand() {
    CheckAttributes({"kind", "height"});
    if (!HasAttribute("kind")) Fail("a band needs a kind");
    const TBandKind kind = Choice("kind", TBandKind::Body,
                                  {{"header", TBandKind::Header},
                                   {"title", TBandKind::Title},
                                   {"body", TBandKind::Body},
                                   {"summary", TBandKind::Summary},
                                   {"footer", TBandKind::Footer}});
    // Must run before AddBand, or the new band would be found as its own duplicate. Body bands may
    // repeat.
    if (kind != TBandKind::Body)
      for (const auto& band : FPage->Bands())
        if (band->Kind() == kind) Fail("a page has one " + Attribute("kind") + " band");
    TfrxBand& band = FPage->AddBand<TfrxBand>(kind);
    // Without the attribute the band is 0 high, and ParseMemo then refuses a memo with any height
    // in it.
    band.SetHeight(Number("height", 0));
    if (band.Height() > FPage->PrintableHeight()) Fail("the band is taller than the page");
    while (NextChild()) {
      if (FReader.name() != u"memo") Fail("unknown element <" + Name() + "> in <band>");
      ParseMemo(band);
    }
  }

  void ParseMemo(TfrxBand& band) {
    CheckAttributes({"left", "top", "width", "height", "font", "size", "bold", "italic",
                     "underline", "color", "fill", "frame", "frameWidth", "halign", "valign",
                     "wrap", "stretch", "shrink"});
    TfrxMemoView& memo = band.AddMemo();
    memo.SetBounds(Number("left", 0), Number("top", 0), Number("width", 0), Number("height", 0));
    // The small allowance absorbs rounding in the sum: in doubles 0.1 + 0.2 comes out slightly
    // above 0.3 and must still fit a band 0.3 high.
    if (memo.Top() + memo.Height() > band.Height() + 1e-9)
      Fail("the memo lies outside its band");
    if (memo.Left() + memo.Width() > FPage->PrintableWidth() + 1e-9)
      Fail("the memo lies past the printable width");
    TfrxFont& font = memo.Font();
    font.Family = Choice("font", TFontFamily::Sans,
                         {{"Liberation Sans", TFontFamily::Sans},
                          {"Liberation Serif", TFontFamily::Serif},
                          {"Liberation Mono", TFontFamily::Mono}});
    font.Size = Number("size", 10);
    // Number lets 0 to 100000 pass, so the narrower range for points needs its own test.
    if (font.Size < 1 || font.Size > 200) Fail("bad number in attribute size (1 to 200 points)");
    font.Bold = Flag("bold", false);
    font.Italic = Flag("italic", false);
    font.Underline = Flag("underline", false);
    font.Color = Colour("color", clBlack);
    memo.SetFill(Colour("fill", clNone));
    memo.SetFrame(Flag("frame", false), Number("frameWidth", 1));
    memo.SetHAlign(Choice("halign", haLeft,
                          {{"left", haLeft}, {"center", haCenter}, {"right", haRight}}));
    memo.SetVAlign(Choice("valign", vaTop,
                          {{"top", vaTop}, {"center", vaCenter}, {"bottom", vaBottom}}));
    memo.SetWordWrap(Flag("wrap", true));
    memo.SetStretch(Flag("stretch", false));
    memo.SetShrink(Flag("shrink", false));

    // Taken before the text is read: by the time the references are checked the reader stands at
    // the end tag, while the message should point to the memo's start tag.
    const std::string position = Position();
    std::string text;
    while (true) {
      FReader.readNext();
      CheckReaderError();
      if (FReader.isCharacters()) {
        // Text may arrive in several pieces, for instance around a comment, so it is appended,
        // with its blanks kept.
        text += FReader.text().toString().toStdString();
      } else if (FReader.isEndElement()) {
        break;
      } else if (FReader.isStartElement()) {
        Fail("unknown element <" + Name() + "> in <memo>");
      } else if (FReader.atEnd()) {
        Fail("the document ends inside <memo>");
      }
    }
    CheckReferences(text, position);
    memo.SetText(std::move(text));
  }

  std::string Position() const {
    return FFileName + ":" + std::to_string(FReader.lineNumber()) + ":" +
           std::to_string(FReader.columnNumber()) + ": ";
  }

  // Every "[NAME]" must name a declared variable or a page number; a stray "[" is refused.
  void CheckReferences(const std::string& text, const std::string& position) {
    bool ok = false;
    size_t offset = 0;
    const std::vector<TTextPiece> pieces = SplitMemoText(text, ok, offset);
    if (!ok)
      throw EReportError(position + "a \"[\" that starts no variable (write \"[[\" for \"[\"): \"" +
                         text.substr(offset, 20) + "\"");
    for (const TTextPiece& piece : pieces) {
      if (!piece.IsVariable) continue;
      // ParseVariable declares no name that starts with #, so page numbers and variables cannot be
      // confused.
      if (piece.Text[0] == '#' ? piece.Text != "#PAGE" && piece.Text != "#PAGES"
                               : !FResult.Variables.IsDeclared(piece.Text))
        throw EReportError(position + "undeclared variable [" + piece.Text + "]");
    }
  }

  const std::string& FFileName;
  QXmlStreamReader FReader;
  TReportTemplate& FResult;
  // Borrowed from the page that ParsePage owns, and set before the first ParseBand, so the band
  // and memo methods may use it without a null test.
  TfrxReportPage* FPage = nullptr;
};

}  // namespace

// Adds to the result without clearing it: earlier pages stay, and a variable already declared
// there counts as declared twice. Pass a fresh one for each template.
void ParseReportTemplate(const std::string& fileName, const std::string& text,
                         TReportTemplate& result) {
  TTemplateParser(fileName, text, result).Parse();
}

}  // namespace orv
