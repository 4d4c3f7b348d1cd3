// TOrvSQLUnion: the statement the processor makes for every query, and the form of a sub-query in
// FROM. Its tree of TOrvQueryExprNode has SELECT statements as leaves and UNION, EXCEPT (MINUS)
// and INTERSECT as inner nodes; a plain SELECT is a tree of one leaf. Grammar, left-associative:
//   query expression := term {(UNION | EXCEPT | MINUS) [ALL] [CORRESPONDING [BY (names)]] term}
//   term := primary {INTERSECT [ALL] [CORRESPONDING [BY (names)]] primary}
//   primary := "(" query expression [")"] | SELECT statement
// followed by ORDER BY for the whole expression.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/OrvSQLCursorCommand.h"

namespace orv {

class TOrvSQLSelect;

enum TOrvQueryExprType { qetSelect, qetUnion, qetExcept, qetIntersect };

class TOrvQueryExprNode {
public:
  // A select leaf with nothing set.
  TOrvQueryExprNode();
  ~TOrvQueryExprNode();
  TOrvQueryExprNode(const TOrvQueryExprNode&) = delete;
  TOrvQueryExprNode& operator=(const TOrvQueryExprNode&) = delete;

  // Moves this node's content into a new left child, makes rightNode the right child and takes
  // the new type, ALL, CORRESPONDING and column list: chains nest to the left.
  void AddNode(TOrvQueryExprType newType, std::unique_ptr<TOrvQueryExprNode> rightNode,
               bool all, bool corresponding, std::vector<std::string> columnList);
  // A select leaf: its SELECT's INTO table is set; an inner node: either child's.
  bool HasInto() const;

  TOrvQueryExprType NodeType = qetSelect;
  std::unique_ptr<TOrvQueryExprNode> Left;
  std::unique_ptr<TOrvQueryExprNode> Right;
  bool All = false;
  bool Corresponding = false;
  std::vector<std::string> CorrespondingFields;  // the CORRESPONDING BY names; empty when none
  std::unique_ptr<TOrvSQLSelect> SelectCommand;  // set for qetSelect
};

class TOrvSQLUnion : public TOrvSQLCursorCommand {
public:
  TOrvSQLUnion(TOrvLexer& lexer, TDataSet* query, int32_t nestingLevel = 0);
  ~TOrvSQLUnion() override;

  // Reads the query expression and its ORDER BY. Without one of its own, an ORDER BY that the
  // last SELECT of a UNION read as its own clause moves here and sorts the whole result. A single
  // SELECT hands its INTO target to the union; an INTO inside a UNION raises 20272 "UNION
  // subselect cannot contain INTO caluse. Use SELECT * INTO table FROM (select ... union select
  // ...) instead". A primary that is neither "(" nor SELECT raises 30194 "Token '%s' expected, but
  // '%s' found at line %d, column %d" naming SELECT; CORRESPONDING BY without "(" raises 30193
  // naming "(".
  void Parse() override;

  // A single SELECT's tree with the ORDER BY of the whole expression applied to its top; a set
  // operation raises 20470 "Query feature '%s' is not supported" naming it.
  std::unique_ptr<TOrvAO> BuildAOTree(TDataSet* query, bool requestLive, TOrvAO* parentQueryAO,
                                      TOrvCursor* parentCursor,
                                      bool allowNotAppliedConditions) override;
  bool AllConditionsApplied() const override;

  const TOrvQueryExprNode& GetRootNode() const { return *FRootNode; }

private:
  std::unique_ptr<TOrvQueryExprNode> ParseQueryExpression();
  std::unique_ptr<TOrvQueryExprNode> ParseTerm();
  std::unique_ptr<TOrvQueryExprNode> ParsePrimary();
  // [ALL] [CORRESPONDING [BY (names)]] after a set operator, which is current; the token after
  // them becomes current.
  void ParseSetQuantifiers(bool& all, bool& corresponding, std::vector<std::string>& columns);

  std::unique_ptr<TOrvQueryExprNode> FRootNode;
};

}  // namespace orv
