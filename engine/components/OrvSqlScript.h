// A table written out as an SQL script in the engine's dialect: DROP TABLE, CREATE TABLE with its
// columns and indexes, and one INSERT per record, as TOrvExportToSqlOptions chooses. The script
// reads back through the SQL processor into the same table: names that would not scan as
// identifiers are quoted, text values and text bounds double their inner quotes, numbers are
// written without the locale's separators (a real in the shortest text that reads back the same,
// an amount with its four decimals), byte and BLOB values as MimeToBin of their Base64 text.
// Statements end with CR LF.
#pragma once

#include <string>

#include "platform/os/AnsiString.h"

namespace orv {

class TDataSet;
class TOrvAdvFieldDefs;
class TOrvAdvIndexDefs;

// What a script holds; the defaults write the structure with a DROP TABLE first and no data.
class TOrvExportToSqlOptions {
public:
  void Assign(const TOrvExportToSqlOptions& source) { *this = source; }

  // DROP TABLE (with AddDropTable) and CREATE TABLE.
  bool GetStructure() const { return FStructure; }
  void SetStructure(bool value) { FStructure = value; }
  bool GetAddDropTable() const { return FAddDropTable; }
  void SetAddDropTable(bool value) { FAddDropTable = value; }
  // The block size, compression algorithm and mode of each BLOB column.
  bool GetBlobSettings() const { return FBlobSettings; }
  void SetBlobSettings(bool value) { FBlobSettings = value; }
  // One INSERT per record, with the column names when FieldNamesInInserts.
  bool GetData() const { return FData; }
  void SetData(bool value) { FData = value; }
  bool GetFieldNamesInInserts() const { return FFieldNamesInInserts; }
  void SetFieldNamesInInserts(bool value) { FFieldNamesInInserts = value; }

private:
  bool FStructure = true;
  bool FAddDropTable = true;
  bool FBlobSettings = false;
  bool FData = false;
  bool FFieldNamesInInserts = false;
};

// The script of the table named tableName with these columns and indexes; with Data the records
// are those of `records` (open, read from its first record; each column is its field of the same
// name). The text is UTF-8.
std::string TableSqlScript(const std::string& tableName, const TOrvAdvFieldDefs& fieldDefs,
                           const TOrvAdvIndexDefs& indexDefs,
                           const TOrvExportToSqlOptions& options, TDataSet& records);

// The script in Windows-1252, the form a script file or stream holds. A character without a form
// there raises 20530 "Character U+%.4X in table '%s' has no ANSI form" rather than being written
// as another.
AnsiString SqlScriptToAnsi(const std::string& script, const std::string& tableName);

}  // namespace orv
