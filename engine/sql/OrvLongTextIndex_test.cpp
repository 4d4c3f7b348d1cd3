// Queries over texts longer than the bytes an index keeps of them (20 of a VARCHAR(40)): with an
// index they answer the rows, and the order, that the same query answers by value without it.
// The randomised campaign builds texts on shared 20-character stems with case and accents varied
// inside the kept bytes and other letters after them, and checks every query shape, with each
// kind of index and without, against a brute force over the whole values. A slice runs in the
// suite; ORV_FULL_CAMPAIGNS runs many more seeds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/components/OrvTable.h"
#include "platform/data/Field.h"
#include "platform/os/AnsiString.h"
#include "platform/os/Collation.h"
#include "testing/CrashCampaign.h"
#include "testing/QueryRunner.h"

namespace orv {
namespace {

using TText = std::optional<std::u16string>;  // nullopt: NULL

struct TRow {
  int Id = 0;
  int N = 0;
  TText S;
};

// The indexes a table is checked with: none, then one index of each kind over S.
const std::vector<std::optional<testing::TTableIndex>>& IndexKinds() {
  static const std::vector<std::optional<testing::TTableIndex>> kinds{
      std::nullopt,
      testing::TTableIndex("IXS", "S"),
      testing::TTableIndex("IXS", "S", 0, "S"),
      testing::TTableIndex("IXS", "S", 0, "", "S"),
      testing::TTableIndex("IXS", "S;N"),
      testing::TTableIndex("IXS", "N;S")};
  return kinds;
}

std::string Describe(const std::optional<testing::TTableIndex>& index) {
  if (!index) return "no index";
  return "index (" + index->Fields + ")" + (index->DescFields.empty() ? "" : " DESC") +
         (index->CaseInsFields.empty() ? "" : " NOCASE");
}

std::string Utf8(const std::u16string& text) { return WideToUtf8(text); }
std::string Shown(const TText& text) { return text ? Utf8(*text) : "NULL"; }

class LongTextIndexTest : public testing::TQueryTest {
protected:
  // Table L (ID, N, S VARCHAR(40)) with the index when given, made by the steps: a text appends
  // a row (N from the step's number), an empty step deletes the row at that position of the
  // table's order by ID.
  struct TStep {
    bool Delete = false;
    int N = 0;
    TText S;
    size_t Position = 0;
  };

  void Fill(const std::vector<TStep>& steps, const std::optional<testing::TTableIndex>& index) {
    std::vector<testing::TTableIndex> indexes{{"PK", "ID", ixPrimary | ixUnique}};
    if (index) indexes.push_back(*index);
    testing::MakeTable("DB", "L", {{"ID", ftAutoInc}, {"N", ftInteger}, {"S", ftString, 40}},
                       indexes);
    std::unique_ptr<TOrvTable> table = testing::NewTable("DB", "L");
    table->SetIndexName("PK");
    table->Open();
    for (const TStep& step : steps) {
      if (step.Delete) {
        table->First();
        table->MoveBy(static_cast<int>(step.Position));
        table->Delete();
        continue;
      }
      table->Append();
      table->FieldByName("N")->SetAsInteger(step.N);
      if (step.S) table->FieldByName("S")->SetAsString(Utf8(*step.S));
      table->Post();
    }
  }

  // The rows the steps leave, as the brute force sees them.
  static std::vector<TRow> RowsOf(const std::vector<TStep>& steps) {
    std::vector<TRow> rows;
    int nextId = 1;
    for (const TStep& step : steps) {
      if (step.Delete)
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(step.Position));
      else
        rows.push_back({nextId++, step.N, step.S});
    }
    return rows;
  }

  // Runs each query over the table made by the steps without an index and with each kind of index;
  // every answer must be the brute force's.
  void Check(const std::vector<TStep>& steps,
             const std::vector<std::pair<std::string, std::vector<std::string>>>& queries,
             const std::string& context) {
    for (const auto& index : IndexKinds()) {
      Fill(steps, index);
      for (const auto& [sql, expected] : queries) {
        SCOPED_TRACE(context + ", " + Describe(index) + ": " + sql);
        try {
          Open(sql);
          ASSERT_EQ(Rows(), expected);
        } catch (const std::exception& error) {
          FAIL() << error.what();
        }
        ++FQueries;
      }
    }
  }

