// The records of a disk table on record pages of a real database file: slots and pages, navigation
// in physical order, record numbers, the counters' blocks and the rebuild of the record page index.
#include "engine/file/OrvDiskRecordManager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvFreeSpaceManager.h"
#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvStreams.h"
#include "engine/storage/OrvBTreePage.h"
#include "testing/TestDatabase.h"
#include "testing/FaultFileSystem.h"
#include "testing/RaisedErrors.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

using testing::NativeErrorOf;

constexpr int32_t kSession = 0;
constexpr int32_t kTableID = 7;

// A table of one text field whose disk record is 100 bytes (null bitmap and 99 bytes of text) in
// a database of 4096-byte pages, and the verbs of its tests.
class DiskRecordManagerTest : public ::testing::Test {
protected:
  DiskRecordManagerTest() : DiskRecordManagerTest({{aftString, 98}}) {}
  // A table of the fields given instead (type and size each).
  explicit DiskRecordManagerTest(
      const std::vector<std::pair<TOrvAdvancedFieldType, int32_t>>& fields) {
    for (const auto& [type, size] : fields)
      FFieldManager.GetFieldDefs().AddCreated()->SetFieldDefDataType(type, size);
    FFieldManager.RecalcFieldOffsets();
    FPages->CreateAndOpenDatabase(FFileName, {}, 4096, 8);
    FRecords = NewManager();
    FRecords->CreateRecordPageIndex();
    Commit(-2);
  }
  std::unique_ptr<TOrvDiskRecordManager> NewManager() {
    auto manager = std::make_unique<TOrvDiskRecordManager>(*FPages, FFieldManager, kTableID);
    const TOrvFieldDefs& defs = FFieldManager.GetFieldDefs();
    manager->Init(defs.GetMemoryRecordBufferSize(), defs.GetDiskRecordBufferSize(),
                  defs.GetCount());
    return manager;
  }
  void Commit(int32_t sessionID = kSession) { FPages->ApplyChanges(sessionID); }
  std::vector<uint8_t> Record(const std::string& text) const {
    std::vector<uint8_t> record(FFieldManager.GetFieldDefs().GetMemoryRecordBufferSize(), 0);
    std::memcpy(record.data() + 1, text.data(), text.size());
    return record;
  }
  TOrvPageItemID Add(const std::string& text) {
    TOrvPageItemID id;
    EXPECT_TRUE(FRecords->AddRecord(kSession, Record(text).data(), id)) << text;
    return id;
  }
  void Delete(TOrvPageItemID id) { EXPECT_TRUE(FRecords->DeleteRecord(kSession, id)); }
  // One navigation step; the text read, or "" when no record was read.
  std::string Move(TOrvNavigationInfo& info, TOrvGetRecordMode mode) {
    std::vector<uint8_t> record(FFieldManager.GetFieldDefs().GetMemoryRecordBufferSize(), 0);
    info.GetRecordMode = mode;
    info.RecordBuffer = record.data();
    FRecords->GetRecordBuffer(kSession, info);
    info.RecordBuffer = nullptr;
    return info.GetRecordResult == grrOK ? std::string(reinterpret_cast<char*>(record.data()) + 1)
                                         : "";
  }
  // The record pages the index lists, in its order.
  std::vector<int32_t> ListedPages() {
    std::vector<int32_t> pages;
    int32_t pageNo = 0;
    auto& index = FRecords->GetRecordPageIndex();
    for (bool more = index.GetFirstRecordPage(kSession, pageNo); more;
         more = index.GetNextRecordPage(kSession, pageNo, pageNo))
      pages.push_back(pageNo);
    return pages;
  }

  testing::TScratchFolder FFolder;
  std::string FFileName = FFolder.File("Cedolini.orv");
  std::unique_ptr<TOrvDiskPageManager> FPages = std::make_unique<TOrvDiskPageManager>();
  TOrvBaseFieldManager FFieldManager{nullptr};
  std::unique_ptr<TOrvDiskRecordManager> FRecords;
};

