/*
 * Implements the base of the SQL expression tree and its leaves: constants, column references and
 * the system node. A call on the root passes down through the children by default, and the leaves
 * do the real work. A column is first placed with CanBeAssigned, which also decides whether it
 * belongs to an outer query, then bound to an operator, a cursor or bare field definitions, and
 * only then evaluated through GetDataValue. An operator binding is read before a record buffer, so
 * most binding steps clear the other kind. Columns of queries further out are found through the
 * enclosing rows current at the time of the call.
 */
#include "engine/sql/OrvExprNode.h"

#include "engine/sql/OrvLastAutoincTable.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/foundations/OrvBytes.h"
#include "engine/sql/OrvAO.h"
#include "engine/sql/OrvEnclosingRows.h"
#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvConverts.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvStreams.h"
#include "engine/foundations/OrvTextMatch.h"
#include "engine/sql/OrvExprRoutines.h"
#include "engine/sql/OrvReservedWords.h"
#include "engine/sql/OrvSelectList.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvFieldDefs.h"
#include "platform/os/Collation.h"

namespace orv {

void RaiseUnknownOperator(int32_t code, TOrvDataOperator op) {
  throw EOrvException(code, "Unknown operator: '%s'", {OperatorToText(op)});
}

// Each child is copied through its own virtual Clone, so the copy keeps the real classes of the
// nodes and shares none of them with the source.
TOrvExprTreeNode::TOrvExprTreeNode(const TOrvExprTreeNode& source)
    : TOrvExprNode(),
      Operator(source.Operator),
      FCaseInsensitive(source.FCaseInsensitive),
      FPartialKey(source.FPartialKey) {
  Value.Assign(source.Value, true);
  Children.reserve(source.Children.size());
  for (const auto& child : source.Children) Children.push_back(child->Clone());
}

// The pointer is moved out before the erase, which would otherwise destroy the node. Later
// children move down by one, so positions taken earlier from IndexOfChild no longer hold. A bad
// index raises std::out_of_range from at().
std::unique_ptr<TOrvExprTreeNode> TOrvExprTreeNode::ReleaseChild(int32_t index) {
  auto node = std::move(Children.at(index));
  Children.erase(Children.begin() + index);
  return node;
}

// Compares addresses, not contents: an equal node elsewhere, such as a clone, gives -1.
int32_t TOrvExprTreeNode::IndexOfChild(const TOrvExprNode* node) const {
  for (size_t i = 0; i < Children.size(); ++i)
    if (Children[i].get() == node) return static_cast<int32_t>(i);
  return -1;
}

TOrvVariant& TOrvExprTreeNode::GetDataValue() {
  try {
    return Evaluate();
  } catch (...) {
    // Evaluations write Value in place (a kept block, a running sum), so after a failure it may
    // still hold the previous result, or part of this one.
    Value.SetNull();
    throw;
  }
}

TOrvVariant& TOrvExprTreeNode::SetLogicalValue(bool value) {
  KeepValueType(bftLogical);
  Value.SetAsBoolean(value);
  return Value;
}

void TOrvExprTreeNode::AdjustOperandTypes() {
  for (auto& child : Children) child->AdjustOperandTypes();
}

// One aggregate anywhere below is enough; a node without children answers false.
bool TOrvExprTreeNode::IsAggregated() const {
  return std::any_of(Children.begin(), Children.end(),
                     [](const auto& child) { return child->IsAggregated(); });
}

void TOrvExprTreeNode::Init() {
  for (auto& child : Children) child->Init();
}

void TOrvExprTreeNode::Accumulate() {
  for (auto& child : Children) child->Accumulate();
}

void TOrvExprTreeNode::AssignFieldDefs(const TOrvFieldDefs& fieldDefs,
                                       const TOrvFieldDefs* visibleFieldDefs) {
  for (auto& child : Children) child->AssignFieldDefs(fieldDefs, visibleFieldDefs);
}

void TOrvExprTreeNode::AssignCursor(TOrvCursor* cursor, void* parentQueryAO,
                                    TOrvCursor* parentCursor) {
  for (auto& child : Children) child->AssignCursor(cursor, parentQueryAO, parentCursor);
}

void TOrvExprTreeNode::AssignCursorBuffer(uint8_t* buffer, bool applyToParentQueryFields) {
  for (auto& child : Children) child->AssignCursorBuffer(buffer, applyToParentQueryFields);
}

void TOrvExprTreeNode::AssignAO(TOrvAO* ao, TOrvAO* parentQueryAO, TOrvCursor* parentCursor) {
  for (auto& child : Children) child->AssignAO(ao, parentQueryAO, parentCursor);
}

// Stops at the first child that cannot be placed. Columns after it are not asked and keep their
// earlier outer-reference marks, so the marks are complete only after a true answer.
bool TOrvExprTreeNode::CanBeAssigned(TOrvAO* ao, TOrvAO* parentQueryAO, TOrvCursor* parentCursor,
                                     bool forHavingClause) {
  return std::all_of(Children.begin(), Children.end(), [&](const auto& child) {
    return child->CanBeAssigned(ao, parentQueryAO, parentCursor, forHavingClause);
  });
}

// Folds from the left: for three operands the types of the first two are combined, then that
// result with the third. A single child passes its own type through without a combination.
TOrvAdvancedFieldType TOrvExprTreeNode::GetDataType() {
  if (Children.empty()) throw EOrvException(30283, "Cannot determine expression type");
  TOrvAdvancedFieldType type = Children[0]->GetDataType();
  for (size_t i = 1; i < Children.size(); ++i) {
    type = GetResultFieldType(type, Children[i]->GetDataType(), false);
    if (type == aftUnknown) throw EOrvException(30283, "Cannot determine expression type");
  }
  return type;
}

// Only a text result of these three operators has a size, the sum of its operands' sizes. The sum
// is kept in 64 bits and capped: two operands of 1,500,000,000 give 2,147,483,647 instead of a
// negative number.
int32_t TOrvExprTreeNode::GetDataSize() {
  if (Operator != doADD && Operator != doCONCAT && Operator != doCAST) return 0;
  if (!IsStringBaseType(AdvancedToBaseFieldType(GetDataType()))) return 0;
  int64_t size = 0;
  for (auto& child : Children) size += child->GetDataSize();
  return static_cast<int32_t>(std::min<int64_t>(size, INT32_MAX));
}

bool TOrvExprTreeNode::CanBeUsedInGroupBy(const std::string& groupByFields) {
  return std::all_of(Children.begin(), Children.end(), [&](const auto& child) {
    return child->CanBeUsedInGroupBy(groupByFields);
  });
}

bool TOrvExprTreeNode::CanUseIndex(int32_t, TOrvSearchCondition, const TOrvIndexDef&, int32_t) {
  return false;
}

void TOrvExprTreeNode::AddAsIndexScanCondition(TOrvScanSearchConditionArray&, const TOrvIndexDef&,
                                               TOrvExpression&) {}

void TOrvExprTreeNode::ExtendIndexScanCondition(TOrvScanSearchCondition&, const TOrvIndexDef&,
                                                TOrvExpression&) {}

// Constants.

std::unique_ptr<TOrvExprTreeNode> TOrvExprNodeConst::Clone() const {
  return std::unique_ptr<TOrvExprTreeNode>(new TOrvExprNodeConst(*this));
}

TOrvAdvancedFieldType TOrvExprNodeConst::GetDataType() {
  return BaseToAdvancedFieldType(Value.GetDataType());
}

int32_t TOrvExprNodeConst::GetDataSize() {
  if (Value.GetIsNull()) return 0;
  if (Value.IsWideStringDataType()) return Value.StrLen() * 2;
  if (Value.IsStringDataType()) return Value.StrLen();
  return 0;
}

bool TOrvExprNodeConst::IsLikePatternEqualToPartialComparePattern() const {
  if (Value.GetIsNull() || !Value.IsStringDataType()) return false;
  const std::u16string text = Value.GetAsWideString();
  // 'ab%' passes, with its first % at 2 and a size of 3; 'a%b%' fails because its first % is at 1,
  // and 'a_%' because of the underscore. The size test must stay: for an empty text both find and
  // size() - 1 give npos, which would compare equal.
  return text.size() >= 2 && text.find(u'%') == text.size() - 1 &&
         text.find(u'_') == std::u16string::npos;
}

// Turns the pattern 'ab%' into the prefix 'ab'. It does not look at what it removes, so call it
// once, after the pattern test has answered true; a second call would cut into the prefix. The
// wide branch drops one UTF-16 unit, the ANSI branch one byte.
void TOrvExprNodeConst::TruncateForPartialCompare() {
  if (Value.GetIsNull() || !Value.IsStringDataType()) return;
  if (Value.IsWideStringDataType()) {
    std::u16string text = Value.GetAsWideString();
    if (!text.empty()) text.pop_back();
    Value.SetAsWideString(text);
  } else {
    AnsiString text = Value.GetAsAnsiString();
    if (!text.empty()) text.bytes().pop_back();
    Value.SetAsAnsiString(text);
  }
}

// A text without letters equals both of its cases, so '123' and the empty text count as upper and
// as lower case.
bool TOrvExprNodeConst::IsInCase(bool upper) const {
  if (Value.GetIsNull() || !Value.IsStringDataType()) return false;
  if (Value.IsWideStringDataType()) {
    const std::u16string text = Value.GetAsWideString();
    return text == (upper ? UpperCaseWide(text) : LowerCaseWide(text));
  }
  const AnsiString text = Value.GetAsAnsiString();
  return text == (upper ? AnsiUpperCase(text) : AnsiLowerCase(text));
}

// Column references.

TOrvExprNodeField::TOrvExprNodeField(std::string fieldName, std::string tableName)
    : TOrvExprTreeNode(doUNDEFINED, true, false),
      FTableName(std::move(tableName)),
      FFieldName(std::move(fieldName)) {}

// The copy takes over the binding as well: it points at the same operator, cursor, record buffer
// and field definitions as the source until it is bound anew.
std::unique_ptr<TOrvExprTreeNode> TOrvExprNodeField::Clone() const {
  return std::unique_ptr<TOrvExprTreeNode>(new TOrvExprNodeField(*this));
}

TOrvVariant& TOrvExprNodeField::Evaluate() {
  // A column bound to an operator reads the operator's current row; hidden columns are readable
  // here, as they are for the operator's own expressions.
  if (LAO && FFieldNo >= 0) {
    LAO->GetFieldValue(Value, FFieldNo, true);
    return Value;
  }
  // Reached when there is neither an operator nor a buffer, for example after AssignFieldDefs
  // without a following AssignCursorBuffer.
  if (!LRecordBuffer || FFieldNo < 0) {
    Value.Clear();
    throw EOrvException(30196, "Dataset and AO not assigned");
  }
  // The null bitmap decides before the field's bytes are looked at. The NULL keeps the column's
  // base type.
  if (GetNullFlag(FFieldNo, LRecordBuffer)) {
    Value.Clear(FBaseFieldType);
    return Value;
  }
  // A BLOB column of a record buffer holds only the BLOB's slot; its data is read through the
  // table data's BLOB stream, which the cursor opens.
  if (FValueForm == TValueForm::BLOB) {
    Value.Clear();
    return ReadBLOBValue();
  }
  // The value links the field in the record buffer; a scan reads every record into one buffer,
  // so the link mostly stays as it is.
  const uint8_t* data = LRecordBuffer + FFieldOffsetInBuffer;
  // Because of the link, the buffer must outlive the value, and a new record read into it changes
  // what the value shows.
  Value.SetData(data, LinkedSize(data), FBaseFieldType, false);
  return Value;
}

// The cursor opens BLOBs by visible number while the column knows its physical one, so the
// projection is searched for the definition that refers to it. If the projection shows physical
// fields 2 and 0, a column bound to field 0 is opened as visible number 1.
TOrvVariant& TOrvExprNodeField::ReadBLOBValue() {
  int32_t visibleNo = -1;
  if (LCursor) {
    const TOrvFieldDefs& visible = LCursor->GetVisibleFieldDefs();
    for (int32_t no = 0; no < visible.GetCount() && visibleNo < 0; ++no) {
      if (visible.GetDef(no)->GetFieldNoReference() == FFieldNo) visibleNo = no;
    }
  }
  // Also the outcome for a column bound by AssignFieldDefs alone, which has no cursor to open a
  // BLOB with, and for one the projection does not show.
  if (visibleNo < 0) throw EOrvException(30196, "Dataset and AO not assigned");
  // The cursor opens the BLOB of the record this column reads, which need not be its current one.
  uint8_t* const current = LCursor->GetCurrentRecordBuffer();
  LCursor->SetCurrentRecordBuffer(LRecordBuffer);
  std::vector<uint8_t> data;
  try {
    if (TOrvStream* stream =
            LCursor->InternalCreateBlobStream(false, false, visibleNo, bomRead, false)) {
      data.resize(static_cast<size_t>(stream->GetSize()));
      stream->Seek(int64_t{0}, TSeekOrigin::soBeginning);
      if (!data.empty()) stream->ReadBuffer(data.data(), static_cast<int32_t>(data.size()));
      LCursor->InternalCloseBLOB(visibleNo);
    }
  } catch (...) {
    // The caller's scan goes on from the cursor's own record, so its buffer is put back on failure
    // as well as on success.
    LCursor->SetCurrentRecordBuffer(current);
    throw;
  }
  LCursor->SetCurrentRecordBuffer(current);
  // The bytes live in a local vector that ends with this call, so they must not be linked the way
  // Evaluate links a field of the record buffer; hence true here and false there.
  Value.SetData(data.data(), static_cast<int32_t>(data.size()), FBaseFieldType, true);
  return Value;
}

// The size of a text depends on its bytes, so it is worked out again for each record; the other
// forms use the size fixed at binding.
int32_t TOrvExprNodeField::LinkedSize(const uint8_t* data) const {
  if (FValueForm == TValueForm::WideText || FValueForm == TValueForm::AnsiText) {
    return FieldTextBlockSize(data, FFieldSize, FValueForm == TValueForm::WideText);
  }
  return FFieldSize;
}

namespace {

// A name's number among the physical definitions, else the physical number a visible definition
// of that name shows; -1 for none.
int32_t PhysicalFieldNo(const std::string& name, const TOrvFieldDefs& fieldDefs,
                        const TOrvFieldDefs* visibleFieldDefs) {
  int32_t fieldNo = fieldDefs.GetDefNumberByName(name);
  if (fieldNo < 0 && visibleFieldDefs) {
    const int32_t visibleNo = visibleFieldDefs->GetDefNumberByName(name);
    if (visibleNo >= 0) fieldNo = visibleFieldDefs->GetDef(visibleNo)->GetFieldNoReference();
  }
  // A number taken from a visible definition is checked against the physical count before Bind
  // uses it as an index: with five fields, 4 is accepted and 5 becomes -1.
  return fieldNo >= 0 && fieldNo < fieldDefs.GetCount() ? fieldNo : -1;
}

}  // namespace

void TOrvExprNodeField::AssignFieldDefs(const TOrvFieldDefs& fieldDefs,
                                        const TOrvFieldDefs* visibleFieldDefs) {
  const int32_t fieldNo = PhysicalFieldNo(FFieldName, fieldDefs, visibleFieldDefs);
  if (fieldNo < 0) throw EOrvException(30115, "Field '%s' not found", {FFieldName});
  // From here on the caller supplies the records through AssignCursorBuffer, so no cursor is kept.
  LCursor = nullptr;
  Bind(fieldDefs, fieldNo);
}

int32_t TOrvExprNodeField::FindFieldInCursor(TOrvCursor* cursor) const {
  if (!cursor) return -1;
  return PhysicalFieldNo(FFieldName, cursor->GetFieldDefs(), &cursor->GetVisibleFieldDefs());
}

void TOrvExprNodeField::AssignCursor(TOrvCursor* cursor, void* parentQueryAO,
                                     TOrvCursor* parentCursor) {
  if (!cursor) throw EOrvException(30202, "Value is Null");
  // The mark set by CanBeAssigned decides here. An outer reference does not look in the inner
  // cursor, where a column of the same name would be taken by mistake. parentQueryAO is cast
  // unchecked, so it must point to a TOrvAO or be null.
  if (FGetFromParent) {
    BindOuter(static_cast<TOrvAO*>(parentQueryAO), parentCursor);
    return;
  }
  if (!BindToCursor(cursor) && !BindToCursor(parentCursor))
    throw EOrvException(30115, "Field '%s' not found", {FFieldName});
}

// A null cursor or a missing name returns before anything is changed, so callers can try one
// cursor after another.
bool TOrvExprNodeField::BindToCursor(TOrvCursor* cursor) {
  const int32_t fieldNo = FindFieldInCursor(cursor);
  if (fieldNo < 0) return false;
  LCursor = cursor;
  // Evaluate prefers an operator to a buffer, so an operator left from an earlier binding would
  // hide the cursor.
  LAO = nullptr;
  Bind(cursor->GetFieldDefs(), fieldNo);
  // Passing the column's own mark makes the test in AssignCursorBuffer hold, so the buffer is
  // taken for inner and outer columns alike.
  AssignCursorBuffer(cursor->GetCurrentRecordBuffer(), FGetFromParent);
  return true;
}

bool TOrvExprNodeField::BindToAO(TOrvAO* ao) {
  // TryAssignAO goes first because it leaves the column untouched when it fails; the cursor
  // binding is given up only after a match.
  if (!TryAssignAO(ao)) return false;
  LCursor = nullptr;
  LRecordBuffer = nullptr;
  LFieldDefs = nullptr;
  LAO = ao;
  return true;
}

bool TOrvExprNodeField::BindOuter(TOrvAO* parentQueryAO, TOrvCursor* parentCursor) {
  // A cursor knows its fields' names but not the query's qualifiers: with the operator over
  // it, the cursor is taken only for a column that operator has.
  const auto bindRow = [this](TOrvAO* ao, TOrvCursor* cursor) {
    // For an outer T.X, a cursor with some field X is passed over when the operator above it has
    // no X of table T; the name alone would have matched.
    if ((!ao || HasColumn(*ao)) && BindToCursor(cursor)) return true;
    return BindToAO(ao);
  };
  if (bindRow(parentQueryAO, parentCursor)) return true;
  const std::span<const TOrvEnclosingRow> rows = TOrvEnclosingRows::Current();
  // The innermost row is last in the span, so walking backwards lets a nearer query's column hide
  // one of the same name further out.
  for (auto row = rows.rbegin(); row != rows.rend(); ++row) {
    if (bindRow(row->AO, row->Cursor)) return true;
  }
  return false;
}

bool TOrvExprNodeField::HasColumn(TOrvAO& ao) const {
  // One match or more will do here, unlike in CanBeAssigned, which wants exactly one.
  return ao.FieldExists(FFieldName, FTableName, false, nullptr, false, false) > 0;
}

// Copies the layout out of the definition, so that Evaluate needs no lookup per record. The
// definitions themselves are kept by address and must outlive the binding.
void TOrvExprNodeField::Bind(const TOrvFieldDefs& fieldDefs, int32_t fieldNo) {
  const TOrvFieldDef& def = *fieldDefs.GetDef(fieldNo);
  LFieldDefs = &fieldDefs;
  FFieldNo = fieldNo;
  FFieldOffsetInBuffer = def.GetMemoryOffset();
  FFieldType = def.GetAdvancedFieldType();
  FBaseFieldType = def.GetBaseFieldType();
  FFieldSize = def.GetMemoryDataSize();
  FValueForm = IsBLOBBaseType(FBaseFieldType)         ? TValueForm::BLOB
               : IsWideStringBaseType(FBaseFieldType) ? TValueForm::WideText
               : IsStringBaseType(FBaseFieldType)     ? TValueForm::AnsiText
                                                      : TValueForm::Fixed;
}

void TOrvExprNodeField::AssignCursorBuffer(uint8_t* buffer, bool applyToParentQueryFields) {
  // A call with false moves only inner columns and one with true only outer references, so a scan
  // of the inner query leaves the outer row's columns where they are.
  if (applyToParentQueryFields == FGetFromParent) LRecordBuffer = buffer;
}

TOrvAdvancedFieldType TOrvExprNodeField::GetDataType() {
  if (FFieldType == aftUnknown) throw EOrvException(30284, "Cannot determine expression type");
  return FFieldType;
}

// Only the column name counts, not its table: T.A and U.A both match an item A.
bool TOrvExprNodeField::CanBeUsedInGroupBy(const std::string& groupByFields) {
  std::vector<std::string> items;
  SplitNameList(items, groupByFields);
  return std::find(items.begin(), items.end(), AsciiUpperCase(FFieldName)) != items.end();
}

bool TOrvExprNodeField::TryAssignAO(TOrvAO* ao) {
  if (!ao) return false;
  std::vector<int32_t> columns;
  ao->FieldExists(FFieldName, FTableName, !FScanOnlyVisibleFieldsInAO, &columns, true,
                  FScanOnlyVisibleFieldsInAO);
  // Everything below overwrites the binding, so a failed try must leave here. With several matches
  // the first one is taken.
  if (columns.empty()) return false;
  FFieldNo = columns[0];
  FFieldNameInAO = ao->GetFieldName(FFieldNo, false);
  // Values come from the operator by column number, so there is no place in a buffer to remember.
  FFieldOffsetInBuffer = 0;
  FFieldType = ao->GetFieldType(FFieldNo);
  FBaseFieldType = AdvancedToBaseFieldType(FFieldType);
  FFieldSize = ao->GetFieldSize(FFieldNo);
  FFieldPrecision = ao->GetFieldPrecision(FFieldNo);
  return true;
}

// The cursor binding is dropped before the operators are tried, so no old record buffer can be
// read afterwards.
void TOrvExprNodeField::AssignAO(TOrvAO* ao, TOrvAO* parentQueryAO, TOrvCursor* parentCursor) {
  LCursor = nullptr;
  LRecordBuffer = nullptr;
  LFieldDefs = nullptr;
  if (TryAssignAO(ao)) {
    LAO = ao;
  } else if (TryAssignAO(parentQueryAO)) {
    LAO = parentQueryAO;
  } else if (FGetFromParent) {
    // The result is not checked: an outer reference that no row has raises nothing here.
    BindOuter(parentQueryAO, parentCursor);
  } else if (!LAO) {
    throw EOrvException(30197, "Field '%s' not found", {FTableName + "." + FFieldName});
  }
}

namespace {

// Each thread has its own flag, so planning on one thread does not affect a query planned on
// another.
thread_local bool keepOuterColumns = false;

}  // namespace

// The former state is saved so that holders can nest: an inner one started under an outer one
// saves true and puts true back, and the effect lasts until the outer one ends.
TOrvKeepOuterColumns::TOrvKeepOuterColumns() : FWas(keepOuterColumns) {
  keepOuterColumns = true;
}

TOrvKeepOuterColumns::~TOrvKeepOuterColumns() { keepOuterColumns = FWas; }

bool TOrvKeepOuterColumns::Active() { return keepOuterColumns; }

bool TOrvExprNodeField::CanBeAssigned(TOrvAO* ao, TOrvAO* parentQueryAO,
                                      TOrvCursor* parentCursor, bool forHavingClause) {
  // The mark from an earlier placement is cleared, since the node may be tested at several
  // operators. AssignCursor and AssignCursorBuffer go by this mark, so the test has to run before
  // them.
  FGetFromParent = false;
  const auto foundOnce = [&](TOrvAO* node, bool unhideChildrenOnly) {
    std::vector<int32_t> columns;
    // Two matches count as little as none: the column is not placed at this operator and the
    // search goes on outwards.
    return node->FieldExists(FFieldName, FTableName, false, &columns, unhideChildrenOnly,
                             false) == 1;
  };
  bool found = ao && foundOnce(ao, forHavingClause);
  if (!found && parentQueryAO) {
    found = foundOnce(parentQueryAO, forHavingClause);
    FGetFromParent = found;
    if (found && TOrvKeepOuterColumns::Active()) {
      // Called for its effect, not its answer: it makes the column visible in the inputs of the
      // parent's operator.
      parentQueryAO->FieldExists(FFieldName, FTableName, true, nullptr, true, false);
    }
  }
  // The parent cursor is the parent query's operator's when both are given.
  if (!found && parentCursor && !parentQueryAO) {
    // A cursor is searched by column name alone; the table qualifier plays no part.
    found = FindFieldInCursor(parentCursor) >= 0;
    FGetFromParent = found;
  }
  // A column of a query further out.
  const std::span<const TOrvEnclosingRow> rows = TOrvEnclosingRows::Current();
  // Testing found before each step keeps the mark as it is for a column placed earlier: an inner
  // column never enters the loop and stays unmarked.
  for (auto row = rows.rbegin(); !found && row != rows.rend(); ++row) {
    found = row->AO ? foundOnce(row->AO, false) : FindFieldInCursor(row->Cursor) >= 0;
    FGetFromParent = found;
  }
  // Kept for TryAssignAO, which repeats the lookup at binding time and must see the same choice of
  // columns.
  if (found) FScanOnlyVisibleFieldsInAO = forHavingClause;
  return found;
}

// With T.Price AS P in the select list, P and T.P become T.Price, while U.P stays as it is. Case
// is ignored.
void TOrvExprNodeField::ReplacePseudonyms(std::span<const TOrvSelectListItem> selectList) {
  for (const TOrvSelectListItem& item : selectList) {
    if (item.IsExpression || AsciiUpperCase(FFieldName) != AsciiUpperCase(item.Pseudonym)) {
      continue;
    }
    if (!FTableName.empty() && AsciiUpperCase(FTableName) != AsciiUpperCase(item.TableName)) {
      continue;
    }
    FFieldName = item.FieldName;
    FTableName = item.TableName;
  }
}

void TOrvExprNodeField::FillItem(TOrvSelectListItem& item) const {
  item.TableName = FTableName;
  item.FieldName = FFieldName;
}

// The system node.

TOrvExprNodeSystem::TOrvExprNodeSystem(TOrvDataOperator op) : TOrvExprTreeNode(op, true, false) {}

TOrvExprNodeSystem::TOrvExprNodeSystem(const std::string& sessionName,
                                       const std::string& databaseName,
                                       const std::string& tableName,
                                       const std::string& columnName, bool inMemory)
    : TOrvExprTreeNode(doLASTAUTOINC, true, false),
      FSessionName(sessionName),
      FDatabaseName(databaseName),
      FTableName(tableName),
      FColumnName(columnName),
      FInMemory(inMemory) {
  // The table is opened on construction, so an error in opening it comes from the constructor and
  // not from the first evaluation.
  FTable = OpenLastAutoincTable(sessionName, databaseName, tableName, columnName, inMemory);
  FFieldType = FTable->GetFieldType();
}

// Defined here because the header only declares TOrvLastAutoincTable, and the unique_ptr needs the
// complete type to delete it.
TOrvExprNodeSystem::~TOrvExprNodeSystem() = default;

// A LASTAUTOINC copy opens a table of its own, so cloning can fail just as construction can. A
// ROWNUM copy takes the count along: cloned at 5, both nodes answer 6 next and count separately
// from then on.
std::unique_ptr<TOrvExprTreeNode> TOrvExprNodeSystem::Clone() const {
  if (FTable) {
    return std::make_unique<TOrvExprNodeSystem>(FSessionName, FDatabaseName, FTableName,
                                                FColumnName, FInMemory);
  }
  auto copy = std::make_unique<TOrvExprNodeSystem>(Operator);
  copy->FRowNumValue = FRowNumValue;
  return copy;
}

TOrvVariant& TOrvExprNodeSystem::Evaluate() {
  // A LASTAUTOINC node made without its table has nothing to read: the operator is unknown to it.
  if (Operator == doLASTAUTOINC && FTable) {
    Value.SetNull(AdvancedToBaseFieldType(FFieldType));
    Value.SetAsInt64(FTable->LastAutoincValue());
    return Value;
  }
  if (Operator != doROWNUM) RaiseUnknownOperator(30338, Operator);
  // Checked before the increment, as signed overflow is undefined in C++. The value 2,147,483,647
  // is still given out; the evaluation after it raises.
  if (FRowNumValue == INT32_MAX) throw EOrvException(20310, "Integer overflow");
  KeepValueType(bftSignedInt32);
  // Each evaluation takes a number, so evaluating the node twice for one record uses up two.
  Value.SetAsInteger(++FRowNumValue);
  return Value;
}

TOrvAdvancedFieldType TOrvExprNodeSystem::GetDataType() {
  // Without its table a LASTAUTOINC node still has aftUnknown here.
  if (Operator == doLASTAUTOINC) return FFieldType;
  return Operator == doROWNUM ? aftInteger : aftUnknown;
}

// Index operands.

static bool IsPlainColumn(const TOrvExprTreeNode* node) {
  // dynamic_cast of a null pointer gives null, so a missing node is no column.
  const auto* field = dynamic_cast<const TOrvExprNodeField*>(node);
  return field && !field->FGetFromParent;
}

bool CanUseNodeAsField(const TOrvExprTreeNode* node) {
  if (IsPlainColumn(node)) return true;
  // Looks one level down only: UPPER(Name) qualifies, but UPPER(LOWER(Name)) does not, since its
  // child is a function.
  return node && (node->Operator == doUPPER || node->Operator == doLOWER) &&
         node->ChildCount() > 0 && IsPlainColumn(&node->Child(0));
}

bool CanUseNodeAsConst(const TOrvExprTreeNode* node) {
  if (dynamic_cast<const TOrvExprNodeConst*>(node)) return true;
  const auto* field = dynamic_cast<const TOrvExprNodeField*>(node);
  // An outer column counts as a constant here and is refused by CanUseNodeAsField, so a column is
  // one or the other. The answer rests on the mark CanBeAssigned sets, so ask after the node has
  // been placed.
  return field && field->FGetFromParent;
}

}  // namespace orv
