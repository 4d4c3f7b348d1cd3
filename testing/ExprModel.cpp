/*
 * Generates random SQL expressions and, beside each text, a closure that computes the value or
 * error expected for a given row. The generator's methods draw subexpressions recursively, join
 * their SQL and capture their evaluators, so text and model have the same structure. Row supplies
 * the data, and RootCondition wraps a finished condition to evaluate its top-level ANDs in
 * flattened order. All draws share one random source, so adding, dropping or reordering a draw
 * changes everything generated after it for the same seed.
 */
#include "testing/ExprModel.h"

#include <algorithm>
#include <cctype>

namespace orv::testing {
namespace {

// The first FALSE ends the evaluation, so an error in a later operand is not met. NULL only sets a
// flag and the loop goes on: NULL, FALSE gives FALSE, while NULL, TRUE gives NULL.
TModelValue EvaluateAnd(const std::vector<const TExpr*>& operands, const TRow& row) {
  bool unknown = false;
  for (const TExpr* operand : operands) {
    const TModelValue x = operand->Eval(row);
    if (x.IsNull()) unknown = true;
    else if (!x.Bool) return x;
  }
  return unknown ? TModelValue{} : TModelValue::OfBool(true);
}


}  // namespace

// Replaces each AND node in the list by its two operands, appended at the end. For ((a AND b) AND
// c) the list goes from (a AND b), c to c, a, b, so an error in c is met before one in a. ANDs
// below an OR or NOT are not reached and keep their written order.
TEval RootCondition(const TExpr& expr) {
  if (!expr.AndOperands) return expr.Eval;
  std::vector<const TExpr*> operands = {&(*expr.AndOperands)[0], &(*expr.AndOperands)[1]};
  for (size_t i = 0; i < operands.size();) {
    if (!operands[i]->AndOperands) {
      ++i;
      continue;
    }
    const auto inner = operands[i]->AndOperands;
    // The next operand moves into position i, so i must not advance here.
    operands.erase(operands.begin() + static_cast<std::ptrdiff_t>(i));
    operands.push_back(&(*inner)[0]);
    operands.push_back(&(*inner)[1]);
  }
  // The operands are raw pointers into vectors owned by the expression tree; keep holds the
  // topmost vector, and through it the nested ones, for as long as the closure lives.
  return [operands, keep = expr.AndOperands](const TRow& row) {
    return EvaluateAnd(operands, row);
  };
}

// Length counts before case: "AB" sorts before "abc" because it is shorter, and only "ab" against
// "aB" gets as far as the case rule. The result is 0 only for identical strings, so it also serves
// as an exact equality test.
int CompareText(const std::string& a, const std::string& b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const char x = static_cast<char>(std::tolower(a[i]));
    const char y = static_cast<char>(std::tolower(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  // Both strings now have equal length and equal folded letters, so the first difference can only
  // be one of case.
  for (size_t i = 0; i < n; ++i)
    if (a[i] != b[i]) return std::islower(static_cast<unsigned char>(a[i])) ? -1 : 1;
  return 0;
}

// The kind of a selects the branch, so beyond NULL both sides must be of the same family: text,
// logical or numeric. Two-valued, NULL equals NULL and ranks below everything else.
std::optional<int> CompareModel(const TModelValue& a, const TModelValue& b, bool threeValued,
                                bool caseInsensitive) {
  if (a.IsNull() || b.IsNull()) {
    if (threeValued) return std::nullopt;
    if (a.IsNull() && b.IsNull()) return 0;
    return a.IsNull() ? -1 : 1;
  }
  if (a.Kind == TModelValue::Text) {
    if (caseInsensitive) {
      // With both copies in lower case the case rule of CompareText finds no difference, so 'Ab'
      // and 'aB' compare equal.
      std::string x = a.Str, y = b.Str;
      for (char& c : x) c = static_cast<char>(std::tolower(c));
      for (char& c : y) c = static_cast<char>(std::tolower(c));
      return CompareText(x, y);
    }
    return CompareText(a.Str, b.Str);
  }
  if (a.Kind == TModelValue::Logical) return a.Bool == b.Bool ? 0 : (a.Bool ? 1 : -1);
  // Two integers are compared as such, since a double cannot hold every 64-bit value; a mixed pair
  // is compared as doubles.
  if (a.Kind == TModelValue::Integer && b.Kind == TModelValue::Integer)
    return a.Int == b.Int ? 0 : (a.Int < b.Int ? -1 : 1);
  const double x = a.Number(), y = b.Number();
  return x == y ? 0 : (x < y ? -1 : 1);
}

// Matches case-sensitively, one pattern character per call. A % tries every remaining suffix, the
// empty one included: "ab" against "%b%" fails at "ab", then succeeds at "b", where the last %
// takes the empty rest.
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

// Depth 0 or below draws only the first three cases, the leaves, which ends the recursion.
// Arithmetic with +, * and / has two of the nine cases and is drawn twice as often as each other
// form.
TExpr TExprGenerator::Integer(int32_t depth) {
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
      // Separate declarators are initialized in order, which keeps the draws reproducible; as
      // arguments of one call they could be evaluated in either order.
      TExpr a = Integer(depth - 1), b = Integer(depth - 1);
      return Other("(" + a.Sql + " " + op + " " + b.Sql + ")",
                   [a = a.Eval, b = b.Eval, op](const TRow& r) {
                     const TModelValue x = a(r), y = b(r);
                     // NULL is tested before the zero divisor, so NULL / 0 is NULL and only a
                     // non-NULL dividend raises the error.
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
        // A NULL text has an empty Str, so its length is 0 and not NULL.
        return TModelValue::OfInt(static_cast<int64_t>(a(r).Str.size()));
      });
    }
    default: {
      TExpr a = Integer(depth - 1), b = Integer(depth - 1);
      return Other("COALESCE(" + a.Sql + ", " + b.Sql + ")",
                   [a = a.Eval, b = b.Eval](const TRow& r) {
                     const TModelValue x = a(r);
                     // The second operand is evaluated only when the first is NULL, so an error in
                     // it stays unseen otherwise.
                     return x.IsNull() ? b(r) : x;
                   });
    }
  }
}

TExpr TExprGenerator::Real(int32_t depth) {
  switch (depth <= 0 ? Below(2) : Below(4)) {
    case 0: return Column("F", [](const TRow& r) {
        return r.F ? TModelValue::OfReal(*r.F) : TModelValue{};
      });
    case 1: {
      // Gives -2 to 2 in steps of one half, which a single decimal writes exactly: 1.5 prints as
      // 1.500000 and is cut to 1.5.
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
        // A zero divisor is an error for reals too, not an infinity; the constants and the column
        // F can both supply one.
        if (y.Number() == 0) throw TModelError{30128};
        return TModelValue::OfReal(x.Number() / y.Number());
      });
    }
  }
}