TEST_F(DiskRecordManagerTest, FortySlotsAPageTheLowestFreeSlotFirstOnPagesOwnedByTheTable) {
  ASSERT_EQ(FFieldManager.GetFieldDefs().GetDiskRecordBufferSize(), 100);
  EXPECT_EQ(FRecords->GetMaxRecordsOnPage(), 40);
  std::vector<TOrvPageItemID> ids;
  for (int i = 0; i < 40; ++i) ids.push_back(Add("r" + std::to_string(i)));
  const int32_t first = ids[0].PageNo;
  for (uint16_t slot = 0; slot < 40; ++slot) EXPECT_EQ(ids[slot], (TOrvPageItemID{first, slot}));
  Delete(ids[1]);
  EXPECT_EQ(Add("again"), (TOrvPageItemID{first, 1}));
  const TOrvPageItemID next = Add("r40");
  EXPECT_NE(next.PageNo, first);
  EXPECT_EQ(next.PageItemNo, 0);
  EXPECT_EQ(FRecords->GetRecordCount(), 41);
  EXPECT_EQ(FRecords->GetTableState(), 43);
  Commit();
  {
    TOrvPageGuard page = TOrvPageGuard::Get(*FPages, kSession, first, AnyPageType);
    const TOrvDiskPageHeader header = page->GetPageHeader();
    EXPECT_EQ(header.PageType, ptTableRecord);
    EXPECT_EQ(header.ObjectID, kTableID);
  }

  TOrvNavigationInfo info;
  info.RecordID = {first, 1};
  EXPECT_EQ(Move(info, grmCurrent), "again");
  EXPECT_TRUE(FRecords->UpdateRecord(kSession, Record("updated").data(), {first, 1}));
  EXPECT_EQ(Move(info, grmCurrent), "updated");
  Delete(ids[2]);
  EXPECT_FALSE(FRecords->UpdateRecord(kSession, Record("x").data(), ids[2]));
  TOrvPageItemID gone = ids[2];
  EXPECT_FALSE(FRecords->DeleteRecord(kSession, gone));
  info.RecordID = ids[2];
  EXPECT_EQ(Move(info, grmCurrent), "");
  EXPECT_EQ(info.GetRecordResult, grrError);
}

TEST_F(DiskRecordManagerTest, APageLosingItsLastRecordIsRemovedAndItsNumberComesBack) {
  std::vector<TOrvPageItemID> ids;
  for (int i = 0; i < 41; ++i) ids.push_back(Add("r" + std::to_string(i)));
  Commit();
  const int32_t second = ids[40].PageNo;
  EXPECT_EQ(ListedPages(), (std::vector<int32_t>{ids[0].PageNo, second}));
  Delete(ids[40]);
  Commit();
  EXPECT_EQ(ListedPages(), (std::vector<int32_t>{ids[0].PageNo}));
  EXPECT_FALSE(FPages->GetFreeSpaceManager().GetPageUsageFromPFS(second));
  // The first page is full, so the next record takes a new page: the number just freed.
  EXPECT_EQ(Add("next").PageNo, second);
}

TEST_F(DiskRecordManagerTest, NavigationOverTenThousandRecordsFollowsRecordNumbers) {
  constexpr int kCount = 10000;
  std::vector<TOrvPageItemID> ids;
  for (int i = 0; i < kCount; ++i) ids.push_back(Add(std::to_string(i)));
  // Holes in the middle and a whole page emptied.
  for (int i = 40; i < 80; ++i) Delete(ids[i]);
  for (int i = 1000; i < kCount; i += 7) Delete(ids[i]);
  Commit();
  std::vector<std::string> live;
  std::vector<TOrvPageItemID> liveIds;
  for (int i = 0; i < kCount; ++i)
    if (!(i >= 40 && i < 80) && !(i >= 1000 && (i - 1000) % 7 == 0)) {
      live.push_back(std::to_string(i));
      liveIds.push_back(ids[i]);
    }
  ASSERT_EQ(FRecords->GetRecordCount(), static_cast<int64_t>(live.size()));

  TOrvNavigationInfo info;
  info.FirstPosition = true;
  size_t n = 0;
  for (std::string text = Move(info, grmNext); !text.empty(); text = Move(info, grmNext), ++n) {
    ASSERT_LT(n, live.size());
    ASSERT_EQ(text, live[n]);
    ASSERT_EQ(info.RecordID, liveIds[n]);
    if (n % 97 == 0 || n + 1 == live.size()) {
      int64_t recNo = 0;
      FRecords->GetRecNo(kSession, info.RecordID, recNo);
      EXPECT_EQ(recNo, static_cast<int64_t>(n) + 1);
      TOrvPageItemID back;
      FRecords->SetRecNo(kSession, recNo, back);
      EXPECT_EQ(back, info.RecordID);
    }
  }
  EXPECT_EQ(n, live.size());
  EXPECT_EQ(info.GetRecordResult, grrEOF);

  info = {};
  info.LastPosition = true;
  n = live.size();
  for (std::string text = Move(info, grmPrior); !text.empty(); text = Move(info, grmPrior))
    ASSERT_EQ(text, live[--n]);
  EXPECT_EQ(n, 0u);
  EXPECT_EQ(info.GetRecordResult, grrBOF);
  TOrvPageItemID beyond;
  EXPECT_EQ(NativeErrorOf([&] { FRecords->SetRecNo(kSession, live.size() + 1, beyond); }), 20113);
}

