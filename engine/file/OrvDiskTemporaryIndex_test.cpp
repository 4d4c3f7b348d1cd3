// Temporary indexes of a disk table keep their pages in the TEMP page manager: in memory up to
// its budget, beyond it in a temporary file, so a large table sorted by a column no index serves
// does not hold the whole index in the engine's memory.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/file/OrvDiskDatabaseData.h"
#include "engine/file/OrvDiskTableData.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/storage/OrvTempPageManager.h"
#include "testing/CrashCampaign.h"
#include "testing/DiskTableSample.h"
#include "testing/ScratchFolder.h"
#include "testing/TempFiles.h"

namespace orv {
namespace {

using testing::NameOf;
using testing::TDiskTableCursor;

// 200,000 rows in full; the suite's slice still needs several times the budget's pages.
int32_t RowCount() { return testing::FullCampaigns() ? 200000 : 40000; }
// A budget of 1,000,000 / 10 / 4096 = 24 pages in memory.
constexpr int64_t kSmallLimit = 1000000;
constexpr int32_t kRowsPerCommit = 5000;

class DiskTemporaryIndexTest : public ::testing::Test {
protected:
  void FillTable(int32_t rows) {
    testing::CreateDatabaseWithTable(FFileName);
    testing::TOpenSampleTable open(FFileName);
    TDiskTableCursor& cursor = open.Cursor();
    for (int32_t i = 1; i <= rows; ++i) {
      if (i % kRowsPerCommit == 1) open.Session().StartTransaction();
      cursor.NewRecord();
      cursor.SetText("NAME", NameOf(i));
      ASSERT_TRUE(cursor.Insert());
      if (i % kRowsPerCommit == 0 || i == rows) {
        open.Database().Commit(open.Session().GetSessionID(), false);
        open.Session().Commit(false);
      }
    }
  }

  testing::TScratchFolder FFolder;
  testing::TTmpDirOverride FTmpDir{FFolder.Path()};
  std::string FFileName = FFolder.File("db.orv");
};

TEST_F(DiskTemporaryIndexTest, AnIndexBeyondTheTempBudgetBuildsInTheTempFileAndReadsInOrder) {
  const int32_t rows = RowCount();
  FillTable(rows);
  std::vector<std::string> expected;
  for (int32_t i = 1; i <= rows; ++i) expected.push_back(NameOf(i));
  std::sort(expected.rbegin(), expected.rend());

  // The table is opened (and its TEMP budget read) under a small memory limit.
  auto open = [&] {
    testing::TScopedMemoryLimit limit(kSmallLimit);
    return std::make_unique<testing::TOpenSampleTable>(FFileName);
  }();
  TDiskTableCursor& cursor = open->Cursor();
  ASSERT_EQ(testing::OpenTempFileCount(FFolder.Path()), 0);
  const int64_t heldBefore = MemoryManager().GetTotalMemAllocated();
  bool isCreated = false;
  const std::string index =
      cursor.DiskTable().FindOrCreateIndex(cursor, {"NAME"}, {"DESC"}, {""}, isCreated);
  ASSERT_TRUE(isCreated);
  const int64_t held = MemoryManager().GetTotalMemAllocated() - heldBefore;

  TOrvTemporaryPageManager& pages = *cursor.DiskTable().GetTemporaryPageManager();
  EXPECT_EQ(testing::OpenTempFileCount(FFolder.Path()), 1);
  EXPECT_GT(pages.GetAllocatedPageCount(), 4 * pages.GetMaxMemoryPageCount());
  // Once built, the index holds no more of the engine's memory than its budget and the cache
  // take, a small share of its pages.
  EXPECT_LT(held,
            int64_t{pages.GetAllocatedPageCount()} * TOrvTemporaryPageManager::TempPageSize / 2);

  cursor.UseIndex(index);
  std::vector<std::string> names;
  cursor.First();
  while (cursor.Next() == grrOK) names.push_back(cursor.GetText("NAME"));
  EXPECT_EQ(names, expected);
}

}  // namespace
}  // namespace orv
