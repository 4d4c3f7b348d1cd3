#include "engine/sql/OrvExprConstantOperand.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvExprNodesLogic.h"
#include "engine/sql/OrvExpressions.h"
#include "platform/os/DateTime.h"
#include "testing/ExprRecords.h"
#include "testing/ExprTesting.h"

namespace orv {
namespace {

using testing::TRecord;

// A row of the table below; an unset member is NULL.
struct TRow {
  const char* Name = nullptr;
  bool HasNumbers = false;
  int32_t I = 0;
  int16_t SM = 0;
  int64_t L = 0;
  uint16_t W = 0;
  double F = 0;
  double M = 0;
  TDateTime D = 0;
  TDateTime TS = 0;
  const char* B = nullptr;  // "T", "F" or NULL
};

// Conditions are tested the way a scan tests them: one expression, one record buffer that every
// row is read into in turn, and each row's outcome as "T" (accepted), "F" or "N" (NULL).
class ExprOnEveryRecord : public ::testing::Test {
protected:
  ExprOnEveryRecord() {
    Table.AddField("I", aftInteger);
    Table.AddField("SM", aftSmallint);
    Table.AddField("L", aftLargeint);
    Table.AddField("W", aftWord);
    Table.AddField("F", aftDouble);
    Table.AddField("M", aftCurrency);
    Table.AddField("D", aftDate);
    Table.AddField("TS", aftDateTime);
    Table.AddField("NAME", aftString, 12);
    Table.AddField("B", aftBoolean);
    Table.Ready();
    Buffer = Table.NewRecord();
  }

  // Reads the row into the buffer, which stays where it is.
  void Read(const TRow& row) {
    const TRecord empty = Table.NewRecord();
    std::copy(empty.begin(), empty.end(), Buffer.begin());
    if (row.Name) Table.SetText(Buffer, "NAME", row.Name);
    if (row.B) Set("B", bftLogical, [&](TOrvVariant& v) { v.SetAsBoolean(*row.B == 'T'); });
    if (!row.HasNumbers) return;
    Table.SetInteger(Buffer, "I", row.I);
    Set("SM", bftSignedInt16, [&](TOrvVariant& v) { v.SetAsSmallint(row.SM); });
    Set("L", bftSignedInt64, [&](TOrvVariant& v) { v.SetAsInt64(row.L); });
    Set("W", bftUnsignedInt16, [&](TOrvVariant& v) { v.SetAsWord(row.W); });
    Set("F", bftDouble, [&](TOrvVariant& v) { v.SetAsDouble(row.F); });
    Set("M", bftCurrency, [&](TOrvVariant& v) { v.SetAsCurrency(row.M); });
    Set("D", bftDate, [&](TOrvVariant& v) { v.SetAsTDate(row.D); });
    Set("TS", bftDateTime, [&](TOrvVariant& v) { v.SetAsTDateTime(row.TS); });
  }
  template <typename Setter>
  void Set(const char* name, TOrvBaseFieldType type, Setter&& setter) {
    TOrvVariant value(type);
    setter(value);
    Table.Set(Buffer, name, value);
  }

  // The outcome of the expression on each row, read one after another into one buffer.
  std::string Outcomes(TOrvExpression& expression, const std::vector<TRow>& rows) {
    std::string outcomes;
    expression.AssignCursorBuffer(Buffer.data(), false);
    for (const TRow& row : rows) {
      Read(row);
      try {
        const TOrvVariant& value = *expression.GetValue(true);
        outcomes += value.GetIsNull() ? "N" : value.GetAsBoolean() ? "T" : "F";
      } catch (const EOrvException& e) {
        outcomes += "E" + std::to_string(e.NativeError);
      }
    }
    return outcomes;
  }
  struct TCase {
    const char* Condition;
    const char* Outcomes;  // on each row, as Outcomes gives them
  };
  void ExpectOutcomes(const std::vector<TCase>& cases, const std::vector<TRow>& rows) {
    for (const TCase& c : cases)
      EXPECT_EQ(Outcomes(*Where(c.Condition), rows), c.Outcomes) << c.Condition;
  }
  std::unique_ptr<TOrvExpression> Where(const std::string& text) {
    auto expression = testing::ParseCondition(text);
    expression->AssignFieldDefs(Table.Fields());
    return expression;
  }

