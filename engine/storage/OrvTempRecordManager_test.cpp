// TEMP records: a cache within the budget, the rest in an unnamed temporary file, insertion order,
// 48-bit ids, and no change in place.
#include "engine/storage/OrvTempRecordManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "engine/foundations/OrvStreams.h"
#include "testing/FaultFileSystem.h"
#include "testing/RaisedErrors.h"
#include "testing/ScratchFolder.h"
#include "testing/TempFiles.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using TBytes = std::vector<uint8_t>;

constexpr int32_t kRecordSize = 100;
// A memory limit whose tenth holds two records of kRecordSize bytes.
constexpr int64_t kTwoRecordLimit = 2500;

// Record n: its number in the first bytes, then a pattern of it.
TBytes RecordOf(int64_t n) {
  TBytes record(kRecordSize);
  for (int32_t i = 0; i < kRecordSize; ++i) record[i] = static_cast<uint8_t>(n * 31 + i);
  std::memcpy(record.data(), &n, sizeof n);
  return record;
}

class TempRecordManagerTest : public ::testing::Test {
protected:
  // A manager whose cache holds two records.
  void Make(int32_t recordsPerPage, bool disableTempFiles = false) {
    testing::TScopedMemoryLimit limit(kTwoRecordLimit);
    Records = std::make_unique<TOrvTemporaryRecordManager>(kRecordSize, recordsPerPage, 1000,
                                                           disableTempFiles);
  }
  void Add(int64_t count) {
    for (int64_t i = 0; i < count; ++i) {
      TOrvPageItemID id;
      const int64_t n = Records->GetRecordCount();
      ASSERT_TRUE(Records->AddRecord(0, RecordOf(n).data(), id));
      ASSERT_EQ(TempRecordNumber(id), n);
    }
  }
  TBytes Read(int64_t n) {
    TBytes record(kRecordSize);
    Records->ReadRecord(n, record.data());
    return record;
  }
  // The bytes of the temporary file at a record's place.
  TBytes FileRecord(int64_t place) {
    TBytes record(kRecordSize);
    Records->GetTempPageFile()->GetHandle()->ReadAt(record.data(), kRecordSize,
                                                     place * kRecordSize);
    return record;
  }
  // Navigates from a position; answers the result and the number read (-1 when none).
  std::pair<TOrvGetRecordResult, int64_t> Navigate(TOrvGetRecordMode mode, int64_t from,
                                                  bool first = false, bool last = false) {
    TBytes buffer(kRecordSize);
    TOrvNavigationInfo info;
    info.GetRecordMode = mode;
    info.RecordID = TempRecordID(from);
    info.RecordBuffer = buffer.data();
    info.FirstPosition = first;
    info.LastPosition = last;
    Records->GetRecordBuffer(0, info);
    if (info.GetRecordResult != grrOK) return {info.GetRecordResult, -1};
    const int64_t n = TempRecordNumber(info.RecordID);
    EXPECT_EQ(buffer, RecordOf(n));
    EXPECT_FALSE(info.FirstPosition || info.LastPosition);
    return {grrOK, n};
  }

  testing::TScratchFolder Folder;
  testing::TTmpDirOverride TmpDir{Folder.Path()};
  std::unique_ptr<TOrvTemporaryRecordManager> Records;
};

TEST_F(TempRecordManagerTest, RecordsBeyondTheBudgetGoToTheFileInPagesAndReadBack) {
  Make(/*recordsPerPage=*/2);
  ASSERT_EQ(Records->GetMaxCachedRecordCount(), 2);
  Add(2);
  EXPECT_EQ(Records->GetTempPageFile(), nullptr);
  EXPECT_EQ(testing::OpenTempFileCount(Folder.Path()), 0);
  Add(3);
  EXPECT_EQ(Records->GetCachedRecordCount(), 2);
  ASSERT_NE(Records->GetTempPageFile(), nullptr);
  EXPECT_EQ(testing::OpenTempFileCount(Folder.Path()), 1);
  // Records 2 and 3 filled the page buffer and went out together; record 4 waits, and reads back
  // at once from the buffer.
  EXPECT_EQ(FileRecord(0), RecordOf(2));
  EXPECT_EQ(FileRecord(1), RecordOf(3));
  EXPECT_EQ(Records->GetTempPageRecordCount(), 1);
  EXPECT_EQ(Read(4), RecordOf(4));
  Add(2);
  EXPECT_EQ(FileRecord(2), RecordOf(4));
  EXPECT_EQ(FileRecord(3), RecordOf(5));
  for (int64_t n = 0; n < 7; ++n) EXPECT_EQ(Read(n), RecordOf(n)) << n;
  EXPECT_EQ(Records->GetRecordCount(), 7);
}

