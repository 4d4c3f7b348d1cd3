// Merging the index conditions of a search. The conditions that a search gathers for one index (a
// range's bounds, the DISTINCT bound, the comparisons a filter's expressions can serve) are merged
// pairwise into at most a lower and an upper bound, so that the index scan is as narrow as the
// conditions allow and contradictory conditions end the search without reading a record.
//
// A condition with k key fields accepts a record when the record's first k index columns compare
// with its key as its operator says. A merge keeps one of the two conditions, or finds that no
// record satisfies both ("empty"), or leaves both; a condition kept accepts exactly the records
// both accept. Partial (prefix) conditions are never merged.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/storage/OrvScanConditions.h"

namespace orv {

// Compares the keys of two conditions of one index over their first fieldCount key fields: -1, 0
// or 1 in index order.
using TOrvConditionKeyCompare = std::function<int32_t(
    const TOrvScanSearchCondition& a, const TOrvScanSearchCondition& b, int32_t fieldCount)>;

enum class TOrvMergeResult { Empty, Merged, Kept };

// Neither is partial, and an equality paired with a strict bound has at least as many key fields
// as the bound.
bool CanMergeScanConditions(const TOrvScanSearchCondition& a, const TOrvScanSearchCondition& b);
// Merges b into a (both on one index; r compares a's key with b's over the fewer key fields):
// Empty when no record satisfies both; Merged when a now stands for both; Kept when both stay.
TOrvMergeResult MergeConditions(TOrvScanSearchCondition& a, const TOrvScanSearchCondition& b,
                                int32_t r);
// Merges the index conditions of each index (in order of first appearance), removes duplicates
// and puts the expression conditions after them in their order. False, the array unchanged, when
// the conditions contradict each other.
bool MergeIndexConditions(TOrvScanSearchConditionArray& conditions,
                          const TOrvConditionKeyCompare& compare);
// Of several equal index conditions (index, operator, key field count, partial compare and key)
// the last stays.
void RemoveDuplicateConditions(TOrvScanSearchConditionArray& conditions,
                               const TOrvConditionKeyCompare& compare);
// Whether two conditions of one index can be a scan's start and end: one bounds from below and the
// other from above, or one is an equality.
bool CanPairScanConditions(const TOrvScanSearchCondition& a, const TOrvScanSearchCondition& b);

}  // namespace orv
