/*
 * Keeps one list of columns that drives everything here: it defines the table, fills its rows
 * through the setters stored with each column, and later turns the rows into text. A column added
 * to the list is therefore created, filled and compared without further code. The table is made
 * and closed by one function and read by the other through a table object the caller has already
 * opened.
 */
#include "testing/RoundTripTable.h"

#include <functional>

#include "engine/components/OrvTable.h"
#include "platform/data/Field.h"
#include "platform/os/DateTime.h"
#include "testing/HexBytes.h"

namespace orv::testing {

const char* const RoundTripTableName = "Dati Cedolino";

namespace {

// Size stays 0 for the types given no length here. An empty First or Third means that the column
// is left to the engine, as for ID.
struct TColumn {
  const char* Name;
  TOrvAdvancedFieldType Type;
  int32_t Size;
  // The value of row 1 and of row 3, set through the column's field.
  std::function<void(TField&)> First;
  std::function<void(TField&)> Third;
};

// The setters capture their value by copy because they stay in the static list long after the
// argument is gone.
std::function<void(TField&)> Text(const std::string& value) {
  return [value](TField& field) { field.SetAsString(value); };
}
// For a value with zero bytes the caller must pass a std::string of explicit length; a bare
// literal would end at its first zero.
std::function<void(TField&)> Bytes(const std::string& value) {
  return [value](TField& field) { field.SetAsAnsiString(AnsiString(value)); };
}
// Takes 64 bits so that 4294967295 and 9007199254740993 (2^53 + 1, which a double cannot hold)
// arrive unchanged.
std::function<void(TField&)> Integer(int64_t value) {
  return [value](TField& field) { field.SetAsLargeInt(value); };
}
std::function<void(TField&)> Real(double value) {
  return [value](TField& field) { field.SetAsFloat(value); };
}
std::function<void(TField&)> Moment(TDateTime value) {
  return [value](TField& field) { field.SetAsDateTime(value); };
}
std::function<void(TField&)> Logical(bool value) {
  return [value](TField& field) { field.SetAsBoolean(value); };
}

// The order here is the column order of the table and of each row's text. The list is built at the
// first call.
const std::vector<TColumn>& Columns() {
  static const std::vector<TColumn> columns{
      {"ID", aftAutoInc, 0, nullptr, nullptr},
      {"Nome Cognome", aftString, 30, Text("D'Amico Sant\xC3\xA8"), Text("''")},
      {"ORDER", aftInteger, 0, Integer(2147483647), Integer(-2147483647 - 1)},
      {"CH", aftChar, 5, Text("ab'c"), Text("")},
      {"WC", aftWideChar, 5, Text("\xE2\x82\xAC"), Text("")},
      {"WS", aftWideString, 20, Text("l'\xE2\x82\xAC \xC3\xA8"), Text("''''")},
      {"SI", aftShortint, 0, Integer(-128), Integer(0)},
      {"SM", aftSmallint, 0, Integer(32767), Integer(-1)},
      {"LI", aftLargeint, 0, Integer(9007199254740993), Integer(-9007199254740993)},
      {"UB", aftByte, 0, Integer(255), Integer(0)},
      {"WO", aftWord, 0, Integer(65535), Integer(0)},
      {"CA", aftCardinal, 0, Integer(4294967295), Integer(0)},
      {"SG", aftSingle, 0, Real(1.5), Real(-0.25)},
      {"DB", aftDouble, 0, Real(0.1), Real(-1e300)},
      {"EX", aftExtended, 0, Real(2.25), Real(0)},
      {"BO", aftBoolean, 0, Logical(true), Logical(false)},
      {"CU", aftCurrency, 0, [](TField& f) { f.SetAsCurrency(Currency{123456}); },
       [](TField& f) { f.SetAsCurrency(Currency{-125}); }},
      {"DA", aftDate, 0, Moment(EncodeDate(1990, 5, 7)), Moment(EncodeDate(1900, 1, 1))},
      {"TI", aftTime, 0, Moment(EncodeTime(8, 3, 5, 0)), Moment(EncodeTime(0, 0, 0, 0))},
      {"DT", aftDateTime, 0, Moment(EncodeDate(2026, 12, 13) + EncodeTime(7, 5, 9, 0)),
       Moment(EncodeDate(1899, 12, 30))},
      {"TS", aftTimeStamp, 0, Moment(EncodeDate(2000, 2, 29) + EncodeTime(23, 59, 59, 0)),
       Moment(EncodeDate(1970, 1, 1))},
      {"BT", aftBytes, 4, Bytes(std::string("\x00\x01\xFE\xFF", 4)), Bytes(std::string(4, '\0'))},
      {"VB", aftVarBytes, 6, Bytes("ab"), Bytes("'")},
      {"BL", aftBlob, 0, Bytes("ABCDABCDABCDABCD"), Bytes(std::string("\x00", 1))},
      {"GR", aftGraphic, 0, Bytes("GIF8"), Bytes("x")},
      {"ME", aftMemo, 0, Text("it's \xE2\x82\xAC"), Text("'")},
      {"FM", aftFormattedMemo, 0, Text("{\\rtf1}"), Text("-")},
      {"WM", aftWideMemo, 0, Text("\xE2\x82\xAC"), Text("''")},
      {"GU", aftGuid, 0, Text("{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"),
       Text("{00000000-0000-0000-0000-000000000000}")},
  };
  return columns;
}

}  // namespace

void MakeRoundTripTable(const std::string& databaseName, const std::string& tableName) {
  TOrvTable table(nullptr);
  table.SetDatabaseName(databaseName);
  table.SetTableName(tableName);
  // The field and index definitions must be complete before CreateTable, which makes the table
  // from them. Only BL gets compression; GR and the memos are stored without it.
  for (const TColumn& column : Columns()) {
    table.AdvFieldDefs().Add(column.Name, column.Type, column.Size, column.Type == aftAutoInc,
                             column.Type == aftBlob ? caZLIB : caNone,
                             column.Type == aftBlob ? 6 : 0);
  }
  table.AdvIndexDefs().Add("PK", "ID", ixPrimary);
  table.CreateTable();
  table.Open();
  for (int row = 1; row <= 3; ++row) {
    table.Append();
    for (const TColumn& column : Columns()) {
      const auto& set = row == 1 ? column.First : column.Third;
      // Row 2 sets nothing, which leaves its columns NULL. The test of set skips ID, whose empty
      // function would throw if called.
      if (row != 2 && set) set(*table.FieldByName(column.Name));
    }
    table.Post();
  }
  table.Close();
}

// Leaves the caller's table on index PK and positioned at its end.
std::vector<std::string> RoundTripRows(TOrvTable& table) {
  std::vector<std::string> rows;
  table.SetIndexName("PK");
  for (table.First(); !table.Eof(); table.Next()) {
    std::string row;
    for (const TColumn& column : Columns()) {
      const TField& field = *table.FieldByName(column.Name);
      std::string value;
      // NULL is tested first so that it differs from an empty text: "CH=NULL" against "CH=".
      if (field.IsNull()) {
        value = "NULL";
      } else if (field.IsBlob() || column.Type == aftBytes || column.Type == aftVarBytes) {
        // Memos are taken out of the hexadecimal branch and read as text. The other binary values
        // go through hexadecimal so that zero bytes, such as BL's in row 3, still show.
        value = column.Type == aftMemo || column.Type == aftWideMemo ||
                        column.Type == aftFormattedMemo
                    ? field.AsString()
                    : BytesToHex(field.AsAnsiString().bytes().data(), field.AsAnsiString().bytes().size());
      } else {
        value = field.AsString();
      }
      // The separator goes before every column but the first, giving "ID=1; Nome Cognome=...".
      row += std::string(row.empty() ? "" : "; ") + column.Name + "=" + value;
    }
    rows.push_back(row);
  }
  return rows;
}

}  // namespace orv::testing
