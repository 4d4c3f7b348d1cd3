// Filters compiled into tests of record bytes (TOrvExpression::CompileRecordTest) set against the
// evaluation of the same expressions: over a table of filters and of records with NULLs, edge
// values of every type the test compares, and columns of types it leaves to the expression (reals,
// money, texts with accents and case), every verdict the compiled test gives must be the
// expression's result, and exactly the filters of the simple form compile.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/sql/OrvExpressions.h"
#include "engine/storage/OrvRecordTest.h"
#include "testing/ExprRecords.h"
#include "testing/ExprTesting.h"

namespace orv {
namespace {

using TVerdict = TOrvRecordTest::TVerdict;

class TRecordTestTable {
public:
  TRecordTestTable() {
    FTable.AddField("I8", aftShortint);
    FTable.AddField("I16", aftSmallint);
    FTable.AddField("I", aftInteger);
    FTable.AddField("L", aftLargeint);
    FTable.AddField("U8", aftByte);
    FTable.AddField("U16", aftWord);
    FTable.AddField("U32", aftCardinal);
    FTable.AddField("D", aftDate);
    FTable.AddField("T", aftTime);
    FTable.AddField("F", aftDouble);
    FTable.AddField("M", aftCurrency);
    FTable.AddField("S", aftString, 12);
    FTable.Ready();
  }

