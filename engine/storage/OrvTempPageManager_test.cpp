// TEMP pages: the first numbers in memory, the rest in an unnamed temporary file at number x 4096,
// numbers handed out again once given back, and no file while none is needed.
#include "engine/storage/OrvTempPageManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvStreams.h"
#include "testing/FaultFileSystem.h"
#include "testing/RaisedErrors.h"
#include "testing/ScratchFolder.h"
#include "testing/TempFiles.h"

namespace orv {
namespace {

using testing::NativeErrorOf;

// A memory limit whose tenth holds three pages of 4096 bytes.
constexpr int64_t kThreePageLimit = 130000;

// Members are destroyed in reverse order, so Pages lets go of its file before TmpDir and Folder
// end.
class TempPageManagerTest : public ::testing::Test {
protected:
  // The limit lasts only for this call, which is enough because the manager reads its budget in
  // its constructor: 130000 / 10 / 4096 gives 3, so numbers 0 to 2 are in memory and 3 is the
  // first in the file.
  void Make(bool disableTempFiles = false) {
    testing::TScopedMemoryLimit limit(kThreePageLimit);
    Pages = std::make_unique<TOrvTemporaryPageManager>(disableTempFiles);
    // Nothing stays in the cache once put back, so every read reaches storage.
    Pages->SetCacheCapacity(0);
  }
  // Adds a page holding value in its first and last bytes and applies it; answers its number.
  int32_t AddPage(int32_t value) {
    // The value goes into bytes 0 to 3 and 4092 to 4095, so ValueOf can notice a page that was
    // moved only in part. The number is taken before Put ends the guard's hold on the page.
    TOrvPageGuard page = TOrvPageGuard::Add(*Pages, 0, 0);
    StoreValue(page->GetPageData(), value);
    StoreValue(page->GetPageData() + 4092, value);
    const int32_t pageNo = page->GetPageNo();
    page.Put();
    Pages->ApplyChanges(0);
    return pageNo;
  }
  void RemovePage(int32_t pageNo) {
    Pages->RemovePage(0, pageNo);
    Pages->ApplyChanges(0);
  }
  int32_t ValueOf(int32_t pageNo) {
    TOrvPageGuard page = TOrvPageGuard::Get(*Pages, 0, pageNo, AnyPageType);
    const int32_t value = LoadValue<int32_t>(page->GetPageData());
    EXPECT_EQ(LoadValue<int32_t>(page->GetPageData() + 4092), value);
    return value;
  }
  // The value stored in the file at a byte offset.
  int32_t FileValueAt(int64_t offset) {
    // Reads through the file's handle, past the manager and its cache, to prove where a page
    // really lies. A page must live in the file when this is called, since the pointer is used
    // without a test.
    int32_t value = 0;
    Pages->GetTempPageFile()->GetHandle()->ReadAt(&value, sizeof value, offset);
    return value;
  }
  int32_t OpenTempFiles() { return testing::OpenTempFileCount(Folder.Path()); }

