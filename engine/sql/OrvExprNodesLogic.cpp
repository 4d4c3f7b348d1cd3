/*
 * Evaluates the logical and comparison operators of an expression tree for the current row, and
 * turns the ones an index can answer into scan conditions. Evaluation pulls the children's values
 * and leaves a logical result in the node's own Value, handing sub-query work to the sub-query
 * node. For index use the caller first asks CanUseIndex for one column of an index, then calls
 * AddAsIndexScanCondition for column 0 or ExtendIndexScanCondition for a later one. Those two
 * build a key in record layout and rely on the checks CanUseIndex made. A node that the index
 * answers in full is recorded as a parent of the condition; one that must still be tested on the
 * rows read is not.
 */
#include "engine/sql/OrvExprNodesLogic.h"

#include <utility>

#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvConverts.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvTextMatch.h"
#include "engine/sql/OrvAO.h"
#include "engine/sql/OrvExprRoutines.h"
#include "engine/sql/OrvExpressions.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "engine/storage/OrvNames.h"
#include "engine/storage/OrvScanConditions.h"

namespace orv {

namespace {

// A temporary index of another session serves nobody else.
bool IsOtherSessionsIndex(const TOrvIndexDef& indexDef, int32_t sessionID) {
  return indexDef.GetTemporary() && indexDef.GetSessionID() != sessionID;
}

// Writes the key value into the column's field of the condition's key buffer and counts the
// column. The node joins the condition's parents unless it must stay in the row test.
void AddScanKeyValue(const TOrvVariant& value, const TOrvExprNodeField& field,
                     TOrvScanSearchCondition& condition, TOrvExpression& expression,
                     TOrvExprNode* node, bool keepInRowTest) {
  uint8_t* buffer = condition.KeyRecordBuffer;
  // A NULL key is only a flag: the field's bytes are left alone and nothing is cast. It still
  // counts as a key column below.
  if (value.GetIsNull()) {
    SetNullFlag(true, field.FFieldNo, buffer);
  } else {
    // The constant keeps its own type: the key is written from a copy.
    TOrvVariant key;
    key.Assign(value, true);
    key.Cast(field.FBaseFieldType);
    // The whole field is cleared first, so a value shorter than the field leaves no bytes of an
    // earlier key behind it.
    std::fill_n(buffer + field.FFieldOffsetInBuffer, field.FFieldSize, uint8_t{0});
    key.CopyDataToAddress(buffer + field.FFieldOffsetInBuffer, field.FFieldSize);
    SetNullFlag(false, field.FFieldNo, buffer);
  }
  ++condition.KeyFieldCount;
  if (!keepInRowTest) {
    // The two lists grow together: the same position holds an expression and its node.
    condition.ParentExpressions.push_back(&expression);
    condition.ParentExpressionNodes.push_back(node);
  }
}

// Whether the constant stands for the same value in the column's base type, so that a key made
// from it selects exactly the rows the comparison accepts (5.7 is no INTEGER key, 100000 no
// SMALLINT key, a date-time with a time no DATE key).
bool ConvertsExactly(const TOrvVariant& constant, TOrvBaseFieldType baseType) {
  // NULL needs no conversion, since AddScanKeyValue writes it as a flag. Callers that can't use a
  // NULL key must test for it themselves.
  if (constant.GetIsNull()) return true;
  try {
    TOrvVariant key;
    // Casts a copy and compares it with the original. For 5.7 and an INTEGER column the copy
    // becomes some whole number, which differs from 5.7, so the answer is false. A cast that
    // raises also means false, so the caller merely goes without the index.
    key.Assign(constant, true);
    key.Cast(baseType);
    return key.Compare(constant, true, false, false) == cmprEqual;
  } catch (const Exception&) {
    return false;
  }
}

// Gives the search direction in index order. In a descending index larger values come first, so
// "column > 5" becomes scLower there. IS NULL is a search for a NULL key, and IS NOT NULL is
// everything above NULL, which indexes order lowest. An operator that is no single range, such as
// doNE, gives scNone.
TOrvSearchCondition ConditionOf(TOrvDataOperator op, bool descending) {
  switch (op) {
    case doEQ: case doISNULL: return scEqual;
    case doGT: case doISNOTNULL: return descending ? scLower : scGreater;
    case doLT: return descending ? scGreater : scLower;
    case doGE: return descending ? scLowerEqual : scGreaterEqual;
    case doLE: return descending ? scGreaterEqual : scLowerEqual;
    default: return scNone;
  }
}

// A new index condition over the column's key buffer, with its first key value written.
void AddNewCondition(TOrvScanSearchConditionArray& scanConditions, const TOrvIndexDef& indexDef,
                     const TOrvExprNodeField& field, TOrvDataOperator op, bool partialCompare,
                     const TOrvVariant& keyValue, TOrvExpression& expression,
                     TOrvExprNode* node, bool keepInRowTest) {
  TOrvScanSearchCondition condition;
  // The direction comes from the index's first column because a condition always starts there;
  // later columns join only by equality, which has no direction.
  condition.Condition = ConditionOf(op, indexDef.GetIndexColumn(0)->Descending);
  // The buffer has the size of a whole record, not of one field, because key values are written at
  // their field's record offset. This also leaves room for the columns added later by
  // ExtendIndexScanCondition.
  const int32_t size = field.LFieldDefs->GetMemoryRecordBufferSize();
  condition.AllocateKeyRecordBuffer(size);
  condition.KeyRecordBufferSize = size;
  condition.IndexID = indexDef.GetObjectID();
  condition.CreatedFromExpression = true;
  condition.PartialCompare = partialCompare;
  // The key is written and the parents are recorded before the condition is handed to the array.
  AddScanKeyValue(keyValue, field, condition, expression, node, keepInRowTest);
  scanConditions.AddCondition(condition);
}

}  // namespace

// Boolean nodes.

std::unique_ptr<TOrvExprTreeNode> TOrvExprNodeBoolean::Clone() const {
  return std::unique_ptr<TOrvExprTreeNode>(new TOrvExprNodeBoolean(*this));
}

// NOT, AND, OR and the tests with a NOT form can give NULL. IS NULL, IS NOT NULL and EXISTS give
// only true or false.
TOrvVariant& TOrvExprNodeBoolean::Evaluate() {
  std::optional<bool> result;  // IN, BETWEEN and LIKE before their NOT; nothing for NULL
  switch (Operator) {
    case doNOT: {
      const TOrvVariant& operand = Child(0).GetDataValue();
      if (operand.GetIsNull()) Value.Clear(bftLogical);
      else SetLogicalValue(!operand.GetAsBoolean());
      return Value;
    }
    case doAND:
    case doOR: {
      // The decisive value settles the result at once: true for OR, false for AND. Children after
      // it are not evaluated. A NULL is only remembered, because a later child may still decide:
      // NULL OR true is true, while NULL AND true runs to the end and gives NULL. Without children
      // the result is the opposite of the decisive value.
      const bool decisive = Operator == doOR;
      bool sawNull = false;
      for (auto& child : Children) {
        const TOrvVariant& operand = child->GetDataValue();
        if (operand.GetIsNull()) {
          sawNull = true;
        } else if (operand.GetAsBoolean() == decisive) {
          return SetLogicalValue(decisive);
        }
      }
      if (sawNull) Value.Clear(bftLogical);
      else SetLogicalValue(!decisive);
      return Value;
    }
    case doISNULL:
      return SetLogicalValue(Child(0).GetDataValue().GetIsNull());
    case doISNOTNULL:
      return SetLogicalValue(!Child(0).GetDataValue().GetIsNull());
    case doIN:
    case doNOTIN:
      result = EvaluateIn();
      break;
    case doEXISTS:
      // The cast is unchecked, so an EXISTS node must have a sub-query node as its first child.
      return SetLogicalValue(static_cast<TOrvExprNodeSubquery&>(Child(0)).Exists());
    case doBETWEEN:
    case doNOTBETWEEN:
      result = EvaluateBetween();
      break;
    case doLIKE:
    case doNOTLIKE:
      result = EvaluateLike();
      break;
    default:
      // Value is cleared before raising, so it does not keep the result of an earlier row.
      Value.Clear(bftLogical);
      RaiseUnknownOperator(30116, Operator);
  }
  // No answer stays NULL under the NOT forms too, so this must come before the negation.
  if (!result) {
    Value.Clear(bftLogical);
    return Value;
  }
  const bool negated = Operator == doNOTIN || Operator == doNOTBETWEEN || Operator == doNOTLIKE;
  // Flips the answer for the NOT forms: a match under NOT IN is true != true, which is false, and
  // no match is false != true, which is true.
  return SetLogicalValue(*result != negated);
}

// An operand's value stays as it is until its own node is evaluated again, so the operands are
// read in place.

std::optional<bool> TOrvExprNodeBoolean::EvaluateIn() {
  // A sub-query gets the tested value even when it is NULL and decides that case itself. Against a
  // list, a NULL tested value gives NULL at once.
  const TOrvVariant& tested = Child(0).GetDataValue();
  if (auto* subquery = dynamic_cast<TOrvExprNodeSubquery*>(&Child(1)))
    return subquery->IsValueIn(tested);
  if (tested.GetIsNull()) return std::nullopt;
  for (int32_t i = 1; i < ChildCount(); ++i) {
    // The list is compared ignoring case and stops at the first equal item, so later items are not
    // evaluated. Once the tested value is not NULL, the answer is true or false.
    if (tested.Compare(Child(i).GetDataValue(), true, true, false) == cmprEqual) return true;
  }
  return false;
}

// Both bounds belong to the range: for 5 BETWEEN 3 AND 5 the value is greater than the low bound
// and equal to the high one, so it is inside. A NULL in any of the three operands gives NULL.
// Texts are compared ignoring case.
std::optional<bool> TOrvExprNodeBoolean::EvaluateBetween() {
  const TOrvVariant& tested = Child(0).GetDataValue();
  const TOrvVariant& low = Child(1).GetDataValue();
  const TOrvVariant& high = Child(2).GetDataValue();
  if (tested.GetIsNull() || low.GetIsNull() || high.GetIsNull()) return std::nullopt;
  // Only a constant bound goes through FLow or FHigh; a bound that can change from row to row is
  // compared as it is. Each bound has its own holder, as the two constants differ.
  const TOrvCompareResult fromLow = tested.Compare(
      Child(1).IsConstant() ? FLow.For(low, tested, false) : low, true, true, false);
  const TOrvCompareResult fromHigh = tested.Compare(
      Child(2).IsConstant() ? FHigh.For(high, tested, false) : high, true, true, false);
  return (fromLow == cmprEqual || fromLow == cmprGreater) &&
         (fromHigh == cmprEqual || fromHigh == cmprLower);
}

// Only a NULL pattern makes the result NULL. A NULL tested value still gives true or false, and
// NOT LIKE negates that answer.
std::optional<bool> TOrvExprNodeBoolean::EvaluateLike() {
  const TOrvVariant& tested = Child(0).GetDataValue();
  const TOrvVariant& pattern = Child(1).GetDataValue();
  if (pattern.GetIsNull()) return std::nullopt;
  // A NULL tested value is matched as an empty text of the pattern's type.
  const TOrvBaseFieldType testedType =
      tested.GetIsNull() ? pattern.GetDataType() : tested.GetDataType();
  // The common type of both operands chooses the matcher: if either side brings a wide type into
  // it, both are read as wide texts, otherwise both as ANSI. A pair with no common text type
  // raises, but only after the NULL pattern has been let through.
  const TOrvBaseFieldType common = GetResultDataType(testedType, pattern.GetDataType(), false);
  if (!IsStringBaseType(common))
    throw EOrvException(30120, "Non-string argument in function '%s'", {std::string("LIKE")});
  // An empty escape text means that no character escapes. Of a longer one only the first character
  // is used.
  const std::u16string escape = Utf8ToWide(EscapeStr);
  const bool useEscape = !escape.empty();
  if (IsWideStringBaseType(common)) {
    const std::u16string text = tested.GetIsNull() ? std::u16string() : tested.GetAsWideString();
    return MatchLikePatternW(text, pattern.GetAsWideString(), useEscape,
                             useEscape ? escape[0] : u'\0', FCaseInsensitive);
  }
  const AnsiString text = tested.GetIsNull() ? AnsiString() : tested.GetAsAnsiString();
  const AnsiString escapeAnsi = WideToAnsi(escape);
  return MatchLikePattern(text, pattern.GetAsAnsiString(), useEscape,
                          useEscape ? escapeAnsi[0] : '\0', FCaseInsensitive);
}

// IS NULL can start a condition or extend one, because it is an equality with a NULL key. IS NOT
// NULL is a range and can only start one.
bool TOrvExprNodeBoolean::CanUseIndex(int32_t indexColumnNo,
                                      TOrvSearchCondition conditionSearchOperator,
                                      const TOrvIndexDef& indexDef, int32_t sessionID) {
  if (Operator == doBETWEEN) return BoundsServeIndex(indexColumnNo, indexDef, sessionID);
  if (Operator != doISNULL && Operator != doISNOTNULL) return false;
  const auto* field = dynamic_cast<const TOrvExprNodeField*>(Children.at(0).get());
  // A column read from the enclosing query is not a column of the table being scanned, even if an
  // index column has the same name.
  if (!field || field->FGetFromParent) return false;
  // An index without columns is offered, so that building the condition reports it.
  if (indexDef.GetColumnCount() == 0) return indexColumnNo == 0;
  if (indexColumnNo >= indexDef.GetColumnCount()) return false;
  if (!SameAsciiText(field->FFieldName, indexDef.GetIndexColumn(indexColumnNo)->FieldName))
    return false;
  // The session is checked for the first column only: a later column merely extends a condition
  // that was begun on the same index.
  if (indexColumnNo == 0) return !IsOtherSessionsIndex(indexDef, sessionID);
  return Operator == doISNULL && conditionSearchOperator == scEqual;
}

const TOrvExprNodeField& TOrvExprNodeBoolean::BoundColumn() const {
  const auto* field = dynamic_cast<const TOrvExprNodeField*>(Children.at(0).get());
  if (!field || !field->LFieldDefs) throw EOrvException(20254, "Pointer is nil");
  return *field;
}

// BETWEEN serves only the first index column, and only with two constants that convert exactly.
// With an INTEGER column, BETWEEN 1 AND 9 qualifies, while BETWEEN 1.5 AND 9 is left to the row
// test.
bool TOrvExprNodeBoolean::BoundsServeIndex(int32_t indexColumnNo, const TOrvIndexDef& indexDef,
                                           int32_t sessionID) const {
  const auto* field = dynamic_cast<const TOrvExprNodeField*>(Children.at(0).get());
  if (!field || field->FGetFromParent) return false;
  if (indexColumnNo != 0 || indexDef.GetColumnCount() == 0) return false;
  if (!SameAsciiText(field->FFieldName, indexDef.GetIndexColumn(0)->FieldName)) return false;
  if (IsOtherSessionsIndex(indexDef, sessionID)) return false;
  // Texts compare by the index's collation and case rule, which the bounds need not share.
  if (field->FBaseFieldType == bftUnknown || IsStringBaseType(field->FBaseFieldType) ||
      IsBLOBBaseType(field->FBaseFieldType)) {
    return false;
  }
  for (int32_t bound = 1; bound <= 2; ++bound) {
    const auto* constant = dynamic_cast<const TOrvExprNodeConst*>(Children.at(bound).get());
    // NULL is tested separately because ConvertsExactly accepts it. A NULL bound makes the
    // comparison NULL and gives no end of a range.
    if (!constant || constant->Value.GetIsNull() ||
        !ConvertsExactly(constant->Value, field->FBaseFieldType)) {
      return false;
    }
  }
  return true;
}

// Expects that CanUseIndex accepted column 0 of this index. The casts of the bounds below are
// unchecked and hold because BoundsServeIndex found constants there.
void TOrvExprNodeBoolean::AddAsIndexScanCondition(TOrvScanSearchConditionArray& scanConditions,
                                                  const TOrvIndexDef& indexDef,
                                                  TOrvExpression& expression) {
  const TOrvExprNodeField& field = BoundColumn();
  if (indexDef.GetColumnCount() == 0) throw EOrvException(20255, "Invalid index for search");
  if (Operator == doBETWEEN) {
    // The bounds make a range of the index; the node stays in the row test, which decides
    // every row the range reads.
    for (const auto& [op, bound] : {std::pair{doGE, 1}, std::pair{doLE, 2}}) {
      // Adds two conditions: BETWEEN 3 AND 9 gives "at least 3" and "at most 9", and ConditionOf
      // turns both round for a descending index.
      AddNewCondition(scanConditions, indexDef, field, op, false,
                      static_cast<const TOrvExprNodeConst&>(Child(bound)).Value, expression, this,
                      true);
    }
    return;
  }
  // The NULL key serves both operators: IS NULL searches for it, IS NOT NULL for what lies above
  // it. The index answers either in full, so the node leaves the row test.
  const TOrvVariant nullKey;
  AddNewCondition(scanConditions, indexDef, field, Operator, false, nullKey, expression, this,
                  false);
}

void TOrvExprNodeBoolean::ExtendIndexScanCondition(TOrvScanSearchCondition& scanCondition,
                                                   const TOrvIndexDef&,
                                                   TOrvExpression& expression) {
  const TOrvVariant nullKey;
  // Only IS NULL gets here, since CanUseIndex refuses IS NOT NULL beyond the first column. The
  // NULL goes into the key buffer that the first column's condition allocated.
  AddScanKeyValue(nullKey, BoundColumn(), scanCondition, expression, this, false);
}

// Comparison nodes.

TOrvExprNodeComparison::TOrvExprNodeComparison(TOrvDataOperator op,
                                               std::unique_ptr<TOrvExprTreeNode> left,
                                               std::unique_ptr<TOrvExprTreeNode> right,
                                               bool trueFalseNullLogic, bool caseInsensitive,
                                               bool partialKey)
    : TOrvExprTreeNode(op, caseInsensitive, partialKey), F3ValueLogic(trueFalseNullLogic) {
  Value.Clear(bftLogical);
  // The order matters: child 0 is the left operand and child 1 the right, and Evaluate and the
  // index code read the operator that way round.
  AddChild(std::move(left));
  AddChild(std::move(right));
}

std::unique_ptr<TOrvExprTreeNode> TOrvExprNodeComparison::Clone() const {
  return std::unique_ptr<TOrvExprTreeNode>(new TOrvExprNodeComparison(*this));
}

// When an ANSI text column stands beside a wide constant, the constant itself is changed to ANSI,
// in place. The column's type must be known by then; with an unknown type nothing happens.
void TOrvExprNodeComparison::AdjustOperandTypes() {
  TOrvExprNodeField* field = nullptr;
  TOrvExprNodeConst* constant = nullptr;
  for (auto& child : Children) {
    if (auto* f = dynamic_cast<TOrvExprNodeField*>(child.get())) field = f;
    if (auto* c = dynamic_cast<TOrvExprNodeConst*>(child.get())) constant = c;
  }
  if (!field || !constant || field->FFieldType == aftUnknown) return;
  if (IsStringAdvancedType(field->FFieldType) && !IsWideStringAdvancedType(field->FFieldType) &&
      IsWideStringAdvancedType(constant->GetDataType()))
    constant->Value.Cast(bftVarchar);
}

// True only for "column = column" where each column belongs to a different one of the two inputs,
// and neither is read from an enclosing query.
bool TOrvExprNodeComparison::IsJoinCondition(TOrvAO* ao1, TOrvAO* ao2) {
  if (Operator != doEQ || ChildCount() != 2) return false;
  auto* first = dynamic_cast<TOrvExprNodeField*>(Children[0].get());
  auto* second = dynamic_cast<TOrvExprNodeField*>(Children[1].get());
  if (!first || !second || first->FGetFromParent || second->FGetFromParent) return false;
  // Where each column lies: 1 for ao1, 2 for ao2, 0 for neither.
  const auto place = [&](const TOrvExprNodeField& column, int32_t errorCode) {
    const int32_t in1 = ao1->FieldExists(column.FFieldName, column.FTableName, true, nullptr,
                                         false, false);
    const int32_t in2 = ao2->FieldExists(column.FFieldName, column.FTableName, true, nullptr,
                                         false, false);
    // A sum above 1 means that the name is found in both inputs or more than once in one, so no
    // side can be chosen.
    if (in1 + in2 > 1) {
      throw EOrvException(errorCode, "Ambiguous field reference to '%s'", {column.FFieldName});
    }
    return in1 == 1 ? 1 : (in2 == 1 ? 2 : 0);
  };
  // Both columns are placed before the result is formed, so an ambiguous second column raises even
  // when the first lies in neither input. The error code tells which of the two it was.
  const int32_t firstPlace = place(*first, 10404);
  const int32_t secondPlace = place(*second, 10405);
  return firstPlace != 0 && secondPlace != 0 && firstPlace != secondPlace;
}

// The result is true or false, never NULL. Under three-valued logic a comparison without an order,
// as with a NULL, matches none of the cases and gives false, and a NOT above this node then turns
// that into true.
TOrvVariant& TOrvExprNodeComparison::Evaluate() {
  if (FQuantifier != qUNDEFINED) {
    const TOrvVariant& tested = Child(0).GetDataValue();
    return SetLogicalValue(static_cast<TOrvExprNodeSubquery&>(Child(1)).QuantifiedCompare(
        Operator, FQuantifier, tested));
  }
  const TOrvVariant* left = &Child(0).GetDataValue();
  const TOrvVariant* right = &Child(1).GetDataValue();
  // FConstant serves one side only: the right operand if it is constant, otherwise the left.
  if (Child(1).IsConstant()) right = &FConstant.For(*right, *left, false);
  else if (Child(0).IsConstant()) left = &FConstant.For(*left, *right, true);
  const TOrvCompareResult r = left->Compare(*right, F3ValueLogic, FCaseInsensitive, FPartialKey);
  bool result = false;
  switch (Operator) {
    case doEQ: result = r == cmprEqual; break;
    case doNE:
      // Under three-valued logic "not equal" needs a definite lower or greater. Otherwise every
      // result but equal counts.
      result = F3ValueLogic ? (r == cmprLower || r == cmprGreater) : r != cmprEqual;
      break;
    case doGT: result = r == cmprGreater; break;
    case doLT: result = r == cmprLower; break;
    case doGE: result = r == cmprEqual || r == cmprGreater; break;
    case doLE: result = r == cmprEqual || r == cmprLower; break;
    default: RaiseUnknownOperator(30117, Operator);
  }
  return SetLogicalValue(result);
}

// Finds a column and a constant on opposite sides, looking at the right side first. On failure
// both results are null. It can switch FCaseInsensitive on, which a caller that then refuses the
// index must undo.
void TOrvExprNodeComparison::GetFieldAndConstNodes(TOrvExprNodeField*& fieldNode,
                                                   TOrvExprNodeConst*& constNode) {
  fieldNode = nullptr;
  constNode = nullptr;
  TOrvExprTreeNode* constant = nullptr;
  if (CanUseNodeAsConst(&Child(1))) constant = &Child(1);
  else if (CanUseNodeAsConst(&Child(0))) constant = &Child(0);
  TOrvExprTreeNode* column = nullptr;
  if (CanUseNodeAsField(&Child(1)) && &Child(1) != constant) column = &Child(1);
  else if (CanUseNodeAsField(&Child(0)) && &Child(0) != constant) column = &Child(0);
  // Index use needs a constant of its own: an outer reference is no key this node can write.
  constNode = dynamic_cast<TOrvExprNodeConst*>(constant);
  if (!column || !constNode) {
    constNode = nullptr;
    return;
  }
  // UPPER(column) = 'ABC' accepts the same rows as a search for 'ABC' that ignores case, so the
  // function is dropped and the bare column is used. With 'Abc' the two differ, as no upper-cased
  // text equals it, so the pair is refused.
  if (column->Operator == doUPPER || column->Operator == doLOWER) {
    const bool matches =
        column->Operator == doUPPER ? constNode->IsUpperCase() : constNode->IsLowerCase();
    if (!matches) {
      constNode = nullptr;
      return;
    }
    FCaseInsensitive = true;
    column = &column->Child(0);
  }
  fieldNode = static_cast<TOrvExprNodeField*>(column);
}

// Returns the key's value in place, inside the constant or the outer column's node, so it must be
// used before that node is evaluated again. Null means that there is no key.
const TOrvVariant* TOrvExprNodeComparison::GetKeyOperands(TOrvExprNodeField*& fieldNode,
                                                          TOrvExprTreeNode*& keyNode) {
  TOrvExprNodeConst* constant = nullptr;
  GetFieldAndConstNodes(fieldNode, constant);
  keyNode = constant;
  if (constant) return &constant->Value;
  // A number column beside a number column of the query around: the outer column's value in the
  // row it reads now is the key, when it is one (not NULL, exactly a value of the column's type),
  // so that the key selects exactly the rows the comparison accepts.
  fieldNode = nullptr;
  if (ChildCount() != 2 || FCaseInsensitive || FPartialKey) return nullptr;
  // Tries the outer column on the right, then on the left, so K.ID = H.N and H.N = K.ID both work.
  // A pair whose columns are both outer or both local passes neither turn.
  for (const int32_t outerSide : {1, 0}) {
    auto* outer = dynamic_cast<TOrvExprNodeField*>(&Child(outerSide));
    auto* column = dynamic_cast<TOrvExprNodeField*>(&Child(1 - outerSide));
    if (!outer || !column || !outer->FGetFromParent || column->FGetFromParent) continue;
    if (!IsNumericBaseType(column->FBaseFieldType) || !IsNumericBaseType(outer->FBaseFieldType))
      return nullptr;
    const TOrvVariant* value = nullptr;
    try {
      value = &outer->GetDataValue();
    } catch (const Exception&) {
      return nullptr;  // the row test meets the failure, as it did
    }
    // The decision holds for the present outer row only. With an INTEGER column, an outer value of
    // 2 is a key, while 1.5 or NULL is not, and the comparison is then left to the row test.
    if (value->GetIsNull() || !ConvertsExactly(*value, column->FBaseFieldType)) return nullptr;
    fieldNode = column;
    keyNode = outer;
    return value;
  }
  return nullptr;
}

// Works the operands out again instead of keeping those of CanUseIndex. The outer row must
// therefore not move between the two calls, or the key may differ or be gone, which raises here.
const TOrvVariant& TOrvExprNodeComparison::GetBoundOperands(TOrvExprNodeField*& fieldNode,
                                                           TOrvExprTreeNode*& keyNode) {
  const TOrvVariant* key = GetKeyOperands(fieldNode, keyNode);
  if (!fieldNode || !key) throw EOrvException(20055, "Pointer is nil");
  if (!fieldNode->LFieldDefs) throw EOrvException(20054, "Pointer is nil");
  return *key;
}

// Acceptance leaves FCaseInsensitive as GetFieldAndConstNodes set it, so that later evaluation
// follows the same case rule as the index.
bool TOrvExprNodeComparison::CanUseIndex(int32_t indexColumnNo,
                                         TOrvSearchCondition conditionSearchOperator,
                                         const TOrvIndexDef& indexDef, int32_t sessionID) {
  // The case switch of an UPPER or LOWER operand must not outlive a refusal.
  const bool caseInsensitive = FCaseInsensitive;
  TOrvExprNodeField* field = nullptr;
  TOrvExprTreeNode* keyNode = nullptr;
  const TOrvVariant* key = GetKeyOperands(field, keyNode);
  const auto refuse = [&] {
    FCaseInsensitive = caseInsensitive;
    return false;
  };
  if (!field || !key) return refuse();
  // An index without columns is offered, so that building the condition reports it.
  if (indexDef.GetColumnCount() == 0) return indexColumnNo == 0 || refuse();
  if (indexColumnNo >= indexDef.GetColumnCount()) return refuse();
  const TOrvIndexColumn& column = *indexDef.GetIndexColumn(indexColumnNo);
  if (!SameAsciiText(field->FFieldName, column.FieldName)) return refuse();
  if (indexColumnNo == 0 && IsOtherSessionsIndex(indexDef, sessionID)) return refuse();
  if (IsBLOBBaseType(field->FBaseFieldType)) return refuse();
  // A text column needs an index column with the same case rule, and a constant whose data size is
  // below the field's size, so that the key is not cut. Other columns need an exact conversion
  // instead.
  const bool isText = IsStringBaseType(field->FBaseFieldType);
  if (isText && column.CaseInsensitive != FCaseInsensitive) return refuse();
  if (FPartialKey) return refuse();
  // "Not equal" is no single range. The other two tests rely on doEQ and doLE being the ends of
  // the comparison operators in the enumeration.
  if (Operator == doNE || Operator < doEQ || Operator > doLE) return refuse();
  // Only a constant stands beside a text column (GetKeyOperands).
  if (isText && static_cast<TOrvExprNodeConst*>(keyNode)->GetDataSize() >= field->FFieldSize)
    return refuse();
  // An unbound column has no type to convert to; binding it is the caller's fault, which
  // building the condition reports.
  if (!isText && field->FBaseFieldType != bftUnknown &&
      !ConvertsExactly(*key, field->FBaseFieldType))
    return refuse();
  // A later column can only narrow an equality. In an index on G;ID, "G = 1 AND ID = 6" can use
  // both columns, but "G = 1 AND ID > 6" uses only G.
  if (indexColumnNo > 0 && (Operator != doEQ || conditionSearchOperator != scEqual))
    return refuse();
  return true;
}

void TOrvExprNodeComparison::AddAsIndexScanCondition(TOrvScanSearchConditionArray& scanConditions,
                                                     const TOrvIndexDef& indexDef,
                                                     TOrvExpression& expression) {
  TOrvExprNodeField* field = nullptr;
  TOrvExprTreeNode* keyNode = nullptr;
  const TOrvVariant& key = GetBoundOperands(field, keyNode);
  if (indexDef.GetColumnCount() == 0) throw EOrvException(20057, "Invalid index for search");
  // The condition reads "column operator key".
  const bool keyFirst = &Child(0) == keyNode;
  // With the key on the left the operator is turned round: 5 < ID is searched as ID > 5. The NULL
  // rule below tests this turned operator, so 5 > ID counts as a range below the key.
  const TOrvDataOperator op = keyFirst ? SwapComparisonOperator(Operator) : Operator;
  // Indexes order NULL lowest, so a range below the key holds NULL rows that a three-valued
  // comparison refuses: such a comparison stays in the row test.
  const bool keepInRowTest = F3ValueLogic && (op == doLT || op == doLE);
  AddNewCondition(scanConditions, indexDef, *field, op, FPartialKey, key, expression, this,
                  keepInRowTest);
}

void TOrvExprNodeComparison::ExtendIndexScanCondition(TOrvScanSearchCondition& scanCondition,
                                                      const TOrvIndexDef&,
                                                      TOrvExpression& expression) {
  TOrvExprNodeField* field = nullptr;
  TOrvExprTreeNode* keyNode = nullptr;
  const TOrvVariant& key = GetBoundOperands(field, keyNode);
  // Only equality reaches a later column, so the NULL rows of a range below the key do not arise
  // and the node may leave the row test.
  AddScanKeyValue(key, *field, scanCondition, expression, this, false);
}

}  // namespace orv
