#include "platform/report/ReportLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/report/ReportError.h"
#include "platform/report/TextMetrics.h"

namespace orv {

namespace {

// A band laid out at its own origin: what it draws and how tall it has grown.
struct TBandLayout {
  double Height = 0;
  std::vector<TPreparedBox> Boxes;
  std::vector<TPreparedLine> Lines;
};

// The lines of one paragraph of text, broken to fit the width.
class TLineBreaker {
public:
  TLineBreaker(TTextMetrics& metrics, const TfrxFont& font, double width)
      : FMetrics(metrics), FFont(font), FWidth(width) {}

  void Break(const QString& paragraph, std::vector<QString>& lines) {
    if (paragraph.isEmpty() || Fits(paragraph)) {
      lines.push_back(paragraph);
      return;
    }
    QString line;
    qsizetype i = 0;
    const qsizetype n = paragraph.size();
    while (i < n) {
      // The blanks before the next word, and the word.
      qsizetype wordStart = i;
      while (wordStart < n && paragraph[wordStart] == u' ') ++wordStart;
      qsizetype wordEnd = wordStart;
      while (wordEnd < n && paragraph[wordEnd] != u' ') ++wordEnd;
      const QString blanks = paragraph.mid(i, wordStart - i);
      const QString word = paragraph.mid(wordStart, wordEnd - wordStart);
      i = wordEnd;
      if (Fits(line + blanks + word)) {
        line += blanks + word;
        continue;
      }
      // The line is full: the blanks at the break vanish and the word opens the next line,
      // cut by character while it alone is wider than the memo. A line that so far holds only
      // leading blanks keeps them.
      QString rest = word;
      if (!line.trimmed().isEmpty()) {
        lines.push_back(line);
        line.clear();
      } else {
        rest = line + blanks + word;
        line.clear();
      }
      while (!Fits(rest)) {
        qsizetype cut = 1;
        while (cut < rest.size() && Fits(rest.left(cut + 1))) ++cut;
        // Keep a surrogate pair whole.
        if (cut < rest.size() && rest[cut].isLowSurrogate() && cut > 1) --cut;
        lines.push_back(rest.left(cut));
        rest = rest.mid(cut);
      }
      line = rest;
    }
    if (!line.isEmpty() || lines.empty()) lines.push_back(line);
  }

private:
  bool Fits(const QString& text) { return FMetrics.Width(FFont, text) <= FWidth + 1e-6; }

  TTextMetrics& FMetrics;
  const TfrxFont& FFont;
  double FWidth;
};

std::vector<QString> Paragraphs(const QString& text) {
  std::vector<QString> result;
  QString current;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r' || c == u'\n') {
      result.push_back(current);
      current.clear();
      if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else {
      current += c;
    }
  }
  result.push_back(current);
  return result;
}

class TLayout {
public:
  TLayout(const TReportVariables& variables, std::vector<std::string>& warnings)
      : FVariables(variables), FWarnings(warnings) {}

  // Lays every page out for a count of pages guessed by the caller.
  std::vector<TPreparedPage> Run(const std::vector<std::unique_ptr<TfrxReportPage>>& pages,
                                 int pageCount) {
    FPageCount = pageCount;
    FResult.clear();
    FWarnings.clear();
    for (const auto& page : pages) LayoutPage(*page);
    return std::move(FResult);
  }

private:
  QString Text(const TfrxMemoView& memo) {
    bool ok = false;
    size_t offset = 0;
    const std::vector<TTextPiece> pieces = SplitMemoText(memo.Text(), ok, offset);
    if (!ok)
      throw EReportError("A \"[\" that starts no variable in the text \"" + memo.Text() + "\"");
    std::string text;
    for (const TTextPiece& piece : pieces) {
      if (!piece.IsVariable)
        text += piece.Text;
      else if (piece.Text == "#PAGE")
        text += std::to_string(FResult.size());
      else if (piece.Text == "#PAGES")
        text += std::to_string(FPageCount);
      else
        text += FVariables.Value(piece.Text);
    }
    return QString::fromStdString(text);
  }

