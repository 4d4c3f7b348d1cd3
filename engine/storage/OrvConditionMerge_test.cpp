// Merging index conditions: every operator pair over keys of one and two fields checked against
// the records each condition accepts, and the merge of a whole condition array.
#include "engine/storage/OrvConditionMerge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace orv {
namespace {

constexpr std::array<TOrvSearchCondition, 5> Operators = {scEqual, scLower, scGreater,
                                                          scLowerEqual, scGreaterEqual};
// Two fields are the fewest that allow keys of different lengths, and the table's hardest cases
// depend on those. It is also the size of the key buffers and of the records.
constexpr int32_t Fields = 2;

// Keys are bytes, one per field, compared in order: a small stand-in for an index's key order.
int32_t CompareKeys(const uint8_t* a, const uint8_t* b, int32_t fieldCount) {
  // The first differing field decides: (1,3) against (2,1) gives -1, whatever the second field
  // holds. Over one field, (2,1) and (2,3) are equal.
  for (int32_t i = 0; i < fieldCount; ++i) {
    if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
  }
  return 0;
}

const TOrvConditionKeyCompare ByBytes = [](const TOrvScanSearchCondition& a,
                                           const TOrvScanSearchCondition& b, int32_t fieldCount) {
  return CompareKeys(a.KeyRecordBuffer, b.KeyRecordBuffer, fieldCount);
};

void MakeCondition(TOrvScanSearchCondition& condition, TOrvSearchCondition op,
                   std::vector<uint8_t> key, int32_t indexID = 1) {
  condition.Condition = op;
  condition.IndexID = indexID;
  condition.KeyFieldCount = static_cast<int32_t>(key.size());
  condition.AllocateKeyRecordBuffer(Fields);
  // A one-field key {5} is stored as 5, 0 with a key field count of 1. The padding gives the
  // unused byte a fixed value, and comparisons over the key field count do not reach it.
  std::fill_n(condition.KeyRecordBuffer, Fields, 0);
  std::copy(key.begin(), key.end(), condition.KeyRecordBuffer);
}

bool Accepts(const TOrvScanSearchCondition& condition, const uint8_t* record) {
  // The record comes first in the comparison, so -1 means it lies below the key. This judges a
  // condition without using the merge table, which makes it a fair check of that table.
  return IsConditionSatisfied(
      condition.Condition, CompareKeys(record, condition.KeyRecordBuffer, condition.KeyFieldCount));
}

std::vector<std::vector<uint8_t>> Keys(int32_t fieldCount) {
  // Gives 3 keys of one field or 9 of two, so a pair of operators meets (3 + 9) squared, or 144,
  // pairs of keys.
  std::vector<std::vector<uint8_t>> keys;
  for (uint8_t a = 1; a <= 3; ++a) {
    if (fieldCount == 1) {
      keys.push_back({a});
      continue;
    }
    for (uint8_t b = 1; b <= 3; ++b) keys.push_back({a, b});
  }
  return keys;
}

std::string Describe(const TOrvScanSearchCondition& c) {
  std::string text = std::to_string(c.Condition) + "(";
  for (int32_t i = 0; i < c.KeyFieldCount; ++i) text += std::to_string(c.KeyRecordBuffer[i]) + " ";
  return text + ")";
}

// Records range one value beyond the keys on both sides, so that every bound has records on
// each side of it.
TEST(ConditionMerge, MergedConditionAcceptsExactlyTheIntersection) {
  std::vector<std::array<uint8_t, Fields>> records;
  for (uint8_t a = 0; a <= 4; ++a) {
    for (uint8_t b = 0; b <= 4; ++b) records.push_back({a, b});
  }
  int32_t merges = 0;
  for (const TOrvSearchCondition opA : Operators) {
    for (const TOrvSearchCondition opB : Operators) {
      for (int32_t fieldsA = 1; fieldsA <= Fields; ++fieldsA) {
        for (int32_t fieldsB = 1; fieldsB <= Fields; ++fieldsB) {
          for (const auto& keyA : Keys(fieldsA)) {
            for (const auto& keyB : Keys(fieldsB)) {
              TOrvScanSearchCondition a, b, merged;
              MakeCondition(a, opA, keyA);
              MakeCondition(b, opB, keyB);
              // Pairs the merge refuses, such as = (2) with < (2,3), are left out because the
              // table makes no promise for them.
              if (!CanMergeScanConditions(a, b)) continue;
              // MergeConditions overwrites its first argument, while the loop below still needs
              // the original a to work out the intersection.
              merged.Assign(a);
              const int32_t r = ByBytes(a, b, std::min(fieldsA, fieldsB));
              const TOrvMergeResult result = MergeConditions(merged, b, r);
              bool intersectionEmpty = true;
              for (const auto& record : records) {
                const bool both = Accepts(a, record.data()) && Accepts(b, record.data());
                intersectionEmpty = intersectionEmpty && !both;
                if (result == TOrvMergeResult::Merged) {
                  ASSERT_EQ(Accepts(merged, record.data()), both)
                      << Describe(a) << " with " << Describe(b) << " gave " << Describe(merged)
                      << " at record " << int(record[0]) << "," << int(record[1]);
                }
              }
              // Only this direction is checked. The bounds < 3 and > 2 stay as Kept, although no
              // byte value lies between them, because the merge knows the order of two keys and
              // not whether values exist in between.
              if (result == TOrvMergeResult::Empty) {
                ASSERT_TRUE(intersectionEmpty) << Describe(a) << " with " << Describe(b);
              }
              merges += result == TOrvMergeResult::Merged;
            }
          }
        }
      }
    }
  }
  // Without this the test would also pass if no pair ever merged.
  EXPECT_GT(merges, 0);
}

TEST(ConditionMerge, EqualityOnlyMergesWithAStrictBoundOverNoMoreFields) {
  TOrvScanSearchCondition equality, lower, partial;
  MakeCondition(equality, scEqual, {5});
  MakeCondition(lower, scLower, {5, 3});
  MakeCondition(partial, scGreaterEqual, {2});
  EXPECT_FALSE(CanMergeScanConditions(equality, lower));
  EXPECT_FALSE(CanMergeScanConditions(lower, equality));
  // With two fields the equality fixes both columns the bound looks at, so = (5,1) lies wholly
  // inside < (5,3).
  MakeCondition(equality, scEqual, {5, 1});
  EXPECT_TRUE(CanMergeScanConditions(equality, lower));
  // The operators and field counts of this pair would allow a merge; the partial flag alone
  // refuses it.
  partial.PartialCompare = true;
  EXPECT_FALSE(CanMergeScanConditions(partial, lower));
}

// Builds a condition array entry by entry and reduces it to short strings, so that one comparison
// covers the order, operators and keys of the whole array.
class ConditionArrayMerge : public ::testing::Test {
protected:
  void Add(TOrvSearchCondition op, std::vector<uint8_t> key, int32_t indexID = 1,
           bool partial = false) {
    TOrvScanSearchCondition condition;
    MakeCondition(condition, op, key, indexID);
    condition.PartialCompare = partial;
    Conditions.AddCondition(condition);
  }
  // Operator and first key byte of every entry, expressions as "E".
  std::vector<std::string> Shape() const {
    std::vector<std::string> shape;
    for (const auto& item : Conditions.Items) {
      // An index entry reads as index, operator number and first key byte: 2:3:7 is index 2,
      // scGreater, key 7.
      shape.push_back(item->Expression ? "E"
                                       : std::to_string(item->IndexID) + ":" +
                                             std::to_string(item->Condition) + ":" +
                                             std::to_string(item->KeyRecordBuffer[0]));
    }
    return shape;
  }

