/*
 * Tests the lexer in three areas: how a text is split into commands and tokens with their kinds
 * and places, how parameter values are bound and bound again, and how the read position moves
 * inside and outside the lists. Scan turns a whole text into plain records, so one comparison
 * covers the tokens, their order and their places. Errors raised by the constructor are caught
 * through Raised, and the parameter tests fill the fixture's list before they build a lexer from
 * it. One test also drains and refills the spare token lists that lexers leave behind.
 */
#include "engine/sql/OrvLexer.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "engine/foundations/OrvVariant.h"
#include "engine/sql/OrvSQLParams.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvNames.h"
#include "platform/os/AnsiString.h"
#include "testing/ParamScanCases.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using orv::testing::Raised;

// The part of a token that the text alone decides. Parameter values are left out and are checked
// separately, so two records are equal when kind, text, reserved word, line and column all agree.
struct TExpectedToken {
  TTokenType Type;
  std::string Text;
  TReservedWord Word;
  int32_t Line;
  int32_t Column;

  friend bool operator==(const TExpectedToken&, const TExpectedToken&) = default;
  // GoogleTest prints a mismatch through this operator; without it a failure would show raw bytes
  // in place of the token.
  friend std::ostream& operator<<(std::ostream& out, const TExpectedToken& t) {
    return out << TokenTypeName(t.Type) << " '" << t.Text << "' word " << t.Word << " at "
               << t.Line << "," << t.Column;
  }
};
using TExpectedCommands = std::vector<std::vector<TExpectedToken>>;

// Copies the fields out because the lexer and its tokens are gone when this returns. On the way
// out the lexer also gives its token lists back as spares, which the test of kept lists relies on.
TExpectedCommands Scan(const std::string& sql, const TOrvSQLParams* params = nullptr,
                       bool noParams = false) {
  const TOrvLexer lexer(sql, params, noParams);
  TExpectedCommands commands;
  for (const TSQLCommand& command : lexer.GetCommands()) {
    commands.emplace_back();
    for (const TToken& t : command.Tokens) {
      commands.back().push_back({t.TokenType, t.Text, t.ReservedWord, t.LineNum, t.ColumnNum});
    }
  }
  return commands;
}

// A word, an operator or any other token that is not a reserved word.
TExpectedToken Tok(TTokenType type, std::string text, int32_t line, int32_t column) {
  return {type, std::move(text), rwNone, line, column};
}
// The text is given as it is written in the SQL, so "select" and "Select" both go with rwSELECT.
TExpectedToken Word(std::string text, TReservedWord word, int32_t line, int32_t column) {
  return {tktReservedWord, std::move(text), word, line, column};
}

struct TScanCase {
  const char* Name;
  std::string Sql;
  TExpectedCommands Commands;
};

