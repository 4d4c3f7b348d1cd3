/*
 * Lays small templates out and checks the prepared pages line by line: page flow, splitting,
 * stretching, wrapping, clipping, shrinking and line breaks in values. Load parses the bands into
 * the fixture's Template, a test then sets the declared variables, and Layout returns the pages
 * and fills Warnings; the calls must come in that order. Positions count from the paper's corner,
 * so expected ones start from the page margins. Where a position depends on the font, it is worked
 * out from the line height the layout reports.
 */
#include "platform/report/ReportLayout.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/report/ReportTesting.h"
#include "platform/report/TemplateLoader.h"

namespace orv {
namespace {

class ReportLayout : public ::testing::Test {
protected:
  // Measuring text needs Qt's fonts, so the application must exist before the first layout.
  void SetUp() override { testing::EnsureApplication(); }

  // A variable has to be declared in the first argument before a test can set it; the second holds
  // the bands of the single page.
  void Load(const std::string& variables, const std::string& bands) {
    ParseReportTemplate("prova.fr3",
                        "<report>" + variables + "<page>" + bands + "</page></report>", Template);
  }

  // Can be called again after a variable changes: the template is only read, and Warnings is
  // emptied at the start of each run, so it describes the last one alone.
  std::vector<TPreparedPage> Layout() { return LayoutReport(Template.Pages, Template.Variables, Warnings); }

  // The texts of a page's lines, top to bottom as laid out.
  static std::vector<std::string> Texts(const TPreparedPage& page) {
    // Lines stand in the order they were placed: header, flowing bands, footer, and within a band
    // memo by memo. The first and last texts are therefore the header's and the footer's when a
    // page has both.
    std::vector<std::string> texts;
    for (const TPreparedLine& line : page.Lines) texts.push_back(line.Text.toStdString());
    return texts;
  }

