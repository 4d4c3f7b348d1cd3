// Walks through a table of a plain database file (no page checksum) whose record pages or index
// pages were damaged by hand in the ways a disk damages them: a walk from one end to the other
// reports the damage instead of answering rows lost, repeated or out of order. And a sound table
// read by one session while another holds changes it has not committed reads whole, without an
// error.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/foundations/OrvBytes.h"
#include "engine/storage/OrvDiskPageHeader.h"
#include "testing/DiskTableSample.h"
#include "testing/FileBytes.h"
#include "testing/RaisedErrors.h"
#include "testing/ScratchFolder.h"
#include "testing/TestSession.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using testing::TDiskTableCursor;
using TBytes = std::vector<uint8_t>;

constexpr int32_t kPageSize = 1024;
constexpr size_t kFirstPage = 380;  // the header chain before page 0
constexpr int32_t kRows = 150;      // about a dozen record pages and eight leaves of IX_NAME

// The bytes of a database file, page by page.
class TFilePages {
public:
  explicit TFilePages(std::string fileName)
      : FFileName(std::move(fileName)), FBytes(testing::ReadFileBytes(FFileName)) {}
  void Save() const { testing::WriteFileBytes(FFileName, FBytes); }

  int32_t Count() const { return static_cast<int32_t>((FBytes.size() - kFirstPage) / kPageSize); }
  uint16_t Type(int32_t pageNo) {
    return LoadValue<uint16_t>(&FBytes[kFirstPage + size_t(pageNo) * kPageSize + 8]);
  }
  // The page's data behind its 40-byte header.
  uint8_t* Data(int32_t pageNo) {
    return &FBytes[kFirstPage + size_t(pageNo) * kPageSize + TOrvDiskPageHeader::StoredSize];
  }
  std::vector<int32_t> OfType(uint16_t type) {
    std::vector<int32_t> pages;
    for (int32_t pageNo = 1; pageNo < Count(); ++pageNo)
      if (Type(pageNo) == type) pages.push_back(pageNo);
    return pages;
  }

private:
  std::string FFileName;
  TBytes FBytes;
};

// A leaf of a B-tree page: its links and entries (key, then the 6-byte record id).
struct TLeaf {
  uint8_t* Data;

  int32_t Right() const { return LoadValue<int32_t>(Data + 6); }
  void SetRight(int32_t pageNo) { StoreValue(Data + 6, pageNo); }
  int32_t KeySize() const { return LoadValue<uint16_t>(Data + 12); }
  int32_t EntryCount() const { return LoadValue<uint16_t>(Data + 14); }
  int32_t EntrySize() const { return KeySize() + 6 + (Data[11] ? 6 : 0); }
  uint8_t* Entry(int32_t n) const {
    return Data + 18 + LoadValue<uint16_t>(Data + 16) + n * EntrySize();
  }
};

// The leaves in key order of IX_NAME (the one index whose keys are longer than 8 bytes), or of
// PK_ID (keys of 5 bytes: marker and integer; the page indexes' keys have 4).
std::vector<int32_t> IndexLeaves(TFilePages& file, bool names) {
  int32_t first = -1;
  for (const int32_t pageNo : file.OfType(ptTableIndex)) {
    const uint8_t* data = file.Data(pageNo);
    const int32_t keySize = LoadValue<uint16_t>(data + 12);
    if (data[1] == 1 && (names ? keySize > 8 : keySize == 5) &&
        LoadValue<int32_t>(data + 2) == -1)
      first = pageNo;
  }
  std::vector<int32_t> leaves;
  for (int32_t pageNo = first; pageNo != -1 && leaves.size() < 100;
       pageNo = TLeaf{file.Data(pageNo)}.Right())
    leaves.push_back(pageNo);
  return leaves;
}

// Whether slot n of a record page holds a record, and setting it.
bool Occupied(const uint8_t* data, int32_t slot) { return data[slot / 8] >> (slot % 8) & 1; }
void SetOccupied(uint8_t* data, int32_t slot, bool occupied) {
  if (occupied)
    data[slot / 8] |= uint8_t(1 << (slot % 8));
  else
    data[slot / 8] &= uint8_t(~(1 << (slot % 8)));
}