// Lines and columns start at 1, and columns count UTF-16 units. In the accents case the character
// beyond U+FFFF starts at column 4 and fills 4 and 5, "x" is 6 and the blank 7, so "z" stands at
// 8; counting code points would give 7. A tab counts as one column. Semicolons with nothing
// between them make no command, so "SELECT 1; ; SELECT 2;" gives two. A sign is a token of its own
// in "-5" and "1+2", but belongs to the number in the exponent of "1.5E-3".
TEST(LexerTest, ScansTextsIntoCommandsOfTokens) {
  const TScanCase cases[] = {
      {"commands between semicolons",
       "SELECT 1; ; SELECT 2;",
       {{Word("SELECT", rwSELECT, 1, 1), Tok(tktInt, "1", 1, 8)},
        {Word("SELECT", rwSELECT, 1, 13), Tok(tktInt, "2", 1, 20)}}},
      {"empty text", "", {}},
      {"only a line comment", "-- nothing here", {}},
      {"only blanks, a block comment and semicolons", " ; /* x */ ;\r\n", {}},
      {"quoted and bracketed texts",
       "'It''s' [Order]",
       {{Tok(tktQuotedString, "It's", 1, 1), Tok(tktBracketedString, "Order", 1, 9)}}},
      {"double quotes", "\"x\"", {{Tok(tktQuotedString, "x", 1, 1)}}},
      {"bracket doubled inside", "[a]]b]", {{Tok(tktBracketedString, "a]b", 1, 1)}}},
      {"backquoted text with an escaped quote",
       "`it\\'s` x",
       {{Tok(tktString, "it's", 1, 1), Tok(tktString, "x", 1, 9)}}},
      {"a backslash before the closing backquote still closes",
       "`a\\` b",
       {{Tok(tktString, "a", 1, 1), Tok(tktString, "b", 1, 6)}}},
      {"a backquoted reserved word stays a word",
       "`select`",
       {{Tok(tktString, "select", 1, 1)}}},
      {"numbers and operators",
       "1.5E-3 2e10 .5 12 1+2 a.b a<=b a<>b a||b a>=b !=",
       {{Tok(tktFloat, "1.5E-3", 1, 1), Tok(tktFloat, "2e10", 1, 8), Tok(tktFloat, ".5", 1, 13),
         Tok(tktInt, "12", 1, 16), Tok(tktInt, "1", 1, 19), Tok(tktString, "+", 1, 20),
         Tok(tktInt, "2", 1, 21), Tok(tktString, "a", 1, 23), Tok(tktDot, ".", 1, 24),
         Tok(tktString, "b", 1, 25), Tok(tktString, "a", 1, 27), Tok(tktString, "<=", 1, 28),
         Tok(tktString, "b", 1, 30), Tok(tktString, "a", 1, 32), Tok(tktString, "<>", 1, 33),
         Tok(tktString, "b", 1, 35), Tok(tktString, "a", 1, 37), Tok(tktString, "||", 1, 38),
         Tok(tktString, "b", 1, 40), Tok(tktString, "a", 1, 42), Tok(tktString, ">=", 1, 43),
         Tok(tktString, "b", 1, 45), Tok(tktString, "!", 1, 47), Tok(tktString, "=", 1, 48)}}},
      {"single-character operators and a sign",
       "a<b -5 (x*y)/z,",
       {{Tok(tktString, "a", 1, 1), Tok(tktString, "<", 1, 2), Tok(tktString, "b", 1, 3),
         Tok(tktString, "-", 1, 5), Tok(tktInt, "5", 1, 6), Tok(tktLeftParenthesis, "(", 1, 8),
         Tok(tktString, "x", 1, 9), Tok(tktString, "*", 1, 10), Tok(tktString, "y", 1, 11),
         Tok(tktRightParenthesis, ")", 1, 12), Tok(tktString, "/", 1, 13),
         Tok(tktString, "z", 1, 14), Tok(tktComma, ",", 1, 15)}}},
      {"reserved words in any case, brackets keep a word",
       "select Select zone [SELECT]",
       {{Word("select", rwSELECT, 1, 1), Word("Select", rwSELECT, 1, 8),
         Word("zone", rwZONE, 1, 15), Tok(tktBracketedString, "SELECT", 1, 20)}}},
      {"lines, tabs, comments, accents and a character beyond U+FFFF",
       "SELECT\n  a,\r\n\tb /* one\ntwo */ c -- tail\n\xC3\xA0\xC3\xA9 \xF0\x9D\x84\x9Ex z",
       {{Word("SELECT", rwSELECT, 1, 1), Tok(tktString, "a", 2, 3), Tok(tktComma, ",", 2, 4),
         Tok(tktString, "b", 3, 2), Tok(tktString, "c", 4, 8),
         Tok(tktString, "\xC3\xA0\xC3\xA9", 5, 1), Tok(tktString, "\xF0\x9D\x84\x9Ex", 5, 4),
         Tok(tktString, "z", 5, 8)}}},
      {"a block comment ends a token", "a/*x*/b",
       {{Tok(tktString, "a", 1, 1), Tok(tktString, "b", 1, 7)}}},
      {"a line comment ends a token", "a--x\nb",
       {{Tok(tktString, "a", 1, 1), Tok(tktString, "b", 2, 1)}}},
      {"white space after a lone dot is no token", "a.\tb",
       {{Tok(tktString, "a", 1, 1), Tok(tktDot, ".", 1, 2), Tok(tktString, "b", 1, 4)}}},
      {"quotes inside a word do not start a text", "a'b' 1",
       {{Tok(tktString, "a'b'", 1, 1), Tok(tktInt, "1", 1, 6)}}},
  };
  // The rows share one loop, so the name is streamed into a failure to tell which text it came
  // from.
  for (const TScanCase& c : cases) {
    EXPECT_EQ(Scan(c.Sql), c.Commands) << c.Name;
  }
}

