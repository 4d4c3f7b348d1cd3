// Arithmetic, numeric functions, concatenation and string functions.
//
// +, -, *, / work through the value's own operations, which promote both operands to their common
// type (7 / 2 is 3). The numeric functions other than ABS and SQR read their argument as a number,
// so a NULL argument raises 30016 "Value is Null". No NaN or infinity leaves a numeric function:
// 20460 "Invalid argument for function '%s'" for an argument outside its domain (or NaN or
// infinite), 20461 "Floating point overflow in function '%s'" for a result too large.
#pragma once

#include "engine/sql/OrvExprNode.h"

namespace orv {

class TOrvExprNodeArithmetic : public TOrvExprTreeNode {
public:
  TOrvExprNodeArithmetic(TOrvDataOperator op) : TOrvExprTreeNode(op, true, false) {}
  std::unique_ptr<TOrvExprTreeNode> Clone() const override;

  TOrvAdvancedFieldType GetDataType() override;

protected:
  // 30121 "Unknown operator: '%s'" for an operator of another node class.
  TOrvVariant& Evaluate() override;
  TOrvExprNodeArithmetic(const TOrvExprNodeArithmetic& source) = default;

private:
  void EvaluateFunction();
};

class TOrvExprNodeStringFunction : public TOrvExprTreeNode {
public:
  TOrvExprNodeStringFunction(TOrvDataOperator op) : TOrvExprTreeNode(op, true, false) {}
  std::unique_ptr<TOrvExprTreeNode> Clone() const override;

  TOrvAdvancedFieldType GetDataType() override;
  // CONCAT first casts every operand of another type to its own (a CAST node over it).
  int32_t GetDataSize() override;

protected:
  // 30131 "Unknown operator: '%s'" for an operator of another node class.
  TOrvVariant& Evaluate() override;
  TOrvExprNodeStringFunction(const TOrvExprNodeStringFunction& source) = default;
};

// The name of a numeric function in its messages ("SQRT", "POWER", ...).
std::string MathFunctionName(TOrvDataOperator op);

}  // namespace orv
