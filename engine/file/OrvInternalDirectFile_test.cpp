/*
 * Tests the direct file against a real database file, checking both what the object answers and
 * which bytes land on the pages. The fixture creates one chain and applies it, and each test opens
 * that chain again or creates its own. A second page manager on the same database plays the other
 * program, so that locks and writes can be seen from outside. The numbers follow from 4096-byte
 * pages: 4056 data bytes each, of which the first page gives 10 to the file header.
 */
#include "engine/file/OrvInternalDirectFile.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/file/OrvDiskFileLayout.h"
#include "engine/file/OrvDiskPageManager.h"
#include "testing/HexBytes.h"
#include "testing/RaisedErrors.h"
#include "testing/TestDatabase.h"

namespace orv {
namespace {

using testing::HexToBytes;
using testing::NativeErrorOf;
using testing::Raised;
using testing::TTestDatabase;

constexpr int32_t kDataSize = 4096 - 40;

// A database file with a two-page direct file of 6000 bytes, and page managers opened on it.
class InternalDirectFileTest : public ::testing::Test {
protected:
  // The changes must be applied here, because OpenFile reads the size and the page headers from
  // the file.
  InternalDirectFileTest() : FManager(FDatabase.Open()) {
    TOrvInternalDBDirectAccessFile file(*FManager, ptTableLocks);
    file.CreateFile(6000);
    FStartPageNo = file.GetStartPageNo();
    FManager->ApplyChanges(TTestDatabase::EngineSession);
  }
  // The object returned points to the manager passed in, so that manager must outlive it.
  TOrvInternalDBDirectAccessFile File(TOrvDiskPageManager& manager) const {
    TOrvInternalDBDirectAccessFile file(manager, ptTableLocks);
    file.OpenFile(FStartPageNo);
    return file;
  }

