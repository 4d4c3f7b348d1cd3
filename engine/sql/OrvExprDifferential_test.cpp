// Differential test: random expressions over INTEGER, DOUBLE, VARCHAR and BOOLEAN columns, written
// as SQL, parsed and evaluated on random records, against the model evaluator of the expression
// language (testing/ExprModel.h). A failure names the seed and the case.
// ORV_EXPR_DIFF_ITERATIONS asks for a longer run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvExpressions.h"
#include "testing/ExprModel.h"
#include "testing/ExprRecords.h"
#include "testing/ExprTesting.h"

namespace orv {
namespace {

using testing::TExpr;
using testing::TEval;
using testing::TModelError;
using testing::TRow;

// Both sides of the test are compared as text, so this form has to agree with what ModelText
// writes. NULL is asked before the type, so a NULL of any type reads the same, and the quotes keep
// the text 'NULL' apart from it. A double gets the six decimals of std::to_string: 1/3 becomes
// 0.333333, and a difference further down does not show.
std::string EngineText(const TOrvVariant& v) {
  if (v.GetIsNull()) return "NULL";
  switch (v.GetDataType()) {
    case bftLogical: return v.GetAsBoolean() ? "TRUE" : "FALSE";
    case bftDouble: return std::to_string(v.GetAsDouble());
    case bftChar: case bftVarchar: case bftWideChar: case bftWideVarchar:
      return "'" + WideToUtf8(v.GetAsWideString()) + "'";
    default: return std::to_string(v.GetAsInt64());
  }
}

// An unset variable, a text that is no number, zero and a negative number all give 3000, since
// atoi answers 0 for what it cannot read; "500" gives 500.
int Iterations() {
  const char* asked = std::getenv("ORV_EXPR_DIFF_ITERATIONS");
  return asked && std::atoi(asked) > 0 ? std::atoi(asked) : 3000;
}

TEST(ExprDifferential, RandomExpressionsAgreeWithTheModel) {
  testing::TExprTable table;
  table.AddField("I", aftInteger);
  table.AddField("J", aftInteger);
  table.AddField("F", aftDouble);
  table.AddField("S", aftString, 12);
  table.AddField("B", aftBoolean);
  table.Ready();
  const uint32_t seed = 20240305;
  // Expressions and rows are drawn from this one generator, so a case depends on all the draws
  // before it: to see case 812 again, run from case 0 with the same seed.
  testing::TExprGenerator generator(seed);
  const int iterations = Iterations();
  for (int i = 0; i < iterations; ++i) {
    const int32_t shape = generator.Below(4);
    TExpr expr = shape == 0   ? generator.Integer(3)
                 : shape == 1 ? generator.Text(2)
                 : shape == 2 ? generator.Real(2)
                              : generator.Condition(3);
    const bool condition = shape == 3;
    const TEval model = condition ? testing::RootCondition(expr) : expr.Eval;
    std::unique_ptr<TOrvExpression> expression;
    // An expression that does not parse or bind counts as a failure of the test, and FAIL leaves
    // the test at the first one.
    try {
      expression = condition ? testing::ParseCondition(expr.Sql) : testing::ParseValue(expr.Sql);
      expression->AssignFieldDefs(table.Fields());
    } catch (const EOrvException& e) {
      FAIL() << expr.Sql << " does not parse: " << e.Message << " (seed " << seed << ", case "
             << i << ")";
    }
    // The same bound expression is evaluated on four rows in turn, so a result carried over from
    // an earlier row shows up as a mismatch.
    for (int32_t k = 0; k < 4; ++k) {
      const TRow row = generator.Row();
      testing::TRecord record = table.NewRecord();
      if (row.I) table.SetInteger(record, "I", *row.I);
      if (row.J) table.SetInteger(record, "J", *row.J);
      if (row.F) {
        TOrvVariant f(bftDouble);
        f.SetAsDouble(*row.F);
        table.Set(record, "F", f);
      }
      if (row.S) table.SetText(record, "S", *row.S);
      if (row.B) {
        TOrvVariant b(bftLogical);
        b.SetAsBoolean(*row.B);
        table.Set(record, "B", b);
      }
      std::string expected;
      // An error is an outcome like a value: an overflow that the model reports as 20310 must come
      // from the engine as "E20310" too.
      try {
        expected = testing::ModelText(model(row));
      } catch (const TModelError& e) {
        expected = "E" + std::to_string(e.Code);
      }
      std::string actual;
      try {
        // The columns are bound as inner ones, so the flag must be false for them to take the
        // buffer.
        expression->AssignCursorBuffer(record.data(), false);
        actual = EngineText(*expression->GetValue(true));
      } catch (const EOrvException& e) {
        actual = "E" + std::to_string(e.NativeError);
      }
      const auto text = [](const auto& v) {
        // std::to_string has no overload for a string, so the text column needs a branch of its
        // own at compile time.
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::optional<std::string>>)
          return v ? *v : std::string("NULL");
        else
          return v ? std::to_string(*v) : std::string("NULL");
      };
      ASSERT_EQ(actual, expected) << expr.Sql << " on I=" << text(row.I) << " J=" << text(row.J)
                                  << " F=" << text(row.F) << " S=" << text(row.S)
                                  << " B=" << text(row.B) << " (seed " << seed << ", case " << i
                                  << ")";
    }
  }
}

}  // namespace
}  // namespace orv
