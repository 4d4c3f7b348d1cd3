// The definitions of a test table written a line a column: a field of a type and size, an index
// or a primary key on named columns. Each answers what it added, for the settings few tables need.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"

namespace orv::testing {

// A field of an advanced type (aftString) or a base one (bftVarchar).
template <class TFieldType>
TOrvFieldDef& AddField(TOrvFieldDefs& fields, const std::string& name, TFieldType type,
                       int32_t size = 0) {
  TOrvFieldDef& field = *fields.AddCreated();
  field.SetName(name);
  field.SetFieldDefDataType(type, size);
  return field;
}

// An index on columns, ascending unless order says ("ASC", "DESC") and comparing text by the
// rules caseRules give ("CASE", "NO_CASE"); an empty list leaves every column at the default.
inline TOrvIndexDef& AddIndex(TOrvIndexDefs& indexes, const std::string& name,
                              const std::vector<std::string>& columns,
                              std::vector<std::string> caseRules = {},
                              std::vector<std::string> order = {}) {
  if (caseRules.empty()) caseRules.assign(columns.size(), "");
  if (order.empty()) order.assign(columns.size(), "");
  TOrvIndexDef& index = *indexes.AddCreated();
  index.SetName(name);
  index.AssignByNames(columns, order, caseRules);
  return index;
}

// The table's primary key: a unique index on columns.
inline TOrvIndexDef& AddPrimaryKey(TOrvIndexDefs& indexes, const std::string& name,
                                   const std::vector<std::string>& columns,
                                   std::vector<std::string> caseRules = {},
                                   std::vector<std::string> order = {}) {
  TOrvIndexDef& index = AddIndex(indexes, name, columns, std::move(caseRules), std::move(order));
  index.SetPrimary(true);
  index.SetUnique(true);
  return index;
}

// The index "I<id>" with object id id, as AddIndex makes it.
inline TOrvIndexDef& AddIndexDef(TOrvIndexDefs& indexes, int32_t id,
                                 const std::vector<std::string>& columns,
                                 std::vector<std::string> order,
                                 std::vector<std::string> caseRules) {
  TOrvIndexDef& index =
      AddIndex(indexes, "I" + std::to_string(id), columns, std::move(caseRules), std::move(order));
  index.SetObjectID(id);
  return index;
}

}  // namespace orv::testing
