/*
 * Parses a query expression into a binary tree and builds the tree of TOrvAO objects from it.
 * ParseQueryExpression loops over ParseTerm, which loops over ParsePrimary, and this layering
 * makes INTERSECT bind tighter than UNION and EXCEPT. They share the current token, and each
 * leaves it on the first token it does not take. Parse must come first, since BuildAOTree and
 * AllConditionsApplied dereference the root node. ORDER BY is applied last, to the top of the
 * finished tree.
 */
#include "engine/sql/OrvSQLUnion.h"

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvAO.h"
#include "engine/sql/OrvAOUnion.h"
#include "engine/sql/OrvSQLSelect.h"

namespace orv {

TOrvQueryExprNode::TOrvQueryExprNode() = default;

TOrvQueryExprNode::~TOrvQueryExprNode() = default;

// The node is rewritten in place, so the caller's pointer stays the root. For A UNION B EXCEPT C
// the first call gives (A, B) and the second pushes that down to give ((A, B), C).
void TOrvQueryExprNode::AddNode(TOrvQueryExprType newType,
                                std::unique_ptr<TOrvQueryExprNode> rightNode, bool all,
                                bool corresponding, std::vector<std::string> columnList) {
  auto left = std::make_unique<TOrvQueryExprNode>();
  left->NodeType = NodeType;
  left->Left = std::move(Left);
  left->Right = std::move(Right);
  left->All = All;
  left->Corresponding = Corresponding;
  left->CorrespondingFields = std::move(CorrespondingFields);
  left->SelectCommand = std::move(SelectCommand);
  // The members may be overwritten from here on, as their old values are in left. SelectCommand
  // has been moved out too and stays null, as an inner node needs.
  NodeType = newType;
  Left = std::move(left);
  Right = std::move(rightNode);
  All = all;
  Corresponding = corresponding;
  CorrespondingFields = std::move(columnList);
}

bool TOrvQueryExprNode::AllConditionsApplied() const {
  if (NodeType == qetSelect) return SelectCommand->AllConditionsApplied();
  // Both sides must agree; when the left one says false the right one is not asked.
  return Left->AllConditionsApplied() && Right->AllConditionsApplied();
}

bool TOrvQueryExprNode::HasInto() const {
  // Null pointers count as no INTO, so a node with nothing set can be asked too.
  if (NodeType == qetSelect) return SelectCommand && !SelectCommand->GetInto().Table.empty();
  return (Left && Left->HasInto()) || (Right && Right->HasInto());
}

TOrvSQLUnion::TOrvSQLUnion(TOrvLexer& lexer, TDataSet* query, int32_t nestingLevel)
    : TOrvSQLCursorCommand(lexer, query, nestingLevel) {}

TOrvSQLUnion::~TOrvSQLUnion() = default;

void TOrvSQLUnion::Parse() {
  if (!ReadCurrentToken()) throw EOrvException(30155, "Blank SQL command");
  CheckNesting();
  FRootNode = ParseQueryExpression();
  // A SELECT has already read an ORDER BY that directly follows it, so this takes what is left, as
  // in (SELECT A FROM T) ORDER BY 1.
  ParseOrderBy();
  if (FRootNode->NodeType == qetSelect) {
    TOrvSQLSelect& select = *FRootNode->SelectCommand;
    FInto = select.FInto;
    IntoMemory = select.IntoMemory;
    return;
  }
  if (OrderBySpecs.empty() && FRootNode->Right->NodeType == qetSelect) {
    OrderBySpecs = std::move(FRootNode->Right->SelectCommand->OrderBySpecs);
    // A moved-from vector has no guaranteed content, so it is emptied explicitly; a clause left
    // here could sort the right side as well.
    FRootNode->Right->SelectCommand->OrderBySpecs.clear();
  }
  if (FRootNode->HasInto()) {
    throw EOrvException(20272,
                        "UNION subselect cannot contain INTO caluse. Use SELECT * INTO table FROM "
                        "(select ... union select ...) instead");
  }
}

std::unique_ptr<TOrvAO> TOrvSQLUnion::BuildAOTree(TDataSet* query, bool requestLive,
                                                  TOrvAO* parentQueryAO, TOrvCursor* parentCursor,
                                                  bool allowNotAppliedConditions) {
  ResultDataset = query;
  // Only a single SELECT's own ORDER BY is known before its tree is built.
  if (FRootNode->NodeType == qetSelect) {
    // The outer ORDER BY is applied after the SELECT's tree is built, so the SELECT has to be told
    // beforehand that its result may not be read in place.
    FRootNode->SelectCommand->SetResultMayBeReadInPlace(FResultMayBeReadInPlace &&
                                                        OrderBySpecs.empty());
  }
  std::unique_ptr<TOrvAO> top = BuildNodeAO(*FRootNode, query, requestLive, parentQueryAO,
                                            parentCursor, allowNotAppliedConditions);
  ApplyOrderBy(*top);
  return top;
}

std::unique_ptr<TOrvAO> TOrvSQLUnion::BuildNodeAO(TOrvQueryExprNode& node, TDataSet* query,
                                                  bool requestLive, TOrvAO* parentQueryAO,
                                                  TOrvCursor* parentCursor,
                                                  bool allowNotAppliedConditions) {
  if (node.NodeType == qetSelect) {
    return node.SelectCommand->BuildAOTree(query, requestLive, parentQueryAO, parentCursor,
                                           allowNotAppliedConditions);
  }
  std::unique_ptr<TOrvAO> left = BuildNodeAO(*node.Left, query, true, parentQueryAO,
                                             parentCursor, allowNotAppliedConditions);
  std::unique_ptr<TOrvAO> right = BuildNodeAO(*node.Right, query, true, parentQueryAO,
                                              parentCursor, allowNotAppliedConditions);
  const TOrvUnionType type = node.NodeType == qetUnion     ? autUnion
                             : node.NodeType == qetExcept  ? autExcept
                                                           : autIntersect;
  // ALL is passed inverted: UNION gives true and UNION ALL gives false. Both operand trees are
  // handed over to the new object.
  return std::make_unique<TOrvAOUnion>(std::move(left), std::move(right), type,
                                       node.Corresponding, !node.All, node.CorrespondingFields);
}

bool TOrvSQLUnion::AllConditionsApplied() const { return FRootNode->AllConditionsApplied(); }

std::unique_ptr<TOrvQueryExprNode> TOrvSQLUnion::ParseQueryExpression() {
  auto node = ParseTerm();
  while (IsReservedWord(Token, rwUNION) || IsReservedWord(Token, rwEXCEPT) ||
         IsReservedWord(Token, rwMINUS)) {
    const TOrvQueryExprType type = IsReservedWord(Token, rwUNION) ? qetUnion : qetExcept;
    bool all = false;
    bool corresponding = false;
    std::vector<std::string> columns;
    // Has to run before the operand is parsed: it steps over the operator and its options to the
    // first token of the right side.
    ParseSetQuantifiers(all, corresponding, columns);
    node->AddNode(type, ParseTerm(), all, corresponding, std::move(columns));
  }
  return node;
}

std::unique_ptr<TOrvQueryExprNode> TOrvSQLUnion::ParseTerm() {
  auto node = ParsePrimary();
  while (IsReservedWord(Token, rwINTERSECT)) {
    bool all = false;
    bool corresponding = false;
    std::vector<std::string> columns;
    ParseSetQuantifiers(all, corresponding, columns);
    node->AddNode(qetIntersect, ParsePrimary(), all, corresponding, std::move(columns));
  }
  return node;
}

std::unique_ptr<TOrvQueryExprNode> TOrvSQLUnion::ParsePrimary() {
  if (Token.TokenType == tktLeftParenthesis) {
    // Counted against the nesting limit, since each parenthesis makes this method recurse through
    // ParseQueryExpression.
    EnterNesting();
    ReadNextToken();
    auto node = ParseQueryExpression();
    if (Token.TokenType == tktRightParenthesis) ReadNextToken();
    LeaveNesting();
    return node;
  }
  if (!IsReservedWord(Token, rwSELECT)) RaiseTokenExpected(30194, "SELECT", Token);
  auto node = std::make_unique<TOrvQueryExprNode>();
  node->SelectCommand = std::make_unique<TOrvSQLSelect>(LLex, LQuery, FNestingLevel + 1);
  node->SelectCommand->Parse();
  // The SELECT moved the shared lexer on while reading, so this statement's Token is out of date
  // until it is read again. Without this the loops above would not see a following UNION or
  // INTERSECT.
  ReadCurrentToken();
  return node;
}

void TOrvSQLUnion::ParseSetQuantifiers(bool& all, bool& corresponding,
                                       std::vector<std::string>& columns) {
  // Steps over the operator itself. The outputs are set but not cleared here, so callers pass them
  // in as false and empty.
  ReadNextToken();
  if (IsReservedWord(Token, rwALL)) {
    all = true;
    ReadNextToken();
  }
  if (!IsReservedWord(Token, rwCORRESPONDING)) return;
  corresponding = true;
  ReadNextToken();
  if (!IsReservedWord(Token, rwBY)) return;
  ReadNextToken();
  if (Token.TokenType != tktLeftParenthesis) RaiseTokenExpected(30193, "(", Token);
  ReadNextToken();
  ParseFieldNameList(columns);
  if (Token.TokenType == tktRightParenthesis) ReadNextToken();
}

}  // namespace orv
