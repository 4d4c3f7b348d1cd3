// A model of the expression language for differential tests: random expressions over the
// columns I and J (INTEGER), F (DOUBLE), S (VARCHAR) and B (BOOLEAN), written as SQL together with
// an evaluator built from the language's rules (NULL in the connectives, the two- or three-valued
// choice of each comparison, NULL in IN, BETWEEN and LIKE, integer arithmetic and its errors).
// The expression differential test and the query differential tests draw their conditions here.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace orv::testing {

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

// The model of a whole condition: an AND root evaluates its operands in the flattened order.
TEval RootCondition(const TExpr& expr);
// The locale's order of ASCII letters: case ignored first, then lower case before upper case.
int CompareText(const std::string& a, const std::string& b);
// -1, 0, 1, or nullopt when a side is NULL (three-valued) or ranked (two-valued: NULL lowest).
std::optional<int> CompareModel(const TModelValue& a, const TModelValue& b, bool threeValued,
                                bool caseInsensitive = false);
bool MatchLike(const std::string& text, const std::string& pattern);
// NULL, the number, 'text', TRUE or FALSE.
std::string ModelText(const TModelValue& v);

// Draws expressions and rows from a seeded source; depth bounds the nesting.
class TExprGenerator {
public:
  explicit TExprGenerator(uint32_t seed) : FRandom(seed) {}

  int32_t Below(int32_t n) { return static_cast<int32_t>(FRandom() % static_cast<uint32_t>(n)); }

  TExpr Integer(int32_t depth);
  TExpr Real(int32_t depth);
  TExpr Text(int32_t depth);
  TExpr Condition(int32_t depth);
  TExpr Comparison(int32_t depth);
  TRow Row();

private:
  static TModelValue Int(const std::optional<int32_t>& v);
  std::string Word();
  static TExpr Column(const char* name, TEval eval);
  static TExpr Constant(std::string sql, TModelValue value);
  static TExpr Other(std::string sql, TEval eval);

  std::mt19937 FRandom;
};

}  // namespace orv::testing
