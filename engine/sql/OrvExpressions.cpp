/*
 * Builds trees of expression nodes from SQL text or from given field names and values, binds them
 * to field definitions, cursors and record buffers, and evaluates them. The tree is parsed first,
 * then bound, then evaluated, because operand types are settled only when the fields are known.
 * Query planning takes the tree apart along its top AND: operands move to the filters of other
 * nodes, become join field pairs, or serve as index scan conditions. Nodes replaced by a scan are
 * parked in FExtracted, from where they can return to their old place. The simplest filters also
 * compile into a test on the raw bytes of a record, with the tree as fallback.
 */
#include "engine/sql/OrvExpressions.h"

#include <algorithm>
#include <optional>

#include "engine/foundations/OrvConverts.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvAO.h"
#include "engine/sql/OrvExprNodeSubquery.h"
#include "engine/sql/OrvExprNodesLogic.h"
#include "engine/sql/OrvExprParser.h"
#include "engine/sql/OrvExprRoutines.h"
#include "engine/sql/OrvLexer.h"
#include "engine/sql/OrvSelectList.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "engine/storage/OrvScanConditions.h"

namespace orv {

namespace {

// A null node matches nothing. The operator is compared before the costlier dynamic_cast, and both
// must fit.
bool IsBooleanNode(const TOrvExprTreeNode* node, TOrvDataOperator op) {
  return node && node->Operator == op && dynamic_cast<const TOrvExprNodeBoolean*>(node);
}

// tree AND node: tree becomes an AND node (itself when it is one, else a new one above it) and
// node joins its children; an empty tree becomes node.
void AppendToAnd(std::unique_ptr<TOrvExprTreeNode>& tree, std::unique_ptr<TOrvExprTreeNode> node) {
  if (!tree) {
    tree = std::move(node);
    return;
  }
  // Another kind of root is wrapped whole, so it stays one operand: a OR b joined with c becomes
  // (a OR b) AND c, with the old tree first.
  if (!IsBooleanNode(tree.get(), doAND)) {
    auto both = std::make_unique<TOrvExprNodeBoolean>(doAND, true, false);
    both->AddChild(std::move(tree));
    tree = std::move(both);
  }
  // A node that is itself an AND goes in nested here; AddAndMoveNodesFromExpression flattens the
  // tree afterwards.
  tree->AddChild(std::move(node));
}

// Searches the whole tree at any depth and stops at the first field found.
bool HasFieldReference(const TOrvExprTreeNode& node) {
  if (dynamic_cast<const TOrvExprNodeField*>(&node)) return true;
  return std::any_of(node.Children.begin(), node.Children.end(),
                     [](const auto& child) { return HasFieldReference(*child); });
}

void ReplacePseudonymsIn(TOrvExprTreeNode& node, std::span<const TOrvSelectListItem> selectList) {
  if (auto* field = dynamic_cast<TOrvExprNodeField*>(&node)) field->ReplacePseudonyms(selectList);
  for (auto& child : node.Children) ReplacePseudonymsIn(*child, selectList);
}

}  // namespace

TOrvExpression::TOrvExpression() = default;

// Takes ownership of a finished tree; ApplyFilterParts uses this to hand on the parts it splits
// off.
TOrvExpression::TOrvExpression(std::unique_ptr<TOrvExprTreeNode> rootNode)
    : FRootExprNode(std::move(rootNode)) {}

TOrvExpression::~TOrvExpression() = default;

// The three go together: FOriginalOrder holds plain pointers to nodes owned by the root or by
// FExtracted, and would dangle if it outlived them. Field definitions and parse settings stay for
// the next parse.
void TOrvExpression::ClearTree() {
  FRootExprNode.reset();
  FExtracted.clear();
  FOriginalOrder.clear();
}

// Runs one grammar production over the lexer's current command. The settings are copied into the
// options here, so they must be set before the call. The result may be null, which the callers
// handle.
template <typename Production>
std::unique_ptr<TOrvExprTreeNode> TOrvExpression::Parse(TOrvLexer& lexer,
                                                           Production production) {
  TOrvExprParseOptions options;
  options.CaseInsensitive = FCaseInsensitive;
  options.PartialKey = FPartialKey;
  options.ThreeValueLogic = F3ValueLogic;
  options.FieldDefs = LFieldDefs;
  options.DatabaseName = FDatabaseName;
  options.SessionName = FSessionName;
  options.InMemory = FInMemory;
  options.Dataset = LDataset;
  options.QueryNestingLevel = FQueryNestingLevel;
  TOrvExprParser parser(lexer, options);
  std::unique_ptr<TOrvExprTreeNode> node;
  // The parser ends with this call, so the number of attempts is read from it on failure too,
  // before the exception goes on.
  try {
    node = production(parser);
  } catch (...) {
    FProductionAttempts = parser.GetProductionAttempts();
    throw;
  }
  FProductionAttempts = parser.GetProductionAttempts();
  return node;
}

// Parse entries.

void TOrvExpression::ParseForLocate(const TOrvFieldDefs& fieldDefs,
                                       const std::string& fieldNames,
                                       const std::vector<TVariant>& keyValues,
                                       bool keyValuesIsArray, bool caseInsensitive,
                                       bool partialKey) {
  // Builds the comparisons directly, without a lexer: names "A;B" with two values give A = value1
  // AND B = value2. SplitNameList upper-cases the names.
  ClearTree();
  LFieldDefs = &fieldDefs;
  F3ValueLogic = false;
  std::vector<std::string> names;
  SplitNameList(names, fieldNames);
  const auto keyCount = static_cast<int32_t>(keyValuesIsArray ? keyValues.size() : 1);
  // The empty test is needed beside the counts: without an array the key count is fixed at 1, so
  // one name and no value would pass and keyValues[0] would be read. With an array, no names and
  // no values would pass as 0 = 0.
  if (static_cast<int32_t>(names.size()) != keyCount || keyValues.empty())
    throw EOrvException(30112, "Count of FieldNames (%d) does not equal counts of KeyValues (%d)",
                        {static_cast<int32_t>(names.size()), keyCount});
  std::vector<std::unique_ptr<TOrvExprTreeNode>> comparisons;
  for (size_t i = 0; i < names.size(); ++i) {
    auto field = std::make_unique<TOrvExprNodeField>(names[i], std::string());
    // The field is bound before the constant is filled, since its base type decides below whether
    // a number is turned into a date.
    field->AssignFieldDefs(fieldDefs, nullptr);
    auto constant = std::make_unique<TOrvExprNodeConst>();
    TVariant key = keyValues[i];
    // A day count with fraction compares with a date column as the date it stands for.
    if (IsDateTimeBaseType(field->FBaseFieldType) &&
        (key.VarType() == varInteger || key.VarType() == varDouble))
      key = TVariant::FromDate(key.VarType() == varInteger ? static_cast<double>(key.AsInt64())
                                                           : key.AsDouble());
    constant->Value.SetAsVariant(key);
    comparisons.push_back(std::make_unique<TOrvExprNodeComparison>(
        doEQ, std::move(field), std::move(constant), false, caseInsensitive, partialKey));
  }
  // An array gives an AND root even for a single value. Without one, the count check above has
  // made sure that there is exactly one comparison.
  if (keyValuesIsArray) {
    auto root = std::make_unique<TOrvExprNodeBoolean>(doAND, true, false);
    for (auto& comparison : comparisons) root->AddChild(std::move(comparison));
    FRootExprNode = std::move(root);
  } else {
    FRootExprNode = std::move(comparisons[0]);
  }
  FRootExprNode->AdjustOperandTypes();
}

void TOrvExpression::ParseForFilter(const TOrvFieldDefs& fieldDefs, const std::string& filter,
                                       bool caseInsensitive, bool partialKey) {
  ClearTree();
  LFieldDefs = &fieldDefs;
  // Both flags must be set before the parse, because Parse copies them into the parser's options.
  FCaseInsensitive = caseInsensitive;
  FPartialKey = partialKey;
  TOrvLexer lexer(filter, nullptr, false);
  if (!lexer.GetNextCommand()) throw EOrvException(30119, "Blank SQL command");
  ParseForBooleanExpression(lexer);
  TToken token;
  // The filter must use up the whole text. A token left over is named in the message; when the
  // surplus is a second command, the current token is tktNone, so the lexer first moves on to find
  // one to name.
  if (lexer.GetCurrentToken(token) || lexer.GetNumCommands() > 1) {
    if (token.TokenType == tktNone) {
      lexer.GetNextCommand();
      lexer.GetCurrentToken(token);
    }
    // The part before the surplus has already been parsed into the root. Clearing it leaves the
    // expression empty after the exception instead of holding half a filter.
    ClearTree();
    RaiseAtToken(20464, "End of filter expected, but '%s' found at line %d, column %d", token);
  }
}

void TOrvExpression::ParseForIsAnyRecordMatchCondition(const TOrvFieldDefs& fieldDefs,
                                                          const std::string& fieldName,
                                                          TOrvDataOperator op,
                                                          const TOrvVariant& value) {
  // Builds the single comparison "field op value" from its parts. As the value never passes
  // through SQL text, it needs no quoting or formatting.
  ClearTree();
  LFieldDefs = &fieldDefs;
  F3ValueLogic = false;
  auto field = std::make_unique<TOrvExprNodeField>(fieldName, std::string());
  field->AssignFieldDefs(fieldDefs, nullptr);
  auto constant = std::make_unique<TOrvExprNodeConst>();
  constant->Value.Assign(value, true);
  FRootExprNode = std::make_unique<TOrvExprNodeComparison>(op, std::move(field),
                                                           std::move(constant), false, false,
                                                           false);
  FRootExprNode->AdjustOperandTypes();
}

void TOrvExpression::ParseForBooleanExpression(TOrvLexer& lexer) {
  ClearTree();
  TToken token;
  // The lexer must already stand on a command, as ParseForFilter arranges with GetNextCommand;
  // with no token left this raises.
  if (!lexer.GetCurrentToken(token)) RaiseUnexpectedEnd(30118, token);
  FRootExprNode = Parse(lexer, [](TOrvExprParser& parser) {
    auto node = parser.SearchCondition();
    if (!node) RaiseAtToken(30066, "Boolean expression expected, but '%s' found at line %d, "
                                   "column %d", parser.CurrentToken());
    return node;
  });
  // Flattening matters for the later steps: ApplyFilterParts, ExtractJoinConditions and
  // RemoveExtractedNodes take only direct children of the root.
  MoveAndNodesToRoot();
  // Without field definitions the adjustment waits for AssignFieldDefs or AssignCursor, which both
  // run it after binding.
  if (LFieldDefs) FRootExprNode->AdjustOperandTypes();
}

// Tokens after the value are left in the lexer for the caller, and the root may be null
// afterwards. Operand types are not adjusted here.
void TOrvExpression::ParseForValueExpression(TOrvLexer& lexer) {
  ClearTree();
  TToken token;
  if (!lexer.GetCurrentToken(token)) RaiseUnexpectedEnd(30136, token);
  FRootExprNode = Parse(lexer, [](TOrvExprParser& parser) { return parser.ValueExpression(); });
}

void TOrvExpression::ParseForRowSubqueryExpression(TOrvLexer& lexer) {
  ClearTree();
  TToken token;
  if (!lexer.GetCurrentToken(token)) RaiseUnexpectedEnd(30497, token);
  FRootExprNode = Parse(lexer, [](TOrvExprParser& parser) { return parser.RowSubquery(); });
}

// Returns False when the text is not exactly one command or has tokens left over. Errors raised
// while parsing are not caught here and reach the caller.
bool TOrvExpression::ParseForDefaultValueExpression(const std::string& defaultValue) {
  ClearTree();
  TOrvLexer lexer(defaultValue, nullptr, true);
  if (lexer.GetNumCommands() != 1 || !lexer.GetNextCommand()) return false;
  ParseForValueExpression(lexer);
  // Only the whole text makes a default: "10 pezzi" is no number.
  TToken token;
  if (!FRootExprNode || lexer.GetCurrentToken(token)) {
    ClearTree();
    return false;
  }
  return true;
}

// Evaluation.

TOrvVariant* TOrvExpression::GetValue(bool trueFalseNullLogic) {
  if (!FRootExprNode) return nullptr;
  TOrvVariant& value = FRootExprNode->GetDataValue();
  // The False is written into the node's own value, to which the returned pointer leads, so no
  // copy is made. With trueFalseNullLogic the caller sees the NULL itself.
  if (value.GetIsNull() && !trueFalseNullLogic) {
    value.Clear(bftLogical);
    value.SetAsBoolean(false);
  }
  return &value;
}

// A NULL outcome counts as False, so a filter rejects records for which its condition is unknown.
// Only an expression without a tree raises.
bool TOrvExpression::GetResult() {
  TOrvVariant* value = GetValue(false);
  if (!value) throw EOrvException(30110, "Value is Null");
  return value->GetAsBoolean();
}

namespace {

// With swapped set the constant stands on the left, and the operator is turned round so that the
// column comes first: 3 < [I] becomes [I] Greater 3. An operator outside the six comparisons gives
// no value, which stops the compilation.
std::optional<TOrvRecordTest::TOperator> RecordTestOperator(TOrvDataOperator op, bool swapped) {
  using Op = TOrvRecordTest::TOperator;
  switch (op) {
    case doEQ: return Op::Equal;
    case doNE: return Op::NotEqual;
    case doLT: return swapped ? Op::Greater : Op::Less;
    case doLE: return swapped ? Op::GreaterOrEqual : Op::LessOrEqual;
    case doGT: return swapped ? Op::Less : Op::Greater;
    case doGE: return swapped ? Op::LessOrEqual : Op::GreaterOrEqual;
    default: return std::nullopt;
  }
}

// Adds node to test when it is an AND of comparisons the test takes; False otherwise.
bool AddRecordTestTerms(TOrvExprTreeNode& node, const uint8_t* recordBuffer,
                        TOrvRecordTest& test) {
  if (node.Operator == doAND && dynamic_cast<TOrvExprNodeBoolean*>(&node)) {
    // An AND without children would add no term, so it is refused rather than reported as
    // compiled.
    if (node.ChildCount() == 0) return false;
    // Nested ANDs are followed to their comparisons, so a AND (b AND c) gives three terms. On a
    // refusal the terms already added stay in test; CompileRecordTest clears them.
    for (int32_t i = 0; i < node.ChildCount(); ++i)
      if (!AddRecordTestTerms(node.Child(i), recordBuffer, test)) return false;
    return true;
  }
  if (!dynamic_cast<TOrvExprNodeComparison*>(&node) || node.ChildCount() != 2) return false;
  // The casts below settle the form: two constants leave field null, two columns leave constant
  // null, and a minus applied to a constant is no TOrvExprNodeConst. All three are refused.
  const bool swapped = node.Child(0).IsConstant();
  auto* field = dynamic_cast<TOrvExprNodeField*>(&node.Child(swapped ? 1 : 0));
  auto* constant = dynamic_cast<TOrvExprNodeConst*>(&node.Child(swapped ? 0 : 1));
  const auto op = RecordTestOperator(node.Operator, swapped);
  // A term finds its column by an offset from the start of the record, so the field must be bound
  // to the very buffer the test is compiled for.
  if (!field || !constant || !op || field->FGetFromParent || !field->IsBound() ||
      field->LRecordBuffer != recordBuffer)
    return false;
  // A constant of the column's own type is compared as it stands, by its number.
  const TOrvVariant& value = constant->GetDataValue();
  const TOrvBaseFieldType type = field->FBaseFieldType;
  // A constant of another type, such as 3.5 against an integer column, would need a conversion
  // that the byte test does not make. The size check keeps LoadOrdinal from reading past the
  // constant's data.
  if (value.IsNull() || value.GetDataType() != type || OrdinalSize(type) == 0 ||
      value.GetDataSize() < OrdinalSize(type))
    return false;
  return test.AddTerm(field->FFieldNo, field->FFieldOffsetInBuffer, type, *op,
                      LoadOrdinal(value.GetPData(), type));
}

}  // namespace

// Call it after AssignCursorBuffer with the same buffer, or no column qualifies. It is all or
// nothing: one operand that does not fit leaves test empty, and the caller evaluates with
// GetResult. A compiled test can still answer Undecided, for instance on a NULL column, and then
// GetResult decides too.
bool TOrvExpression::CompileRecordTest(const uint8_t* recordBuffer, TOrvRecordTest& test) {
  test.Clear();
  if (FRootExprNode && !IsEmpty() && AddRecordTestTerms(*FRootExprNode, recordBuffer, test))
    return true;
  test.Clear();
  return false;
}

TOrvAdvancedFieldType TOrvExpression::GetDataType() {
  return FRootExprNode ? FRootExprNode->GetDataType() : aftUnknown;
}

int32_t TOrvExpression::GetDataSize() {
  return FRootExprNode ? FRootExprNode->GetDataSize() : 0;
}

int32_t TOrvExpression::GetPrecision() {
  return FRootExprNode ? FRootExprNode->GetPrecision() : 0;
}

bool TOrvExpression::IsAggregated() const {
  return FRootExprNode && FRootExprNode->IsAggregated();
}

bool TOrvExpression::IsAggregatedCountAll() const {
  return FRootExprNode && FRootExprNode->IsAggregatedCountAll();
}

void TOrvExpression::Init() {
  if (FRootExprNode) FRootExprNode->Init();
}

void TOrvExpression::Accumulate() {
  if (FRootExprNode) FRootExprNode->Accumulate();
}

void TOrvExpression::SetCountAll(int32_t recordCount) {
  if (FRootExprNode) FRootExprNode->SetCountAll(recordCount);
}

// Works only when the subquery is the root itself; one deeper in the tree is not reached.
void TOrvExpression::ResetSubqueryFieldValues() {
  if (auto* subquery = dynamic_cast<TOrvExprNodeSubquery*>(FRootExprNode.get()))
    subquery->ResetSubqueryFieldValues();
}

const TOrvVariant* TOrvExpression::GetSubqueryFieldValue(int32_t fieldNo) const {
  const auto* subquery = dynamic_cast<const TOrvExprNodeSubquery*>(FRootExprNode.get());
  return subquery ? subquery->GetSubqueryFieldValue(fieldNo) : nullptr;
}

// Binding.

void TOrvExpression::AssignFieldDefs(const TOrvFieldDefs& fieldDefs,
                                        const TOrvFieldDefs* visibleFieldDefs) {
  // Kept even when there is no tree, since a later parse passes it to the parser. Only the address
  // is stored, so the definitions must outlive its use.
  LFieldDefs = &fieldDefs;
  if (!FRootExprNode) return;
  FRootExprNode->AssignFieldDefs(fieldDefs, visibleFieldDefs);
  FRootExprNode->AdjustOperandTypes();
}

void TOrvExpression::AssignCursor(TOrvCursor* cursor, void* parentQueryAO,
                                     TOrvCursor* parentCursor) {
  // A null cursor is refused even for an empty expression, so the check comes before the one for
  // the root.
  if (!cursor) throw EOrvException(30202, "Value is Null");
  if (!FRootExprNode) return;
  FRootExprNode->AssignCursor(cursor, parentQueryAO, parentCursor);
  FRootExprNode->AdjustOperandTypes();
}

// Moves the fields to another record without adjusting operand types again, as only the address
// changes. CompileRecordTest compares against this address.
void TOrvExpression::AssignCursorBuffer(uint8_t* buffer, bool applyToParentQueryFields) {
  if (FRootExprNode) FRootExprNode->AssignCursorBuffer(buffer, applyToParentQueryFields);
}

// Inspection.

bool TOrvExpression::IsEmpty() const {
  // Besides a missing root, an AND or OR without children counts as empty. RemoveExtractedNodes
  // leaves such an AND behind when it takes out the last child.
  if (!FRootExprNode) return true;
  // Asked before every record test: the cheap checks first.
  return (FRootExprNode->Operator == doAND || FRootExprNode->Operator == doOR) &&
         FRootExprNode->Children.empty() &&
         dynamic_cast<const TOrvExprNodeBoolean*>(FRootExprNode.get());
}

bool TOrvExpression::IsField() const {
  return dynamic_cast<const TOrvExprNodeField*>(FRootExprNode.get()) != nullptr;
}

// Looks at the root and its direct children only: [I] + 1 qualifies, ([I] + 1) * 2 does not.
// RefersToField searches the whole tree.
bool TOrvExpression::IsFieldsExpression() const {
  if (!FRootExprNode) return false;
  if (IsField()) return true;
  return std::any_of(FRootExprNode->Children.begin(), FRootExprNode->Children.end(),
                     [](const auto& child) {
                       return dynamic_cast<const TOrvExprNodeField*>(child.get()) != nullptr;
                     });
}

bool TOrvExpression::RefersToField() const {
  return FRootExprNode && HasFieldReference(*FRootExprNode);
}

// Raises when the root is not a field, so ask IsField first where that is possible.
void TOrvExpression::GetFieldInfo(std::string& tableName, std::string& fieldName) const {
  const auto* field = dynamic_cast<const TOrvExprNodeField*>(FRootExprNode.get());
  if (!field) throw EOrvException(30198, "Node is not a field");
  tableName = field->FTableName;
  fieldName = field->FFieldName;
}

void TOrvExpression::AssignAO(TOrvAO* ao, TOrvAO* parentQueryAO, TOrvCursor* parentCursor) {
  if (FRootExprNode) FRootExprNode->AssignAO(ao, parentQueryAO, parentCursor);
}

void TOrvExpression::ApplyFilterParts(TOrvAO* ao, TOrvAO* parentQueryAO,
                                      TOrvCursor* parentCursor, bool allowRecurse,
                                      bool forHavingClause) {
  if (!ao) return;
  // The inputs come first, so each condition sinks to the lowest node that accepts it, and only
  // the rest is offered to ao. An outer join stops the descent: filtering below it could turn a
  // removed match into a row filled with NULLs.
  if (allowRecurse && !ao->IsOuterJoin()) {
    ApplyFilterParts(ao->GetLeftAO(), parentQueryAO, parentCursor, true, forHavingClause);
    ApplyFilterParts(ao->GetRightAO(), parentQueryAO, parentCursor, true, forHavingClause);
  }
  // The calls for the inputs work on this same tree and may have used it up.
  if (!FRootExprNode) return;
  std::unique_ptr<TOrvExprTreeNode> placed;
  if (IsBooleanNode(FRootExprNode.get(), doAND)) {
    auto& children = FRootExprNode->Children;
    // i moves on only when a child stays; after an erase the next child already stands at i.
    for (size_t i = 0; i < children.size();) {
      if (!children[i]->CanBeAssigned(ao, parentQueryAO, parentCursor, forHavingClause)) {
        ++i;
        continue;
      }
      std::unique_ptr<TOrvExprTreeNode> child = std::move(children[i]);
      children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
      AppendToAnd(placed, std::move(child));
    }
    // When all operands are placed the AND goes too, which tells the caller and the calls further
    // up that nothing is left.
    if (children.empty()) FRootExprNode.reset();
  } else if (FRootExprNode->CanBeAssigned(ao, parentQueryAO, parentCursor, forHavingClause)) {
    placed = std::move(FRootExprNode);
  }
  if (placed) ao->SetFilter(std::make_unique<TOrvExpression>(std::move(placed)));
}

// Moves the join equalities out of the tree into the two lists and returns their number. Entries
// added by the same equality stand at matching places in both lists, so the lists must grow
// together.
int32_t TOrvExpression::ExtractJoinConditions(TOrvAO* ao1, TOrvAO* ao2, TOrvFields& fieldList1,
                                              TOrvFields& fieldList2) {
  const auto take = [&](TOrvExprTreeNode& equality) {
    for (int32_t operand = 0; operand < 2; ++operand) {
      TOrvSelectListItem item;
      // The cast has no check of its own: it relies on IsJoinCondition having accepted the
      // comparison, with a field on both sides.
      static_cast<TOrvExprNodeField&>(equality.Child(operand)).FillItem(item);
      (operand == 0 ? fieldList1 : fieldList2).Append(std::move(item));
    }
  };
  if (!FRootExprNode) return 0;
  int32_t count = 0;
  if (IsBooleanNode(FRootExprNode.get(), doAND)) {
    auto& children = FRootExprNode->Children;
    for (size_t i = 0; i < children.size();) {
      if (!children[i]->IsJoinCondition(ao1, ao2)) {
        ++i;
        continue;
      }
      take(*children[i]);
      children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
      ++count;
    }
    if (children.empty()) FRootExprNode.reset();
  } else if (FRootExprNode->IsJoinCondition(ao1, ao2)) {
    take(*FRootExprNode);
    FRootExprNode.reset();
    count = 1;
  }
  return count;
}

// An empty expression fits everywhere, as it asks nothing of the node.
bool TOrvExpression::CanBeAssigned(TOrvAO* ao, TOrvAO* parentQueryAO, TOrvCursor* parentCursor,
                                   bool forHavingClause) {
  return !FRootExprNode ||
         FRootExprNode->CanBeAssigned(ao, parentQueryAO, parentCursor, forHavingClause);
}

void TOrvExpression::ReplacePseudonyms(std::span<const TOrvSelectListItem> selectList) {
  if (FRootExprNode) ReplacePseudonymsIn(*FRootExprNode, selectList);
}

bool TOrvExpression::CanBeUsedInGroupBy(const std::string& groupByFields) const {
  return !FRootExprNode || FRootExprNode->CanBeUsedInGroupBy(groupByFields);
}

// Tree surgery.

void TOrvExpression::MoveAndNodesToRoot() {
  if (!FRootExprNode || FRootExprNode->Operator != doAND) return;
  auto& children = FRootExprNode->Children;
  // Grandchildren are appended at the end, where this same loop reaches them, so deeper ANDs
  // dissolve as well. The order can change: a AND (b AND c) AND d becomes a, d, b, c. An OR stays
  // whole.
  for (size_t i = 0; i < children.size();) {
    if (children[i]->Operator != doAND) {
      ++i;
      continue;
    }
    std::unique_ptr<TOrvExprTreeNode> inner = std::move(children[i]);
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(i));
    for (auto& grandChild : inner->Children) children.push_back(std::move(grandChild));
  }
}

