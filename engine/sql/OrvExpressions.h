// TOrvExpression: the SQL engine's expression object, the one through which the engine parses
// and evaluates an expression. It owns a tree of nodes (OrvExprNode*.h) built by the grammar
// (OrvExprParser.h) and offers the parse entries of its callers, evaluation against the record it
// is bound to, the grouping protocol, and the tree surgery of index scans. It implements the
// storage engine's expression interface; InstallSQLExpressionServices makes the storage engine
// create it.
//
// Binding: a cursor's columns are its field definitions read from its record buffer. The parse
// entries that take field definitions (filters, Locate, match probes) bind each column as they
// build it; AssignFieldDefs binds a parsed tree to field definitions, AssignCursor to a cursor's
// fields and current record; AssignCursorBuffer points it at another record.
//
// A sub-query runs for a query dataset (LDataset) and re-reads its text from the lexer, which it
// shares; the SQL parse entries over a lexer that a std::shared_ptr owns take sub-queries.
// Elsewhere (filters, Locate, DEFAULT texts) a sub-query, like LASTAUTOINC without a database,
// raises 20462 "'%s' is not allowed in this expression at line %d, column %d".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/OrvExprNode.h"
#include "platform/os/Variant.h"

namespace orv {

class TDataSet;
class TOrvFields;

class TOrvLexer;

class TOrvExpression : public TOrvBaseExpression {
public:
  // An empty expression: no root, case-sensitive, no partial keys, three-valued logic.
  TOrvExpression();
  // Takes ownership of rootNode as its root.
  explicit TOrvExpression(std::unique_ptr<TOrvExprTreeNode> rootNode);
  ~TOrvExpression() override;
  TOrvExpression(const TOrvExpression&) = delete;
  TOrvExpression& operator=(const TOrvExpression&) = delete;

  // Parse entries. Each replaces the tree; a failed parse leaves the expression empty.
  //
  // Equality of each listed column (";"-separated) with its key, two-valued (a NULL key finds
  // NULL columns); an array of keys gives an AND of the comparisons. A date, time or date-time
  // column takes an integer or real key as a day count from 1899-12-30. 30112 "Count of FieldNames
  // (%d) does not equal counts of KeyValues (%d)" when the counts differ.
  void ParseForLocate(const TOrvFieldDefs& fieldDefs, const std::string& fieldNames,
                      const std::vector<TVariant>& keyValues, bool keyValuesIsArray,
                      bool caseInsensitive, bool partialKey);
  // A filter text: one condition over the columns, and nothing after it. 30119 "Blank SQL
  // command" for a text without command; 20464 "End of filter expected, but '%s' found at line
  // %d, column %d" for a token after the condition.
  void ParseForFilter(const TOrvFieldDefs& fieldDefs, const std::string& filter,
                      bool caseInsensitive, bool partialKey);
  // One two-valued comparison "column op value".
  void ParseForIsAnyRecordMatchCondition(const TOrvFieldDefs& fieldDefs,
                                         const std::string& fieldName, TOrvDataOperator op,
                                         const TOrvVariant& value);
  // A search condition from the lexer's current token, stopping at the first token that cannot
  // continue it (the caller judges what follows). 30118 "Unexpected end of SQL command found at
  // line %d, column %d" at the end of the command; 30066 "Boolean expression expected, but '%s'
  // found at line %d, column %d" when no condition starts there.
  void ParseForBooleanExpression(TOrvLexer& lexer);
  // A value expression from the lexer's current token; no root when none starts there. 30136 at
  // the end of the command.
  void ParseForValueExpression(TOrvLexer& lexer);
  // The sub-query of UPDATE ... SET (columns) = (SELECT ...) from the lexer's current token: any
  // number of "(" and SELECT make the root a sub-query node without one-field or one-row checks;
  // anything else leaves no root. 30497 "Unexpected end of SQL command found at line %d, column
  // %d" at the end of the command.
  void ParseForRowSubqueryExpression(TOrvLexer& lexer);
  bool ParseForDefaultValueExpression(const std::string& defaultValue) override;

  // Evaluation.
  TOrvVariant* GetValue(bool trueFalseNullLogic) override;
  bool GetResult() override;
  // An AND of comparisons of a bound column with a constant of the column's type (whole numbers,
  // dates, times), each column reading recordBuffer.
  bool CompileRecordTest(const uint8_t* recordBuffer, TOrvRecordTest& test) override;
  TOrvAdvancedFieldType GetDataType();
  int32_t GetDataSize();
  int32_t GetPrecision();
  bool IsAggregated() const;
  bool IsAggregatedCountAll() const;
  void Init();
  void Accumulate();
  void SetCountAll(int32_t recordCount);
  // A row sub-query root reads its first row; GetSubqueryFieldValue gives its columns (nil beyond
  // them, or for another root).
  void ResetSubqueryFieldValues();
  const TOrvVariant* GetSubqueryFieldValue(int32_t fieldNo) const;

