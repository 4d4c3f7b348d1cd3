// The program's own queries over a small copy of its data, for any runner of SQL (the processor,
// the query component) to replay. ApplicationData() are the INSERT statements that fill the
// tables of the program's schema (testing/ApplicationSchema.h) once they are created empty: rows
// with NULL dates and flags, empty texts, a relationship whose employer is gone, two payslips in
// one month, deadlines without a relationship and without a date, accents and apostrophes, and
// equal sort keys. ApplicationQueries() are the program's SELECTs, each named as the program's list
// of statements names it (app/core/IstruzioniSql.h) and run with the text found there, with the
// parameters the program passes and the result it must give, written out by hand.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orv {
class TDataSet;
class TField;
}

namespace orv::testing {

enum TQueryParamType { qpInteger, qpFloat, qpDate, qpText, qpBoolean };

// A parameter as the program binds it; Text is its value written out ("2026-03-10" for a date,
// "True" for a Boolean, "9.5" for a number).
struct TQueryParam {
  std::string Name;
  TQueryParamType Type;
  std::string Text;
};

struct TApplicationQuery {
  // The statement's name in IstruzioniProgramma() ("Cedolini.Ultimo"); a structural check of the
  // data module, which stands outside that list, is given by its text.
  std::string Nome;
  std::vector<TQueryParam> Params;
  // Every result column's name in order; "TABLE.*" stands for all the columns of that table.
  std::vector<std::string> Names;
  // The columns the rows show, by name; empty for all of them.
  std::vector<std::string> Shown;
  // The rows (the shown columns' texts, see ValueText, joined by "|"), in runs: the runs come in
  // order, the rows of one run (equal sort keys, or a result without ORDER BY) in any order.
  std::vector<std::vector<std::string>> Runs;
};

// The text the query runs: its statement's text in IstruzioniProgramma(), or Nome itself when it
// is a text; raises Exception for a name the program does not have.
std::string QueryText(const TApplicationQuery& query);
// Whether the entry gives its statement by text rather than by name.
bool GivenByText(const TApplicationQuery& query);

// The statements that fill the program's tables, in order (the auto-increment keys count from 1
// in each table).
const std::vector<std::string>& ApplicationData();
// The program's queries.
const std::vector<TApplicationQuery>& ApplicationQueries();

// Names with every "TABLE.*" replaced by that table's columns.
std::vector<std::string> ExpandedNames(const std::vector<std::string>& names);
// A value as the expected rows write it: "NULL"; "True" / "False"; a date "2026-03-10" (a time
// of day adds " hh:nn"), a time "hh:nn"; a number to fifteen significant digits ("9.5", "-2.75",
// "1010"); a text as it is.
std::string ValueText(const TField& field);
// Compares an open result's column names and rows with the expected ones (gtest failures).
void ExpectResult(TDataSet& result, const TApplicationQuery& expected);

}  // namespace orv::testing
