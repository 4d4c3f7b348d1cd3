// The nodes of an expression tree. TOrvExprTreeNode is the SQL engine's node: it owns its children
// (the operands in order), names its operator and keeps its last result in its own Value, so a
// result stays valid only until the node is evaluated again. Each kind of operation is a class of
// its own (OrvExprNodes*.h); this file holds the base, constants, column references and the system
// node (ROWNUM).
//
// A column reference reads its column from a record buffer in memory form (a null bitmap, then the
// fields at their memory offsets). It is bound to the table's field definitions by name, then
// pointed at a record buffer as often as the caller likes.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/foundations/OrvEnums.h"
#include "engine/foundations/OrvTypes.h"
#include "engine/foundations/OrvVariant.h"
#include "engine/storage/OrvExpression.h"

namespace orv {

class TOrvAO;
class TOrvCursor;
class TOrvFieldDefs;
class TOrvIndexDef;
class TOrvScanSearchCondition;
class TOrvScanSearchConditionArray;
class TOrvLastAutoincTable;
class TOrvExpression;
struct TOrvSelectListItem;

class TOrvExprTreeNode : public TOrvExprNode {
public:
  TOrvExprTreeNode(TOrvDataOperator op, bool caseInsensitive, bool partialKey)
      : Operator(op), FCaseInsensitive(caseInsensitive), FPartialKey(partialKey) {}
  ~TOrvExprTreeNode() override = default;
  TOrvExprTreeNode& operator=(const TOrvExprTreeNode&) = delete;

  // A deep copy: children, value and flags.
  virtual std::unique_ptr<TOrvExprTreeNode> Clone() const = 0;

  void AddChild(std::unique_ptr<TOrvExprTreeNode> node) { Children.push_back(std::move(node)); }
  int32_t ChildCount() const { return static_cast<int32_t>(Children.size()); }
  TOrvExprTreeNode& Child(int32_t index) const { return *Children.at(index); }
  // Takes the child out of the list and hands it to the caller.
  std::unique_ptr<TOrvExprTreeNode> ReleaseChild(int32_t index);
  // The position of node among the children, -1 when it is none of them.
  int32_t IndexOfChild(const TOrvExprNode* node) const;

  // Runs after every binding; the base passes it to the children.
  virtual void AdjustOperandTypes();
  // Evaluates the node against the bound record and answers its Value. An evaluation that raises
  // leaves Value NULL: a caller that goes on after the error never reads an earlier result as
  // this one's.
  TOrvVariant& GetDataValue();
  virtual bool IsAggregated() const;
  // Whether the node is a constant, whose value changes only when it is set.
  virtual bool IsConstant() const { return false; }
  virtual bool IsAggregatedCountAll() const { return false; }
  // The grouping protocol: Init before a group, Accumulate per record.
  virtual void Init();
  virtual void Accumulate();
  virtual void SetCountAll(int32_t) {}
  // Binds the column references to a table's field definitions: a name is looked up among the
  // physical definitions, then among the visible ones (a cursor's projection, whose definitions
  // name the physical field they show); 30115 "Field '%s' not found" for a name found in neither.
  virtual void AssignFieldDefs(const TOrvFieldDefs& fieldDefs,
                               const TOrvFieldDefs* visibleFieldDefs);
  // Binds the column references to a cursor's fields (then the parent cursor's) and points them
  // at the current record buffer of the cursor they were found in; the base passes it on.
  virtual void AssignCursor(TOrvCursor* cursor, void* parentQueryAO, TOrvCursor* parentCursor);
  // Points the column references at a record buffer in memory form.
  virtual void AssignCursorBuffer(uint8_t* buffer, bool applyToParentQueryFields);
  // Binds the column references to the columns of a relational operator (then of the parent
  // query's operator, then the parent cursor for outer references); the base passes it on.
  virtual void AssignAO(TOrvAO* ao, TOrvAO* parentQueryAO, TOrvCursor* parentCursor);
  // Whether the node can be evaluated at ao: every column found once there (or, marking it an
  // outer reference, in the parent query's operator or cursor). The base asks every child.
  virtual bool CanBeAssigned(TOrvAO* ao, TOrvAO* parentQueryAO, TOrvCursor* parentCursor,
                             bool forHavingClause);
  // The children's types combined from the first; 30283 "Cannot determine expression type" for
  // none or for a step without a common type.
  virtual TOrvAdvancedFieldType GetDataType();
  virtual int32_t GetDataSize();
  virtual int32_t GetPrecision() { return 0; }
  virtual bool CanBeUsedInGroupBy(const std::string& groupByFields);
  // An equality of two columns, one found once in ao1 and the other once in ao2 (False here).
  virtual bool IsJoinCondition(TOrvAO*, TOrvAO*) { return false; }