// The place named depends on the error. A bad number points at the first character that does not
// fit, so "12ab" gives column 3. A missing ")" points at the "(" left open: in "(a (b)" the inner
// pair closes, which leaves the one at column 1. An unterminated text points at its opening quote,
// or at the colon when it is a parameter name, as in "x :\"abc" at column 3.
TEST(LexerTest, ScanErrorsNameTheirPlace) {
  struct TErrorCase {
    std::string Sql;
    int32_t Code;
    std::string Message;
  } cases[] = {
      {"12ab", 30062, "Invalid numeric symbol 'a' at line 1, column 3"},
      {"SELECT\n 1\xF0\x9D\x84\x9E", 30062,
       "Invalid numeric symbol '\xF0\x9D\x84\x9E' at line 2, column 3"},
      {"(a", 30059, "Missing symbol ')' at line 1, column 1"},
      {"(a (b)", 30059, "Missing symbol ')' at line 1, column 1"},
      {"a)", 30060, "Unexpected symbol ')' found at line 1, column 2"},
      {"a) (b)", 30060, "Unexpected symbol ')' found at line 1, column 2"},
      {"'abc", 30061, "Unterminated string at line 1, column 1"},
      {"x\n  [abc", 30061, "Unterminated string at line 2, column 3"},
      {"a `abc", 30061, "Unterminated string at line 1, column 3"},
      {"`ab\\", 30061, "Unterminated string at line 1, column 1"},
      {"x :\"abc", 30061, "Unterminated string at line 1, column 3"},
      {"SELECT 1; SELECT 'x", 30061, "Unterminated string at line 1, column 18"},
  };
  for (const TErrorCase& c : cases) {
    // Building the lexer is enough to raise, even when the fault is in the second command, as in
    // "SELECT 1; SELECT 'x": the whole text is scanned before any command can be read.
    const EOrvException e = Raised([&] { TOrvLexer(c.Sql, nullptr, false); });
    EXPECT_EQ(e.NativeError, c.Code) << c.Sql;
    // The rows leave out the ending that carries the native error number, and it is added here
    // from the row's code.
    EXPECT_EQ(e.Message, c.Message + " - Native error: " + std::to_string(c.Code)) << c.Sql;
  }
}

// A reserved word's enum value is also its index in the table. Inserting a word in the middle
// would shift the ones after it, and the pins at both ends and in between would show that. rwNone
// stands one past the last index, 291, and so equals the count.
TEST(LexerTest, ReservedWordTableKeepsItsIndices) {
  EXPECT_EQ(ReservedWordCount, 292);
  EXPECT_EQ(rwNone, 292);
  struct TPin {
    const char* Text;
    int32_t Index;
    TReservedWord Word;
  } pins[] = {
      {"ABSOLUTE", 0, rwABSOLUTE},       {"CHAR", 26, rwCHAR},
      {"CHARACTER", 27, rwCHARACTER},    {"CHAR_LENGTH", 28, rwCHAR_LENGTH},
      {"CHARACTER_LENGTH", 29, rwCHARACTER_LENGTH},
      {"END-EXEC", 74, rwEND_EXEC},      {"MEMORY", 128, rwMEMORY},
      {"SELECT", 179, rwSELECT},         {"TOP", 202, rwTOP},
      {"ZONE", 229, rwZONE},             {"PASSWORD", 230, rwPASSWORD},
      {"HALFEVEN", 283, rwHALFEVEN},     {"RNDUP", 291, rwRNDUP},
  };
  // Checks the table both ways: from text to index, and from enum value back to text.
  for (const TPin& pin : pins) {
    EXPECT_EQ(FindReservedWord(pin.Text), pin.Index) << pin.Text;
    EXPECT_EQ(static_cast<int32_t>(pin.Word), pin.Index) << pin.Text;
    EXPECT_EQ(ReservedWordText(pin.Word), pin.Text);
  }
  // Lookup ignores case, and the hyphen is part of the word: "End-Exec" is found, while
  // "END_EXEC", spelt like the enum name, is not.
  EXPECT_EQ(FindReservedWord("password"), 230);
  EXPECT_EQ(FindReservedWord("End-Exec"), 74);
  // Near misses: a word cut short, a word with a letter added, one with a letter outside ASCII.
  // Lookup needs the whole word and answers -1 otherwise.
  for (const char* notAWord : {"", "SELEC", "SELECTS", "END_EXEC", "S\xC3\xA9LECT", "rwNone"}) {
    EXPECT_EQ(FindReservedWord(notAWord), -1) << notAWord;
  }
  EXPECT_EQ(ReservedWordText(rwNone), "");

  TToken token;
  token.TokenType = tktReservedWord;
  token.ReservedWord = rwTOP;
  // rwNone as the word asked for means any reserved word, so it matches a token that holds rwTOP.
  EXPECT_TRUE(IsReservedWord(token, rwTOP));
  EXPECT_TRUE(IsReservedWord(token, rwNone));
  EXPECT_FALSE(IsReservedWord(token, rwSELECT));
  // The kind is decisive: the token still holds rwTOP, but as a bracketed text it no longer counts
  // as a reserved word, not even for rwNone.
  token.TokenType = tktBracketedString;
  EXPECT_FALSE(IsReservedWord(token, rwTOP));
  EXPECT_FALSE(IsReservedWord(token, rwNone));
}