  int FQueries = 0;
};

// By value: the collator over the whole text, case and accents counting; NULL lowest.
int Compare(const TText& a, const TText& b) {
  if (!a || !b) return a ? 1 : b ? -1 : 0;
  return LocaleCompare(*a, *b, false);
}

TEST_F(LongTextIndexTest, SeenCasesAnswerByValue) {
  const auto rowsOf = [](const std::vector<std::u16string>& texts) {
    std::vector<TStep> steps;
    for (const std::u16string& text : texts) steps.push_back({false, 1, text, 0});
    return steps;
  };
  // Case differs inside the kept bytes, letters after them.
  Check(rowsOf({u"aaaaaaaaaaaaaaaaaaaab", u"Aaaaaaaaaaaaaaaaaaaaa", u"rossi bianchi verdì 0"}),
        {{"SELECT ID FROM L WHERE S < 'aaaaaaaaaaaaaaaaaaaab'", {"2"}},
         {"SELECT ID FROM L WHERE S > 'Aaaaaaaaaaaaaaaaaaaaa' ORDER BY ID", {"1", "3"}},
         {"SELECT ID FROM L WHERE UPPER(S) > 'ROSSI BIANCHI VERDI AA'", {}},
         {"SELECT ID FROM L ORDER BY S", {"2", "1", "3"}},
         {"SELECT ID FROM L ORDER BY S DESC", {"3", "1", "2"}}},
        "three texts");
  // The program's shape: surnames that tie in their kept letters.
  Check(rowsOf({u"della valle bianchi Rossi", u"Della Valle Bianchi Ferri"}),
        {{"SELECT S FROM L ORDER BY S, N",
          {"Della Valle Bianchi Ferri", "della valle bianchi Rossi"}}},
        "surnames");
  // An accent inside the kept bytes against one after them; then case only.
  for (const auto& [text, bound] :
       {std::pair<std::u16string, std::string>{u"aaaaaaaaaaàaaaaaaaaa ", "aaaaaaaaaaaaaaaaaaaaà"},
        std::pair<std::u16string, std::string>{u"Aaaaaaaaaaaaaaaaaaaa ", "aaaaaaaaaaaaaaaaaaaab"}}) {
    Check(rowsOf({text}),
          {{"SELECT N, MAX(S) FROM L WHERE S >= '" + bound + "' GROUP BY N", {}},
           {"SELECT COUNT(*) FROM L WHERE S >= '" + bound + "'", {"0"}},
           {"SELECT N, COUNT(*) FROM L WHERE S < '" + bound + "' GROUP BY N", {"1|1"}}},
          Utf8(text));
  }
}

// A filtered view is walked through its index conditions, while a return to one of its records
// by bookmark (as GROUP BY, joins and TOP come back to a row) tests the record against the whole
// filter. Both must take the same records, or a row the walk gave cannot be found again.
TEST_F(LongTextIndexTest, FilteredWalkReturnsToEveryRecordItGives) {
  struct TCase {
    std::u16string Out;  // by value below the bound, above it by its kept bytes
    std::u16string In;
    std::string Bound;
  };
  const TCase cases[] = {
      {u"aaaaaaaaaaàaaaaaaaaa ", u"aaaaaaaaaaaaaaaaaaaaàb", "aaaaaaaaaaaaaaaaaaaaà"},
      {u"Aaaaaaaaaaaaaaaaaaaa ", u"aaaaaaaaaaaaaaaaaaaab", "aaaaaaaaaaaaaaaaaaaab"}};
  for (const TCase& c : cases) {
    for (const auto& index : IndexKinds()) {
      SCOPED_TRACE(Utf8(c.Out) + ", " + Describe(index));
      Fill({{false, 1, c.Out, 0}, {false, 2, c.In, 0}}, index);
      std::unique_ptr<TOrvTable> table = testing::NewTable("DB", "L");
      if (index) table->SetIndexName("IXS");
      table->SetFilterText("S >= '" + c.Bound + "'");
      table->SetFiltered(true);
      table->Open();
      std::vector<TBookmark> walked;
      for (table->First(); !table->Eof(); table->Next()) {
        EXPECT_EQ(table->FieldByName("S")->AsString(), Utf8(c.In));
        walked.push_back(table->GetBookmark());
      }
      EXPECT_EQ(walked.size(), 1u);
      EXPECT_EQ(table->RecordCount(), 1);
      for (const TBookmark& bookmark : walked) {
        table->GotoBookmark(bookmark);
        EXPECT_EQ(table->FieldByName("N")->AsInteger(), 2);
      }
    }
  }
}

TEST_F(LongTextIndexTest, JoinRangeOnInnerIndexedTextAnswersByValue) {
  testing::MakeTable("DB", "K", {{"ID", ftAutoInc}, {"T", ftString, 40}});
  AddRow("K", {"", "aaaaaaaaaaaaaaaaaaaaà"});
  Check({{false, 1, u"aaaaaaaaaaàaaaaaaaaa ", 0}, {false, 1, u"aaaaaaaaaaàaaaaaaaaab", 0}},
        {{"SELECT K.ID, L.ID FROM K JOIN L ON L.S >= K.T ORDER BY L.ID", {"1|2"}},
         {"SELECT K.ID, L.ID FROM K JOIN L ON L.S < K.T ORDER BY L.ID", {"1|1"}}},
        "join");
}

// ---- The randomised campaign -------------------------------------------------------------------

// Texts of 15 to 40 characters on a few 20-character stems: each letter of the stem may turn upper
// case or take an accent, and up to 20 letters follow from a small alphabet, so that many texts
// tie in their kept letters and differ after them.
class TStemmedTexts {
public:
  explicit TStemmedTexts(uint32_t seed) : FRandom(seed) {}

