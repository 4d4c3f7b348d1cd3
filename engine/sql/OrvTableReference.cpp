/*
 * Changes a FROM item in place, so a pointer to it stays good while it becomes a join or a
 * sub-query.
 */
#include "engine/sql/OrvTableReference.h"

#include "engine/sql/OrvSQLUnion.h"

namespace orv {

// Defined here, where TOrvSQLUnion is a complete type, as the unique_ptr SubQuery needs to delete
// it.
TOrvTableReference::TOrvTableReference() = default;

TOrvTableReference::~TOrvTableReference() = default;

void TOrvTableReference::MakeJoin(std::unique_ptr<TOrvTableReference> rightNode,
                                  TOrvJoinType joinType, bool isNatural,
                                  std::vector<std::string> usingFields,
                                  std::unique_ptr<TOrvExpression> onCondition) {
  // The old state moves out before any member is overwritten below; a member missing from this
  // list would stay behind on the join node.
  auto left = std::make_unique<TOrvTableReference>();
  left->TableType = TableType;
  left->DatabaseName = std::move(DatabaseName);
  left->TableName = std::move(TableName);
  left->Pseudonym = std::move(Pseudonym);
  left->Password = std::move(Password);
  left->InMemory = InMemory;
  left->NaturalJoin = NaturalJoin;
  left->JoinType = JoinType;
  left->LeftTable = std::move(LeftTable);
  left->RightTable = std::move(RightTable);
  left->UsingFields = std::move(UsingFields);
  left->SearchCondition = std::move(SearchCondition);
  left->SubQuery = std::move(SubQuery);

  // A moved-from string may still hold text, so each is cleared.
  DatabaseName.clear();
  TableName.clear();
  Pseudonym.clear();
  Password.clear();
  InMemory = false;
  TableType = attJoinedTable;
  JoinType = joinType;
  NaturalJoin = isNatural;
  LeftTable = std::move(left);
  RightTable = std::move(rightNode);
  UsingFields = std::move(usingFields);
  SearchCondition = std::move(onCondition);
}

void TOrvTableReference::MakeSubQuery(TOrvLexer& lexer, TDataSet* query, int32_t nestingLevel) {
  TableType = attSubQuery;
  // The union is owned before it parses, so an exception from Parse leaves it to this reference to
  // free.
  SubQuery = std::make_unique<TOrvSQLUnion>(lexer, query, nestingLevel);
  SubQuery->Parse();
}

}  // namespace orv
