// TOrvAOTable: the leaf of a query's operator tree. It reads one table through the table
// component, hands the part of WHERE placed on it to the table as its SQL filter (so the table
// skips the rows that fail it and may use an index for it), and shows the table's fields as
// columns, hidden until a name lookup unhides them.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/sql/OrvAO.h"

namespace orv {

class TOrvKeptTables;
class TOrvSQLTable;

class TOrvAOTable : public TOrvAO {
public:
  // Takes the table over and opens it; a failure raises 10303 "Error on opening table \"%s\"
  // (InMemory = %d) in SQL query: %s" with the failure's message. Temporary tables keep their
  // data in memory when the table's database asks for it.
  TOrvAOTable(std::string tableName, std::string tableAlias, std::unique_ptr<TOrvSQLTable> table);
  // A table read through a temporary index goes to the kept tables when they are set (its lock
  // released, its filter removed); otherwise it closes as every node's table does.
  ~TOrvAOTable() override;

  // The statement's tables kept from run to run, which this leaf's table joins when the leaf
  // goes (nil: it closes then). They must outlive the leaf.
  void SetKeptTables(TOrvKeptTables* keptTables) { FKeptTables = keptTables; }

  // The result index, DISTINCT through the table's index, and the SQL filter; a leaf is never
  // materialised. Where the node above walks it and no index serves the order, an index that
  // serves it reversed is read from its last key to its first instead of a new one being made.
  void Execute(bool isRootAO, TOrvAO* parentQueryAO, TOrvCursor* parentCursor) override;
  // Hands the filter to the table again, its outer columns bound to the enclosing query's
  // operator and cursor as they now stand; the table's rows are then read afresh.
  void BindFilter(TOrvAO* parentQueryAO, TOrvCursor* parentCursor);
  // An item naming another table raises 30327 "Invalid table name in reference. Table name = %s,
  // table alias = %s, tname = %s". With a "T.*" item nothing is set (the node above resolves the
  // list); otherwise the columns are set and the table shows the items' fields under their
  // aliases. A leaf that shows its rows as an answer shows every field for "*" or no list.
  void SetResultFields(std::span<TOrvSelectListItem> fieldRefs, bool distinct) override;
  // Called before SetResultFields: the table's rows may be the query's read-only answer, read
  // in place, so the table shows its fields as a copy of them would (auto-increment fields as
  // plain integers).
  void ShowRowsAsAnswer() { FShowsRowsAsAnswer = true; }
  // Hands the result index lists to the caller (this node keeps none) when the table has no index
  // selected and none of its indexes serves them, so the node above orders its own result; True
  // then. 10513 "Nil pointer occured" without a table.
  bool TransferIndexToParentIfNeeded(std::vector<std::string>& fields,
                                     std::vector<std::string>& ascDesc,
                                     std::vector<std::string>& caseIns);
  // The node above reads this leaf's rows only through First, Next and GetEof (never its
  // dataset), so the leaf may walk an index backwards for them.
  void AllowBackwardWalk() { FMayWalkBackwards = true; }

private:
  // Whether the leaf may and can serve its result order by walking backwards an index of the
  // table that serves the order reversed (no index selected, none serving it as it stands).
  bool CanWalkIndexBackwards();
  // The result order's directions, each reversed.
  std::vector<std::string> ReversedAscDesc() const;

  bool FMayWalkBackwards = false;
  bool FShowsRowsAsAnswer = false;
  TOrvKeptTables* FKeptTables = nullptr;
};

}  // namespace orv
