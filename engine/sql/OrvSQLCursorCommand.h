// TOrvSQLCursorCommand: the base of the statements that produce rows (a SELECT, a query
// expression). It parses ORDER BY after the statement's other clauses, holds the INTO target, and
// runs the query: it builds the tree of relational operators, runs it under shared table locks
// and hands out the top operator's result table as the result cursor and dataset. The tree lives
// until the next run or the statement's end.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/OrvSQLCommand.h"
#include "engine/sql/OrvSelectList.h"

namespace orv {

// Where a query's rows go: INTO [MEMORY [IMMEDIATE]] [database "."] table (MEMORY is the base's
// IntoMemory).
struct TOrvIntoTarget {
  std::string Database;
  std::string Table;  // empty: no INTO
  bool Immediate = false;
};

class TOrvKeptTables;

class TOrvSQLCursorCommand : public TOrvSQLCommand {
public:
  // nestingLevel counts the query levels around this command (sub-queries, parentheses); the
  // parse raises 20473 "Query nesting too deep at line %d, column %d" past MaxQueryNesting.
  TOrvSQLCursorCommand(TOrvLexer& lexer, TDataSet* query, int32_t nestingLevel);
  ~TOrvSQLCursorCommand() override;

  // Builds the tree, points an INTO IMMEDIATE target at a top operator that makes its own
  // result table (any other INTO is filled by a copy of the result after the run: 10403 "Error
  // importing table. Cannot copy data due to error: %s" and "\n" with the copy's log), opens
  // the tables (20225 "Table is locked" when they cannot be opened), takes the shared table
  // locks (up to 900 attempts 100 ms apart, every lock released between them, 20226 "Cannot
  // unlock table" when that fails, 20225 after the last), runs the top operator and releases the
  // locks (20227 "Cannot unlock table"). When opening or running fails, every table is unlocked
  // and closed and that failure passes on. readOnly (for a root run) is False only for a live
  // request answered by the table itself or by an INTO table; the result cursor is marked so.
  void ExecSQL(TDataSet* query, bool isRoot, bool requestLive, bool& readOnly,
               TOrvAO* parentQueryAO, TOrvCursor* parentCursor) override;
  // Where the input tables each run reads through a temporary index are kept open for the next
  // run of the same text: a run releases what the run before kept once its own tables are open.
  // Nothing is kept without it. It must outlive the statement's tree.
  void SetKeptTables(TOrvKeptTables& keptTables) { FKeptTables = &keptTables; }
  // The top operator's result table: its cursor and dataset; nil before a run.
  TOrvCursor* GetResultCursor() override;
  TDataSet* GetResultDataset() override;

  // The operator tree of the statement; the caller owns it. allowNotAppliedConditions lets a
  // condition that no operator can evaluate stay in the statement (a correlated sub-query).
  virtual std::unique_ptr<TOrvAO> BuildAOTree(TDataSet* query, bool requestLive,
                                              TOrvAO* parentQueryAO, TOrvCursor* parentCursor,
                                              bool allowNotAppliedConditions) = 0;
  // Whether every condition of the statement went into the tree.
  virtual bool AllConditionsApplied() const = 0;
  TOrvAO* GetRootAO() const { return RootAO.get(); }
  // Builds the tree as ExecSQL does for a query that is not live, with its tables open, and runs
  // nothing: the caller reads the tree's tables itself, through ReadUnderLocks (a run counts).
  void BuildForReading(TDataSet* query, TOrvAO* parentQueryAO, TOrvCursor* parentCursor);
  // Runs read over the tree with its tables' shared locks taken as ExecSQL takes them, and
  // released after (20227 when that fails); read's failure passes on. Within a run of another
  // statement (TOrvHeldReadLocks) the locks are taken at the first read and kept until that run
  // ends.
  void ReadUnderLocks(const std::function<void()>& read);
  // Creates the INTO table (replacing one of its name) with the result's columns and rows.
  void CopyResultInto(TDataSet* query);

  // Orders the operator's result by the ORDER BY items: an item without table
  // whose column is an integer n names the n-th visible column (20243 "Invalid field number in
  // ORDER BY clause: %d" outside them, 0 included); the column is then looked up in the
  // operator with unhiding (not for a grouping operator), and 30195 "Column '%s' from ORDER BY
  // clause not found" when nothing matches. A column named again after its first mention is
  // left out. Nothing happens without items.
  void ApplyOrderBy(TOrvAO& ao) const;

  // The statement is the query whose result a caller reads (not a sub-query, nor the rows an
  // INSERT takes): a read-only result of one table's rows, in the table's order or in an order
  // one of its indexes serves, may then be read from the table itself instead of a copy.
  void SetResultMayBeReadInPlace(bool value) { FResultMayBeReadInPlace = value; }

  const TOrvIntoTarget& GetInto() const { return FInto; }
  bool GetIntoMemory() const { return IntoMemory; }
  const std::vector<TOrvSortSpecification>& GetOrderBySpecs() const { return OrderBySpecs; }

  static constexpr int32_t MaxQueryNesting = 256;
  // The queries run on this thread so far (each ExecSQL, sub-queries included): the log by which
  // a caller sees how often a sub-query ran.
  static int64_t GetRunCount();
  int32_t GetNestingLevel() const override { return FNestingLevel; }

protected:
  // ORDER BY at the current token (nothing when the token is not ORDER): BY (30188 "Token '%s'
  // expected, but '%s' found at line %d, column %d" otherwise), then items
  // [table "."] column [ASC | DESC] separated by commas, appended to OrderBySpecs. A column may be
  // a name, an integer (a position in the select list), a reserved word or a parameter (its value
  // as text): 30187 "Field name expected, but '%s' found at line %d, column %d" for another
  // first token, 30186 "Unexpected token ..." after ".", 30189 "Unexpected token ..." after a
  // comma.
  void ParseOrderBy();
  // Raises 20473 at the current token when the level is past MaxQueryNesting.
  void CheckNesting() const;
  // Enters one more level of nesting at the current token (CheckNesting).
  void EnterNesting() {
    ++FNestingLevel;
    CheckNesting();
  }
  void LeaveNesting() { --FNestingLevel; }

  std::vector<TOrvSortSpecification> OrderBySpecs;
  TOrvIntoTarget FInto;
  int32_t FNestingLevel;
  TDataSet* ResultDataset = nullptr;  // the query the last tree was built for
  std::unique_ptr<TOrvAO> RootAO;     // the tree of the last run
  bool FResultMayBeReadInPlace = false;

private:
  TOrvKeptTables* FKeptTables = nullptr;
  bool FReadLocksHeld = false;  // a run holds the tree's shared locks (TOrvHeldReadLocks)

  // Releases the tree's shared locks a run held; never raises: whether they all went.
  bool ReleaseReadLocks() noexcept;

  // Takes every shared table lock of the tree, retrying as ExecSQL states.
  static void LockTablesWithRetries(TOrvAO& root);

  friend class TOrvSQLUnion;  // takes a single SELECT's INTO and its last SELECT's ORDER BY
  friend class TOrvHeldReadLocks;  // holds and releases the tree's locks for a run
};

}  // namespace orv