void TOrvExpression::AddAndMoveNodesFromExpression(TOrvExpression& expression) {
  // The root is moved out before ClearTree, which would destroy it. The other expression ends up
  // empty and loses its parked nodes too.
  std::unique_ptr<TOrvExprTreeNode> added = std::move(expression.FRootExprNode);
  expression.ClearTree();
  if (!added) return;
  if (!FRootExprNode) {
    FRootExprNode = std::move(added);
    return;
  }
  AppendToAnd(FRootExprNode, std::move(added));
  MoveAndNodesToRoot();
}

// Collects the conditions that must hold for every accepted record, which is why it descends
// through ANDs only: one side of an OR alone may not limit a scan. The pointers are not owned and
// last only as long as the nodes.
std::vector<TOrvExprTreeNode*> TOrvExpression::ConditionNodes() const {
  std::vector<TOrvExprTreeNode*> nodes;
  std::vector<TOrvExprTreeNode*> pending;
  if (FRootExprNode) pending.push_back(FRootExprNode.get());
  while (!pending.empty()) {
    TOrvExprTreeNode* node = pending.back();
    pending.pop_back();
    if (IsBooleanNode(node, doAND)) {
      // The stack returns the last pushed first, so children go on in reverse to come out in their
      // written order.
      for (auto child = node->Children.rbegin(); child != node->Children.rend(); ++child)
        pending.push_back(child->get());
    } else if (dynamic_cast<TOrvExprNodeComparison*>(node) || IsBooleanNode(node, doISNULL) ||
               IsBooleanNode(node, doISNOTNULL) || IsBooleanNode(node, doBETWEEN)) {
      nodes.push_back(node);
    }
  }
  return nodes;
}