  TText Next() {
    if (Chance(8)) return std::nullopt;
    static const std::u16string stems[] = {u"della valle bianchi ", u"aaaaaaaaaaaaaaaaaaaa",
                                           u"rossi bianchi verdi "};
    std::u16string text = stems[Below(std::size(stems))];
    for (char16_t& c : text) {
      if (Chance(6)) c = Accented(c);
      if (Chance(5)) c = CharUpper(c);
    }
    if (Chance(6)) return text.substr(0, 15 + Below(5));
    static const std::u16string tail = u"aAbà z0";
    for (size_t n = Below(21); n > 0; --n) text += tail[Below(tail.size())];
    return text;
  }

  size_t Below(size_t n) { return std::uniform_int_distribution<size_t>(0, n - 1)(FRandom); }
  bool Chance(size_t oneIn) { return Below(oneIn) == 0; }

private:
  static char16_t Accented(char16_t c) {
    switch (c) {
      case u'a': return u'à';
      case u'e': return u'è';
      case u'i': return u'ì';
      case u'o': return u'ò';
      case u'u': return u'ù';
      default: return c;
    }
  }

  std::mt19937 FRandom;
};

std::string Literal(const std::u16string& text) { return "'" + Utf8(text) + "'"; }

// The brute force's answers to the query shapes over the rows.
class TBruteForce {
public:
  explicit TBruteForce(std::vector<TRow> rows) : FRows(std::move(rows)) {}

  // "ID|N" of every row, in id order.
  std::vector<std::string> Listed() const {
    std::vector<std::string> rows;
    for (const TRow& row : FRows) rows.push_back(std::to_string(row.Id) + "|" + std::to_string(row.N));
    return rows;
  }

  // Ids of the rows whose S passes, in id order.
  std::vector<std::string> Ids(const std::function<bool(const TText&)>& passes) const {
    std::vector<std::string> ids;
    for (const TRow& row : FRows)
      if (passes(row.S)) ids.push_back(std::to_string(row.Id));
    return ids;
  }

  // "S|ID" of the rows that pass, ordered by S (descending when asked), then by id.
  std::vector<std::string> Ordered(const std::function<bool(const TText&)>& passes,
                                   bool descending) const {
    std::vector<TRow> kept = Passing(passes);
    std::stable_sort(kept.begin(), kept.end(), [&](const TRow& a, const TRow& b) {
      const int c = Compare(a.S, b.S);
      return descending ? c > 0 : c < 0;
    });
    std::vector<std::string> rows;
    for (const TRow& row : kept) rows.push_back(Shown(row.S) + "|" + std::to_string(row.Id));
    return rows;
  }

