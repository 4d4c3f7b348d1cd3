// TOrvSQLInsert: INSERT INTO [MEMORY] [file "."] table [PASSWORD password]
//   [( columns )] VALUES ( values ) {, ( values )}
// | INSERT INTO ... [( columns )] ( SELECT ... ) | INSERT INTO ... [( columns )] SELECT ...
// Every VALUES row is checked before the first is written: with a column list it must have as
// many values as the list, without one no more than the table has fields. Rows are written in
// order; a row that fails is cancelled and the error passes on, the rows before it staying.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/sql/OrvExpressions.h"
#include "engine/sql/OrvSQLCommand.h"

namespace orv {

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
  // "Parameter Value undefined (FieldName='%s', Type='%s')" for a value that gives none.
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

  std::string TableName;
  std::string DatabaseFileName;
  std::string Password;
  std::vector<std::string> FieldNames;
  std::vector<std::vector<std::unique_ptr<TOrvExpression>>> FieldValues;
  std::unique_ptr<TOrvSQLSelect> InternalSelecter;
};

}  // namespace orv