  // Index use: whether the node can serve column indexColumnNo of the index, and how it becomes
  // an index condition or the next key column of one. The base serves nothing.
  virtual bool CanUseIndex(int32_t indexColumnNo, TOrvSearchCondition conditionSearchOperator,
                           const TOrvIndexDef& indexDef, int32_t sessionID);
  virtual void AddAsIndexScanCondition(TOrvScanSearchConditionArray& scanConditions,
                                       const TOrvIndexDef& indexDef, TOrvExpression& expression);
  virtual void ExtendIndexScanCondition(TOrvScanSearchCondition& scanCondition,
                                        const TOrvIndexDef& indexDef,
                                        TOrvExpression& expression);

  std::vector<std::unique_ptr<TOrvExprTreeNode>> Children;
  TOrvDataOperator Operator;
  TOrvVariant Value;
  bool FCaseInsensitive;
  bool FPartialKey;

protected:
  // The node's own evaluation: writes the result into Value and answers it.
  virtual TOrvVariant& Evaluate() = 0;
  // Copies operator, flags, value and a deep copy of the children.
  TOrvExprTreeNode(const TOrvExprTreeNode& source);
  // Makes Value a value of the type for a setter to write into: a Value of that type keeps its
  // block from one evaluation to the next, so a node evaluated on every record of a scan takes
  // no memory for its result.
  void KeepValueType(TOrvBaseFieldType type) {
    if (Value.GetDataType() != type) Value.Clear(type);
  }
  // Makes Value the logical result and answers it.
  TOrvVariant& SetLogicalValue(bool value);
};

// A constant; its Value is the constant.
class TOrvExprNodeConst : public TOrvExprTreeNode {
public:
  TOrvExprNodeConst() : TOrvExprTreeNode(doUNDEFINED, true, false) {}
  std::unique_ptr<TOrvExprTreeNode> Clone() const override;

  bool IsConstant() const override { return true; }
  TOrvAdvancedFieldType GetDataType() override;
  // 0 for NULL and non-text; a wide text twice its characters; an ANSI text its bytes.
  int32_t GetDataSize() override;

  // At least two characters, the first "%" is the last character, and no "_".
  bool IsLikePatternEqualToPartialComparePattern() const;
  // Removes the last character of the text.
  void TruncateForPartialCompare();
  // False for a value that is no text; otherwise whether the text equals its upper (lower) case.
  bool IsUpperCase() const { return IsInCase(true); }
  bool IsLowerCase() const { return IsInCase(false); }

protected:
  TOrvVariant& Evaluate() override { return Value; }
  TOrvExprNodeConst(const TOrvExprNodeConst& source) = default;

private:
  bool IsInCase(bool upper) const;
};

// While one lives on the thread, a column that a placement test finds in the parent query's
// operator is made visible in that operator's inputs, so they keep it when they are
// materialised: a correlated sub-query reads it there at each of the operator's rows.
class TOrvKeepOuterColumns {
public:
  TOrvKeepOuterColumns();
  ~TOrvKeepOuterColumns();
  TOrvKeepOuterColumns(const TOrvKeepOuterColumns&) = delete;
  TOrvKeepOuterColumns& operator=(const TOrvKeepOuterColumns&) = delete;
  static bool Active();

private:
  bool FWas;
};

// A column reference.
class TOrvExprNodeField : public TOrvExprTreeNode {
public:
  TOrvExprNodeField(std::string fieldName, std::string tableName);
  std::unique_ptr<TOrvExprTreeNode> Clone() const override;

  void AssignFieldDefs(const TOrvFieldDefs& fieldDefs,
                       const TOrvFieldDefs* visibleFieldDefs) override;
  // 30202 "Value is Null" for a nil cursor. A column is looked up in the cursor, then in the
  // parent cursor; an outer reference in the parent cursor, else in the parent query's operator
  // (a TOrvAO), else in the enclosing rows further out (OrvEnclosingRows.h), and stays unbound
  // when it is in none. 30115 "Field '%s' not found" for an inner column found in neither cursor.
  void AssignCursor(TOrvCursor* cursor, void* parentQueryAO, TOrvCursor* parentCursor) override;
  // The column's number among the cursor's physical fields, found by name among the physical and
  // then the visible ones; -1 for none or a nil cursor.
  int32_t FindFieldInCursor(TOrvCursor* cursor) const;
  void AssignCursorBuffer(uint8_t* buffer, bool applyToParentQueryFields) override;
  // Binds the column to the first column of ao matching its name and table (visible ones only
  // when it was planned for HAVING); False for a nil ao or no match.
  bool TryAssignAO(TOrvAO* ao);
  // ao, else the parent query's operator, else (an outer reference) the parent cursor or an
  // enclosing row further out; 30197 "Field '%s' not found" (table "." column) when none takes
  // an inner column and nothing was bound before.
  void AssignAO(TOrvAO* ao, TOrvAO* parentQueryAO, TOrvCursor* parentCursor) override;
  // Found when exactly one column of ao matches; else, an outer reference when found once in the
  // parent query's operator, found in the parent cursor, or found in an enclosing row further
  // out (innermost first).
  bool CanBeAssigned(TOrvAO* ao, TOrvAO* parentQueryAO, TOrvCursor* parentCursor,
                     bool forHavingClause) override;
  // 30284 "Cannot determine expression type" while unbound.
  TOrvAdvancedFieldType GetDataType() override;
  int32_t GetDataSize() override { return FFieldSize; }
  bool CanBeUsedInGroupBy(const std::string& groupByFields) override;
  // A name that is the alias of a plain column of the select list (not a computed item) takes
  // that column's name and table; a qualified name only when its table is the item's.
  void ReplacePseudonyms(std::span<const TOrvSelectListItem> selectList);
  // The column's table and name into the item.
  void FillItem(TOrvSelectListItem& item) const;
  bool IsBound() const { return FFieldNo >= 0; }