// Command numbers in the dump start at 1, and bracketed text shows without its brackets. With
// details, each token ends in a blank line and each command begins with a line break, which is why
// two blank lines stand before "Command #2". With no commands the dump is the count line alone,
// with no line break after it.
TEST(LexerTest, TestDumpListsCommandsAndTokens) {
  const TOrvLexer lexer("SELECT a; [T]", nullptr, false);
  EXPECT_EQ(lexer.Test(false, false),
            "Number of commands: 2\r\n"
            "Command #1:\r\n"
            "SELECT\r\n"
            "a\r\n"
            "\r\n"
            "Command #2:\r\n"
            "T\r\n");
  EXPECT_EQ(lexer.Test(true, true),
            "Number of commands: 2\r\n"
            "Command #1:\r\n"
            "SELECT\r\n"
            "Type = tktReservedWord\r\n"
            "ReservedWord = SELECT\r\n"
            "Line = 1\r\n"
            "Column = 1\r\n"
            "\r\n"
            "a\r\n"
            "Type = tktString\r\n"
            "ReservedWord = None\r\n"
            "Line = 1\r\n"
            "Column = 8\r\n"
            "\r\n"
            "\r\n"
            "Command #2:\r\n"
            "T\r\n"
            "Type = tktBracketedString\r\n"
            "ReservedWord = None\r\n"
            "Line = 1\r\n"
            "Column = 11\r\n"
            "\r\n");
  EXPECT_EQ(TOrvLexer("", nullptr, false).Test(false, true), "Number of commands: 0");
}

// Reusing a list must not let old tokens through, and the room held by spare lists must stay
// bounded. The steps depend on each other: a long text leaves large lists behind, shorter texts
// then take them, and at the end the store is drained, refilled and drained again.
TEST(LexerTest, TokenListsOfALexerGoneServeTheNextTextsWithNothingLeftOver) {
  std::string longText;
  // Each round adds a name and a "+", so 200 rounds make 400 tokens; the closing "z" makes the 401
  // checked below.
  for (int i = 0; i < 200; ++i) longText += "a" + std::to_string(i) + " + ";
  longText += "z; SELECT x FROM [T]";
  const TExpectedCommands longTokens = Scan(longText);  // its lists are kept when it goes
  ASSERT_EQ(longTokens.size(), 2u);
  ASSERT_EQ(longTokens[0].size(), 401u);

  // The next lexers take the kept lists: same tokens as a text scanned into new lists.
  const TExpectedCommands expected = {
      {Tok(tktString, "b", 1, 1), Tok(tktString, "=", 1, 3), Tok(tktInt, "1", 1, 5)},
      {Word("SELECT", rwSELECT, 1, 8)}};
  // Three tokens and one token now go where hundreds may have been. A list that was not emptied
  // would show extra tokens here.
  EXPECT_EQ(Scan("b = 1; SELECT"), expected);
  EXPECT_EQ(Scan(longText), longTokens);
  {
    // AddCommand takes a spare list directly, without a scan, so the new command must start with
    // no tokens.
    TOrvLexer built("", nullptr, false);
    built.AddCommand();
    EXPECT_EQ(built.GetCommands()[0].NumTokens(), 0);
  }

  // The kept lists are empty, and their room stays within the bound whatever goes back.
  size_t room = 0;
  // Holding the lists here keeps them out of the store while it is drained, and lets them all be
  // given back at once further down.
  std::vector<std::vector<TToken>> taken;
  // A list without capacity means that the store has nothing left, which ends the loop.
  for (std::vector<TToken> list = TakeSpareTokenList(); list.capacity() != 0;
       list = TakeSpareTokenList()) {
    EXPECT_TRUE(list.empty());
    room += list.capacity();
    taken.push_back(std::move(list));
  }
  // The list that held the 401 tokens must be among those taken, or nothing was kept for reuse.
  EXPECT_GE(room, 401u);
  EXPECT_LE(room, SpareTokenRoom);
  // This list alone is larger than the bound, so the store cannot keep it and stay within
  // SpareTokenRoom. It is offered first, before the ordinary lists go back.
  std::vector<TToken> huge;
  huge.reserve(SpareTokenRoom + 1);
  KeepSpareTokenList(std::move(huge));
  for (std::vector<TToken>& list : taken) KeepSpareTokenList(std::move(list));
  room = 0;
  for (std::vector<TToken> list = TakeSpareTokenList(); list.capacity() != 0;
       list = TakeSpareTokenList())
    room += list.capacity();
  // Measured again after the refill, since the bound has to hold for the sum of the lists and not
  // just for each one.
  EXPECT_LE(room, SpareTokenRoom);
}