  TBandLayout LayoutBand(const TfrxBand& band) {
    struct TMemoText {
      const TfrxMemoView* Memo;
      TfrxFont Font;  // the memo's, or smaller when it shrinks
      std::vector<QString> Lines;
      double LineHeight;
      double Growth;
    };
    std::vector<TMemoText> memos;
    for (const auto& memo : band.Memos()) {
      TMemoText item{memo.get(), memo->Font(), {}, 0, 0};
      const double width = std::max(0.0, memo->Width() - MemoInsetX);
      const std::vector<QString> paragraphs = Paragraphs(Text(*memo));
      while (true) {
        item.Lines.clear();
        item.LineHeight = FMetrics.LineHeight(item.Font);
        TLineBreaker breaker(FMetrics, item.Font, memo->WordWrap() ? width : 1e12);
        for (const QString& paragraph : paragraphs) breaker.Break(paragraph, item.Lines);
        const bool fits = double(item.Lines.size()) * item.LineHeight + 2 * MemoInsetY <=
                          memo->Height() + 1e-6;
        if (!memo->Shrink() || fits || item.Font.Size - 0.5 < MinShrunkSize) break;
        item.Font.Size -= 0.5;
      }
      if (item.Lines.size() == 1 && item.Lines[0].isEmpty()) item.Lines.clear();
      if (memo->Stretch()) {
        const double needed = double(item.Lines.size()) * item.LineHeight + 2 * MemoInsetY;
        item.Growth = std::max(0.0, needed - memo->Height());
      }
      memos.push_back(std::move(item));
    }

    // A memo moves down as far as the lowest bottom of the memos above it moved (a stretching
    // memo that ends above it, itself moved by those above it); memos side by side move once.
    // Memos are taken from the top, so the ones above are placed first.
    std::vector<size_t> order(memos.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return memos[a].Memo->Top() < memos[b].Memo->Top(); });
    std::vector<double> shift(memos.size(), 0);
    double bottomMove = 0;
    for (size_t n = 0; n < order.size(); ++n) {
      const TfrxMemoView& memo = *memos[order[n]].Memo;
      for (size_t k = 0; k < n; ++k) {
        const TMemoText& above = memos[order[k]];
        if (above.Memo->Top() + above.Memo->Height() <= memo.Top() + 1e-9)
          shift[order[n]] = std::max(shift[order[n]], shift[order[k]] + above.Growth);
      }
      bottomMove = std::max(bottomMove, shift[order[n]] + memos[order[n]].Growth);
    }

    TBandLayout result;
    result.Height = band.Height() + bottomMove;
    for (size_t i = 0; i < memos.size(); ++i) {
      const TMemoText& item = memos[i];
      const TfrxMemoView& memo = *item.Memo;
      const TPreparedRect box{memo.Left(), memo.Top() + shift[i], memo.Width(),
                              memo.Height() + item.Growth};
      if (memo.Fill() != clNone || memo.Framed())
        result.Boxes.push_back({box, memo.Fill(), memo.Framed(), memo.FrameWidth()});
      PlaceLines(item.Lines, item.LineHeight, item.Font, memo, box, result.Lines);
    }
    return result;
  }

