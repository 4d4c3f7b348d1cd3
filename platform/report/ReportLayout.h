// Turns the pages of a report, with its variables set, into prepared pages.
//
// Page header and footer print on every page; the title, the body bands (in the order they were
// added) and the summary flow down between them. A band that does not fit below what is already on
// the page starts the next page; one too tall even for an empty page is split between text lines
// of its stretching memos. Memos wrap at blanks (a word wider than the memo by character); a
// stretching memo grows to hold its lines and moves down what lies below it in its band. A memo
// that does not stretch clips what does not fit and says so in the warnings. "[#PAGE]" and
// "[#PAGES]" print the page number and the page count. Runs without any device.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/report/PreparedReport.h"
#include "platform/report/ReportObjects.h"
#include "platform/report/ReportVariables.h"

namespace orv {

// Text insets of a memo, in layout units. Left-aligned text starts MemoInsetX in from the left
// edge and right-aligned text ends MemoInsetX in from the right edge; a line may be as wide as the
// memo less one inset, so a line that fills it reaches the far edge. Text lies MemoInsetY in from
// the top and the bottom.
constexpr double MemoInsetX = 2;
constexpr double MemoInsetY = 1;
// The smallest font a shrinking memo prints in, in points.
constexpr double MinShrunkSize = 4;

// Lays the pages out; warnings receives one line for each memo whose text was clipped.
std::vector<TPreparedPage> LayoutReport(const std::vector<std::unique_ptr<TfrxReportPage>>& pages,
                                        const TReportVariables& variables,
                                        std::vector<std::string>& warnings);

}  // namespace orv