TEST_F(DiskRecordManagerTest, TheEndsOfTheTableAnswerByMode) {
  struct TCase {
    bool First, Last;
    TOrvGetRecordMode Mode;
    TOrvGetRecordResult Empty, Filled;
  };
  const TCase cases[] = {
      {true, false, grmNext, grrEOF, grrOK},     {true, false, grmPrior, grrEOF, grrBOF},
      {true, false, grmCurrent, grrEOF, grrError}, {false, true, grmPrior, grrEOF, grrOK},
      {false, true, grmNext, grrEOF, grrEOF},    {false, true, grmCurrent, grrEOF, grrError},
  };
  for (const bool filled : {false, true}) {
    if (filled) Add("only");
    for (const TCase& c : cases) {
      TOrvNavigationInfo info;
      info.FirstPosition = c.First;
      info.LastPosition = c.Last;
      Move(info, c.Mode);
      EXPECT_EQ(info.GetRecordResult, filled ? c.Filled : c.Empty)
          << c.First << c.Last << int(c.Mode) << filled;
    }
  }
}

// Three pages; the middle one loses its records between two moves of a cursor standing on it.
TEST_F(DiskRecordManagerTest, AStepFromAPageRemovedMeanwhileGoesOnByPageNumber) {
  std::vector<TOrvPageItemID> ids;
  for (int i = 0; i < 120; ++i) ids.push_back(Add(std::to_string(i)));
  Commit();
  ASSERT_EQ(ListedPages().size(), 3u);
  TOrvNavigationInfo start;
  start.RecordID = ids[50];
  EXPECT_EQ(Move(start, grmCurrent), "50");
  for (const bool committed : {false, true}) {
    SCOPED_TRACE(committed ? "removal committed" : "removal not yet committed");
    TOrvNavigationInfo info;
    if (!committed) {
      for (int i = 40; i < 80; ++i) Delete(ids[i]);
    } else {
      Commit();
    }
    info.RecordID = ids[50];
    EXPECT_EQ(Move(info, grmNext), "80");
    info.RecordID = ids[50];
    EXPECT_EQ(Move(info, grmCurrent), "");
    EXPECT_EQ(info.GetRecordResult, grrError);
    // Going back from it lands on the last record of the table.
    info.RecordID = ids[50];
    EXPECT_EQ(Move(info, grmPrior), committed ? "119" : "39");
  }
  // From the last record of the last page a step forward ends the table, even once that page is
  // gone.
  TOrvNavigationInfo info;
  info.RecordID = ids[119];
  for (int i = 80; i < 120; ++i) Delete(ids[i]);
  Commit();
  EXPECT_EQ(Move(info, grmNext), "");
  EXPECT_EQ(info.GetRecordResult, grrEOF);
}

TEST_F(DiskRecordManagerTest, ARebuiltIndexListsTheSamePagesAndFreesTheOldOne) {
  std::vector<TOrvPageItemID> ids;
  for (int i = 0; i < 150; ++i) ids.push_back(Add(std::to_string(i)));
  for (int i = 0; i < 150; i += 3) Delete(ids[i]);
  Commit();
  const std::vector<int32_t> pages = ListedPages();
  const int64_t count = FRecords->GetRecordCount();
  const int32_t oldRoot = FRecords->GetRecordPageIndex().GetRootPageNo();
  FRecords->RebuildRecordPageIndex(kSession);
  Commit();
  EXPECT_EQ(ListedPages(), pages);
  EXPECT_EQ(FRecords->GetRecordCount(), count);
  EXPECT_NO_THROW(FRecords->ValidateRecordPageIndex(kSession));
  EXPECT_NE(FRecords->GetRecordPageIndex().GetRootPageNo(), oldRoot);
  EXPECT_FALSE(FPages->GetFreeSpaceManager().GetPageUsageFromPFS(oldRoot));

  // Pages of another table are not taken.
  TOrvDiskRecordManager other(*FPages, FFieldManager, kTableID + 1);
  other.Init(100, 100, 1);
  other.CreateRecordPageIndex();
  Commit(-2);
  TOrvPageItemID id;
  ASSERT_TRUE(other.AddRecord(kSession, Record("theirs").data(), id));
  Commit();
  FRecords->RebuildRecordPageIndex(kSession);
  EXPECT_EQ(ListedPages(), pages);
  // A count that disagrees with the index is found.
  int32_t offset = 0;
  uint8_t block[8] = {0, 0, 0, 0, 1, 0, 0, 0};
  FRecords->LoadMostUpdated(block, 8, offset);
  EXPECT_EQ(NativeErrorOf([&] { FRecords->ValidateRecordPageIndex(kSession); }), 20292);
}

