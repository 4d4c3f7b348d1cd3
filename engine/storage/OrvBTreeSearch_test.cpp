// Condition search (the first or last entry satisfying =, <, >, <=, >= or none) and the integrity
// check.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "engine/storage/OrvBTreePage.h"
#include "engine/storage/OrvIndexDefs.h"
#include "testing/RaisedErrors.h"
#include "testing/TestBTree.h"
#include "testing/TestTableData.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::TTestBTree;
using testing::TTestEntry;

// Equality covers all four fields, LeafPageNo included, and a default-made value stands for a
// miss. A result from a tree therefore has to pass through WithoutLeaf before it can equal an
// expected value, whose leaf is -1.
struct TFound {
  bool Found = false;
  int32_t Key = 0;
  uint16_t Value = 0;
  int32_t LeafPageNo = -1;
  friend bool operator==(const TFound&, const TFound&) = default;
};

// The leaf page is left out, so two values that differ just in LeafPageNo print alike in a failure
// message.
std::ostream& operator<<(std::ostream& out, const TFound& f) {
  return out << (f.Found ? "" : "none ") << f.Key << "/" << f.Value;
}

class BTreeSearchTest : public ::testing::Test {
protected:
  void Insert(int32_t key, uint16_t value) { FTree.Insert(&key, &value); }
  // Searches from the root, then reads the entry back through the returned path, so the path is
  // tested along with the yes or no answer. A miss must leave the path empty.
  TFound Find(bool first, int32_t key, TOrvSearchCondition condition) {
    TOrvKeyPath position;
    TFound found;
    found.Found = FTree.Root()->FindByCondition(
        TTestBTree::Session, first, reinterpret_cast<const uint8_t*>(&key), condition, position);
    if (!found.Found) {
      EXPECT_EQ(position.Count, 0);
      return found;
    }
    const TTestEntry entry = FTree.EntryAt(position);
    std::memcpy(&found.Key, entry.Key.data(), 4);
    std::memcpy(&found.Value, entry.Reference.data(), 2);
    // The path's last item is the leaf, which lets a test tell on which page a search ended.
    found.LeafPageNo = position.Items[position.Count - 1].PageNo;
    return found;
  }
  TFound Entry(int32_t key, uint16_t value) { return {true, key, value, -1}; }
  static TFound WithoutLeaf(TFound found) {
    found.LeafPageNo = -1;
    return found;
  }

  TOrvPageKeyRef FKeyRef;
  // Members are initialised in declaration order, so FKeyRef has to stand before the tree that is
  // built on it.
  TTestBTree FTree{FKeyRef, 96};
};

TEST_F(BTreeSearchTest, ConditionsOnASmallTree) {
  Insert(1, 10);
  Insert(3, 30);
  Insert(3, 31);
  Insert(5, 50);
  const TFound none;
  // Key 3 is held twice, so the first and last match differ in value (30 and 31). Key 4 lies in
  // the gap between 3 and 5: equality misses, while >= moves on to 5.
  struct TCase {
    bool First;
    int32_t Key;
    TOrvSearchCondition Condition;
    TFound Expected;
  } cases[] = {
      {true, 3, scEqual, Entry(3, 30)},        {false, 3, scEqual, Entry(3, 31)},
      {true, 3, scGreater, Entry(5, 50)},      {false, 3, scLower, Entry(1, 10)},
      {true, 3, scLower, Entry(1, 10)},        {false, 3, scGreater, Entry(5, 50)},
      {true, 4, scGreaterEqual, Entry(5, 50)}, {true, 4, scEqual, none},
      {false, 4, scEqual, none},               {true, 0, scNone, Entry(1, 10)},
      {false, 0, scNone, Entry(5, 50)},        {true, 1, scLower, none},
      {false, 5, scGreater, none},             {false, 3, scLowerEqual, Entry(3, 31)},
      {true, 3, scGreaterEqual, Entry(3, 30)},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.First << " " << int(c.Condition) << " " << c.Key);
    EXPECT_EQ(WithoutLeaf(Find(c.First, c.Key, c.Condition)), c.Expected);
  }
}

TEST_F(BTreeSearchTest, EmptyTreeFindsNothing) {
  EXPECT_FALSE(Find(true, 0, scNone).Found);
  EXPECT_FALSE(Find(false, 0, scNone).Found);
}

TEST_F(BTreeSearchTest, EqualKeysAcrossLeavesEndInTheOuterLeaves) {
  // The thirty entries differ in value alone, so the value decides their order and the run has to
  // spill over several leaves.
  for (uint16_t value = 0; value < 30; ++value) Insert(7, value);
  const TFound first = Find(true, 7, scEqual);
  const TFound last = Find(false, 7, scEqual);
  EXPECT_EQ(first.Value, 0);
  EXPECT_EQ(last.Value, 29);
  // Without different leaves the run would fit on one page and the test would show nothing about
  // crossing pages.
  EXPECT_NE(first.LeafPageNo, last.LeafPageNo);
}

