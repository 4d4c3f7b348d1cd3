// TOrvExprNodeSubquery: a query inside an expression: a scalar sub-query, the query of EXISTS, of
// IN, of a quantified comparison (ALL, ANY, SOME), and the row sub-query of UPDATE ... SET
// (columns) = (SELECT ...).
//
// The node remembers where its query's text starts in the lexer (whose ownership it shares, so
// the tokens outlive every copy of the node) and parses it again whenever it needs a new
// statement. A query that reads no column of the enclosing query runs once and its result is kept
// until the node is freed (the node lives as long as one run of the statement around it). A query
// that reads them (correlated) runs at every evaluation, with the enclosing row in view; when it
// is one table's rows through a filter and a choice of its columns, EXISTS, IN, the quantified
// comparisons and a value sub-query keep the statement planned once and read that table again
// for each enclosing row, its filter bound to the row, instead of parsing, planning and running
// the query anew (all but EXISTS after one whole run, which meets the checks of the node's place;
// a value only when the query has no order of its own, as its answer is the first row).
//
// Trial builds (where the node may be evaluated, its type and size) depend only on the text and
// the columns offered to it, so their answers are kept for the lexer's life and shared by every
// node made from the same text: nested sub-queries are planned once, not once per enclosing plan.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/sql/OrvEnclosingRows.h"
#include "engine/sql/OrvExprNode.h"

namespace orv {

class TDataSet;
class TOrvAOTable;
class TOrvLexer;
class TOrvSQLUnion;

enum TOrvQuantifier : uint8_t { qUNDEFINED, qALL, qANY };

class TOrvExprNodeSubquery : public TOrvExprTreeNode {
public:
  // Reads the query from the lexer's current token (its SELECT, or "(" before it) to its end and
  // leaves the token after it current. mustHaveOneField and mustHaveOneRow are the checks of the
  // node's place in the grammar; dataset is the query on whose behalf the sub-query runs (not
  // owned); nestingLevel counts the query levels around the sub-query (20473 past the bound).
  TOrvExprNodeSubquery(bool mustHaveOneField, bool mustHaveOneRow, TDataSet* dataset,
                       std::shared_ptr<TOrvLexer> lexer, int32_t nestingLevel);
  ~TOrvExprNodeSubquery() override;
  // A copy reading the same text: its bindings and flags, not a kept result.
  std::unique_ptr<TOrvExprTreeNode> Clone() const override;

  // Keeps the operator whose current row the outer columns read, and the row around it for the
  // columns of queries further out. A correlated query is planned there once, so that the
  // columns it reads through ao are kept by ao's inputs when they are materialised.
  void AssignAO(TOrvAO* ao, TOrvAO* parentQueryAO, TOrvCursor* parentCursor) override;
  // Keeps the cursor whose row the outer columns read and its current record buffer, and the
  // row around it.
  void AssignCursor(TOrvCursor* cursor, void* parentQueryAO, TOrvCursor* parentCursor) override;
  // Keeps the record buffer the cursor shows while the query runs (either kind of call).
  void AssignCursorBuffer(uint8_t* buffer, bool applyToParentQueryFields) override;
  // Whether every condition of the query finds its columns when ao's columns are offered as the
  // enclosing query's (and those of the rows around ao further out).
  bool CanBeAssigned(TOrvAO* ao, TOrvAO* parentQueryAO, TOrvCursor* parentCursor,
                     bool forHavingClause) override;
  // The type and size of the query's first shown column.
  TOrvAdvancedFieldType GetDataType() override;
  int32_t GetDataSize() override;

  // The query gives at least one row.
  bool Exists();
  // Some row's first column equals value (case counts; NULL equals no value): never NULL.
  bool IsValueIn(const TOrvVariant& value);
  // value op ANY: some row's first column c has value op c. value op ALL: every row's does,
  // True over no rows. Never NULL.
  bool QuantifiedCompare(TOrvDataOperator op, TOrvQuantifier quantifier,
                         const TOrvVariant& value);
  // Reads the first row of the query (NULLs when it has none) for GetSubqueryFieldValue.
  void ResetSubqueryFieldValues();
  // The column fieldNo of the row read last; nil beyond its columns.
  const TOrvVariant* GetSubqueryFieldValue(int32_t fieldNo) const;

