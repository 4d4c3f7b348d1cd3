// A prepared report: its pages as device-independent drawing, in layout units (1/96 inch) from
// the paper's top-left corner. Text is already broken into lines and placed; whoever draws a
// page draws these lines and never breaks text again.
#pragma once

#include <QString>

#include <string>
#include <vector>

#include "platform/report/ReportObjects.h"

namespace orv {

struct TPreparedRect {
  double Left, Top, Width, Height;
};

// A memo's box: its fill and frame.
struct TPreparedBox {
  TPreparedRect Bounds;
  TColor Fill;  // clNone for no fill
  bool Framed;
  double FrameWidth;
};

// One line of text, its left end at X and its baseline at Baseline; drawn clipped to Clip.
struct TPreparedLine {
  double X, Top, Baseline, Width, Height;
  TfrxFont Font;
  QString Text;
  TPreparedRect Clip;
};

struct TPreparedPage {
  double Width = 0, Height = 0;
  std::vector<TPreparedBox> Boxes;
  std::vector<TPreparedLine> Lines;
};

inline bool IsLandscape(const TPreparedPage& page) { return page.Width > page.Height; }

struct TPreparedReport {
  std::string Title;  // the PDF title and the preview's caption
  std::vector<TPreparedPage> Pages;
};

}  // namespace orv
