// The expression grammar: a recursive-descent parser over the tokens of one lexer command that
// builds a tree of expression nodes. It has two entry productions, the search condition (WHERE,
// ON, HAVING, filters) and the value expression (select lists, SET, VALUES, DEFAULT texts); each
// starts at the lexer's current token and stops at the first token that cannot continue it,
// leaving that token current for the caller.
//
// A production that offers alternatives tries them in order from one saved position; the first
// that returns a node wins, and one that fails frees what it built. An error ends the whole parse.
// The productions that alternatives share remember their outcome at each token (the tree is kept
// and handed out as a copy), so each runs at most once per token and parse: the time grows with
// the text, not with the number of ways to read it. Nesting is bounded: beyond MaxNestingDepth
// open productions the parse raises 20466 "Expression nesting too deep at line %d, column %d".
// The open productions are counted across the parsers of a thread, so the expressions of nested
// sub-queries, each parsed by a parser of its own on the same stack, share the one bound.
// So is the tree that a run of products, quotients or OR builds one level per operator: a run
// that would make it more than MaxTreeHeight nodes high raises 20466 after the operand
// that passes it.
#pragma once

#include <cstdint>
#include <map>
#include <unordered_map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "engine/sql/OrvExprNode.h"
#include "engine/sql/OrvToken.h"

namespace orv {

class TDataSet;
class TOrvLexer;

// What the parser takes from the expression it parses for.
struct TOrvExprParseOptions {
  bool CaseInsensitive = false;  // comparisons and LIKE ignore case
  bool PartialKey = false;       // a text constant ending in "*" compares as a prefix (filters)
  bool ThreeValueLogic = true;   // the flag of quantified comparisons
  // Where column references are bound while they are built (filters, Locate); nil for SQL texts.
  const TOrvFieldDefs* FieldDefs = nullptr;
  // The query a sub-query runs for (not owned). A sub-query is allowed only when a
  // std::shared_ptr owns the lexer (its node keeps a share).
  TDataSet* Dataset = nullptr;
  // The query levels around the expression; a sub-query adds one, and one per "(" before it.
  int32_t QueryNestingLevel = 0;
  // The query's database and session (LASTAUTOINC opens its table there); without a database
  // name and not in memory, LASTAUTOINC is not allowed.
  std::string DatabaseName;
  std::string SessionName;
  bool InMemory = false;
};

class TOrvExprParser {
public:
  // The open value and condition productions allowed at once; a level of parentheses or of a
  // function call opens at most four, so at least 256 levels parse.
  static constexpr int32_t MaxNestingDepth = 1024;
  // The levels of nodes a run of operators may build up to; evaluating, copying and freeing a
  // tree descend through every level.
  static constexpr int32_t MaxTreeHeight = 4 * MaxNestingDepth;

  // Reads the lexer's current command from its current token; the lexer must outlive the parser.
  TOrvExprParser(TOrvLexer& lexer, const TOrvExprParseOptions& options);

  std::unique_ptr<TOrvExprTreeNode> SearchCondition();
  std::unique_ptr<TOrvExprTreeNode> ValueExpression();
  // A sub-query without checks when the current token starts one ({ "(" } SELECT), else nil.
  std::unique_ptr<TOrvExprTreeNode> RowSubquery();
  // The current token: the first one the parse did not take.
  const TToken& CurrentToken() const { return Token; }
  // The productions run so far, a remembered outcome not counted.
  int64_t GetProductionAttempts() const { return FProductionAttempts; }

private:
  using TNode = std::unique_ptr<TOrvExprTreeNode>;
  // The kinds of literal a primary takes from a parameter's value.
  enum class TContext : uint8_t { Numeric, String, Any };
  // The productions whose outcome is remembered.
  enum class TProduction : uint8_t {
    PredicateValue, ValueExpression, NumericValueExpression, StringValueExpression,
    ValuePrimaryNumeric, ValuePrimaryString, ValuePrimaryAny, DateTimePrimary
  };
  struct TOutcome {
    int32_t End;  // the token position after the production
    TNode Tree;   // nil when it failed
  };
  class TNesting;

