// The merge of two key-ordered inputs, and the lookup of a driving input in its own order among
// the scanned input's rows, against the nested loop they stand for: every join kind over small
// inputs with repeated keys, NULL keys, composite keys and a condition that refuses some pairs of
// an equal range, then seeded random inputs; the lookup's order of rows.
#include "engine/sql/OrvJoinMerge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "engine/foundations/OrvExcept.h"
#include "engine/sql/OrvJoinLookup.h"
#include "testing/CrashCampaign.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using orv::testing::Raised;
using TKey = std::vector<std::optional<int32_t>>;

struct TRow {
  int32_t Id;
  TKey Key;
};

// Rows in ascending key order (NULL lowest), as an index gives them, or in the order given.
class TRowsInput : public TOrvJoinInput {
public:
  explicit TRowsInput(std::vector<TRow> rows, bool keyOrder = true) : FRows(std::move(rows)) {
    if (!keyOrder) return;
    std::stable_sort(FRows.begin(), FRows.end(),
                     [](const TRow& a, const TRow& b) { return a.Key < b.Key; });
  }
  void First() override { FPos = 0; }
  void Next() override {
    if (FPos < FRows.size()) ++FPos;
  }
  bool Eof() override { return FPos >= FRows.size(); }
  TBookmark GetBookmark() override {
    EXPECT_FALSE(Eof()) << "a bookmark is taken only on a row";
    return TBookmark{static_cast<uint8_t>(FPos)};
  }
  void GotoBookmark(const TBookmark& bookmark) override { FPos = bookmark.at(0); }
  void GetKeyValue(int32_t keyNo, TOrvVariant& value) override {
    const std::optional<int32_t>& key = FRows.at(FPos).Key.at(static_cast<size_t>(keyNo));
    if (key) {
      value.SetAsInteger(*key);
    } else {
      value.Clear(bftSignedInt32);
    }
  }
  std::string GetKeyName(int32_t keyNo) override { return FName + std::to_string(keyNo); }
  int32_t CurrentId() const { return FRows.at(FPos).Id; }

  std::string FName = "K";

private:
  std::vector<TRow> FRows;
  size_t FPos = 0;
};

// (left id, right id), -1 for a NULL side.
using TPairs = std::vector<std::pair<int32_t, int32_t>>;

enum class TKind { Inner, Left, Right, Full };

using TCondition = bool (*)(int32_t leftId, int32_t rightId);

bool Matches(const TKey& a, const TKey& b) {
  for (size_t k = 0; k < a.size(); ++k) {
    if (!a[k] || !b[k] || *a[k] != *b[k]) return false;
  }
  return true;
}