// A parameter list of named integer values.
class LexerParamsTest : public ::testing::Test {
protected:
  // The order of the calls matters as well as the names: a "?" takes its value by its place in
  // this list.
  void Add(const std::string& name, int32_t value) {
    TOrvSQLParam& param = Params.AddCreated();
    param.Name = name;
    param.SetAsInteger(value);
  }

  TOrvSQLParams Params;
};

// Names match whatever their case, so ":ID" finds "id". A "?" counts only the question marks
// before it: the two at the end take the first and second values, 7 and 8, though three named
// parameters stand in front of them. They get the texts "Param1" and "Param2". The column of a
// named parameter is that of its colon.
TEST_F(LexerParamsTest, NamedAndPositionalParametersBindCopies) {
  Add("id", 7);
  Add("My Param", 8);
  Add("x", 9);
  const TOrvLexer lexer("A = :ID; :\"My Param\", :[x] ? ?", &Params, false);
  const auto& commands = lexer.GetCommands();
  ASSERT_EQ(commands.size(), 2u);
  // A reference to the lexer's own token, so the checks after the list is changed read what the
  // lexer holds then and not an earlier copy.
  const TToken& id = commands[0].Tokens[2];
  EXPECT_EQ(id.TokenType, tktParameter);
  EXPECT_EQ(id.Text, "ID");
  EXPECT_EQ(id.ColumnNum, 5);
  ASSERT_TRUE(id.ParamValue);
  EXPECT_EQ(id.ParamValue->GetAsInteger(), 7);

  struct TExpected {
    size_t Index;
    const char* Name;
    int32_t Column;
    int32_t Value;
  } expected[] = {
      {0, "My Param", 10, 8}, {2, "x", 23, 9}, {3, "Param1", 28, 7}, {4, "Param2", 30, 8}};
  for (const TExpected& e : expected) {
    const TToken& t = commands[1].Tokens[e.Index];
    EXPECT_EQ(t.TokenType, tktParameter) << e.Name;
    EXPECT_EQ(t.Text, e.Name);
    EXPECT_EQ(t.ColumnNum, e.Column) << e.Name;
    ASSERT_TRUE(t.ParamValue) << e.Name;
    EXPECT_EQ(t.ParamValue->GetAsInteger(), e.Value) << e.Name;
  }
  EXPECT_FALSE(commands[1].Tokens[1].ParamValue);  // the comma

  // The tokens hold copies: changing or emptying the list afterwards changes no token.
  Params.GetValue(0).SetAsInteger(70);
  EXPECT_EQ(id.ParamValue->GetAsInteger(), 7);
  // Once the list is empty, a token that only pointed into it would have nothing valid to read.
  Params.Clear();
  EXPECT_EQ(commands[1].Tokens[3].ParamValue->GetAsInteger(), 7);
}

// The list has two values, so the third "?" is the first to fail and the message names "Param3".
// Without a list the very first parameter fails. A blank inside quotes belongs to the name, so "b
// " does not match "B".
TEST_F(LexerParamsTest, MissingParametersRaise) {
  Add("A", 1);
  Add("B", 2);
  struct TCase {
    const char* Sql;
    bool WithList;
    const char* Name;
  } cases[] = {
      {"? ? ?", true, "Param3"}, {"?", false, "Param1"}, {"x = :X", true, "X"},
      {"x = :X", false, "X"},    {":\"b \"", true, "b "},
  };
  for (const TCase& c : cases) {
    const EOrvException e =
        Raised([&] { TOrvLexer(c.Sql, c.WithList ? &Params : nullptr, false); });
    EXPECT_EQ(e.NativeError, 30358) << c.Sql;
    EXPECT_EQ(e.Message, std::string("Value for parameter '") + c.Name +
                             "' not found - Native error: 30358");
  }
}

// With parameters switched off no value is looked up, so the nil list raises nothing. The colon
// stays in the word, and a quoted name loses its quotes but keeps the colon and the blank: ":q r".
// Reserved words are still recognised.
TEST_F(LexerParamsTest, SwitchedOffParametersStayWords) {
  EXPECT_EQ(Scan("a = :X or ? :\"q r\"", nullptr, true),
            TExpectedCommands({{Tok(tktString, "a", 1, 1), Tok(tktString, "=", 1, 3),
                                Tok(tktString, ":X", 1, 5), Word("or", rwOR, 1, 8),
                                Tok(tktString, "?", 1, 11), Tok(tktString, ":q r", 1, 13)}}));
}