  TOrvScanSearchConditionArray Conditions;
  // Stands for an expression entry; never called.
  TOrvBaseExpression* const FakeExpression = reinterpret_cast<TOrvBaseExpression*>(8);
};

TEST_F(ConditionArrayMerge, ContradictoryBoundsLeaveTheArrayAsItWas) {
  Add(scGreaterEqual, {10});
  Conditions.AddExpression(FakeExpression);
  Add(scLowerEqual, {20});
  // By the time this equality is reached, the output holds >= 10 and <= 20. It first replaces the
  // lower bound with = 30 and only then contradicts <= 20, so the test also shows that a merge
  // already made does not leak into the caller's array.
  Add(scEqual, {30});
  const auto before = Shape();
  EXPECT_FALSE(MergeIndexConditions(Conditions, ByBytes));
  EXPECT_EQ(Shape(), before);
}

TEST_F(ConditionArrayMerge, BoundsNarrowPerIndexAndExpressionsFollow) {
  Conditions.AddExpression(FakeExpression);
  Add(scGreater, {7}, 2);
  Add(scGreaterEqual, {5});
  Add(scGreaterEqual, {7}, 2);  // the strict bound stays
  Add(scLowerEqual, {5});       // meets the lower bound: an equality
  Add(scGreaterEqual, {1}, 3, true);
  Add(scGreaterEqual, {1}, 3, true);  // a duplicate partial bound; one stays
  Add(scLowerEqual, {2}, 3, true);   // partial: never merged
  EXPECT_TRUE(MergeIndexConditions(Conditions, ByBytes));
  // Index 2 leads because its condition came before that of index 1, and the expression moves from
  // first place to last. The two partial bounds of index 3 stay side by side.
  EXPECT_EQ(Shape(), (std::vector<std::string>{"2:3:7", "1:1:5", "3:5:1", "3:4:2", "E"}));
}

}  // namespace
}  // namespace orv
