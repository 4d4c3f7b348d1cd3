/*
 * Turns a small condition or default-value text into a tree of nodes, evaluates the tree on a
 * record buffer and offers its conditions to index scans. Tokenize cuts the text up, TTestParser
 * builds the nodes and the expression keeps them, with FRoot at the top. For a scan,
 * CreateIndexScanConditions proposes conditions on first index columns,
 * ExtendMultiFieldIndexCondition adds further columns to one, and RemoveExtractedNodes takes out
 * what the chosen scan already answers; the rest goes through Evaluate. Field definitions must be
 * set before a scan condition is made, and a record buffer as well before a field is read.
 */
#include "testing/TestExpression.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "engine/storage/OrvScanConditions.h"
#include "engine/storage/OrvNames.h"
#include "platform/os/AnsiString.h"
#include "platform/os/NumberText.h"

namespace orv::testing {

// The Condition rule builds Compare, IsNull, IsNotNull, And and Or; the Value rule builds
// Constant, Field, Counter and Add. A comparison holds its field name and constant itself and has
// no children.
enum class TNodeKind { Constant, Field, Counter, Add, Compare, IsNull, IsNotNull, And, Or };

class TTestExprNode : public TOrvExprNode {
public:
  TNodeKind Kind = TNodeKind::Constant;
  TOrvDataOperator Operator = doUNDEFINED;  // of a comparison
  std::string FieldName;                    // of a field, a comparison, IS [NOT] NULL
  TOrvVariant Constant;                     // of a constant and a comparison
  std::vector<TTestExprNode*> Children;     // of Add, And, Or
};

namespace {

struct TToken {
  enum TKind { End, Word, Number, Text, Symbol } Kind = End;
  std::string Value;  // a word in ASCII upper case; a text without its quotes
};

// A valid list ends with an End token, which the parser relies on to stop. An invalid one lacks it
// and must not be parsed.
std::vector<TToken> Tokenize(const std::string& text, bool& valid) {
  std::vector<TToken> tokens;
  valid = true;
  size_t i = 0;
  while (i < text.size()) {
    const char c = text[i];
    if (c == ' ') {
      ++i;
    } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
      size_t end = i;
      while (end < text.size() &&
             (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_')) {
        ++end;
      }
      // Upper case lets keywords match in any letter case; a field name is changed too, so Name is
      // looked up as NAME.
      tokens.push_back({TToken::Word, AsciiUpperCase(text.substr(i, end - i))});
      i = end;
    } else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-') {
      // A minus starts a number and is not an operator: 1-2 gives the numbers 1 and -2, which no
      // rule accepts side by side. Odd forms such as 1.2.3 pass here and are left to ConstantInto.
      size_t end = i + 1;
      while (end < text.size() &&
             (std::isdigit(static_cast<unsigned char>(text[end])) || text[end] == '.')) {
        ++end;
      }
      tokens.push_back({TToken::Number, text.substr(i, end - i)});
      i = end;
    } else if (c == '\'') {
      std::string value;
      ++i;
      for (;;) {
        if (i >= text.size()) {
          valid = false;
          return tokens;
        }
        if (text[i] == '\'') {
          // Two quotes in a row stand for one inside the text, so 'it''s' gives it's.
          if (i + 1 < text.size() && text[i + 1] == '\'') {
            value += '\'';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        value += text[i++];
      }
      tokens.push_back({TToken::Text, value});
    } else {
      // The two-character symbols come first, since the first match wins: with < ahead of <=, the
      // text <= would be cut into < and =.
      static const char* const kSymbols[] = {"<>", "<=", ">=", "=", "<", ">", "+", "(", ")"};
      const char* const* found = std::find_if(std::begin(kSymbols), std::end(kSymbols),
                                              [&](const char* s) {
                                                return text.compare(i, std::strlen(s), s) == 0;
                                              });
      if (found == std::end(kSymbols)) {
        valid = false;
        return tokens;
      }
      tokens.push_back({TToken::Symbol, *found});
      i += std::strlen(*found);
    }
  }
  tokens.push_back({TToken::End, ""});
  return tokens;
}

}  // namespace

// Recursive descent over the tokens; every method answers nil when the text does not fit.
class TTestParser {
public:
  TTestParser(TTestExpression& owner, std::vector<TToken> tokens)
      : FOwner(owner), FTokens(std::move(tokens)) {}