  // Declared before the manager, which is opened from it and must be destroyed first.
  TTestDatabase FDatabase;
  std::unique_ptr<TOrvDiskPageManager> FManager;
  int32_t FStartPageNo = -1;
};

TEST_F(InternalDirectFileTest, ContentBytesLieAfterTheFileHeaderAndThenOnTheNextPage) {
  auto file = File(*FManager);
  ASSERT_EQ(file.GetFilePages().ItemCount, 2);
  const int32_t second = file.GetFilePages().Items[1];
  file.WriteBuffer("AB", 2, 4045);  // the last byte of the first page, the first of the second
  const std::vector<uint8_t> first = FDatabase.PageBytes(*FManager, FStartPageNo);
  EXPECT_EQ(std::vector<uint8_t>(first.begin() + 40, first.begin() + 50),
            HexToBytes("0A 70170000 00000000 00"));  // header 10, Size 6000
  EXPECT_EQ(first[4095], 'A');
  EXPECT_EQ(FDatabase.PageBytes(*FManager, second)[40], 'B');
  char read[3] = {};
  // Reading through a second manager shows that the bytes reached the file without ApplyChanges.
  // The temporary manager lives until the statement ends.
  File(*FDatabase.Open()).ReadBuffer(read, 2, 4045);
  EXPECT_STREQ(read, "AB");
}

TEST_F(InternalDirectFileTest, NewFileIsUsableBeforeItIsOpenedAgain) {
  TOrvInternalDBDirectAccessFile file(*FManager, ptTableLocks);
  file.CreateFile(5000);
  FManager->ApplyChanges(TTestDatabase::EngineSession);
  ASSERT_EQ(file.GetFilePages().ItemCount, 2);
  // The page list here comes from CreateFile alone: byte 4999 falls on its second entry.
  EXPECT_TRUE(file.LockByte(4999));
  // File opens the fixture's chain, not the new one, so this shows that the lock does not appear
  // on another file.
  EXPECT_FALSE(File(*FDatabase.Open()).IsByteLocked(0));
  EXPECT_TRUE(file.UnlockByte(4999));
}

TEST_F(InternalDirectFileTest, RegionAcrossAPageBoundarySeesALockOnItsLastByte) {
  auto other = FDatabase.Open();
  auto holder = File(*other);
  // Byte 4050 lies on the second page: 4050 + 10 = 4060, which is 4 bytes past the first page's
  // data.
  ASSERT_TRUE(holder.LockByte(4050));
  auto file = File(*FManager);
  // Eleven bytes from 4040 end at 4050 and include the held byte, while ten end at 4049 and stop
  // just short of it.
  EXPECT_TRUE(file.IsRegionLocked(4040, 11));
  EXPECT_FALSE(file.IsRegionLocked(4040, 10));
  EXPECT_FALSE(file.IsRegionLocked(4051, 100));
  EXPECT_FALSE(file.IsRegionLocked(4050, 0));
  EXPECT_TRUE(file.IsByteLocked(4050));
  EXPECT_FALSE(file.LockByte(4050));
  // A region taken whole across the boundary, and refused whole while a byte of it is held.
  EXPECT_FALSE(file.LockRegion(4000, 100));
  // Byte 4000 is in the first page's part, which was locked before the second page refused. It
  // must have been given back.
  EXPECT_FALSE(file.IsByteLocked(4000));
  ASSERT_TRUE(holder.UnlockByte(4050));
  EXPECT_TRUE(file.LockRegion(4000, 100));
  EXPECT_TRUE(holder.IsRegionLocked(4040, 2));
  EXPECT_TRUE(file.UnlockRegion(4000, 100));
  EXPECT_FALSE(holder.IsRegionLocked(0, 6000));
}

TEST_F(InternalDirectFileTest, PositionsOutsideTheFileAreRefused) {
  auto file = File(*FManager);
  char byte = 0;
  // Position 6000 would not do for this test, since Locate accepts a position equal to the size
  // when a page holds it.
  const EOrvException past = Raised([&] { file.ReadBuffer(&byte, 1, 6001); });
  EXPECT_EQ(past.NativeError, 20159);
  EXPECT_EQ(
      past.Message,
      "Seek position bigger than file size. FileSize=6000. Position=6001 - Native error: 20159");
  EXPECT_EQ(NativeErrorOf([&] { file.LockByte(-1); }), 20159);
  // The start is inside the file, but 5998 + 3 = 6001 passes its end.
  const EOrvException write = Raised([&] { file.WriteBuffer("xyz", 3, 5998); });
  EXPECT_EQ(write.NativeError, 20158);
  EXPECT_EQ(write.Message,
            "Cannot write after end of file. FileSize=6000. Position=5998, Count=3 - Native "
            "error: 20158");
}

TEST_F(InternalDirectFileTest, PositionAtAPageBoundaryPastThePageListIsRefused) {
  // 2 x 4056 - 10 bytes fill two pages exactly: their end is at a page boundary with no page.
  TOrvInternalDBDirectAccessFile file(*FManager, ptTableLocks);
  file.CreateFile(2 * kDataSize - 10);
  // Position 8102 equals the file size, so the size test lets it through. Its index is 8112 / 4056
  // = 2, and the list has only entries 0 and 1.
  EXPECT_EQ(NativeErrorOf([&] { file.IsByteLocked(2 * kDataSize - 10); }), 20159);
  EXPECT_NO_THROW(file.IsByteLocked(2 * kDataSize - 11));
  // The new pages are dropped without being applied, as the checks need only the page list in
  // memory.
  FManager->CancelChanges(TTestDatabase::EngineSession);
}

TEST_F(InternalDirectFileTest, OnePageFileIsAddressableToThePageEndButWritesStopAtItsSize) {
  TOrvInternalDBDirectAccessFile created(*FManager, ptTableLocks);
  created.CreateFile(12);
  FManager->ApplyChanges(TTestDatabase::EngineSession);
  TOrvInternalDBDirectAccessFile file(*FManager, ptTableLocks);
  // Opened through a new object because CreateFile leaves the addressable size at 12, and only
  // OpenFile extends it to 4046.
  file.OpenFile(created.GetStartPageNo());
  EXPECT_EQ(file.GetFileSize(), kDataSize - 10);
  EXPECT_EQ(file.GetSize(), 12);
  EXPECT_TRUE(file.LockByte(kDataSize - 11));  // the page's last byte
  EXPECT_TRUE(file.UnlockByte(kDataSize - 11));
  EXPECT_EQ(NativeErrorOf([&] { file.LockByte(kDataSize - 10); }), 20159);  // no page holds it
  // Ten plus three is 13, past the stored 12, although the page has room.
  EXPECT_EQ(NativeErrorOf([&] { file.WriteBuffer("abc", 3, 10); }), 20158);
}

TEST_F(InternalDirectFileTest, PageOfAnotherTypeOrABrokenChainIsRefusedAtOpen) {
  TOrvInternalDBDirectAccessFile sessions(*FManager, ptActiveSessionList);
  const EOrvException e = Raised([&] { sessions.OpenFile(FStartPageNo); });
  EXPECT_EQ(e.NativeError, 20155);
  EXPECT_EQ(e.Message, "Invalid PageType found: 7 but expecting: 5 - Native error: 20155");
  // The second page leads back to the first, and the stored size asks for three pages.
  auto file = File(*FManager);
  const int32_t second = file.GetFilePages().Items[1];
  uint8_t link[4];
  StoreValue(link, FStartPageNo);
  // Page offset 10 holds the link to the next page.
  FManager->WritePageRegion(link, second, 10, 4);
  uint8_t size[4];
  StoreValue(size, 3 * kDataSize);
  // The size lies one byte into the file header, at page offset 40 + 1.
  FManager->WritePageRegion(size, FStartPageNo, 41, 4);
  EXPECT_EQ(NativeErrorOf([&] { File(*FManager); }), 20300);
  // DeleteFile does not use the stored size, so it has to find the loop by itself when it meets
  // the first page again.
  EXPECT_EQ(NativeErrorOf([&] { file.DeleteFile(-1); }), 20300);
}

TEST_F(InternalDirectFileTest, DeletingRemovesThePagesForTheEngineSession) {
  auto file = File(*FManager);
  // Copied first, because DeleteFile empties the list.
  const std::vector<int32_t> pages(file.GetFilePages().Items.begin(),
                                   file.GetFilePages().Items.begin() + 2);
  file.DeleteFile(-1);
  FManager->ApplyChanges(TTestDatabase::EngineSession);
  EXPECT_EQ(file.GetStartPageNo(), -1);
  for (int32_t pageNo : pages)
    EXPECT_EQ(FManager->InternalReadPageState(pageNo), OrvRemovedPageState);
}

TEST_F(InternalDirectFileTest, ClosedFileRefusesEveryOperationByName) {
  TOrvInternalDBDirectAccessFile file(*FManager, ptTableLocks);
  char byte = 0;
  // Each name is the text the method passes to CheckOpened, which is not always the method's own
  // name.
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"GetSize", [&] { file.GetSize(); }},
      {"DirectReadBuffer", [&] { file.ReadBuffer(&byte, 1, 0); }},
      {"DirectWriteBuffer", [&] { file.WriteBuffer(&byte, 1, 0); }},
      {"LockFile", [&] { file.LockFile(); }},
      {"UnlockFile", [&] { file.UnlockFile(); }},
      {"LockByte", [&] { file.LockByte(0); }},
      {"UnlockByte", [&] { file.UnlockByte(0); }},
      {"IsByteLocked", [&] { file.IsByteLocked(0); }},
      {"IsRegionLocked", [&] { file.IsRegionLocked(0, 1); }},
  };
  for (const auto& [name, call] : calls) {
    const EOrvException e = Raised(call);
    EXPECT_EQ(e.NativeError, 20156);
    EXPECT_EQ(e.Message, std::string("Cannot perform this operation (") + name +
                             ") on closed internal file - Native error: 20156");
  }
  // The same object is opened now, and a set start page is what makes CreateFile refuse.
  file.OpenFile(FStartPageNo);
  EXPECT_EQ(NativeErrorOf([&] { file.CreateFile(10); }), 20157);
}

}  // namespace
}  // namespace orv