  // The distinct values of S that pass, each with its count when asked, in value order.
  std::vector<std::string> Groups(const std::function<bool(const TText&)>& passes,
                                  bool counted) const {
    std::vector<TRow> kept = Passing(passes);
    std::stable_sort(kept.begin(), kept.end(),
                     [](const TRow& a, const TRow& b) { return Compare(a.S, b.S) < 0; });
    std::vector<std::string> rows;
    for (size_t i = 0; i < kept.size();) {
      size_t j = i;
      while (j < kept.size() && Compare(kept[i].S, kept[j].S) == 0) ++j;
      rows.push_back(Shown(kept[i].S) + (counted ? "|" + std::to_string(j - i) : ""));
      i = j;
    }
    return rows;
  }

  // "N|MIN(S)|MAX(S)|COUNT(*)" per N of the rows that pass, in N order; with perN false the one
  // row "MIN(S)|MAX(S)" over them all. MIN and MAX ignore case, keeping the first of texts that
  // differ only in case they meet, so the texts are shown in upper case.
  std::vector<std::string> Extremes(const std::function<bool(const TText&)>& passes,
                                    bool perN) const {
    std::vector<std::string> rows;
    for (int n = perN ? 0 : -1; n < (perN ? 4 : 0); ++n) {
      TText low, high;
      int count = 0;
      for (const TRow& row : Passing(passes)) {
        if (perN && row.N != n) continue;
        ++count;
        if (!row.S) continue;
        if (!low || LocaleCompare(*row.S, *low, true) < 0) low = row.S;
        if (!high || LocaleCompare(*row.S, *high, true) > 0) high = row.S;
      }
      const auto upper = [](const TText& text) {
        return text ? Utf8(WideUpperCase(*text)) : std::string("NULL");
      };
      if (!perN) rows.push_back(upper(low) + "|" + upper(high));
      else if (count > 0)
        rows.push_back(std::to_string(n) + "|" + upper(low) + "|" + upper(high) + "|" +
                       std::to_string(count));
    }
    return rows;
  }

  // "K.ID|L.ID" of the join of the bounds (K) with the rows whose S passes against the bound.
  std::vector<std::string> Joined(const std::vector<std::u16string>& bounds,
                                  const std::function<bool(const TText&, const TText&)>& passes)
      const {
    std::vector<std::string> rows;
    for (size_t k = 0; k < bounds.size(); ++k)
      for (const TRow& row : FRows)
        if (passes(row.S, bounds[k]))
          rows.push_back(std::to_string(k + 1) + "|" + std::to_string(row.Id));
    return rows;
  }

private:
  std::vector<TRow> Passing(const std::function<bool(const TText&)>& passes) const {
    std::vector<TRow> kept;
    for (const TRow& row : FRows)
      if (passes(row.S)) kept.push_back(row);
    return kept;
  }

