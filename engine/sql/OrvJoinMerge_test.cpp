// The merge of two key-ordered inputs, and the lookup of a driving input in its own order among
// the scanned input's rows, against the nested loop they stand for: every join kind over small
// inputs with repeated keys, NULL keys, composite keys and a condition that refuses some pairs of
// an equal range, then seeded random inputs; the lookup's order of rows and its keys of several
// numeric types.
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
    const TRow& row = FRows.at(FPos);
    const std::optional<int32_t>& key = row.Key.at(static_cast<size_t>(keyNo));
    // A value's setters keep the type it holds: each key starts afresh, as a column's value does.
    value.Clear();
    if (key && FMixedTypes && row.Id % 3 != 2) {
      // The same number as a real or a 64-bit integer: it meets its equals of the other types.
      if (row.Id % 3 == 0) {
        value.SetAsDouble(*key);
      } else {
        value.SetAsInt64(*key);
      }
    } else if (key) {
      value.SetAsInteger(*key);
    } else {
      value.Clear(bftSignedInt32);
    }
  }
  std::string GetKeyName(int32_t keyNo) override { return FName + std::to_string(keyNo); }
  int32_t CurrentId() const { return FRows.at(FPos).Id; }

  std::string FName = "K";
  bool FMixedTypes = false;  // keys of some rows given as reals or 64-bit integers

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
                   const std::vector<TRow>& right, TKind kind, TCondition condition,
                   bool mixedTypes = false) {
  const bool merge = strategy == TStrategy::Merge;
  TRowsInput leftInput(left, merge), rightInput(right, merge);
  leftInput.FMixedTypes = rightInput.FMixedTypes = mixedTypes;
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
            TKind kind, TCondition condition, bool mixedTypes = false) {
  TPairs pairs = JoinInOrder(strategy, left, right, kind, condition, mixedTypes);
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

// Keys given as values of one type per row: integers of several widths, unsigned ones above the
// signed range, reals. A column whose scanned values share one integer type is compared by
// number with driving values of that type; every other pair takes the general comparison. The
// rows are the same either way.
TEST(JoinLookup, KeysOfSeveralNumericTypesMeetAsNumbers) {
  struct TValue {
    TOrvBaseFieldType Type;
    double Number;
  };
  using TTypedKey = std::vector<TValue>;
  class TTypedInput : public TOrvJoinInput {
  public:
    explicit TTypedInput(std::vector<TTypedKey> keys) : FKeys(std::move(keys)) {}
    void First() override { FPos = 0; }
    void Next() override { ++FPos; }
    bool Eof() override { return FPos >= FKeys.size(); }
    TBookmark GetBookmark() override { return TBookmark{static_cast<uint8_t>(FPos)}; }
    void GotoBookmark(const TBookmark& bookmark) override { FPos = bookmark.at(0); }
    void GetKeyValue(int32_t keyNo, TOrvVariant& value) override {
      const TValue& key = FKeys.at(FPos).at(static_cast<size_t>(keyNo));
      value.Clear();
      switch (key.Type) {
        case bftSignedInt16: {
          const auto number = static_cast<int16_t>(key.Number);
          value.SetData(&number, sizeof number, bftSignedInt16, true);
          break;
        }
        case bftUnsignedInt32: {
          const auto number = static_cast<uint32_t>(key.Number);
          value.SetData(&number, sizeof number, bftUnsignedInt32, true);
          break;
        }
        case bftSignedInt32: value.SetAsInteger(static_cast<int32_t>(key.Number)); break;
        case bftSignedInt64: value.SetAsInt64(static_cast<int64_t>(key.Number)); break;
        default: value.SetAsDouble(key.Number); break;
      }
    }
    std::string GetKeyName(int32_t keyNo) override { return "K" + std::to_string(keyNo); }
    size_t Position() const { return FPos; }

  private:
    std::vector<TTypedKey> FKeys;
    size_t FPos = 0;
  };
  const auto i16 = [](double n) { return TValue{bftSignedInt16, n}; };
  const auto i32 = [](double n) { return TValue{bftSignedInt32, n}; };
  const auto i64 = [](double n) { return TValue{bftSignedInt64, n}; };
  const auto u32 = [](double n) { return TValue{bftUnsignedInt32, n}; };
  const auto real = [](double n) { return TValue{bftDouble, n}; };
  struct TCase {
    const char* Name;
    std::vector<TTypedKey> Driving, Scanned;
    // (driving row, scanned row) in the order given, -1 for a driving row without partner.
    std::vector<std::pair<int, int>> Pairs;
  };
  const TCase cases[] = {
      {"unsigned keys above the signed range",
       {{u32(5)}, {u32(2147483648.0)}, {u32(4000000000.0)}, {u32(7)}},
       {{u32(4000000000.0)}, {u32(5)}, {u32(2147483648.0)}},
       {{0, 1}, {1, 2}, {2, 0}, {3, -1}}},
      // 2^32 + 5 is not 5, whose low 32 bits it shares.
      {"negative and wide keys", {{i64(1e10)}, {i64(-5)}, {i64(0)}, {i64(5)}},
       {{i64(-5)}, {i64(1e10)}, {i64(0)}, {i64(4294967301.0)}}, {{0, 1}, {1, 0}, {2, 2}, {3, -1}}},
      {"driving values of other types than the column's",
       {{real(2)}, {i64(3)}, {i16(1)}, {real(2.5)}, {i32(2)}},
       {{i32(1)}, {i32(2)}, {i32(3)}},
       {{0, 1}, {1, 2}, {2, 0}, {3, -1}, {4, 1}}},
      {"a column of several types", {{i32(2)}, {i32(1)}, {i32(3)}, {real(1)}},
       {{i32(2)}, {real(1)}, {i64(3)}, {real(2)}, {i16(1)}},
       {{0, 0}, {0, 3}, {1, 1}, {1, 4}, {2, 2}, {3, 1}, {3, 4}}},
      {"an integer column beside a real one",
       {{i32(1), real(0.5)}, {i32(1), real(2.5)}, {i32(2), real(2.5)}},
       {{i32(1), real(2.5)}, {i32(1), real(0.5)}, {i32(2), real(0.5)}},
       {{0, 1}, {1, 0}, {2, -1}}},
  };
  for (const TCase& c : cases) {
    TTypedInput driving(c.Driving), scanned(c.Scanned);
    TOrvJoinLookup lookup(driving, scanned, static_cast<int32_t>(c.Driving[0].size()), true, true,
                          nullptr);
    std::vector<std::pair<int, int>> pairs;
    for (bool row = lookup.First(); row; row = lookup.Next()) {
      pairs.emplace_back(static_cast<int>(driving.Position()),
                         lookup.ScannedNull() ? -1 : static_cast<int>(scanned.Position()));
    }
    EXPECT_EQ(pairs, c.Pairs) << c.Name;
  }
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
      for (bool mixedTypes : {false, true}) {
        ASSERT_EQ(Join(TStrategy::Lookup, left, right, kind, condition, mixedTypes),
                  NestedLoop(left, right, kind, condition))
            << "lookup, seed " << seed << ", kind " << static_cast<int>(kind)
            << (mixedTypes ? ", mixed types" : "");
      }
    }
  }
}

}  // namespace
}  // namespace orv
