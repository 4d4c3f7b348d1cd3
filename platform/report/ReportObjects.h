// The objects a report is made of: pages, bands on a page and text objects (memos) on a band.
// Objects are placed in layout units of 1/96 inch relative to their band; page sizes and margins
// are in millimetres. A report template builds them (TemplateLoader) and so does code that
// assembles a document directly.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace orv {

// A colour in the platform's encoding: red in the low byte, green, then blue in the high byte.
using TColor = uint32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clWhite = 0xFFFFFF;
// No fill: the memo leaves the page as it is.
constexpr TColor clNone = 0x1FFFFFFF;

enum THAlign { haLeft, haCenter, haRight };
enum TVAlign { vaTop, vaCenter, vaBottom };

enum class TFontFamily { Sans, Serif, Mono };

struct TfrxFont {
  TFontFamily Family = TFontFamily::Sans;
  double Size = 10;  // points
  bool Bold = false;
  bool Italic = false;
  bool Underline = false;
  TColor Color = clBlack;
};

// A text object. Its text may name report variables as "[NAME]" ("[[" prints "["); they are
// replaced when the report is prepared. Text wraps at blanks inside the memo, less the inset of
// 2 units across and 1 down; a stretching memo grows to hold all its lines; a shrinking memo
// prints its text in a smaller font, by steps of half a point down to 4 points, until its lines
// fit its height.
class TfrxMemoView {
public:
  void SetBounds(double left, double top, double width, double height);
  void SetText(std::string text) { FText = std::move(text); }
  TfrxFont& Font() { return FFont; }
  void SetFill(TColor color) { FFill = color; }
  // All four frame lines, of the given width in units.
  void SetFrame(bool framed, double width = 1) { FFramed = framed; FFrameWidth = width; }
  void SetHAlign(THAlign align) { FHAlign = align; }
  void SetVAlign(TVAlign align) { FVAlign = align; }
  void SetWordWrap(bool wrap) { FWordWrap = wrap; }
  void SetStretch(bool stretch) { FStretch = stretch; }
  void SetShrink(bool shrink) { FShrink = shrink; }

  double Left() const { return FLeft; }
  double Top() const { return FTop; }
  double Width() const { return FWidth; }
  double Height() const { return FHeight; }
  const std::string& Text() const { return FText; }
  const TfrxFont& Font() const { return FFont; }
  TColor Fill() const { return FFill; }
  bool Framed() const { return FFramed; }
  double FrameWidth() const { return FFrameWidth; }
  THAlign HAlign() const { return FHAlign; }
  TVAlign VAlign() const { return FVAlign; }
  bool WordWrap() const { return FWordWrap; }
  bool Stretch() const { return FStretch; }
  bool Shrink() const { return FShrink; }

private:
  double FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  std::string FText;
  TfrxFont FFont;
  TColor FFill = clNone;
  bool FFramed = false;
  double FFrameWidth = 1;
  THAlign FHAlign = haLeft;
  TVAlign FVAlign = vaTop;
  bool FWordWrap = true;
  bool FStretch = false;
  bool FShrink = false;
};

// Where a band prints: the page header and footer on every page; title, body bands (in the
// order they were added) and summary flow down the page between them.
enum class TBandKind { Header, Title, Body, Summary, Footer };

// A band owns its memos.
class TfrxBand {
public:
  explicit TfrxBand(TBandKind kind) : FKind(kind) {}
  virtual ~TfrxBand() = default;

  TBandKind Kind() const { return FKind; }
  double Height() const { return FHeight; }
  void SetHeight(double height) { FHeight = height; }
  // Adds a memo owned by the band and returns it.
  TfrxMemoView& AddMemo();
  const std::vector<std::unique_ptr<TfrxMemoView>>& Memos() const { return FMemos; }

private:
  TBandKind FKind;
  double FHeight = 0;
  std::vector<std::unique_ptr<TfrxMemoView>> FMemos;
};

class TfrxReportTitle : public TfrxBand {
public:
  TfrxReportTitle() : TfrxBand(TBandKind::Title) {}
};

// Paper code 9 is A4 (210 x 297 mm), the only paper the layer knows.
constexpr int DMPAPER_A4 = 9;

// A page owns its bands. Defaults: A4 portrait, margins of 10 mm.
class TfrxReportPage {
public:
  void SetPaperSize(int paperCode);
  int PaperSize() const { return FPaperSize; }
  void SetLandscape(bool landscape) { FLandscape = landscape; }
  bool Landscape() const { return FLandscape; }
  void SetMargins(double left, double top, double right, double bottom);

  double PaperWidthMM() const { return FLandscape ? 297 : 210; }
  double PaperHeightMM() const { return FLandscape ? 210 : 297; }
  double LeftMarginMM() const { return FMargins[0]; }
  double TopMarginMM() const { return FMargins[1]; }
  double RightMarginMM() const { return FMargins[2]; }
  double BottomMarginMM() const { return FMargins[3]; }
  // The printable area in layout units.
  double PrintableWidth() const;
  double PrintableHeight() const;

  // Adds a band owned by the page and returns it; TfrxReportTitle and the others by kind.
  template <class TBand = TfrxBand, class... Args>
  TBand& AddBand(Args&&... args) {
    auto band = std::make_unique<TBand>(std::forward<Args>(args)...);
    TBand& result = *band;
    FBands.push_back(std::move(band));
    return result;
  }
  const std::vector<std::unique_ptr<TfrxBand>>& Bands() const { return FBands; }

private:
  int FPaperSize = DMPAPER_A4;
  bool FLandscape = false;
  double FMargins[4] = {10, 10, 10, 10};
  std::vector<std::unique_ptr<TfrxBand>> FBands;
};

// Millimetres to layout units (1/96 inch).
constexpr double MMToUnits(double mm) { return mm * 96.0 / 25.4; }

}  // namespace orv