  // Binding.
  // Binds the column references by name: physical definitions first, then the visible ones.
  void AssignFieldDefs(const TOrvFieldDefs& fieldDefs,
                       const TOrvFieldDefs* visibleFieldDefs = nullptr);
  // Binds the column references to the cursor's fields (physical, then visible names), else to
  // the parent cursor's, and points each at the current record buffer of its cursor. 30202
  // "Value is Null" for a nil cursor; 30115 "Field '%s' not found" for a column in neither.
  void AssignCursor(TOrvCursor* cursor, void* parentQueryAO, TOrvCursor* parentCursor) override;
  void AssignCursorBuffer(uint8_t* buffer, bool applyToParentQueryFields) override;
  // Binds the column references to a relational operator's columns
  // (TOrvExprTreeNode::AssignAO); nothing for an empty expression.
  void AssignAO(TOrvAO* ao, TOrvAO* parentQueryAO, TOrvCursor* parentCursor);
  // Pushes the parts of the condition (the children of an AND root, else the whole root) to the
  // operators that can evaluate them: with allowRecurse, first into ao's children (not below an
  // outer join), so each part lands on the deepest operator that takes it; then the parts ao can
  // evaluate become (ANDed into) ao's filter. What is left stays here; IsEmpty tells whether
  // every part was placed.
  void ApplyFilterParts(TOrvAO* ao, TOrvAO* parentQueryAO, TOrvCursor* parentCursor,
                        bool allowRecurse, bool forHavingClause);
  // Takes the equalities between a column of ao1 and a column of ao2 (IsJoinCondition) out of
  // the condition (the children of an AND root, else the root), appending the first operand's
  // column to fieldList1 and the second's to fieldList2 in order; answers their number.
  int32_t ExtractJoinConditions(TOrvAO* ao1, TOrvAO* ao2, TOrvFields& fieldList1,
                                TOrvFields& fieldList2);
  // Whether the whole condition can be evaluated at ao (True for an empty expression).
  bool CanBeAssigned(TOrvAO* ao, TOrvAO* parentQueryAO, TOrvCursor* parentCursor,
                     bool forHavingClause);

  // Inspection.
  bool IsEmpty() const override;
  bool IsField() const;
  bool IsFieldsExpression() const;
  // True when some column reference stands anywhere in the tree.
  bool RefersToField() const;
  // 30198 "Node is not a field" when the root is no column reference.
  void GetFieldInfo(std::string& tableName, std::string& fieldName) const;
  bool CanBeUsedInGroupBy(const std::string& groupByFields) const;
  // Every column reference that names an alias of a plain select-list column takes that column
  // (TOrvExprNodeField::ReplacePseudonyms), so a condition may name a column by its alias.
  void ReplacePseudonyms(std::span<const TOrvSelectListItem> selectList);
  TOrvExprTreeNode* GetRoot() const { return FRootExprNode.get(); }
  // The productions the last parse ran (for tests of the parse's cost).
  int64_t GetProductionAttempts() const { return FProductionAttempts; }

  // Tree surgery.
  // Flattens AND children of an AND root into it.
  void MoveAndNodesToRoot();
  // Takes expression's tree over: as the root when there is none, else beside the root under an
  // AND root, flattened. expression is left without a root.
  void AddAndMoveNodesFromExpression(TOrvExpression& expression);
  void CreateIndexScanConditions(const TOrvIndexDefs& indexDefs,
                                 TOrvScanSearchConditionArray& scanConditions,
                                 int32_t sessionID) override;
  bool ExtendMultiFieldIndexCondition(TOrvScanSearchCondition& scanCondition,
                                      const TOrvIndexDef& indexDef) override;
  // The taken-out nodes stay owned here, out of evaluation and IsEmpty, until AddNode.
  void RemoveExtractedNodes(TOrvScanSearchConditionArray& scanConditions, int32_t scanConditionNo,
                            int32_t scanEndConditionNo) override;
  // Gives a taken-out node back at its original place; a node this expression never took out is
  // ignored.
  void AddNode(TOrvExprNode* node) override;

  bool FCaseInsensitive = false;
  bool FPartialKey = false;
  bool F3ValueLogic = true;
  // The query's in-memory flag, database and session names: LASTAUTOINC reads its table there.
  bool FInMemory = false;
  std::string FDatabaseName;
  std::string FSessionName;
  // The query dataset sub-queries run for (not owned), and the query levels around the
  // expression; set by the statement before parsing.
  TDataSet* LDataset = nullptr;
  int32_t FQueryNestingLevel = 0;

private:
  struct TExtractedNode {
    std::unique_ptr<TOrvExprTreeNode> Node;
    bool WasRoot;
  };
  // Parses with the lexer's current command through the grammar; the lexer is forgotten when the
  // parse returns.
  template <typename Production>
  std::unique_ptr<TOrvExprTreeNode> Parse(TOrvLexer& lexer, Production production);
  void ClearTree();
  // The nodes reached from the root through AND nodes, in order.
  std::vector<TOrvExprTreeNode*> ConditionNodes() const;

  std::unique_ptr<TOrvExprTreeNode> FRootExprNode;
  const TOrvFieldDefs* LFieldDefs = nullptr;  // stands for the cursor of filters and Locate
  std::vector<TExtractedNode> FExtracted;
  // The root's children in their order before the first was taken out.
  std::vector<TOrvExprNode*> FOriginalOrder;
  int64_t FProductionAttempts = 0;
};

// Makes the storage engine create TOrvExpression; idempotent. The components' start-up calls it.
// From then on IsDefaultValueExpression (OrvExpression.h) is True when a value is a non-NULL,
// non-empty text that parses as one complete expression referring to no column, has a value, and
// whose value's text differs from the text; False on any error.
void InstallSQLExpressionServices();

}  // namespace orv