TEST_F(DiskRecordManagerTest, ARecordTooLargeForAPageIsRefused) {
  TOrvDiskRecordManager manager(*FPages, FFieldManager, kTableID);
  EXPECT_EQ(NativeErrorOf([&] { manager.Init(4055, 4055, 1); }), 20174);
  manager.Init(4054, 4054, 1);
  EXPECT_EQ(manager.GetMaxRecordsOnPage(), 1);
}

TEST_F(DiskRecordManagerTest, CountersAndRootTravelInTheirBlocks) {
  for (int i = 0; i < 3; ++i) Add("x");
  uint8_t block[12] = {};
  int32_t offset = 4;
  FRecords->SaveMostUpdated(block, sizeof block, offset);
  EXPECT_EQ(offset, 12);
  const uint8_t expected[12] = {0, 0, 0, 0, 3, 0, 0, 0, 3, 0, 0, 0};  // TableState 3, count 3
  EXPECT_EQ(std::memcmp(block, expected, 12), 0);
  offset = 5;
  EXPECT_EQ(NativeErrorOf([&] { FRecords->SaveMostUpdated(block, sizeof block, offset); }), 20420);
  EXPECT_EQ(NativeErrorOf([&] { FRecords->LoadMostUpdated(block, sizeof block, offset); }), 20420);
  EXPECT_EQ(offset, 5);

  // The count is read back as 32 unsigned bits and the state wraps from MaxInt to 0.
  const uint8_t stored[8] = {0xFF, 0xFF, 0xFF, 0x7F, 0xFF, 0xFF, 0xFF, 0xFF};
  offset = 0;
  FRecords->LoadMostUpdated(stored, 8, offset);
  EXPECT_EQ(FRecords->GetRecordCount(), 0xFFFFFFFFLL);
  EXPECT_EQ(FRecords->GetTableState(), 0x7FFFFFFF);
  FRecords->Empty(kSession);
  EXPECT_EQ(FRecords->GetTableState(), 0);
  EXPECT_EQ(FRecords->GetRecordCount(), 0);

  TOrvMemoryStream stream;
  FRecords->SaveMetadata(stream);
  stream.SetPosition(0);
  auto reopened = NewManager();
  reopened->LoadMetadata(stream);
  EXPECT_EQ(reopened->GetRecordPageIndex().GetRootPageNo(),
            FRecords->GetRecordPageIndex().GetRootPageNo());
  EXPECT_EQ(NativeErrorOf([&] { reopened->LoadMetadata(stream); }), 20421);  // nothing left
}

TEST_F(DiskRecordManagerTest, OrderAndApproximateNumbers) {
  EXPECT_EQ(FRecords->CompareRecordID({5, 2}, {5, 10}), -1);
  EXPECT_EQ(FRecords->CompareRecordID({6, 0}, {5, 10}), 1);
  EXPECT_EQ(FRecords->CompareRecordID({5, 10}, {5, 10}), 0);
  EXPECT_EQ(FRecords->CompareRecordID({-1, 0}, {1, 0}), -1);
  EXPECT_EQ(FRecords->GetApproximateRecNo(kSession, {1, 0}), 0);
  for (int i = 0; i < 7; ++i) Add("x");
  EXPECT_EQ(FRecords->GetApproximateRecNo(kSession, {123, 4}), 3);
}

