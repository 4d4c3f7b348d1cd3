// TOrvAOGroupBy: the grouping of a query. Its input is read once, in the order it comes; each
// row's values of the GROUP BY columns find its group (NULLs form one group, texts compare by the
// collation with case counting), and the aggregate columns of the select list and of HAVING (the
// node's filter) are accumulated into that group's own states. The groups are then given in the
// order of their values (NULL first), one row each, read with the input on the group's last row.
// Without GROUP BY the whole input is one group and one row is given, also for an empty input;
// COUNT(*) alone (and no HAVING) is then answered from the input's record count without reading
// it. The groups live in memory for the run: a key and a state per aggregate each.
//
// The node's columns are the input's columns, hidden until the select list names them, and the
// select list's expressions.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/foundations/OrvVariant.h"
#include "engine/sql/OrvAO.h"
#include "platform/data/DataSet.h"

namespace orv {

class TOrvExprNodeAggregated;

class TOrvAOGroupBy : public TOrvAO {
public:
  // Groups child by the groupBy items (none: one group). An item naming no column is looked for
  // among the select list's aliases (not an aggregate's); nothing found raises 20245 "Invalid
  // field for 'GROUP BY.' Table name = '%s', FieldName = '%s', i = %d, FieldExists = %d".
  TOrvAOGroupBy(std::unique_ptr<TOrvAO> child, const TOrvFields& groupBy,
                std::span<const TOrvSelectListItem> selectList);
  ~TOrvAOGroupBy() override;

  // The base operation without DISTINCT (the statement puts a projection on top for it), then
  // the checks: 20269 "Expression (Name=\"%s\", DisplayName=\"%s\") cannot be used with GROUP
  // BY. ..." for an expression neither aggregate nor made of group columns; 10341 "Cannot find
  // field %s in table %s" and 10342 "Field is not included in GROUP BY list. ..." for a plain
  // item matching nothing or a column that is not grouped.
  void SetResultFields(std::span<TOrvSelectListItem> fieldRefs, bool distinct) override;

  // The group columns' names, ";"-separated.
  const std::string& GetGroupByFields() const { return FGroupByFields; }

protected:
  void InternalFirst() override;
  void InternalNext() override;
  bool InternalGetEof() override { return FEOF; }
  int64_t InternalGetRecordCount() override { return FLeftAO->GetRecordCount(); }

private:
  struct TGroup;

  void InitAggregates();
  void AccumulateAggregates();
  // The aggregate nodes of the select list and of HAVING, in the order BindStates lends states.
  void FindAggregates();
  // Lends each aggregate node its state in group (nullptr: the nodes' own).
  void BindStates(TGroup* group);
  // Reads the input once and leaves FGroups in the order of their keys.
  void BuildGroups();
  // Makes group number FCurrent the node's row.
  void ShowGroup();
  // Accumulates the whole input as one group.
  void ReadAll();
  // Every aggregate column is COUNT(*) (at least one) and there is no HAVING: the input's count
  // answers.
  bool CanUseRecordCount() const;

  bool FAllFields;              // no GROUP BY list: one group
  std::vector<int32_t> FFields;  // the group columns
  std::string FGroupByFields;
  std::vector<TOrvExprNodeAggregated*> FAggregates;
  std::vector<std::unique_ptr<TGroup>> FGroups;  // in key order once built
  size_t FCurrent = 0;
  bool FEOF = false;
};

}  // namespace orv
