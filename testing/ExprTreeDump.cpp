/*
 * Turns an expression tree into one line of text by walking it depth first. A constant or a column
 * is a leaf and returns at once; another node starts with its operator's name, takes on marks for
 * its kind and flags, and ends with its children in parentheses. The kind is found by
 * dynamic_cast, except for EXTRACT, which is told by its operator.
 */
#include "testing/ExprTreeDump.h"

#include "engine/sql/OrvExprNodesLogic.h"
#include "engine/sql/OrvExprNodesMath.h"
#include "engine/sql/OrvExprNodesValue.h"
#include "testing/ExprTesting.h"

namespace orv::testing {

namespace {

const char* OperatorName(TOrvDataOperator op) {
  // Indexed by the enum's numeric value without a range check, so the names must keep the order of
  // TOrvDataOperator, and a new operator needs its name at the matching place.
  static constexpr const char* Names[] = {
      "UNDEFINED", "EQ", "NE", "GT", "LT", "GE", "LE", "NOT", "AND", "OR", "IN", "NOTIN",
      "EXISTS", "BETWEEN", "NOTBETWEEN", "LIKE", "NOTLIKE", "ISNULL", "ISNOTNULL", "TRUE",
      "FALSE", "ADD", "SUB", "MUL", "DIV", "CONCAT", "UPPER", "LOWER", "TRIM", "LTRIM", "RTRIM",
      "LENGTH", "POS", "SUBSTRING", "SUM", "AVG", "MIN", "MAX", "COUNT", "COUNTALL", "SYSDATE",
      "CURRENT_DATE", "CURRENT_TIME", "TODATE", "TOSTRING", "EXTRACT", "CAST", "LASTAUTOINC",
      "MIMETOBIN", "ROWNUM", "ABS", "ACOS", "ASIN", "ATAN", "CEIL", "COS", "EXP", "FLOOR",
      "LOG", "POWER", "RAND", "ROUND", "SIGN", "SIN", "SQR", "SQRT"};
  return Names[op];
}

const char* ExtractName(TOrvDateTimeExtractField field) {
  static constexpr const char* Names[] = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"};
  return Names[field];
}

}  // namespace

std::string DumpExprTree(const TOrvExprTreeNode* node) {
  if (!node) return "<none>";
  if (const auto* constant = dynamic_cast<const TOrvExprNodeConst*>(node))
    return DumpValue(constant->Value);
  if (const auto* field = dynamic_cast<const TOrvExprNodeField*>(node))
    return field->FTableName.empty() ? field->FFieldName
                                     : field->FTableName + "." + field->FFieldName;
  std::string text = OperatorName(node->Operator);
  if (const auto* comparison = dynamic_cast<const TOrvExprNodeComparison*>(node)) {
    // The mark stands for three-valued logic being off; a comparison with it on and no other flag
    // shows the bare name, as in EQ(N,INTEGER:5).
    if (!comparison->F3ValueLogic) text += "/2VL";
    if (comparison->FCaseInsensitive) text += "/CI";
    if (comparison->FPartialKey) text += "/PK";
  } else if (const auto* boolean = dynamic_cast<const TOrvExprNodeBoolean*>(node);
             boolean && (node->Operator == doLIKE || node->Operator == doNOTLIKE)) {
    if (boolean->FCaseInsensitive) text += "/CI";
    if (!boolean->EscapeStr.empty()) text += "/ESC=" + boolean->EscapeStr;
  } else if (const auto* aggregate = dynamic_cast<const TOrvExprNodeAggregated*>(node)) {
    if (aggregate->distinct) text += " DISTINCT";
  } else if (const auto* cast = dynamic_cast<const TOrvExprNodeCast*>(node)) {
    text += ":" + AdvancedFieldTypeName(cast->FCastType);
  } else if (const auto* caseNode = dynamic_cast<const TOrvExprNodeCase*>(node)) {
    // Replaces the operator's name instead of adding to it; IsCoalesce is asked first, so it wins
    // over IsSimple.
    text = caseNode->IsCoalesce() ? "COALESCE" : caseNode->IsSimple() ? "SIMPLE" : "SEARCHED";
  } else if (node->Operator == doEXTRACT) {
    // The cast is unchecked: it relies on doEXTRACT being carried by date function nodes alone.
    text += std::string(":") +
            ExtractName(static_cast<const TOrvExprNodeDateFunction*>(node)->ExtractDateTimeField);
  }
  if (node->Children.empty()) return text;
  text += "(";
  for (size_t i = 0; i < node->Children.size(); ++i) {
    if (i > 0) text += ",";
    text += DumpExprTree(node->Children[i].get());
  }
  return text + ")";
}

}  // namespace orv::testing
