/*
 * Checks the template loader at two levels: ParseReportTemplate on text in memory, and
 * TfrxReport::LoadFromFile on files in a scratch folder. The in-memory cases compare the parsed
 * objects, or the position and wording of the error. One case takes its template out of the
 * documentation and so needs the source folder in the environment. The last two show what a report
 * does with a missing file, an unreadable one and one without a name.
 */
#include "platform/report/TemplateLoader.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/os/FileSystem.h"
#include "platform/report/Report.h"
#include "platform/report/ReportError.h"
#include "testing/FileBytes.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

std::string Template(const std::string& page) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<report name=\"Prova\">\n"
         "  <variable name=\"NOME\"/>\n" +
         page + "</report>\n";
}

// The values checked for font, bold, fill, frame, alignment, stretch and wrap all differ from the
// loader's defaults, so an attribute that was accepted but not applied would show.
TEST(TemplateLoader, ReadsPagesBandsAndMemosWithTheirAttributes) {
  TReportTemplate loaded;
  ParseReportTemplate("prova.fr3",
                      Template("  <page paper=\"9\" orientation=\"portrait\" margins=\"5 6 7 8\">\n"
                               "    <band kind=\"title\" height=\"50\">\n"
                               "      <memo left=\"10\" top=\"5\" width=\"200.5\" height=\"40\" "
                               "font=\"Liberation Mono\" size=\"8\" bold=\"true\" fill=\"#BED3E8\" "
                               "frame=\"true\" frameWidth=\"2\" halign=\"right\" valign=\"center\" "
                               "stretch=\"true\" wrap=\"false\">  [NOME]&#13;&#10;[[x]\n"
                               "riga</memo>\n"
                               "    </band>\n"
                               "  </page>\n"),
                      loaded);
  EXPECT_EQ(loaded.Name, "Prova");
  EXPECT_EQ(loaded.Variables.Names(), std::vector<std::string>{"NOME"});
  ASSERT_EQ(loaded.Pages.size(), 1u);
  const TfrxReportPage& page = *loaded.Pages[0];
  // The four margins differ, so a mixed-up order shows: the first is the left one, the fourth the
  // bottom one.
  EXPECT_EQ(page.LeftMarginMM(), 5);
  EXPECT_EQ(page.BottomMarginMM(), 8);
  ASSERT_EQ(page.Bands().size(), 1u);
  const TfrxBand& band = *page.Bands()[0];
  EXPECT_EQ(band.Kind(), TBandKind::Title);
  ASSERT_EQ(band.Memos().size(), 1u);
  const TfrxMemoView& memo = *band.Memos()[0];
  EXPECT_EQ(memo.Width(), 200.5);
  // XML turns a typed CR LF into a bare LF, so the template writes the CR as a character
  // reference. The doubled bracket is still doubled: loading checks the text but does not unescape
  // it.
  EXPECT_EQ(memo.Text(), "  [NOME]\r\n[[x]\nriga");  // kept exactly
  EXPECT_EQ(memo.Font().Family, TFontFamily::Mono);
  EXPECT_TRUE(memo.Font().Bold);
  EXPECT_EQ(memo.Fill(), 0xE8D3BEu);  // blue in the high byte
  EXPECT_TRUE(memo.Framed());
  EXPECT_EQ(memo.FrameWidth(), 2);
  EXPECT_EQ(memo.HAlign(), haRight);
  EXPECT_EQ(memo.VAlign(), vaCenter);
  EXPECT_TRUE(memo.Stretch());
  EXPECT_FALSE(memo.WordWrap());
}