// Changes the slot bit of one record on the first record page that has one to change: a record
// lost (its bit cleared), or a deleted record back (the bit of a deleted record below an occupied
// slot set). False when no page has such a slot.
bool ChangeASlot(TFilePages& file, bool lost) {
  for (const int32_t pageNo : file.OfType(ptTableRecord)) {
    uint8_t* data = file.Data(pageNo);
    // The first two bytes of the bitmap: slots of a page of this table that hold fewer than 16.
    for (int32_t slot = 0; slot < 15; ++slot) {
      // A deleted record's slot lies below an occupied one.
      if (Occupied(data, slot) == lost && (lost || Occupied(data, slot + 1))) {
        SetOccupied(data, slot, !lost);
        return true;
      }
    }
  }
  return false;
}

class DamagedWalkTest : public ::testing::Test {
protected:
  void SetUp() override { Fill(); }

  // A new file with the sample table of kRows rows, every tenth deleted again (their slots keep
  // their bytes).
  void Fill() {
    std::filesystem::remove(FFileName);
    testing::CreateDatabaseWithTable(FFileName, {}, kPageSize);
    testing::TOpenSampleTable open(FFileName);
    for (int32_t i = 1; i <= kRows; ++i) ASSERT_TRUE(testing::InsertRow(open.Cursor(), i));
    for (int32_t id = 10; id <= kRows; id += 10) {
      ASSERT_TRUE(open.Cursor().FindInt("PK_ID", "ID", id));
      ASSERT_TRUE(open.Cursor().Delete());
    }
  }

  // How a whole walk in the order ("" for storage order) ends: 0 when it gives every row, else
  // the engine error's code (-1 for a walk that answered rows lost or gained without one).
  int32_t Walk(const std::string& order, bool forward) {
    testing::TOpenSampleTable open(FFileName);
    TDiskTableCursor& cursor = open.Cursor();
    cursor.UseIndex(order);
    int64_t rows = 0;
    const int32_t code = NativeErrorOf([&] {
      if (forward)
        cursor.First();
      else
        cursor.Last();
      while (cursor.Move(forward ? grmNext : grmPrior) == grrOK) ++rows;
    });
    if (code != 0) return code;
    return rows == kRows - kRows / 10 ? 0 : -1;
  }

  testing::TScratchFolder FFolder;
  const std::string FFileName = FFolder.File("walk.orv");
};

TEST_F(DamagedWalkTest, SoundTableWalksWholeInEveryOrderAndDirection) {
  for (const char* order : {"", "PK_ID", "IX_NAME"})
    for (const bool forward : {true, false})
      EXPECT_EQ(Walk(order, forward), 0) << order << (forward ? " forward" : " back");
}

// A record whose slot bit was lost is missing from the storage walk (the indexes still lead to
// it); a deleted record's bit set again gives the walk a record the table does not count.
TEST_F(DamagedWalkTest, StorageWalkOverARecordPageWhoseSlotsChangedRaises) {
  for (const bool lost : {true, false}) {
    SCOPED_TRACE(lost ? "a record lost" : "a deleted record back");
    Fill();
    TFilePages file(FFileName);
    ASSERT_TRUE(ChangeASlot(file, lost));
    file.Save();
    EXPECT_EQ(Walk("", true), 20555);
    EXPECT_EQ(Walk("", false), 20555);
  }
}

// Once a walk found the table's record pages damaged, nothing more is written to the table, by
// this table object or a new one, and the file is not cut: an insert placed through pages that
// do not match would leave an index entry leading to another record. Each write raises the
// walk's error again, and the file keeps its bytes.
TEST_F(DamagedWalkTest, ATableFoundDamagedTakesNoWriteAndItsFileIsNotCut) {
  {
    TFilePages file(FFileName);
    ASSERT_TRUE(ChangeASlot(file, false));
    file.Save();
  }
  const TBytes damaged = testing::ReadFileBytes(FFileName);
  {
    testing::TOpenSampleTable open(FFileName);
    TDiskTableCursor& cursor = open.Cursor();
    EXPECT_EQ(NativeErrorOf([&] { cursor.ReadAll([] { return 0; }); }), 20555);
    ASSERT_TRUE(cursor.FindInt("PK_ID", "ID", 1));
    struct TCase {
      const char* Name;
      std::function<void()> Write;
    };
    const TCase cases[] = {
        {"insert", [&] { testing::InsertRow(cursor, kRows + 1); }},
        {"update", [&] { cursor.Update(); }},
        {"delete", [&] { cursor.Delete(); }},
        {"empty",
         [&] {
           cursor.Close();
           cursor.EmptyTable();
         }},
        {"drop", [&] { cursor.DeleteTable(); }},
        {"cut", [&] { open.Database().TruncateDatabase(); }},
    };
    for (const TCase& write : cases) EXPECT_EQ(NativeErrorOf(write.Write), 20555) << write.Name;
    // Reads go on: what the table still holds can be copied out.
    cursor.Open();
    EXPECT_TRUE(cursor.FindInt("PK_ID", "ID", 1));
  }
  EXPECT_EQ(testing::ReadFileBytes(FFileName), damaged);
}

