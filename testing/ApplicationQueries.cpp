/*
 * Gathers the program's queries into one list, finds the SQL text of each and checks an open
 * result against rows written by hand. A runner takes an entry, gets its text from QueryText,
 * binds the parameters and opens the query, then passes the dataset to ExpectResult. That check
 * expands the expected names through the schema and turns field values into text with ValueText,
 * so strings are compared and not typed values.
 */
#include "testing/ApplicationQueries.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

#include "app/core/IstruzioniSql.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/os/DateTime.h"
#include "platform/os/Exception.h"
#include "testing/ApplicationQueriesFamilies.h"
#include "testing/ApplicationSchema.h"

namespace orv::testing {

// Each query with the parameters the program passes on 10 March 2026 (or for the relationship,
// month or code it asks about), and its result over ApplicationData(): one family at a time, in
// the order of IstruzioniProgramma(), then the statements the documents still write themselves.
const std::vector<TApplicationQuery>& ApplicationQueries() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // and the families are asked once.
  static const std::vector<TApplicationQuery> queries = [] {
    std::vector<TApplicationQuery> all;
    for (auto family : {AnagraficheQueries, RapportiQueries, PresenzeQueries, RiferimentiQueries, CedoliniQueries,
                        ContributiQueries, ScadenzeQueries, StampeQueries}) {
      std::vector<TApplicationQuery> part = family();
      all.insert(all.end(), std::make_move_iterator(part.begin()), std::make_move_iterator(part.end()));
    }
    return all;
  }();
  return queries;
}

// With position 0, rfind can match only at the start, so this is a prefix test: "SELECT ID ..." is
// a text, "Cedolini.Ultimo" a name. Case and the space after SELECT both count.
bool GivenByText(const TApplicationQuery& query) { return query.Nome.rfind("SELECT ", 0) == 0; }

std::string QueryText(const TApplicationQuery& query) {
  if (GivenByText(query)) return query.Nome;
  for (const TIstruzioneSql* istruzione : IstruzioniProgramma())
    if (istruzione->Nome == query.Nome) return istruzione->Testo;
  throw Exception("The program has no statement " + query.Nome);
}

std::vector<std::string> ExpandedNames(const std::vector<std::string>& names) {
  std::vector<std::string> expanded;
  for (const std::string& name : names) {
    // "PRESENZE.*" loses its last two characters and is looked up as PRESENZE; a table the schema
    // lacks raises std::out_of_range. A bare ".*" stays as it is.
    if (name.size() > 2 && name.ends_with(".*")) {
      for (const TSchemaColumn& column : SchemaTable(name.substr(0, name.size() - 2)).Columns)
        expanded.emplace_back(column.Name);
    } else {
      expanded.push_back(name);
    }
  }
  return expanded;
}

namespace {

// Fifteen significant digits, so a sum computed in doubles reads as the cents it adds up.
std::string NumberText(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.15g", value);
  return text;
}

std::string TwoDigits(int value) {
  char text[4];
  std::snprintf(text, sizeof text, "%02d", value);
  return text;
}

std::string TimeText(TDateTime value) {
  int hour, minute, second, msec;
  DecodeTime(value, hour, minute, second, msec);
  std::string text = TwoDigits(hour) + ":" + TwoDigits(minute);
  // Milliseconds alone also bring out the seconds, so half a second past 08:00 reads "08:00:00"
  // and differs from a plain "08:00".
  if (second != 0 || msec != 0) text += ":" + TwoDigits(second);
  return text;
}

std::string DateText(TDateTime value) {
  int year, month, day;
  DecodeDate(value, year, month, day);
  std::string text = std::to_string(year) + "-" + TwoDigits(month) + "-" + TwoDigits(day);
  // The whole part of the value is the day and the fraction the time, so midnight shows the date
  // alone.
  if (value != std::trunc(value)) text += " " + TimeText(value);
  return text;
}

}  // namespace

std::string ValueText(const TField& field) {
  if (field.IsNull()) return "NULL";
  switch (field.DataType()) {
    case ftBoolean:
      return field.AsBoolean() ? "True" : "False";
    case ftDate:
    case ftDateTime:
      return DateText(field.AsDateTime());
    case ftTime:
      return TimeText(field.AsDateTime());
    case ftFloat:
    case ftCurrency:
    case ftBCD:
      return NumberText(field.AsFloat());
    default:
      return field.AsString();
  }
}

void ExpectResult(TDataSet& result, const TApplicationQuery& expected) {
  std::vector<std::string> names;
  for (int i = 0; i < result.Fields().Count(); ++i)
    names.push_back(result.Fields()[i]->FieldName());
  ASSERT_EQ(names, ExpandedNames(expected.Names));

  std::vector<const TField*> shown;
  for (const std::string& name : expected.Shown.empty() ? names : expected.Shown) {
    const TField* field = result.FindField(name);
    ASSERT_NE(field, nullptr) << name;
    shown.push_back(field);
  }
  std::vector<std::string> rows;
  for (result.First(); !result.Eof(); result.Next()) {
    std::string row;
    // The field pointers are found once, before the loop; each reads the row the cursor stands on.
    for (size_t i = 0; i < shown.size(); ++i) row += (i ? "|" : "") + ValueText(*shown[i]);
    rows.push_back(row);
  }

  // Rows of one run (equal sort keys) may come in any order.
  size_t expectedCount = 0;
  for (const std::vector<std::string>& run : expected.Runs) expectedCount += run.size();
  // Must stop here on a mismatch: the loop below steps through rows by the expected run sizes and
  // would pass the end if there were fewer.
  ASSERT_EQ(rows.size(), expectedCount) << ::testing::PrintToString(rows);
  auto next = rows.begin();
  // A copy, because the run is sorted below and the expected query is const.
  for (std::vector<std::string> run : expected.Runs) {
    std::vector<std::string> got(next, next + static_cast<std::ptrdiff_t>(run.size()));
    next += static_cast<std::ptrdiff_t>(run.size());
    // Sorting both sides drops the order inside a run but still counts duplicates; a row that
    // falls in another run's place fails.
    std::sort(run.begin(), run.end());
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, run) << ::testing::PrintToString(rows);
  }
}

}  // namespace orv::testing