TExpr TExprGenerator::Text(int32_t depth) {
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
      // NULL counts as empty text: NULL || 'a' is 'a', and two NULLs give an empty text, which
      // OfText turns back into NULL. The SQL needs no parentheses, as grouping does not change a
      // concatenation.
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
                     // Start 0 counts as 1 and does not shorten the result. 'abA' from 2 for 3
                     // gives 'bA'; a start past the end or a length of 0 gives NULL.
                     const size_t from = static_cast<size_t>(std::max(start, 1) - 1);
                     if (from >= x.Str.size() || length < 1) return TModelValue{};
                     return TModelValue::OfText(x.Str.substr(from, static_cast<size_t>(length)));
                   });
    }
    default: {
      TExpr a = Text(depth - 1);
      // Words contain no blanks, so TRIM removes just the added one and the operand's value is
      // expected back. For a NULL operand only the blank is left, and trimming it gives an empty
      // text, which is NULL.
      return Other("TRIM(' ' || " + a.Sql + ")", [a = a.Eval](const TRow& r) {
        const TModelValue x = a(r);
        return x;
      });
    }
  }
}

TExpr TExprGenerator::Condition(int32_t depth) {
  // At depth 0 or below the draw is 2 to 7, without AND, OR and comparisons. NOT stays among them,
  // so a chain of NOTs ends by chance and not by depth.
  switch (depth <= 0 ? 2 + Below(6) : Below(10)) {
    case 0:
    case 1: {
      const bool isAnd = Below(2) == 0;
      TExpr a = Condition(depth - 1), b = Condition(depth - 1);
      TExpr result = Other("(" + a.Sql + (isAnd ? " AND " : " OR ") + b.Sql + ")",
                           [a = a.Eval, b = b.Eval, isAnd](const TRow& r) {
                             const TModelValue x = a(r);
                             // FALSE decides an AND and TRUE decides an OR, and then the second
                             // operand is not evaluated. NULL decides nothing: NULL AND FALSE is
                             // still FALSE, NULL AND TRUE is NULL.
                             if (!x.IsNull() && x.Bool != isAnd) return x;
                             const TModelValue y = b(r);
                             if (!y.IsNull() && y.Bool != isAnd) return y;
                             if (x.IsNull() || y.IsNull()) return TModelValue{};
                             return TModelValue::OfBool(isAnd);
                           });
      // The moves must come after Other has read the SQL and copied the evaluators. Only AND
      // records its operands, because RootCondition takes apart nothing else.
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
                     // One NULL makes the result NULL even where the other bound would decide: 5
                     // BETWEEN NULL AND 3 is NULL, not FALSE. It also ensures that the comparisons
                     // below hold a value to dereference.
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
                     // Of the patterns above only a% qualifies; the others have a wildcard before
                     // the end or no text before the %.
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
                       // NULL is matched as empty text, so NULL LIKE '%' is TRUE and NULL LIKE
                       // '%b%' is FALSE; NOT LIKE inverts both.
                       matched = MatchLike(x.Str, pattern);
                     }
                     return TModelValue::OfBool(matched != negated);
                   });
    }
    default:
      return Comparison(depth);
  }
}