// A copied token shares ownership of its value, so the value must outlive the lexer that scanned
// it.
TEST_F(LexerParamsTest, CopiedTokenKeepsItsValueAfterTheFirstLexerIsGone) {
  TOrvSQLParam& name = Params.AddCreated();
  name.Name = "name";
  name.SetAsAnsiString(AnsiString("Rossi"));
  // Starts from an empty text, which has no command, so AddCommand is needed before a token can be
  // added.
  TOrvLexer second("", nullptr, false);
  second.AddCommand();
  {
    TOrvLexer first("SET :name", &Params, false);
    ASSERT_TRUE(first.GetNextCommand());
    TToken token;
    // Position 0 is SET, and 1 is the parameter.
    ASSERT_TRUE(first.SetCurrentTokenNo(1, token));
    second.AddToken(token);
  }
  TToken copy;
  // No move is needed first: AddToken made the token it appended the current one.
  ASSERT_TRUE(second.GetCurrentToken(copy));
  ASSERT_EQ(copy.TokenType, tktParameter);
  EXPECT_EQ(copy.ParamValue->GetAsAnsiString(), AnsiString("Rossi"));
}

// A text scanned once takes new values: a "?" by its place (even beside a name that reads like
// its own, ":Param1"), a name by its name; the read position and the planning memo start afresh;
// a token copied before keeps its value; a value missing from the list changes nothing.
TEST_F(LexerParamsTest, BindParamsGivesTheScannedTextNewValues) {
  Add("Param1", 1);
  Add("B", 2);
  // Token positions used below: "?" is 1 and ":Param1" is 3 in the first command, and ":b" is 2 in
  // the second.
  TOrvLexer lexer("SELECT ? , :Param1 ; X = :b", &Params, false);
  lexer.GetPlanningMemo() = std::make_shared<int>(5);
  ASSERT_TRUE(lexer.GetNextCommand());
  TToken before;
  // Both commands are left away from their first token, so that the rewinding of each can be seen
  // after BindParams.
  ASSERT_TRUE(lexer.SetCurrentTokenNo(1, before));
  ASSERT_TRUE(lexer.GetNextCommand());
  lexer.SetCurrentTokenNo(2);

  // The new list has the names in the other order. By place "?" now takes 20; looked up by its
  // text "Param1" it would take 10, so the two ways of finding a value give different results.
  Params.Clear();
  Add("b", 20);
  Add("PARAM1", 10);
  ASSERT_TRUE(lexer.BindParams(&Params));
  // The reference stays good through later calls of BindParams, which replaces values inside the
  // tokens and leaves the lists as they are.
  const auto& commands = lexer.GetCommands();
  EXPECT_EQ(commands[0].Tokens[1].ParamValue->GetAsInteger(), 20);  // "?": the first value
  EXPECT_EQ(commands[0].Tokens[3].ParamValue->GetAsInteger(), 10);  // ":Param1": its name
  EXPECT_EQ(commands[1].Tokens[2].ParamValue->GetAsInteger(), 20);
  EXPECT_EQ(before.ParamValue->GetAsInteger(), 1);
  EXPECT_EQ(lexer.GetCurrentCommandNo(), -1);
  EXPECT_FALSE(lexer.GetPlanningMemo());
  // The first command had been left at token 1, so reading SELECT here shows that its own position
  // was rewound and not just the command number.
  ASSERT_TRUE(lexer.GetNextCommand());
  TToken first;
  ASSERT_TRUE(lexer.GetCurrentToken(first));
  EXPECT_EQ(first.Text, "SELECT");

  // Without "B" the text cannot take the list: every token keeps its value.
  Params.Clear();
  // This list has values for "?" and ":Param1" but none for ":b", the last parameter. The 20 and
  // 10 checked below show that the values found before the failure were not applied.
  Add("Param1", 30);
  Add("C", 40);
  EXPECT_FALSE(lexer.BindParams(&Params));
  EXPECT_FALSE(lexer.BindParams(nullptr));
  EXPECT_EQ(commands[0].Tokens[1].ParamValue->GetAsInteger(), 20);
  EXPECT_EQ(commands[0].Tokens[3].ParamValue->GetAsInteger(), 10);
}

