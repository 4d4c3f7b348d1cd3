// The storage engine's view of the SQL engine's expression object. The storage engine evaluates a
// column's DEFAULT expression, tests records against filter and search expressions, and turns the
// parts of an expression that an index can serve into index scan conditions and back; it never
// looks inside an expression. The SQL engine implements TOrvBaseExpression and installs, once at
// start-up, the services that create one; tests install a double of their own.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/storage/OrvRecordTest.h"

namespace orv {

class TOrvCursor;
class TOrvIndexDef;
class TOrvIndexDefs;
class TOrvScanSearchCondition;
class TOrvScanSearchConditionArray;
class TOrvVariant;

// A node of an expression tree. Scan conditions keep nodes taken out of an expression and give
// them back; the expression that made a node owns it.
class TOrvExprNode {
public:
  virtual ~TOrvExprNode() = default;
};

// A parsed expression with its root node. Its creator owns it. A new expression has no root, is
// case-sensitive and uses three-valued logic.
class TOrvBaseExpression {
public:
  virtual ~TOrvBaseExpression() = default;

  // Parses a DEFAULT text as a value expression; true only when the whole text is exactly one
  // complete expression.
  virtual bool ParseForDefaultValueExpression(const std::string& defaultValue) = 0;
  // Evaluates anew and answers a value held by the expression, valid until the next evaluation
  // (which replaces it); nil without a root. Without trueFalseNullLogic a NULL result comes back
  // as False. The caller may cast the value in place.
  virtual TOrvVariant* GetValue(bool trueFalseNullLogic) = 0;
  // The row test: the value against the bound record as a Boolean, NULL counting as False. An
  // evaluation that yields no value raises 30110 "Value is Null".
  virtual bool GetResult() = 0;
  // Builds into test (cleared first) a test of record bytes that answers as GetResult does, when
  // the expression has the form TOrvRecordTest takes and its columns read recordBuffer; False,
  // test left empty, otherwise. Expressions that compile nothing keep this answer.
  virtual bool CompileRecordTest(const uint8_t* /*recordBuffer*/, TOrvRecordTest& test) {
    test.Clear();
    return false;
  }
  // True without a root, or when the root is an AND or OR node left without children.
  virtual bool IsEmpty() const = 0;
  // Binds the field references to the cursor's fields (and, for correlated sub-queries, to the
  // parent query's operator and cursor), then adjusts the operand types.
  virtual void AssignCursor(TOrvCursor* cursor, void* parentQueryAO,
                            TOrvCursor* parentCursor) = 0;
  // Binds every field reference to a record buffer in memory form, so that later evaluations read
  // it. Nothing for an expression without a tree.
  virtual void AssignCursorBuffer(uint8_t* buffer, bool applyToParentQueryFields) = 0;
  // Walks the tree from the root through AND nodes and appends an index condition for every
  // comparison, IS NULL and IS NOT NULL node that an index of indexDefs can serve. Raises 20254
  // "Pointer is nil" for a node without a cursor and 20255 "Invalid index for search" for an index
  // without columns.
  virtual void CreateIndexScanConditions(const TOrvIndexDefs& indexDefs,
                                         TOrvScanSearchConditionArray& scanConditions,
                                         int32_t sessionID) = 0;
  // Extends the condition by the index's next column from the first node (AND nodes only,
  // children in order) that can serve it; true when one did.
  virtual bool ExtendMultiFieldIndexCondition(TOrvScanSearchCondition& scanCondition,
                                              const TOrvIndexDef& indexDef) = 0;
  // Takes out of this expression the nodes that the two numbered conditions (0 to 255; others
  // are ignored) were made from: the root becomes nil, or the node leaves the root's children.
  // The nodes are not freed; they stay with the conditions.
  virtual void RemoveExtractedNodes(TOrvScanSearchConditionArray& scanConditions,
                                    int32_t scanConditionNo, int32_t scanEndConditionNo) = 0;
  // Gives a node back: it becomes the root when there is none, else the root's last child.
  virtual void AddNode(TOrvExprNode* node) = 0;
};

// What the SQL engine installs for the storage engine.
class TOrvExpressionServices {
public:
  virtual ~TOrvExpressionServices() = default;
  virtual std::unique_ptr<TOrvBaseExpression> CreateExpression() = 0;
  // True when value is a non-NULL, non-empty text that parses as one complete expression that
  // refers to no field, has a value, and whose value's text differs from the text itself (a
  // current-date function, not a constant). No side effects.
  virtual bool IsDefaultValueExpression(const TOrvVariant& value) = 0;
};

// Installs the services (not owned; nil uninstalls) and answers the ones they replace.
TOrvExpressionServices* InstallExpressionServices(TOrvExpressionServices* services);

// The installed services' calls. Without services both raise 20320 "SQL engine services are not
// installed", except that IsDefaultValueExpression answers False without asking for a value that
// cannot be an expression (NULL, not text, or empty).
std::unique_ptr<TOrvBaseExpression> CreateExpression();
bool IsDefaultValueExpression(const TOrvVariant& value);

}  // namespace orv
