// A leaf of an operator tree made in a test: one hidden column per (name, type), as a table's
// columns start, and no table behind it. For tests of name resolution and of how inner nodes
// build their columns.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/sql/OrvAO.h"

namespace orv::testing {

class TTestLeaf : public TOrvAO {
public:
  TTestLeaf(std::string tableName, std::string alias,
            const std::vector<std::pair<std::string, TOrvAdvancedFieldType>>& columns)
      : TOrvAO(nullptr, nullptr, std::move(alias), std::move(tableName)) {
    FIsAOTable = true;
    for (const auto& [name, type] : columns) {
      TOrvFieldLink link;
      link.FieldName = name;
      link.FieldType = type;
      link.FieldSize = 4;
      link.IsHidden = true;
      link.FieldNo = GetFieldCount();
      FFieldLinks.push_back(std::move(link));
    }
  }
};

}  // namespace orv::testing
