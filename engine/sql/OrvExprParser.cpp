/*
 * Turns the tokens of an SQL expression into a tree of evaluation nodes by recursive descent with
 * backtracking. A production returns its subtree with the lexer placed behind it, or nullptr when
 * the text does not fit, and Attempt then puts the position back for the next alternative. Since
 * alternatives reread the same tokens, Remember keeps outcomes by production and position and
 * hands out clones. Token mirrors the lexer's current token and has to be refreshed whenever the
 * lexer moves. Conditions descend from SearchCondition to PredicateValue and values from
 * ValueExpression to ValuePrimary, while parentheses and CASE lead back to the top.
 */
#include "engine/sql/OrvExprParser.h"

#include <algorithm>

#include "engine/foundations/OrvDateConvert.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvExprNodesLogic.h"
#include "engine/sql/OrvExprNodesMath.h"
#include "engine/sql/OrvExprNodeSubquery.h"
#include "engine/sql/OrvExprNodesValue.h"
#include "engine/sql/OrvExprRoutines.h"
#include "engine/sql/OrvLexer.h"

namespace orv {

namespace {

// The arguments are given in the order of the holes: the expected token, the text found, its line
// and its column. The quotes around the first hole belong to the format, which is why some callers
// pass fragments such as ",' or 'IN": together they read "Token ',' or 'IN' expected".
constexpr const char* TokenExpected = "Token '%s' expected, but '%s' found at line %d, column %d";
constexpr const char* BooleanExpected =
    "Boolean expression expected, but '%s' found at line %d, column %d";
constexpr const char* StringArgumentExpected =
    "String argument expected for function '%s', but '%s' found at line %d, column %d";
constexpr const char* DateFormatExpected =
    "Const DateFormat string expected, but '%s' found at line %d, column %d";
constexpr const char* WhenExpected =
    "When Expression for CASE function expected, but '%s' found at line %d, column %d";
constexpr const char* ElseExpected =
    "'Else Result Expression' for CASE function expected, but '%s' found at line %d, column %d";

// A "(" before a sub-query's SELECT without its ")" after it (EXISTS has a code of its own).
constexpr int32_t MissingParenthesis = 20493;

std::unique_ptr<TOrvExprNodeConst> NewConstant() { return std::make_unique<TOrvExprNodeConst>(); }

// Looks at the first character alone. The lexer delivers operators and plain names under the same
// type tktString, so ColumnReference needs this test to refuse "<=" or "||" as a column name.
bool IsOperatorText(const std::string& text) {
  if (text.empty()) return false;
  switch (text[0]) {
    case '+': case '-': case '*': case '/': case '|': case '=': case '<': case '>': case '!':
      return true;
    default:
      return false;
  }
}

// Gives nullptr for a null node as well as for a node of another class, because a dynamic_cast of
// a null pointer is null. NumericPrimary relies on this when both of its alternatives have failed.
TOrvExprNodeConst* AsConstant(TOrvExprTreeNode* node) {
  return dynamic_cast<TOrvExprNodeConst*>(node);
}

bool IsColumn(const TOrvExprTreeNode* node) {
  return dynamic_cast<const TOrvExprNodeField*>(node) != nullptr;
}

bool IsNumericValue(const TOrvVariant& value) { return value.IsNumericDataType(); }

// The levels of nodes from node down to its deepest leaf.
int32_t TreeHeight(const TOrvExprTreeNode& node) {
  // A leaf has height 1 and "a * b" has height 2. The whole subtree is visited, so AddRunLevel
  // avoids calling this again for the growing left side of a run.
  int32_t height = 0;
  for (int32_t i = 0; i < node.ChildCount(); ++i)
    height = std::max(height, TreeHeight(node.Child(i)));
  return height + 1;
}

}  // namespace

// The open productions of every parser on this thread's stack.
thread_local int32_t OpenProductions = 0;

// Counts one open production for the depth bound.
class TOrvExprParser::TNesting {
public:
  explicit TNesting(TOrvExprParser& parser) : FParser(parser) {
    if (++OpenProductions > MaxNestingDepth) {
      // The destructor does not run for an object whose constructor throws, so the count has to be
      // taken back here. Otherwise each such error would leave the thread's count one too high for
      // later parses.
      --OpenProductions;
      FParser.RaiseTooDeep();
    }
  }
  // Runs on a normal return and while an exception unwinds the stack, so the count is back at its
  // old value however a production ends. Copying is deleted because a copy would count down a
  // second time.
  ~TNesting() { --OpenProductions; }
  TNesting(const TNesting&) = delete;
  TNesting& operator=(const TNesting&) = delete;

private:
  TOrvExprParser& FParser;
};

TOrvExprParser::TOrvExprParser(TOrvLexer& lexer, const TOrvExprParseOptions& options)
    : LLex(lexer), FOptions(options) {
  // Takes the token the lexer stands on, so a parse can begin in the middle of a statement.
  // IsWord, IsOperator and the error messages look at this copy and not at the lexer.
  LLex.GetCurrentToken(Token);
}

// Token steps.

int32_t TOrvExprParser::Mark() const { return LLex.GetCurrentTokenNo(); }

// Takes a position obtained from Mark and refills Token in the same call, so the copy and the
// lexer agree again.
void TOrvExprParser::Reset(int32_t position) { LLex.SetCurrentTokenNo(position, Token); }

void TOrvExprParser::Advance() { LLex.GetNextToken(Token); }

bool TOrvExprParser::TakeNot() {
  if (!IsWord(rwNOT)) return false;
  Advance();
  return true;
}

// The common start of LIKE, BETWEEN and IN: a value, an optional NOT, then the word. On failure
// tokens may already have been taken and negated may be set, so the caller must itself run inside
// Attempt and ignore the flag.
TOrvExprParser::TNode TOrvExprParser::PredicateStart(TReservedWord word, bool& negated) {
  TNode value = PredicateValue();
  if (!value) return nullptr;
  negated = TakeNot();
  if (!IsWord(word)) return nullptr;
  Advance();
  return value;
}

bool TOrvExprParser::IsWord(TReservedWord word) const {
  return Token.TokenType == tktReservedWord && Token.ReservedWord == word;
}

// The type test keeps a quoted text apart from an operator: the literal '+' arrives as
// tktQuotedString and does not match.
bool TOrvExprParser::IsOperator(const char* text) const {
  return Token.TokenType == tktString && Token.Text == text;
}

void TOrvExprParser::RaiseExpected(int32_t code, const char* expected) const {
  throw EOrvException(code, TokenExpected,
                      {std::string(expected), Token.Text, Token.LineNum, Token.ColumnNum});
}

void TOrvExprParser::RaiseArgumentExpected(int32_t code, const char* function) const {
  throw EOrvException(code, "Argument expected for function '%s' at line %d, column %d",
                      {std::string(function), Token.LineNum, Token.ColumnNum});
}

void TOrvExprParser::Expect(TTokenType type, int32_t code, const char* expected) {
  if (!Is(type)) RaiseExpected(code, expected);
  Advance();
}

void TOrvExprParser::ExpectWord(TReservedWord word, int32_t code, const char* expected) {
  if (!IsWord(word)) RaiseExpected(code, expected);
  Advance();
}

// Turns the nullptr of an optional production into an error. It is used once a function's name and
// "(" have been read, where no other alternative could make sense of the text.
TOrvExprParser::TNode TOrvExprParser::Required(TNode node, int32_t code,
                                               const char* function) const {
  if (!node) RaiseArgumentExpected(code, function);
  return node;
}

// Returns the first token behind a run of "(" without moving the parse. For "((SELECT" starting at
// position 3 the walk ends at 5, and positions 3, 4 and 5 are all recorded as leading to 5. Later
// questions from inside the run are then answered by the map, so deep nesting does not walk the
// same parentheses again and again. A run of no parentheses returns the current token.
TToken TOrvExprParser::TokenAfterParentheses() {
  const int32_t start = Mark();
  // Every "(" of a run leads to the same token: the run is walked once per parse.
  TToken token;
  if (const auto known = FAfterParentheses.find(start); known != FAfterParentheses.end()) {
    LLex.SetCurrentTokenNo(known->second, token);
  } else {
    int32_t position = start;
    token = Token;
    while (token.TokenType == tktLeftParenthesis) LLex.SetCurrentTokenNo(++position, token);
    for (int32_t p = start; p <= position; ++p) FAfterParentheses[p] = position;
  }
  // Reading ahead moved the lexer; put it back where the parse stands.
  LLex.SetCurrentTokenNo(start);
  return token;
}

// Also true when the current token is SELECT itself, since a run of no parentheses counts. Nothing
// is consumed, so callers can test this before they choose an alternative.
bool TOrvExprParser::IsSubqueryStart() {
  const TToken token = TokenAfterParentheses();
  return token.TokenType == tktReservedWord && token.ReservedWord == rwSELECT;
}

void TOrvExprParser::RaiseSubquery() {
  // Reads past the parentheses so that the message names SELECT and its place, not the "(" in
  // front of it.
  const TToken token = TokenAfterParentheses();
  throw EOrvException(20462, "'%s' is not allowed in this expression at line %d, column %d",
                      {token.Text, token.LineNum, token.ColumnNum});
}

TOrvExprParser::TNode TOrvExprParser::RowSubquery() {
  if (!IsSubqueryStart()) return nullptr;
  // Accepts any number of fields and rows. Other callers are stricter: IN, ALL and ANY need one
  // field, and PredicateValue needs one field and one row.
  return Subquery(false, false, MissingParenthesis);
}

TOrvExprParser::TNode TOrvExprParser::Subquery(bool mustHaveOneField, bool mustHaveOneRow,
                                               int32_t missingCode) {
  // The sub-query node shares the lexer, which is possible only when the lexer is owned by a
  // shared_ptr. For one that is not, lock gives null and a sub-query is refused with error 20462.
  std::shared_ptr<TOrvLexer> lexer = LLex.weak_from_this().lock();
  if (!lexer) RaiseSubquery();
  // The two flags belong to the key because the same position can be tried under different
  // demands: PredicateValue asks for a single row, ValuePrimary does not. A tree made for one must
  // not be handed out for the other.
  const auto key = std::make_tuple(Mark(), mustHaveOneField, mustHaveOneRow);
  // Each node parses its whole query when it is made: one per place keeps the parse of nested
  // sub-queries linear in their depth.
  if (const auto known = FSubqueries.find(key); known != FSubqueries.end()) {
    Reset(known->second.End);
    return known->second.Tree->Clone();
  }
  // Each "(" is counted here and matched by one ")" after the query, so "((SELECT ...))" is read
  // as a whole. The count also goes into the nesting level handed to the node: level 0 with two
  // parentheses gives 0 + 2 + 1 = 3.
  int32_t parentheses = 0;
  for (; Is(tktLeftParenthesis); Advance()) ++parentheses;
  TNode node = std::make_unique<TOrvExprNodeSubquery>(
      mustHaveOneField, mustHaveOneRow, FOptions.Dataset, std::move(lexer),
      FOptions.QueryNestingLevel + parentheses + 1);
  // Making the node moved the shared lexer past the query while Token still held the old text.
  // Without this refresh the search for ")" would look at a stale token.
  LLex.GetCurrentToken(Token);
  for (; parentheses > 0; --parentheses) {
    if (!Is(tktRightParenthesis)) {
      throw EOrvException(missingCode, "Missing symbol ')' at line %d, column %d",
                          {Token.LineNum, Token.ColumnNum});
    }
    Advance();
  }
  // Recorded only after the closing parentheses, so the stored position lies behind them and a
  // later hit continues at the right token. The clone keeps the record apart from the tree that
  // the caller may change.
  FSubqueries.emplace(key, TOutcome{Mark(), node->Clone()});
  return node;
}

// Runs parse once per production and start position. Later calls jump to the recorded end and
// return a clone, or nullptr for a recorded failure. Without this, the alternatives that begin
// with the same value would parse it anew at each level and the work would multiply with the
// nesting. The outcome may depend only on production, position and the parser's options; anything
// else that affects it needs its own production value.
template <typename Parse>
TOrvExprParser::TNode TOrvExprParser::Remember(TProduction production, Parse&& parse) {
  const int32_t start = Mark();
  const auto key = std::make_pair(production, start);
  if (auto found = FOutcomes.find(key); found != FOutcomes.end()) {
    Reset(found->second.End);
    return found->second.Tree ? found->second.Tree->Clone() : nullptr;
  }
  // Counts real parses only; answers taken from the record leave it unchanged.
  ++FProductionAttempts;
  TNode node = parse();
  // The caller owns the returned tree and may alter it, as BuildComparison does when it truncates
  // a constant, so the record holds its own copy. For a failure the position is wherever the parse
  // stopped; putting it back is left to the Attempt around the call.
  TOutcome outcome{Mark(), node ? node->Clone() : nullptr};
  FOutcomes.emplace(key, std::move(outcome));
  return node;
}

// Runs one alternative from the current position; when it fails the position is put back.
template <typename Parse>
TOrvExprParser::TNode TOrvExprParser::Attempt(Parse&& parse) {
  const int32_t start = Mark();
  TNode node = parse();
  if (!node) Reset(start);
  return node;
}

void TOrvExprParser::RaiseTooDeep() const {
  throw EOrvException(20466, "Expression nesting too deep at line %d, column %d",
                      {Token.LineNum, Token.ColumnNum});
}

// Guards runs that grow a tree to the left in a loop, which TNesting does not see because no
// production is opened deeper. height is 0 before the first step. For 1 * 2 * 3 the left side has
// height 1, the first step gives max(1, 1) + 1 = 2 and the second max(2, 1) + 1 = 3. Carrying the
// height along avoids measuring the left side at each step.
void TOrvExprParser::AddRunLevel(int32_t& height, const TOrvExprTreeNode& left,
                                 const TOrvExprTreeNode& operand) const {
  if (height == 0) height = TreeHeight(left);
  height = std::max(height, TreeHeight(operand)) + 1;
  if (height > MaxTreeHeight) RaiseTooDeep();
}

// Boolean productions.

TOrvExprParser::TNode TOrvExprParser::SearchCondition() {
  TNesting nesting(*this);
  TNode result = BooleanTerm();
  if (!result) return nullptr;
  // OR builds a tree two operands at a time, so "a OR b OR c" is OR(OR(a, b), c) and gains one
  // level per term; the height is therefore checked before each new node.
  int32_t height = 0;
  while (IsWord(rwOR)) {
    Advance();
    TNode term = BooleanTerm();
    // After OR there is no other way to read the text, so a missing term raises here instead of
    // returning nullptr.
    if (!term) RaiseAtToken(30070, BooleanExpected, Token);
    AddRunLevel(height, *result, *term);
    auto node = std::make_unique<TOrvExprNodeBoolean>(doOR, true, false);
    node->AddChild(std::move(result));
    node->AddChild(std::move(term));
    result = std::move(node);
  }
  return result;
}

// Collects the whole run into one node: "a AND b AND c" has three children on one level. That is
// why this loop needs no height check, unlike the one for OR. A single factor is returned as it
// is, without a node around it.
TOrvExprParser::TNode TOrvExprParser::BooleanTerm() {
  TNode factor = BooleanFactor();
  if (!factor || !IsWord(rwAND)) return factor;
  auto node = std::make_unique<TOrvExprNodeBoolean>(doAND, true, false);
  node->AddChild(std::move(factor));
  while (IsWord(rwAND)) {
    Advance();
    TNode next = BooleanFactor();
    if (!next) RaiseAtToken(30069, BooleanExpected, Token);
    node->AddChild(std::move(next));
  }
  return node;
}

// NOT binds to the following test, including its IS part, and is taken once: the token after it
// goes to BooleanTest, not back to this production.
TOrvExprParser::TNode TOrvExprParser::BooleanFactor() {
  if (!IsWord(rwNOT)) return BooleanTest();
  Advance();
  TNode test = BooleanTest();
  if (!test) return nullptr;
  auto node = std::make_unique<TOrvExprNodeBoolean>(doNOT, true, false);
  node->AddChild(std::move(test));
  return node;
}

// IS NULL does not arrive here with its IS unread, because NullPredicate has already taken it
// inside Predicate. For "NULL IS UNKNOWN" that predicate gives up at UNKNOWN, BooleanPrimary
// returns the bare NULL, and the IS is read here into a doISNULL node.
TOrvExprParser::TNode TOrvExprParser::BooleanTest() {
  TNode primary = BooleanPrimary();
  if (!primary || !IsWord(rwIS)) return primary;
  Advance();
  const bool negated = TakeNot();
  TOrvDataOperator op;
  if (IsWord(rwTRUE)) op = negated ? doNOT : doUNDEFINED;
  else if (IsWord(rwFALSE)) op = negated ? doUNDEFINED : doNOT;
  else if (IsWord(rwUNKNOWN)) op = negated ? doISNOTNULL : doISNULL;
  else RaiseExpected(30067, "TRUE, FALSE or UNKNOWN");
  Advance();
  if (op == doUNDEFINED) return primary;
  auto node = std::make_unique<TOrvExprNodeBoolean>(op, true, false);
  node->AddChild(std::move(primary));
  return node;
}

// Predicate has to come before the parenthesised condition, because "(" may also open a value. In
// "(1 + 2) = 3" the second alternative would accept "(1 + 2)" as a condition and leave "= 3"
// unread. The last alternative lets a bare value stand as a condition, as in CASE WHEN NULL THEN 1
// END.
TOrvExprParser::TNode TOrvExprParser::BooleanPrimary() {
  if (TNode node = Attempt([&] { return Predicate(); })) return node;
  if (TNode node = Attempt([&]() -> TNode {
        if (!Is(tktLeftParenthesis)) return nullptr;
        Advance();
        TNode condition = SearchCondition();
        if (!condition || !Is(tktRightParenthesis)) return nullptr;
        Advance();
        return condition;
      }))
    return node;
  return Attempt([&] { return PredicateValue(); });
}

// Most of these alternatives begin by reading the same value. Remember makes the repeats cheap:
// after the first attempt PredicateValue returns a clone of its recorded outcome and only the word
// behind it is tested anew.
TOrvExprParser::TNode TOrvExprParser::Predicate() {
  if (TNode node = Attempt([&] { return TruthLiteral(); })) return node;
  if (TNode node = Attempt([&] { return QuantifiedComparison(); })) return node;
  if (TNode node = Attempt([&] { return Comparison(); })) return node;
  if (TNode node = Attempt([&] { return LikePredicate(); })) return node;
  if (TNode node = Attempt([&] { return NullPredicate(); })) return node;
  if (TNode node = Attempt([&] { return BetweenPredicate(); })) return node;
  if (TNode node = Attempt([&] { return InPredicate(); })) return node;
  return Attempt([&] { return ExistsPredicate(); });
}

TOrvExprParser::TNode TOrvExprParser::TruthLiteral() {
  if (IsWord(rwTRUE) || IsWord(rwFALSE)) {
    auto node = NewConstant();
    node->Value.Clear(bftLogical);
    node->Value.SetAsBoolean(IsWord(rwTRUE));
    Advance();
    return node;
  }
  // A parameter counts as a truth value by its type, not by its content, so one holding a number
  // is left to other productions.
  if (Is(tktParameter) && Token.ParamValue && Token.ParamValue->GetDataType() == bftLogical) {
    auto node = NewConstant();
    node->Value.Assign(*Token.ParamValue, true);
    Advance();
    return node;
  }
  return nullptr;
}

TOrvDataOperator TOrvExprParser::ComparisonOperator() const {
  if (Token.TokenType != tktString) return doUNDEFINED;
  if (Token.Text == "=") return doEQ;
  if (Token.Text == "<>") return doNE;
  if (Token.Text == "<") return doLT;
  if (Token.Text == ">") return doGT;
  if (Token.Text == "<=") return doLE;
  if (Token.Text == ">=") return doGE;
  return doUNDEFINED;
}

// Reads "value op ALL (SELECT ...)" and the same with ANY or SOME, which mean the same here. The
// sub-query must return one field but may return many rows. If anything but a sub-query follows
// the quantifier the alternative fails quietly and the next one is tried.
TOrvExprParser::TNode TOrvExprParser::QuantifiedComparison() {
  TNode value = PredicateValue();
  if (!value || ComparisonOperator() == doUNDEFINED) return nullptr;
  const TOrvDataOperator op = ComparisonOperator();
  Advance();
  if (!IsWord(rwALL) && !IsWord(rwANY) && !IsWord(rwSOME)) return nullptr;
  const TOrvQuantifier quantifier = IsWord(rwALL) ? qALL : qANY;
  Advance();
  if (!IsSubqueryStart()) return nullptr;
  TNode subquery = Subquery(true, false, MissingParenthesis);
  auto node = std::make_unique<TOrvExprNodeComparison>(op, std::move(value), std::move(subquery),
                                                       FOptions.ThreeValueLogic,
                                                       FOptions.CaseInsensitive,
                                                       FOptions.PartialKey);
  node->FQuantifier = quantifier;
  return node;
}

TOrvExprParser::TNode TOrvExprParser::Comparison() {
  TNode left = PredicateValue();
  const TOrvDataOperator op = ComparisonOperator();
  if (!left || op == doUNDEFINED) return nullptr;
  Advance();
  TNode right = PredicateValue();
  if (!right) return nullptr;
  return BuildComparison(op, std::move(left), std::move(right));
}

// Chooses the node for "left op right". It may become a NULL test instead of a comparison, and
// otherwise the operands decide between prefix comparison, two-valued and three-valued logic.
TOrvExprParser::TNode TOrvExprParser::BuildComparison(TOrvDataOperator op, TNode left,
                                                      TNode right) {
  // Filters: a text constant ending in "*" compares as a prefix.
  bool partialKey = false;
  if (FOptions.PartialKey) {
    // Both sides are checked, so the constant may stand on either. A NULL constant is passed over
    // before its text is read. Truncating changes the node in place, which is harmless to the
    // records because Remember gave out a clone.
    for (TOrvExprTreeNode* operand : {left.get(), right.get()}) {
      TOrvExprNodeConst* constant = AsConstant(operand);
      if (!constant || constant->Value.GetIsNull() || !constant->Value.IsStringDataType())
        continue;
      const std::u16string text = constant->Value.GetAsWideString();
      if (!text.empty() && text.back() == u'*') {
        constant->TruncateForPartialCompare();
        partialKey = true;
      }
    }
  }
  // A column compared with a typed NULL (a NULL text or date parameter) tests for NULL.
  const auto typedNull = [](TOrvExprTreeNode* node) {
    const TOrvExprNodeConst* constant = AsConstant(node);
    if (!constant || !constant->Value.GetIsNull()) return false;
    const TOrvBaseFieldType type = constant->Value.GetDataType();
    return IsStringBaseType(type) || IsDateTimeBaseType(type);
  };
  // The literal NULL does not count as typed, since NullLiteral makes it an integer; "col = NULL"
  // therefore stays a comparison. A NULL text parameter p keeps its type, so "col = p" becomes col
  // IS NULL and "col <> p" becomes col IS NOT NULL. The other four operators have no such reading.
  if (op == doEQ || op == doNE) {
    TNode* column = nullptr;
    if (IsColumn(left.get()) && typedNull(right.get())) column = &left;
    else if (IsColumn(right.get()) && typedNull(left.get())) column = &right;
    if (column) {
      auto node = std::make_unique<TOrvExprNodeBoolean>(op == doEQ ? doISNULL : doISNOTNULL,
                                                        true, false);
      node->AddChild(std::move(*column));
      return node;
    }
  }
  // Two-valued where a column meets a text, date or NULL constant, and where a text meets a
  // value that is NULL while parsing (any operand that is no constant): there a NULL column ranks
  // below every value, so it passes "<", "<=" and "<>" and fails ">", ">=" and "=".
  const auto columnAndConstant = [](TOrvExprTreeNode* a, TOrvExprTreeNode* b) {
    const TOrvExprNodeConst* constant = AsConstant(b);
    if (!IsColumn(a) || !constant) return false;
    const TOrvBaseFieldType type = constant->Value.GetDataType();
    return IsStringBaseType(type) || IsDateTimeBaseType(type) || constant->Value.GetIsNull();
  };
  const auto textAndNull = [](TOrvExprTreeNode* a, TOrvExprTreeNode* b) {
    return IsStringBaseType(a->Value.GetDataType()) && b->Value.GetIsNull();
  };
  // Has to be worked out before the operands are moved into the new node below. Each rule is tried
  // both ways round, so exchanging the sides of the text does not change the logic used.
  const bool twoValued = columnAndConstant(left.get(), right.get()) ||
                         columnAndConstant(right.get(), left.get()) ||
                         textAndNull(left.get(), right.get()) ||
                         textAndNull(right.get(), left.get());
  return std::make_unique<TOrvExprNodeComparison>(op, std::move(left), std::move(right),
                                                  !twoValued, FOptions.CaseInsensitive,
                                                  partialKey);
}

// Produces one of two nodes: a prefix comparison when the pattern constant allows it, or a general
// LIKE node that matches the pattern with its wildcards and optional escape.
TOrvExprParser::TNode TOrvExprParser::LikePredicate() {
  bool negated = false;
  TNode value = PredicateStart(rwLIKE, negated);
  if (!value) return nullptr;
  TNode pattern = PredicateValue();
  if (!pattern) return nullptr;
  std::string escape;
  bool hasEscape = false;
  if (IsWord(rwESCAPE)) {
    Advance();
    hasEscape = true;
    escape = Is(tktParameter) && Token.ParamValue
                 ? WideToUtf8(Token.ParamValue->GetAsWideString())
                 : Token.Text;
    // Measured in UTF-16 units: '!' passes, while an empty text, two characters, or one character
    // that needs a surrogate pair raise 20294.
    if (Utf8ToWide(escape).size() != 1)
      throw EOrvException(20294,
                          "Invalid escape character length (should be a single character) at "
                          "line %d, column %d",
                          {Token.LineNum, Token.ColumnNum});
    Advance();
  }
  TOrvExprNodeConst* constant = AsConstant(pattern.get());
  // A pattern with an ESCAPE is kept out of this shortcut, because in 'a!%' ESCAPE '!' the final
  // "%" is an ordinary character and not a wildcard.
  if (!hasEscape && constant && constant->IsLikePatternEqualToPartialComparePattern()) {
    // A pattern "abc%" selects the rows whose text starts with abc: a prefix comparison.
    constant->TruncateForPartialCompare();
    // The comparison is two-valued, so a NULL text ranks below the prefix: it fails LIKE 'a%' and
    // passes NOT LIKE 'a%'.
    return std::make_unique<TOrvExprNodeComparison>(negated ? doNE : doEQ, std::move(value),
                                                    std::move(pattern), false,
                                                    FOptions.CaseInsensitive, true);
  }
  auto node = std::make_unique<TOrvExprNodeBoolean>(negated ? doNOTLIKE : doLIKE,
                                                    FOptions.CaseInsensitive, false, escape);
  node->AddChild(std::move(value));
  node->AddChild(std::move(pattern));
  return node;
}

TOrvExprParser::TNode TOrvExprParser::NullPredicate() {
  TNode value = PredicateValue();
  if (!value || !IsWord(rwIS)) return nullptr;
  Advance();
  const bool negated = TakeNot();
  if (!IsWord(rwNULL)) return nullptr;
  Advance();
  auto node = std::make_unique<TOrvExprNodeBoolean>(negated ? doISNOTNULL : doISNULL, true, false);
  node->AddChild(std::move(value));
  return node;
}

// Children are the value, the low limit and the high limit, in that order. The limits are read
// with PredicateValue, which stops at AND; a boolean production would swallow the AND between them
// as a connective.
TOrvExprParser::TNode TOrvExprParser::BetweenPredicate() {
  bool negated = false;
  TNode value = PredicateStart(rwBETWEEN, negated);
  if (!value) return nullptr;
  TNode low = PredicateValue();
  if (!low || !IsWord(rwAND)) return nullptr;
  Advance();
  TNode high = PredicateValue();
  if (!high) return nullptr;
  auto node =
      std::make_unique<TOrvExprNodeBoolean>(negated ? doNOTBETWEEN : doBETWEEN, true, false);
  node->AddChild(std::move(value));
  node->AddChild(std::move(low));
  node->AddChild(std::move(high));
  return node;
}

TOrvExprParser::TNode TOrvExprParser::InPredicate() {
  bool negated = false;
  TNode value = PredicateStart(rwIN, negated);
  if (!value) return nullptr;
  // The second argument asks for a comparison that ignores case, the place where LIKE passes the
  // parser's option. So 'a' IN ('A') holds whatever that option says.
  auto node = std::make_unique<TOrvExprNodeBoolean>(negated ? doNOTIN : doIN, true, false);
  node->AddChild(std::move(value));
  // The sub-query test comes before the list, since both begin with "(". The node then has two
  // children, the value and the sub-query; for a list it has the value and one child per element.
  if (IsSubqueryStart()) {
    node->AddChild(Subquery(true, false, MissingParenthesis));
    return node;
  }
  if (!Is(tktLeftParenthesis)) return nullptr;
  Advance();
  // Commas between the elements may be left out; one before ")" may not.
  while (true) {
    TNode element = PredicateValue();
    // Covers both an empty list "()" and a comma right before ")": no value can be read there, so
    // the whole predicate fails.
    if (!element) return nullptr;
    node->AddChild(std::move(element));
    if (Is(tktRightParenthesis)) break;
    if (Is(tktComma)) Advance();
  }
  Advance();
  return node;
}

// The sub-query may have any number of fields and rows. A missing ")" is reported under 30492
// instead of the code the other predicates share.
TOrvExprParser::TNode TOrvExprParser::ExistsPredicate() {
  if (!IsWord(rwEXISTS)) return nullptr;
  Advance();
  if (!IsSubqueryStart()) return nullptr;
  auto node = std::make_unique<TOrvExprNodeBoolean>(doEXISTS, true, false);
  node->AddChild(Subquery(false, false, 30492));
  return node;
}

TOrvExprParser::TNode TOrvExprParser::PredicateValue() {
  // The sub-query is tested first so that it is made with the single-row demand; ValueExpression
  // would also accept one, through ValuePrimary, but without that demand. NullLiteral precedes the
  // general production so that a NULL parameter keeps its own type.
  return Remember(TProduction::PredicateValue, [&]() -> TNode {
    if (IsSubqueryStart()) return Subquery(true, true, MissingParenthesis);
    if (TNode node = Attempt([&] { return NullLiteral(); })) return node;
    return Attempt([&] { return ValueExpression(); });
  });
}

// Value productions.

TOrvExprParser::TNode TOrvExprParser::ValueExpression() {
  return Remember(TProduction::ValueExpression, [&]() -> TNode {
    // The order of the alternatives decides how a text is read. The numeric one gives up on a text
    // literal or a following "||", and the date and string ones take over: 'a' || 'b' fails as a
    // number, fails as date arithmetic, and is then read as a concatenation. A column fits the
    // numeric reading whatever its type.
    TNesting nesting(*this);
    if (TNode node = Attempt([&] { return NumericValueExpression(); })) return node;
    if (TNode node = Attempt([&] { return DateTimeArithmetic(); })) return node;
    if (TNode node = Attempt([&] { return DateTimePrimary(); })) return node;
    if (TNode node = Attempt([&] { return StringValueExpression(); })) return node;
    if (TNode node = Attempt([&] { return TruthLiteral(); })) return node;
    if (TNode node = Attempt([&] { return NullLiteral(); })) return node;
    return Attempt([&] { return MimeToBin(); });
  });
}

TOrvExprParser::TNode TOrvExprParser::NumericValueExpression() {
  return Remember(TProduction::NumericValueExpression, [&]() -> TNode {
    TNesting nesting(*this);
    TNode first = NumericTerm();
    if (!first) return nullptr;
    std::unique_ptr<TOrvExprNodeArithmetic> sum;
    // The sign in front of a later term belongs to that term: a - b adds the negation of b.
    while (IsOperator("+") || IsOperator("-")) {
      // The sign is not skipped first, because NumericFactor takes it. So 5 - 2 - 1 becomes ADD(5,
      // SUB(2), SUB(1)), that is 5 + (-2) + (-1) = 2. Further terms are added to the same node, so
      // a long sum gains no depth and needs no height check.
      TNode term = NumericTerm();
      if (!term) return nullptr;
      if (!sum) {
        sum = std::make_unique<TOrvExprNodeArithmetic>(doADD);
        sum->AddChild(std::move(first));
      }
      sum->AddChild(std::move(term));
    }
    // A concatenation is read by the string production.
    if (IsOperator("||")) return nullptr;
    if (sum) return sum;
    return first;
  });
}

// Products group from the left: 8 / 4 / 2 becomes DIV(DIV(8, 4), 2) = 1, where the other grouping
// would give 4. Each factor adds a level, so AddRunLevel checks the height before the node is
// built.
TOrvExprParser::TNode TOrvExprParser::NumericTerm() {
  TNode result = NumericFactor();
  if (!result) return nullptr;
  int32_t height = 0;
  while (IsOperator("*") || IsOperator("/")) {
    const TOrvDataOperator op = IsOperator("*") ? doMUL : doDIV;
    Advance();
    TNode factor = NumericFactor();
    if (!factor) return nullptr;
    AddRunLevel(height, *result, *factor);
    auto node = std::make_unique<TOrvExprNodeArithmetic>(op);
    node->AddChild(std::move(result));
    node->AddChild(std::move(factor));
    result = std::move(node);
  }
  return result;
}

// A minus becomes a doSUB node with a single child, the form in which the arithmetic node negates.
// A plus leaves no trace in the tree.
TOrvExprParser::TNode TOrvExprParser::NumericFactor() {
  bool negated = false;
  if (IsOperator("+") || IsOperator("-")) {
    negated = IsOperator("-");
    Advance();
  }
  TNode primary = NumericPrimary();
  if (!primary || !negated) return primary;
  auto node = std::make_unique<TOrvExprNodeArithmetic>(doSUB);
  node->AddChild(std::move(primary));
  return node;
}

// ValuePrimary reads literals of any kind, so the check comes afterwards and turns a text or date
// constant into a failure. The literal NULL passes because NullLiteral makes it an integer, which
// lets NULL + 1 be read as arithmetic.
TOrvExprParser::TNode TOrvExprParser::NumericPrimary() {
  TNode node = Attempt([&] { return ValuePrimary(TContext::Numeric); });
  if (!node) node = Attempt([&] { return NumericFunction(); });
  // Text and date literals are read by the other productions.
  if (const TOrvExprNodeConst* constant = AsConstant(node.get());
      constant && !IsNumericValue(constant->Value))
    return nullptr;
  return node;
}

TOrvExprParser::TNode TOrvExprParser::ValuePrimary(TContext context) {
  // The context decides which parameters Literal accepts, so the same token can succeed in one
  // context and fail in another. Each context therefore has its own production value in the
  // record.
  const TProduction production = context == TContext::Numeric ? TProduction::ValuePrimaryNumeric
                                 : context == TContext::String ? TProduction::ValuePrimaryString
                                                               : TProduction::ValuePrimaryAny;
  return Remember(production, [&, context]() -> TNode {
    if (TNode node = Attempt([&] { return Literal(context); })) return node;
    if (TNode node = Attempt([&] { return ColumnReference(); })) return node;
    if (TNode node = Attempt([&] { return Aggregate(); })) return node;
    if (IsSubqueryStart()) return Subquery(true, false, MissingParenthesis);
    if (TNode node = Attempt([&] { return CaseExpression(); })) return node;
    if (TNode node = Attempt([&] { return Coalesce(); })) return node;
    if (TNode node = Attempt([&]() -> TNode {
          if (!Is(tktLeftParenthesis)) return nullptr;
          Advance();
          TNode inner = ValueExpression();
          if (!inner || !Is(tktRightParenthesis)) return nullptr;
          Advance();
          return inner;
        }))
      return node;
    return Attempt([&] { return Cast(); });
  });
}

// Reads one literal or parameter into a constant. The context restricts parameters only: a number
// is accepted in a string context too, which is why LENGTH(12345) can be parsed.
TOrvExprParser::TNode TOrvExprParser::Literal(TContext context) {
  auto node = NewConstant();
  TOrvVariant& value = node->Value;
  switch (Token.TokenType) {
    case tktInt: {
      // The number is parsed in 64 bits first and then narrowed when it lies strictly between the
      // two bounds. So 2147483646 becomes a 32-bit integer while 2147483647 stays 64-bit, and sums
      // with it are computed in the wider type.
      value.Clear(bftSignedInt64);
      value.SetAsAnsiString(AnsiString(Token.Text));
      const int64_t number = value.GetAsInt64();
      if (number > -2147483647 && number < 2147483647) value.Cast(bftSignedInt32);
      break;
    }
    case tktFloat:
      value.Clear(bftDouble);
      value.SetAsAnsiString(AnsiString(Token.Text));
      break;
    case tktQuotedString:
      value.Clear(bftWideVarchar);
      value.SetAsWideString(Utf8ToWide(Token.Text));
      value.TryToReduceWideStringToAnsiString();
      break;
    case tktParameter: {
      if (!Token.ParamValue) return nullptr;
      const TOrvBaseFieldType type = Token.ParamValue->GetDataType();
      // Numeric contexts take numeric parameters, string contexts take texts and BLOBs, and the
      // open context takes whatever comes. A date parameter refused in the first two is picked up
      // by DateTimePrimary.
      const bool accepted =
          context == TContext::Any ||
          (context == TContext::Numeric ? IsNumericBaseType(type)
                                        : IsStringBaseType(type) || IsBLOBBaseType(type));
      if (!accepted) return nullptr;
      value.Assign(*Token.ParamValue, true);
      break;
    }
    case tktReservedWord:
      // These three productions take their own token, so their result is returned directly;
      // falling through to the Advance below would skip one token too many.
      if (IsWord(rwTRUE) || IsWord(rwFALSE)) return TruthLiteral();
      if (IsWord(rwNULL)) return NullLiteral();
      if (IsWord(rwDATE) || IsWord(rwTIME) || IsWord(rwTIMESTAMP)) return DateLiteral();
      return nullptr;
    default:
      return nullptr;
  }
  Advance();
  return node;
}

// Called only when the current word is DATE, TIME or TIMESTAMP. It either returns a constant or
// raises, so these words commit the parse: a missing quoted text and an unreadable one have
// separate codes for each of the three.
TOrvExprParser::TNode TOrvExprParser::DateLiteral() {
  const TReservedWord word = Token.ReservedWord;
  Advance();
  const char* expectedText = word == rwTIME ? "HH:MM:SS" : "YYYY-MM-DD";
  if (!Is(tktQuotedString)) {
    const char* message =
        word == rwDATE
            ? "Date string expected \"YYYY-MM-DD\", but found \"%s\" at line %d, column %d"
            : "Time string expected \"HH:MM:SS\", but found \"%s\" at line %d, column %d";
    throw EOrvException(word == rwDATE ? 20283 : word == rwTIME ? 20285 : 20287, message,
                        {Token.Text, Token.LineNum, Token.ColumnNum});
  }
  const int32_t badCode = word == rwDATE ? 20284 : word == rwTIME ? 20286 : 20288;
  const std::u16string text = Utf8ToWide(Token.Text);
  TDateTime parsed = 0;
  bool ok = false;
  try {
    ok = word == rwDATE ? TryParseDate(text, parsed)
         : word == rwTIME ? TryParseTime(text, parsed) : TryParseDateTime(text, parsed);
  } catch (const EConvertError&) {
    ok = false;  // the parts fit the pattern but name no date or time
  }
  if (!ok) RaiseExpected(badCode, expectedText);
  auto node = NewConstant();
  if (word == rwDATE) {
    node->Value.Clear(bftDate);
    node->Value.SetAsTDate(parsed);
  } else if (word == rwTIME) {
    node->Value.Clear(bftTime);
    node->Value.SetAsTTime(parsed);
  } else {
    node->Value.Clear(bftDateTime);
    node->Value.SetAsTDateTime(parsed);
  }
  Advance();
  return node;
}

TOrvExprParser::TNode TOrvExprParser::NullLiteral() {
  auto node = NewConstant();
  if (IsWord(rwNULL)) {
    // The literal NULL has no type of its own and is given the integer type; so is a NULL
    // parameter whose type is unknown. Another NULL parameter keeps its type, which
    // BuildComparison later uses to recognise a typed NULL.
    node->Value.Clear(bftSignedInt32);
  } else if (Is(tktParameter) && Token.ParamValue && Token.ParamValue->GetIsNull()) {
    const TOrvBaseFieldType type = Token.ParamValue->GetDataType();
    node->Value.Clear(type == bftUnknown ? bftSignedInt32 : type);
  } else {
    return nullptr;
  }
  Advance();
  return node;
}

// Reads "field" or "table.field". Since any plain word could be a name, this is where names that
// belong to nothing else end up, and the tests for operators and for a following "(" keep it from
// taking too much.
TOrvExprParser::TNode TOrvExprParser::ColumnReference() {
  if (!Is(tktString) && !Is(tktBracketedString)) return nullptr;
  if (Is(tktString) && IsOperatorText(Token.Text)) return nullptr;
  std::string tableName;
  std::string fieldName = Token.Text;
  Advance();
  if (Is(tktDot)) {
    Advance();
    // Behind the dot a reserved word is allowed, because nothing but a field name can stand there:
    // "t.date" is a column, while "date" alone starts a literal.
    if (!Is(tktString) && !Is(tktBracketedString) && !Is(tktReservedWord)) return nullptr;
    tableName = std::move(fieldName);
    fieldName = Token.Text;
    Advance();
  }
  // A name followed by "(" calls a function the grammar does not know.
  if (Is(tktLeftParenthesis)) return nullptr;
  auto node = std::make_unique<TOrvExprNodeField>(std::move(fieldName), std::move(tableName));
  // Without field definitions in the options the node is left with its names only.
  if (FOptions.FieldDefs) node->AssignFieldDefs(*FOptions.FieldDefs, nullptr);
  return node;
}

TOrvExprParser::TNode TOrvExprParser::Aggregate() {
  TOrvDataOperator op;
  const char* name;
  if (IsWord(rwCOUNT)) op = doCOUNT, name = "COUNT";
  else if (IsWord(rwSUM)) op = doSUM, name = "SUM";
  else if (IsWord(rwAVG)) op = doAVG, name = "AVG";
  else if (IsWord(rwMIN)) op = doMIN, name = "MIN";
  else if (IsWord(rwMAX)) op = doMAX, name = "MAX";
  else return nullptr;
  // Past the function's name the parse is committed: a missing parenthesis or argument raises, and
  // no other alternative is tried.
  Advance();
  bool distinct = false;
  if (IsWord(rwDISTINCT)) {
    distinct = true;
    Advance();
  }
  Expect(tktLeftParenthesis, 30074, "(");
  // "*" has to be handled before the general argument, as it is an operator token that
  // ValueExpression cannot read. COUNT(*) becomes an operator of its own without an operand, since
  // it counts rows and not values.
  if (op == doCOUNT && !distinct && IsOperator("*")) {
    Advance();
    Expect(tktRightParenthesis, 30073, ")");
    return std::make_unique<TOrvExprNodeAggregated>(doCOUNTALL);
  }
  TNode argument = Required(ValueExpression(), 30102, name);
  Expect(tktRightParenthesis, 30075, ")");
  return std::make_unique<TOrvExprNodeAggregated>(op, distinct, std::move(argument));
}

TOrvExprParser::TNode TOrvExprParser::CaseExpression() {
  if (!IsWord(rwCASE)) return nullptr;
  // CASE can contain further CASE expressions in any of its parts, so it counts towards the depth
  // bound.
  TNesting nesting(*this);
  Advance();
  // A WHEN right behind CASE means the searched form, whose WHEN parts are full conditions.
  // Otherwise an input value follows, and the WHEN parts are values to compare with it.
  if (IsWord(rwWHEN)) {
    auto node = TOrvExprNodeCase::CreateSearchedCase();
    while (IsWord(rwWHEN)) {
      Advance();
      TNode condition = SearchCondition();
      if (!condition)
        RaiseAtToken(30474,
                     "Search Condition for CASE function expected, but '%s' found at line %d, "
                     "column %d",
                     Token);
      // Conditions and results must be added in turn, one result after each condition, so that
      // they pair up. ELSE is set last and may be absent.
      node->AddWhenExpression(std::move(condition));
      ExpectWord(rwTHEN, 30475, "THEN");
      TNode result = ValueExpression();
      if (!result) RaiseAtToken(30476, WhenExpected, Token);
      node->AddResultExpression(std::move(result));
    }
    if (IsWord(rwELSE)) {
      Advance();
      TNode result = ValueExpression();
      if (!result) RaiseAtToken(30477, ElseExpected, Token);
      node->SetElseResultExpression(std::move(result));
    }
    ExpectWord(rwEND, 30478, "END");
    return node;
  }
  TNode input = ValueExpression();
  if (!input)
    RaiseAtToken(30467,
                 "Input expression for CASE function expected, but '%s' found at line %d, "
                 "column %d",
                 Token);
  auto node = TOrvExprNodeCase::CreateSimpleCase(std::move(input));
  // The searched loop is entered with a WHEN at hand, but here one still has to be demanded: "CASE
  // x END" raises 30468.
  if (!IsWord(rwWHEN)) RaiseExpected(30468, "WHEN");
  while (IsWord(rwWHEN)) {
    Advance();
    TNode when = ValueExpression();
    if (!when) RaiseAtToken(30469, WhenExpected, Token);
    node->AddWhenExpression(std::move(when));
    ExpectWord(rwTHEN, 30470, "THEN");
    TNode result = ValueExpression();
    if (!result) RaiseAtToken(30469, WhenExpected, Token);
    node->AddResultExpression(std::move(result));
  }
  if (IsWord(rwELSE)) {
    Advance();
    TNode result = ValueExpression();
    if (!result) RaiseAtToken(30471, ElseExpected, Token);
    node->SetElseResultExpression(std::move(result));
  }
  ExpectWord(rwEND, 30472, "END");
  return node;
}

TOrvExprParser::TNode TOrvExprParser::Coalesce() {
  if (!IsWord(rwCOALESCE)) return nullptr;
  Advance();
  Expect(tktLeftParenthesis, 20275, "(");
  std::vector<TNode> operands;
  // Reads one operand or raises. It is called once before the loop, so "COALESCE()" raises 20276
  // instead of building a node without operands. Commas between operands may be left out, but one
  // before ")" leads to another call and the same error.
  const auto next = [&] {
    TNode operand = ValueExpression();
    if (!operand)
      throw EOrvException(20276, "COALESCE arguments are missing at line %d, column %d",
                          {Token.LineNum, Token.ColumnNum});
    operands.push_back(std::move(operand));
  };
  next();
  while (!Is(tktRightParenthesis)) {
    if (Is(tktComma)) Advance();
    next();
  }
  Advance();
  return TOrvExprNodeCase::CreateCoalesce(std::move(operands));
}

// Reads CAST(value AS type) with an optional size in parentheses; a comma may stand for AS. The
// size becomes a child expression of the cast node, or a null pointer when none is given.
TOrvExprParser::TNode TOrvExprParser::Cast() {
  if (!IsWord(rwCAST)) return nullptr;
  Advance();
  Expect(tktLeftParenthesis, 30076, "(");
  TNode value;
  if (IsWord(rwNULL)) {
    value = NewConstant();
    static_cast<TOrvExprNodeConst&>(*value).Value.Clear(bftSignedInt32);
    Advance();
    Advance();  // the separator after NULL, taken unread
  } else {
    value = ValueExpression();
    if (!value) return nullptr;
    if (IsWord(rwAS) || Is(tktComma)) Advance();
  }
  // The type is recognised by the token's text, whatever the token's type, and has to be one that
  // values can be converted to.
  const TOrvAdvancedFieldType type = SQLTypeNameToAdvancedFieldType(Token.Text);
  if (type == aftUnknown || !IsConvertibleAdvancedType(type))
    throw EOrvException(30077, "Cannot convert an expression to specified type: '%s'",
                        {AdvancedFieldTypeName(type)});
  Advance();
  TNode size;
  if (Is(tktLeftParenthesis)) {
    Advance();
    // The size may be any numeric expression and its sign is not checked here. VARCHAR(-1)
    // therefore parses, and error 20465 comes from the node when it is used.
    size = NumericValueExpression();
    if (!size) return nullptr;
    Expect(tktRightParenthesis, 30465, ")");
  }
  Expect(tktRightParenthesis, 30076, ")");
  return std::make_unique<TOrvExprNodeCast>(std::move(value), type, std::move(size));
}

// Picks the function by its word. An unknown word ends in MathFunction, which returns nullptr
// without taking a token, so the caller can go on to other alternatives.
TOrvExprParser::TNode TOrvExprParser::NumericFunction() {
  if (IsWord(rwPOSITION) || IsWord(rwPOS)) return Position();
  if (IsWord(rwEXTRACT)) return Extract();
  if (IsWord(rwLENGTH)) {
    TNesting nesting(*this);
    Advance();
    Expect(tktLeftParenthesis, 30083, "(");
    auto node = std::make_unique<TOrvExprNodeStringFunction>(doLENGTH);
    // The argument is read by the string production, which also accepts numbers and dates, because
    // the node works on the text of its operand.
    node->AddChild(Required(StringValueExpression(), 30085, "LENGTH"));
    Expect(tktRightParenthesis, 30084, ")");
    return node;
  }
  if (IsWord(rwLASTAUTOINC)) return LastAutoinc();
  if (IsWord(rwROWNUM)) {
    Advance();
    return std::make_unique<TOrvExprNodeSystem>(doROWNUM);
  }
  if (IsWord(rwPOWER)) return Power();
  if (IsWord(rwROUND)) return Round();
  return MathFunction();
}

// All the functions in the table take one numeric argument and share their error codes, so the
// name is looked up for the message. A further function of this shape needs only a row here; POWER
// and ROUND have productions of their own because they take more arguments.
TOrvExprParser::TNode TOrvExprParser::MathFunction() {
  static constexpr std::pair<TReservedWord, TOrvDataOperator> Functions[] = {
      {rwABS, doABS},   {rwACOS, doACOS}, {rwASIN, doASIN},   {rwATAN, doATAN},
      {rwCEIL, doCEIL}, {rwCOS, doCOS},   {rwEXP, doEXP},     {rwFLOOR, doFLOOR},
      {rwLOG, doLOG},   {rwRAND, doRAND}, {rwSIGN, doSIGN},   {rwSIN, doSIN},
      {rwSQR, doSQR},   {rwSQRT, doSQRT}};
  for (const auto& [word, op] : Functions) {
    if (!IsWord(word)) continue;
    TNesting nesting(*this);
    const std::string name = MathFunctionName(op);
    Advance();
    Expect(tktLeftParenthesis, 20261, "(");
    auto node = std::make_unique<TOrvExprNodeArithmetic>(op);
    node->AddChild(Required(NumericValueExpression(), 20262, name.c_str()));
    Expect(tktRightParenthesis, 20263, ")");
    return node;
  }
  return nullptr;
}

TOrvExprParser::TNode TOrvExprParser::Power() {
  TNesting nesting(*this);
  Advance();
  Expect(tktLeftParenthesis, 20264, "(");
  auto node = std::make_unique<TOrvExprNodeArithmetic>(doPOWER);
  node->AddChild(Required(NumericValueExpression(), 20265, "POWER"));
  if (!Is(tktComma))
    throw EOrvException(20267, "comma (\",\") expected but not found at line %d, column %d",
                        {Token.LineNum, Token.ColumnNum});
  Advance();
  node->AddChild(Required(NumericValueExpression(), 20268, "POWER"));
  Expect(tktRightParenthesis, 20266, ")");
  return node;
}

// Takes one to three arguments: the value, the number of places and the rounding mode. The node
// can tell the forms apart by its number of children, so a mode cannot be given without the
// places.
TOrvExprParser::TNode TOrvExprParser::Round() {
  TNesting nesting(*this);
  Advance();
  Expect(tktLeftParenthesis, 30502, "(");
  auto node = std::make_unique<TOrvExprNodeArithmetic>(doROUND);
  node->AddChild(Required(NumericValueExpression(), 30503, "ROUND"));
  if (Is(tktComma)) {
    Advance();
    node->AddChild(Required(NumericValueExpression(), 30504, "ROUND"));
    if (Is(tktComma)) {
      Advance();
      if (!Is(tktReservedWord)) RaiseArgumentExpected(30505, "ROUND");
      // The test needs the rounding words to stand together in the enumeration, from rwHALFEVEN to
      // rwRNDUP. A word inserted between them that is no rounding mode would be accepted here.
      if (Token.ReservedWord < rwHALFEVEN || Token.ReservedWord > rwRNDUP)
        RaiseAtToken(20463, "Rounding mode expected, but '%s' found at line %d, column %d",
                     Token);
      auto mode = NewConstant();
      mode->Value.Clear(bftSignedInt32);
      // The mode is stored as the number of its reserved word, in an integer constant that becomes
      // the third child. Whoever evaluates the node has to read it as that enumeration.
      mode->Value.SetAsInteger(Token.ReservedWord);
      node->AddChild(std::move(mode));
      Advance();
    }
  }
  Expect(tktRightParenthesis, 30506, ")");
  return node;
}

// POS('b', 'abc') and POS('b' IN 'abc') give the same node: the text sought is the first child and
// the text searched the second.
TOrvExprParser::TNode TOrvExprParser::Position() {
  TNesting nesting(*this);
  Advance();
  Expect(tktLeftParenthesis, 30078, "(");
  auto node = std::make_unique<TOrvExprNodeStringFunction>(doPOS);
  node->AddChild(Required(StringValueExpression(), 30079, "POS"));
  if (!Is(tktComma) && !IsWord(rwIN)) RaiseExpected(30080, ",' or 'IN");
  Advance();
  node->AddChild(Required(StringValueExpression(), 30081, "POS"));
  Expect(tktRightParenthesis, 30082, ")");
  return node;
}

TOrvExprParser::TNode TOrvExprParser::Extract() {
  static constexpr const char* FieldNames = "YEAR or MONTH or DAY or HOUR or MINUTE or SECOND";
  TNesting nesting(*this);
  Advance();
  Expect(tktLeftParenthesis, 20277, "(");
  if (!Is(tktReservedWord)) RaiseExpected(20278, FieldNames);
  TOrvDateTimeExtractField field;
  switch (Token.ReservedWord) {
    case rwYEAR: field = dtefYear; break;
    case rwMONTH: field = dtefMonth; break;
    case rwDAY: field = dtefDay; break;
    case rwHOUR: field = dtefHour; break;
    case rwMINUTE: field = dtefMinute; break;
    case rwSECOND: field = dtefSecond; break;
    default: RaiseExpected(20279, FieldNames);
  }
  Advance();
  ExpectWord(rwFROM, 20280, "FROM");
  // ValuePrimary reads a column, literal, parameter or parenthesised value, but not a bare
  // SYSDATE. That is why the function is written EXTRACT(MONTH FROM (SYSDATE)): the parentheses
  // lead back to ValueExpression. The open context is needed to let a date parameter through.
  TNode source = Required(ValuePrimary(TContext::Any), 20281, "EXTRACT (... FROM ...)");
  Expect(tktRightParenthesis, 20282, ")");
  return std::make_unique<TOrvExprNodeDateFunction>(field, std::move(source));
}

TOrvExprParser::TNode TOrvExprParser::LastAutoinc() {
  // Kept because the check for a database comes after the arguments have been read, when Token no
  // longer stands at the function; the error should point to its name.
  const TToken function = Token;
  Advance();
  Expect(tktLeftParenthesis, 30086, "(");
  const std::string tableName = Token.Text;
  Advance();
  bool inMemory = FOptions.InMemory;
  // The word MEMORY behind the table name can switch the option on for this call but not off.
  if (IsWord(rwMEMORY)) {
    inMemory = true;
    Advance();
  }
  Expect(tktComma, 30334, ",");
  const std::string columnName = Token.Text;
  Advance();
  Expect(tktRightParenthesis, 30089, ")");
  // The node opens a table of the query's database: without one there is none to open.
  if (FOptions.DatabaseName.empty() && !inMemory) {
    throw EOrvException(20462, "'%s' is not allowed in this expression at line %d, column %d",
                        {function.Text, function.LineNum, function.ColumnNum});
  }
  auto node = std::make_unique<TOrvExprNodeSystem>(FOptions.SessionName, FOptions.DatabaseName,
                                                   tableName, columnName, inMemory);
  return node;
}

// Joins operands with "||" or "+". A "+" between numbers does not arrive here from
// ValueExpression, since the numeric production is tried first and takes it; 'a' + 'b' does,
// because that production refuses text literals.
TOrvExprParser::TNode TOrvExprParser::StringValueExpression() {
  return Remember(TProduction::StringValueExpression, [&]() -> TNode {
    TNesting nesting(*this);
    TNode first = StringPrimary();
    if (!first) return nullptr;
    std::unique_ptr<TOrvExprNodeStringFunction> concat;
    while (IsOperator("||") || IsOperator("+")) {
      Advance();
      TNode operand = Attempt([&] { return StringPrimary(); });
      if (!operand) continue;  // an operand that cannot be read is skipped
      // The node is made only when a second operand has been read, so a single operand is returned
      // bare. Further operands join the same node, and a long concatenation stays one level deep.
      if (!concat) {
        concat = std::make_unique<TOrvExprNodeStringFunction>(doCONCAT);
        concat->AddChild(std::move(first));
      }
      concat->AddChild(std::move(operand));
    }
    if (concat) return concat;
    return first;
  });
}

// The date functions come last so that SYSDATE can be an operand of a concatenation or the
// argument of a string function.
TOrvExprParser::TNode TOrvExprParser::StringPrimary() {
  if (TNode node = Attempt([&] { return ValuePrimary(TContext::String); })) return node;
  if (TNode node = Attempt([&] { return StringFunction(); })) return node;
  return Attempt([&] { return DateTimePrimary(); });
}

TOrvExprParser::TNode TOrvExprParser::StringFunction() {
  if (IsWord(rwSUBSTRING)) return Substring();
  if (IsWord(rwTOSTRING)) return ToStringFunction();
  static constexpr std::pair<TReservedWord, TOrvDataOperator> Functions[] = {
      {rwUPPER, doUPPER}, {rwLOWER, doLOWER}, {rwTRIM, doTRIM}, {rwLTRIM, doLTRIM},
      {rwRTRIM, doRTRIM}};
  for (const auto& [word, op] : Functions) {
    if (!IsWord(word)) continue;
    TNesting nesting(*this);
    const std::string name = OperatorToText(op);
    Advance();
    Expect(tktLeftParenthesis, 30090, "(");
    TNode argument = StringValueExpression();
    // The ")" is checked before the argument. "UPPER()" therefore passes this line and raises
    // 30092, while an argument that cannot be read leaves the parse in front of it and raises
    // 30091 here.
    Expect(tktRightParenthesis, 30091, ")");
    if (!argument)
      throw EOrvException(30092, StringArgumentExpected,
                          {name, Token.Text, Token.LineNum, Token.ColumnNum});
    auto node = std::make_unique<TOrvExprNodeStringFunction>(op);
    node->AddChild(std::move(argument));
    return node;
  }
  return nullptr;
}

// SUBSTRING('abcdef', 2, 3) and SUBSTRING('abcdef' FROM 2 FOR 3) give the same three children.
// Each separator is checked on its own, so the two styles may be mixed.
TOrvExprParser::TNode TOrvExprParser::Substring() {
  TNesting nesting(*this);
  Advance();
  Expect(tktLeftParenthesis, 30098, "(");
  auto node = std::make_unique<TOrvExprNodeStringFunction>(doSUBSTRING);
  node->AddChild(Required(StringValueExpression(), 30099, "SUBSTRING"));
  if (!Is(tktComma) && !IsWord(rwFROM)) RaiseExpected(30100, ",' or 'from");
  Advance();
  node->AddChild(Required(NumericValueExpression(), 30101, "SUBSTRING"));
  if (Is(tktComma) || IsWord(rwFOR)) {
    Advance();
    node->AddChild(Required(NumericValueExpression(), 30101, "SUBSTRING"));
    Expect(tktRightParenthesis, 30104, ")");
    return node;
  }
  // Without a length the node has two children and the text runs to its end. The message lists all
  // three tokens that could have followed the start.
  Expect(tktRightParenthesis, 30103, ")' or ',' or 'FOR");
  return node;
}

// The format has to be a quoted constant, not an expression, because the date node takes it as a
// plain string when it is made. The code comes from the caller, so TOSTRING and TODATE report
// different errors.
std::string TOrvExprParser::DateFormat(int32_t code) {
  if (!Is(tktQuotedString)) RaiseAtToken(code, DateFormatExpected, Token);
  std::string format = Token.Text;
  Advance();
  return format;
}

TOrvExprParser::TNode TOrvExprParser::ToStringFunction() {
  TNesting nesting(*this);
  Advance();
  Expect(tktLeftParenthesis, 30093, "(");
  // Any value is accepted, where most string functions read a string expression: the usual operand
  // is a date, possibly the result of date arithmetic.
  TNode value = Required(ValueExpression(), 30094, "TOSTRING");
  if (!Is(tktComma) && !IsWord(rwFROM)) RaiseExpected(30095, ",");
  Advance();
  const std::string format = DateFormat(30096);
  Expect(tktRightParenthesis, 30097, ")");
  return std::make_unique<TOrvExprNodeDateFunction>(doTOSTRING, std::move(value), format);
}

TOrvExprParser::TNode TOrvExprParser::DateTimePrimary() {
  // Remembered because ValueExpression, DateTimeArithmetic and StringPrimary all try it at the
  // same position. SYSDATE, NOW and CURRENT_TIMESTAMP share one operator. Literals such as DATE
  // '2024-03-05' are not read here but by Literal.
  return Remember(TProduction::DateTimePrimary, [&]() -> TNode {
    if (IsWord(rwSYSDATE) || IsWord(rwNOW) || IsWord(rwCURRENT_TIMESTAMP) ||
        IsWord(rwCURRENT_TIME) || IsWord(rwCURRENT_DATE)) {
      const TOrvDataOperator op = IsWord(rwCURRENT_TIME)   ? doCURRENT_TIME
                                  : IsWord(rwCURRENT_DATE) ? doCURRENT_DATE
                                                           : doSYSDATE;
      Advance();
      return std::make_unique<TOrvExprNodeDateFunction>(op);
    }
    if (IsWord(rwTODATE)) return ToDateFunction();
    if (Is(tktParameter) && Token.ParamValue && Token.ParamValue->IsDateTimeDataType()) {
      auto node = NewConstant();
      node->Value.Assign(*Token.ParamValue, true);
      Advance();
      return node;
    }
    return nullptr;
  });
}

// Reads TODATE(text, format). Unlike TOSTRING, it accepts nothing but a comma between the two.
TOrvExprParser::TNode TOrvExprParser::ToDateFunction() {
  TNesting nesting(*this);
  Advance();
  Expect(tktLeftParenthesis, 30105, "(");
  TNode text = Required(StringValueExpression(), 30107, "ToDate");
  Expect(tktComma, 30108, ",");
  const std::string format = DateFormat(30109);
  Expect(tktRightParenthesis, 30106, ")");
  return std::make_unique<TOrvExprNodeDateFunction>(doTODATE, std::move(text), format);
}

TOrvExprParser::TNode TOrvExprParser::DateTimeArithmetic() {
  // Builds first + op(second), the shape that NumericValueExpression gives a subtraction, so
  // CURRENT_DATE - 1 becomes ADD(CURRENT_DATE, SUB(1)).
  const auto combine = [](TNode first, TOrvDataOperator op, TNode second) -> TNode {
    auto inner = std::make_unique<TOrvExprNodeArithmetic>(op);
    inner->AddChild(std::move(second));
    auto sum = std::make_unique<TOrvExprNodeArithmetic>(doADD);
    sum->AddChild(std::move(first));
    sum->AddChild(std::move(inner));
    return sum;
  };
  // The first form starts with a date function or date parameter and must be followed by a sign; a
  // date standing alone fails here and is read by the next alternative of ValueExpression.
  if (TNode node = Attempt([&]() -> TNode {
        TNode first = DateTimePrimary();
        if (!first || (!IsOperator("+") && !IsOperator("-"))) return nullptr;
        const TOrvDataOperator op = IsOperator("-") ? doSUB : doADD;
        Advance();
        TNode second = ValueExpression();
        if (!second) return nullptr;
        return combine(std::move(first), op, std::move(second));
      }))
    return node;
  // The second form covers a column or text from which a date is taken, such as col - SYSDATE. The
  // numeric production reads col and the "-" but fails at SYSDATE, so the text comes back to this
  // place.
  return Attempt([&]() -> TNode {
    TNode first = StringValueExpression();
    if (!first || !IsOperator("-")) return nullptr;
    Advance();
    TNode second = DateTimePrimary();
    if (!second) return nullptr;
    return combine(std::move(first), doSUB, std::move(second));
  });
}

// Takes a quoted constant only, so the encoded text is known when the node is made. Once the word
// has been read a wrong token raises, since this is the last alternative of ValueExpression.
TOrvExprParser::TNode TOrvExprParser::MimeToBin() {
  if (!IsWord(rwMIMETOBIN)) return nullptr;
  Advance();
  Expect(tktLeftParenthesis, 30479, "(");
  if (!Is(tktQuotedString))
    throw EOrvException(30480, StringArgumentExpected,
                        {std::string("MimeToBin()"), Token.Text, Token.LineNum, Token.ColumnNum});
  auto text = NewConstant();
  text->Value.Clear(bftVarchar);
  text->Value.SetAsAnsiString(Utf8ToAnsi(Token.Text));
  Advance();
  Expect(tktRightParenthesis, 30481, ")");
  return std::make_unique<TOrvExprNodeBlob>(std::move(text));
}

}  // namespace orv
