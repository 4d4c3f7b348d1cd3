// A stand-in for the SQL engine's expression object, for tests of the storage engine until the
// SQL engine installs its own. It understands two small grammars over ASCII text:
//
//   conditions (Parse)  condition := term { OR term };  term := factor { AND factor }
//                       factor := "(" condition ")" | field op constant | field IS [NOT] NULL
//                       op := = <> < > <= >=
//   values (ParseForDefaultValueExpression)
//                       value := item { "+" item };  item := constant | field | COUNTER()
//
// A constant is an integer, a real with a full stop, or text in single quotes ('' for a quote).
// COUNTER() gives 1, 2, 3 ... on the expression's successive evaluations, so a default that uses
// it shows that it is evaluated once per record. Conditions use three-valued logic. Field
// references are found by name (locale upper case) in the field definitions given to BindFields
// and read from the record buffer given to AssignCursorBuffer.
//
// Index scan conditions: every comparison (but <>), IS NULL and IS NOT NULL node reached from the
// root through AND nodes is served by each index whose first column is its field (a temporary
// index only for its own session; a case-insensitive column never serves a text comparison); the
// condition follows the column's direction, IS NULL is equal to a NULL key and IS NOT NULL greater
// than it (lower on a descending column). Only equality conditions are extended over further
// columns, by equality nodes. BindFields stands for the cursor the real expression is bound to: an
// expression without field definitions raises 20254 "Pointer is nil".
//
// TScopedTestExpressions installs the double's services for one scope.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundations/OrvVariant.h"
#include "engine/storage/OrvExpression.h"

namespace orv {
class TOrvFieldDefs;
struct TOrvIndexColumn;
}

namespace orv::testing {

class TTestExprNode;

class TTestExpression : public TOrvBaseExpression {
public:
  TTestExpression();
  ~TTestExpression() override;

  // Parses a condition; false (and no root) when the text is not one complete condition.
  bool Parse(const std::string& condition);
  // Where field references find their definitions (kept by reference).
  void BindFields(const TOrvFieldDefs& fieldDefs) { FFieldDefs = &fieldDefs; }
  // The expression's root, for tests that take nodes out and give them back.
  TOrvExprNode* GetRoot() const;
  // The number of field references in the tree.
  int32_t FieldReferenceCount() const;
  TOrvCursor* GetCursor() const { return FCursor; }

  bool ParseForDefaultValueExpression(const std::string& defaultValue) override;
  TOrvVariant* GetValue(bool trueFalseNullLogic) override;
  bool GetResult() override;
  bool IsEmpty() const override;
  void AssignCursor(TOrvCursor* cursor, void* parentQueryAO, TOrvCursor* parentCursor) override;
  void AssignCursorBuffer(uint8_t* buffer, bool applyToParentQueryFields) override;
  void CreateIndexScanConditions(const TOrvIndexDefs& indexDefs,
                                 TOrvScanSearchConditionArray& scanConditions,
                                 int32_t sessionID) override;
  bool ExtendMultiFieldIndexCondition(TOrvScanSearchCondition& scanCondition,
                                      const TOrvIndexDef& indexDef) override;
  void RemoveExtractedNodes(TOrvScanSearchConditionArray& scanConditions, int32_t scanConditionNo,
                            int32_t scanEndConditionNo) override;
  void AddNode(TOrvExprNode* node) override;
  // Takes a node out of the root's children (or the root itself), as RemoveExtractedNodes does
  // for the nodes of a chosen scan condition; the node stays owned by the expression.
  void TakeOutNode(TOrvExprNode* node);

private:
  friend class TTestParser;
  TTestExprNode* NewNode();
  // Evaluates a node: a value, or a logical (NULL when unknown).
  void Evaluate(const TTestExprNode& node, TOrvVariant& result);
  void ReadField(const TTestExprNode& node, TOrvVariant& result) const;
  // The nodes reached from the root through AND nodes, in order.
  std::vector<TTestExprNode*> ConditionNodes() const;
  // Writes the node's value into the field of the key buffer named by the column; false when the
  // node cannot serve that column.
  bool WriteKey(const TTestExprNode& node, const TOrvIndexColumn& column,
                TOrvScanSearchCondition& condition) const;

  std::vector<std::unique_ptr<TTestExprNode>> FNodes;  // every node ever made; the tree uses them
  TTestExprNode* FRoot = nullptr;
  const TOrvFieldDefs* FFieldDefs = nullptr;
  TOrvCursor* FCursor = nullptr;
  const uint8_t* FBuffer = nullptr;
  int64_t FCounter = 0;
  TOrvVariant FValue;  // the value GetValue hands out
};

class TTestExpressionServices : public TOrvExpressionServices {
public:
  std::unique_ptr<TOrvBaseExpression> CreateExpression() override;
  bool IsDefaultValueExpression(const TOrvVariant& value) override;
};

// Installs the double's services while it lives and puts back what was installed before.
class TScopedTestExpressions {
public:
  TScopedTestExpressions() : FPrevious(InstallExpressionServices(&FServices)) {}
  ~TScopedTestExpressions() { InstallExpressionServices(FPrevious); }
  TScopedTestExpressions(const TScopedTestExpressions&) = delete;
  TScopedTestExpressions& operator=(const TScopedTestExpressions&) = delete;

private:
  TTestExpressionServices FServices;
  TOrvExpressionServices* FPrevious;
};

}  // namespace orv::testing