void TOrvExpression::CreateIndexScanConditions(const TOrvIndexDefs& indexDefs,
                                                  TOrvScanSearchConditionArray& scanConditions,
                                                  int32_t sessionID) {
  for (TOrvExprTreeNode* node : ConditionNodes()) {
    for (int32_t i = 0; i < indexDefs.GetCount(); ++i) {
      const auto& indexDef = static_cast<const TOrvIndexDef&>(*indexDefs.GetDef(i));
      // 0 and scNone say that no key column is covered yet. One condition can add an entry for
      // several indexes, leaving the choice to later steps.
      if (node->CanUseIndex(0, scNone, indexDef, sessionID))
        node->AddAsIndexScanCondition(scanConditions, indexDef, *this);
    }
  }
}

// Adds at most one condition per call and tells with True that it did. When the scan already
// covers all columns of the index, the answer is False.
bool TOrvExpression::ExtendMultiFieldIndexCondition(TOrvScanSearchCondition& scanCondition,
                                                       const TOrvIndexDef& indexDef) {
  for (TOrvExprTreeNode* node : ConditionNodes()) {
    if (scanCondition.KeyFieldCount >= indexDef.GetColumnCount()) return false;
    if (node->CanUseIndex(scanCondition.KeyFieldCount, scanCondition.Condition, indexDef, -1)) {
      node->ExtendIndexScanCondition(scanCondition, indexDef, *this);
      return true;
    }
  }
  return false;
}