  // Whether the query reads a column of a query around it (planned with nothing around); asked
  // once per node.
  bool IsCorrelated();

protected:
  // The first column of the first row; NULL over no rows. With the one-field and one-row checks
  // of a value: 20246 "Subquery must have only one result field, but subquery's FieldCount=%d",
  // 20249 "Subquery must have one row, but it contains 0 rows", 20247 "Subquery must have only
  // one row".
  TOrvVariant& Evaluate() override;
  TOrvExprNodeSubquery(const TOrvExprNodeSubquery& source);

private:
  struct TFacts;
  // Runs the query (or takes the kept result) and applies step to the executed statement. The
  // cursor shows its own buffer again and a correlated statement is freed on every path.
  void Run(const std::function<void(TOrvSQLUnion&)>& step);
  // Parses and builds the correlated query once, the first time it is asked, and keeps the
  // statement when its rows are one table's (FRowsStatement); whether it was kept.
  bool PlanRowsOnce();
  // Whether this evaluation reads the kept statement's table for the enclosing row instead of
  // running the query: a correlated query over one table, after its first run; needsOrder asks
  // further that the table's own order be the query's (no ORDER BY, no DISTINCT).
  bool ReadsRowsPerEnclosingRow(bool needsOrder);
  // Binds the kept statement's table to the enclosing row the node now points at and hands read
  // its rows, under the table's shared lock.
  void ReadRowsForCurrentRow(const std::function<void(TDataSet&)>& read);
  // Binds the kept statement's table filter to the rows in view, unless it is bound to them
  // already (the same operators, cursors and record buffers), when the table's kept record
  // matches are only cleared.
  void BindRowsToView();
  // Parses the query at its start into a new statement; the lexer's position is put back.
  std::unique_ptr<TOrvSQLUnion> ParseStatement() const;
  // The checks of the node's place on an executed statement.
  void CheckResult(TOrvSQLUnion& statement) const;
  // The memo of the lexer's sub-queries, made on first use.
  TFacts& Facts() const;

  bool FMustHaveOneField;
  bool FMustHaveOneRow;
  TDataSet* LDataset;                   // not owned
  std::shared_ptr<TOrvLexer> FLexer;    // shared with the statement and every copy
  int32_t FNestingLevel;
  int32_t FCommandNo = -1;              // where the query starts in the lexer
  int32_t FTokenNo = -1;
  TOrvAO* LAO = nullptr;                // the enclosing operator (outer columns), not owned
  TOrvCursor* LCursor = nullptr;        // the enclosing cursor, not owned
  uint8_t* LCursorRecordBuffer = nullptr;  // the enclosing row the cursor shows while running
  TOrvEnclosingRow FAround;  // the row around the enclosing query, for columns further out
  std::unique_ptr<TOrvSQLUnion> FSubquery;  // the kept statement of an uncorrelated query
  // The kept statement of a correlated query read again per enclosing row, and its table.
  std::unique_ptr<TOrvSQLUnion> FRowsStatement;
  TOrvAOTable* LRowsTable = nullptr;
  int32_t LRowsColumn = 0;     // the table's column the query's first shown column reads
  // What the table's filter was last bound to (BindRowsToView), and the list being compared.
  std::vector<const void*> FBoundView;
  std::vector<const void*> FViewScratch;
  bool FRowsPlanned = false;
  bool FRowsChecked = false;   // a whole run has met the checks of the node's place
  int8_t FCorrelated = -1;  // -1 until asked, then 0 or 1
  std::vector<std::unique_ptr<TOrvVariant>> FFieldValues;  // the row of a row sub-query
  TOrvVariant FPriorValueToCheck;           // the value of the last IN test
  bool FPriorResult = false;
  bool FPriorResultInitialized = false;
};

}  // namespace orv