TEST_F(TempRecordManagerTest, RecordsOfTheFileReadBackWhateverWasReadBefore) {
  Make(/*recordsPerPage=*/1);
  Add(4);  // record 2 in the file, record 3 waiting
  EXPECT_EQ(Read(2), RecordOf(2));
  Add(2000);  // the page read before ended at record 2
  for (int64_t n : {3, 4, 700, 1500, 2003, 5, 2}) EXPECT_EQ(Read(n), RecordOf(n)) << n;
  for (int64_t n = 2003; n >= 0; --n) ASSERT_EQ(Read(n), RecordOf(n)) << n;
  Records->Empty(0);
  TOrvPageItemID id;
  for (int64_t n = 0; n < 4; ++n) ASSERT_TRUE(Records->AddRecord(0, RecordOf(n + 5000).data(), id));
  for (int64_t n = 0; n < 4; ++n) EXPECT_EQ(Read(n), RecordOf(n + 5000)) << "after Empty " << n;
}

TEST_F(TempRecordManagerTest, EmptyReleasesTheFileAndStartsAgainFromRecordZero) {
  Make(10);
  Add(30);
  const int32_t state = Records->GetTableState();
  Records->Empty(0);
  EXPECT_EQ(Records->GetRecordCount(), 0);
  EXPECT_EQ(Records->GetTempPageFile(), nullptr);
  EXPECT_EQ(testing::OpenTempFileCount(Folder.Path()), 0);
  EXPECT_EQ(Records->GetTableState(), state + 1);
  Records->Empty(0);
  EXPECT_EQ(Records->GetTableState(), state + 2) << "an empty table moves on too";
  Add(5);  // the budget still holds: two in the cache, the file again after them
  EXPECT_EQ(Records->GetCachedRecordCount(), 2);
  EXPECT_EQ(testing::OpenTempFileCount(Folder.Path()), 1);
  for (int64_t n = 0; n < 5; ++n) EXPECT_EQ(Read(n), RecordOf(n));
}

TEST_F(TempRecordManagerTest, WithTemporaryFilesDisabledEverythingStaysInTheCache) {
  Make(10, /*disableTempFiles=*/true);
  Add(2500);  // more than two growth steps of 1000
  EXPECT_EQ(Records->GetCachedRecordCount(), 2500);
  EXPECT_EQ(Records->GetTempPageFile(), nullptr);
  EXPECT_EQ(testing::OpenTempFileCount(Folder.Path()), 0);
  for (int64_t n : {0, 999, 1000, 2499}) EXPECT_EQ(Read(n), RecordOf(n));
}

TEST_F(TempRecordManagerTest, AddingRaisesTheTableStateAndUpdateAndDeleteChangeNothing) {
  Make(10);
  const int32_t state = Records->GetTableState();
  Add(4);
  EXPECT_EQ(Records->GetTableState(), state + 4);
  TOrvPageItemID id = TempRecordID(1);
  EXPECT_FALSE(Records->UpdateRecord(0, RecordOf(9).data(), id));
  EXPECT_FALSE(Records->DeleteRecord(0, id));
  EXPECT_EQ(Records->GetRecordCount(), 4);
  EXPECT_EQ(Records->GetTableState(), state + 4);
  EXPECT_EQ(Read(1), RecordOf(1));
}

TEST_F(TempRecordManagerTest, TheRecordAddedLastCanBeTakenBack) {
  Make(/*recordsPerPage=*/2);
  Add(2);
  Records->RemoveLastRecord();  // from the cache
  EXPECT_EQ(Records->GetRecordCount(), 1);
  EXPECT_EQ(Records->GetCachedRecordCount(), 1);
  Add(4);  // records 1 in the cache, 2 and 3 in the file, 4 waiting
  const int32_t state = Records->GetTableState();
  Records->RemoveLastRecord();  // waiting for the file
  EXPECT_EQ(Records->GetRecordCount(), 4);
  EXPECT_EQ(Records->GetTableState(), state + 1);
  TOrvPageItemID id;
  ASSERT_TRUE(Records->AddRecord(0, RecordOf(99).data(), id));
  EXPECT_EQ(TempRecordNumber(id), 4);
  Add(3);
  EXPECT_EQ(Read(4), RecordOf(99));
  for (int64_t n : {0, 1, 2, 3, 5, 6, 7}) EXPECT_EQ(Read(n), RecordOf(n)) << n;
}

TEST_F(TempRecordManagerTest, NavigationInInsertionOrder) {
  Make(2);
  for (TOrvGetRecordMode mode : {grmCurrent, grmNext, grmPrior}) {
    EXPECT_EQ(Navigate(mode, 0).first, grrEOF);
    EXPECT_EQ(Navigate(mode, 0, /*first=*/true).first, grrEOF);
  }
  Add(5);  // two in the cache, two in the file, one waiting
  struct Case {
    TOrvGetRecordMode Mode;
    int64_t From;
    bool First, Last;
    TOrvGetRecordResult Result;
    int64_t Read;
  };
  const Case cases[] = {
      {grmNext, 0, true, false, grrOK, 0},      {grmPrior, 3, true, false, grrBOF, -1},
      {grmCurrent, 3, true, false, grrError, -1}, {grmPrior, 0, false, true, grrOK, 4},
      {grmNext, 0, false, true, grrEOF, -1},    {grmCurrent, 0, false, true, grrError, -1},
      {grmCurrent, 3, false, false, grrOK, 3},  {grmCurrent, 5, false, false, grrError, -1},
      {grmNext, 1, false, false, grrOK, 2},     {grmNext, 3, false, false, grrOK, 4},
      {grmNext, 4, false, false, grrEOF, -1},   {grmPrior, 0, false, false, grrBOF, -1},
      {grmPrior, 2, false, false, grrOK, 1},
      // From a number at or beyond the count, back steps to the last record.
      {grmPrior, 5, false, false, grrOK, 4},    {grmPrior, 1000, false, false, grrOK, 4},
  };
  for (const Case& c : cases) {
    const auto [result, read] = Navigate(c.Mode, c.From, c.First, c.Last);
    EXPECT_EQ(result, c.Result) << c.Mode << " from " << c.From;
    EXPECT_EQ(read, c.Read) << c.Mode << " from " << c.From;
  }
}

