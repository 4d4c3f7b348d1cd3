// TOrvSQLUpdate: UPDATE [MEMORY] [file "."] table [alias] [PASSWORD password]
//   SET column = value {, column = value} [WHERE condition]
// and TOrvSQLDelete: DELETE FROM ... [WHERE condition] (every clause a SELECT takes after its
// select list). Both find their rows through an internal live SELECT * over the table with the
// statement's WHERE, and change them by bookmark through a second table object.
//
// Outside a transaction the statement holds the table's write lock (TOrvTableWriteLock, 20223
// "Table is locked") and works inside a batch; a failure cancels the batch, and on a MEMORY table
// (whose batch undoes nothing) the statement puts back the rows it changed, in a transaction too.
// An UPDATE is tried up to UpdateAttempts times, UpdateRetryPause ms apart; each attempt first
// collects the matching rows, so a row whose key moves is changed once.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/sql/OrvExpressions.h"
#include "engine/sql/OrvSQLCommand.h"
#include "platform/data/DataSet.h"

namespace orv {

class TOrvSQLSelect;
class TOrvRowJournal;

class TOrvSQLUpdate : public TOrvSQLCommand {
public:
  static constexpr int32_t UpdateAttempts = 15;
  static constexpr uint32_t UpdateRetryPause = 100;

  TOrvSQLUpdate(TOrvLexer& lexer, TDataSet* query);
  ~TOrvSQLUpdate() override;

  // Errors at the token: 30217 "Table name expected ..." after UPDATE; 30220 naming SET; 30221
  // naming "=" (also after a qualifier that is not the table's name: an alias is none); 30222
  // naming "," between assignments; 30223 "Unexpected end ..." after a final comma; 30494, 30495
  // naming ")" and "=" in the row form "SET (columns) = (SELECT ...)", 20494 naming SELECT when
  // no sub-query follows its "=", 30497 "Unexpected end ..." when nothing does; and the internal
  // SELECT's errors for the WHERE. The row form gives the i-th column the i-th value of the
  // sub-query's first row (NULL for a column beyond its values, or over no rows).
  void Parse() override;
  void ExecSQL(TDataSet* query, bool isRoot, bool requestLive, bool& readOnly,
               TOrvAO* parentQueryAO, TOrvCursor* parentCursor) override;

  const std::string& GetTableName() const { return TableName; }
  const std::string& GetTablePseudonym() const { return FTablePseudonym; }
  const std::vector<std::string>& GetFieldNames() const { return FieldNames; }
  const TOrvSQLSelect& GetInternalSelecter() const { return *InternalSelecter; }

private:
  void ParseAssignments();
  void ParseRowAssignment();
  void BuildInternalSelect();
  // The new values of the row table stands on, read before any column of it changes.
  std::vector<std::unique_ptr<TOrvVariant>> NewValues(TDataSet& table);
  // Changes every row of the live result once through table, each recorded in the journal;
  // answers their number.
  int32_t UpdateRows(TDataSet& result, TDataSet& table, TOrvRowJournal& journal);

  std::string DatabaseFileName;
  std::string TableName;
  std::string Password;
  std::vector<std::string> FieldNames;
  std::vector<std::unique_ptr<TOrvExpression>> FieldValues;  // one per column
  std::unique_ptr<TOrvExpression> FieldValuesSubqueryExpr;   // the row form's sub-query
  std::unique_ptr<TOrvSQLSelect> InternalSelecter;
  // The internal SELECT's tokens; shared with the sub-queries of its WHERE.
  std::shared_ptr<TOrvLexer> FSelectLexer;
  std::string FTablePseudonym;
};

class TOrvSQLDelete : public TOrvSQLCommand {
public:
  TOrvSQLDelete(TOrvLexer& lexer, TDataSet* query);
  ~TOrvSQLDelete() override;

  // The command read as SELECT * followed by everything after DELETE: 30184 "Token '%s'
  // expected, but '%s' found ..." naming FROM without it, the SELECT's errors, and 20260 "End of
  // SQL command expected, but '%s' found ..." for a token it leaves.
  void Parse() override;
  void ExecSQL(TDataSet* query, bool isRoot, bool requestLive, bool& readOnly,
               TOrvAO* parentQueryAO, TOrvCursor* parentCursor) override;

  const TOrvSQLSelect& GetInternalSelecter() const { return *InternalSelecter; }

private:
  std::unique_ptr<TOrvSQLSelect> InternalSelecter;
  std::shared_ptr<TOrvLexer> FSelectLexer;
  std::string TableName;
};

// Collects the bookmarks of every row of the live result, from its first.
std::vector<TBookmark> CollectBookmarks(TDataSet& result);

}  // namespace orv
