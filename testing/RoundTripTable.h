// A table that holds a value of every column type the engine stores, for checks that a table
// written out (as an SQL script, a copy) and read back in comes back the same. Its name has a
// blank, one column name has a blank and one is a reserved word; it has an AUTOINC primary key, a
// ZLIB-compressed BLOB, texts with quotes, "€" and "è", and a row of NULLs.
//
// Rows, in ID order:
//   1  a value in every column (below);
//   2  NULL in every column but ID;
//   3  texts with two quotes in a row, empty texts, zero, negative numbers and False.
#pragma once

#include <string>
#include <vector>

namespace orv {
class TOrvTable;
}

namespace orv::testing {

// "Dati Cedolino".
extern const char* const RoundTripTableName;

// Creates (replacing) the table in the database named databaseName and fills the three rows.
void MakeRoundTripTable(const std::string& databaseName,
                        const std::string& tableName = RoundTripTableName);

// The rows of an open table of that shape, in ID order, one text per row: each column as
// "NAME=value" (NULL for NULL; bytes and BLOBs in hexadecimal), so two tables compare equal when
// every value came back.
std::vector<std::string> RoundTripRows(TOrvTable& table);

}  // namespace orv::testing
