// A date column compared with a date constant, a literal or a parameter, through the query
// component: the comparison is two-valued, so a NULL date ranks below every day. It passes "<",
// "<=" and "<>" and fails ">", ">=" and "=", on whichever side the constant stands and whether
// or not an index on the column serves the search. A NULL date parameter makes "=" and "<>" the
// tests IS NULL and IS NOT NULL, and ranks with the NULL dates in the other comparisons.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/components/OrvQuery.h"
#include "platform/data/Field.h"
#include "platform/os/DateTime.h"
#include "testing/QueryComponentTests.h"

namespace orv {
namespace {

class OrvQueryDateComparisonsTest : public testing::TQueryComponentTest {
protected:
  void SetUp() override {
    TQueryComponentTest::SetUp();
    Exec("CREATE TABLE R (ID INTEGER, ASSUNTO DATE)");
    Exec("INSERT INTO R (ID, ASSUNTO) VALUES (1, '2024-01-10')");
    Exec("INSERT INTO R (ID) VALUES (2)");
    Exec("INSERT INTO R (ID, ASSUNTO) VALUES (3, '2024-06-30')");
    Exec("INSERT INTO R (ID, ASSUNTO) VALUES (4, '2025-01-01')");
  }

  // The IDs the condition keeps, in ID order; the parameter D, when the text has one, is set by
  // setDate.
  template <typename TSetDate>
  static std::string Ids(const std::string& condition, TSetDate setDate) {
    auto query = NewQuery("SELECT ID FROM R WHERE " + condition + " ORDER BY ID");
    if (condition.find(":D") != std::string::npos) setDate(query->ParamByName("D"));
    query->Open();
    std::string ids;
    for (query->First(); !query->Eof(); query->Next()) {
      ids += query->FieldByName("ID")->AsString();
    }
    return ids;
  }
};

struct TDateCase {
  const char* Op;
  const char* ColumnFirst;    // ASSUNTO op day
  const char* ConstantFirst;  // day op ASSUNTO
};

// Against 30 June 2024: row 1 is before, row 2 has no date, row 3 is that day, row 4 after.
const TDateCase DayCases[] = {
    {"<", "12", "4"},     {"<=", "123", "34"}, {"=", "3", "3"},
    {"<>", "124", "124"}, {">", "4", "12"},    {">=", "34", "123"},
};

// Against a NULL date parameter: "=" and "<>" test for NULL; the others rank NULL with NULL.
const TDateCase NullCases[] = {
    {"<", "", "134"},     {"<=", "2", "1234"}, {"=", "2", "2"},
    {"<>", "134", "134"}, {">", "134", ""},    {">=", "1234", "2"},
};

TEST_F(OrvQueryDateComparisonsTest, ANullDateRanksBelowEveryDayWithAndWithoutAnIndex) {
  const auto day = [](TParam& p) { p.SetAsDate(EncodeDate(2024, 6, 30)); };
  const auto null = [](TParam& p) {
    p.SetDataType(ftDate);
    p.Clear();
  };
  for (const bool indexed : {false, true}) {
    if (indexed) Exec("CREATE INDEX R_ASSUNTO ON R (ASSUNTO)");
    for (const TDateCase& c : DayCases) {
      const std::string op = c.Op;
      for (const std::string constant : {":D", "DATE '2024-06-30'"}) {
        SCOPED_TRACE(op + " " + constant + (indexed ? ", indexed" : ""));
        EXPECT_EQ(Ids("ASSUNTO " + op + " " + constant, day), c.ColumnFirst);
        EXPECT_EQ(Ids(constant + " " + op + " ASSUNTO", day), c.ConstantFirst);
      }
    }
    for (const TDateCase& c : NullCases) {
      const std::string op = c.Op;
      SCOPED_TRACE(op + " NULL :D" + (indexed ? ", indexed" : ""));
      EXPECT_EQ(Ids("ASSUNTO " + op + " :D", null), c.ColumnFirst);
      EXPECT_EQ(Ids(":D " + op + " ASSUNTO", null), c.ConstantFirst);
    }
  }
}

// The rule is the constant's: beside a number, or under NOT, a NULL date is still NULL, and the
// program leaves NULL dates out by saying so.
TEST_F(OrvQueryDateComparisonsTest, OnlyADateConstantRanksTheNullDate) {
  const auto day = [](TParam& p) { p.SetAsDate(EncodeDate(2024, 6, 30)); };
  EXPECT_EQ(Ids("ASSUNTO <= :D AND ASSUNTO IS NOT NULL", day), "13");
  EXPECT_EQ(Ids("ASSUNTO + 0 <= :D", day), "13") << "no column beside the day: three-valued";
  EXPECT_EQ(Ids("NOT (ASSUNTO > :D)", day), "123");
}

}  // namespace
}  // namespace orv
