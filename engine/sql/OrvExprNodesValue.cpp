/*
 * Computes the values, result types and sizes of the aggregate, CAST, CASE/COALESCE, date and
 * base-64 nodes of an expression tree. Operands are children of their node: Evaluate reads them
 * through GetDataValue, writes the result into the node's own Value and returns a reference to it,
 * so the next evaluation overwrites it. Aggregates split the work: Accumulate reads the argument
 * for one record and updates the state behind FState, and Evaluate only turns that state into a
 * value. GetDataSize of a CASE node also changes the tree, putting CAST nodes over operands whose
 * type differs from the node's.
 */
#include "engine/sql/OrvExprNodesValue.h"

#include <cmath>

#include "engine/foundations/OrvConverts.h"
#include "engine/foundations/OrvDateFormat.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvProtection.h"
#include "engine/sql/OrvAO.h"
#include "engine/sql/OrvExprRoutines.h"
#include "platform/os/DateTime.h"

namespace orv {

// Aggregates.

TOrvExprNodeAggregated::TOrvExprNodeAggregated(TOrvDataOperator op)
    : TOrvExprTreeNode(op, true, false), distinct(false) {}

TOrvExprNodeAggregated::TOrvExprNodeAggregated(TOrvDataOperator op, bool distinct_,
                                               std::unique_ptr<TOrvExprTreeNode> argument)
    : TOrvExprTreeNode(op, true, false), distinct(distinct_) {
  AddChild(std::move(argument));
}

// FState is left out of the initializers, so it takes its default and points at the copy's own
// FOwnState; copying the pointer would make both nodes accumulate into one state. The contents
// come from source.FState, which may be a state lent through UseState, and each Seen entry is
// duplicated because the vector owns its values.
TOrvExprNodeAggregated::TOrvExprNodeAggregated(const TOrvExprNodeAggregated& source)
    : TOrvExprTreeNode(source), distinct(source.distinct) {
  FOwnState.Count = source.FState->Count;
  FOwnState.Total.Assign(source.FState->Total, true);
  for (const auto& seen : source.FState->Seen) {
    FOwnState.Seen.push_back(std::make_unique<TOrvVariant>());
    FOwnState.Seen.back()->Assign(*seen, true);
  }
}

// Uses new because the copy constructor is protected and std::make_unique could not reach it; the
// other Clone methods here do the same.
std::unique_ptr<TOrvExprTreeNode> TOrvExprNodeAggregated::Clone() const {
  return std::unique_ptr<TOrvExprTreeNode>(new TOrvExprNodeAggregated(*this));
}

// A null ao, or one that does not group, is turned down before the base class looks at the
// argument.
bool TOrvExprNodeAggregated::CanBeAssigned(TOrvAO* ao, TOrvAO* parentQueryAO,
                                           TOrvCursor* parentCursor, bool) {
  // The argument reads the group's input rows, whose columns the select list need not show:
  // within HAVING too it binds to any column.
  return ao && ao->IsAOGroupBy() &&
         TOrvExprTreeNode::CanBeAssigned(ao, parentQueryAO, parentCursor, false);
}

// Resets whichever state FState points to, so a lent state has to be set with UseState before this
// call. Accumulate takes a NULL Total to mean that no value has arrived yet.
void TOrvExprNodeAggregated::Init() {
  FState->Count = 0;
  FState->Total.Clear();
  FState->Seen.clear();
}

// Also records a new value, so it may be called only once per record: with distinct, the values 5,
// 7, 5 give true, true, false. The search is linear, so its cost grows with the number of distinct
// values in the group. Without distinct nothing is stored.
bool TOrvExprNodeAggregated::IsFirstOccurrence(const TOrvVariant& value) {
  if (!distinct) return true;
  std::vector<std::unique_ptr<TOrvVariant>>& seenValues = FState->Seen;
  for (const auto& seen : seenValues)
    if (seen->Compare(value, false, false, false) == cmprEqual) return false;
  // Stores a separate variant, since value refers to the argument node's result, which changes
  // with the next record.
  seenValues.push_back(std::make_unique<TOrvVariant>());
  seenValues.back()->Assign(value, true);
  return true;
}

void TOrvExprNodeAggregated::Accumulate() {
  TOrvAggregateState& state = *FState;
  int32_t& count = state.Count;
  // COUNT(*) is handled before Child(0) is touched, because its constructor adds no argument. It
  // counts records whatever they contain, NULLs included.
  if (Operator == doCOUNTALL) {
    if (count == INT32_MAX) throw EOrvException(20310, "Integer overflow");
    ++count;
    return;
  }
  const TOrvVariant& value = Child(0).GetDataValue();
  switch (Operator) {
    case doSUM:
    case doAVG: {
      // NULLs are skipped before the type check and before Seen is consulted. A group holding
      // nothing but NULLs therefore leaves Total NULL, and SUM and AVG return NULL for it.
      if (value.GetIsNull()) return;
      if (!value.IsNumericDataType())
        throw EOrvException(Operator == doSUM ? 30132 : 30133,
                            "Non-numeric argument in numeric operator '%s'",
                            {OperatorToText(Operator)});
      if (!IsFirstOccurrence(value)) return;
      TOrvVariant& sum = state.Total;
      // The first value replaces the NULL Total instead of being added to it, and thereby sets the
      // type the sum starts from.
      if (sum.GetIsNull()) {
        sum.Assign(value, true);
        // An integer sum runs in 64 bits, the type SUM declares.
        const TOrvBaseFieldType type = sum.GetDataType();
        // AVG sums in doubles so that Evaluate does not divide integers: 1 and 2 add up to 3.0,
        // and 3.0 / 2 is 1.5, where integer division would give 1. The test for SUM depends on the
        // narrower integer types lying side by side in the enum.
        if (Operator == doAVG) sum.Cast(bftDouble);
        else if (type >= bftSignedInt8 && type <= bftUnsignedInt32) sum.Cast(bftSignedInt64);
      } else {
        sum.Add(value);
      }
      // Counts only values that were added, so the divisor matches the sum: 4, NULL, 8 gives 12.0
      // / 2 = 6. With distinct, repeats have already returned above.
      if (Operator == doAVG) ++count;
      return;
    }
    case doMIN:
      // While Total is NULL any value is taken, even another NULL, which changes nothing;
      // afterwards NULLs are ignored. For NULL, 5, NULL, 3 Total goes NULL, 5, 5, 3. Distinct is
      // not consulted, as a repeated value cannot change a minimum or maximum.
      if (state.Total.GetIsNull()) state.Total.Assign(value, true);
      else if (!value.GetIsNull() && value.Compare(state.Total, true, true, false) == cmprLower)
        state.Total.Assign(value, true);
      return;
    case doMAX:
      // The comparison is strict, as for MIN, so among equal values the earliest stays.
      if (state.Total.GetIsNull() ||
          (!value.GetIsNull() && value.Compare(state.Total, true, true, false) == cmprGreater))
        state.Total.Assign(value, true);
      return;
    case doCOUNT:
      // The NULL test comes first so that a NULL never enters Seen: COUNT(DISTINCT) over 5, NULL,
      // 5, 7 is 2.
      if (value.GetIsNull() || !IsFirstOccurrence(value)) return;
      if (count == INT32_MAX) throw EOrvException(20310, "Integer overflow");
      ++count;
      return;
    default:
      RaiseUnknownOperator(30134, Operator);
  }
}

// Leaves the state unchanged, so the value can be read repeatedly, or between two Accumulate
// calls.
TOrvVariant& TOrvExprNodeAggregated::Evaluate() {
  const TOrvAggregateState& state = *FState;
  switch (Operator) {
    case doAVG: {
      // No value was added: the result is a NULL of the declared type, and the division by a zero
      // count is avoided.
      if (state.Total.GetIsNull() || state.Count == 0) {
        Value.Clear(bftDouble);
        break;
      }
      TOrvVariant divisor(bftSignedInt32);
      divisor.SetAsInteger(state.Count);
      // Divides a copy; dividing Total itself would spoil the sum for later records and for a
      // second evaluation.
      Value.Assign(state.Total, true);
      Value.Division(divisor);
      break;
    }
    case doCOUNT:
    case doCOUNTALL:
      // A group without counted values gives 0, not NULL.
      Value.Clear(bftSignedInt32);
      Value.SetAsInteger(state.Count);
      break;
    default:
      Value.Assign(state.Total, true);
      break;
  }
  return Value;
}

// For SUM the floating and currency types are kept and everything else is declared 64-bit,
// matching the widening in Accumulate. A non-numeric argument is not rejected here but when its
// first non-NULL value is accumulated.
TOrvAdvancedFieldType TOrvExprNodeAggregated::GetDataType() {
  switch (Operator) {
    case doSUM: {
      const TOrvAdvancedFieldType type = Child(0).GetDataType();
      if (type == aftSingle || type == aftDouble || type == aftExtended || type == aftCurrency)
        return type;
      return aftLargeint;
    }
    case doAVG: return aftDouble;
    case doMIN:
    case doMAX: return Child(0).GetDataType();
    default: return aftInteger;
  }
}

int32_t TOrvExprNodeAggregated::GetDataSize() {
  // The result is one of the argument's own values, so the argument's size is enough.
  if (Operator == doMIN || Operator == doMAX) return Child(0).GetDataSize();
  return TOrvExprTreeNode::GetDataSize();
}

// CAST.

TOrvExprNodeCast::TOrvExprNodeCast(std::unique_ptr<TOrvExprTreeNode> node,
                                   TOrvAdvancedFieldType castType,
                                   std::unique_ptr<TOrvExprTreeNode> castSizeNode)
    : TOrvExprTreeNode(doCAST, true, false), FCastType(castType) {
  // The order is fixed: the value is child 0 and the size, if given, child 1. HasSizeNode relies
  // on this by testing the number of children.
  AddChild(std::move(node));
  if (castSizeNode) AddChild(std::move(castSizeNode));
}

std::unique_ptr<TOrvExprTreeNode> TOrvExprNodeCast::Clone() const {
  return std::unique_ptr<TOrvExprTreeNode>(new TOrvExprNodeCast(*this));
}

// Converts first and cuts afterwards, so the limit applies to the converted text: a size of 3
// turns 'abcdef' into 'abc'. Shorter text is not padded.
TOrvVariant& TOrvExprNodeCast::Evaluate() {
  Value.Assign(Child(0).GetDataValue(), true);
  Value.Cast(AdvancedToBaseFieldType(FCastType));
  if (!IsStringAdvancedType(FCastType)) return Value;
  int32_t limit = 4096;
  if (HasSizeNode()) {
    // The size is an expression, evaluated again each time, so its sign has to be checked here as
    // well as in GetDataSize.
    limit = Child(1).GetDataValue().GetAsInteger();
    if (limit < 0) throw EOrvException(20465, "Invalid size %d in CAST", {limit});
  }
  if (Value.GetIsNull() || Value.StrLen() <= limit) return Value;
  // Cuts in the target's own character kind, so that wide text is not passed through an ANSI
  // string on the way.
  if (FCastType == aftWideChar || FCastType == aftWideString)
    Value.SetAsWideString(Value.GetAsWideString().substr(0, limit));
  else
    Value.SetAsAnsiString(Value.GetAsAnsiString().substr(0, limit));
  return Value;
}

int32_t TOrvExprNodeCast::GetDataSize() {
  // A given size is returned for any target type, before the test for text.
  if (HasSizeNode()) {
    const int32_t size = Child(1).GetDataValue().GetAsInteger();
    if (size < 0) throw EOrvException(20465, "Invalid size %d in CAST", {size});
    return size;
  }
  if (!IsStringAdvancedType(FCastType)) return 0;
  const TOrvAdvancedFieldType source = Child(0).GetDataType();
  switch (source) {
    case aftChar: case aftString: case aftWideChar: case aftWideString: case aftBytes:
    case aftVarBytes: case aftBlob: case aftGraphic:
      return Child(0).GetDataSize();
    // The integer widths hold the longest value including its sign: -32768 needs 6 characters,
    // 65535 needs 5 and -2147483648 needs 11.
    case aftShortint: case aftAutoIncShortint: return 4;
    case aftSmallint: case aftAutoIncSmallint: return 6;
    case aftInteger: case aftAutoInc: case aftAutoIncInteger: return 11;
    case aftLargeint: case aftAutoIncLargeint: return 20;
    case aftByte: case aftAutoIncByte: return 3;
    case aftWord: case aftAutoIncWord: return 5;
    case aftCardinal: case aftAutoIncCardinal: return 10;
    case aftSingle: case aftDouble: case aftExtended: case aftDate: case aftTime:
    case aftDateTime: case aftTimeStamp:
      return 26;
    case aftBoolean: return 5;
    case aftCurrency: return 21;
    // Equal to the limit Evaluate applies when no size is given; the two have to change together.
    case aftMemo: case aftFormattedMemo: case aftWideMemo: return 4096;
    case aftGuid: return 38;
    case aftUnknown: break;
  }
  // Reached by every source type that has no width in the switch, not only by aftUnknown.
  throw EOrvException(30466, "Unsupported data type '%s'", {AdvancedFieldTypeName(source)});
}

// CASE and COALESCE.

std::unique_ptr<TOrvExprNodeCase> TOrvExprNodeCase::CreateSimpleCase(
    std::unique_ptr<TOrvExprTreeNode> inputExpression) {
  std::unique_ptr<TOrvExprNodeCase> node(new TOrvExprNodeCase());
  // The input must be the first child added, as its number is set to 0 beforehand. A number of 0
  // or more is also what marks the node as a simple CASE; a searched one keeps -1.
  node->FInputExpression = 0;
  node->AddChild(std::move(inputExpression));
  return node;
}

std::unique_ptr<TOrvExprNodeCase> TOrvExprNodeCase::CreateSearchedCase() {
  return std::unique_ptr<TOrvExprNodeCase>(new TOrvExprNodeCase());
}

std::unique_ptr<TOrvExprNodeCase> TOrvExprNodeCase::CreateCoalesce(
    std::vector<std::unique_ptr<TOrvExprTreeNode>> nodes) {
  std::unique_ptr<TOrvExprNodeCase> node(new TOrvExprNodeCase());
  node->FIsCoalesceExpression = true;
  for (auto& operand : nodes) {
    // The child count before the insertion is the number the new child will get, so it must be
    // read before AddChild.
    node->FCoalesceNodes.push_back(node->ChildCount());
    node->AddChild(std::move(operand));
  }
  return node;
}

std::unique_ptr<TOrvExprTreeNode> TOrvExprNodeCase::Clone() const {
  return std::unique_ptr<TOrvExprTreeNode>(new TOrvExprNodeCase(*this));
}

// WHEN and result expressions are paired by their position in the two lists, so the caller has to
// add one result for each WHEN, in the same order. Holding child numbers instead of pointers lets
// GetDataSize replace a child without touching the lists.
void TOrvExprNodeCase::AddWhenExpression(std::unique_ptr<TOrvExprTreeNode> node) {
  FWhenExpressions.push_back(ChildCount());
  AddChild(std::move(node));
}

void TOrvExprNodeCase::AddResultExpression(std::unique_ptr<TOrvExprTreeNode> node) {
  FResultExpressions.push_back(ChildCount());
  AddChild(std::move(node));
}

// To be called at most once: a second call would redirect the number and leave the earlier
// expression behind as an unused child.
void TOrvExprNodeCase::SetElseResultExpression(std::unique_ptr<TOrvExprTreeNode> node) {
  FElseResultExpression = ChildCount();
  AddChild(std::move(node));
}

// Evaluates only what it needs: COALESCE stops at the first non-NULL operand, CASE stops at the
// first matching WHEN and then evaluates just the chosen result. An expression that would fail in
// a branch not taken therefore raises nothing here.
TOrvVariant& TOrvExprNodeCase::Evaluate() {
  Value.Clear();
  if (FIsCoalesceExpression) {
    for (const int32_t i : FCoalesceNodes) {
      Value.Assign(Child(i).GetDataValue(), false);
      if (!Value.GetIsNull()) break;
    }
    return Value;
  }
  int32_t match = -1;
  if (FInputExpression >= 0) {
    // The input is evaluated once and kept in a local variant, which each WHEN value is compared
    // with in turn.
    TOrvVariant input;
    input.Assign(Child(FInputExpression).GetDataValue(), true);
    for (size_t k = 0; k < FWhenExpressions.size() && match < 0; ++k)
      if (input.Compare(Child(FWhenExpressions[k]).GetDataValue(), false, true, false) ==
          cmprEqual)
        match = static_cast<int32_t>(k);
  } else {
    for (size_t k = 0; k < FWhenExpressions.size() && match < 0; ++k) {
      const TOrvVariant& condition = Child(FWhenExpressions[k]).GetDataValue();
      // A NULL condition counts as not met, and is tested first so that it is never read as a
      // boolean.
      if (!condition.GetIsNull() && condition.GetAsBoolean()) match = static_cast<int32_t>(k);
    }
  }
  // If the second WHEN matches, match is 1 and the second result is taken. ELSE applies only when
  // nothing matched; without an ELSE, Value stays NULL from the Clear above.
  if (match >= 0 && static_cast<size_t>(match) < FResultExpressions.size())
    Value.Assign(Child(FResultExpressions[match]).GetDataValue(), true);
  else if (match < 0 && FElseResultExpression >= 0)
    Value.Assign(Child(FElseResultExpression).GetDataValue(), true);
  return Value;
}

// The input and the WHEN expressions are left out, as they decide which value is returned but
// never become it.
std::vector<int32_t> TOrvExprNodeCase::ValueExpressions() const {
  if (FIsCoalesceExpression) return FCoalesceNodes;
  std::vector<int32_t> result = FResultExpressions;
  if (FElseResultExpression >= 0) result.push_back(FElseResultExpression);
  return result;
}

// Folds the types from left to right, combining the type so far with that of the next expression,
// and gives up at the first pair without a common type.
TOrvAdvancedFieldType TOrvExprNodeCase::GetDataType() {
  const std::vector<int32_t> values = ValueExpressions();
  if (values.empty()) throw EOrvException(30283, "Cannot determine expression type");
  TOrvAdvancedFieldType type = Child(values[0]).GetDataType();
  for (size_t k = 1; k < values.size(); ++k) {
    type = GetResultFieldType(type, Child(values[k]).GetDataType(), false);
    if (type == aftUnknown) throw EOrvException(30283, "Cannot determine expression type");
  }
  return type;
}

// Until this has run, Evaluate returns each operand in its own type. The common type is worked out
// before any operand is wrapped. Calling it again adds no second layer, because an operand that is
// already a CAST is left alone. For a text node with a 5-character text and an integer, the
// integer gets a CAST of width 11 and the size is 11.
int32_t TOrvExprNodeCase::GetDataSize() {
  const TOrvAdvancedFieldType type = GetDataType();
  int32_t size = 0;
  for (const int32_t i : ValueExpressions()) {
    // A reference to the slot itself, so the new CAST takes over the operand's place and number.
    auto& child = Children[i];
    if (child->GetDataType() != type && !dynamic_cast<TOrvExprNodeCast*>(child.get()))
      child = std::make_unique<TOrvExprNodeCast>(std::move(child), type, nullptr);
    size = std::max(size, child->GetDataSize());
  }
  return size;
}

// Date functions.

TOrvExprNodeDateFunction::TOrvExprNodeDateFunction(TOrvDataOperator op)
    : TOrvExprTreeNode(op, true, false) {}

// The template is processed once, here, and not for each record.
TOrvExprNodeDateFunction::TOrvExprNodeDateFunction(TOrvDataOperator op,
                                                   std::unique_ptr<TOrvExprTreeNode> node,
                                                   std::string_view formatStr)
    : TOrvExprTreeNode(op, true, false),
      DateFormater(std::make_shared<const TDateFormater>(formatStr)) {
  AddChild(std::move(node));
}

TOrvExprNodeDateFunction::TOrvExprNodeDateFunction(TOrvDateTimeExtractField extractField,
                                                   std::unique_ptr<TOrvExprTreeNode> source)
    : TOrvExprTreeNode(doEXTRACT, true, false), ExtractDateTimeField(extractField) {
  AddChild(std::move(source));
}

TOrvExprNodeDateFunction::~TOrvExprNodeDateFunction() = default;

std::unique_ptr<TOrvExprTreeNode> TOrvExprNodeDateFunction::Clone() const {
  return std::unique_ptr<TOrvExprTreeNode>(new TOrvExprNodeDateFunction(*this));
}

// Operands that are NULL give a NULL of the function's own type, so the value's type agrees with
// GetDataType for NULL results too.
TOrvVariant& TOrvExprNodeDateFunction::Evaluate() {
  switch (Operator) {
    case doSYSDATE:
      KeepValueType(bftDateTime);
      // The clock is read at each evaluation; nothing here holds one moment for a whole statement.
      Value.SetAsTDateTime(Now());
      break;
    case doCURRENT_DATE:
      KeepValueType(bftDate);
      Value.SetAsTDate(DateOf(Now()));
      break;
    case doCURRENT_TIME: {
      KeepValueType(bftTime);
      Value.SetAsTTime(TimeOf(Now()));
      break;
    }
    case doTODATE: {
      // The type follows the template: a time-only template gives a TIME, also at midnight.
      const TOrvAdvancedFieldType type = DateFormater->GetDataType();
      const TOrvBaseFieldType base =
          type == aftDate ? bftDate : type == aftTime ? bftTime : bftDateTime;
      const TOrvVariant& text = Child(0).GetDataValue();
      if (text.GetIsNull()) {
        Value.Clear(base);
        break;
      }
      // The text is parsed before Value is touched, so an error from the template leaves the
      // previous result as it was.
      const TDateTime date = DateFormater->ToDate(text.GetAsAnsiString().bytes());
      KeepValueType(base);
      if (base == bftDate) Value.SetAsTDate(date);
      else if (base == bftTime) Value.SetAsTTime(date);
      else Value.SetAsTDateTime(date);
      break;
    }
    case doTOSTRING: {
      const TOrvVariant& date = Child(0).GetDataValue();
      // Cleared to a typed NULL first, which remains the result when the date is NULL.
      Value.Clear(bftVarchar);
      if (!date.GetIsNull())
        Value.SetAsAnsiString(Utf8ToAnsi(DateFormater->ToString(date.GetAsTDateTime())));
      break;
    }
    case doEXTRACT: {
      const TOrvVariant& source = Child(0).GetDataValue();
      if (source.GetIsNull()) {
        Value.Clear(bftUnsignedInt16);
        break;
      }
      int part = 0;
      // Depends on the enum listing year, month and day before hour, minute and second. Only the
      // half of the source that is needed gets decoded: the minute of 10:45:30 is 45, whatever the
      // date.
      if (ExtractDateTimeField >= dtefHour) {
        int hour, minute, second, msec;
        DecodeTime(source.GetAsTTime(), hour, minute, second, msec);
        part = ExtractDateTimeField == dtefHour ? hour
               : ExtractDateTimeField == dtefMinute ? minute : second;
      } else {
        int year, month, day;
        DecodeDate(source.GetAsTDate(), year, month, day);
        part = ExtractDateTimeField == dtefYear ? year
               : ExtractDateTimeField == dtefMonth ? month : day;
      }
      KeepValueType(bftUnsignedInt16);
      Value.SetAsWord(static_cast<uint16_t>(part));
      break;
    }
    default:
      RaiseUnknownOperator(30130, Operator);
  }
  return Value;
}

TOrvAdvancedFieldType TOrvExprNodeDateFunction::GetDataType() {
  switch (Operator) {
    case doSYSDATE: return aftDateTime;
    case doCURRENT_DATE: return aftDate;
    case doCURRENT_TIME: return aftTime;
    // Asks the same formatter as Evaluate, so the declared type and the value's type cannot drift
    // apart.
    case doTODATE: return DateFormater->GetDataType();
    case doTOSTRING: return aftString;
    case doEXTRACT: return aftWord;
    default: RaiseUnknownOperator(30287, Operator);
  }
}

int32_t TOrvExprNodeDateFunction::GetDataSize() {
  // Only TOSTRING yields text; its size is the longest output its template allows, not the length
  // of a particular value.
  return Operator == doTOSTRING ? DateFormater->GetStringMaxSize() : 0;
}

// MIMETOBIN.

TOrvExprNodeBlob::TOrvExprNodeBlob(std::unique_ptr<TOrvExprTreeNode> node)
    : TOrvExprTreeNode(doMIMETOBIN, true, false) {
  AddChild(std::move(node));
}

std::unique_ptr<TOrvExprTreeNode> TOrvExprNodeBlob::Clone() const {
  return std::unique_ptr<TOrvExprTreeNode>(new TOrvExprNodeBlob(*this));
}

TOrvVariant& TOrvExprNodeBlob::Evaluate() {
  const AnsiString text = Child(0).GetDataValue().GetAsAnsiString();
  const AnsiString bytes =
      StringFormat_MIME64.ToStr(text.data(), static_cast<int32_t>(text.size()));
  Value.Clear(bftBlob);
  // When decoding yields no bytes, the result stays the NULL BLOB set by Clear.
  if (!bytes.empty())
    Value.SetData(bytes.data(), static_cast<int32_t>(bytes.size()), bftBlob, true);
  return Value;
}

}  // namespace orv
