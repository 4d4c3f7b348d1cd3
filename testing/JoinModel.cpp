/*
 * Builds small random tables and random SELECT statements over them, together with the rows each
 * statement should return. The expected rows come from a plain in-memory model: nested loops over
 * pointers to the fixture's rows, with conditions and aggregates that carry their SQL text and the
 * matching C++ function side by side. RandomJoinQuery picks one of four builders, and each builder
 * writes the SQL and computes the rows from the same random choices. Results are rendered as text
 * and sorted, so the engine's rows must be brought into that form before comparing. A draw added
 * or moved changes what a given seed produces from there on.
 */
#include "testing/JoinModel.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <utility>

namespace orv::testing {

namespace {

// A value of the model: NULL, a number or a text.
struct TVal {
  // True by default, so that a default-constructed TVal is NULL; Get and Fold rely on it.
  bool Null = true;
  // Tells which of Num and Str counts; the other is ignored by comparing and rendering.
  bool Text = false;
  double Num = 0;
  std::string Str;

  static TVal Number(double value) { return TVal{false, false, value, {}}; }
  // NULL equals NULL here, as grouping and removing duplicates need. Conditions must go through
  // CompareHolds, which turns NULL away first.
  bool operator==(const TVal& other) const {
    if (Null || other.Null) return Null == other.Null;
    return Text == other.Text && (Text ? Str == other.Str : Num == other.Num);
  }
  // A strict order over mixed values, which the map in GroupQuery needs for its keys: NULL comes
  // first, then numbers, then texts.
  bool operator<(const TVal& other) const {
    if (Null != other.Null) return Null;
    if (Text != other.Text) return !Text;
    return Text ? Str < other.Str : Num < other.Num;
  }
};

// Whole numbers lose their fraction, so an INTEGER 2 and a DOUBLE 2.0 both give "2". Others get a
// decimal comma: 1.5 becomes "1,5".
std::string Render(const TVal& value) {
  if (value.Null) return "NULL";
  if (value.Text) return value.Str;
  if (value.Num == std::floor(value.Num)) return std::to_string(static_cast<int64_t>(value.Num));
  char text[32];
  std::snprintf(text, sizeof text, "%g", value.Num);
  std::string result = text;
  std::replace(result.begin(), result.end(), '.', ',');
  return result;
}

using TValues = std::vector<TVal>;

// For example 101, NULL and 1.5 give "101|NULL|1,5".
std::string RenderRow(const TValues& row) {
  std::string text;
  for (size_t i = 0; i < row.size(); ++i) {
    if (i > 0) text += '|';
    text += Render(row[i]);
  }
  return text;
}

const char* const kAlias[3] = {"A", "B", "C"};

// One row of a join: a row of each table, nil where the table is padded or not joined.
using TCombined = std::array<const TJoinRow*, 3>;

// A padded table yields NULL for whichever column is asked, the ID included. Any letter besides I,
// K and F reads S.
TVal Get(const TCombined& row, int table, char column) {
  const TJoinRow* source = row[static_cast<size_t>(table)];
  if (!source) return {};
  switch (column) {
    case 'I':
      return TVal::Number(source->ID);
    case 'K':
      return source->K ? TVal::Number(*source->K) : TVal{};
    case 'F':
      return source->F ? TVal::Number(*source->F) : TVal{};
    default:
      return source->S ? TVal{false, true, 0, *source->S} : TVal{};
  }
}

std::string ColumnSql(int table, char column) {
  const char* name = column == 'I' ? "ID" : column == 'K' ? "K" : column == 'F' ? "F" : "S";
  return std::string(kAlias[table]) + "." + name;
}

// Sql and Holds must say the same thing, or the expected rows are wrong. Holds returns false for
// SQL's unknown as well as for false. That is enough under AND and OR, but a negation built on
// Holds would turn unknown into true.
struct TCond {
  std::string Sql;
  std::function<bool(const TCombined&)> Holds;
};

// A comparison in a WHERE or ON clause: NULL on either side makes it fail, even NULL = NULL. It
// knows four operators, and any other text is treated as "<=".
bool CompareHolds(const TVal& a, const std::string& op, const TVal& b) {
  if (a.Null || b.Null) return false;
  if (op == "=") return a == b;
  if (op == "<") return a < b;
  if (op == ">") return b < a;
  return !(b < a);  // "<="
}

TCond Compare(int t1, char c1, const std::string& op, int t2, char c2) {
  return {ColumnSql(t1, c1) + " " + op + " " + ColumnSql(t2, c2),
          [=](const TCombined& row) { return CompareHolds(Get(row, t1, c1), op, Get(row, t2, c2)); }};
}

// The constant is written with a decimal point, as in "B.F <= 1.5", unlike the comma that Render
// puts into results.
TCond CompareWith(int table, char column, const std::string& op, double constant) {
  char text[32];
  std::snprintf(text, sizeof text, "%g", constant);
  return {ColumnSql(table, column) + " " + op + " " + text, [=](const TCombined& row) {
            return CompareHolds(Get(row, table, column), op, TVal::Number(constant));
          }};
}

// Testing the ID works because RandomJoinFixture gives each row one, so a NULL ID can only come
// from padding.
TCond IsPadded(int table) {
  return {ColumnSql(table, 'I') + " IS NULL",
          [=](const TCombined& row) { return row[static_cast<size_t>(table)] == nullptr; }};
}

// Needs no parentheses of its own, because Or brings them along: joining an Or with a comparison
// gives "(x OR y) AND z".
TCond And(TCond a, TCond b) {
  return {a.Sql + " AND " + b.Sql,
          [a, b](const TCombined& row) { return a.Holds(row) && b.Holds(row); }};
}

TCond Or(TCond a, TCond b) {
  return {"(" + a.Sql + " OR " + b.Sql + ")",
          [a, b](const TCombined& row) { return a.Holds(row) || b.Holds(row); }};
}

// The values index kKindSql, so both lists must keep the same order. kCross stays last: a draw
// modulo 4 leaves it out where an ON clause follows.
enum TKind { kInner, kLeft, kRight, kFull, kCross };
const char* const kKindSql[] = {" JOIN ", " LEFT JOIN ", " RIGHT OUTER JOIN ", " FULL JOIN ",
                                " CROSS JOIN "};

// The combined rows point into table, which must therefore outlive them and not grow meanwhile.
std::vector<TCombined> Scan(const std::vector<TJoinRow>& table, int index) {
  std::vector<TCombined> rows;
  for (const TJoinRow& row : table) {
    TCombined combined{};
    combined[static_cast<size_t>(index)] = &row;
    rows.push_back(combined);
  }
  return rows;
}

// The two sides fill different slots, so nothing is lost: a row of A merged with a row of B has
// both set and C still null.
TCombined Merge(const TCombined& a, const TCombined& b) {
  TCombined both = a;
  for (size_t i = 0; i < both.size(); ++i) {
    if (b[i]) both[i] = b[i];
  }
  return both;
}

// Tries each left row against each right row; a null on accepts all pairs. Rows without a partner
// are kept with the other side null when the kind asks for it. For a FULL join on K with left {1,
// 2} and right {2, 3}, the result is 1 with padding, the pair 2-2, and 3 with padding.
std::vector<TCombined> Join(const std::vector<TCombined>& left,
                            const std::vector<TCombined>& right, TKind kind, const TCond* on) {
  std::vector<TCombined> rows;
  // A right row may find its partner at any left row, so whether it needs padding is known only
  // after the whole outer loop.
  std::vector<bool> rightMatched(right.size(), false);
  for (const TCombined& l : left) {
    bool matched = false;
    for (size_t r = 0; r < right.size(); ++r) {
      const TCombined pair = Merge(l, right[r]);
      if (on && !on->Holds(pair)) continue;
      rows.push_back(pair);
      matched = true;
      rightMatched[r] = true;
    }
    if (!matched && (kind == kLeft || kind == kFull)) rows.push_back(l);
  }
  for (size_t r = 0; r < right.size(); ++r) {
    if (!rightMatched[r] && (kind == kRight || kind == kFull)) rows.push_back(right[r]);
  }
  return rows;
}

std::vector<TCombined> Where(const std::vector<TCombined>& rows, const TCond* condition) {
  if (!condition) return rows;
  std::vector<TCombined> kept;
  for (const TCombined& row : rows) {
    if (condition->Holds(row)) kept.push_back(row);
  }
  return kept;
}

// choices must not be empty, since its size is the divisor. The result refers into choices, so
// that vector has to outlive it.
template <typename T>
const T& Pick(std::mt19937& random, const std::vector<T>& choices) {
  return choices[random() % choices.size()];
}

// Uses up one draw on each call. With percent 30, remainders 0 to 29 give true and 30 to 99 false.
bool Chance(std::mt19937& random, int percent) {
  return static_cast<int>(random() % 100) < percent;
}

// The ON condition of A and B: keys of one or two columns (an INTEGER with a DOUBLE, texts),
// conditions beside them, OR, or no equality at all.
TCond RandomOn(std::mt19937& random) {
  // Shape 4 is shape 0 with its operands swapped, and shape 5 has no equality for a key. In half
  // of the cases a further condition is added below.
  const int shape = static_cast<int>(random() % 7);
  TCond on = shape == 0   ? Compare(0, 'K', "=", 1, 'K')
             : shape == 1 ? Compare(0, 'K', "=", 1, 'F')
             : shape == 2 ? Compare(0, 'S', "=", 1, 'S')
             : shape == 3 ? And(Compare(0, 'K', "=", 1, 'K'), Compare(0, 'S', "=", 1, 'S'))
             : shape == 4 ? Compare(1, 'K', "=", 0, 'K')
             : shape == 5 ? Compare(0, 'K', "<", 1, 'K')
                          : Or(Compare(0, 'K', "=", 1, 'K'), Compare(0, 'S', "=", 1, 'S'));
  if (Chance(random, 50)) {
    const int extra = static_cast<int>(random() % 3);
    on = And(on, extra == 0   ? CompareWith(0, 'F', ">", 1)
                 : extra == 1 ? CompareWith(1, 'F', "<=", 1.5)
                              : Compare(0, 'S', "=", 1, 'S'));
  }
  return on;
}

// None of the generated queries has an ORDER BY, so the order of rows means nothing and is removed
// by sorting.
std::vector<std::string> Sorted(std::vector<std::string> rows) {
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::string From(const std::string (&names)[3], int table) {
  return names[table] + " " + kAlias[table];
}

// Writes the FROM clause and runs the same joins through Join, then applies WHERE, the select list
// and DISTINCT in that order.
TJoinQuery JoinQuery(std::mt19937& random, const TJoinFixture& fixture,
                     const std::string (&names)[3]) {
  const auto a = Scan(fixture.Tables[0], 0);
  const auto b = Scan(fixture.Tables[1], 1);
  const auto c = Scan(fixture.Tables[2], 2);
  std::string sql;
  std::vector<TCombined> rows;
  bool withC = false;
  std::optional<TCond> where;
  // Of ten values, 0 gives a FROM list, 1 and 2 give three tables, and 3 to 9 give a join of two.
  const int shape = static_cast<int>(random() % 10);
  if (shape == 0) {
    // A FROM list keyed by WHERE's equality.
    where = Compare(0, 'K', "=", 1, 'K');
    if (Chance(random, 50)) where = And(*where, CompareWith(1, 'F', ">", 1));
    sql = From(names, 0) + ", " + From(names, 1);
    // This is the full product of A and B; the equality is applied with the other WHERE conditions
    // further down.
    rows = Join(a, b, kInner, nullptr);
  } else if (shape <= 2) {
    // Three tables: left-deep, or the second join in parentheses.
    withC = true;
    const auto kind1 = static_cast<TKind>(random() % 4);
    const auto kind2 = static_cast<TKind>(random() % 4);
    const TCond on1 = RandomOn(random);
    // Names only B and C, because inside the parenthesised form A is not in scope.
    const TCond on2 = Chance(random, 50) ? Compare(1, 'K', "=", 2, 'K') : Compare(2, 'S', "=", 1, 'S');
    if (shape == 1) {
      sql = From(names, 0) + kKindSql[kind1] + From(names, 1) + " ON " + on1.Sql +
            kKindSql[kind2] + From(names, 2) + " ON " + on2.Sql;
      rows = Join(Join(a, b, kind1, &on1), c, kind2, &on2);
    } else {
      sql = From(names, 0) + kKindSql[kind1] + "(" + From(names, 1) + kKindSql[kind2] +
            From(names, 2) + " ON " + on2.Sql + ") ON " + on1.Sql;
      // The parenthesised join is computed first and enters as the right side, so a LEFT join here
      // can pad B and C together.
      rows = Join(a, Join(b, c, kind2, &on2), kind1, &on1);
    }
  } else {
    const auto kind = static_cast<TKind>(random() % 5);
    if (kind == kCross) {
      sql = From(names, 0) + kKindSql[kind] + From(names, 1);
      rows = Join(a, b, kind, nullptr);
    } else {
      const TCond on = RandomOn(random);
      sql = From(names, 0) + kKindSql[kind] + From(names, 1) + " ON " + on.Sql;
      rows = Join(a, b, kind, &on);
    }
  }
  // The FROM list already has its WHERE, and then no chance is drawn either.
  if (!where && Chance(random, 40)) {
    const int pick = static_cast<int>(random() % 4);
    where = pick == 0 ? IsPadded(1) : pick == 1 ? CompareWith(0, 'K', ">", 1)
            : pick == 2 ? CompareWith(1, 'F', ">", 1) : IsPadded(0);
  }
  // Filtering comes after padding, unlike a condition in ON: WHERE B.F > 1 removes the rows whose
  // B is padded, since their F is NULL.
  if (where) rows = Where(rows, &*where);
  // DISTINCT over columns that are no keys, so that rows differing only in their keys meet.
  const bool distinct = Chance(random, 30);
  const int last = withC ? 2 : 1;
  std::string select = distinct ? "SELECT DISTINCT A.S, " + ColumnSql(last, 'F') : "SELECT A.ID, B.ID";
  if (withC && !distinct) select += ", C.ID";
  TJoinQuery query{select + " FROM " + sql + (where ? " WHERE " + where->Sql : ""), {}};
  for (const TCombined& row : rows) {
    TValues values = distinct ? TValues{Get(row, 0, 'S'), Get(row, last, 'F')}
                              : TValues{Get(row, 0, 'I'), Get(row, 1, 'I')};
    if (withC && !distinct) values.push_back(Get(row, 2, 'I'));
    const std::string text = RenderRow(values);
    // Comparing the rendered text is enough, as the fixture's texts are single letters that cannot
    // look like a number or like NULL.
    if (distinct && std::find(query.Rows.begin(), query.Rows.end(), text) != query.Rows.end()) {
      continue;
    }
    query.Rows.push_back(text);
  }
  query.Rows = Sorted(std::move(query.Rows));
  return query;
}

// An aggregate of the select list over a group's rows.
struct TAggregate {
  std::string Sql;
  // Also called with no rows, for the single group of a query without GROUP BY.
  std::function<TVal(const std::vector<TCombined>&)> Of;
};

// Counts rows whatever they hold, so a row padded by a LEFT JOIN counts too.
TAggregate Count() {
  return {"COUNT(*)", [](const std::vector<TCombined>& rows) {
            return TVal::Number(static_cast<double>(rows.size()));
          }};
}

// Handles COUNT, SUM, MIN and MAX in one pass that skips NULLs; a name other than those is folded
// like MAX. From NULL, 1 and 2.5 come COUNT 2, SUM 3.5, MIN 1 and MAX 2.5. Without any value COUNT
// is 0 and the rest are NULL.
TAggregate Fold(const std::string& name, int table, char column) {
  return {name + "(" + ColumnSql(table, column) + ")",
          [=](const std::vector<TCombined>& rows) {
            TVal result;
            int64_t count = 0;
            for (const TCombined& row : rows) {
              const TVal value = Get(row, table, column);
              if (value.Null) continue;
              ++count;
              // The first value is taken as it is, so SUM does not start from 0 and stays NULL
              // when there is nothing to add.
              if (result.Null) {
                result = value;
              } else if (name == "SUM") {
                result.Num += value.Num;
              } else if (name == "MIN" ? value < result : result < value) {
                result = value;
              }
            }
            return name == "COUNT" ? TVal::Number(static_cast<double>(count)) : result;
          }};
}

TJoinQuery GroupQuery(std::mt19937& random, const TJoinFixture& fixture,
                      const std::string (&names)[3]) {
  const auto a = Scan(fixture.Tables[0], 0);
  const auto b = Scan(fixture.Tables[1], 1);
  std::string from = From(names, 0);
  std::vector<TCombined> rows = a;
  // 0 reads A alone, 1 joins B, 2 left-joins it, so that aggregates over B meet padded rows.
  const int source = static_cast<int>(random() % 3);
  if (source > 0) {
    const TCond on = Compare(0, 'K', "=", 1, 'K');
    const TKind kind = source == 1 ? kInner : kLeft;
    from += std::string(kKindSql[kind]) + From(names, 1) + " ON " + on.Sql;
    rows = Join(a, b, kind, &on);
  }
  std::optional<TCond> where;
  if (Chance(random, 30)) {
    where = CompareWith(0, 'F', ">", 1);
    rows = Where(rows, &*where);
  }
  const int keys = static_cast<int>(random() % 3);  // 0: one group of everything
  std::vector<std::pair<int, char>> groupColumns;
  if (keys >= 1) groupColumns.emplace_back(0, 'K');
  if (keys >= 2) groupColumns.emplace_back(0, 'S');
  std::vector<TAggregate> aggregates{Count()};
  // B may be aggregated only when it is in the FROM clause.
  const int table = source > 0 && Chance(random, 50) ? 1 : 0;
  for (const char* name : {"COUNT", "SUM", "MIN", "MAX"}) {
    // SUM takes the integer column K, the others take F.
    if (Chance(random, 50)) aggregates.push_back(Fold(name, table, std::string(name) == "SUM" ? 'K' : 'F'));
  }
  const bool distinct = Chance(random, 15);
  // -1 stands for no HAVING clause.
  const int having = Chance(random, 30) ? static_cast<int>(random() % 3) : -1;

  std::string select = distinct ? "SELECT DISTINCT " : "SELECT ";
  std::string groupBy;
  for (const auto& [t, column] : groupColumns) {
    select += ColumnSql(t, column) + ", ";
    groupBy += (groupBy.empty() ? "" : ", ") + ColumnSql(t, column);
  }
  for (size_t i = 0; i < aggregates.size(); ++i) {
    select += (i > 0 ? ", " : "") + aggregates[i].Sql;
  }
  // Aggregates come last in the select list, so N names the same value that values.back() reads
  // below.
  select += " AS N";  // the last aggregate's alias
  std::string sql = select + " FROM " + from + (where ? " WHERE " + where->Sql : "");
  if (!groupBy.empty()) sql += " GROUP BY " + groupBy;
  // HAVING on an aggregate the list may not show, on the alias, on a group column.
  const TAggregate havingSum = Fold("SUM", 0, 'K');
  if (having == 0) sql += " HAVING COUNT(*) > 1";
  if (having == 1) sql += " HAVING N >= 1";
  if (having == 2) sql += " HAVING " + havingSum.Sql + " >= 2";

  // Groups in key order; without GROUP BY one group, also over no rows.
  std::map<TValues, std::vector<TCombined>> groups;
  // The subscript alone creates the entry. If no row passes, this group still yields one result
  // row, with COUNT(*) 0.
  if (groupColumns.empty()) groups[TValues{}];
  // Rows with a NULL key share a group, because neither of two NULL values is less than the other.
  for (const TCombined& row : rows) {
    TValues key;
    for (const auto& [t, column] : groupColumns) key.push_back(Get(row, t, column));
    groups[key].push_back(row);
  }
  TJoinQuery query{sql, {}};
  for (const auto& [key, members] : groups) {
    // Group columns first and aggregates after them, the order in which the select list was
    // written.
    TValues values = key;
    for (const TAggregate& aggregate : aggregates) values.push_back(aggregate.Of(members));
    const TVal last = values.back();
    if (having == 0 && !(members.size() > 1)) continue;
    // CompareHolds has no ">=", so the bound moves halfway down. N is a multiple of 0.5, so above
    // 0.5 means at least 1; a NULL fails, as in SQL.
    if (having == 1 && !CompareHolds(last, ">", TVal::Number(0.5))) continue;
    // SUM(A.K) is a whole number, so above 1.5 means at least 2.
    if (having == 2 && !CompareHolds(havingSum.Of(members), ">", TVal::Number(1.5))) continue;
    const std::string text = RenderRow(values);
    if (distinct && std::find(query.Rows.begin(), query.Rows.end(), text) != query.Rows.end()) {
      continue;
    }
    query.Rows.push_back(text);
  }
  query.Rows = Sorted(std::move(query.Rows));
  return query;
}

// Combines a SELECT from the first table with one from the second, and sometimes that result with
// one from the third. Rows stay as values until the end, because the set operations compare them
// with NULL equal to NULL.
TJoinQuery UnionQuery(std::mt19937& random, const TJoinFixture& fixture,
                      const std::string (&names)[3]) {
  struct TSide {
    std::string Sql;
    std::vector<TValues> Rows;
  };
  const int columns = static_cast<int>(random() % 4);
  // Gives one SELECT and its rows. The column list in the text and the values pushed below depend
  // on the same number and must change together.
  const auto side = [&](int table, bool filtered) {
    // Columns: K; K, S; F on the left with K on the right; S.
    const std::string list = columns == 0   ? "K"
                             : columns == 1 ? "K, S"
                             : columns == 2 ? (table == 0 ? "F" : "K")
                                            : "S";
    TSide result{"SELECT " + list + " FROM " + names[table] + (filtered ? " WHERE K > 1" : ""), {}};
    for (const TCombined& row : Scan(fixture.Tables[table], table)) {
      if (filtered && !CompareHolds(Get(row, table, 'K'), ">", TVal::Number(1))) continue;
      TValues values;
      if (columns == 0 || columns == 1) values.push_back(Get(row, table, 'K'));
      if (columns == 1 || columns == 3) values.push_back(Get(row, table, 'S'));
      if (columns == 2) values.push_back(Get(row, table, table == 0 ? 'F' : 'K'));
      result.Rows.push_back(values);
    }
    return result;
  };
  // Joins the two sides with a random operator and stores text and rows in into. It must be a
  // different object from left and right, whose rows are still read after into has changed.
  const auto combine = [&](const TSide& left, const TSide& right, TSide& into) {
    static const char* const kOps[] = {"UNION",     "UNION ALL",     "EXCEPT", "EXCEPT ALL",
                                       "INTERSECT", "INTERSECT ALL", "MINUS"};
    const int op = static_cast<int>(random() % 7);
    into.Sql = left.Sql + " " + kOps[op] + " " + right.Sql;
    const bool all = op == 1 || op == 3 || op == 5;
    std::vector<TValues> rows;
    if (op <= 1) {
      rows = left.Rows;
      rows.insert(rows.end(), right.Rows.begin(), right.Rows.end());
    } else {
      const bool intersect = op == 4 || op == 5;
      // Only presence on the right counts, not how often. With left {1, 1, 2} and right {1},
      // EXCEPT ALL leaves {2} and INTERSECT ALL leaves {1, 1}.
      for (const TValues& row : left.Rows) {
        const bool onRight =
            std::find(right.Rows.begin(), right.Rows.end(), row) != right.Rows.end();
        if (onRight == intersect) rows.push_back(row);
      }
    }
    into.Rows.clear();
    for (const TValues& row : rows) {
      // Without ALL, duplicates go, including those that stood within one side.
      if (!all && std::find(into.Rows.begin(), into.Rows.end(), row) != into.Rows.end()) continue;
      into.Rows.push_back(row);
    }
  };
  TSide result;
  combine(side(0, Chance(random, 30)), side(1, false), result);
  if (columns != 2 && Chance(random, 25)) {
    // A copy, because combine overwrites result. The parentheses make the second operator apply to
    // the whole first result, whatever the operators' precedence.
    TSide inner = result;
    inner.Sql = "(" + inner.Sql + ")";
    combine(inner, side(2, false), result);
  }
  TJoinQuery query{result.Sql, {}};
  for (const TValues& row : result.Rows) query.Rows.push_back(RenderRow(row));
  query.Rows = Sorted(std::move(query.Rows));
  return query;
}

// The dialect's comparison of a sub-query's rows (IN, ALL, ANY): two-valued, NULL equal to NULL
// and below every value.
bool TwoValued(const TVal& a, const std::string& op, const TVal& b) {
  const bool less = a < b;
  const bool equal = a == b;
  if (op == "=") return equal;
  if (op == "<>") return !equal;
  if (op == "<") return less;
  if (op == ">") return !less && !equal;
  if (op == "<=") return less || equal;
  return !less;  // ">="
}

// SELECT A.ID FROM X A WHERE a predicate over a sub-query of Y B: EXISTS and NOT EXISTS, IN and
// NOT IN, a quantified comparison; the sub-query correlated with A or not.
TJoinQuery SubqueryQuery(std::mt19937& random, const TJoinFixture& fixture,
                         const std::string (&names)[3]) {
  const auto a = Scan(fixture.Tables[0], 0);
  const auto b = Scan(fixture.Tables[1], 1);
  // The sub-query's condition: on A's row (correlated), on B alone, or none.
  std::optional<TCond> inner;
  const int correlation = static_cast<int>(random() % 4);
  if (correlation == 0) inner = Compare(1, 'K', "=", 0, 'K');
  if (correlation == 1) inner = And(Compare(1, 'S', "=", 0, 'S'), CompareWith(1, 'F', ">", 1));
  if (correlation == 2) inner = CompareWith(1, 'K', "<", 2);
  // Finds the sub-query's rows for one row of A. Merging puts A's row beside the candidate, so a
  // correlated condition can read both. It refers to inner and b by reference, and copies of it
  // inside holds do too, so holds must not outlive this function.
  const auto subRows = [&](const TCombined& row) {
    std::vector<TCombined> kept;
    for (const TCombined& candidate : b) {
      if (!inner || inner->Holds(Merge(row, candidate))) kept.push_back(candidate);
    }
    return kept;
  };
  const std::string innerWhere = inner ? " WHERE " + inner->Sql : "";
  // The tested column of A and the sub-query's column of B: numbers with numbers, texts with
  // texts.
  static const std::vector<std::pair<char, char>> kPairs = {{'K', 'K'}, {'K', 'F'}, {'F', 'K'},
                                                             {'S', 'S'}};
  const std::pair<char, char> columns = Pick(random, kPairs);
  const char tested = columns.first;
  const char shown = columns.second;
  const bool text = tested == 'S';
  const int shape = static_cast<int>(random() % 3);
  const bool negated = Chance(random, 50);
  std::string predicate;
  std::function<bool(const TCombined&)> holds;
  if (shape == 0) {
    predicate = std::string(negated ? "NOT " : "") + "EXISTS (SELECT * FROM " + From(names, 1) +
                innerWhere + ")";
    // EXISTS holds when the rows are not empty and NOT EXISTS when they are; both follow from
    // comparing with negated.
    holds = [=](const TCombined& row) { return subRows(row).empty() == negated; };
  } else if (shape == 1) {
    predicate = ColumnSql(0, tested) + (negated ? " NOT IN " : " IN ") + "(SELECT " +
                ColumnSql(1, shown) + " FROM " + From(names, 1) + innerWhere + ")";
    // Over an empty sub-query nothing is found, so IN is false and NOT IN true. A NULL is found
    // when the sub-query returns a NULL.
    holds = [=](const TCombined& row) {
      const TVal value = Get(row, 0, tested);
      bool found = false;
      for (const TCombined& sub : subRows(row))
        found = found || TwoValued(value, "=", Get(sub, 1, shown));
      return found != negated;
    };
  } else {
    static const std::vector<std::string> kNumericOps = {"=", "<>", "<", ">", "<=", ">="};
    static const std::vector<std::string> kTextOps = {"=", "<>"};
    // Texts are tested only for equality and inequality, numbers with all six operators.
    const std::string op = Pick(random, text ? kTextOps : kNumericOps);
    const bool all = Chance(random, 50);
    const char* quantifier = all ? " ALL " : Chance(random, 50) ? " ANY " : " SOME ";
    predicate = ColumnSql(0, tested) + " " + op + quantifier + "(SELECT " + ColumnSql(1, shown) +
                " FROM " + From(names, 1) + innerWhere + ")";
    holds = [=](const TCombined& row) {
      const TVal value = Get(row, 0, tested);
      const std::vector<TCombined> rows = subRows(row);
      // Over no rows ALL is true and ANY or SOME false, which is what all_of and any_of return for
      // an empty range.
      if (all) {
        return std::all_of(rows.begin(), rows.end(), [&](const TCombined& sub) {
          return TwoValued(value, op, Get(sub, 1, shown));
        });
      }
      return std::any_of(rows.begin(), rows.end(), [&](const TCombined& sub) {
        return TwoValued(value, op, Get(sub, 1, shown));
      });
    };
  }
  TJoinQuery query{"SELECT A.ID FROM " + From(names, 0) + " WHERE " + predicate, {}};
  for (const TCombined& row : a) {
    if (holds(row)) query.Rows.push_back(RenderRow({Get(row, 0, 'I')}));
  }
  query.Rows = Sorted(std::move(query.Rows));
  return query;
}

}  // namespace

// Each table gets 0 to maxRows rows, so empty tables occur; maxRows must not be negative. The few
// possible values make matches, duplicates and NULLs frequent.
TJoinFixture RandomJoinFixture(std::mt19937& random, int maxRows) {
  // Pairs that differ only in case are different texts to the model, which compares them exactly.
  static const char* const kTexts[] = {"a", "A", "b", "B"};
  TJoinFixture fixture;
  for (int t = 0; t < 3; ++t) {
    const int count = static_cast<int>(random() % static_cast<uint32_t>(maxRows + 1));
    for (int i = 0; i < count; ++i) {
      TJoinRow row;
      // Numbers start at 1, 101 and 201, so an ID tells its table as long as no table has more
      // than 100 rows.
      row.ID = t * 100 + i + 1;
      if (!Chance(random, 25)) row.K = static_cast<int32_t>(random() % 4);
      // Steps of one half from 0 to 3. They are exact in a double, so equality with K's whole
      // numbers is reliable.
      if (!Chance(random, 25)) row.F = static_cast<double>(random() % 7) / 2;
      if (!Chance(random, 25)) row.S = kTexts[random() % 4];
      fixture.Tables[t].push_back(row);
    }
  }
  return fixture;
}

// Three of nine draws give a join, two each a grouping, a set operation and a sub-query. The names
// must belong to tables that hold the fixture's rows in the same order.
TJoinQuery RandomJoinQuery(std::mt19937& random, const TJoinFixture& fixture,
                           const std::string (&tableNames)[3]) {
  const int shape = static_cast<int>(random() % 9);
  if (shape < 3) return JoinQuery(random, fixture, tableNames);
  if (shape < 5) return GroupQuery(random, fixture, tableNames);
  if (shape < 7) return UnionQuery(random, fixture, tableNames);
  return SubqueryQuery(random, fixture, tableNames);
}

}  // namespace orv::testing
