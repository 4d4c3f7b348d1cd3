// Differential test: random expressions over INTEGER, DOUBLE, VARCHAR and BOOLEAN columns, written
// as SQL, parsed and evaluated on random records, against a model evaluator written here from
// the rules of the expression language (NULL in the connectives, the two- or three-valued choice
// of each comparison, NULL in IN, BETWEEN and LIKE, integer arithmetic and its errors). A failure
// names the seed and the case. ORV_EXPR_DIFF_ITERATIONS asks for a longer run.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvExpressions.h"
#include "testing/ExprRecords.h"
#include "testing/ExprTesting.h"

namespace orv {
namespace {

// A model value. Text is kept as ASCII; an empty text is NULL, as in the engine's values.
struct TModelValue {
  enum TKind { Null, Integer, Real, Text, Logical } Kind = Null;
  int64_t Int = 0;
  double Real_ = 0;
  std::string Str;
  bool Bool = false;

  static TModelValue OfInt(int64_t v) { return {Integer, v, 0, {}, false}; }
  static TModelValue OfReal(double v) { return {Real, 0, v, {}, false}; }
  static TModelValue OfText(std::string v) {
    return v.empty() ? TModelValue{} : TModelValue{Text, 0, 0, std::move(v), false};
  }
  static TModelValue OfBool(bool v) { return {Logical, 0, 0, {}, v}; }
  bool IsNull() const { return Kind == Null; }
  double Number() const { return Kind == Integer ? static_cast<double>(Int) : Real_; }
};

// An engine error the model expects.
struct TModelError {
  int32_t Code;
};

struct TRow {
  std::optional<int32_t> I, J;
  std::optional<double> F;
  std::optional<std::string> S;
  std::optional<bool> B;
};

using TEval = std::function<TModelValue(const TRow&)>;

// A generated expression: its SQL, its model, and what the grammar sees of it while parsing.
struct TExpr {
  std::string Sql;
  TEval Eval;
  bool IsColumn = false;
  bool IsConstant = false;
  TModelValue Constant;  // for constants: the parse-time value
  // For "(a AND b)": a and b. A condition's AND root takes the AND nodes among its children
  // apart and appends their operands, which changes the order of evaluation (and so which error
  // a condition meets first).
  std::shared_ptr<std::vector<TExpr>> AndOperands;
};

TModelValue EvaluateAnd(const std::vector<const TExpr*>& operands, const TRow& row) {
  bool unknown = false;
  for (const TExpr* operand : operands) {
    const TModelValue x = operand->Eval(row);
    if (x.IsNull()) unknown = true;
    else if (!x.Bool) return x;
  }
  return unknown ? TModelValue{} : TModelValue::OfBool(true);
}

// The model of a whole condition: an AND root evaluates its operands in the flattened order.
TEval RootCondition(const TExpr& expr) {
  if (!expr.AndOperands) return expr.Eval;
  std::vector<const TExpr*> operands = {&(*expr.AndOperands)[0], &(*expr.AndOperands)[1]};
  for (size_t i = 0; i < operands.size();) {
    if (!operands[i]->AndOperands) {
      ++i;
      continue;
    }
    const auto inner = operands[i]->AndOperands;
    operands.erase(operands.begin() + static_cast<std::ptrdiff_t>(i));
    operands.push_back(&(*inner)[0]);
    operands.push_back(&(*inner)[1]);
  }
  return [operands, keep = expr.AndOperands](const TRow& row) {
    return EvaluateAnd(operands, row);
  };
}

// The locale's order of ASCII letters: case ignored first, then lower case before upper case.
int CompareText(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char x = static_cast<char>(std::tolower(a[i]));
    const char y = static_cast<char>(std::tolower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return std::islower(static_cast<unsigned char>(a[i])) ? -1 : 1;
  return 0;
}

// -1, 0, 1, or nullopt when a side is NULL (three-valued) or ranked (two-valued: NULL lowest).
std::optional<int> CompareModel(const TModelValue& a, const TModelValue& b, bool threeValued,
                                bool caseInsensitive = false) {
  if (a.IsNull() || b.IsNull()) {
    if (threeValued) return std::nullopt;
    if (a.IsNull() && b.IsNull()) return 0;
    return a.IsNull() ? -1 : 1;
  }
  if (a.Kind == TModelValue::Text) {
    if (caseInsensitive) {
      std::string x = a.Str, y = b.Str;
      for (char& c : x) c = static_cast<char>(std::tolower(c));
      for (char& c : y) c = static_cast<char>(std::tolower(c));
      return CompareText(x, y);
    }
    return CompareText(a.Str, b.Str);
  }
  if (a.Kind == TModelValue::Logical) return a.Bool == b.Bool ? 0 : (a.Bool ? 1 : -1);
  if (a.Kind == TModelValue::Integer && b.Kind == TModelValue::Integer)
    return a.Int == b.Int ? 0 : (a.Int < b.Int ? -1 : 1);
  const double x = a.Number(), y = b.Number();
  return x == y ? 0 : (x < y ? -1 : 1);
}

bool MatchLike(const std::string& text, const std::string& pattern) {
  if (pattern.empty()) return text.empty();
  if (pattern[0] == '%') {
    for (size_t i = 0; i <= text.size(); ++i)
      if (MatchLike(text.substr(i), pattern.substr(1))) return true;
    return false;
  }
  if (text.empty()) return false;
  if (pattern[0] != '_' && pattern[0] != text[0]) return false;
  return MatchLike(text.substr(1), pattern.substr(1));
}

class TGenerator {
public:
  explicit TGenerator(uint32_t seed) : FRandom(seed) {}

  int32_t Below(int32_t n) { return static_cast<int32_t>(FRandom() % static_cast<uint32_t>(n)); }

  TExpr Integer(int32_t depth) {
    switch (depth <= 0 ? Below(3) : Below(9)) {
      case 0: return Column("I", [](const TRow& r) { return Int(r.I); });
      case 1: return Column("J", [](const TRow& r) { return Int(r.J); });
      case 2: {
        const int32_t v = Below(9);
        return Constant(std::to_string(v), TModelValue::OfInt(v));
      }
      case 3:
      case 4: {
        const char ops[] = {'+', '*', '/'};
        const char op = ops[Below(3)];
        TExpr a = Integer(depth - 1), b = Integer(depth - 1);
        return Other("(" + a.Sql + " " + op + " " + b.Sql + ")",
                     [a = a.Eval, b = b.Eval, op](const TRow& r) {
                       const TModelValue x = a(r), y = b(r);
                       if (x.IsNull() || y.IsNull()) return TModelValue{};
                       if (op == '+') return TModelValue::OfInt(x.Int + y.Int);
                       if (op == '*') return TModelValue::OfInt(x.Int * y.Int);
                       if (y.Int == 0) throw TModelError{30128};
                       return TModelValue::OfInt(x.Int / y.Int);
                     });
      }
      case 5: {
        TExpr a = Integer(depth - 1), b = Integer(depth - 1);
        return Other("(" + a.Sql + " - " + b.Sql + ")", [a = a.Eval, b = b.Eval](const TRow& r) {
          const TModelValue x = a(r);
          const TModelValue y = b(r);
          if (x.IsNull() || y.IsNull()) return TModelValue{};
          return TModelValue::OfInt(x.Int - y.Int);
        });
      }
      case 6: {
        TExpr a = Integer(depth - 1);
        return Other("ABS(" + a.Sql + ")", [a = a.Eval](const TRow& r) {
          const TModelValue x = a(r);
          return x.IsNull() ? x : TModelValue::OfInt(x.Int < 0 ? -x.Int : x.Int);
        });
      }
      case 7: {
        TExpr a = Text(depth - 1);
        return Other("LENGTH(" + a.Sql + ")", [a = a.Eval](const TRow& r) {
          return TModelValue::OfInt(static_cast<int64_t>(a(r).Str.size()));
        });
      }
      default: {
        TExpr a = Integer(depth - 1), b = Integer(depth - 1);
        return Other("COALESCE(" + a.Sql + ", " + b.Sql + ")",
                     [a = a.Eval, b = b.Eval](const TRow& r) {
                       const TModelValue x = a(r);
                       return x.IsNull() ? b(r) : x;
                     });
      }
    }
  }

  TExpr Real(int32_t depth) {
    switch (depth <= 0 ? Below(2) : Below(4)) {
      case 0: return Column("F", [](const TRow& r) {
          return r.F ? TModelValue::OfReal(*r.F) : TModelValue{};
        });
      case 1: {
        const double v = Below(9) / 2.0 - 2;
        std::string sql = std::to_string(v);
        sql = sql.substr(0, sql.find('.') + 2);
        return Constant(sql, TModelValue::OfReal(v));
      }
      case 2: {
        TExpr a = Real(depth - 1), b = Integer(depth - 1);
        return Other("(" + a.Sql + " + " + b.Sql + ")", [a = a.Eval, b = b.Eval](const TRow& r) {
          const TModelValue x = a(r);
          const TModelValue y = b(r);
          if (x.IsNull() || y.IsNull()) return TModelValue{};
          return TModelValue::OfReal(x.Number() + y.Number());
        });
      }
      default: {
        TExpr a = Real(depth - 1), b = Real(depth - 1);
        return Other("(" + a.Sql + " / " + b.Sql + ")", [a = a.Eval, b = b.Eval](const TRow& r) {
          const TModelValue x = a(r);
          const TModelValue y = b(r);
          if (x.IsNull() || y.IsNull()) return TModelValue{};
          if (y.Number() == 0) throw TModelError{30128};
          return TModelValue::OfReal(x.Number() / y.Number());
        });
      }
    }
  }

  TExpr Text(int32_t depth) {
    switch (depth <= 0 ? Below(2) : Below(6)) {
      case 0: return Column("S", [](const TRow& r) {
          return r.S ? TModelValue::OfText(*r.S) : TModelValue{};
        });
      case 1: {
        const std::string v = Word();
        return Constant("'" + v + "'", TModelValue::OfText(v));
      }
      case 2: {
        TExpr a = Text(depth - 1), b = Text(depth - 1);
        return Other(a.Sql + " || " + b.Sql, [a = a.Eval, b = b.Eval](const TRow& r) {
          const TModelValue x = a(r);
          const TModelValue y = b(r);
          return TModelValue::OfText(x.Str + y.Str);
        });
      }
      case 3: {
        const bool upper = Below(2) == 0;
        TExpr a = Text(depth - 1);
        return Other(std::string(upper ? "UPPER(" : "LOWER(") + a.Sql + ")",
                     [a = a.Eval, upper](const TRow& r) {
                       TModelValue x = a(r);
                       for (char& c : x.Str)
                         c = static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
                       return x;
                     });
      }
      case 4: {
        const int32_t start = Below(4), length = Below(4);
        TExpr a = Text(depth - 1);
        return Other("SUBSTRING(" + a.Sql + ", " + std::to_string(start) + ", " +
                         std::to_string(length) + ")",
                     [a = a.Eval, start, length](const TRow& r) {
                       const TModelValue x = a(r);
                       if (x.IsNull()) return x;
                       const size_t from = static_cast<size_t>(std::max(start, 1) - 1);
                       if (from >= x.Str.size() || length < 1) return TModelValue{};
                       return TModelValue::OfText(x.Str.substr(from, static_cast<size_t>(length)));
                     });
      }
      default: {
        TExpr a = Text(depth - 1);
        return Other("TRIM(' ' || " + a.Sql + ")", [a = a.Eval](const TRow& r) {
          const TModelValue x = a(r);
          return x;
        });
      }
    }
  }

  TExpr Condition(int32_t depth) {
    switch (depth <= 0 ? 2 + Below(6) : Below(10)) {
      case 0:
      case 1: {
        const bool isAnd = Below(2) == 0;
        TExpr a = Condition(depth - 1), b = Condition(depth - 1);
        TExpr result = Other("(" + a.Sql + (isAnd ? " AND " : " OR ") + b.Sql + ")",
                             [a = a.Eval, b = b.Eval, isAnd](const TRow& r) {
                               const TModelValue x = a(r);
                               if (!x.IsNull() && x.Bool != isAnd) return x;
                               const TModelValue y = b(r);
                               if (!y.IsNull() && y.Bool != isAnd) return y;
                               if (x.IsNull() || y.IsNull()) return TModelValue{};
                               return TModelValue::OfBool(isAnd);
                             });
        if (isAnd) result.AndOperands = std::make_shared<std::vector<TExpr>>(
                       std::vector<TExpr>{std::move(a), std::move(b)});
        return result;
      }
      case 2: {
        TExpr a = Condition(depth - 1);
        return Other("NOT (" + a.Sql + ")", [a = a.Eval](const TRow& r) {
          const TModelValue x = a(r);
          return x.IsNull() ? x : TModelValue::OfBool(!x.Bool);
        });
      }
      case 3:
        return Column("B", [](const TRow& r) {
          return r.B ? TModelValue::OfBool(*r.B) : TModelValue{};
        });
      case 4: {
        const int32_t kind = Below(3);
        TExpr a = kind == 0 ? Integer(depth) : kind == 1 ? Real(depth) : Text(depth);
        const bool negated = Below(2) == 0;
        return Other(a.Sql + (negated ? " IS NOT NULL" : " IS NULL"),
                     [a = a.Eval, negated](const TRow& r) {
                       return TModelValue::OfBool(a(r).IsNull() != negated);
                     });
      }
      case 5: {
        TExpr a = Integer(depth), low = Integer(0), high = Integer(0);
        return Other(a.Sql + " BETWEEN " + low.Sql + " AND " + high.Sql,
                     [a = a.Eval, low = low.Eval, high = high.Eval](const TRow& r) {
                       const TModelValue x = a(r), l = low(r), h = high(r);
                       if (x.IsNull() || l.IsNull() || h.IsNull()) return TModelValue{};
                       return TModelValue::OfBool(*CompareModel(x, l, true) >= 0 &&
                                                  *CompareModel(x, h, true) <= 0);
                     });
      }
      case 6: {
        TExpr a = Integer(depth);
        std::vector<TEval> items;
        std::string sql = a.Sql + " IN (";
        const int32_t count = 1 + Below(3);
        for (int32_t i = 0; i < count; ++i) {
          TExpr item = Below(4) == 0 ? Constant("NULL", TModelValue{}) : Integer(0);
          sql += (i ? ", " : "") + item.Sql;
          items.push_back(item.Eval);
        }
        return Other(sql + ")", [a = a.Eval, items](const TRow& r) {
          const TModelValue x = a(r);
          if (x.IsNull()) return x;
          for (const auto& item : items)
            if (CompareModel(x, item(r), true) == 0) return TModelValue::OfBool(true);
          return TModelValue::OfBool(false);
        });
      }
      case 7: {
        TExpr a = Text(depth);
        static const char* patterns[] = {"a%", "%b%", "_a%", "%", "ab", "b_"};
        const std::string pattern = patterns[Below(6)];
        const bool negated = Below(2) == 0;
        return Other(a.Sql + (negated ? " NOT LIKE '" : " LIKE '") + pattern + "'",
                     [a = a.Eval, pattern, negated](const TRow& r) {
                       const TModelValue x = a(r);
                       const bool prefix = pattern.size() >= 2 && pattern.back() == '%' &&
                                           pattern.find('%') == pattern.size() - 1 &&
                                           pattern.find('_') == std::string::npos;
                       bool matched;
                       if (prefix) {
                         // A prefix comparison, two-valued: NULL ranks below the prefix.
                         const std::string stem = pattern.substr(0, pattern.size() - 1);
                         matched = !x.IsNull() &&
                                   CompareText(x.Str.substr(0, stem.size()), stem) == 0;
                       } else {
                         matched = MatchLike(x.Str, pattern);
                       }
                       return TModelValue::OfBool(matched != negated);
                     });
      }
      default:
        return Comparison(depth);
    }
  }

  TExpr Comparison(int32_t depth) {
    const int32_t kind = Below(3);
    const auto operand = [&] {
      if (Below(8) == 0) return Constant("NULL", TModelValue{});
      return kind == 0 ? Integer(depth) : kind == 1 ? Real(depth) : Text(depth);
    };
    TExpr a = operand(), b = operand();
    static const char* texts[] = {"=", "<>", "<", ">", "<=", ">="};
    const int32_t op = Below(6);
    // What the grammar sees: a column beside a text or NULL constant, or a text constant beside
    // anything that is no constant, compares two-valued.
    const auto columnAndConstant = [](const TExpr& x, const TExpr& y) {
      return x.IsColumn && y.IsConstant &&
             (y.Constant.IsNull() || y.Constant.Kind == TModelValue::Text);
    };
    const auto textAndNull = [](const TExpr& x, const TExpr& y) {
      const bool xText = x.IsConstant && x.Constant.Kind == TModelValue::Text;
      const bool yNull = !y.IsConstant || y.Constant.IsNull();
      return xText && yNull;
    };
    const bool twoValued = columnAndConstant(a, b) || columnAndConstant(b, a) ||
                           textAndNull(a, b) || textAndNull(b, a);
    // A column compared with a NULL text constant would become IS NULL; no typed NULL is made.
    return Other(a.Sql + " " + texts[op] + " " + b.Sql,
                 [a = a.Eval, b = b.Eval, op, twoValued](const TRow& r) {
                   const TModelValue x = a(r);
                   const TModelValue y = b(r);
                   const std::optional<int> c = CompareModel(x, y, !twoValued);
                   if (!c) return TModelValue::OfBool(false);
                   const bool results[] = {*c == 0, *c != 0, *c < 0, *c > 0, *c <= 0, *c >= 0};
                   return TModelValue::OfBool(results[op]);
                 });
  }

  TRow Row() {
    TRow row;
    const auto present = [&] { return Below(10) >= 3; };
    if (present()) row.I = Below(11) - 5;
    if (present()) row.J = Below(11) - 5;
    if (present()) row.F = Below(9) / 2.0 - 2;
    if (present()) row.S = Word();
    if (present()) row.B = Below(2) == 0;
    return row;
  }

private:
  static TModelValue Int(const std::optional<int32_t>& v) {
    return v ? TModelValue::OfInt(*v) : TModelValue{};
  }
  std::string Word() {
    static const char* letters[] = {"a", "b", "A", "B"};
    std::string word;
    const int32_t length = 1 + Below(3);
    for (int32_t i = 0; i < length; ++i) word += letters[Below(Below(3) == 0 ? 4 : 2)];
    return word;
  }
  static TExpr Column(const char* name, TEval eval) {
    return TExpr{name, std::move(eval), true, false, {}, nullptr};
  }
  static TExpr Constant(std::string sql, TModelValue value) {
    return TExpr{std::move(sql), [value](const TRow&) { return value; }, false, true, value,
                 nullptr};
  }
  static TExpr Other(std::string sql, TEval eval) {
    return TExpr{std::move(sql), std::move(eval), false, false, {}, nullptr};
  }

  std::mt19937 FRandom;
};

std::string ModelText(const TModelValue& v) {
  switch (v.Kind) {
    case TModelValue::Null: return "NULL";
    case TModelValue::Integer: return std::to_string(v.Int);
    case TModelValue::Real: return std::to_string(v.Real_);
    case TModelValue::Text: return "'" + v.Str + "'";
    case TModelValue::Logical: return v.Bool ? "TRUE" : "FALSE";
  }
  return "";
}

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
  TGenerator generator(seed);
  const int iterations = Iterations();
  for (int i = 0; i < iterations; ++i) {
    const int32_t shape = generator.Below(4);
    TExpr expr = shape == 0   ? generator.Integer(3)
                 : shape == 1 ? generator.Text(2)
                 : shape == 2 ? generator.Real(2)
                              : generator.Condition(3);
    const bool condition = shape == 3;
    const TEval model = condition ? RootCondition(expr) : expr.Eval;
    std::unique_ptr<TOrvExpression> expression;
    try {
      expression = condition ? testing::ParseCondition(expr.Sql) : testing::ParseValue(expr.Sql);
      expression->AssignFieldDefs(table.Fields());
    } catch (const EOrvException& e) {
      FAIL() << expr.Sql << " does not parse: " << e.Message << " (seed " << seed << ", case "
             << i << ")";
    }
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
      try {
        expected = ModelText(model(row));
      } catch (const TModelError& e) {
        expected = "E" + std::to_string(e.Code);
      }
      std::string actual;
      try {
        expression->AssignCursorBuffer(record.data(), false);
        actual = EngineText(*expression->GetValue(true));
      } catch (const EOrvException& e) {
        actual = "E" + std::to_string(e.NativeError);
      }
      const auto text = [](const auto& v) {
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