void TOrvExpression::RemoveExtractedNodes(TOrvScanSearchConditionArray& scanConditions,
                                             int32_t scanConditionNo,
                                             int32_t scanEndConditionNo) {
  for (const int32_t chosen :
       ChosenConditions(scanConditionNo, scanEndConditionNo, scanConditions.GetCount())) {
    const TOrvScanSearchCondition& condition = scanConditions.GetItem(chosen);
    for (size_t j = 0; j < condition.ParentExpressions.size(); ++j) {
      // ParentExpressions and ParentExpressionNodes run in parallel, and nodes of other
      // expressions are skipped. Once the root itself has been parked, nothing more can be taken.
      if (condition.ParentExpressions[j] != this || !FRootExprNode) continue;
      TOrvExprNode* node = condition.ParentExpressionNodes[j];
      if (node == FRootExprNode.get()) {
        FExtracted.push_back({std::move(FRootExprNode), true});
        continue;
      }
      const int32_t index = FRootExprNode->IndexOfChild(node);
      // Only direct children are released. A node nested deeper stays in the tree, and so does one
      // met a second time stay parked, since it is no longer a child.
      if (index < 0) continue;
      // The order is recorded before the first child leaves and kept while others follow, so it
      // still lists the parked ones. With nothing parked, an older record is out of date and is
      // replaced.
      if (FOriginalOrder.empty() || FExtracted.empty()) {
        FOriginalOrder.clear();
        for (const auto& child : FRootExprNode->Children) FOriginalOrder.push_back(child.get());
      }
      FExtracted.push_back({FRootExprNode->ReleaseChild(index), false});
    }
  }
}

