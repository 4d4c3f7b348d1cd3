/*
 * Narrows the index conditions of a search by merging them pairwise. MergeIndexConditions takes
 * the conditions index by index, asks CanMergeScanConditions about a pair, has the two keys
 * compared over their shared leading fields and passes the result to MergeConditions, which gets
 * the outcome from the table in Cell and rewrites the kept condition. The results gather in a
 * separate output array, so a contradiction can end the merge before the input is touched.
 * Duplicates that merging produced are dropped at the end, and the expression conditions are moved
 * in behind.
 */
#include "engine/storage/OrvConditionMerge.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace orv {

namespace {

// What a merge of a (kept in the output) with b (the input) keeps.
enum class TOutcome {
  Empty,      // no record satisfies both
  TakeA,      // a stands for both
  TakeB,      // a becomes a copy of b
  Fewer,      // a becomes the one with fewer key fields (a when both have as many)
  More,       // a becomes the one with more key fields (a when both have as many)
  MoreEqual,  // as More, then an equality: a lower-or-equal and a greater-or-equal bound meet
  Nothing,    // both stay
};

bool IsLowerBound(TOrvSearchCondition c) { return c == scGreater || c == scGreaterEqual; }
bool IsUpperBound(TOrvSearchCondition c) { return c == scLower || c == scLowerEqual; }
bool IsStrict(TOrvSearchCondition c) { return c == scLower || c == scGreater; }

// The merge table: a's operator by b's operator and the comparison r of their keys over the m
// fewer key fields. aHasM / bHasM: the condition has the more key fields (both when equal);
// aHasm / bHasm: it has the fewer.
TOutcome Cell(TOrvSearchCondition a, TOrvSearchCondition b, int32_t r, bool aHasM, bool bHasM,
              bool aHasm, bool bHasm, bool sameCount) {
  using enum TOutcome;
  switch (a) {
    case scEqual:
      switch (b) {
        case scEqual: return r == 0 ? More : Empty;
        // With = 5 and < 7, r is -1: a record equal to 5 is below 7, so the equality stands for
        // both. With < 5, r is 0 and no record is left.
        case scLower: return r < 0 ? TakeA : Empty;
        case scGreater: return r > 0 ? TakeA : Empty;
        // With <= (5,3), an equality on (5) alone still lets (5,4) through, so both stay. The
        // equality = (5,3) lies wholly inside <= (5) and can stand alone.
        case scLowerEqual: return r < 0 ? TakeA : r == 0 ? (aHasM ? TakeA : Nothing) : Empty;
        case scGreaterEqual: return r > 0 ? TakeA : r == 0 ? (aHasM ? TakeA : Nothing) : Empty;
        default: return Nothing;
      }
    case scLower:
      switch (b) {
        case scEqual: return r > 0 ? TakeB : Empty;
        // On equal leading fields the shorter strict bound is the narrower: (5,1) passes < (5,3)
        // but not < (5).
        case scLower: return r < 0 ? TakeA : r == 0 ? Fewer : TakeB;
        case scGreater: return r > 0 ? Nothing : Empty;
        case scLowerEqual: return r <= 0 ? TakeA : TakeB;
        // The bounds < (5) and >= (5,3) exclude each other, while < (5,3) and >= (5) still share
        // (5,1).
        case scGreaterEqual: return r < 0 ? Empty : r == 0 ? (aHasm ? Empty : Nothing) : Nothing;
        default: return Nothing;
      }
    case scGreater:
      switch (b) {
        case scEqual: return r < 0 ? TakeB : Empty;
        case scLower: return r < 0 ? Nothing : Empty;
        case scGreater: return r > 0 ? TakeA : r == 0 ? Fewer : TakeB;
        case scLowerEqual: return r > 0 ? Empty : r == 0 ? (aHasm ? Empty : Nothing) : Nothing;
        case scGreaterEqual: return r >= 0 ? TakeA : TakeB;
        default: return Nothing;
      }
    case scLowerEqual:
      switch (b) {
        case scEqual: return r > 0 ? TakeB : r == 0 ? (bHasM ? TakeB : Nothing) : Empty;
        // With equal keys the strict bound is the narrower, whichever has more key fields.
        case scLower: return r < 0 ? TakeA : TakeB;
        case scGreater: return r < 0 ? Empty : r == 0 ? (bHasm ? Empty : Nothing) : Nothing;
        // Here the longer key is the narrower, the reverse of the strict bounds: (5,4) passes <=
        // (5) but not <= (5,3).
        case scLowerEqual: return r < 0 ? TakeA : r == 0 ? More : TakeB;
        // Only keys of the same length close to one value: <= 5 with >= 5 is = 5. With <= (5) and
        // >= (5,3) the records from (5,3) up to the last 5 remain, so both bounds stay.
        case scGreaterEqual: return r < 0 ? Empty : r == 0 && sameCount ? MoreEqual : Nothing;
        default: return Nothing;
      }
    case scGreaterEqual:
      switch (b) {
        case scEqual: return r < 0 ? TakeB : r == 0 ? (bHasM ? TakeB : Nothing) : Empty;
        case scLower: return r > 0 ? Empty : r == 0 ? (bHasm ? Empty : Nothing) : Nothing;
        case scGreater: return r <= 0 ? TakeB : TakeA;
        case scLowerEqual: return r > 0 ? Empty : r == 0 && sameCount ? MoreEqual : Nothing;
        case scGreaterEqual: return r > 0 ? TakeA : r == 0 ? More : TakeB;
        default: return Nothing;
      }
    default:
      return Nothing;
  }
}

bool IsIndexCondition(const TOrvScanSearchCondition& condition) {
  return !condition.Expression && condition.IndexID != -1;
}

bool AreEqualConditions(const TOrvScanSearchCondition& a, const TOrvScanSearchCondition& b,
                        const TOrvConditionKeyCompare& compare) {
  // The keys are compared last, because the comparison is defined only for two conditions of one
  // index. Conditions without an operator never count as equal.
  return a.IndexID == b.IndexID && a.Condition == b.Condition && a.Condition != scNone &&
         a.KeyFieldCount == b.KeyFieldCount && a.PartialCompare == b.PartialCompare &&
         compare(a, b, a.KeyFieldCount) == 0;
}

}  // namespace