  testing::TScratchFolder Folder;
  testing::TTmpDirOverride TmpDir{Folder.Path()};
  std::unique_ptr<TOrvTemporaryPageManager> Pages;
};

TEST_F(TempPageManagerTest, PagesBeyondTheBudgetLiveInTheFileAtTheirNumber) {
  Make();
  ASSERT_EQ(Pages->GetMaxMemoryPageCount(), 3);
  EXPECT_EQ(Pages->GetPageSize(), 4096);
  EXPECT_EQ(Pages->GetPageHeaderSize(), 0);
  for (int32_t i = 0; i < 3; ++i) EXPECT_EQ(AddPage(100 + i), i);
  EXPECT_EQ(Pages->GetTempPageFile(), nullptr);
  EXPECT_EQ(OpenTempFiles(), 0);
  EXPECT_EQ(AddPage(103), 3);
  ASSERT_NE(Pages->GetTempPageFile(), nullptr);
  EXPECT_EQ(OpenTempFiles(), 1);
  EXPECT_EQ(Pages->GetTempPageFile()->GetSize(), 24576);  // 4 x 4096 x 3 / 2
  EXPECT_EQ(FileValueAt(12288), 103);
  EXPECT_EQ(AddPage(104), 4);
  EXPECT_EQ(Pages->GetTempPageFile()->GetSize(), 24576);
  EXPECT_EQ(FileValueAt(16384), 104);
  // Page 5 ends at 6 x 4096 = 24576, exactly the file's size, so it still fits. Page 6 would end
  // at 28672 and forces the growth checked next.
  EXPECT_EQ(AddPage(105), 5);
  EXPECT_EQ(Pages->GetTempPageFile()->GetSize(), 24576);
  EXPECT_EQ(AddPage(106), 6);
  EXPECT_EQ(Pages->GetTempPageFile()->GetSize(), 43008);  // 7 x 4096 x 3 / 2
  EXPECT_EQ(Pages->GetPageCount(), 7);
  for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(ValueOf(i), 100 + i);
}

TEST_F(TempPageManagerTest, ChangedPagesAreWrittenBackAndReadAgain) {
  Make();
  for (int32_t i = 0; i < 6; ++i) AddPage(i);
  // Page 1 lies in memory and page 4 in the file, so both write paths run. Each guard ends with
  // its loop pass, before ApplyChanges.
  for (int32_t pageNo : {1, 4}) {
    TOrvPageGuard page = TOrvPageGuard::Get(*Pages, 0, pageNo, AnyPageType);
    StoreValue(page->GetPageData(), 50 + pageNo);
    StoreValue(page->GetPageData() + 4092, 50 + pageNo);
    page->SetIsDirty(true);
  }
  Pages->ApplyChanges(0);
  EXPECT_EQ(ValueOf(1), 51);
  EXPECT_EQ(ValueOf(4), 54);
  EXPECT_EQ(FileValueAt(16384), 54);
  EXPECT_EQ(ValueOf(5), 5);
}

TEST_F(TempPageManagerTest, NumbersGivenBackAreHandedOutAgainAndTheFileGoesWithItsLastPage) {
  Make();
  for (int32_t i = 0; i < 6; ++i) AddPage(i);
  // Page 4 is freed before page 1, yet 1 comes back first: the lowest free number wins, not the
  // earliest freed. Once both are taken the map has no clear bit, so the next number is 6.
  RemovePage(4);
  RemovePage(1);
  EXPECT_EQ(Pages->GetPageCount(), 4);
  EXPECT_EQ(AddPage(11), 1);  // memory
  EXPECT_EQ(AddPage(14), 4);  // the file
  EXPECT_EQ(AddPage(16), 6);
  EXPECT_EQ(Pages->GetAllocatedPageCount(), 7);
  // Rebuilding over and over takes the same numbers: the file does not grow.
  const int64_t size = Pages->GetTempPageFile()->GetSize();
  // Removing 3 to 6 empties the file, so each round drops it and makes another. The size still
  // matches because the new file is sized for the 7 numbers allocated so far, not for page 3
  // alone.
  for (int32_t round = 0; round < 20; ++round) {
    for (int32_t pageNo : {3, 4, 5, 6}) RemovePage(pageNo);
    for (int32_t pageNo : {3, 4, 5, 6}) EXPECT_EQ(AddPage(round), pageNo);
  }
  EXPECT_EQ(Pages->GetAllocatedPageCount(), 7);
  EXPECT_EQ(Pages->GetTempPageFile()->GetSize(), size);
  for (int32_t pageNo : {3, 4, 5, 6}) RemovePage(pageNo);
  EXPECT_EQ(Pages->GetTempPageFile(), nullptr);
  EXPECT_EQ(OpenTempFiles(), 0);
  // Pages 0 to 2 were never in the file, so its release leaves their contents intact.
  EXPECT_EQ(ValueOf(1), 11);
  EXPECT_EQ(AddPage(23), 3);  // a new file for the file's numbers
  EXPECT_EQ(OpenTempFiles(), 1);
  EXPECT_EQ(ValueOf(3), 23);
}

TEST_F(TempPageManagerTest, WithTemporaryFilesDisabledEveryPageLivesInMemory) {
  Make(/*disableTempFiles=*/true);
  // Sixty pages go far past the budget of 3, so numbers 3 and 59 would be in the file if the flag
  // did not override the budget.
  for (int32_t i = 0; i < 60; ++i) EXPECT_EQ(AddPage(i), i);
  EXPECT_EQ(Pages->GetTempPageFile(), nullptr);
  EXPECT_EQ(OpenTempFiles(), 0);
  for (int32_t i : {0, 3, 59}) EXPECT_EQ(ValueOf(i), i);
}

TEST_F(TempPageManagerTest, ANumberNotInUseCannotBeReadOrRemoved) {
  Make();
  for (int32_t i = 0; i < 5; ++i) AddPage(i);
  RemovePage(1);
  RemovePage(4);
  // Three ways of not being in use: 1 is a freed memory number, 4 a freed file number, and 9 lies
  // beyond the 5 numbers ever allocated.
  EXPECT_EQ(NativeErrorOf([&] { ValueOf(1); }), 10396);
  EXPECT_EQ(NativeErrorOf([&] { ValueOf(4); }), 10396);
  EXPECT_EQ(NativeErrorOf([&] { ValueOf(9); }), 10396);
  EXPECT_EQ(NativeErrorOf([&] { RemovePage(4); }), 20334);
  EXPECT_EQ(ValueOf(3), 3);
}

class TempPageManagerFaultTest : public TempPageManagerTest {
protected:
  // Members of this class are destroyed before those of the base, so Pages must be released here,
  // while Installed and Faults still exist for closing the file.
  ~TempPageManagerFaultTest() override { Pages.reset(); }

  // Declared before Installed, which is built from a reference to it and must be destroyed first.
  testing::TFaultFileSystem Faults;
  testing::TFileSystemOverride Installed{Faults};
};

TEST_F(TempPageManagerFaultTest, FailedTransfersOfTheFileRaiseTheStreamErrors) {
  Make();
  for (int32_t i = 0; i < 5; ++i) AddPage(i);
  Faults.FailReadsFrom(1);
  EXPECT_THROW(ValueOf(4), EReadError);
  Faults.FailReadsFrom(0);
  EXPECT_EQ(ValueOf(4), 4);
  Faults.FailWritesFrom(1);
  {
    // Page 5 fits in the 24576 bytes the file already has, and adding it writes no page data, so
    // the failure appears only when ApplyChanges writes the page.
    TOrvPageGuard page = TOrvPageGuard::Add(*Pages, 0, 0);
    EXPECT_EQ(page->GetPageNo(), 5);
  }
  EXPECT_THROW(Pages->ApplyChanges(0), EWriteError);
  Faults.FailWritesFrom(0);
  // Cancelling gives up the page that could not be written: the count returns to 5 and number 5 is
  // free for the next AddPage.
  Pages->CancelChanges(0);
  EXPECT_EQ(Pages->GetPageCount(), 5);
  EXPECT_EQ(AddPage(5), 5);
  EXPECT_EQ(ValueOf(5), 5);
}

}  // namespace
}  // namespace orv