// Undoes RemoveExtractedNodes for one node; a node that is not parked here is ignored.
void TOrvExpression::AddNode(TOrvExprNode* node) {
  const auto found = std::find_if(FExtracted.begin(), FExtracted.end(),
                                  [node](const auto& item) { return item.Node.get() == node; });
  if (found == FExtracted.end()) return;
  std::unique_ptr<TOrvExprTreeNode> owned = std::move(found->Node);
  const bool wasRoot = found->WasRoot;
  FExtracted.erase(found);
  if (!FRootExprNode) {
    FRootExprNode = std::move(owned);
    return;
  }
  if (wasRoot) return;  // a root cannot come back beside another root
  // Back at its original place: after every child that stood before it.
  const auto rank = [this](const TOrvExprNode* child) {
    const auto at = std::find(FOriginalOrder.begin(), FOriginalOrder.end(), child);
    return at - FOriginalOrder.begin();
  };
  auto& children = FRootExprNode->Children;
  // With the order a, b, c, d and b and c parked, c goes before d, giving a, c, d; then b goes
  // before c. When no child ranks higher, the node goes to the end.
  const auto position = std::find_if(children.begin(), children.end(), [&](const auto& child) {
    return rank(child.get()) > rank(owned.get());
  });
  children.insert(position, std::move(owned));
  // With nothing parked the plain pointers have no further use, and the next extraction records
  // the order afresh.
  if (FExtracted.empty()) FOriginalOrder.clear();
}