// In "A B, C; D" the first command has A, B, the comma and C at positions 0 to 3. Entering a
// command makes its first token current at once, so GetNextToken then gives the second one, B.
TEST(LexerNavigationTest, WalksCommandsAndTokens) {
  TOrvLexer lexer("A B, C; D", nullptr, false);
  TToken token;
  EXPECT_EQ(lexer.GetCurrentCommandNo(), -1);
  ASSERT_TRUE(lexer.GetNextCommand());
  ASSERT_TRUE(lexer.GetCurrentToken(token));
  EXPECT_EQ(token.Text, "A");
  ASSERT_TRUE(lexer.LookNextToken(token));
  EXPECT_EQ(token.Text, "B");
  EXPECT_EQ(lexer.GetCurrentTokenNo(), 0);
  ASSERT_TRUE(lexer.GetNextToken(token));
  EXPECT_EQ(token.Text, "B");
  EXPECT_EQ(lexer.GetCurrentTokenNo(), 1);

  // From B at 1 the search passes the comma at 2 and stops at C at 3; B is of the wanted kind too,
  // but it is the current token and is not looked at.
  ASSERT_TRUE(lexer.GetNextSpecifiedToken(token, {tktString}));
  EXPECT_EQ(token.Text, "C");
  EXPECT_EQ(lexer.GetCurrentTokenNo(), 3);
  ASSERT_TRUE(lexer.SetCurrentTokenNo(0, token));
  ASSERT_TRUE(lexer.GetNextSpecifiedToken(token, {tktComma, tktInt}));
  EXPECT_EQ(token.TokenType, tktComma);
  // The read position is on the only comma, so the search goes on over C to the end of the command
  // and leaves the token without a kind.
  EXPECT_FALSE(lexer.GetNextSpecifiedToken(token, {tktComma}));
  EXPECT_EQ(token.TokenType, tktNone);

  // D is read at once although the first command was run to its end, because each command has its
  // own read position.
  ASSERT_TRUE(lexer.GetNextCommand());
  ASSERT_TRUE(lexer.GetCurrentToken(token));
  EXPECT_EQ(token.Text, "D");
  // Called twice to show that moving on past the last command goes on answering False.
  EXPECT_FALSE(lexer.GetNextCommand());
  EXPECT_FALSE(lexer.GetNextCommand());
  EXPECT_FALSE(lexer.GetCurrentToken(token));
}

// Goes through the places where no token stands: before the first command, past the last token,
// before the first one, and at the largest position. The two blanks in "A  B" put B at column 4,
// so a place kept from B cannot be mistaken for one counted in tokens.
TEST(LexerNavigationTest, ReadsOutsideTheListsFindNoToken) {
  TOrvLexer lexer("A  B", nullptr, false);
  TToken token;
  token.Text = "kept";
  // Before the first command.
  EXPECT_FALSE(lexer.GetCurrentToken(token));
  EXPECT_EQ(token.TokenType, tktNone);
  EXPECT_FALSE(lexer.LookNextToken(token));
  EXPECT_FALSE(lexer.GetNextToken(token));
  EXPECT_EQ(lexer.GetCurrentTokenNo(), -1);
  // Without a command there is nowhere to store a position, so the call does nothing but answer
  // False.
  EXPECT_FALSE(lexer.SetCurrentTokenNo(0));

  ASSERT_TRUE(lexer.GetNextCommand());
  ASSERT_TRUE(lexer.GetNextToken(token));
  EXPECT_EQ(token.Text, "B");
  // Past the end only the kind changes, so the token keeps the last one's place.
  EXPECT_FALSE(lexer.SetCurrentTokenNo(2));
  EXPECT_FALSE(lexer.GetCurrentToken(token));
  EXPECT_EQ(token.TokenType, tktNone);
  EXPECT_EQ(token.Text, "B");
  EXPECT_EQ(token.ColumnNum, 4);
  // Back on B, to compare GetNextToken with the read just made: it also empties the text, keeps
  // the line and column, and still moves on, from 1 to 2.
  lexer.SetCurrentTokenNo(1);
  EXPECT_FALSE(lexer.GetNextToken(token));
  EXPECT_EQ(token.TokenType, tktNone);
  EXPECT_EQ(token.Text, "");
  EXPECT_EQ(token.LineNum, 1);
  EXPECT_EQ(token.ColumnNum, 4);
  EXPECT_EQ(lexer.GetCurrentTokenNo(), 2);

  // One before the first token reads as nothing, but the position is stored, and the token after
  // -1 is the one at 0.
  EXPECT_FALSE(lexer.SetCurrentTokenNo(-1, token));
  ASSERT_TRUE(lexer.LookNextToken(token));
  EXPECT_EQ(token.Text, "A");

  // At the largest position, looking one further must not overflow, and GetNextToken must stay
  // where it is instead of wrapping to a negative number.
  const int32_t farAway = std::numeric_limits<int32_t>::max();
  EXPECT_FALSE(lexer.SetCurrentTokenNo(farAway, token));
  EXPECT_FALSE(lexer.LookNextToken(token));
  EXPECT_FALSE(lexer.GetNextToken(token));
  EXPECT_EQ(lexer.GetCurrentTokenNo(), farAway);
}