TEST(TemplateLoader, AMalformedTemplateNamesFileLineAndColumn) {
  const auto band = [](const std::string& memo) {
    return "  <page>\n    <band kind=\"body\" height=\"40\">\n      " + memo + "\n    </band>\n  </page>\n";
  };
  const struct {
    const char* What;
    std::string Text;
    const char* Position;
    const char* Message;
  } cases[] = {
      {"unclosed element", Template("  <page>\n    <band kind=\"body\" height=\"40\">\n"), "prova.fr3:6:", "mismatch"},
      {"unknown element", Template("  <pagina/>\n"), "prova.fr3:4:", "unknown element <pagina>"},
      {"unknown attribute", Template(band("<memo colour=\"#000000\">x</memo>")), "prova.fr3:6:",
       "unknown attribute colour"},
      {"bad number", Template(band("<memo width=\"12,5\">x</memo>")), "prova.fr3:6:", "bad number \"12,5\""},
      {"undeclared variable", Template(band("<memo width=\"100\" height=\"20\">[COGNOME]</memo>")),
       "prova.fr3:6:", "undeclared variable [COGNOME]"},
      {"lone bracket", Template(band("<memo width=\"100\" height=\"20\">a [b</memo>")), "prova.fr3:6:",
       "a \"[\" that starts no variable"},
      {"past the margin", Template(band("<memo left=\"700\" width=\"100\" height=\"20\">x</memo>")),
       "prova.fr3:6:", "past the printable width"},
      {"outside its band", Template(band("<memo top=\"30\" width=\"100\" height=\"20\">x</memo>")),
       "prova.fr3:6:", "outside its band"},
      {"unknown font", Template(band("<memo font=\"Arial\">x</memo>")), "prova.fr3:6:",
       "bad value \"Arial\" in attribute font"},
      {"bad colour", Template(band("<memo fill=\"red\">x</memo>")), "prova.fr3:6:", "bad colour"},
      {"undeclared page kind", Template("  <page>\n    <band kind=\"detail\"/>\n  </page>\n"), "prova.fr3:5:",
       "bad value \"detail\""},
  };
  for (const auto& c : cases) {
    // Each case needs a fresh result, since the loader adds to what it is given and would find
    // NOME declared twice.
    TReportTemplate loaded;
    try {
      ParseReportTemplate("prova.fr3", c.Text, loaded);
      ADD_FAILURE() << c.What << " was accepted";
    } catch (const EReportError& error) {
      // rfind from 0 can match only at the very beginning, so this tests a prefix. The expected
      // positions stop after the line number and leave the column open.
      EXPECT_EQ(error.Message.rfind(c.Position, 0), 0u) << c.What << ": " << error.Message;
      EXPECT_NE(error.Message.find(c.Message), std::string::npos) << c.What << ": " << error.Message;
    }
  }
}

// Ties the documentation to the loader: a change to the first xml block there may need new
// expectations here.
TEST(TemplateLoader, TheDocumentedExampleLoads) {
  const char* source = std::getenv("ORV_SOURCE_DIR");
  ASSERT_NE(source, nullptr);
  const std::vector<uint8_t> bytes = testing::ReadFileBytes(std::string(source) + "/docs/report-templates.md");
  const std::string doc(bytes.begin(), bytes.end());
  // The opening fence with its line break is 7 characters, so the XML begins at start + 7. Were
  // the fence missing, the sum would wrap to a small offset, and the assertions stop the test
  // before substr uses it.
  const size_t start = doc.find("```xml\n"), end = doc.find("```\n", start + 7);
  ASSERT_NE(start, std::string::npos);
  ASSERT_NE(end, std::string::npos);
  TReportTemplate loaded;
  ParseReportTemplate("report-templates.md", doc.substr(start + 7, end - start - 7), loaded);
  EXPECT_EQ(loaded.Variables.Names(), (std::vector<std::string>{"DATORE", "NOTE"}));
  ASSERT_EQ(loaded.Pages.size(), 1u);
  EXPECT_EQ(loaded.Pages[0]->Bands().size(), 3u);
}

// A missing file is told by a false result, a broken one by an exception; the report has no pages
// after either.
TEST(TemplateLoader, AMissingFileLeavesTheReportEmptyAndAnUnreadableOneRaises) {
  testing::TScratchFolder scratch;
  TfrxReport report;
  EXPECT_FALSE(report.LoadFromFile(scratch.File("Manca.fr3")));
  EXPECT_TRUE(report.Pages().empty());
  EXPECT_FALSE(report.PrepareReport());

  const std::string garbage = scratch.File("Rotto.fr3");
  {
    // The inner block destroys the file object before the report opens the same file.
    std::unique_ptr<TFile> file = FileSystem().CreateFile(garbage, false);
    file->Write("\x89PNG\r\n\x1a\n", 8);
  }
  EXPECT_THROW(report.LoadFromFile(garbage), EReportError);
  EXPECT_TRUE(report.Pages().empty());
}

TEST(TemplateLoader, AReportWithoutANameIsTitledByItsFileName) {
  testing::TScratchFolder scratch;
  const std::string text = "<report><page><band kind=\"title\" height=\"10\"/></page></report>";
  testing::WriteFileBytes(scratch.File("SenzaNome.fr3"), std::vector<uint8_t>(text.begin(), text.end()));
  TfrxReport report;
  ASSERT_TRUE(report.LoadFromFile(scratch.File("SenzaNome.fr3")));
  ASSERT_TRUE(report.PrepareReport());
  EXPECT_EQ(report.PreparedReport().Title, "SenzaNome");
  // A name set on the report takes precedence over the file name once the report is prepared
  // again.
  report.GetReportOptions().SetName("Certificazione annuale somme corrisposte");
  ASSERT_TRUE(report.PrepareReport());
  EXPECT_EQ(report.PreparedReport().Title, "Certificazione annuale somme corrisposte");
}

}  // namespace
}  // namespace orv