  TReportTemplate Template;
  std::vector<std::string> Warnings;
};

// The page edges in layout units, 96 to the inch: 10 mm is about 37.8 and 287 mm about 1084.7.
// They rely on a page without attributes being A4 with 10 mm margins.
constexpr double PageTop = 10 * 96 / 25.4, PageBottom = (297 - 10) * 96 / 25.4;

TEST_F(ReportLayout, BodyBandsFlowBetweenHeaderAndFooterOnEveryPage) {
  std::string bands =
      "<band kind=\"header\" height=\"40\"><memo width=\"300\" height=\"20\">Intestazione</memo></band>"
      "<band kind=\"footer\" height=\"20\"><memo width=\"300\" height=\"20\">Pagina [#PAGE] di "
      "[#PAGES]</memo></band>";
  // Each band prints its own number and its page, so a lost, repeated or misplaced band shows, and
  // so does a page number left over from before the band moved on.
  for (int i = 1; i <= 60; ++i)
    bands += "<band kind=\"body\" height=\"40\"><memo width=\"300\" height=\"20\">Riga " +
             std::to_string(i) + " [#PAGE]</memo></band>";
  Load("", bands);
  const std::vector<TPreparedPage> pages = Layout();

  // About 986.9 units remain between header and footer, which hold 24 whole bands of 40; a band is
  // not split here, so the remainder stays blank.
  const int perPage = int(std::floor((PageBottom - PageTop - 40 - 20) / 40));
  // Rounds up: (60 + 23) / 24 gives 3 pages, filled with 24, 24 and 12 bands.
  const int expected = (60 + perPage - 1) / perPage;
  ASSERT_EQ(int(pages.size()), expected);
  int next = 1;
  for (size_t p = 0; p < pages.size(); ++p) {
    const std::vector<std::string> texts = Texts(pages[p]);
    EXPECT_EQ(texts.front(), "Intestazione");
    EXPECT_EQ(texts.back(), "Pagina " + std::to_string(p + 1) + " di " + std::to_string(expected));
    for (size_t i = 1; i + 1 < texts.size(); ++i)
      EXPECT_EQ(texts[i], "Riga " + std::to_string(next++) + " " + std::to_string(p + 1));
    for (const TPreparedLine& line : pages[p].Lines) EXPECT_LE(line.Top + line.Height, PageBottom + 1e-6);
  }
  EXPECT_EQ(next, 61);
  // The first run assumes one page and yields three; only the second run, given 3, prints the
  // right total.
  EXPECT_EQ(Texts(pages[1]).back(), "Pagina 2 di 3");
}

TEST_F(ReportLayout, AStretchingMemoTooTallForAPageSplitsBetweenItsLines) {
  Load("<variable name=\"NOTE\"/>",
       "<band kind=\"header\" height=\"30\"><memo width=\"300\" height=\"20\">Testata</memo></band>"
       "<band kind=\"footer\" height=\"20\"><memo width=\"300\" height=\"20\">[#PAGE]</memo></band>"
       "<band kind=\"title\" height=\"30\"><memo width=\"300\" height=\"20\">Titolo</memo></band>"
       "<band kind=\"body\" height=\"40\"><memo width=\"400\" height=\"20\" stretch=\"true\" frame=\"true\">[NOTE]</memo>"
       "<memo top=\"20\" width=\"400\" height=\"20\">Sotto la nota</memo></band>"
       "<band kind=\"summary\" height=\"20\"><memo width=\"300\" height=\"20\">Fine</memo></band>");
  std::string value;
  // Odd lines are preceded by CR LF and even ones by LF alone; each must count as a single break,
  // or empty lines would upset the count below.
  for (int i = 1; i <= 400; ++i) value += (i > 1 ? (i % 2 ? "\r\n" : "\n") : "") + std::string("Linea ") + std::to_string(i);
  Template.Variables.Set("NOTE", "'" + value + "'");
  const std::vector<TPreparedPage> pages = Layout();

  ASSERT_GT(pages.size(), 5u);
  std::vector<std::string> flowing;
  for (const TPreparedPage& page : pages) {
    // Starts afresh on each page because Top is measured from the top of that page.
    double previous = 0;
    for (const TPreparedLine& line : page.Lines) {
      const std::string text = line.Text.toStdString();
      // Drops the header and the footer, whose whole text is the page number; the index comes from
      // the element's address in the vector.
      if (text == "Testata" || text == std::to_string(&page - pages.data() + 1)) continue;
      flowing.push_back(text);
      // Below the header, above the footer, and in order down the page.
      EXPECT_GE(line.Top, PageTop + 30 - 1e-6) << text;
      EXPECT_LE(line.Top + line.Height, PageBottom - 20 + 1e-6) << text;
      EXPECT_GE(line.Top, previous) << text;
      previous = line.Top;
    }
  }
  // The title, 400 lines of the note, the memo below it and the summary.
  ASSERT_EQ(flowing.size(), 403u);
  EXPECT_EQ(flowing.front(), "Titolo");
  for (int i = 1; i <= 400; ++i) EXPECT_EQ(flowing[size_t(i)], "Linea " + std::to_string(i));
  EXPECT_EQ(flowing[401], "Sotto la nota");  // moved down below the grown note
  EXPECT_EQ(flowing[402], "Fine");
  // A stretching memo's box grows to its lines before they are placed, so nothing is clipped even
  // across pages.
  EXPECT_TRUE(Warnings.empty());
}

// The lower memo starts at 30, below both upper ones, which end at 20. Its shift is the larger of
// their growths, not the sum.
TEST_F(ReportLayout, StretchingMemosSideBySideMoveWhatLiesBelowThemOnce) {
  Load("<variable name=\"A\"/><variable name=\"B\"/>",
       "<band kind=\"title\" height=\"60\">"
       "<memo width=\"300\" height=\"20\" stretch=\"true\">[A]</memo>"
       "<memo left=\"350\" width=\"300\" height=\"20\" stretch=\"true\">[B]</memo>"
       "<memo top=\"30\" width=\"300\" height=\"20\">Sotto</memo></band>"
       "<band kind=\"summary\" height=\"20\"><memo width=\"300\" height=\"20\">Dopo</memo></band>");
  Template.Variables.Set("A", "'1\n2\n3\n4'");
  Template.Variables.Set("B", "'1\n2'");
  const std::vector<TPreparedPage> pages = Layout();
  ASSERT_EQ(pages.size(), 1u);
  double a4 = 0, below = 0, after = 0, lineHeight = 0;
  for (const TPreparedLine& line : pages[0].Lines) {
    const std::string text = line.Text.toStdString();
    if (text == "4") a4 = line.Top;
    if (text == "Sotto") below = line.Top;
    if (text == "Dopo") after = line.Top;
    lineHeight = line.Height;
  }
  // A's four lines need 4 line heights and the insets: it grows by that less its 20 units, and
  // "Sotto" and the next band move by A's growth alone.
  const double growth = 4 * lineHeight + 2 * MemoInsetY - 20;
  EXPECT_NEAR(below, PageTop + 30 + growth + MemoInsetY, 1e-6);
  EXPECT_NEAR(after, PageTop + 60 + growth + MemoInsetY, 1e-6);
  EXPECT_LT(a4, below);
}

TEST_F(ReportLayout, TextWrapsAtBlanksAndAFixedMemoClipsWithAWarning) {
  Load("<variable name=\"A\"/><variable name=\"B\"/>",
       "<band kind=\"title\" height=\"200\">"
       "<memo width=\"120\" height=\"150\" stretch=\"true\">[A]</memo>"
       "<memo left=\"200\" width=\"120\" height=\"16\">[B]</memo></band>");
  Template.Variables.Set("A", "'uno due tre quattro cinque sei sette otto nove dieci "
                              "Supercalifragilistichespiralidoso'");
  Template.Variables.Set("B", "'primo secondo terzo quarto quinto sesto'");
  const std::vector<TPreparedPage> pages = Layout();
  ASSERT_EQ(pages.size(), 1u);

  std::string rejoined;
  int wrapped = 0, clipped = 0;
  for (const TPreparedLine& line : pages[0].Lines) {
    // Clip is the memo's box, whereas X already includes the text inset. The comparison is exact,
    // so the margin must come out as the same double as PageTop.
    if (line.Clip.Left == 0 + PageTop) {  // the left memo (left margin equals top margin)
      EXPECT_LE(line.Width, 120 - MemoInsetX + 1e-6) << line.Text.toStdString();
      // The blanks at a break belong to neither line.
      EXPECT_FALSE(line.Text.startsWith(' ') || line.Text.endsWith(' ')) << line.Text.toStdString();
      rejoined += line.Text.toStdString() + "|";
      ++wrapped;
    } else {
      ++clipped;
    }
  }
  EXPECT_GT(wrapped, 4);
  EXPECT_NE(rejoined.find("dieci|Supercalifragili"), std::string::npos) << rejoined;  // cut by character
  EXPECT_NE(rejoined.find("doso|"), std::string::npos) << rejoined;
  // The memo leaves 16 - 2 = 14 units for text; one line is drawn even if it is taller than that.
  EXPECT_EQ(clipped, 1);  // one line of the fixed memo fits
  ASSERT_EQ(Warnings.size(), 1u);
  EXPECT_NE(Warnings[0].find("primo"), std::string::npos) << Warnings[0];
}

// The size drops by 0.5 from 8 until the wrapped lines fit the height of 15, and stops at 4, since
// 3.5 would be under the floor.
TEST_F(ReportLayout, AShrinkingMemoPrintsSmallerUntilItsTextFitsAndNeverBelowTheFloor) {
  Load("<variable name=\"A\"/>",
       "<band kind=\"title\" height=\"20\"><memo width=\"354\" height=\"15\" size=\"8\" "
       "bold=\"true\" shrink=\"true\">[A]</memo></band>");
  // The surname has no blank, so a line too narrow for it can only cut it by character.
  const std::string cognome(50, 'W'), nome = "Anna Maria Giuseppina Immacolata Concetta Rosaria";
  struct TCase {
    std::string Name;
    double Size;  // 0: at most 8 and at least the floor
    bool Clipped;
  };
  // The widest name the registries hold (50 + 50 characters) fits; three times as much does not.
  for (const TCase& c : std::vector<TCase>{{"Bianchi Paolo", 8, false},
                                           {"De Amicis " + nome, 0, false},
                                           {cognome + " " + nome, 0, false},
                                           {cognome + cognome + cognome + " " + nome, MinShrunkSize, true}}) {
    Warnings.clear();
    Template.Variables.Set("A", "'" + c.Name + "'");
    const std::vector<TPreparedPage> pages = Layout();
    ASSERT_EQ(pages.size(), 1u);
    std::string printed;
    for (const TPreparedLine& line : pages[0].Lines) {
      printed += line.Text.toStdString();
      EXPECT_LE(line.Width, 354 - MemoInsetX + 1e-6) << c.Name;
      // Holds for the clipped name too, because lines beyond the memo's room are dropped whole.
      EXPECT_LE(line.Top + line.Height, pages[0].Lines[0].Clip.Top + 15 + 1e-6) << c.Name;
      if (c.Size > 0) {
        EXPECT_EQ(line.Font.Size, c.Size) << c.Name;
      } else {
        EXPECT_TRUE(line.Font.Size <= 8 && line.Font.Size >= MinShrunkSize) << line.Font.Size;
      }
    }
    // Whole, but for the blank where a line breaks.
    std::string whole = c.Name;
    std::erase(whole, ' ');
    std::erase(printed, ' ');
    if (!c.Clipped) {
      EXPECT_EQ(printed, whole);
    }
    EXPECT_EQ(Warnings.size(), c.Clipped ? 1u : 0u) << c.Name;
  }
}

// The memo's own text is split into pieces before values are inserted, so brackets inside a value
// print as they stand. An empty value adds nothing, not even a line.
TEST_F(ReportLayout, ValuesBreakLinesAtCrLfCrOrLfAndAreNeverScannedAgain) {
  Load("<variable name=\"A\"/><variable name=\"B\"/>",
       "<band kind=\"title\" height=\"100\"><memo width=\"400\" height=\"100\">[A]|[B]</memo></band>");
  const struct {
    const char* Value;
    std::vector<std::string> Lines;
  } cases[] = {
      {"uno\r\ndue", {"uno", "due|b"}},
      {"uno\rdue", {"uno", "due|b"}},
      {"uno\ndue", {"uno", "due|b"}},
      {"[B] e [[", {"[B] e [[|b"}},
      {"", {"|b"}},
  };
  for (const auto& c : cases) {
    Template.Variables.Set("A", std::string("'") + c.Value + "'");
    // Declared as B but set as b: names match regardless of case.
    Template.Variables.Set("b", "'b'");
    const std::vector<TPreparedPage> pages = Layout();
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(Texts(pages[0]), c.Lines) << c.Value;
  }
}

}  // namespace
}  // namespace orv
