// Boolean and comparison nodes: NOT, AND, OR, LIKE, IN, BETWEEN, EXISTS, IS [NOT] NULL, and = <> <
// > <= >=, plain or quantified (ALL, ANY) over a sub-query. AND, OR and NOT follow three-valued
// logic; IN lists, BETWEEN and LIKE may yield NULL; a comparison never does: with its three-valued
// flag a NULL operand makes it False, without it NULL ranks below every value and equals NULL. IN
// over a sub-query, EXISTS and quantified comparisons answer what the sub-query node tells, never
// NULL. These are also the nodes that serve indexes.
#pragma once

#include <optional>
#include <string>

#include "engine/sql/OrvExprConstantOperand.h"
#include "engine/sql/OrvExprNode.h"
#include "engine/sql/OrvExprNodeSubquery.h"

namespace orv {

class TOrvExprNodeBoolean : public TOrvExprTreeNode {
public:
  TOrvExprNodeBoolean(TOrvDataOperator op, bool caseInsensitive, bool partialKey,
                      std::string escapeStr = {})
      : TOrvExprTreeNode(op, caseInsensitive, partialKey), EscapeStr(std::move(escapeStr)) {}
  std::unique_ptr<TOrvExprTreeNode> Clone() const override;

  // Only IS NULL and IS NOT NULL over a plain column serve an index, and BETWEEN two constants
  // over a plain column that is not text, as a range of the index's first column.
  bool CanUseIndex(int32_t indexColumnNo, TOrvSearchCondition conditionSearchOperator,
                   const TOrvIndexDef& indexDef, int32_t sessionID) override;
  void AddAsIndexScanCondition(TOrvScanSearchConditionArray& scanConditions,
                               const TOrvIndexDef& indexDef,
                               TOrvExpression& expression) override;
  void ExtendIndexScanCondition(TOrvScanSearchCondition& scanCondition,
                                const TOrvIndexDef& indexDef,
                                TOrvExpression& expression) override;

  std::string EscapeStr;  // the LIKE escape character; empty when none

protected:
  // 30116 "Unknown operator: '%s'" for an operator of another node class; 30120 "Non-string
  // argument in function '%s'" for LIKE over values that are no text.
  TOrvVariant& Evaluate() override;
  TOrvExprNodeBoolean(const TOrvExprNodeBoolean& source) = default;

private:
  // The bare column of IS [NOT] NULL and BETWEEN; 20254 "Pointer is nil" when it is none or is
  // not bound.
  const TOrvExprNodeField& BoundColumn() const;
  // Whether BETWEEN's column leads the index and both bounds are constants that are keys of the
  // column's type.
  bool BoundsServeIndex(int32_t indexColumnNo, const TOrvIndexDef& indexDef,
                        int32_t sessionID) const;
  // The operator's result without its NOT, or nothing when it is unknown (NULL).
  std::optional<bool> EvaluateLike();
  std::optional<bool> EvaluateIn();
  std::optional<bool> EvaluateBetween();

  // BETWEEN's bounds when they are constants.
  TOrvConstantOperand FLow;
  TOrvConstantOperand FHigh;
};

class TOrvExprNodeComparison : public TOrvExprTreeNode {
public:
  TOrvExprNodeComparison(TOrvDataOperator op, std::unique_ptr<TOrvExprTreeNode> left,
                         std::unique_ptr<TOrvExprTreeNode> right, bool trueFalseNullLogic,
                         bool caseInsensitive, bool partialKey);
  std::unique_ptr<TOrvExprTreeNode> Clone() const override;

  // A text constant compared with a column of ANSI text becomes ANSI text.
  void AdjustOperandTypes() override;
  bool CanUseIndex(int32_t indexColumnNo, TOrvSearchCondition conditionSearchOperator,
                   const TOrvIndexDef& indexDef, int32_t sessionID) override;
  void AddAsIndexScanCondition(TOrvScanSearchConditionArray& scanConditions,
                               const TOrvIndexDef& indexDef,
                               TOrvExpression& expression) override;
  void ExtendIndexScanCondition(TOrvScanSearchCondition& scanCondition,
                                const TOrvIndexDef& indexDef,
                                TOrvExpression& expression) override;

  // The column and constant operands an index can use; both nil when there is no such pair. A
  // column under UPPER or LOWER counts only beside a constant of that case, and then makes the
  // comparison case-insensitive.
  void GetFieldAndConstNodes(TOrvExprNodeField*& fieldNode, TOrvExprNodeConst*& constNode);
  // "column = column" with the columns in different operators, each found exactly once there
  // (and unhidden). A column found twice in all raises 10404 (first operand) or 10405 (second)
  // "Ambiguous field reference to '%s'".
  bool IsJoinCondition(TOrvAO* ao1, TOrvAO* ao2) override;

  bool F3ValueLogic;
  // ALL or ANY over the sub-query that is the second operand; qUNDEFINED for a plain comparison.
  TOrvQuantifier FQuantifier = qUNDEFINED;

protected:
  // 30117 "Unknown operator: '%s'" for an operator that is no comparison.
  TOrvVariant& Evaluate() override;
  TOrvExprNodeComparison(const TOrvExprNodeComparison& source) = default;

private:
  // The column an index condition is made on and its key value: the constant's
  // (GetFieldAndConstNodes), or, for a number column beside a number column of the query around
  // (a correlated sub-query's filter), that column's value in the row it reads now, when it is
  // not NULL and exactly a value of the column's type. keyNode is the operand the key comes
  // from. Nil when there is no such pair.
  const TOrvVariant* GetKeyOperands(TOrvExprNodeField*& fieldNode,
                                    TOrvExprTreeNode*& keyNode);
  // GetKeyOperands for building a condition: 20055 "Pointer is nil" without the pair, 20054
  // when the column is not bound.
  const TOrvVariant& GetBoundOperands(TOrvExprNodeField*& fieldNode,
                                      TOrvExprTreeNode*& keyNode);

  TOrvConstantOperand FConstant;  // the constant operand, when there is one
};

}  // namespace orv