// A table with records whose index leads to a page of another table at either end is damaged:
// the walk reports it rather than answering an error result with no error.
TEST_F(DiskRecordManagerTest, AnEndPageThatIsNoRecordPageOfTheTableIsDamage) {
  const TOrvPageItemID id = Add("x");
  Commit();
  {
    TOrvPageGuard page = TOrvPageGuard::Get(*FPages, kSession, id.PageNo, ptTableRecord);
    TOrvDiskPageHeader header = page->GetPageHeader();
    header.ObjectID = kTableID + 1;
    page->SetPageHeader(header);
    page->SetIsDirty(true);
  }
  for (const bool last : {false, true}) {
    TOrvNavigationInfo info;
    info.FirstPosition = !last;
    info.LastPosition = last;
    EXPECT_EQ(NativeErrorOf([&] { Move(info, last ? grmPrior : grmNext); }), 20555);
  }
}

TEST_F(DiskRecordManagerTest, AFailedAddLeavesCountAndStateAsTheyWere) {
  for (int i = 0; i < 3; ++i) Add("x");
  Commit();
  FPages->CloseDatabase();
  // Reopened, no page is cached: the index must be read from a file that fails every read.
  testing::TFaultFileSystem faults;
  testing::TFileSystemOverride installed(faults);
  FPages = testing::OpenDatabaseFile(FFileName, /*multiUser=*/false, /*exclusive=*/true);
  TOrvMemoryStream metadata;
  FRecords->SaveMetadata(metadata);
  metadata.SetPosition(0);
  FRecords = NewManager();
  FRecords->LoadMetadata(metadata);
  uint8_t block[8] = {5, 0, 0, 0, 3, 0, 0, 0};
  int32_t offset = 0;
  FRecords->LoadMostUpdated(block, 8, offset);
  faults.FailReadsFrom(faults.GetReadCount() + 1);
  TOrvPageItemID id{-1, 0};
  // The read's own error tells why the record was not added.
  EXPECT_NE(NativeErrorOf([&] { FRecords->AddRecord(kSession, Record("lost").data(), id); }), 0);
  EXPECT_EQ(FRecords->GetRecordCount(), 3);
  EXPECT_EQ(FRecords->GetTableState(), 5);
  EXPECT_EQ(id, (TOrvPageItemID{-1, 0}));
  FPages->CancelChanges(kSession);
  FPages->CloseDatabase();  // while the fault file system still stands
}

// A BLOB field first (6 bytes stored, 10 in memory) so that the fields after it lie elsewhere in
// the two forms, then N (whole number), D (date) and a text that makes 18 records a page.
class DiskRecordWalkTest : public DiskRecordManagerTest {
protected:
  DiskRecordWalkTest()
      : DiskRecordManagerTest({{aftBlob, 0}, {aftInteger, 0}, {aftDate, 0}, {aftString, 200}}) {}
  const TOrvFieldDef& Field(int32_t fieldNo) const {
    return *FFieldManager.GetFieldDefs().GetDef(fieldNo);
  }
  // Record i: N = i - 50 (NULL for i = 3, 53, 103, ...), D = kDay + i % 9.
  TOrvPageItemID AddNumbered(int32_t i) {
    std::vector<uint8_t> record(FFieldManager.GetFieldDefs().GetMemoryRecordBufferSize(), 0);
    SetNullFlag(true, 0, record.data());
    if (i % 50 == 3) {
      SetNullFlag(true, 1, record.data());
    } else {
      const int32_t n = i - 50;
      std::memcpy(record.data() + Field(1).GetMemoryOffset(), &n, sizeof n);
    }
    const int32_t day = kDay + i % 9;
    std::memcpy(record.data() + Field(2).GetMemoryOffset(), &day, sizeof day);
    const std::string text = "row " + std::to_string(i);
    std::memcpy(record.data() + Field(3).GetMemoryOffset(), text.data(), text.size());
    TOrvPageItemID id;
    EXPECT_TRUE(FRecords->AddRecord(kSession, record.data(), id));
    return id;
  }
  // The ids a walk from one end gives, passing over what the tests reject on the stored bytes.
  std::vector<TOrvPageItemID> Walk(bool forward, std::span<const TOrvRecordTest> stored,
                                   const TOrvRecordTest* memoryTest = nullptr) {
    std::vector<uint8_t> record(FFieldManager.GetFieldDefs().GetMemoryRecordBufferSize(), 0);
    TOrvNavigationInfo info;
    info.FirstPosition = forward;
    info.LastPosition = !forward;
    info.GetRecordMode = forward ? grmNext : grmPrior;
    info.RecordBuffer = record.data();
    info.StoredTests = stored;
    std::vector<TOrvPageItemID> ids;
    for (FRecords->GetRecordBuffer(kSession, info); info.GetRecordResult == grrOK;
         FRecords->GetRecordBuffer(kSession, info)) {
      if (!memoryTest || memoryTest->Test(record.data()) != TOrvRecordTest::TVerdict::Rejected)
        ids.push_back(info.RecordID);
      if (ids.size() > 1000) break;
    }
    return ids;
  }
  static constexpr int32_t kDay = 738000;
};

