// A leaf of an operator tree made in a test: one hidden column per (name, type), as a table's
// columns start, and no table behind it. For tests of name resolution and of how inner nodes
// build their columns, and (with a record count) of what they decide from their inputs' sizes.
#pragma once

#include <cstdint>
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

  // The leaf answers this many records and reads none.
  void SetRecordCount(int64_t count) {
    FIsMaterialized = false;
    FRecordCount = count;
  }

protected:
  int64_t InternalGetRecordCount() override { return FRecordCount; }

private:
  int64_t FRecordCount = 0;
};

}  // namespace orv::testing
