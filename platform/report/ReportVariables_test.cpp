/*
 * Checks the quoting rules, the name rules and the memo splitting of the report variables. The
 * first two tests push expressions through Declare, Set and Value on a new object for each case,
 * so no value carries over from one case to the next. The last test splits memo texts directly,
 * without declaring anything.
 */
#include "platform/report/ReportVariables.h"

#include <gtest/gtest.h>

#include "platform/report/ReportError.h"

namespace orv {
namespace {

TEST(ReportVariables, AQuotedLiteralIsUnquotedAndKeptExactly) {
  const struct {
    std::string Expression, Value;
  } cases[] = {
      {"''", ""},
      {"'D''Amico'", "D'Amico"},
      {"''''", "'"},
      {"'€ è “x” °'", "€ è “x” °"},
      {"'a\r\nb'", "a\r\nb"},
      {"'a\rb'", "a\rb"},
      {"'a\nb'", "a\nb"},
      {"'[DATORE]'", "[DATORE]"},
  };
  for (const auto& c : cases) {
    TReportVariables variables;
    variables.Declare("DATORE");
    variables.Set("DATORE", c.Expression);
    EXPECT_EQ(variables.Value("DATORE"), c.Value) << c.Expression;
  }
}

TEST(ReportVariables, AnythingButAWholeLiteralRaisesNamingTheVariable) {
  // Among these, 'a'' has its last two quotes read as an unfinished pair, and the blanks outside
  // the quotes are not trimmed away.
  for (const std::string expression : {"'abc", "abc", "'a'b'", "'a''", "'x' ", "", "'", " 'x'"}) {
    TReportVariables variables;
    variables.Declare("NETTO");
    try {
      variables.Set("NETTO", expression);
      ADD_FAILURE() << "accepted " << expression;
    } catch (const EReportError& error) {
      EXPECT_NE(error.Message.find("NETTO"), std::string::npos) << error.Message;
    }
    // A refused Set must leave the empty value that Declare stored.
    EXPECT_EQ(variables.Value("NETTO"), "");
  }
}

TEST(ReportVariables, NamesIgnoreAsciiCaseAndMustBeDeclared) {
  TReportVariables variables;
  variables.Declare("DATORE");
  variables.Declare("NOTE");
  variables.Set("datore", "'Rossi'");
  EXPECT_EQ(variables.Value("DATORE"), "Rossi");
  EXPECT_EQ(variables.Value("Note"), "");  // declared, never set: prints empty
  EXPECT_THROW(variables.Set("LAVORATORE", "'x'"), EReportError);
  EXPECT_THROW(variables.Declare("Datore"), EReportError);
}

TEST(ReportVariables, MemoTextSplitsAtReferences) {
  bool ok = false;
  size_t offset = 0;
  // "[[x]" yields the literal "[x]": the doubled bracket becomes one, and a "]" outside a
  // reference is plain text.
  const auto pieces = SplitMemoText("Pagina [#PAGE] di [#PAGES] [[x] [NOME]!", ok, offset);
  ASSERT_TRUE(ok);
  std::string joined;
  for (const TTextPiece& piece : pieces) joined += piece.IsVariable ? "<" + piece.Text + ">" : piece.Text;
  EXPECT_EQ(joined, "Pagina <#PAGE> di <#PAGES> [x] <NOME>!");

  // Each offset is that of the offending "[": in "]] [" the two closing brackets are literal, so
  // the error lies at 3.
  for (const auto& [text, at] : std::initializer_list<std::pair<const char*, size_t>>{
           {"a [b", 2}, {"a [] b", 2}, {"[#]", 0}, {"x [A B]", 2}, {"]] [", 3}}) {
    SplitMemoText(text, ok, offset);
    EXPECT_FALSE(ok) << text;
    EXPECT_EQ(offset, at) << text;
  }
}

}  // namespace
}  // namespace orv
