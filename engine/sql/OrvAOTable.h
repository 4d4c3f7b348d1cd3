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

class TOrvSQLTable;

class TOrvAOTable : public TOrvAO {
public:
  // Takes the table over and opens it; a failure raises 10303 "Error on opening table \"%s\"
  // (InMemory = %d) in SQL query: %s" with the failure's message. Temporary tables keep their
  // data in memory when the table's database asks for it.
  TOrvAOTable(std::string tableName, std::string tableAlias, std::unique_ptr<TOrvSQLTable> table);

  // The result index, DISTINCT through the table's index, and the SQL filter; a leaf is never
  // materialised.
  void Execute(bool isRootAO, TOrvAO* parentQueryAO, TOrvCursor* parentCursor) override;
  // Hands the filter to the table again, its outer columns bound to the enclosing query's
  // operator and cursor as they now stand; the table's rows are then read afresh.
  void BindFilter(TOrvAO* parentQueryAO, TOrvCursor* parentCursor);
  // An item naming another table raises 30327 "Invalid table name in reference. Table name = %s,
  // table alias = %s, tname = %s". With a "T.*" item nothing is set (the node above resolves the
  // list); otherwise the columns are set and the table shows the items' fields under their
  // aliases.
  void SetResultFields(std::span<TOrvSelectListItem> fieldRefs, bool distinct) override;
  // Hands the result index lists to the caller (this node keeps none) when the table has no index
  // selected and none of its indexes serves them, so the node above orders its own result; True
  // then. 10513 "Nil pointer occured" without a table.
  bool TransferIndexToParentIfNeeded(std::vector<std::string>& fields,
                                     std::vector<std::string>& ascDesc,
                                     std::vector<std::string>& caseIns);
};

}  // namespace orv
