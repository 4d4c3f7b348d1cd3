// A reference evaluator of single-table queries over plain rows, for differential tests of the
// query engine, and a generator of random SELECTs over its fixture table. The table has the key
// ID (AUTOINC), I and J (INTEGER), F (DOUBLE), C (CURRENCY), B (BOOLEAN), D (DATE), S (VARCHAR of
// the words the expression model draws) and N (VARCHAR with accents and texts differing only in
// case); WHERE conditions come from the expression model (ExprModel.h), so they follow its rules.
//
// The rules: rows pass WHERE when the condition is TRUE (an engine error anywhere fails the whole
// query); DISTINCT keeps the first of equal rows (values equal as stored: case and accents
// count, two NULLs equal); ORDER BY ranks NULL lowest, texts by the locale's collation,
// descending keys reversed; TOP n, m then skips the first m - 1 rows kept and returns at most n.
// Columns are named by their alias, else their column ("Expr" for an expression); a repeat of an
// earlier plain column of the same qualifier is named "%s_%d" (the first number no earlier item
// of that qualifier uses); a column shown already, or read already by an earlier item under
// another qualifier (even one shown by its alias), takes the first "_n" no earlier column shows.
#pragma once

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "testing/ExprModel.h"

namespace orv::testing {

// One row of the fixture table; the expression model's columns live in Expr.
struct TQueryRow {
  int32_t ID = 0;
  TRow Expr;                      // I, J, F, S, B
  std::optional<int64_t> C;       // ten-thousandths
  std::optional<int32_t> D;       // days from 30/12/1899
  std::optional<std::string> N;   // UTF-8
};

// The fixture's columns in table order.
const std::vector<std::string>& QueryTableColumns();
// The value of a column of the row (a name of QueryTableColumns, upper case).
TModelValue QueryColumnValue(const TQueryRow& row, const std::string& column);

struct TSelectItem {
  enum TKind { PlainColumn, AllColumns, Computed } Kind = PlainColumn;
  std::string Table;   // qualifier of a column or of "T.*"; empty when none
  std::string Column;  // the column of a PlainColumn item
  std::string Alias;
  std::string Sql;     // a Computed item's text
  std::function<TModelValue(const TQueryRow&)> Eval;
};

struct TSortKey {
  std::string Sql;  // as written after ORDER BY
  int32_t ResultColumn = -1;  // the result column it sorts by, or -1 for a table column
  std::string TableColumn;    // the table column, when not selected
  bool Descending = false;
};

struct TSelectSpec {
  bool Distinct = false;
  int32_t Top = -1;
  int32_t First = -1;
  std::vector<TSelectItem> Items;  // empty: "*"
  std::optional<TExpr> Where;
  std::vector<TSortKey> OrderBy;

  // The SELECT over the table under the alias (none when empty).
  std::string Sql(const std::string& table, const std::string& alias) const;
};

struct TQueryResult {
  std::optional<int32_t> ErrorCode;        // the engine error the query raises
  std::vector<std::string> ColumnNames;    // "Expr" for an expression without alias
  std::vector<std::vector<TModelValue>> Rows;
  std::vector<std::vector<TModelValue>> SortKeys;  // per row, the ORDER BY keys
  // Every row in order before TOP and the first row cut it, with its keys; Rows starts at
  // Offset in them. A cut through a run of equal keys may keep any rows of that run.
  std::vector<std::vector<TModelValue>> SortedRows;
  std::vector<std::vector<TModelValue>> SortedKeys;
  size_t Offset = 0;
};

TQueryResult EvaluateSelect(const TSelectSpec& spec, const std::vector<TQueryRow>& rows);

// -1, 0, 1 in ORDER BY terms: NULL lowest, texts by the locale's collation.
int CompareForOrder(const TModelValue& a, const TModelValue& b);

// Empty when actual (its names and rows) is what expected allows: the same names ("Expr" matches
// any name starting so), the same rows, in order except within runs of equal sort keys, where
// they compare as sets; where TOP or the first row cuts through such a run, the rows kept may be
// any of the run's. Else the first difference.
std::string CompareQueryResults(const TQueryResult& expected,
                                const std::vector<std::string>& actualNames,
                                const std::vector<std::vector<TModelValue>>& actualRows);

// Draws fixtures and SELECTs from a seed: 0 to 60 rows, about 30% NULL, few distinct values.
class TSelectGenerator {
public:
  explicit TSelectGenerator(uint32_t seed) : FExpressions(seed), FRandom(seed ^ 0x5EEDu) {}

  std::vector<TQueryRow> Rows();
  TSelectSpec Select();

private:
  int32_t Below(int32_t n) { return static_cast<int32_t>(FRandom() % static_cast<uint32_t>(n)); }
  TSelectItem Item(std::vector<std::string>& names);

  TExprGenerator FExpressions;
  std::mt19937 FRandom;
};

}  // namespace orv::testing
