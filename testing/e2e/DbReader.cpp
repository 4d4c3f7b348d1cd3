// e2e_reader <database file> "<SELECT ...>"
//
// Reads the program's database from a second process while the program may hold it open, and
// prints the rows of one SELECT so that a test can compare them with figures written by hand.
//
// The file is opened as the program's data module opens it (shared, single-user, no password,
// the Italian format settings for the literals of the text), but for reading only and without a
// question: such a connection follows the commits of the program that holds the file and never
// writes, so it neither waits for the program beyond a commit under way nor leaves it reading
// only. A journal left by a killed program is therefore not rolled back here: the program's next
// start does that.
//
// Output: a line of column names, then one line per row, fields separated by a TAB, each in a
// form that does not depend on the locale (see CanonicalText). Nothing is printed on stdout
// unless the whole result was read. On any failure the error's text goes to stderr and the exit
// status is 1.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvMain.h"
#include "engine/components/OrvQuery.h"
#include "platform/data/Field.h"
#include "platform/os/DateTime.h"
#include "platform/os/FormatSettings.h"
#include "testing/HexBytes.h"

namespace {

using namespace orv;

// Text as stored, with the characters that would break the line layout escaped.
std::string EscapedText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\\': out += "\\\\"; break;
      default: out += c;
    }
  }
  return out;
}

// Ten-thousandths as a decimal with exactly four decimals: "-14.0200".
std::string CurrencyText(Currency value) {
  const bool negative = value.Value < 0;
  // The magnitude in unsigned arithmetic, so the most negative amount has one too.
  const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value.Value)
                                      : static_cast<uint64_t>(value.Value);
  char fraction[8];
  std::snprintf(fraction, sizeof fraction, "%04u", static_cast<unsigned>(magnitude % 10000));
  return (negative ? "-" : "") + std::to_string(magnitude / 10000) + "." + fraction;
}

// The shortest text that reads back as the same double, with '.'.
std::string FloatText(double value) {
  char buffer[32];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string DateText(TDateTime value) {
  int year, month, day;
  DecodeDate(value, year, month, day);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", day, month, year);
  return buffer;
}

// Whole seconds; the milliseconds are left out.
std::string TimeText(TDateTime value) {
  int hour, minute, second, millisecond;
  DecodeTime(value, hour, minute, second, millisecond);
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%02d:%02d:%02d", hour, minute, second);
  return buffer;
}

// The canonical text of a field's value: NULL; True/False; integers plain; money with four
// decimals; reals shortest; dd/mm/yyyy, hh:mm:ss and both; texts escaped; bytes in hexadecimal.
std::string CanonicalText(const TField& field) {
  if (field.IsNull()) return "NULL";
  switch (field.DataType()) {
    case ftBoolean: return field.AsBoolean() ? "True" : "False";
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint: return std::to_string(field.AsLargeInt());
    case ftCurrency: return CurrencyText(field.AsCurrency());
    case ftFloat: return FloatText(field.AsFloat());
    case ftDate: return DateText(field.AsDateTime());
    case ftTime: return TimeText(field.AsDateTime());
    case ftDateTime:
    case ftTimeStamp: return DateText(field.AsDateTime()) + " " + TimeText(field.AsDateTime());
    case ftBytes:
    case ftVarBytes:
    case ftBlob:
    case ftGraphic:
    case ftParadoxOle:
    case ftDBaseOle:
    case ftTypedBinary:
    case ftOraBlob: {
      const AnsiString bytes = field.AsAnsiString();
      return testing::BytesToHex(bytes.data(), bytes.size());
    }
    default: return EscapedText(field.AsString());
  }
}

// The result from its first row: the names, then the rows.
std::string ResultText(TOrvQuery& query) {
  std::string out;
  const TFields& fields = query.Fields();
  for (int i = 0; i < fields.Count(); ++i)
    out += (i ? "\t" : "") + EscapedText(fields[i]->FieldName());
  out += '\n';
  for (query.First(); !query.Eof(); query.Next()) {
    for (int i = 0; i < fields.Count(); ++i)
      out += (i ? "\t" : "") + CanonicalText(*fields[i]);
    out += '\n';
  }
  return out;
}

std::string ReadRows(const std::string& fileName, const std::string& sql) {
  TOrvDatabase database(nullptr);
  database.SetDatabaseName("E2EReader");
  database.SetDatabaseFileName(fileName);
  database.SetReadOnly(true);
  database.SetSilentMode(true);
  database.SetNoRequestAutoRepair(true);
  database.Open();
  std::string text;
  {
    TOrvQuery query(nullptr);
    query.SetDatabaseName(database.GetDatabaseName());
    query.SetSQL(sql);
    query.Open();
    text = ResultText(query);
    query.Close();
  }
  database.Close();
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: e2e_reader <database file> \"<SELECT ...>\"\n";
    return 1;
  }
  TScopedFormatSettings italian(TFormatSettings::Italian());
  int status = 0;
  InitializeOrvMain();
  try {
    std::cout << ReadRows(argv[1], argv[2]) << std::flush;
  } catch (const std::exception& error) {
    std::cerr << error.what() << '\n';
    status = 1;
  }
  FinalizeOrvMain();
  return status;
}
