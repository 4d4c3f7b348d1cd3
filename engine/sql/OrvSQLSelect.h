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

  // The operators of the SELECT: the FROM clause's leaves and joins; a projection over them for
  // computed or repeated items; WHERE placed on the deepest operator that evaluates it; the
  // grouping (GROUP BY or an aggregate) with HAVING; the select list (DISTINCT, over a grouping
  // by a projection on top) and ORDER BY on the top operator; TOP over it; and, for a read-only
  // answer from one table alone, a projection on top so the result lives in a temporary table,
  // unless the answer is read in place (ReadsTableInPlace). A live request over one table keeps
  // the table itself on top. Raises 20270 "ON condition for
  // JOIN is not applicable", 20244 "'Having' condition is not applicable" (also for HAVING
  // without grouping) and 30144 "Search condition is not applicable" for a part no operator
  // takes (unless allowNotAppliedConditions). A failure frees what was built.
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
  // Whether a read-only answer from the table leaf alone may be read from the table itself: the
  // caller allows it, without DISTINCT, INTO or "T.*" among other items; and whether it is: with
  // no order, or one an index of the table serves as it stands.
  bool MayReadTableInPlace() const;
  bool ReadsTableInPlace(TOrvAO& leaf) const;
  // Whether GROUP BY names a column name (case ignored).
  bool GroupsByName(const std::string& name) const;
  // The operator of FROM: one table's leaf, or the references joined from the left (a FROM list
  // by WHERE's equalities between its sides, else crosswise).
  std::unique_ptr<TOrvAO> BuildSourceAO(TDataSet* query, TOrvAO* parentQueryAO,
                                        TOrvCursor* parentCursor, bool allowNotAppliedConditions);
  // The operator of one reference. whereMayJoin: the reference is on no outer join's padded
  // side, so WHERE's equalities may become an inner join's keys.
  std::unique_ptr<TOrvAO> BuildReferenceAO(TOrvTableReference& reference, TDataSet* query,
                                           TOrvAO* parentQueryAO, TOrvCursor* parentCursor,
                                           bool allowNotAppliedConditions, bool whereMayJoin);
  std::unique_ptr<TOrvAO> BuildJoinAO(TOrvTableReference& reference, TDataSet* query,
                                      TOrvAO* parentQueryAO, TOrvCursor* parentCursor,
                                      bool allowNotAppliedConditions, bool whereMayJoin);

  bool FSubqueryHasNotAppliedConditions = false;  // a FROM sub-query left conditions unplaced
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
