// TOrvTableReference: one item of a FROM clause. A table (with its database file, MEMORY, alias
// and password), two references joined, or a sub-query. The reference owns its children, its
// USING list, its ON condition, its sub-query and the database object opened for a table of
// another database file.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/sql/OrvExpressions.h"
#include "platform/data/Component.h"

namespace orv {

class TDataSet;
class TOrvLexer;
class TOrvSQLUnion;

enum TOrvTableType { attTable, attJoinedTable, attSubQuery };
enum TOrvJoinType { ajtCross, ajtInner, ajtLeftOuter, ajtRightOuter, ajtFullOuter };

class TOrvTableReference {
public:
  // A table reference with no children, no USING list, no condition and no sub-query.
  TOrvTableReference();
  ~TOrvTableReference();
  TOrvTableReference(const TOrvTableReference&) = delete;
  TOrvTableReference& operator=(const TOrvTableReference&) = delete;

  // Turns this reference into the join of (what it was) and rightNode in place: a new reference
  // takes over everything this one held but ExternalDBToFree and becomes LeftTable; rightNode
  // becomes RightTable. A chain A JOIN B JOIN C so nests to the left.
  void MakeJoin(std::unique_ptr<TOrvTableReference> rightNode, TOrvJoinType joinType,
                bool isNatural, std::vector<std::string> usingFields,
                std::unique_ptr<TOrvExpression> onCondition);
  // Makes this reference a sub-query parsed from the lexer's current token (a query expression);
  // nestingLevel is the level the sub-query's parse starts at.
  void MakeSubQuery(TOrvLexer& lexer, TDataSet* query, int32_t nestingLevel);

  TOrvTableType TableType = attTable;
  std::string DatabaseName;  // the database file named before "."; empty for the query's own
  std::string TableName;
  std::string Pseudonym;
  std::string Password;
  bool InMemory = false;
  bool NaturalJoin = false;
  TOrvJoinType JoinType = ajtInner;
  std::unique_ptr<TOrvTableReference> LeftTable;
  std::unique_ptr<TOrvTableReference> RightTable;
  std::vector<std::string> UsingFields;
  std::unique_ptr<TOrvExpression> SearchCondition;  // the ON condition
  std::unique_ptr<TOrvSQLUnion> SubQuery;
  // The database component opened for a table of another database file (held as a component:
  // the SQL engine names no component class).
  std::unique_ptr<TComponent> ExternalDBToFree;
};

}  // namespace orv