// Builds a text token by token, with no scan. The order is fixed: AddToken raises until AddCommand
// has given it a command to add to.
TEST(LexerNavigationTest, AddCommandAndAddTokenBuildAText) {
  TOrvLexer lexer("", nullptr, false);
  EXPECT_EQ(lexer.GetNumCommands(), 0);
  TToken token;
  token.TokenType = tktString;
  token.Text = "A";
  EXPECT_THROW(lexer.AddToken(token), ERangeError);

  lexer.AddCommand();
  EXPECT_EQ(lexer.GetNumCommands(), 1);
  EXPECT_EQ(lexer.GetCurrentCommandNo(), 0);
  lexer.AddToken(token);
  // Changes the caller's token after the first one was added. The list holds a copy, so position 0
  // still reads "A" at the end.
  token.Text = "B";
  lexer.AddToken(token);
  EXPECT_EQ(lexer.GetCommands()[0].NumTokens(), 2);
  EXPECT_EQ(lexer.GetCurrentTokenNo(), 1);
  TToken read;
  ASSERT_TRUE(lexer.GetCurrentToken(read));
  EXPECT_EQ(read.Text, "B");
  ASSERT_TRUE(lexer.SetCurrentTokenNo(0, read));
  EXPECT_EQ(read.Text, "A");

  lexer.AddCommand();
  EXPECT_EQ(lexer.GetCurrentCommandNo(), 1);
  // The new command is current but empty, so its position 0 has no token.
  EXPECT_FALSE(lexer.GetCurrentToken(read));
}

// The data-set framework's parameter parser and the lexer read a text alike. Bound to exactly the
// names the parser finds, the lexer scans the text and its parameter tokens are those names, in
// order, once per name ignoring ASCII case. Where the parser finds no name after a colon the lexer
// refuses the text (30358, or 30061 for an unterminated quote); "?" parameters are the lexer's
// alone. "::X" is the one text the two read apart: the parser skips the first colon and finds X,
// while the lexer reads a parameter with an empty name there and refuses the text.

bool IsQuestionMark(const std::string& sql, const TToken& token) {
  size_t start = 0;
  for (int32_t n = 1; n < token.LineNum; ++n) start = sql.find('\n', start) + 1;
  // On the last line find gives npos; the length is then larger than what is left, and substr
  // stops at the end of the text.
  const std::string line = sql.substr(start, sql.find('\n', start) - start);
  // Columns count UTF-16 units, so the UTF-8 line has to be widened before a column can index it.
  // Indexing bytes would go wrong after the first accented letter.
  const std::u16string wide = Utf8ToWide(line);
  // The range is checked first, so that the index below stays inside the line.
  return token.ColumnNum >= 1 && static_cast<size_t>(token.ColumnNum) <= wide.size() &&
         wide[token.ColumnNum - 1] == u'?';
}


TEST(LexerTest, FindsTheParametersTheDataSetParserFinds) {
  for (const auto& scanCase : orv::testing::ParamScanCases()) {
    SCOPED_TRACE(scanCase.Sql);
    std::vector<std::string> names;
    TOrvSQLParams params;
    // The value 1 is arbitrary: binding needs each name to have some value, and only the names are
    // compared.
    for (const std::string& name : scanCase.Names) {
      TOrvSQLParam& param = params.AddCreated();
      param.Name = name;
      param.SetAsInteger(1);
    }
    try {
      TOrvLexer lexer(scanCase.Sql, &params, false);
      for (const TSQLCommand& command : lexer.GetCommands())
        for (const TToken& token : command.Tokens) {
          // Question marks are left out because the names expected here come from a parser that
          // does not report them.
          if (token.TokenType != tktParameter || IsQuestionMark(scanCase.Sql, token))
            continue;
          bool seen = false;
          // Only the first spelling of a name is kept: after ":x", a later ":X" adds nothing.
          for (const std::string& name : names) seen = seen || SameAsciiText(name, token.Text);
          if (!seen) names.push_back(token.Text);
        }
    } catch (const EOrvException& e) {
      // A refusal is accepted only for a row in which the parser finds no names, or for "::X". In
      // any other row the names were all given values, so an error there fails the test.
      EXPECT_TRUE(e.NativeError == 30358 || e.NativeError == 30061) << e.Message;
      EXPECT_TRUE(scanCase.Names.empty() || std::string(scanCase.Sql) == "SELECT ::X") << e.Message;
      // The scan was cut short, so there are no names to compare for this row.
      continue;
    }
    EXPECT_EQ(names, scanCase.Names);
  }
}

}  // namespace
}  // namespace orv