TEST_F(DiskRecordWalkTest, AWalkPassesOverExactlyTheRecordsItsTestsRejectOnTheStoredBytes) {
  std::vector<TOrvPageItemID> ids;
  for (int32_t i = 0; i < 200; ++i) ids.push_back(AddNumbered(i));
  // Holes, and the second page emptied but for one record.
  for (int32_t i = 18; i < 36; ++i)
    if (i != 20) Delete(ids[i]);
  for (int32_t i = 100; i < 200; i += 5) Delete(ids[i]);
  Commit();
  ASSERT_GT(ListedPages().size(), 8u);

  using Op = TOrvRecordTest::TOperator;
  struct TTerm {
    int32_t FieldNo;
    Op Operator;
    int64_t Constant;
  };
  struct TCase {
    const char* Name;
    std::vector<TTerm> Terms;
  };
  const TCase cases[] = {
      {"a run inside", {{1, Op::GreaterOrEqual, 10}, {1, Op::LessOrEqual, 20}}},
      {"the first records only", {{1, Op::Less, -45}}},
      {"the last records only", {{1, Op::Greater, 140}}},
      {"nothing but NULLs", {{1, Op::Equal, 1000}}},
      {"negative bound", {{1, Op::LessOrEqual, -1}, {1, Op::NotEqual, -30}}},
      {"a date", {{2, Op::Equal, kDay + 4}}},
      {"a date and a number", {{2, Op::Greater, kDay + 6}, {1, Op::GreaterOrEqual, 0}}},
      {"lowest and highest numbers",
       {{1, Op::GreaterOrEqual, INT32_MIN}, {1, Op::LessOrEqual, INT32_MAX}}},
      {"beyond the column's range", {{1, Op::Greater, int64_t{INT32_MAX} + 1}}},
  };
  const TOrvRecordLayout& layout = FFieldManager.GetFieldDefs().GetRecordLayout();
  ASSERT_NE(Field(1).GetMemoryOffset(), Field(1).GetDiskOffset());
  for (const TCase& c : cases) {
    TOrvRecordTest test;
    for (const TTerm& t : c.Terms)
      ASSERT_TRUE(test.AddTerm(t.FieldNo, Field(t.FieldNo).GetMemoryOffset(),
                               Field(t.FieldNo).GetBaseFieldType(), t.Operator, t.Constant));
    const TOrvRecordTest stored = test.InStoredForm(layout);
    ASSERT_FALSE(stored.IsEmpty()) << c.Name;
    for (const bool forward : {true, false}) {
      // Every record the walk without tests gives that the test on the converted record does not
      // reject, in the same order.
      const std::vector<TOrvPageItemID> expected = Walk(forward, {}, &test);
      EXPECT_EQ(Walk(forward, std::span(&stored, 1)), expected) << c.Name << " " << forward;
    }
  }
  EXPECT_EQ(static_cast<int64_t>(Walk(true, {}).size()), FRecords->GetRecordCount());
}

TEST_F(DiskRecordWalkTest, ATermOutsideTheStoredBytesLeavesNoStoredTest) {
  const TOrvRecordLayout& layout = FFieldManager.GetFieldDefs().GetRecordLayout();
  TOrvRecordTest test;
  // The BLOB's cache handle: bytes of the memory form only.
  ASSERT_TRUE(test.AddTerm(0, Field(0).GetMemoryOffset() + 6, bftSignedInt32,
                           TOrvRecordTest::TOperator::Equal, 0));
  EXPECT_TRUE(test.InStoredForm(layout).IsEmpty());
  TOrvRecordTest placed;
  ASSERT_TRUE(placed.AddTerm(1, Field(1).GetMemoryOffset(), bftSignedInt32,
                             TOrvRecordTest::TOperator::Equal, 0));
  EXPECT_FALSE(placed.InStoredForm(layout).IsEmpty());
}

