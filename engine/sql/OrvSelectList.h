// The items of a select list and of GROUP BY, and the sort items of ORDER BY, as the
// statements parse them and the relational operators resolve them.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/sql/OrvExpressions.h"

namespace orv {

// One item of a select list (or a GROUP BY column, or a key column of a join).
struct TOrvSelectListItem {
  std::string TableName;  // the table or alias qualifying a plain column; "" when unqualified
  bool AllFields = false;  // "table.*"
  std::string FieldName;  // the column of a plain column; "*" for "table.*"
  // The item is computed: anything but a plain column, and a plain column repeated in the list.
  bool IsExpression = false;
  bool IsDuplicatedField = false;  // repeats a plain column already in the list
  std::unique_ptr<TOrvExpression> ValueExpr;  // the computed item's expression; nil otherwise
  std::string Pseudonym;  // the alias
};

// A list of select-list items; Append moves the item to the end.
class TOrvFields {
public:
  void Append(TOrvSelectListItem item) { Items.push_back(std::move(item)); }
  int32_t ItemCount() const { return static_cast<int32_t>(Items.size()); }

  std::vector<TOrvSelectListItem> Items;
};

// One ORDER BY item: a column (a name, an alias or a position) and its direction.
struct TOrvSortSpecification {
  std::string TableName;
  std::string ColumnName;
  bool Descending = false;
};

}  // namespace orv
