// TOrvSQLInsert: INSERT INTO [MEMORY] [file "."] table [PASSWORD password]
//   [( columns )] VALUES ( values ) {, ( values )}
// | INSERT INTO ... [( columns )] ( SELECT ... ) | INSERT INTO ... [( columns )] SELECT ...
// Every VALUES row is checked before the first is written: with a column list it must have as
// many values as the list, without one no more than the table has fields. Rows are written in
// order; a row that fails is cancelled and the error passes on, the rows before it staying. An
// INSERT ... SELECT that fails part-way inserts no row.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/sql/OrvExpressions.h"
#include "engine/sql/OrvSQLCommand.h"

namespace orv {

class TField;
class TOrvSQLSelect;

class TOrvSQLInsert : public TOrvSQLCommand {
public:
  TOrvSQLInsert(TOrvLexer& lexer, TDataSet* query);
  ~TOrvSQLInsert() override;

  // Errors at the token: 30205 nothing after INSERT; 30206 naming INTO; 30207, 30208, 30493
  // "Table name expected ..." (the table, after MEMORY, after "."); 30209, 30211 "Unexpected end
  // ..." after the table, after the password; 30210 a password that is no quoted text or
  // parameter; 2156 "Field name expected ..." in the column list, 30212 "')' or ',' symbol
  // expected ..." after a column, 30213 nothing or no VALUES, "(" or SELECT after it; 20256
  // "Missing symbol ')' ..." after a SELECT in parentheses; 30214 "'(' symbol expected ..."
  // before a row; 30357 "Error parsing parameter '%s' ..." for an empty value; 30203 a row cut
  // short; 20480 "')' or ',' symbol expected ..." after a value; 20259 "Number of field names
  // does not equal the number of field values: %d <> %d. Found at line %d, column %d" at the
  // "(" of a row whose count differs from the list's.
  void Parse() override;
  // Writes the rows (RowsAffected counts them). 20482 "Number of values (%d) exceeds the number
  // of fields (%d) of table '%s'" for a row longer than the table, before any row; 30356
  // "Parameter Value undefined (FieldName='%s', Type='%s')" for a value that gives none. With a
  // SELECT: its column count is checked first (20259, 20482); a copy that logs anything raises
  // 10403 "Error importing table. Cannot copy data due to error: %s" and "\n", with the log
  // and inserts nothing; outside a transaction the target's RW lock (1125 tries 80 ms apart)
  // failing raises 20224 "Table is locked".
  void ExecSQL(TDataSet* query, bool isRoot, bool requestLive, bool& readOnly,
               TOrvAO* parentQueryAO, TOrvCursor* parentCursor) override;

  const std::string& GetTableName() const { return TableName; }
  const std::string& GetDatabaseFileName() const { return DatabaseFileName; }
  const std::string& GetPassword() const { return Password; }
  bool GetInMemory() const { return IntoMemory; }
  const std::vector<std::string>& GetFieldNames() const { return FieldNames; }
  // One list of values per row.
  const std::vector<std::vector<std::unique_ptr<TOrvExpression>>>& GetFieldValues() const {
    return FieldValues;
  }
  const TOrvSQLSelect* GetInternalSelecter() const { return InternalSelecter.get(); }

private:
  void ParseTarget();
  void ParseColumnList();
  void ParseValues();
  void ParseSelect();
  // 20259 (a column list of another length) or 20482 (more values than target has fields).
  void CheckValueCount(int32_t count, const TDataSet& target) const;
  // The field that value index of a row goes to: by the column list, else by position.
  TField& TargetField(TDataSet& target, int32_t index) const;
  // INSERT ... SELECT: the selected rows copied aside into a temporary table, then into the
  // target under its write lock and a batch; a failure part-way leaves the target as it was.
  void InsertSelected(TDataSet* query, bool isRoot, bool& readOnly);

  std::string TableName;
  std::string DatabaseFileName;
  std::string Password;
  std::vector<std::string> FieldNames;
  std::vector<std::vector<std::unique_ptr<TOrvExpression>>> FieldValues;
  std::unique_ptr<TOrvSQLSelect> InternalSelecter;
  TToken FSelectToken;  // the SELECT's first word, where a column-count error is reported
};

}  // namespace orv
