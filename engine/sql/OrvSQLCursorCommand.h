// TOrvSQLCursorCommand: the base of the statements that produce rows (a SELECT, a query
// expression). It parses ORDER BY after the statement's other clauses and holds the INTO target.
//
// Running a query builds a tree of relational operators; until the operators are in the engine,
// ExecSQL raises 20470 "Query feature '%s' is not supported" naming "query execution" and the
// processor's statement table has no query entry.
#pragma once

#include <cstdint>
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

class TOrvSQLCursorCommand : public TOrvSQLCommand {
public:
  // nestingLevel counts the query levels around this command (sub-queries, parentheses); the
  // parse raises 20473 "Query nesting too deep at line %d, column %d" past MaxQueryNesting.
  TOrvSQLCursorCommand(TOrvLexer& lexer, TDataSet* query, int32_t nestingLevel)
      : TOrvSQLCommand(lexer, query), FNestingLevel(nestingLevel) {}

  void ExecSQL(TDataSet* query, bool isRoot, bool requestLive, bool& readOnly,
               TOrvAO* parentQueryAO, TOrvCursor* parentCursor) override;

  // Orders the operator's result by the ORDER BY items: an item without table
  // whose column is an integer n names the n-th visible column (20243 "Invalid field number in
  // ORDER BY clause: %d" outside them, 0 included); the column is then looked up in the
  // operator with unhiding (not for a grouping operator), and 30195 "Column '%s' from ORDER BY
  // clause not found" when nothing matches. Nothing happens without items.
  void ApplyOrderBy(TOrvAO& ao) const;

  const TOrvIntoTarget& GetInto() const { return FInto; }
  bool GetIntoMemory() const { return IntoMemory; }
  const std::vector<TOrvSortSpecification>& GetOrderBySpecs() const { return OrderBySpecs; }

  static constexpr int32_t MaxQueryNesting = 256;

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

  friend class TOrvSQLUnion;  // takes a single SELECT's INTO and its last SELECT's ORDER BY
};

}  // namespace orv