TPairs NestedLoop(const std::vector<TRow>& left, const std::vector<TRow>& right, TKind kind,
                  TCondition condition) {
  TPairs pairs;
  std::vector<bool> rightMatched(right.size(), false);
  for (const TRow& l : left) {
    bool matched = false;
    for (size_t r = 0; r < right.size(); ++r) {
      if (Matches(l.Key, right[r].Key) && (!condition || condition(l.Id, right[r].Id))) {
        pairs.emplace_back(l.Id, right[r].Id);
        matched = true;
        rightMatched[r] = true;
      }
    }
    if (!matched && (kind == TKind::Left || kind == TKind::Full)) pairs.emplace_back(l.Id, -1);
  }
  for (size_t r = 0; r < right.size(); ++r) {
    if (!rightMatched[r] && (kind == TKind::Right || kind == TKind::Full)) {
      pairs.emplace_back(-1, right[r].Id);
    }
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

enum class TStrategy { Merge, Lookup };

// The pairs in the order given (the merge's inputs in key order, the lookup's as they come).
TPairs JoinInOrder(TStrategy strategy, const std::vector<TRow>& left,
                   const std::vector<TRow>& right, TKind kind, TCondition condition) {
  const bool merge = strategy == TStrategy::Merge;
  TRowsInput leftInput(left, merge), rightInput(right, merge);
  const bool rightDrives = kind == TKind::Right;
  TRowsInput& driving = rightDrives ? rightInput : leftInput;
  TRowsInput& scanned = rightDrives ? leftInput : rightInput;
  const int32_t keyCount =
      left.empty() ? (right.empty() ? 0 : static_cast<int32_t>(right[0].Key.size()))
                   : static_cast<int32_t>(left[0].Key.size());
  std::function<bool()> test;
  if (condition) {
    test = [&] { return condition(leftInput.CurrentId(), rightInput.CurrentId()); };
  }
  std::unique_ptr<TOrvJoinRows> rows;
  if (merge) {
    rows = std::make_unique<TOrvJoinMerge>(driving, scanned, keyCount, !rightDrives,
                                           kind != TKind::Inner, kind == TKind::Full, test);
  } else {
    rows = std::make_unique<TOrvJoinLookup>(driving, scanned, keyCount, !rightDrives,
                                            kind != TKind::Inner, test);
  }
  TPairs pairs;
  for (bool row = rows->First(); row; row = rows->Next()) {
    EXPECT_FALSE(rows->DrivingNull() && rows->ScannedNull());
    const int32_t drivingId = rows->DrivingNull() ? -1 : driving.CurrentId();
    const int32_t scannedId = rows->ScannedNull() ? -1 : scanned.CurrentId();
    pairs.emplace_back(rightDrives ? scannedId : drivingId, rightDrives ? drivingId : scannedId);
  }
  if (merge) {
    EXPECT_TRUE(static_cast<TOrvJoinMerge&>(*rows).Eof());
  }
  EXPECT_FALSE(rows->Next()) << "the end stays the end";
  return pairs;
}

TPairs Join(TStrategy strategy, const std::vector<TRow>& left, const std::vector<TRow>& right,
            TKind kind, TCondition condition) {
  TPairs pairs = JoinInOrder(strategy, left, right, kind, condition);
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

TPairs Merge(const std::vector<TRow>& left, const std::vector<TRow>& right, TKind kind,
             TCondition condition) {
  return Join(TStrategy::Merge, left, right, kind, condition);
}

std::vector<TRow> Rows(int32_t firstId, const std::vector<std::optional<int32_t>>& keys) {
  std::vector<TRow> rows;
  for (const auto& key : keys) rows.push_back({firstId++, TKey{key}});
  return rows;
}

const TKind kAllKinds[] = {TKind::Inner, TKind::Left, TKind::Right, TKind::Full};
// The kinds a lookup serves: its scanned side is never kept.
const TKind kLookupKinds[] = {TKind::Inner, TKind::Left, TKind::Right};

bool OddSum(int32_t l, int32_t r) { return (l + r) % 2 == 1; }
bool Never(int32_t, int32_t) { return false; }

TEST(JoinMerge, SmallInputsGiveTheNestedLoopRowsForEveryKind) {
  const std::optional<int32_t> null;
  struct TCase {
    const char* Name;
    std::vector<TRow> Left, Right;
    TCondition Condition;
  };
  const TCase cases[] = {
      {"keys twice on both sides", Rows(1, {1, 2, 2, 3}), Rows(11, {2, 2, 3, 4}), nullptr},
      {"NULL keys never meet", Rows(1, {null, null, 1}), Rows(11, {null, 1, 1}), nullptr},
      {"empty right", Rows(1, {1, 2}), {}, nullptr},
      {"empty left", {}, Rows(11, {1, 2}), nullptr},
      {"no common key", Rows(1, {1, 3, 5}), Rows(11, {2, 4, 6}), nullptr},
      // The condition refuses the first partner of the range: the second left row of the same
      // key must still find the later ones.
      {"condition inside a range", Rows(1, {2, 2, 2}), Rows(11, {2, 2, 2, 2}), OddSum},
      {"condition refuses all", Rows(1, {1, 2}), Rows(11, {1, 2}), Never},
  };
  for (const TCase& c : cases) {
    for (TKind kind : kAllKinds) {
      EXPECT_EQ(Merge(c.Left, c.Right, kind, c.Condition),
                NestedLoop(c.Left, c.Right, kind, c.Condition))
          << c.Name << ", kind " << static_cast<int>(kind);
    }
    for (TKind kind : kLookupKinds) {
      EXPECT_EQ(Join(TStrategy::Lookup, c.Left, c.Right, kind, c.Condition),
                NestedLoop(c.Left, c.Right, kind, c.Condition))
          << "lookup: " << c.Name << ", kind " << static_cast<int>(kind);
    }
  }
}

TEST(JoinMerge, KeysTwiceOnBothSidesGiveFourPairs) {
  const TPairs pairs = Merge(Rows(1, {7, 7}), Rows(11, {7, 7}), TKind::Inner, nullptr);
  EXPECT_EQ(pairs, (TPairs{{1, 11}, {1, 12}, {2, 11}, {2, 12}}));
}

TEST(JoinMerge, WithoutKeysEveryPairIsTried) {
  std::vector<TRow> left = {{1, {}}, {2, {}}, {3, {}}};
  std::vector<TRow> right = {{11, {}}, {12, {}}, {13, {}}, {14, {}}};
  EXPECT_EQ(Merge(left, right, TKind::Inner, nullptr).size(), 12u);
  for (TKind kind : kAllKinds) {
    EXPECT_EQ(Merge(left, right, kind, OddSum), NestedLoop(left, right, kind, OddSum));
  }
  EXPECT_TRUE(Merge(left, {}, TKind::Inner, nullptr).empty());
}

TEST(JoinMerge, CompositeKeysWithNullsInEitherColumn) {
  const std::optional<int32_t> null;
  const std::vector<TRow> left = {{1, {1, null}}, {2, {1, 2}}, {3, {null, 2}}, {4, {1, 2}}};
  const std::vector<TRow> right = {{11, {1, null}}, {12, {1, 2}}, {13, {2, 2}}, {14, {null, null}}};
  for (TKind kind : kAllKinds) {
    EXPECT_EQ(Merge(left, right, kind, nullptr), NestedLoop(left, right, kind, nullptr))
        << static_cast<int>(kind);
  }
  for (TKind kind : kLookupKinds) {
    EXPECT_EQ(Join(TStrategy::Lookup, left, right, kind, nullptr),
              NestedLoop(left, right, kind, nullptr))
        << "lookup, kind " << static_cast<int>(kind);
  }
}

// The lookup reads the driving input in its own order and gives each driving row's partners in
// the scanned input's order; a row without partner of a kept side comes in its place, and a NULL
// key finds none. The scanned rows here are out of key order, so they are sorted (stably).
TEST(JoinLookup, RowsComeInTheDrivingOrderThenTheScannedOrderOfEachKey) {
  const std::optional<int32_t> null;
  const std::vector<TRow> left = Rows(1, {3, 1, null, 2, 1});
  const std::vector<TRow> right = Rows(11, {1, 2, 1, null, 2});
  EXPECT_EQ(JoinInOrder(TStrategy::Lookup, left, right, TKind::Inner, nullptr),
            (TPairs{{2, 11}, {2, 13}, {4, 12}, {4, 15}, {5, 11}, {5, 13}}));
  EXPECT_EQ(JoinInOrder(TStrategy::Lookup, left, right, TKind::Left, nullptr),
            (TPairs{{1, -1}, {2, 11}, {2, 13}, {3, -1}, {4, 12}, {4, 15}, {5, 11}, {5, 13}}));
  // A right outer join drives from the right: its rows in their order, the left partners in
  // theirs.
  EXPECT_EQ(JoinInOrder(TStrategy::Lookup, left, right, TKind::Right, nullptr),
            (TPairs{{2, 11}, {5, 11}, {4, 12}, {2, 13}, {5, 13}, {-1, 14}, {4, 15}}));
  // A condition that refuses every partner of a kept row gives it alone, once.
  EXPECT_EQ(JoinInOrder(TStrategy::Lookup, Rows(1, {1}), Rows(11, {1, 1}), TKind::Left, Never),
            (TPairs{{1, -1}}));
}

TEST(JoinMerge, KeysThatCannotBeComparedRaise10328NamingLeftThenRight) {
  // A BLOB has no order.
  class TBlobInput : public TRowsInput {
  public:
    using TRowsInput::TRowsInput;
    void GetKeyValue(int32_t, TOrvVariant& value) override {
      value.SetData("abc", 3, bftBlob, true);
    }
  };
  TRowsInput left(Rows(1, {1}));
  TBlobInput right(Rows(11, {1}));
  left.FName = "L.K";
  right.FName = "R.K";
  for (bool rightDrives : {false, true}) {
    TOrvJoinInput& driving = rightDrives ? static_cast<TOrvJoinInput&>(right) : left;
    TOrvJoinInput& scanned = rightDrives ? static_cast<TOrvJoinInput&>(left) : right;
    TOrvJoinMerge merge(driving, scanned, 1, !rightDrives, false, false, nullptr);
    TOrvJoinLookup lookup(driving, scanned, 1, !rightDrives, false, nullptr);
    for (TOrvJoinRows* rows : {static_cast<TOrvJoinRows*>(&merge),
                               static_cast<TOrvJoinRows*>(&lookup)}) {
      const EOrvException error = Raised([&] { rows->First(); });
      EXPECT_EQ(error.NativeError, 10328);
      EXPECT_NE(error.Message.find("Cannot compare values for fields: L.K0, R.K0. Error: "),
                std::string::npos)
          << error.Message;
    }
  }
}

// Random inputs of 0 to 12 rows with one or two key columns over a few values and NULLs.
TEST(JoinMerge, RandomInputsMatchTheNestedLoop) {
  const int rounds = testing::FullCampaigns() ? 20000 : 400;
  for (int seed = 1; seed <= rounds; ++seed) {
    std::mt19937 random(static_cast<uint32_t>(seed));
    const size_t keyCount = 1 + random() % 2;
    const auto makeRows = [&](int32_t firstId) {
      std::vector<TRow> rows(random() % 13);
      for (TRow& row : rows) {
        row.Id = firstId++;
        for (size_t k = 0; k < keyCount; ++k) {
          if (random() % 4 == 0) {
            row.Key.emplace_back();
          } else {
            row.Key.emplace_back(static_cast<int32_t>(random() % 4));
          }
        }
      }
      return rows;
    };
    const std::vector<TRow> left = makeRows(1);
    const std::vector<TRow> right = makeRows(101);
    const TCondition condition = random() % 2 ? OddSum : nullptr;
    for (TKind kind : kAllKinds) {
      ASSERT_EQ(Merge(left, right, kind, condition), NestedLoop(left, right, kind, condition))
          << "seed " << seed << ", kind " << static_cast<int>(kind);
    }
    for (TKind kind : kLookupKinds) {
      ASSERT_EQ(Join(TStrategy::Lookup, left, right, kind, condition),
                NestedLoop(left, right, kind, condition))
          << "lookup, seed " << seed << ", kind " << static_cast<int>(kind);
    }
  }
}

}  // namespace
}  // namespace orv