// Records of 1,900 bytes, two a page, so that a few thousand records list enough record pages
// for an index of several leaves.
class DiskRecordChangingWalkTest : public DiskRecordManagerTest {
protected:
  DiskRecordChangingWalkTest() : DiskRecordManagerTest({{aftString, 1898}}) {}
};

// A walk one step at a time while the table changes between the steps (pages emptied ahead of it
// and behind it, its own page emptied, records added, changes thrown away, commits): each step
// gives the record that follows (precedes) the one it stood on among the records as they stand.
TEST_F(DiskRecordChangingWalkTest, EachStepFindsTheNeighbourAmongTheRecordsAsTheyStand) {
  using TKey = std::pair<int32_t, int32_t>;  // page number, slot: physical order
  auto keyOf = [](const TOrvPageItemID& id) { return TKey{id.PageNo, id.PageItemNo}; };
  std::map<TKey, std::string> live;
  int32_t made = 0;
  auto add = [&](int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
      const std::string text = std::to_string(made++);
      live[keyOf(Add(text))] = text;
    }
  };
  add(3000);
  Commit();
  {
    TOrvPageKeyRef keyRef;
    const TOrvBTreePagePtr root = TOrvBTreePage::GetIndexPage(
        *FPages, keyRef, kSession, FRecords->GetRecordPageIndex().GetRootPageNo());
    ASSERT_FALSE(root->IsLeaf());
  }
  // The records of pages pages on from the record at key (itself included), going one way.
  auto emptyPages = [&](TKey key, bool forward, int32_t pages) {
    std::vector<TKey> gone;
    std::set<int32_t> pagesMet;
    auto visit = [&](const TKey& k) {
      pagesMet.insert(k.first);
      if (static_cast<int32_t>(pagesMet.size()) > pages) return false;
      gone.push_back(k);
      return true;
    };
    if (forward) {
      for (auto it = live.lower_bound(key); it != live.end() && visit(it->first); ++it) {
      }
    } else {
      for (auto it = live.upper_bound(key); it != live.begin() && visit(std::prev(it)->first);
           --it) {
      }
    }
    for (const TKey& k : gone) {
      Delete({k.first, static_cast<uint16_t>(k.second)});
      live.erase(k);
    }
  };
  std::mt19937 random(35);
  for (const bool forward : {true, false}) {
    SCOPED_TRACE(forward ? "forward" : "back");
    TOrvNavigationInfo info;
    info.FirstPosition = forward;
    info.LastPosition = !forward;
    std::optional<TKey> at;
    for (int32_t step = 0;; ++step) {
      ASSERT_LT(step, 20000);
      const std::string text = Move(info, forward ? grmNext : grmPrior);
      auto expected = live.end();
      if (forward) {
        expected = at ? live.upper_bound(*at) : live.begin();
      } else {
        const auto below = at ? live.lower_bound(*at) : live.end();
        if (below != live.begin()) expected = std::prev(below);
      }
      if (expected == live.end()) {
        ASSERT_EQ(text, "") << step;
        break;
      }
      ASSERT_EQ(text, expected->second) << step;
      at = keyOf(info.RecordID);
      switch (random() % 10) {
        case 0:  // pages ahead emptied
          emptyPages(*at, forward, 1 + static_cast<int32_t>(random() % 400));
          break;
        case 1:  // pages behind emptied
          emptyPages(*at, !forward, 1 + static_cast<int32_t>(random() % 400));
          break;
        case 2:  // the walk's own page emptied
          emptyPages({at->first, 0}, true, 1);
          break;
        case 3:
          if (live.size() < 4000) add(1 + static_cast<int32_t>(random() % 300));
          break;
        case 4: {  // changes made and thrown away
          Commit();
          const auto kept = live;
          uint8_t block[TOrvDiskRecordManager::MostUpdatedSize];
          int32_t offset = 0;
          FRecords->SaveMostUpdated(block, sizeof block, offset);
          emptyPages(*at, forward, 1 + static_cast<int32_t>(random() % 400));
          add(1 + static_cast<int32_t>(random() % 300));
          FPages->CancelChanges(kSession);
          offset = 0;
          FRecords->LoadMostUpdated(block, sizeof block, offset);
          live = kept;
          break;
        }
        case 5:
          Commit();
          break;
        default:
          break;
      }
    }
  }
}

}  // namespace
}  // namespace orv