TEST_F(TempRecordManagerTest, IdsAreFortyEightBitNumbers) {
  for (int64_t n : {int64_t{0}, int64_t{0x7FFFFFFF}, int64_t{0xFFFFFFFF},
                    int64_t{0x123456789ABC}}) {
    EXPECT_EQ(TempRecordNumber(TempRecordID(n)), n);
  }
  uint8_t stored[6];
  TempRecordID(0x0000BBAA99887766).Store(stored);
  EXPECT_EQ(TBytes(stored, stored + 6), (TBytes{0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB}));
  Make(10);
  Add(3);
  // 0xFFFFFFFF keeps PageNo -1: the order is the number's, not the signed page number's.
  EXPECT_EQ(Records->CompareRecordID(TempRecordID(0xFFFFFFFF), TempRecordID(0x100000000)), -1);
  EXPECT_EQ(Records->CompareRecordID(TempRecordID(0x100000000), TempRecordID(2)), 1);
  EXPECT_EQ(Records->CompareRecordID(TempRecordID(2), TempRecordID(2)), 0);
  EXPECT_EQ(Records->GetApproximateRecNo(0, TempRecordID(2)), 3);
  EXPECT_EQ(Records->GetApproximateRecNo(0, TempRecordID(3)), -1);
  EXPECT_EQ(Records->GetApproximateRecNo(0, TempRecordID(0xFFFFFFFF)), -1);
}

TEST_F(TempRecordManagerTest, ErrorsOfCreationAndReading) {
  EXPECT_EQ(NativeErrorOf([] { TOrvTemporaryRecordManager(0, 10, 1000, false); }), 10124);
  Make(10);
  Add(3);
  TBytes buffer(kRecordSize);
  EXPECT_EQ(NativeErrorOf([&] { Records->ReadRecord(3, buffer.data()); }), 10127);
  EXPECT_EQ(NativeErrorOf([&] { Records->ReadRecord(-1, buffer.data()); }), 10127);
  EXPECT_EQ(NativeErrorOf([&] { Records->ReadRecord(0, nullptr); }), 10127);
  TOrvPageItemID id;
  EXPECT_FALSE(Records->AddRecord(0, nullptr, id));
  EXPECT_EQ(Records->GetRecordCount(), 3);
}

class TempRecordManagerFaultTest : public TempRecordManagerTest {
protected:
  // The temporary file goes before the file system that made it.
  ~TempRecordManagerFaultTest() override { Records.reset(); }

  testing::TFaultFileSystem Faults;
  testing::TFileSystemOverride Installed{Faults};
};

TEST_F(TempRecordManagerFaultTest, AFileThatCannotBeMadeOrWrittenAnswersFalseAndLosesNothing) {
  Make(/*recordsPerPage=*/1);
  Add(2);
  TOrvPageItemID id = TempRecordID(77);
  Faults.FailOnly(testing::TFileOp::Create, 1);
  EXPECT_FALSE(Records->AddRecord(0, RecordOf(2).data(), id));
  EXPECT_EQ(TempRecordNumber(id), 77);
  Add(1);  // record 2 waits in the page buffer
  const int32_t state = Records->GetTableState();
  Faults.FailWritesFrom(1);
  EXPECT_FALSE(Records->AddRecord(0, RecordOf(3).data(), id));
  EXPECT_EQ(Records->GetRecordCount(), 3);
  EXPECT_EQ(Records->GetTableState(), state);
  EXPECT_EQ(Read(2), RecordOf(2));
  Faults.FailWritesFrom(0);
  Add(2);
  for (int64_t n = 0; n < 5; ++n) EXPECT_EQ(Read(n), RecordOf(n));
}

TEST_F(TempRecordManagerFaultTest, AFailedReadOfTheFileRaises10130) {
  Make(/*recordsPerPage=*/1);
  Add(4);
  Faults.FailReadsFrom(1);
  TBytes buffer(kRecordSize);
  EXPECT_EQ(NativeErrorOf([&] { Records->ReadRecord(2, buffer.data()); }), 10130);
  EXPECT_EQ(Read(0), RecordOf(0));  // the cache needs no file
  Faults.FailReadsFrom(0);
  EXPECT_EQ(Read(2), RecordOf(2));
}

}  // namespace
}  // namespace orv