TExpr TExprGenerator::Comparison(int32_t depth) {
  // Drawn once for both operands, so that they have the same type unless one is the NULL constant.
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
  // With S NULL, S < 'ab' is two-valued and TRUE, since NULL ranks lowest. With I NULL, I < 3 is
  // three-valued and ends as FALSE.
  const bool twoValued = columnAndConstant(a, b) || columnAndConstant(b, a) ||
                         textAndNull(a, b) || textAndNull(b, a);
  // A column compared with a NULL text constant would become IS NULL; no typed NULL is made.
  return Other(a.Sql + " " + texts[op] + " " + b.Sql,
               [a = a.Eval, b = b.Eval, op, twoValued](const TRow& r) {
                 const TModelValue x = a(r);
                 const TModelValue y = b(r);
                 const std::optional<int> c = CompareModel(x, y, !twoValued);
                 // An unknown comparison yields FALSE and not NULL, so a NOT around it gives TRUE.
                 if (!c) return TModelValue::OfBool(false);
                 // The order must match that of texts, as op indexes both.
                 const bool results[] = {*c == 0, *c != 0, *c < 0, *c > 0, *c <= 0, *c >= 0};
                 return TModelValue::OfBool(results[op]);
               });
}

// Each column is NULL in about three rows of ten. The small ranges, which include 0, make equal
// values and zero divisors frequent.
TRow TExprGenerator::Row() {
  TRow row;
  const auto present = [&] { return Below(10) >= 3; };
  if (present()) row.I = Below(11) - 5;
  if (present()) row.J = Below(11) - 5;
  if (present()) row.F = Below(9) / 2.0 - 2;
  if (present()) row.S = Word();
  if (present()) row.B = Below(2) == 0;
  return row;
}

TModelValue TExprGenerator::Int(const std::optional<int32_t>& v) {
  return v ? TModelValue::OfInt(*v) : TModelValue{};
}

std::string TExprGenerator::Word() {
  static const char* letters[] = {"a", "b", "A", "B"};
  std::string word;
  const int32_t length = 1 + Below(3);
  // About one letter in six is upper case: a third of the draws use all four letters, the rest
  // only a and b. A word has at least one letter, so a text constant is never NULL.
  for (int32_t i = 0; i < length; ++i) word += letters[Below(Below(3) == 0 ? 4 : 2)];
  return word;
}

TExpr TExprGenerator::Column(const char* name, TEval eval) {
  return TExpr{name, std::move(eval), true, false, {}, nullptr};
}

TExpr TExprGenerator::Constant(std::string sql, TModelValue value) {
  return TExpr{std::move(sql), [value](const TRow&) { return value; }, false, true, value,
               nullptr};
}

// Neither flag is set, so Comparison treats the result as no constant, even when all its parts are
// constants.
TExpr TExprGenerator::Other(std::string sql, TEval eval) {
  return TExpr{std::move(sql), std::move(eval), false, false, {}, nullptr};
}

}  // namespace orv::testing