  // Requires the End token after the rule, so text left over, as in A = 1 B, fails the whole
  // parse.
  TTestExprNode* Whole(TTestExprNode* (TTestParser::*rule)()) {
    TTestExprNode* node = (this->*rule)();
    return node && Peek().Kind == TToken::End ? node : nullptr;
  }

  // OR binds loosest: A = 1 OR B = 2 AND C = 3 becomes an Or of the first comparison and an And of
  // the other two.
  TTestExprNode* Condition() { return Chain("OR", TNodeKind::Or, &TTestParser::Term); }
  TTestExprNode* Term() { return Chain("AND", TNodeKind::And, &TTestParser::Factor); }

  TTestExprNode* Factor() {
    if (Accept(TToken::Symbol, "(")) {
      TTestExprNode* inner = Condition();
      return inner && Accept(TToken::Symbol, ")") ? inner : nullptr;
    }
    if (Peek().Kind != TToken::Word) return nullptr;
    const std::string field = Next().Value;
    TTestExprNode* node = FOwner.NewNode();
    node->FieldName = field;
    if (Accept(TToken::Word, "IS")) {
      node->Kind = Accept(TToken::Word, "NOT") ? TNodeKind::IsNotNull : TNodeKind::IsNull;
      return Accept(TToken::Word, "NULL") ? node : nullptr;
    }
    static const std::pair<const char*, TOrvDataOperator> kOperators[] = {
        {"=", doEQ}, {"<>", doNE}, {"<", doLT}, {">", doGT}, {"<=", doLE}, {">=", doGE}};
    for (const auto& [symbol, op] : kOperators) {
      if (Accept(TToken::Symbol, symbol)) {
        node->Kind = TNodeKind::Compare;
        node->Operator = op;
        return ConstantInto(node->Constant) ? node : nullptr;
      }
    }
    return nullptr;
  }

  TTestExprNode* Value() {
    TTestExprNode* first = Item();
    if (!first || Peek().Value != "+") return first;
    TTestExprNode* sum = FOwner.NewNode();
    sum->Kind = TNodeKind::Add;
    sum->Children.push_back(first);
    while (Accept(TToken::Symbol, "+")) {
      TTestExprNode* item = Item();
      if (!item) return nullptr;
      sum->Children.push_back(item);
    }
    return sum;
  }

private:
  TTestExprNode* Item() {
    if (Peek().Kind == TToken::Word) {
      TTestExprNode* node = FOwner.NewNode();
      node->FieldName = Next().Value;
      node->Kind = TNodeKind::Field;
      // COUNTER is a function only with a parenthesis after it; without one it is a field of that
      // name.
      if (node->FieldName == "COUNTER" && Accept(TToken::Symbol, "(")) {
        node->Kind = TNodeKind::Counter;
        return Accept(TToken::Symbol, ")") ? node : nullptr;
      }
      return node;
    }
    TTestExprNode* node = FOwner.NewNode();
    return ConstantInto(node->Constant) ? node : nullptr;
  }

  bool ConstantInto(TOrvVariant& value) {
    const TToken token = Next();
    if (token.Kind == TToken::Text) {
      value.SetAsAnsiString(Utf8ToAnsi(token.Value));
      return !token.Value.empty();
    }
    if (token.Kind != TToken::Number) return false;
    int64_t integer;
    double real;
    // Integers are tried first, so 12 stays an Int64 and only what is no integer, such as 1.5,
    // becomes a Double. The decimal mark is a point.
    if (TryStrToInt64(token.Value, integer)) {
      value.SetAsInt64(integer);
    } else if (TryStrToFloat(token.Value, real, '.')) {
      value.SetAsDouble(real);
    } else {
      return false;
    }
    return true;
  }

  TTestExprNode* Chain(const char* word, TNodeKind kind, TTestExprNode* (TTestParser::*part)()) {
    TTestExprNode* first = (this->*part)();
    // A single part is answered as it is, and a run of the same word gives one node: three parts
    // joined by AND become three children, not two nested pairs.
    if (!first || Peek().Value != word) return first;
    TTestExprNode* chain = FOwner.NewNode();
    chain->Kind = kind;
    chain->Children.push_back(first);
    while (Accept(TToken::Word, word)) {
      TTestExprNode* next = (this->*part)();
      if (!next) return nullptr;
      chain->Children.push_back(next);
    }
    return chain;
  }

