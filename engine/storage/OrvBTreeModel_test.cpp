// Random inserts and deletes of (key, reference) pairs with many duplicates, checked against a
// plain multiset after every batch: the integrity check passes, both walks give the model's
// entries in order, every position's bitmap number leads back to it. Pages are tiny, so the trees
// grow 4 to 6 levels deep. ORV_BTREE_MODEL_SEEDS=n runs n seeds of each configuration instead of
// one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <string>

#include "engine/storage/OrvBTreeKeyRef.h"
#include "engine/storage/OrvIndexDefs.h"
#include "testing/TestBTree.h"
#include "testing/TestTableData.h"

namespace orv {
namespace {

using testing::TTestBTree;
using testing::TTestEntry;
using testing::TTestTableData;

// Without the variable one seed runs. Text that is not a number reads as 0 and is raised to 1, so
// the test cannot pass by running nothing.
int SeedCount() {
  const char* text = std::getenv("ORV_BTREE_MODEL_SEEDS");
  return text ? std::max(1, std::atoi(text)) : 1;
}

// A kind of key: makes random entries (storing their records) and orders entries as the tree must.
class TKeyKind {
public:
  virtual ~TKeyKind() = default;
  virtual TOrvBTreeKeyRef& KeyRef() = 0;
  virtual TTestEntry NewEntry(std::mt19937& random) = 0;
  // Makes the entry's key current (record keys remember the record they were made from).
  virtual void Prepare(const TTestEntry&) {}
  // Called once an entry is out of the tree, or for a twin that never went in. Kinds that store no
  // records have nothing to release, hence the empty default.
  virtual void Forget(const TTestEntry&) {}
  // An entry of an equal key with another reference (for records: an equal record under a new
  // id), not in the tree.
  virtual TTestEntry Twin(std::mt19937& random, const TTestEntry& entry) = 0;
  virtual bool Less(const TTestEntry& a, const TTestEntry& b) = 0;
};

// Works out the order of record ids from the loaded fields, separately from CompareReferences, so
// that the model does not rely on the code it checks.
int RecordIdOrder(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  const TOrvPageItemID x = TOrvPageItemID::Load(a.data());
  const TOrvPageItemID y = TOrvPageItemID::Load(b.data());
  if (x.PageNo != y.PageNo) return x.PageNo < y.PageNo ? -1 : 1;
  if (x.PageItemNo != y.PageItemNo) return x.PageItemNo < y.PageItemNo ? -1 : 1;
  return 0;
}

class TPageKeys : public TKeyKind {
public:
  TOrvBTreeKeyRef& KeyRef() override { return FKeyRef; }
  TTestEntry NewEntry(std::mt19937& random) override {
    // Page numbers run from -50 to 349, so signed order matters, and 400 of them shared by 2500
    // entries give about six entries per key.
    const int32_t pageNo = static_cast<int32_t>(random() % 400) - 50;
    const uint16_t value = static_cast<uint16_t>(random() % 700);
    TTestEntry entry;
    entry.Key.resize(4);
    std::memcpy(entry.Key.data(), &pageNo, 4);
    entry.Reference.resize(2);
    std::memcpy(entry.Reference.data(), &value, 2);
    return entry;
  }
  TTestEntry Twin(std::mt19937&, const TTestEntry& entry) override {
    TTestEntry twin = entry;
    // The flipped bit is the highest of the stored 16-bit value. NewEntry stays below 700 and
    // never sets it, so the twin's reference cannot belong to an entry of the tree.
    twin.Reference.back() ^= 0x80;
    return twin;
  }
  bool Less(const TTestEntry& a, const TTestEntry& b) override {
    int32_t x, y;
    std::memcpy(&x, a.Key.data(), 4);
    std::memcpy(&y, b.Key.data(), 4);
    if (x != y) return x < y;
    // With the low byte first this is not numeric order: 256 is stored as 00 01 and comes before
    // 1, stored as 01 00.
    return a.Reference < b.Reference;  // unsigned bytes from the first
  }

private:
  TOrvPageKeyRef FKeyRef;
};

// Record keys over a test table; each entry's reference is its own record id.
class TRecordKeys : public TKeyKind {
public:
  TOrvBTreeKeyRef& KeyRef() override { return FKeyRef; }
  // The point is less the key in FKey than the side effect: the layout now remembers this entry's
  // record buffer. That buffer belongs to FRecords and stays where it is while other records come
  // and go, but the entry must not have been forgotten yet.
  void Prepare(const TTestEntry& entry) override {
    FKeyRef.MakeShortKeyFromRecordBuffer(FRecords.at(entry.Reference).data(), FKey.data());
  }
  // Must follow the tree's own delete, because comparing cut keys may still read the record
  // through its id.
  void Forget(const TTestEntry& entry) override {
    FTable.Remove(TOrvPageItemID::Load(entry.Reference.data()));
    FRecords.erase(entry.Reference);
  }
  TTestEntry Twin(std::mt19937&, const TTestEntry& entry) override {
    // The same record stored again gets a new id, so the twin's key ties completely, full values
    // included, and only the reference tells the two apart.
    return Add(std::vector<uint8_t>(RecordOf(entry)));
  }

protected:
  // The derived constructor must have added its fields to FTable by now, since Assign looks the
  // columns up there. The reference size is set after Assign, which leaves it to the caller.
  void Build(const TOrvIndexDef& index) {
    FKeyRef.Assign(index, &FTable);
    FKeyRef.SetReferenceSize(6);
    FKey.assign(FKeyRef.GetShortKeySize(), 0);
  }
  // Stores the record and answers its entry.
  TTestEntry Add(const std::vector<uint8_t>& record) {
    std::vector<uint8_t> reference(6);
    FTable.Add(record).Store(reference.data());
    FRecords[reference] = record;
    std::vector<uint8_t> key(FKeyRef.GetShortKeySize(), 0);
    // The key is made from the copy in FRecords and not from the parameter, because the layout
    // keeps the pointer and the caller's record is gone soon after the return.
    FKeyRef.MakeShortKeyFromRecordBuffer(FRecords[reference].data(), key.data());
    return {key, reference};
  }
  const std::vector<uint8_t>& RecordOf(const TTestEntry& entry) const {
    return FRecords.at(entry.Reference);
  }

