// The integrity checks find what they are for: a clean table passes, a damaged index page and a
// page of a tree left free in the maps do not.
#include "testing/TableIntegrity.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvFreeSpaceManager.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvPage.h"
#include "testing/DiskTableSample.h"
#include "testing/ScratchFolder.h"

namespace orv::testing {
namespace {

class TableIntegrityTest : public ::testing::Test {
protected:
  TableIntegrityTest() {
    CreateDatabaseWithTable(FFile);
    FOpen = std::make_unique<TOpenSampleTable>(FFile);
    for (int32_t i = 1; i <= 400; ++i) InsertRow(FOpen->Cursor(), i);  // trees of several levels
  }
  TOrvDiskPageManager& Pages() { return *FOpen->Database().GetDiskPageManager(); }
  std::vector<int32_t> Check() {
    return CheckTableIndexes(FOpen->Cursor().DiskTable(), FOpen->Session().GetSessionID());
  }

  TScratchFolder FFolder;
  std::string FFile = FFolder.File("check.orv");
  std::unique_ptr<TOpenSampleTable> FOpen;
};

TEST_F(TableIntegrityTest, ACleanTablePassesAndItsTreesAreInUse) {
  const std::vector<int32_t> pages = Check();
  // Two record indexes of more than one page each, and the two page indexes' roots.
  EXPECT_GT(pages.size(), 6u);
  EXPECT_EQ(CheckFreeSpace(Pages(), FFile, pages), "");
}

TEST_F(TableIntegrityTest, ADamagedIndexPageIsFound) {
  const std::vector<int32_t> pages = Check();
  {
    // A page below the first root: its header says it is a root of nothing.
    TOrvPageGuard page = TOrvPageGuard::Get(Pages(), 0, pages[1], AnyPageType);
    std::fill_n(page->GetPageData(), 16, uint8_t{0xFF});
  }
  try {
    Check();
    ADD_FAILURE() << "the damaged page passed";
  } catch (const EOrvException& e) {
    EXPECT_EQ(e.NativeError, 20342) << e.what();
  }
  Pages().CancelChanges(0);
}

TEST_F(TableIntegrityTest, ATreePageLeftFreeInTheMapsIsFound) {
  const std::vector<int32_t> pages = Check();
  Pages().GetFreeSpaceManager().FreePage(pages[1]);
  EXPECT_EQ(CheckFreeSpace(Pages(), FFile, pages),
            "page " + std::to_string(pages[1]) + " is in use but free in the maps");
}

}  // namespace
}  // namespace orv::testing