  void PlaceLines(const std::vector<QString>& lines, double lineHeight, const TfrxFont& font,
                  const TfrxMemoView& memo, const TPreparedRect& box,
                  std::vector<TPreparedLine>& out) {
    const double room = box.Height - 2 * MemoInsetY;
    size_t shown = lines.size();
    double content = double(shown) * lineHeight;
    double top = box.Top + MemoInsetY;
    if (content > room + 1e-6) {
      shown = size_t(std::max(0.0, std::floor((room + 1e-6) / lineHeight)));
      if (shown == 0 && !lines.empty()) shown = 1;  // drawn clipped
      content = double(shown) * lineHeight;
      FWarnings.push_back("Text clipped in a memo at " + std::to_string(int(memo.Left())) + ", " +
                          std::to_string(int(memo.Top())) + ": \"" +
                          lines.front().left(40).toStdString() + "\"");
    } else if (memo.VAlign() == vaCenter) {
      top = box.Top + (box.Height - content) / 2;
    } else if (memo.VAlign() == vaBottom) {
      top = box.Top + box.Height - MemoInsetY - content;
    }
    const double ascent = FMetrics.Ascent(font);
    for (size_t i = 0; i < shown; ++i) {
      const double width = FMetrics.Width(font, lines[i]);
      double x = box.Left + MemoInsetX;
      if (memo.HAlign() == haCenter) x = box.Left + (box.Width - width) / 2;
      if (memo.HAlign() == haRight) x = box.Left + box.Width - MemoInsetX - width;
      const double lineTop = top + double(i) * lineHeight;
      out.push_back({x, lineTop, lineTop + ascent, width, lineHeight, font, lines[i], box});
    }
  }

  // A cut of the band at most at `limit` that no text line straddles; 0 when even the first
  // line does not fit (the caller then cuts through it).
  static double CutBelow(const TBandLayout& band, double limit) {
    double cut = limit;
    bool moved = true;
    while (moved) {
      moved = false;
      for (const TPreparedLine& line : band.Lines)
        if (line.Top < cut - 1e-9 && line.Top + line.Height > cut + 1e-9) {
          cut = line.Top;
          moved = true;
        }
    }
    return cut;
  }

  // The part of a band above the cut, and (in band) what remains below it, moved up.
  static TBandLayout SplitBand(TBandLayout& band, double cut) {
    TBandLayout upper, lower;
    upper.Height = cut;
    lower.Height = band.Height - cut;
    auto clip = [](TPreparedRect r, double from, double to) {
      const double top = std::max(r.Top, from), bottom = std::min(r.Top + r.Height, to);
      return TPreparedRect{r.Left, top, r.Width, std::max(0.0, bottom - top)};
    };
    for (const TPreparedBox& box : band.Boxes) {
      if (box.Bounds.Top < cut) {
        TPreparedBox part = box;
        part.Bounds = clip(box.Bounds, 0, cut);
        upper.Boxes.push_back(part);
      }
      if (box.Bounds.Top + box.Bounds.Height > cut) {
        TPreparedBox part = box;
        part.Bounds = clip(box.Bounds, cut, 1e12);
        part.Bounds.Top -= cut;
        lower.Boxes.push_back(part);
      }
    }
    for (TPreparedLine& line : band.Lines) {
      if (line.Top < cut - 1e-9) {
        TPreparedLine part = line;
        part.Clip = clip(line.Clip, 0, cut);
        upper.Lines.push_back(part);
      } else {
        TPreparedLine part = line;
        part.Clip = clip(line.Clip, cut, 1e12);
        part.Clip.Top -= cut;
        part.Top -= cut;
        part.Baseline -= cut;
        lower.Lines.push_back(part);
      }
    }
    band = std::move(lower);
    return upper;
  }

  static void Place(const TBandLayout& band, double left, double top, TPreparedPage& page) {
    auto moved = [&](TPreparedRect r) {
      return TPreparedRect{r.Left + left, r.Top + top, r.Width, r.Height};
    };
    for (TPreparedBox box : band.Boxes) {
      box.Bounds = moved(box.Bounds);
      page.Boxes.push_back(box);
    }
    for (TPreparedLine line : band.Lines) {
      line.X += left;
      line.Top += top;
      line.Baseline += top;
      line.Clip = moved(line.Clip);
      page.Lines.push_back(line);
    }
  }