  const TToken& Peek() const { return FTokens[FPosition]; }
  // Next stays on the End token and Accept is not asked for one, so FPosition never leaves the
  // list.
  TToken Next() { return FTokens[FPosition < FTokens.size() - 1 ? FPosition++ : FPosition]; }
  bool Accept(TToken::TKind kind, const char* value) {
    if (Peek().Kind != kind || Peek().Value != value) return false;
    ++FPosition;
    return true;
  }

  TTestExpression& FOwner;
  std::vector<TToken> FTokens;
  size_t FPosition = 0;
};

TTestExpression::TTestExpression() = default;
TTestExpression::~TTestExpression() = default;

// Each node has its own allocation, so pointers to it stay valid while the list grows. Nodes taken
// out of the tree stay here, which keeps the pointers in scan conditions usable as long as the
// expression lives.
TTestExprNode* TTestExpression::NewNode() {
  FNodes.push_back(std::make_unique<TTestExprNode>());
  return FNodes.back().get();
}

bool TTestExpression::Parse(const std::string& condition) {
  bool valid;
  std::vector<TToken> tokens = Tokenize(condition, valid);
  FRoot = valid ? TTestParser(*this, std::move(tokens)).Whole(&TTestParser::Condition) : nullptr;
  return FRoot != nullptr;
}

bool TTestExpression::ParseForDefaultValueExpression(const std::string& defaultValue) {
  bool valid;
  std::vector<TToken> tokens = Tokenize(defaultValue, valid);
  FRoot = valid ? TTestParser(*this, std::move(tokens)).Whole(&TTestParser::Value) : nullptr;
  return FRoot != nullptr;
}

TOrvExprNode* TTestExpression::GetRoot() const { return FRoot; }

int32_t TTestExpression::FieldReferenceCount() const {
  int32_t count = 0;
  std::vector<const TTestExprNode*> pending;
  if (FRoot) pending.push_back(FRoot);
  while (!pending.empty()) {
    const TTestExprNode* node = pending.back();
    pending.pop_back();
    // A Counter node keeps COUNTER as its field name, so it has to be excluded by kind.
    count += !node->FieldName.empty() && node->Kind != TNodeKind::Counter;
    pending.insert(pending.end(), node->Children.begin(), node->Children.end());
  }
  return count;
}

// The answer points to FValue, which the next call overwrites; it is null when there is no tree.
// Without trueFalseNullLogic an unknown result becomes False.
TOrvVariant* TTestExpression::GetValue(bool trueFalseNullLogic) {
  if (!FRoot) return nullptr;
  Evaluate(*FRoot, FValue);
  if (!trueFalseNullLogic && FValue.IsNull()) {
    FValue.Clear(bftLogical);
    FValue.SetAsBoolean(false);
  }
  return &FValue;
}

// Unknown counts as not met. An expression without a tree raises, so after nodes were taken out a
// caller has to ask IsEmpty first.
bool TTestExpression::GetResult() {
  TOrvVariant* value = GetValue(true);
  if (!value) throw EOrvException(30110, "Value is Null");
  return !value->IsNull() && value->GetAsBoolean();
}

bool TTestExpression::IsEmpty() const {
  return !FRoot || ((FRoot->Kind == TNodeKind::And || FRoot->Kind == TNodeKind::Or) &&
                    FRoot->Children.empty());
}

void TTestExpression::AssignCursor(TOrvCursor* cursor, void*, TOrvCursor*) { FCursor = cursor; }

void TTestExpression::AssignCursorBuffer(uint8_t* buffer, bool) { FBuffer = buffer; }

namespace {

// The search condition a node asks of a column; scNone when it cannot be served by an index.
TOrvSearchCondition SearchConditionOf(const TTestExprNode& node, bool descending) {
  TOrvSearchCondition ascending;
  switch (node.Kind) {
    case TNodeKind::IsNull:
      // IS NULL is a search for a key equal to NULL, and IS NOT NULL below one for the keys after
      // it, as NULL sorts lowest.
      return scEqual;
    case TNodeKind::IsNotNull:
      ascending = scGreater;
      break;
    case TNodeKind::Compare:
      switch (node.Operator) {
        case doEQ: return scEqual;
        case doLT: ascending = scLower; break;
        case doGT: ascending = scGreater; break;
        case doLE: ascending = scLowerEqual; break;
        case doGE: ascending = scGreaterEqual; break;
        default: return scNone;
      }
      break;
    default:
      return scNone;
  }
  if (!descending) return ascending;
  // A descending column runs the other way, so A > 5 is met by the keys before 5 in the index and
  // becomes scLower. The default case is scGreaterEqual, the one value left.
  switch (ascending) {
    case scLower: return scGreater;
    case scGreater: return scLower;
    case scLowerEqual: return scGreaterEqual;
    default: return scLowerEqual;
  }
}

}  // namespace

// Lists the conditions that must all hold, from left to right: the children of an And replace it
// at the front of the queue. (A = 1 AND B = 2) AND C = 3 gives the nodes of A, B and C; an Or
// stays one node, which SearchConditionOf then refuses.
std::vector<TTestExprNode*> TTestExpression::ConditionNodes() const {
  std::vector<TTestExprNode*> nodes;
  std::vector<TTestExprNode*> pending;
  if (FRoot) pending.push_back(FRoot);
  while (!pending.empty()) {
    TTestExprNode* node = pending.front();
    pending.erase(pending.begin());
    if (node->Kind == TNodeKind::And) {
      pending.insert(pending.begin(), node->Children.begin(), node->Children.end());
    } else {
      nodes.push_back(node);
    }
  }
  return nodes;
}

// Puts the node's constant into the key record at the column's field. Every refusal comes before
// the buffer is written, so a caller can try the next node with the same condition.
bool TTestExpression::WriteKey(const TTestExprNode& node, const TOrvIndexColumn& column,
                               TOrvScanSearchCondition& condition) const {
  if (!FFieldDefs) throw EOrvException(20254, "Pointer is nil");
  if (!SameAsciiText(column.FieldName, node.FieldName)) return false;
  const int32_t fieldNo = FFieldDefs->GetDefNumberByName(column.FieldName);
  if (fieldNo < 0) return false;
  const TOrvFieldDef& field = *FFieldDefs->GetDef(fieldNo);
  if (condition.KeyRecordBufferSize < FFieldDefs->GetMemoryRecordBufferSize()) return false;
  if (node.Kind != TNodeKind::Compare) return true;  // IS [NOT] NULL: the key stays NULL
  if (column.CaseInsensitive && IsStringBaseType(field.GetBaseFieldType())) return false;
  TOrvVariant value;
  value.Assign(node.Constant, true);
  try {
    value.Cast(field.GetBaseFieldType());
    std::vector<uint8_t> bytes(field.GetMemoryDataSize());
    if (!value.CopyDataToAddress(bytes.data(), field.GetMemoryDataSize())) return false;
    std::memcpy(condition.KeyRecordBuffer + field.GetMemoryOffset(), bytes.data(), bytes.size());
  } catch (const EOrvException&) {
    return false;  // a constant the key column cannot hold
  }
  SetNullFlag(false, fieldNo, condition.KeyRecordBuffer);
  return true;
}

// Proposes one condition for each pair of a node and an index whose first column it fits, so a
// node may appear several times and the choice is left to the caller.
void TTestExpression::CreateIndexScanConditions(const TOrvIndexDefs& indexDefs,
                                                TOrvScanSearchConditionArray& scanConditions,
                                                int32_t sessionID) {
  for (TTestExprNode* node : ConditionNodes()) {
    if (!FFieldDefs) throw EOrvException(20254, "Pointer is nil");
    for (int32_t i = 0; i < indexDefs.GetCount(); ++i) {
      const TOrvIndexDef& index = *indexDefs.GetIndexDef(i);
      if (index.GetTemporary() && index.GetSessionID() != sessionID) continue;
      if (index.GetColumnCount() == 0) throw EOrvException(20255, "Invalid index for search");
      const TOrvIndexColumn& column = *index.GetIndexColumn(0);
      const TOrvSearchCondition kind = SearchConditionOf(*node, column.Descending);
      if (kind == scNone) continue;
      TOrvScanSearchCondition condition;
      condition.AllocateKeyRecordBuffer(FFieldDefs->GetMemoryRecordBufferSize());
      // Sets all NULL flags. For IS NULL and IS NOT NULL nothing more is written, so the key is
      // NULL as it stands; WriteKey clears the flag of a field it fills.
      std::memset(condition.KeyRecordBuffer, 0xFF, NullBitmapSize(FFieldDefs->GetCount()));
      if (!WriteKey(*node, column, condition)) continue;
      condition.Condition = kind;
      condition.IndexID = index.GetObjectID();
      condition.CreatedFromExpression = true;
      condition.KeyFieldCount = 1;
      // Kept as a pair at equal positions in both lists, by which RemoveExtractedNodes finds the
      // nodes of this expression.
      condition.ParentExpressions.push_back(this);
      condition.ParentExpressionNodes.push_back(node);
      scanConditions.AddCondition(condition);
    }
  }
}

// Adds at most one column a call. Only equality can be extended, because a later column is in
// order only among equal values of the earlier ones. With an index on A, B and the text A = 1 AND
// B = 2, the condition comes with one key field, column number 1 is B, and the count becomes 2.
bool TTestExpression::ExtendMultiFieldIndexCondition(TOrvScanSearchCondition& scanCondition,
                                                     const TOrvIndexDef& indexDef) {
  if (scanCondition.Condition != scEqual ||
      scanCondition.KeyFieldCount >= indexDef.GetColumnCount()) {
    return false;
  }
  const TOrvIndexColumn& column = *indexDef.GetIndexColumn(scanCondition.KeyFieldCount);
  for (TTestExprNode* node : ConditionNodes()) {
    const bool equality = node->Kind == TNodeKind::IsNull ||
                          (node->Kind == TNodeKind::Compare && node->Operator == doEQ);
    if (!equality || std::find(scanCondition.ParentExpressionNodes.begin(),
                               scanCondition.ParentExpressionNodes.end(),
                               node) != scanCondition.ParentExpressionNodes.end()) {
      continue;
    }
    if (!WriteKey(*node, column, scanCondition)) continue;
    ++scanCondition.KeyFieldCount;
    scanCondition.ParentExpressions.push_back(this);
    scanCondition.ParentExpressionNodes.push_back(node);
    return true;
  }
  return false;
}

void TTestExpression::RemoveExtractedNodes(TOrvScanSearchConditionArray& scanConditions,
                                           int32_t scanConditionNo, int32_t scanEndConditionNo) {
  for (const int32_t chosen :
       ChosenConditions(scanConditionNo, scanEndConditionNo, scanConditions.GetCount())) {
    const TOrvScanSearchCondition& condition = scanConditions.GetItem(chosen);
    for (size_t k = 0; k < condition.ParentExpressions.size(); ++k) {
      if (condition.ParentExpressions[k] == this) TakeOutNode(condition.ParentExpressionNodes[k]);
    }
  }
}

void TTestExpression::AddNode(TOrvExprNode* node) {
  // The node is linked, not taken over: the expression that made it must outlive this one.
  auto* added = static_cast<TTestExprNode*>(node);
  if (!FRoot) {
    FRoot = added;
  } else if (FRoot->Kind == TNodeKind::And || FRoot->Kind == TNodeKind::Or) {
    FRoot->Children.push_back(added);
  } else {
    TTestExprNode* both = NewNode();
    both->Kind = TNodeKind::And;
    both->Children = {FRoot, added};
    FRoot = both;
  }
}

// Looks only at the root and its direct children. A node deeper in the tree stays and is simply
// evaluated again.
void TTestExpression::TakeOutNode(TOrvExprNode* node) {
  if (node == FRoot) {
    FRoot = nullptr;
  } else if (FRoot) {
    std::erase(FRoot->Children, static_cast<TTestExprNode*>(node));
  }
}

void TTestExpression::ReadField(const TTestExprNode& node, TOrvVariant& result) const {
  if (!FFieldDefs || !FBuffer) throw EOrvException(20254, "Pointer is nil");
  const int32_t fieldNo = FFieldDefs->GetDefNumberByName(node.FieldName);
  if (fieldNo < 0) throw EOrvException(20254, "Pointer is nil");
  const TOrvFieldDef& field = *FFieldDefs->GetDef(fieldNo);
  if (GetNullFlag(fieldNo, FBuffer)) {
    result.Clear(field.GetBaseFieldType());
  } else {
    result.SetData(FBuffer + field.GetMemoryOffset(), field.GetMemoryDataSize(),
                   field.GetBaseFieldType(), true);
  }
}

void TTestExpression::Evaluate(const TTestExprNode& node, TOrvVariant& result) {
  switch (node.Kind) {
    case TNodeKind::Constant:
      result.Assign(node.Constant, true);
      return;
    case TNodeKind::Field:
      ReadField(node, result);
      return;
    case TNodeKind::Counter:
      result.Clear(bftSignedInt64);
      // Each evaluation takes the next number, so reading the value twice gives two different
      // ones.
      result.SetAsInt64(++FCounter);
      return;
    case TNodeKind::Add: {
      Evaluate(*node.Children[0], result);
      TOrvVariant item;
      for (size_t i = 1; i < node.Children.size(); ++i) {
        Evaluate(*node.Children[i], item);
        result.Add(item);
      }
      return;
    }
    case TNodeKind::IsNull:
    case TNodeKind::IsNotNull: {
      TOrvVariant field;
      ReadField(node, field);
      result.Clear(bftLogical);
      result.SetAsBoolean(field.IsNull() == (node.Kind == TNodeKind::IsNull));
      return;
    }
    case TNodeKind::Compare: {
      TOrvVariant field;
      ReadField(node, field);
      result.Clear(bftLogical);
      // The result was just cleared and stays NULL, so A <> 1 on a NULL field is unknown, not
      // True.
      if (field.IsNull()) return;
      // The one place where the double compares values: through the typed value.
      const TOrvCompareResult order = field.Compare(node.Constant, true, false, false);
      bool holds = false;
      switch (node.Operator) {
        case doEQ: holds = order == cmprEqual; break;
        case doNE: holds = order != cmprEqual; break;
        case doLT: holds = order == cmprLower; break;
        case doGT: holds = order == cmprGreater; break;
        case doLE: holds = order != cmprGreater; break;
        default: holds = order != cmprLower; break;
      }
      result.SetAsBoolean(holds);
      return;
    }
    case TNodeKind::And:
    case TNodeKind::Or: {
      // Three-valued: a deciding operand (False under AND, True under OR) wins over NULL.
      const bool deciding = node.Kind == TNodeKind::Or;
      bool unknown = false;
      TOrvVariant part;
      for (const TTestExprNode* child : node.Children) {
        Evaluate(*child, part);
        if (part.IsNull()) {
          unknown = true;
        } else if (part.GetAsBoolean() == deciding) {
          result.Clear(bftLogical);
          result.SetAsBoolean(deciding);
          return;
        }
      }
      result.Clear(bftLogical);
      // Reached when no operand decided. True AND NULL leaves the result NULL; True AND True gives
      // True, and False OR False gives False.
      if (!unknown) result.SetAsBoolean(!deciding);
      return;
    }
  }
}

std::unique_ptr<TOrvBaseExpression> TTestExpressionServices::CreateExpression() {
  return std::make_unique<TTestExpression>();
}

// Tells an expression from a plain value by its result: 'abc' in quotes gives abc, which differs
// from the text, while 5 gives 5 again and counts as a value. A bare word reads as a field and is
// no expression either.
bool TTestExpressionServices::IsDefaultValueExpression(const TOrvVariant& value) {
  if (value.IsNull() || !value.IsStringDataType()) return false;
  const std::string text = value.IsWideStringDataType() ? WideToUtf8(value.GetAsWideString())
                                                        : AnsiToUtf8(value.GetAsAnsiString());
  if (text.empty()) return false;
  TTestExpression expression;
  // No buffer is assigned here, so a field reference has to be refused before GetValue would raise
  // on it.
  if (!expression.ParseForDefaultValueExpression(text) || expression.FieldReferenceCount() > 0) {
    return false;
  }
  const TOrvVariant* result = expression.GetValue(true);
  return result && !result->IsNull() && AnsiToUtf8(result->GetAsAnsiString()) != text;
}

}  // namespace orv::testing