// Services for the storage engine.

namespace {

// Gives the storage engine expressions through the TOrvExpressionServices interface, so it need
// not know the SQL classes.
class TSQLExpressionServices : public TOrvExpressionServices {
public:
  std::unique_ptr<TOrvBaseExpression> CreateExpression() override {
    return std::make_unique<TOrvExpression>();
  }

  // True when the text evaluates to something other than itself: "1 + 2" gives 3 and counts as an
  // expression, "10" gives 10 and is a plain value.
  bool IsDefaultValueExpression(const TOrvVariant& value) override {
    if (!value.IsStringDataType() || value.GetIsNull()) return false;
    const std::u16string text = value.GetAsWideString();
    if (text.empty()) return false;
    // Ordinary text often fails to parse. That only means it is no expression, so the exception
    // becomes False.
    try {
      TOrvExpression expression;
      if (!expression.ParseForDefaultValueExpression(WideToUtf8(text))) return false;
      // There is no record here from which a field could take its value.
      if (expression.RefersToField()) return false;
      // With True a NULL result stays NULL instead of being replaced by False before the
      // comparison.
      const TOrvVariant* result = expression.GetValue(true);
      if (!result) return false;
      return result->GetAsWideString() != text;
    } catch (const Exception&) {
      return false;
    }
  }
};

}  // namespace

void InstallSQLExpressionServices() {
  // The engine receives a plain pointer, so the object must outlive this call. Being static, it is
  // created once, and repeated calls install the same one.
  static TSQLExpressionServices services;
  InstallExpressionServices(&services);
}

}  // namespace orv