  void LayoutPage(const TfrxReportPage& page) {
    const TfrxBand* header = nullptr;
    const TfrxBand* footer = nullptr;
    const TfrxBand* title = nullptr;
    const TfrxBand* summary = nullptr;
    std::vector<const TfrxBand*> flow;
    for (const auto& band : page.Bands()) {
      switch (band->Kind()) {
        case TBandKind::Header: header = band.get(); break;
        case TBandKind::Footer: footer = band.get(); break;
        case TBandKind::Title: title = band.get(); break;
        case TBandKind::Summary: summary = band.get(); break;
        case TBandKind::Body: flow.push_back(band.get()); break;
      }
    }
    if (title) flow.insert(flow.begin(), title);
    if (summary) flow.push_back(summary);

    FLeft = MMToUnits(page.LeftMarginMM());
    FTop = MMToUnits(page.TopMarginMM());
    FBottom = MMToUnits(page.PaperHeightMM() - page.BottomMarginMM());
    FHeader = header;
    FFooter = footer;
    FPage = &page;
    StartPage();
    for (const TfrxBand* band : flow) {
      TBandLayout laid = LayoutBand(*band);
      while (FY + laid.Height > FFlowBottom + 1e-6) {
        if (FY > FFlowTop + 1e-6) {
          FinishPage();
          StartPage();
          // Laid out again on its own page, so that "[#PAGE]" in it prints that page.
          laid = LayoutBand(*band);
          continue;
        }
        // Too tall for an empty page: what fits goes here, the rest to the next page.
        double cut = CutBelow(laid, FFlowBottom - FY);
        if (cut <= 1e-6) cut = FFlowBottom - FY;
        if (cut <= 1e-6) throw EReportError("The page header and footer leave no room for the body");
        Place(SplitBand(laid, cut), FLeft, FY, Current());
        FinishPage();
        StartPage();
      }
      Place(laid, FLeft, FY, Current());
      FY += laid.Height;
    }
    FinishPage();
  }

  TPreparedPage& Current() { return FResult.back(); }

  void StartPage() {
    TPreparedPage page;
    page.Width = MMToUnits(FPage->PaperWidthMM());
    page.Height = MMToUnits(FPage->PaperHeightMM());
    FResult.push_back(std::move(page));
    FY = FTop;
    if (FHeader) {
      const TBandLayout laid = LayoutBand(*FHeader);
      Place(laid, FLeft, FY, Current());
      FY += laid.Height;
    }
    FFlowTop = FY;
    FFooterLayout = FFooter ? LayoutBand(*FFooter) : TBandLayout{};
    FFlowBottom = FBottom - FFooterLayout.Height;
    if (FFlowBottom <= FFlowTop)
      throw EReportError("The page header and footer leave no room for the body");
  }

  void FinishPage() {
    if (FFooter) Place(FFooterLayout, FLeft, FFlowBottom, Current());
  }

  const TReportVariables& FVariables;
  std::vector<std::string>& FWarnings;
  TTextMetrics FMetrics;
  std::vector<TPreparedPage> FResult;
  int FPageCount = 0;

  const TfrxReportPage* FPage = nullptr;
  const TfrxBand* FHeader = nullptr;
  const TfrxBand* FFooter = nullptr;
  TBandLayout FFooterLayout;
  double FLeft = 0, FTop = 0, FBottom = 0;
  double FY = 0, FFlowTop = 0, FFlowBottom = 0;
};

}  // namespace

std::vector<TPreparedPage> LayoutReport(const std::vector<std::unique_ptr<TfrxReportPage>>& pages,
                                        const TReportVariables& variables,
                                        std::vector<std::string>& warnings) {
  // The page count is known only after a layout; lay out again until the count printed equals the
  // count laid out (a different number's width can move a break once, rarely twice).
  TLayout layout(variables, warnings);
  int count = 1;
  for (int attempt = 0; attempt < 4; ++attempt) {
    std::vector<TPreparedPage> result = layout.Run(pages, count);
    if (int(result.size()) == count || attempt == 3) return result;
    count = int(result.size());
  }
  return {};
}

}  // namespace orv