  std::string FTableName;
  std::string FFieldName;
  int32_t FFieldNo = -1;  // the column's number in the bound field definitions; -1 unbound
  int32_t FFieldOffsetInBuffer = 0;
  TOrvAdvancedFieldType FFieldType = aftUnknown;
  TOrvBaseFieldType FBaseFieldType = bftUnknown;
  int32_t FFieldSize = 0;  // data size in the record buffer
  bool FGetFromParent = false;  // an outer reference of a correlated sub-query
  uint8_t* LRecordBuffer = nullptr;
  // The field definitions the column is bound to (not owned); they give the layout of the key
  // buffers of index conditions.
  const TOrvFieldDefs* LFieldDefs = nullptr;
  TOrvCursor* LCursor = nullptr;  // the cursor the column is bound to, when it is (not owned)
  TOrvAO* LAO = nullptr;          // the operator the column is bound to, when it is (not owned)
  std::string FFieldNameInAO;     // the operator's name of the bound column
  int32_t FFieldPrecision = 0;
  bool FScanOnlyVisibleFieldsInAO = false;  // planned for HAVING: bind to visible columns only

protected:
  TOrvVariant& Evaluate() override;
  TOrvExprNodeField(const TOrvExprNodeField& source) = default;

private:
  // Takes number fieldNo of fieldDefs as the bound column.
  void Bind(const TOrvFieldDefs& fieldDefs, int32_t fieldNo);
  // Binds the column to the cursor's field of its name, reading its current record buffer (to
  // the operator's column); False when it has none or is nil.
  bool BindToCursor(TOrvCursor* cursor);
  bool BindToAO(TOrvAO* ao);
  // Whether ao has a column of this name and table.
  bool HasColumn(TOrvAO& ao) const;
  // An outer reference: the parent cursor, the parent query's operator, then the enclosing rows
  // from the innermost; False when none has the column.
  bool BindOuter(TOrvAO* parentQueryAO, TOrvCursor* parentCursor);
  // The bytes of the field the value links to.
  int32_t LinkedSize(const uint8_t* data) const;

  // How the bound column's bytes are read, known from its type when it is bound.
  enum class TValueForm : uint8_t { Fixed, AnsiText, WideText, BLOB };
  TValueForm FValueForm = TValueForm::Fixed;
  // The BLOB value of the bound record, read through the cursor's BLOB stream.
  TOrvVariant& ReadBLOBValue();
};

// ROWNUM: 1, 2, 3 ... on the node's successive evaluations. LASTAUTOINC(table, column): the last
// value the session got for the table's autoincrement column, read through a table the node opens
// when it is made (OrvLastAutoincTable.h; 30337 "Field '%s' not found" for a column it lacks).
class TOrvExprNodeSystem : public TOrvExprTreeNode {
public:
  explicit TOrvExprNodeSystem(TOrvDataOperator op);
  // LASTAUTOINC over the table of the named database (MEMORY when inMemory) and session.
  TOrvExprNodeSystem(const std::string& sessionName, const std::string& databaseName,
                     const std::string& tableName, const std::string& columnName,
                     bool inMemory);
  ~TOrvExprNodeSystem() override;
  std::unique_ptr<TOrvExprTreeNode> Clone() const override;

  TOrvAdvancedFieldType GetDataType() override;
  int32_t GetDataSize() override { return 0; }

  int32_t FRowNumValue = 0;

protected:
  // 30338 "Unknown operator: '%s'" for an operator other than ROWNUM and LASTAUTOINC.
  TOrvVariant& Evaluate() override;

private:
  std::string FSessionName;
  std::string FDatabaseName;
  std::string FTableName;
  std::string FColumnName;
  bool FInMemory = false;
  std::unique_ptr<TOrvLastAutoincTable> FTable;  // LASTAUTOINC's table, open
  TOrvAdvancedFieldType FFieldType = aftUnknown;
};

// A column reference, or UPPER or LOWER of one, that is no outer reference.
bool CanUseNodeAsField(const TOrvExprTreeNode* node);
// A constant, or an outer column reference (fixed while the inner query scans).
bool CanUseNodeAsConst(const TOrvExprTreeNode* node);

// Raises "Unknown operator: '%s'" with the operator's text under the given code.
[[noreturn]] void RaiseUnknownOperator(int32_t code, TOrvDataOperator op);

}  // namespace orv