  // Token steps.
  int32_t Mark() const;
  void Reset(int32_t position);
  void Advance();
  // Takes an optional NOT; true when there was one.
  bool TakeNot();
  // "value [NOT] word" of LIKE, BETWEEN and IN: the value, or nil when the form does not match.
  TNode PredicateStart(TReservedWord word, bool& negated);
  bool AtEnd() const { return Token.TokenType == tktNone; }
  bool Is(TTokenType type) const { return Token.TokenType == type; }
  bool IsWord(TReservedWord word) const;
  bool IsOperator(const char* text) const;
  // Takes the token when it is of the kind (or the operator); else raises the code's "Token '%s'
  // expected" error naming expected.
  void Expect(TTokenType type, int32_t code, const char* expected);
  void ExpectWord(TReservedWord word, int32_t code, const char* expected);
  [[noreturn]] void RaiseExpected(int32_t code, const char* expected) const;
  [[noreturn]] void RaiseArgumentExpected(int32_t code, const char* function) const;
  // An argument that must be there: raises the "Argument expected" error when it is not.
  TNode Required(TNode node, int32_t code, const char* function) const;
  // The first token after any number of "(" from the current one.
  TToken TokenAfterParentheses();
  // Any number of "(" followed by SELECT.
  bool IsSubqueryStart();
  // A sub-query needs a query to run in: 20462 at its SELECT.
  [[noreturn]] void RaiseSubquery();
  // The sub-query node of { "(" } SELECT ... { ")" } at the current token, with the checks of
  // its place; a "(" without its ")" raises missingCode "Missing symbol ')' at line %d, column
  // %d". Made once per place and parse, handed out as copies.
  TNode Subquery(bool mustHaveOneField, bool mustHaveOneRow, int32_t missingCode);
  // 20466 at the current token.
  [[noreturn]] void RaiseTooDeep() const;
  // The height of a run's tree after one more operator joins it to operand; 20466 when it
  // passes MaxTreeHeight. height is the run's so far, 0 before its first operator.
  void AddRunLevel(int32_t& height, const TOrvExprTreeNode& left,
                   const TOrvExprTreeNode& operand) const;

  template <typename Parse>
  TNode Remember(TProduction production, Parse&& parse);
  template <typename Parse>
  TNode Attempt(Parse&& parse);

  // Boolean productions.
  TNode BooleanTerm();
  TNode BooleanFactor();
  TNode BooleanTest();
  TNode BooleanPrimary();
  TNode Predicate();
  TNode TruthLiteral();
  TNode QuantifiedComparison();
  TNode Comparison();
  TNode LikePredicate();
  TNode NullPredicate();
  TNode BetweenPredicate();
  TNode InPredicate();
  TNode ExistsPredicate();
  TNode PredicateValue();
  TNode BuildComparison(TOrvDataOperator op, TNode left, TNode right);
  // The comparison operator at the current token; doUNDEFINED when none.
  TOrvDataOperator ComparisonOperator() const;

  // Value productions.
  TNode NumericValueExpression();
  TNode NumericTerm();
  TNode NumericFactor();
  TNode NumericPrimary();
  TNode ValuePrimary(TContext context);
  TNode Literal(TContext context);
  TNode ColumnReference();
  TNode Aggregate();
  TNode CaseExpression();
  TNode Coalesce();
  TNode Cast();
  TNode NumericFunction();
  TNode MathFunction();
  TNode Power();
  TNode Round();
  TNode Position();
  TNode Extract();
  TNode LastAutoinc();
  TNode StringValueExpression();
  TNode StringPrimary();
  TNode StringFunction();
  TNode Substring();
  TNode ToStringFunction();
  TNode DateTimePrimary();
  TNode ToDateFunction();
  TNode DateTimeArithmetic();
  TNode MimeToBin();
  TNode NullLiteral();
  TNode DateLiteral();
  // The quoted template of TOSTRING and TODATE; the "Const DateFormat" error under code.
  std::string DateFormat(int32_t code);

  TOrvLexer& LLex;
  TToken Token;
  TOrvExprParseOptions FOptions;
  std::map<std::pair<TProduction, int32_t>, TOutcome> FOutcomes;
  // Token position within a run of "(" -> the position of the token after the run.
  std::unordered_map<int32_t, int32_t> FAfterParentheses;
  // (token position, one field, one row) -> the sub-query made there.
  std::map<std::tuple<int32_t, bool, bool>, TOutcome> FSubqueries;
  int64_t FProductionAttempts = 0;
};

}  // namespace orv
