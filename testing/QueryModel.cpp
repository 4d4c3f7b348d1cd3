/*
 * Predicts what a single-table SELECT returns, computed in memory, and judges an actual result
 * against it. One TSelectSpec is both written as text by Sql and answered by EvaluateSelect, so
 * the two must stay in step. EvaluateSelect settles column names first, then filters rows, builds
 * values and sort keys, removes duplicates, sorts and cuts the window. CompareQueryResults relies
 * on the uncut rows, keys and Offset it leaves behind to accept any legal choice among ties.
 * TSelectGenerator feeds both sides from seeded draws, so adding or reordering a draw changes what
 * a seed produces.
 */
#include "testing/QueryModel.h"

#include <algorithm>
#include <iterator>
#include <stdexcept>

#include "platform/os/Collation.h"
#include "platform/os/AnsiString.h"

namespace orv::testing {
namespace {

std::string Upper(std::string text) {
  // The cast to unsigned char matters: UTF-8 bytes above 0x7F may be negative as char, and toupper
  // is undefined for those.
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// Equality as stored, not as SQL compares: two NULLs are equal, and values of different kinds
// differ, so integer 2 does not equal real 2.0. Reals must match exactly, with no tolerance.
bool SameValue(const TModelValue& a, const TModelValue& b) {
  if (a.Kind != b.Kind) return false;
  switch (a.Kind) {
    case TModelValue::Null: return true;
    case TModelValue::Integer: return a.Int == b.Int;
    case TModelValue::Real: return a.Real_ == b.Real_;
    case TModelValue::Text: return a.Str == b.Str;
    case TModelValue::Logical: return a.Bool == b.Bool;
  }
  return false;
}

bool SameRow(const std::vector<TModelValue>& a, const std::vector<TModelValue>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (!SameValue(a[i], b[i])) return false;
  }
  return true;
}

std::string RowText(const std::vector<TModelValue>& row) {
  std::string text;
  for (const TModelValue& value : row) text += (text.empty() ? "" : ", ") + ModelText(value);
  return "(" + text + ")";
}

// Texts of the fixture's N column: accents, and texts differing only in case.
const char* const Names[] = {"Rossi", "rossi", "ROSSI", "Citt\xC3\xA0", "Citta",
                             "Niccol\xC3\xB2", "\xC3\x80ngelo", "angelo"};

// Whether an earlier plain column of the list names the item's column: under the same
// qualifier only, or under any.
bool RepeatsPlainColumn(const std::vector<TSelectItem>& items, size_t at, bool sameQualifier) {
  const TSelectItem& item = items[at];
  return std::any_of(items.begin(), items.begin() + static_cast<ptrdiff_t>(at),
                     [&](const TSelectItem& other) {
                       return other.Kind == TSelectItem::PlainColumn &&
                              (!sameQualifier || Upper(other.Table) == Upper(item.Table)) &&
                              Upper(other.Column) == Upper(item.Column);
                     });
}

// The name of a plain column without alias: a repeat of an earlier plain column of the same
// qualifier is named "%s_%d" with the first number no earlier item of that qualifier uses as
// column or alias.
std::string PlainColumnName(const std::vector<TSelectItem>& items, size_t at) {
  const TSelectItem& item = items[at];
  const auto sameTable = [&](const TSelectItem& other) {
    return Upper(other.Table) == Upper(item.Table);
  };
  if (!RepeatsPlainColumn(items, at, true)) return item.Column;
  for (int32_t n = 1;; ++n) {
    const std::string name = item.Column + "_" + std::to_string(n);
    const bool used = std::any_of(items.begin(), items.begin() + static_cast<ptrdiff_t>(at),
                                  [&](const TSelectItem& other) {
                                    return sameTable(other) &&
                                           (Upper(other.Column) == Upper(name) ||
                                            Upper(other.Alias) == Upper(name));
                                  });
    if (!used) return name;
  }
}

}  // namespace

// This order is the one "*" expands to. QueryColumnValue must know each name listed, and the
// generator draws an index with Below(9), so a new column means changing all three.
const std::vector<std::string>& QueryTableColumns() {
  static const std::vector<std::string> columns = {"ID", "I", "J", "F", "C",
                                                   "B",  "D", "S", "N"};
  return columns;
}

TModelValue QueryColumnValue(const TQueryRow& row, const std::string& column) {
  const auto integer = [](const std::optional<int32_t>& v) {
    return v ? TModelValue::OfInt(*v) : TModelValue{};
  };
  if (column == "ID") return TModelValue::OfInt(row.ID);
  if (column == "I") return integer(row.Expr.I);
  if (column == "J") return integer(row.Expr.J);
  if (column == "F") return row.Expr.F ? TModelValue::OfReal(*row.Expr.F) : TModelValue{};
  if (column == "C") {
    // The stored integer counts ten-thousandths, so 12500 becomes the real 1.25.
    return row.C ? TModelValue::OfReal(static_cast<double>(*row.C) / 10000.0) : TModelValue{};
  }
  if (column == "B") return row.Expr.B ? TModelValue::OfBool(*row.Expr.B) : TModelValue{};
  if (column == "D") return integer(row.D);
  if (column == "S") return row.Expr.S ? TModelValue::OfText(*row.Expr.S) : TModelValue{};
  if (column == "N") return row.N ? TModelValue::OfText(*row.N) : TModelValue{};
  // The exception is not a TModelError, so EvaluateSelect lets it through: a misspelt or
  // lower-case column name stops the test instead of passing for an engine error.
  throw std::out_of_range("no column " + column + " in the query fixture");
}

int CompareForOrder(const TModelValue& a, const TModelValue& b) {
  // NULLs have to be settled before the rest, which reads the values and dereferences the result
  // of CompareModel. Beyond this line both values are expected to be of one kind, as values of one
  // column are; only the kind of a is examined.
  if (a.IsNull() || b.IsNull()) return a.IsNull() == b.IsNull() ? 0 : (a.IsNull() ? -1 : 1);
  if (a.Kind == TModelValue::Text) {
    const int c = LocaleCompare(Utf8ToWide(a.Str), Utf8ToWide(b.Str));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  return *CompareModel(a, b, false);
}

std::string TSelectSpec::Sql(const std::string& table, const std::string& alias) const {
  std::string sql = "SELECT ";
  if (Distinct) sql += "DISTINCT ";
  // First is written only beside Top: Top 2 with First 3 gives "TOP 2, 3 ". EvaluateSelect skips
  // rows for First even without Top, so a spec that sets First needs Top as well for text and
  // answer to agree.
  if (Top >= 0) sql += "TOP " + std::to_string(Top) + (First >= 0 ? ", " + std::to_string(First) : "") + " ";
  if (Items.empty()) sql += "*";
  for (size_t i = 0; i < Items.size(); ++i) {
    const TSelectItem& item = Items[i];
    if (i > 0) sql += ", ";
    if (item.Kind == TSelectItem::Computed) {
      sql += item.Sql;
    } else {
      if (!item.Table.empty()) sql += item.Table + ".";
      sql += item.Kind == TSelectItem::AllColumns ? std::string("*") : item.Column;
    }
    if (!item.Alias.empty()) sql += " AS " + item.Alias;
  }
  sql += " FROM " + table + (alias.empty() ? "" : " " + alias);
  if (Where) sql += " WHERE " + Where->Sql;
  for (size_t i = 0; i < OrderBy.size(); ++i) {
    sql += (i == 0 ? " ORDER BY " : ", ") + OrderBy[i].Sql + (OrderBy[i].Descending ? " DESC" : "");
  }
  return sql;
}

// Names are worked out before any row is read, so they are filled in even when the query ends with
// an ErrorCode; the rows are then left empty.
TQueryResult EvaluateSelect(const TSelectSpec& spec, const std::vector<TQueryRow>& rows) {
  TQueryResult result;
  // Per column: a plain column that an earlier item of another qualifier reads already. Its
  // name is taken even when that item shows an alias, so it always takes a "_n".
  std::vector<bool> readAlready;
  for (size_t i = 0; i < spec.Items.size(); ++i) {
    const TSelectItem& item = spec.Items[i];
    if (item.Kind == TSelectItem::AllColumns) {
      for (const std::string& column : QueryTableColumns()) result.ColumnNames.push_back(column);
    } else if (!item.Alias.empty()) {
      result.ColumnNames.push_back(item.Alias);
    } else if (item.Kind == TSelectItem::PlainColumn) {
      result.ColumnNames.push_back(PlainColumnName(spec.Items, i));
      // One "*" item adds nine names, so this vector is indexed by result column, not by item. The
      // resize fills the columns passed since the last plain one with false and makes back() the
      // current column.
      readAlready.resize(result.ColumnNames.size(), false);
      // True only when the earlier reading was under another qualifier. In "N AS X, T.N" the
      // second column is marked, and becomes N_1 although no column shows the name N.
      readAlready.back() = !RepeatsPlainColumn(spec.Items, i, true) &&
                           RepeatsPlainColumn(spec.Items, i, false);
    } else {
      result.ColumnNames.push_back("Expr");
    }
  }
  if (spec.Items.empty()) result.ColumnNames = QueryTableColumns();
  readAlready.resize(result.ColumnNames.size(), false);
  // A name shown already, or a column read already, takes the first "_n" no earlier column
  // shows.
  for (size_t i = 1; i < result.ColumnNames.size(); ++i) {
    const auto taken = [&](const std::string& name) {
      for (size_t k = 0; k < i; ++k) {
        if (Upper(result.ColumnNames[k]) == Upper(name)) return true;
      }
      return false;
    };
    // Unaliased expressions keep the bare "Expr", since CompareQueryResults matches them by prefix
    // and a number would defeat that.
    if (result.ColumnNames[i] == "Expr" || (!readAlready[i] && !taken(result.ColumnNames[i]))) {
      continue;
    }
    // The base is kept apart so that each try replaces the number instead of adding another. For
    // "I, J AS I_1, T.I" the last column tries I_1, finds it taken and becomes I_2.
    const std::string base = result.ColumnNames[i];
    int32_t n = 1;
    do {
      result.ColumnNames[i] = base + "_" + std::to_string(n++);
    } while (taken(result.ColumnNames[i]));
  }
  // Without a WHERE this stays an empty function, which the loop tests before calling it.
  const TEval where = spec.Where ? RootCondition(*spec.Where) : TEval();
  struct TKept {
    std::vector<TModelValue> Values, Keys;
  };
  std::vector<TKept> kept;
  // The select list is evaluated only for rows that passed WHERE, so an error there counts for
  // those rows alone. TOP is applied much later, so a row it would have cut off still fails the
  // query.
  try {
    for (const TQueryRow& row : rows) {
      if (where) {
        const TModelValue passes = where(row.Expr);
        // NULL has to be tested first, as a condition that is unknown rejects the row just like
        // FALSE.
        if (passes.IsNull() || !passes.Bool) continue;
      }
      TKept out;
      if (spec.Items.empty()) {
        for (const std::string& column : QueryTableColumns()) {
          out.Values.push_back(QueryColumnValue(row, column));
        }
      }
      for (const TSelectItem& item : spec.Items) {
        if (item.Kind == TSelectItem::AllColumns) {
          for (const std::string& column : QueryTableColumns()) {
            out.Values.push_back(QueryColumnValue(row, column));
          }
        } else if (item.Kind == TSelectItem::PlainColumn) {
          out.Values.push_back(QueryColumnValue(row, item.Column));
        } else {
          out.Values.push_back(item.Eval(row));
        }
      }
      for (const TSortKey& key : spec.OrderBy) {
        // ResultColumn indexes the values after "*" has been expanded, so it counts result columns
        // and not items. The values must be complete before the keys are taken.
        out.Keys.push_back(key.ResultColumn >= 0 ? out.Values[key.ResultColumn]
                                                 : QueryColumnValue(row, key.TableColumn));
      }
      kept.push_back(std::move(out));
    }
  } catch (const TModelError& e) {
    result.ErrorCode = e.Code;
    return result;
  }
  if (spec.Distinct) {
    std::vector<TKept> unique;
    for (TKept& row : kept) {
      // Only the shown values decide, and the surviving row keeps its own sort keys. A key on an
      // unselected column would therefore depend on which duplicate came first, which is why the
      // generator avoids such keys under DISTINCT.
      const bool seen = std::any_of(unique.begin(), unique.end(), [&](const TKept& other) {
        return SameRow(other.Values, row.Values);
      });
      if (!seen) unique.push_back(std::move(row));
    }
    kept = std::move(unique);
  }
  // A stable sort leaves ties in table order, and with no ORDER BY the comparison is false
  // throughout, so the rows stay as they were. Reversing c for a descending key also moves NULLs
  // to the end.
  std::stable_sort(kept.begin(), kept.end(), [&](const TKept& a, const TKept& b) {
    for (size_t k = 0; k < spec.OrderBy.size(); ++k) {
      int c = CompareForOrder(a.Keys[k], b.Keys[k]);
      if (spec.OrderBy[k].Descending) c = -c;
      if (c != 0) return c < 0;
    }
    return false;
  });
  // First counts from 1, so 3 skips two rows, while -1, 0 and 1 skip none. Offset is clamped to
  // the row count: First 9 over five rows gives Offset 5 and no rows.
  const size_t skip = spec.First > 1 ? static_cast<size_t>(spec.First - 1) : 0;
  result.Offset = std::min(skip, kept.size());
  for (size_t i = 0; i < kept.size(); ++i) {
    // The rows taken so far serve as the counter for Top, so Top 0 takes none and a negative Top
    // sets no limit.
    const bool inWindow =
        i >= skip && (spec.Top < 0 || result.Rows.size() < static_cast<size_t>(spec.Top));
    if (inWindow) {
      // The window takes copies because the same row is moved into SortedRows just below; swapping
      // the two steps would copy emptied vectors.
      result.Rows.push_back(kept[i].Values);
      result.SortKeys.push_back(kept[i].Keys);
    }
    result.SortedRows.push_back(std::move(kept[i].Values));
    result.SortedKeys.push_back(std::move(kept[i].Keys));
  }
  return result;
}

// ErrorCode is not looked at here, so a caller has to deal with a failed query before comparing.
// Names are checked first, then the row count, which makes it possible to index both row lists
// alike below.
std::string CompareQueryResults(const TQueryResult& expected,
                                const std::vector<std::string>& actualNames,
                                const std::vector<std::vector<TModelValue>>& actualRows) {
  if (actualNames.size() != expected.ColumnNames.size()) {
    return "column count " + std::to_string(actualNames.size()) + ", expected " +
           std::to_string(expected.ColumnNames.size());
  }
  for (size_t i = 0; i < actualNames.size(); ++i) {
    const std::string& want = expected.ColumnNames[i];
    const bool matches = want == "Expr" ? actualNames[i].rfind("Expr", 0) == 0
                                        : Upper(actualNames[i]) == Upper(want);
    if (!matches) return "column " + std::to_string(i) + " named " + actualNames[i] + ", expected " + want;
  }
  if (actualRows.size() != expected.Rows.size()) {
    return std::to_string(actualRows.size()) + " rows, expected " +
           std::to_string(expected.Rows.size());
  }
  // Runs of equal sort keys compare as sets, each against the whole run of the rows before the
  // cut, so that a cut through a run may keep any of its rows. Without ORDER BY the whole
  // result is one run.
  const std::vector<std::vector<TModelValue>>& all = expected.SortedRows;
  const std::vector<std::vector<TModelValue>>& keys = expected.SortedKeys;
  const auto sameKeys = [&](size_t a, size_t b) {
    if (keys[a].empty()) return true;
    for (size_t k = 0; k < keys[a].size(); ++k) {
      if (CompareForOrder(keys[a][k], keys[b][k]) != 0) return false;
    }
    return true;
  };
  size_t start = 0;
  while (start < expected.Rows.size()) {
    // start counts within the window and at within the uncut rows. With keys NULL, 1, 2, 2, 2 and
    // TOP 2, 4, Offset is 3, so at is 3; the run reaches back to 2 and ends at 5, and both window
    // rows may match any of those three.
    const size_t at = expected.Offset + start;
    size_t runStart = at;
    while (runStart > 0 && sameKeys(runStart - 1, at)) --runStart;
    size_t runEnd = at + 1;
    while (runEnd < all.size() && sameKeys(runEnd, at)) ++runEnd;
    // runEnd is at least at + 1, so the subtraction cannot wrap and end lies beyond start, which
    // keeps the outer loop moving.
    const size_t end = std::min(expected.Rows.size(), runEnd - expected.Offset);
    // Each expected row can be matched once, so an actual row that appears twice needs two equal
    // rows in the run.
    std::vector<bool> used(runEnd - runStart, false);
    for (size_t a = start; a < end; ++a) {
      bool found = false;
      for (size_t e = runStart; e < runEnd && !found; ++e) {
        if (!used[e - runStart] && SameRow(actualRows[a], all[e])) {
          used[e - runStart] = true;
          found = true;
        }
      }
      if (!found) {
        return "row " + std::to_string(a) + " " + RowText(actualRows[a]) +
               " is not among the expected rows " + std::to_string(start) + " to " +
               std::to_string(end - 1) + " (first " + RowText(expected.Rows[start]) + ")";
      }
    }
    start = end;
  }
  return std::string();
}

std::vector<TQueryRow> TSelectGenerator::Rows() {
  std::vector<TQueryRow> rows(static_cast<size_t>(Below(61)));
  const auto present = [&] { return Below(10) >= 3; };
  for (size_t i = 0; i < rows.size(); ++i) {
    TQueryRow& row = rows[i];
    row.ID = static_cast<int32_t>(i) + 1;
    row.Expr = FExpressions.Row();
    // Gives -2.5, -1.25, 0, 1.25 or 2.5 once scaled; so few values make ties and duplicates
    // common.
    if (present()) row.C = static_cast<int64_t>(Below(5)) * 12500 - 25000;
    if (present()) row.D = 46000 + Below(4);
    if (present()) row.N = Names[Below(static_cast<int32_t>(std::size(Names)))];
  }
  return rows;
}

TSelectItem TSelectGenerator::Item(std::vector<std::string>& names) {
  TSelectItem item;
  const auto freeName = [&](const std::string& name) {
    return std::none_of(names.begin(), names.end(),
                        [&](const std::string& used) { return Upper(used) == Upper(name); });
  };
  if (Below(3) == 0) {
    item.Kind = TSelectItem::Computed;
    if (Below(2) == 0) {
      const TExpr text = FExpressions.Text(1);
      item.Sql = text.Sql;
      // The evaluator is captured by value because text ends with this block while the item lives
      // on.
      item.Eval = [eval = text.Eval](const TQueryRow& row) { return eval(row.Expr); };
      // A bare column is a plain column of the list, named by the column.
      if (text.IsColumn) {
        item.Kind = TSelectItem::PlainColumn;
        item.Column = text.Sql;
      }
    } else {
      item.Sql = "I + J";
      item.Eval = [](const TQueryRow& row) {
        const TModelValue i = QueryColumnValue(row, "I"), j = QueryColumnValue(row, "J");
        return i.IsNull() || j.IsNull() ? TModelValue{} : TModelValue::OfInt(i.Int + j.Int);
      };
    }
    // The size of names is this item's position, so generated aliases such as E0 or A2 do not
    // collide with each other.
    if (Below(3) > 0) item.Alias = "E" + std::to_string(names.size());
  } else {
    item.Column = QueryTableColumns()[static_cast<size_t>(Below(9))];
    if (Below(4) == 0) item.Table = "T";
    if (!freeName(item.Column) || Below(4) == 0) item.Alias = "A" + std::to_string(names.size());
  }
  // Records the name as written, before EvaluateSelect adds any number. "Expr" marks a column that
  // Select cannot sort by name.
  names.push_back(item.Alias.empty() ? (item.Kind == TSelectItem::PlainColumn ? item.Column : "Expr")
                                     : item.Alias);
  return item;
}

TSelectSpec TSelectGenerator::Select() {
  TSelectSpec spec;
  spec.Distinct = Below(4) == 0;
  if (Below(4) == 0) {
    spec.Top = Below(8);
    if (Below(2) == 0) spec.First = Below(5);
  }
  std::vector<std::string> names;
  if (Below(5) > 0) {
    const int32_t count = 1 + Below(4);
    for (int32_t i = 0; i < count; ++i) spec.Items.push_back(Item(names));
  } else {
    names = QueryTableColumns();
  }
  if (Below(3) > 0) spec.Where = FExpressions.Condition(2);
  const int32_t keys = Below(3);
  for (int32_t k = 0; k < keys; ++k) {
    TSortKey key;
    key.Descending = Below(2) == 0;
    const int32_t column = Below(static_cast<int32_t>(names.size()));
    // Drawn only without DISTINCT, where each kept row still stands for exactly one table row.
    const bool tableColumn = !spec.Distinct && Below(4) == 0;
    if (tableColumn) {
      key.TableColumn = QueryTableColumns()[static_cast<size_t>(Below(9))];
      key.Sql = key.TableColumn;
      // A table column that the select list shows sorts as that result column.
      for (size_t i = 0; i < names.size(); ++i) {
        // With "*" there are nine names but no items, so the empty test must come before Items is
        // indexed. An aliased item does not count as showing the table column. If several match,
        // the last one wins.
        if (Upper(names[i]) == key.TableColumn && (spec.Items.empty() || spec.Items[i].Alias.empty())) {
          key.ResultColumn = static_cast<int32_t>(i);
        }
      }
    } else if (Below(3) == 0 || names[column] == "Expr") {
      key.ResultColumn = column;
      // Positions in ORDER BY count from 1, so result column 0 is written as "1".
      key.Sql = std::to_string(column + 1);
    } else {
      key.ResultColumn = column;
      key.Sql = names[column];
    }
    spec.OrderBy.push_back(std::move(key));
  }
  return spec;
}

}  // namespace orv::testing
