// TOrvSQLSelect: one SELECT. Parses
//   SELECT [ALL | DISTINCT] [TOP n [, first]] (* | item [[AS] alias] {, ...})
//   [INTO [MEMORY [IMMEDIATE]] [database "."] table] FROM reference {, reference}
//   [WHERE condition] [GROUP BY columns] [HAVING condition] [ORDER BY ...]
// where a reference is a table ([MEMORY] [file "."] table [[AS] alias] [PASSWORD password]), a
// sub-query, or a reference in parentheses, followed by any number of joins that nest to the
// left. The processor never runs a SELECT alone: it is a leaf of a TOrvSQLUnion.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/OrvSQLCursorCommand.h"
#include "engine/sql/OrvTableReference.h"

namespace orv {

class TOrvSQLSelect : public TOrvSQLCursorCommand {
public:
  TOrvSQLSelect(TOrvLexer& lexer, TDataSet* query, int32_t nestingLevel = 0);
  ~TOrvSQLSelect() override;

  // Parse errors, at the offending token ("... at line %d, column %d"):
  //   30155 "Blank SQL command"                          no token at all
  //   30156 "SQL token expected, but ..."                 no SELECT
  //   30158, 30159 "Integer expected, but ..."            after TOP, after its comma; also an
  //                                                      integer beyond 32 bits
  //   20471 "Invalid TOP row count %d"                    a parameter's negative TOP count
  //   30160 "Expression expected, but ..."                an empty select-list item
  //   30162 "Field pseudonym expected, but ..."           AS without an alias
  //   30165, 30166 "Table name expected, but ..."         after INTO, after its "."
  //   30184, 30185 "Token '%s' expected, but ..."         FROM, BY after GROUP
  //   30180, 30181 "Table name expected, but ..."         after FROM, after a comma of FROM
  //   30183, 30182 (same text)                            a reference that cannot be read
  //   30178 "Quoted password expected ..."                PASSWORD without a text
  //   30179 "Field name expected, but ..."                nothing readable after "("
  //   30168-30174 "Unexpected token ..."                  after CROSS, NATURAL, INNER, LEFT,
  //                                                      RIGHT, FULL, OUTER
  //   30175 "Token '%s' expected, but ..."                JOIN missing after those words
  //   30176 "Table name expected, but ..."                no reference after JOIN
  //   30167 "Token '%s' expected, but ..."                "(" missing after USING
  //   10409, 10410                                        GROUP BY items (ParseFieldList)
  //   20473 "Query nesting too deep ..."                  nesting beyond MaxQueryNesting
  // and those of the expression grammar and of ORDER BY.
  void Parse() override;

  // The operators of the SELECT: the FROM table's leaf; a projection over it for computed or
  // repeated items; WHERE placed on the deepest operator that evaluates it; the select list
  // (DISTINCT) and ORDER BY on the top operator; TOP over it; and, for a read-only answer from the
  // table alone, a projection on top so the result lives in a temporary table. A live request
  // over one table keeps the table itself on top. Raises 20470 "Query feature '%s' is not
  // supported" naming a FROM list, JOIN, a FROM sub-query, GROUP BY, an aggregate or HAVING; 30144
  // "Search condition is not applicable" for a WHERE part no operator takes (unless
  // allowNotAppliedConditions). A failure frees what was built.
  std::unique_ptr<TOrvAO> BuildAOTree(TDataSet* query, bool requestLive, TOrvAO* parentQueryAO,
                                      TOrvCursor* parentCursor,
                                      bool allowNotAppliedConditions) override;
  bool AllConditionsApplied() const override;

  bool Distinct = false;
  int32_t TopRowCount = -1;  // -1 when absent
  int32_t FirstRowNo = -1;
  bool AllFields = false;  // the select list is "*"
  std::vector<TOrvSelectListItem> SelectList;
  std::vector<std::unique_ptr<TOrvTableReference>> FromTables;
  std::unique_ptr<TOrvExpression> SearchCondition;  // WHERE
  TOrvFields GroupByFields;
  std::unique_ptr<TOrvExpression> HavingCondition;

private:
  // 20470 for what the one-table tree cannot run.
  void CheckSupported() const;
  void ParseTop();
  void ParseSelectList();
  void ParseSelectItem();
  void ParseInto();
  void ParseFrom();
  // A reference and its joins; nil when the current token starts none.
  std::unique_ptr<TOrvTableReference> ParseTableReference();
  // A table, a sub-query or a reference in parentheses, without joins; nil when none starts.
  std::unique_ptr<TOrvTableReference> ParseTablePrimary();
  // Joins after left while the current token starts one.
  void ParseJoins(TOrvTableReference& left);
  // A condition from the current token, with the select list's aliases replaced unless it is
  // "*"; the token after it becomes current.
  std::unique_ptr<TOrvExpression> ParseCondition();
  // An integer (TOP and its first row): the token's number or a parameter's value.
  int32_t IntegerOfToken(int32_t errorCode) const;
};

}  // namespace orv