  // A record with every column NULL but those fill sets.
  testing::TRecord Record(const std::function<void(testing::TRecord&)>& fill) const {
    testing::TRecord record = FTable.NewRecord();
    fill(record);
    return record;
  }
  void Set(testing::TRecord& record, const std::string& name, TOrvBaseFieldType type,
           int64_t value) const {
    TOrvVariant v(type);
    v.SetAsInt64(value);
    FTable.Set(record, name, v);
  }
  void SetDate(testing::TRecord& record, const std::string& name, int32_t day) const {
    TOrvVariant v(bftDate);
    v.SetAsOrvDate(day);
    FTable.Set(record, name, v);
  }
  const testing::TExprTable& Table() const { return FTable; }

private:
  testing::TExprTable FTable;
};

TEST(ExpressionRecordTest, CompiledFiltersAnswerAsTheirExpressions) {
  const TRecordTestTable t;
  constexpr int32_t kDay = 738000;  // 2021-07-29 as a day number
  std::vector<testing::TRecord> records = {
      t.Record([](testing::TRecord&) {}),  // every column NULL
      t.Record([&](testing::TRecord& r) {
        t.Set(r, "I8", bftSignedInt8, -128);
        t.Set(r, "I16", bftSignedInt16, 32767);
        t.Set(r, "I", bftSignedInt32, std::numeric_limits<int32_t>::min());
        t.Set(r, "L", bftSignedInt64, std::numeric_limits<int64_t>::max());
        t.Set(r, "U8", bftUnsignedInt8, 255);
        t.Set(r, "U16", bftUnsignedInt16, 65535);
        t.Set(r, "U32", bftUnsignedInt32, 4294967295LL);
        t.SetDate(r, "D", kDay);
        t.Set(r, "T", bftTime, 0);
        t.Table().SetText(r, "S", "Perché");
      }),
      t.Record([&](testing::TRecord& r) {
        t.Set(r, "I8", bftSignedInt8, 7);
        t.Set(r, "I16", bftSignedInt16, -1);
        t.Set(r, "I", bftSignedInt32, 7);
        t.Set(r, "L", bftSignedInt64, -5);
        t.Set(r, "U8", bftUnsignedInt8, 0);
        t.Set(r, "U32", bftUnsignedInt32, 7);
        t.SetDate(r, "D", kDay + 31);
        t.Set(r, "T", bftTime, 86399999);
        t.Table().SetText(r, "S", "perche");
      }),
      t.Record([&](testing::TRecord& r) {  // only I and D set
        t.Set(r, "I", bftSignedInt32, 3);
        t.SetDate(r, "D", kDay - 1);
      }),
  };
  struct TCase {
    std::string Filter;
    bool Compiles;
  };
  const std::vector<TCase> cases = {
      {"[I] = 7", true},
      {"[I] <> 7", true},
      {"[I] >= 3 AND [I] <= 7", true},
      {"3 < [I]", true},
      {"7 >= [I] AND [I] > 0", true},
      // A negative number is a minus applied to a constant.
      {"[I] > -5", false},
      {"[D] >= DATE '2021-07-29' AND [D] <= DATE '2021-08-29'", true},
      {"[D] > DATE '2021-07-28'", true},
      {"[I] > 0 AND [D] >= DATE '2021-07-29' AND [I] < 100", true},
      {"[I] = 3 AND ([D] < DATE '2021-07-29' AND [I] >= 0)", true},
      // Constants of another type than the column's are converted by the expression.
      {"[I] >= 3.5", false},
      {"[L] < 0", false},
      {"[U8] = 255", false},
      {"[I8] = -128", false},
      {"[T] < TIME '12:00:00'", true},
      // Other forms stay with the expression.
      {"[I] > 3 OR [I] < 0", false},
      {"[I] IS NULL", false},
      {"NOT ([I] = 7)", false},
      {"[I] + 1 > 3", false},
      {"[I] = [I8]", false},
      {"[I] BETWEEN 3 AND 7", false},
      {"[F] > 1.5", false},
      {"[M] >= 10", false},
      {"[S] = 'Perché'", false},
      {"UPPER([S]) = 'PERCHÉ'", false},
      {"[S] > 'perche' AND [I] = 7", false},
      {"[I] = NULL", false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Filter);
    std::unique_ptr<TOrvExpression> expression = testing::ParseCondition(c.Filter);
    expression->AssignFieldDefs(t.Table().Fields());
    int decided = 0;
    for (size_t r = 0; r < records.size(); ++r) {
      testing::TRecord& record = records[r];
      expression->AssignCursorBuffer(record.data(), false);
      TOrvRecordTest test;
      ASSERT_EQ(expression->CompileRecordTest(record.data(), test), c.Compiles);
      ASSERT_EQ(test.IsEmpty(), !c.Compiles);
      const TVerdict verdict = test.IsEmpty() ? TVerdict::Undecided : test.Test(record.data());
      if (verdict == TVerdict::Undecided) continue;
      ++decided;
      EXPECT_EQ(verdict == TVerdict::Accepted, expression->GetResult()) << "record " << r;
    }
    // A compiled filter decides every record in which its columns hold values.
    if (c.Compiles) {
      EXPECT_GE(decided, 2);
    }
    // Bound to another buffer, the expression's columns do not read this one: nothing compiles.
    testing::TRecord other = t.Table().NewRecord();
    TOrvRecordTest test;
    EXPECT_FALSE(expression->CompileRecordTest(other.data(), test));
  }
}

// An AND in which a NULL column leaves its comparison undecided is still rejected by another
// comparison that fails, and otherwise left to the expression.
TEST(ExpressionRecordTest, ANullColumnLeavesItsComparisonToTheExpression) {
  const TRecordTestTable t;
  std::unique_ptr<TOrvExpression> expression =
      testing::ParseCondition("[I] >= 3 AND [D] >= DATE '2021-07-29'");
  expression->AssignFieldDefs(t.Table().Fields());
  for (const auto& [value, verdict] : {std::pair{1, TVerdict::Rejected},
                                       std::pair{5, TVerdict::Undecided}}) {
    const int64_t i = value;
    testing::TRecord record = t.Record([&](testing::TRecord& r) {
      t.Set(r, "I", bftSignedInt32, i);
    });
    expression->AssignCursorBuffer(record.data(), false);
    TOrvRecordTest test;
    ASSERT_TRUE(expression->CompileRecordTest(record.data(), test));
    EXPECT_EQ(test.Test(record.data()), verdict) << "I = " << i;
    EXPECT_FALSE(expression->GetResult());
  }
}

}  // namespace
}  // namespace orv