// Two entries of a leaf swapped whole: each leads to its own record, the order is wrong. (A text
// key is not checked so: its stored order may be another collator's.)
TEST_F(DamagedWalkTest, IndexWalkOverTwoLeafEntriesOutOfOrderRaises) {
  TFilePages file(FFileName);
  const std::vector<int32_t> leaves = IndexLeaves(file, false);
  ASSERT_GE(leaves.size(), 1u);
  TLeaf leaf{file.Data(leaves[0])};
  ASSERT_GE(leaf.EntryCount(), 4);
  std::vector<uint8_t> entry(leaf.Entry(1), leaf.Entry(2));
  std::memcpy(leaf.Entry(1), leaf.Entry(2), entry.size());
  std::memcpy(leaf.Entry(2), entry.data(), entry.size());
  file.Save();
  EXPECT_EQ(Walk("PK_ID", true), 20554);
  EXPECT_EQ(Walk("PK_ID", false), 20554);
}

// An entry whose record id names its neighbour's record: the walk would give that record twice
// and the entry's own not at all, the count still right.
TEST_F(DamagedWalkTest, IndexWalkOverAnEntryLeadingToAnotherRecordRaises) {
  TFilePages file(FFileName);
  const std::vector<int32_t> leaves = IndexLeaves(file, true);
  ASSERT_GE(leaves.size(), 2u);
  TLeaf leaf{file.Data(leaves[1])};
  ASSERT_GE(leaf.EntryCount(), 3);
  std::memcpy(leaf.Entry(1) + leaf.KeySize(), leaf.Entry(2) + leaf.KeySize(), 6);
  file.Save();
  EXPECT_EQ(Walk("IX_NAME", true), 20554);
  EXPECT_EQ(Walk("IX_NAME", false), 20554);
}

// A leaf whose right link leads back to the first leaf: the forward walk would give rows again;
// the walk back goes by the left links, which are whole.
TEST_F(DamagedWalkTest, IndexWalkAlongALeafLinkThatLeadsBackRaises) {
  TFilePages file(FFileName);
  const std::vector<int32_t> leaves = IndexLeaves(file, true);
  ASSERT_GE(leaves.size(), 3u);
  TLeaf{file.Data(leaves[1])}.SetRight(leaves[0]);
  file.Save();
  EXPECT_EQ(Walk("IX_NAME", true), 20554);
  EXPECT_EQ(Walk("IX_NAME", false), 0);
}

// Another session of this program holds an insert it has not committed: whatever of it this
// session's walks see, they read without an error and agree with each other.
TEST_F(DamagedWalkTest, WalkBesideAnotherSessionsUncommittedInsertRaisesNothing) {
  for (const bool multiUser : {false, true}) {
    SCOPED_TRACE(multiUser ? "multi-user" : "single-user");
    testing::TOpenSampleTable open(FFileName, multiUser);
    testing::TTestSession reader(-1, multiUser);
    open.Database().ConnectSession(reader);
    {
      TDiskTableCursor cursor(open.Database(), reader, "Rows");
      cursor.Open();
      open.Session().StartTransaction();
      ASSERT_TRUE(testing::InsertRow(open.Cursor(), kRows + 1));
      std::vector<size_t> rows;
      for (const char* order : {"", "IX_NAME"}) {
        cursor.UseIndex(order);
        EXPECT_EQ(NativeErrorOf([&] { rows.push_back(cursor.ReadAll([] { return 0; }).size()); }),
                  0)
            << order;
      }
      ASSERT_EQ(rows.size(), 2u);
      EXPECT_EQ(rows[0], rows[1]);
      open.Database().Rollback(open.Session().GetSessionID());
      open.Session().Rollback();
    }
    open.Database().DisconnectSession(reader);
  }
}

}  // namespace
}  // namespace orv