  TTestTableData FTable;
  TOrvRecordKeyRef FKeyRef;
  std::vector<uint8_t> FKey;  // the short key the last Prepare made, kept alive
  std::map<std::vector<uint8_t>, std::vector<uint8_t>> FRecords;
};

class TIntegerKeys : public TRecordKeys {
public:
  TIntegerKeys() {
    FTable.AddField("I", bftSignedInt32);
    TOrvIndexDef index;
    index.SetColumnCount(1);
    index.GetIndexColumn(0)->FieldName = "I";
    Build(index);
  }
  TTestEntry NewEntry(std::mt19937& random) override {
    std::vector<uint8_t> record = FTable.NewRecord();
    // Values run from -150 to 149, so 3000 entries share each value about ten ways and the order
    // often rests on the record id.
    FTable.SetInt(record, "I", static_cast<int32_t>(random() % 300) - 150);
    return Add(record);
  }
  bool Less(const TTestEntry& a, const TTestEntry& b) override {
    const int32_t x = Value(a), y = Value(b);
    if (x != y) return x < y;
    return RecordIdOrder(a.Reference, b.Reference) < 0;
  }

private:
  int32_t Value(const TTestEntry& entry) const {
    int32_t value;
    // The value starts at byte 1 of the record, after the one byte of NULL flags.
    std::memcpy(&value, RecordOf(entry).data() + 1, 4);
    return value;
  }
};

// A nullable descending integer, then a case-insensitive text cut at 4 bytes, drawn from few
// letters so that values share prefixes and tie at the cut.
class TCompositeKeys : public TRecordKeys {
public:
  TCompositeKeys() {
    FTable.AddField("N", bftSignedInt32);
    FTable.AddField("S", bftVarchar, 12);
    TOrvIndexDef index;
    index.SetColumnCount(2);
    index.GetIndexColumn(0)->FieldName = "N";
    index.GetIndexColumn(0)->Descending = true;
    index.GetIndexColumn(1)->FieldName = "S";
    index.GetIndexColumn(1)->CaseInsensitive = true;
    // Texts have up to 7 letters and only 4 bytes are kept, so many pairs can be ordered only by
    // reading their records.
    index.GetIndexColumn(1)->MaxIndexedSize = 4;
    Build(index);
  }
  TTestEntry NewEntry(std::mt19937& random) override {
    std::vector<uint8_t> record = FTable.NewRecord();
    // One record in five leaves N NULL; the others take one of just four values, which makes the
    // text decide often.
    if (random() % 5) FTable.SetInt(record, "N", static_cast<int32_t>(random() % 4));
    std::string text;
    const int length = static_cast<int>(random() % 8);
    for (int i = 0; i < length; ++i) text += "abAB"[random() % 4];
    FTable.SetText(record, "S", text);
    return Add(record);
  }
  bool Less(const TTestEntry& a, const TTestEntry& b) override {
    const std::vector<uint8_t>& x = RecordOf(a);
    const std::vector<uint8_t>& y = RecordOf(b);
    // Bit 0 of the record's first byte is the NULL flag of N; the number follows at byte 1 and the
    // text at byte 5. The number is copied even for a NULL but is compared only when both sides
    // have a value.
    const bool nullX = x[0] & 1, nullY = y[0] & 1;
    int32_t nx = 0, ny = 0;
    std::memcpy(&nx, x.data() + 1, 4);
    std::memcpy(&ny, y.data() + 1, 4);
    if (nullX != nullY) return nullY;  // descending: NULL after every value
    if (!nullX && nx != ny) return nx > ny;
    // The whole texts are compared, not the 4 kept bytes, so the model demands that the tree
    // settle ties at the cut on full values.
    const std::string sx = Lower(x), sy = Lower(y);
    if (sx != sy) return sx < sy;
    return RecordIdOrder(a.Reference, b.Reference) < 0;
  }

private:
  static std::string Lower(const std::vector<uint8_t>& record) {
    std::string text(reinterpret_cast<const char*>(record.data() + 5));
    // Texts hold only the letters a and b in either case, so plain lower-casing and byte order are
    // enough to stand for a case-insensitive comparison.
    for (char& c : text) c = static_cast<char>(std::tolower(c));
    return text;
  }
};

struct TModelCase {
  const char* Name;
  // A factory and not an object, so that each seed starts with its own table, records and key
  // layout.
  std::function<std::unique_ptr<TKeyKind>()> Kind;
  int32_t PageDataSize;
  int32_t Entries;  // how many entries the tree grows to
};

class BTreeModel : public ::testing::TestWithParam<TModelCase> {};

// Turns each position into a single number and back, then follows the resulting entry numbers down
// from the root. Both conversions must use the same entries-per-page limit. A failed check returns
// only from this function, so the caller has to ask for fatal failures itself.
void ExpectPositionsRoundTrip(TTestBTree& tree) {
  const int32_t maxEntries = tree.MaxEntriesPerPage();
  for (const TOrvKeyPath& position : tree.Positions()) {
    TOrvKeyPath numbered;
    numbered.FillItemsByBitmapRecNo(position.GetBitmapRecNoByIndexPosition(maxEntries), maxEntries);
    ASSERT_EQ(numbered.Count, position.Count);
    TOrvBTreePagePtr page = tree.Root();
    for (int32_t level = 0; level < numbered.Count; ++level) {
      const int32_t entryNo = numbered.Items[level].EntryNo;
      ASSERT_EQ(entryNo, position.Items[level].EntryNo);
      // Checked before the number is used to fetch a child page, so a wrong number fails here
      // instead of reading past the page's entries.
      ASSERT_LT(entryNo, page->GetEntryCount());
      // The last level is the leaf, which has no child to go down to.
      if (level + 1 < numbered.Count) page = tree.Page(page->GetChildPageNo(entryNo));
    }
    ASSERT_TRUE(page->IsLeaf());
    ASSERT_EQ(page->GetPageNo(), position.Items[position.Count - 1].PageNo);
  }
}

TEST_P(BTreeModel, AgreesWithMultisetThroughGrowthAndShrinking) {
  const TModelCase& param = GetParam();
  for (int seed = 1; seed <= SeedCount(); ++seed) {
    SCOPED_TRACE(seed);
    std::unique_ptr<TKeyKind> kind = param.Kind();
    // The tree works through the layout owned by kind, so kind is declared first and destroyed
    // last.
    TTestBTree tree(kind->KeyRef(), param.PageDataSize);
    const int32_t root = tree.RootPageNo();
    std::mt19937 random(seed);
    std::vector<TTestEntry> model;
    int32_t deepest = 0;
    const auto batch = [&](int32_t operations, int insertPercent) {
      for (int32_t n = 0; n < operations; ++n) {
        // An empty model forces an insert whatever the percentage, since there would be nothing to
        // pick for a delete.
        if (model.empty() || static_cast<int>(random() % 100) < insertPercent) {
          TTestEntry entry = kind->NewEntry(random);
          // The tree holds each pair once. Only page keys can really repeat one, as a record entry
          // brings the id of a record just stored.
          if (std::find(model.begin(), model.end(), entry) != model.end()) continue;
          kind->Prepare(entry);
          tree.Insert(entry.Key.data(), entry.Reference.data());
          model.push_back(entry);
        } else {
          const size_t at = random() % model.size();
          const TTestEntry entry = model[at];
          // Before the real delete, a delete of an equal key with another reference must fail and
          // take nothing out; the walks below would show an entry lost this way.
          const TTestEntry twin = kind->Twin(random, entry);
          if (std::find(model.begin(), model.end(), twin) == model.end()) {
            kind->Prepare(twin);
            ASSERT_FALSE(tree.Delete(twin.Key.data(), twin.Reference.data()));
            kind->Forget(twin);
          }
          // Making the twin left its record as the remembered one, and Forget has since erased
          // that buffer. The entry's own record must be current again before the tree compares
          // with it.
          kind->Prepare(entry);
          ASSERT_TRUE(tree.Delete(entry.Key.data(), entry.Reference.data()));
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(at));
          kind->Forget(entry);
        }
      }
      tree.CheckIntegrity();
      std::vector<TTestEntry> expected = model;
      std::stable_sort(expected.begin(), expected.end(),
                       [&](const TTestEntry& a, const TTestEntry& b) { return kind->Less(a, b); });
      // Both walks are held against the same ascending list, so the links between pages are
      // checked in both directions.
      ASSERT_EQ(tree.WalkForward(), expected);
      ASSERT_EQ(tree.WalkBackward(), expected);
      ExpectPositionsRoundTrip(tree);
      deepest = std::max(deepest, tree.Depth());
      tree.ApplyAndCountPages();
    };
    // A batch is a twelfth of the target. At 75 percent inserts it grows the model by about half
    // its operations: for 2500 entries, 208 operations add roughly 104.
    const int32_t step = std::max(param.Entries / 12, 1);
    while (static_cast<int32_t>(model.size()) < param.Entries) {
      batch(step, 75);
      // A failed ASSERT inside the lambda leaves only the lambda; without this check the loop
      // would go on with a tree already known to be wrong.
      if (HasFatalFailure()) return;
    }
    while (!model.empty()) {
      // Inserts still make up 20 percent, so splits and merges keep mixing while the tree shrinks.
      // Batches are capped at the model's size and get smaller towards the end.
      batch(std::min<int32_t>(step, static_cast<int32_t>(model.size())), 20);
      if (HasFatalFailure()) return;
    }
    // Guards the test itself: small pages must have led to a tree deep enough for inner pages to
    // split and merge, at least 4 levels for 96 bytes, 3 for 256 and 2 for larger pages.
    EXPECT_GE(deepest, param.PageDataSize < 256 ? 4 : param.PageDataSize == 256 ? 3 : 2);
    TOrvBTreePagePtr rootPage = tree.Root();
    // Once emptied, the tree must be a single leaf again under the page number it began with, so
    // the root keeps its number through every split and merge. The page count of 1 at the end
    // shows that all other pages were given back.
    EXPECT_EQ(rootPage->GetPageNo(), root);
    EXPECT_TRUE(rootPage->IsLeaf());
    EXPECT_TRUE(rootPage->IsRoot());
    EXPECT_EQ(rootPage->GetEntryCount(), 0);
    rootPage.reset();
    EXPECT_EQ(tree.ApplyAndCountPages(), 1);
  }
}

// Small pages give depth with few entries, while 4056 bytes gives wide, shallow trees. Composite
// keys get the fewest entries for their page sizes.
INSTANTIATE_TEST_SUITE_P(
    KeyKinds, BTreeModel,
    ::testing::Values(
        TModelCase{"PageKeys96", [] { return std::make_unique<TPageKeys>(); }, 96, 2500},
        TModelCase{"PageKeys256", [] { return std::make_unique<TPageKeys>(); }, 256, 4000},
        TModelCase{"PageKeys4056", [] { return std::make_unique<TPageKeys>(); }, 4056, 3000},
        TModelCase{"IntegerKeys96", [] { return std::make_unique<TIntegerKeys>(); }, 96, 1200},
        TModelCase{"IntegerKeys256", [] { return std::make_unique<TIntegerKeys>(); }, 256, 3000},
        TModelCase{"CompositeKeys96", [] { return std::make_unique<TCompositeKeys>(); }, 96, 600},
        TModelCase{"CompositeKeys256", [] { return std::make_unique<TCompositeKeys>(); }, 256,
                   2000}),
    [](const ::testing::TestParamInfo<TModelCase>& info) { return std::string(info.param.Name); });

}  // namespace
}  // namespace orv
