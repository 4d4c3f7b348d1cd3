// TOrvAOJoin: two inputs combined by a cross, inner, left, right or full outer join. Key columns
// come from equalities of ON, from USING or from NATURAL (every pair of equally named columns);
// a further join condition may refuse pairs. A join with keys whose unmatched scanned rows are
// not kept (inner, left and right outer) looks each row of the driving input up among the other
// input's rows, held in memory in key order (TOrvJoinLookup): the driving input is read once, in
// its own order, and never sorted. A full outer join reads both inputs in ascending key order
// (each is asked for that order through SetIndex) and merges them row by row (TOrvJoinMerge); a
// join without keys tries every pair. The rows are those of the nested loop: each pair with
// equal non-NULL keys and a true condition, and, for each side an outer join keeps, each row of
// that side without such a pair, once, with the other side's columns NULL. Their order is the
// driving input's for a lookup (an outer join's kept side drives; an inner join's larger input),
// key order for a merge; a query that needs an order asks for it with ORDER BY.
//
// The join's columns are the left input's followed by the right input's, each reading its input
// column under the same name. Inner and full outer joins put the smaller input on the left when
// both have run; the columns keep their order.
//
// A join under DISTINCT (its own, or one handed down from the join above) hands it on, before
// its inputs run, to each input that materialises rows of its own: the input keeps one row per
// combination of the columns the join reads from it (the columns it shows, its keys and what its
// condition reads), which changes how often a joined row occurs but not which rows occur.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/sql/OrvAO.h"
#include "engine/sql/OrvJoinMerge.h"
#include "engine/sql/OrvSelectList.h"
#include "engine/sql/OrvTableReference.h"

namespace orv {

class TOrvAOJoin : public TOrvAO {
public:
  // Takes both inputs and the condition over. keyFields1 and keyFields2 name the key columns
  // pairwise (either input may hold either column of a pair); they are ignored for a natural
  // join. An inner join without keys and without condition is a cross join. Raises:
  //   10330 "Error - different list lengths. L1 = %d, L2 = %d" for key lists of unequal length;
  //   10331 (first list), 10332 (second list) "Invalid field for join operation. Table name =
  //     '%s', FieldName = '%s', i = %d, FieldExists = %d" for a key naming no column or several;
  //   10334 "Both join fields are from the same table. Field1 = '%s', Field2 = '%s', No1 = %d,
  //     No2 = %d." for a pair taken from one input;
  //   20491 "Join fields '%s' and '%s' cannot be compared" for a pair whose columns are not both
  //     numeric, both text, both date-time or both Boolean (each input is sorted by its own type).
  TOrvAOJoin(std::unique_ptr<TOrvAO> leftChild, std::unique_ptr<TOrvAO> rightChild,
             TOrvJoinType joinType, bool isNatural, const TOrvFields& keyFields1,
             const TOrvFields& keyFields2, std::unique_ptr<TOrvExpression> joinCondition);
  ~TOrvAOJoin() override;

  TOrvJoinType GetJoinType() const { return FJoinType; }
  bool IsOuterJoin() const override { return FOuterJoin; }
  // The key columns of this node, pairwise: FFields1 from the left input, FFields2 from the
  // right one.
  const std::vector<int32_t>& GetKeyFields1() const { return FFields1; }
  const std::vector<int32_t>& GetKeyFields2() const { return FFields2; }
  TOrvExpression* GetJoinCondition() const { return FJoinCondition.get(); }

  // Binds the join condition to this node (and the outer query), then runs the node.
  void Execute(bool isRootAO, TOrvAO* parentQueryAO, TOrvCursor* parentCursor) override;

protected:
  // Inner and full outer joins put the input with fewer records on the left.
  void ChildrenExecuted() override;
  void InternalFirst() override;
  void InternalNext() override;
  bool InternalGetEof() override { return FEof; }
  // A cross join's count is the product of its inputs' counts.
  int64_t InternalGetRecordCount() override;

private:
  // DISTINCT handed to the inputs, when this join has DISTINCT, no filter, no TOP or first row,
  // no computed column and a condition whose columns are known.
  void PushDistinctToChildren();
  // DISTINCT over the columns of child that the join columns readColumns read, unless child is
  // a table, a grouping, has a filter, TOP, first row or DISTINCT of its own, or one of those
  // columns is hidden there, a BLOB, or shares its name with another column of child.
  void PushDistinctToChild(TOrvAO& child, const std::vector<int32_t>& readColumns);
  // A column reading column childFieldNo of child, under the same name and hidden mark.
  void LinkInputColumn(TOrvAO* child, int32_t childFieldNo);
  void AddNaturalKeys();
  // Resolves one key list into keyColumns (one match each, else errorCode).
  void ResolveKeys(const TOrvFields& keyFields, std::vector<int32_t>& keyColumns,
                   int32_t errorCode);
  // Orders each pair left input first, checks it, and asks each input for its key order.
  void OrderKeysByInput();
  // The condition holds for the inputs' current rows (always without one).
  bool JoinConditionHolds();
  // Whether the rows come from a merge (a full outer join, a join without keys) rather than a
  // lookup.
  bool MergesInputs() const;
  // Shows the merge's current row: the NULL sides, or the end.
  void TakeMergeRow(bool found);

  TOrvJoinType FJoinType;
  bool FDekart = false;      // cross join
  bool FInnerJoin = false;
  bool FOuterJoin = false;   // left, right or full outer
  std::vector<int32_t> FFields1, FFields2;
  std::unique_ptr<TOrvExpression> FJoinCondition;  // nil when none
  // While the rows are streamed: the inputs as the merge reads them (the right input drives a
  // right outer join) and the merge.
  std::unique_ptr<TOrvJoinInput> FDrivingInput, FScannedInput;
  std::unique_ptr<TOrvJoinRows> FRows;
  bool FRightDrives = false;
  bool FEof = false;
};

}  // namespace orv