TEST_F(BTreeSearchTest, AgreesWithBruteForceOnRandomTreesWithLongRunsOfEqualKeys) {
  // The fixed seed gives the same tree on each run, so a failure can be repeated.
  std::mt19937 random(11);
  std::vector<std::pair<int32_t, uint16_t>> entries;
  for (int n = 0; n < 500; ++n) {
    const int32_t key = static_cast<int32_t>(random() % 24) * 2;  // even keys, runs of ~20
    // The loop counter makes each value unique, so no two entries tie and the expected order is
    // total.
    const uint16_t value = static_cast<uint16_t>(n);
    Insert(key, value);
    entries.emplace_back(key, value);
  }
  // Stops the test if the tree stays too shallow, rather than letting it pass on an easier shape.
  ASSERT_GE(FTree.Depth(), 3);
  // Tree order: key, then the value's bytes from the first.
  const auto order = [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;
    // Byte order is not numeric order on a little-endian machine: 256 is stored as 00 01 and sorts
    // before 1, stored as 01 00. Values run to 499, so the difference matters here.
    return std::memcmp(&a.second, &b.second, 2) < 0;
  };
  std::sort(entries.begin(), entries.end(), order);
  const auto satisfies = [](int32_t entryKey, int32_t key, TOrvSearchCondition condition) {
    switch (condition) {
      case scNone: return true;
      case scEqual: return entryKey == key;
      case scLower: return entryKey < key;
      case scGreater: return entryKey > key;
      case scLowerEqual: return entryKey <= key;
      case scGreaterEqual: return entryKey >= key;
    }
    return false;
  };
  // Keys in the tree lie between 0 and 46, so the probes start below the smallest and end above
  // the greatest. Odd probes fall between keys, where equality must miss.
  for (int32_t key = -1; key <= 48; ++key) {
    for (TOrvSearchCondition condition :
         {scNone, scEqual, scLower, scGreater, scLowerEqual, scGreaterEqual}) {
      for (bool first : {true, false}) {
        TFound expected;
        for (size_t n = 0; n < entries.size(); ++n) {
          // Scanning from the front or from the back makes the first hit the wanted entry. With no
          // hit, as for scLower and -1, expected keeps its default and means a miss.
          const auto& e = first ? entries[n] : entries[entries.size() - 1 - n];
          if (satisfies(e.first, key, condition)) {
            expected = Entry(e.first, e.second);
            break;
          }
        }
        ASSERT_EQ(WithoutLeaf(Find(first, key, condition)), expected)
            << "key " << key << " condition " << int(condition) << " first " << first;
      }
    }
  }
}

// Integrity check

// Keys 0 to 39: a root over several leaves.
void FillTwoLevels(TTestBTree& tree) {
  const uint16_t value = 0;
  for (int32_t key = 0; key < 40; ++key) tree.Insert(&key, &value);
}

// Two records with the same text give equal keys, and their references are then swapped in place.
// The text is the same in both runs, so the index definition alone changes the outcome: error
// 20028 with a limit of 1000, none with 4.
TEST(BTreeIntegrityTest, EqualKeysOutOfReferenceOrderFailUnlessAPartIsCut) {
  for (int32_t maxIndexedSize : {1000, 4}) {
    SCOPED_TRACE(maxIndexedSize);
    testing::TTestTableData table;
    table.AddField("S", bftVarchar, 12);
    TOrvIndexDef index;
    index.SetColumnCount(1);
    index.GetIndexColumn(0)->FieldName = "S";
    index.GetIndexColumn(0)->MaxIndexedSize = maxIndexedSize;
    TOrvRecordKeyRef keyRef;
    keyRef.Assign(index, &table);
    // Must match the 6-byte buffers that Store fills below.
    keyRef.SetReferenceSize(6);
    TTestBTree tree(keyRef, 256);
    auto record = table.NewRecord();
    table.SetText(record, "S", "ab");
    std::vector<uint8_t> key(keyRef.GetShortKeySize());
    keyRef.MakeShortKeyFromRecordBuffer(record.data(), key.data());
    std::vector<TOrvPageItemID> ids;
    for (int n = 0; n < 2; ++n) {
      ids.push_back(table.Add(record));
      uint8_t reference[6];
      ids.back().Store(reference);
      tree.Insert(key.data(), reference);
    }
    // The tree has to pass before the swap, so that a later error can come from the swap alone.
    tree.CheckIntegrity();
    {
      TOrvBTreePagePtr root = tree.Root();
      uint8_t reference[6];
      ids[1].Store(reference);
      root->UpdateReference(0, reference);
      ids[0].Store(reference);
      root->UpdateReference(1, reference);
    }
    EXPECT_EQ(NativeErrorOf([&] { tree.CheckIntegrity(); }), maxIndexedSize == 4 ? 0 : 20028);
  }
}

TEST(BTreeIntegrityTest, RightLinkToTheWrongNeighbourIsReportedAtTheParent) {
  TOrvPageKeyRef keyRef;
  TTestBTree tree(keyRef, 96);
  FillTwoLevels(tree);
  TOrvBTreePagePtr root = tree.Root();
  ASSERT_GE(root->GetEntryCount(), 3);
  TOrvBTreePagePtr first = tree.Page(root->GetChildPageNo(0));
  // Skips child 1 by linking child 0 straight to child 2, which is why the root needs at least
  // three entries.
  first->SetRightPageNo(root->GetChildPageNo(2));
  first.reset();
  root.reset();
  EXPECT_EQ(NativeErrorOf([&] { tree.CheckIntegrity(); }), 20034);
}

TEST(BTreeIntegrityTest, SeparatorAboveTheNextOneIsReported) {
  TOrvPageKeyRef keyRef;
  TTestBTree tree(keyRef, 96);
  FillTwoLevels(tree);
  TOrvBTreePagePtr root = tree.Root();
  ASSERT_GE(root->GetEntryCount(), 3);
  // The keys end at 39, so 1000 is above each key in the tree. Entry 1 is changed because it still
  // has a next entry to be compared with.
  const int32_t high = 1000;
  root->UpdateKey(1, reinterpret_cast<const uint8_t*>(&high));
  root.reset();
  EXPECT_EQ(NativeErrorOf([&] { tree.CheckIntegrity(); }), 20029);
}

}  // namespace
}  // namespace orv