  testing::TExprTable Table;
  TRecord Buffer;
};

// 2024-03-01 and 2024-02-29 as platform dates.
constexpr TDateTime kMarch1 = 45352;
constexpr TDateTime kFeb29 = 45351;

const std::vector<TRow> kRows = {
    {nullptr, true, 2, -5, 3000000000, 7, 2.5, 100.0, kMarch1, kMarch1 + 0.5},
    {nullptr, true, 3, 30000, -1, 0, 3.0, 99.99, kFeb29, kFeb29 + 0.75},
    {},  // every column NULL
    {nullptr, true, 2, -5, 3000000000, 7, 2.5, 100.0, kMarch1, kMarch1 + 0.5},
};

// A constant of another type than the value it is compared with, on either side, gives on every
// row the result the comparison of the two values gives; the rows run in one buffer, so a
// conversion or a result kept from one row would show on the next.
TEST_F(ExprOnEveryRecord, ComparisonsWithConstantsOnEveryRow) {
  const std::vector<TCase> cases = {
      {"F = 3", "FTFF"},
      {"3 = F", "FTFF"},
      {"F > 2", "TTFT"},
      {"M >= 100", "TFFT"},
      {"100 <= M", "TFFT"},
      {"I < 2.5", "TFFT"},
      {"2.5 > I", "TFFT"},
      {"SM < 30001", "TTFT"},
      {"W > 6.5", "TFFT"},
      {"L > 2999999999.5", "TFFT"},
      {"L = 3000000000", "TFFT"},
      {"TS > DATE '2024-03-01'", "TFFT"},
      {"TS <= DATE '2024-03-01'", "FTTF"},
      {"DATE '2024-03-01' > TS", "FTTF"},
      {"D < TIMESTAMP '2024-03-01 12:00:00'", "TTTT"},
      {"F BETWEEN 2 AND 2.75", "TFNT"},
      {"F NOT BETWEEN 2 AND 2.75", "FTNF"},
      {"M BETWEEN 99 AND 100", "TTNT"},
      {"F = 3 AND M < 100", "FTFF"},
      {"D = 738946", "TFFT"},
      {"D > 738946.5", "FFFF"},
      // Values computed on every row, compared with constants.
      {"F + I > 5", "FTFF"},
      {"F * 2 = 6", "FTFF"},
      {"EXTRACT(DAY FROM D) = 1", "TFFT"},
  };
  ExpectOutcomes(cases, kRows);
}

// The conversion is kept for the constant's value: a constant given another value, of its own
// type or of another, is compared as it now stands.
TEST_F(ExprOnEveryRecord, AConstantGivenAnotherValueIsConvertedAgain) {
  auto expression = Where("F = 3");
  auto& constant = static_cast<TOrvExprNodeConst&>(expression->GetRoot()->Child(1));
  const std::vector<TRow> rows(kRows.begin(), kRows.begin() + 2);
  EXPECT_EQ(Outcomes(*expression, rows), "FT");
  constant.Value.SetAsInteger(2);
  EXPECT_EQ(Outcomes(*expression, rows), "FF");
  constant.Value.Clear(bftSingle);
  constant.Value.SetAsSingle(2.5f);
  EXPECT_EQ(Outcomes(*expression, rows), "TF");
  constant.Value.Clear(bftSignedInt32);
  EXPECT_EQ(Outcomes(*expression, rows), "FF");
}

// A condition's result is NULL, TRUE or FALSE row after row, whichever it was on the row before.
TEST_F(ExprOnEveryRecord, LogicalResultsFollowEachRow) {
  const std::vector<TRow> rows = {
      {"Bo", true, 5, 0, 0, 0, 0, 0, 0, 0, "T"},
      {"Rossi", true, 5, 0, 0, 0, 0, 0, 0, 0, nullptr},
      {"Rossi", true, 0, 0, 0, 0, 0, 0, 0, 0, nullptr},
      {nullptr, true, 5, 0, 0, 0, 0, 0, 0, 0, "F"},
      {"Rossi", true, 5, 0, 0, 0, 0, 0, 0, 0, "T"},
  };
  const std::vector<TCase> cases = {
      {"B AND I > 1", "TNFFT"},
      {"B OR I > 1", "TTNTT"},
      {"NOT B", "FNNTF"},
      {"B IS NULL", "FTTFF"},
      {"NAME = 'Rossi'", "FTTFT"},
      {"NAME > 'Bz'", "FTTFT"},
      {"NAME IN ('Bo', 'x')", "TFFNF"},
      {"NAME LIKE 'R%'", "FTTFT"},
      {"NAME NOT IN ('Bo', 'x')", "FTTNT"},
      {"NAME NOT LIKE 'R%'", "TFFTF"},
  };
  ExpectOutcomes(cases, rows);
}

// A copy of a comparison converts its constant afresh and keeps to its own.
TEST_F(ExprOnEveryRecord, ACopyKeepsNoConversionOfItsOriginal) {
  auto expression = Where("F = 3");
  const std::vector<TRow> rows(kRows.begin(), kRows.begin() + 2);
  EXPECT_EQ(Outcomes(*expression, rows), "FT");
  auto copy = expression->GetRoot()->Clone();
  static_cast<TOrvExprNodeConst&>(copy->Child(1)).Value.SetAsInteger(2);
  copy->AssignCursorBuffer(Buffer.data(), false);
  Read(kRows[1]);
  EXPECT_FALSE(copy->GetDataValue().GetAsBoolean());
  EXPECT_EQ(Outcomes(*expression, rows), "FT");
}

}  // namespace
}  // namespace orv