  std::vector<TRow> FRows;
};

// A comparison as WHERE takes it: a NULL ranks below every text.
std::function<bool(const TText&)> By(const std::u16string& bound, bool (*holds)(int)) {
  return [bound, holds](const TText& s) { return holds(Compare(s, bound)); };
}
bool Below0(int c) { return c < 0; }
bool AtMost0(int c) { return c <= 0; }
bool Above0(int c) { return c > 0; }
bool AtLeast0(int c) { return c >= 0; }
bool Is0(int c) { return c == 0; }

TEST_F(LongTextIndexTest, RandomisedTextsOnSharedStemsAnswerByValue) {
  const uint32_t seeds = testing::FullCampaigns() ? 200 : 3;
  for (uint32_t seed = 1; seed <= seeds; ++seed) {
    TStemmedTexts texts(seed);
    // Inserts that split pages, deletes that merge them, inserts again.
    std::vector<TStep> steps;
    size_t count = 0;
    for (int phase = 0; phase < 3; ++phase) {
      const size_t n = phase == 0 ? 360 : phase == 1 ? 220 : 80;
      for (size_t i = 0; i < n; ++i) {
        if (phase == 1) {
          steps.push_back({true, 0, std::nullopt, texts.Below(count)});
          --count;
        } else {
          steps.push_back({false, static_cast<int>(texts.Below(4)), texts.Next(), 0});
          ++count;
        }
      }
    }
    const TBruteForce brute(RowsOf(steps));
    // Bounds on the same stems, never NULL.
    std::vector<std::u16string> bounds;
    while (bounds.size() < 4)
      if (TText bound = texts.Next()) bounds.push_back(*bound);
    const std::u16string& x = bounds[0];
    const std::u16string& y = bounds[1];
    const std::u16string upperX = WideUpperCase(bounds[2]);
    const std::string lx = Literal(x);
    const std::string ly = Literal(y);
    std::vector<std::pair<std::string, std::vector<std::string>>> queries{
        {"SELECT ID, N FROM L ORDER BY ID", brute.Listed()},
        {"SELECT ID FROM L WHERE S < " + lx + " ORDER BY ID", brute.Ids(By(x, Below0))},
        {"SELECT ID FROM L WHERE S <= " + lx + " ORDER BY ID", brute.Ids(By(x, AtMost0))},
        {"SELECT ID FROM L WHERE S > " + lx + " ORDER BY ID", brute.Ids(By(x, Above0))},
        {"SELECT ID FROM L WHERE S >= " + lx + " ORDER BY ID", brute.Ids(By(x, AtLeast0))},
        {"SELECT ID FROM L WHERE S = " + lx + " ORDER BY ID", brute.Ids(By(x, Is0))},
        {"SELECT ID FROM L WHERE S >= " + lx + " AND S < " + ly + " ORDER BY ID",
         brute.Ids([&](const TText& s) { return By(x, AtLeast0)(s) && By(y, Below0)(s); })},
        {"SELECT ID FROM L WHERE UPPER(S) > " + Literal(upperX) + " ORDER BY ID",
         brute.Ids([&](const TText& s) {
           return s && LocaleCompare(WideUpperCase(*s), upperX, false) > 0;
         })},
        {"SELECT S, ID FROM L ORDER BY S, ID", brute.Ordered([](const TText&) { return true; }, false)},
        {"SELECT S, ID FROM L WHERE S > " + ly + " ORDER BY S DESC, ID",
         brute.Ordered(By(y, Above0), true)},
        {"SELECT DISTINCT S FROM L WHERE S < " + ly + " ORDER BY S",
         brute.Groups(By(y, Below0), false)},
        {"SELECT S, COUNT(*) FROM L WHERE S >= " + lx + " GROUP BY S ORDER BY S",
         brute.Groups(By(x, AtLeast0), true)},
        {"SELECT N, UPPER(MIN(S)), UPPER(MAX(S)), COUNT(*) FROM L WHERE S <= " + ly +
             " GROUP BY N ORDER BY N",
         brute.Extremes(By(y, AtMost0), true)},
        {"SELECT UPPER(MIN(S)), UPPER(MAX(S)) FROM L WHERE S > " + lx,
         brute.Extremes(By(x, Above0), false)},
    };
    // The bounds as a table K joined to L by ranges on L's text (a NULL joins nothing).
    const std::vector<std::u16string> joinBounds{bounds[0], bounds[3]};
    testing::MakeTable("DB", "K", {{"ID", ftAutoInc}, {"T", ftString, 40}});
    for (const std::u16string& bound : joinBounds) AddRow("K", {"", Utf8(bound)});
    queries.push_back({"SELECT K.ID, L.ID FROM K JOIN L ON L.S > K.T ORDER BY K.ID, L.ID",
                       brute.Joined(joinBounds, [](const TText& s, const TText& t) {
                         return s && Compare(s, t) > 0;
                       })});
    queries.push_back({"SELECT K.ID, L.ID FROM K JOIN L ON L.S <= K.T ORDER BY K.ID, L.ID",
                       brute.Joined(joinBounds, [](const TText& s, const TText& t) {
                         return s && Compare(s, t) <= 0;
                       })});
    Check(steps, queries, "seed " + std::to_string(seed));
    if (HasFatalFailure() || HasFailure()) return;
  }
  std::printf("[ campaign ] %u seeds, %d queries checked\n", seeds, FQueries);
}

}  // namespace
}  // namespace orv