bool CanMergeScanConditions(const TOrvScanSearchCondition& a, const TOrvScanSearchCondition& b) {
  if (a.PartialCompare || b.PartialCompare) return false;
  // The table calls an equality and a strict bound with r = 0 empty, which holds only if the
  // equality covers the bound's fields. For = (5) with < (5,3) it would be wrong, as (5,1) meets
  // both, so such a pair is kept out of the table.
  if (a.Condition == scEqual && IsStrict(b.Condition)) return a.KeyFieldCount >= b.KeyFieldCount;
  if (b.Condition == scEqual && IsStrict(a.Condition)) return b.KeyFieldCount >= a.KeyFieldCount;
  return true;
}

TOrvMergeResult MergeConditions(TOrvScanSearchCondition& a, const TOrvScanSearchCondition& b,
                                int32_t r) {
  const int32_t m = std::min(a.KeyFieldCount, b.KeyFieldCount);
  const int32_t M = std::max(a.KeyFieldCount, b.KeyFieldCount);
  // For one field against two, m is 1 and M is 2. With equal counts all four flags are true.
  const TOutcome outcome =
      Cell(a.Condition, b.Condition, r, a.KeyFieldCount == M, b.KeyFieldCount == M,
           a.KeyFieldCount == m, b.KeyFieldCount == m, m == M);
  switch (outcome) {
    case TOutcome::Empty:
      return TOrvMergeResult::Empty;
    case TOutcome::Nothing:
      return TOrvMergeResult::Kept;
    case TOutcome::TakeA:
      break;
    case TOutcome::TakeB:
      a.Assign(b);
      break;
    case TOutcome::Fewer:
      if (a.KeyFieldCount != m) a.Assign(b);
      break;
    case TOutcome::More:
    case TOutcome::MoreEqual:
      if (a.KeyFieldCount != M) a.Assign(b);
      // This outcome needs equal field counts, so a still has its own key here and only its
      // operator changes.
      if (outcome == TOutcome::MoreEqual) a.Condition = scEqual;
      break;
  }
  return TOrvMergeResult::Merged;
}

bool MergeIndexConditions(TOrvScanSearchConditionArray& conditions,
                          const TOrvConditionKeyCompare& compare) {
  std::vector<int32_t> indexIDs;
  for (const auto& item : conditions.Items) {
    if (IsIndexCondition(*item) &&
        std::find(indexIDs.begin(), indexIDs.end(), item->IndexID) == indexIDs.end()) {
      indexIDs.push_back(item->IndexID);
    }
  }
  // Merges rewrite entries of this array and not of the input, so returning false halfway leaves
  // the caller's conditions intact.
  TOrvScanSearchConditionArray output;
  for (const int32_t indexID : indexIDs) {
    for (const auto& input : conditions.Items) {
      if (!IsIndexCondition(*input) || input->IndexID != indexID) continue;
      bool merged = false;
      // The input is tried against all kept conditions, even after a merge. With >= 1 and <= 10
      // kept, = 5 replaces both, and the two equal copies are reduced to one afterwards.
      for (const auto& kept : output.Items) {
        if (kept->IndexID != indexID || !CanMergeScanConditions(*kept, *input)) continue;
        const int32_t fields = std::min(kept->KeyFieldCount, input->KeyFieldCount);
        switch (MergeConditions(*kept, *input, compare(*kept, *input, fields))) {
          case TOrvMergeResult::Empty:
            return false;
          case TOrvMergeResult::Merged:
            merged = true;
            break;
          case TOrvMergeResult::Kept:
            break;
        }
      }
      if (!merged) output.AddCondition(*input);
    }
  }
  // Runs before the expressions are appended, so the key comparison meets index conditions only.
  RemoveDuplicateConditions(output, compare);
  for (auto& item : conditions.Items) {
    if (item->Expression) output.Items.push_back(std::move(item));
  }
  conditions.Items = std::move(output.Items);
  return true;
}

void RemoveDuplicateConditions(TOrvScanSearchConditionArray& conditions,
                               const TOrvConditionKeyCompare& compare) {
  for (int32_t i = 0; i < conditions.GetCount() && conditions.GetCount() > 1;) {
    bool duplicate = false;
    for (int32_t j = 0; j < conditions.GetCount() && !duplicate; ++j) {
      duplicate = j != i && AreEqualConditions(conditions.GetItem(i), conditions.GetItem(j), compare);
    }
    if (duplicate) {
      // The next entry slides into position i, so i must not advance. With equal entries at 0 and
      // 2, entry 0 goes and the later one survives.
      conditions.Delete(i);
    } else {
      ++i;
    }
  }
}

bool CanPairScanConditions(const TOrvScanSearchCondition& a, const TOrvScanSearchCondition& b) {
  if (a.Condition == scEqual || b.Condition == scEqual) return true;
  return (IsLowerBound(a.Condition) && IsUpperBound(b.Condition)) ||
         (IsUpperBound(a.Condition) && IsLowerBound(b.Condition));
}

}  // namespace orv
