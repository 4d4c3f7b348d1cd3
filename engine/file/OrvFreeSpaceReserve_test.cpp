// The page reserve of a file opened for writing: the same work with and without it leaves the
// same bytes, a reserve that another program's changes overtook goes back page by page, and on a
// shared file the holds of the header lock it saves are each made durable with the fewest flushes.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvFreeSpaceManager.h"
#include "testing/FaultFileSystem.h"
#include "testing/FileBytes.h"
#include "testing/ScopedRandom.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

constexpr int32_t kSession = 0;

std::unique_ptr<TOrvDiskPageManager> Open(const std::string& fileName,
                                                const std::string& password = {},
                                                bool exclusive = false) {
  auto manager = std::make_unique<TOrvDiskPageManager>();
  TOrvPassword pass;
  pass.Password = AnsiString(password);
  bool readOnly = false;
  bool repairNeeded = false;
  bool multiUser = true;
  manager->OpenDatabase(fileName, pass, readOnly, repairNeeded, exclusive, multiUser);
  return manager;
}

struct TReserveCase {
  uint16_t PageSize;
  uint16_t Extent;
  bool Encrypted;
  bool Exclusive;
  uint32_t Seed;
};

class ReserveBytesTest : public ::testing::TestWithParam<TReserveCase> {
protected:
  // Creates a file and runs a seeded stream of transactions on it, opened as the case says, with
  // the given reserve: pages added, changed and removed, most transactions committed, some
  // cancelled, now and then the unused end cut. Answers the file's bytes after the close.
  std::vector<uint8_t> Run(const std::string& name, int32_t reserveSize) {
    const TReserveCase& c = GetParam();
    const std::string fileName = FFolder.File(name);
    const std::string password = c.Encrypted ? "salario" : "";
    testing::TScopedRandom random(c.Seed);
    {
      TOrvDiskPageManager creator;
      TOrvPassword pass;
      pass.Password = AnsiString(password);
      pass.CryptoAlgorithm = craRijndael_128;
      creator.CreateAndOpenDatabase(fileName, pass, c.PageSize, c.Extent);
    }
    auto manager = Open(fileName, password, c.Exclusive);
    EXPECT_EQ(manager->GetFreeSpaceManager().GetReserveSize(), OrvPageReserve);
    manager->GetFreeSpaceManager().SetReserveSize(reserveSize);
    std::mt19937 rng(c.Seed);
    std::set<int32_t> live;
    for (int round = 0; round < 40; ++round) {
      std::vector<int32_t> added;
      const int adds = static_cast<int>(rng() % 70);
      for (int i = 0; i < adds; ++i) {
        TOrvPageGuard page = TOrvPageGuard::Add(*manager, kSession, ptTableRecord);
        std::memset(page->GetPageData(), round + i, 8);
        added.push_back(page->GetPageNo());
      }
      std::vector<int32_t> removed;
      for (const int32_t pageNo : live) {
        const uint32_t pick = rng() % 8;
        if (pick == 0) {
          manager->RemovePage(kSession, pageNo);
          removed.push_back(pageNo);
        } else if (pick == 1) {
          TOrvPageGuard page = TOrvPageGuard::Get(*manager, kSession, pageNo, ptTableRecord);
          page->GetPageData()[0] ^= 0x5A;
          page->SetIsDirty(true);
        }
      }
      if (rng() % 4 == 0) {
        manager->CancelChanges(kSession);
      } else {
        manager->ApplyChanges(kSession);
        live.insert(added.begin(), added.end());
        for (const int32_t pageNo : removed) live.erase(pageNo);
      }
      if (round % 13 == 12) manager->TruncateDatabase();
    }
    manager->CloseDatabase();
    return testing::ReadFileBytes(fileName);
  }

  testing::TScratchFolder FFolder;
};

TEST_P(ReserveBytesTest, TheSameWorkWritesTheSameFileWithAndWithoutTheReserve) {
  const std::vector<uint8_t> single = Run("single.orv", 1);
  const std::vector<uint8_t> small = Run("small.orv", 3);
  const std::vector<uint8_t> shared = Run("opened.orv", OrvPageReserve);
  ASSERT_GT(single.size(), 380u);
  EXPECT_TRUE(small == single) << "a reserve of 3 pages changed the file";
  EXPECT_TRUE(shared == single) << "the reserve of an opened file changed the file";
}

INSTANTIATE_TEST_SUITE_P(Pages, ReserveBytesTest,
                         ::testing::Values(TReserveCase{64, 1, false, false, 11},
                                           TReserveCase{64, 3, false, true, 12},
                                           TReserveCase{128, 8, true, false, 13},
                                           TReserveCase{4096, 8, false, false, 14}),
                         [](const ::testing::TestParamInfo<TReserveCase>& info) {
                           const TReserveCase& c = info.param;
                           return "Size" + std::to_string(c.PageSize) + "Extent" +
                                  std::to_string(c.Extent) + (c.Encrypted ? "Encrypted" : "") +
                                  (c.Exclusive ? "Exclusive" : "");
                         });

class ReserveTest : public ::testing::Test {
protected:
  ReserveTest() {
    TOrvDiskPageManager creator;
    creator.CreateAndOpenDatabase(FFileName, TOrvPassword{}, 4096, 8);
  }
  static int32_t AddPage(TOrvDiskPageManager& manager) {
    TOrvPageGuard page = TOrvPageGuard::Add(manager, kSession, ptTableRecord);
    return page->GetPageNo();
  }

  testing::TScratchFolder FFolder;
  std::string FFileName = FFolder.File("Cedolini.orv");
};

// Another program takes pages while this one holds a reserve: the reserve's unused pages go back
// one by one and the maps stay true for both.
TEST_F(ReserveTest, AReserveOvertakenByAnotherProgramGoesBackPageByPage) {
  auto first = Open(FFileName);
  auto second = Open(FFileName);
  const int32_t firstPage = AddPage(*first);
  const int32_t secondPage = AddPage(*second);
  EXPECT_GT(secondPage, firstPage + 1) << "the reserve's pages are taken in the file";
  second->ApplyChanges(kSession);
  first->ApplyChanges(kSession);

  TOrvDatabaseFreeSpaceManager& space = second->GetFreeSpaceManager();
  second->GetPageCount();
  const TOrvDBHeader& header = second->GetDBHeader();
  EXPECT_EQ(header.LastUsedPageNo, secondPage);
  for (int32_t pageNo = 0; pageNo < header.TotalPageCount; ++pageNo) {
    const bool inUse = pageNo == firstPage || pageNo == secondPage || space.IsSystemPage(pageNo);
    EXPECT_EQ(space.GetPageUsageFromPFS(pageNo), inUse) << "page " << pageNo;
  }
  // The pages given back are handed out again, the lowest first.
  EXPECT_EQ(AddPage(*second), firstPage + 1);
  second->CancelChanges(kSession);
}

// A hold of the header lock on a shared file flushes the journal once before the file changes,
// the file once before the journal ends, and the journal's end: the first reserve, 16 new pages,
// costs those three flushes, and each reserve spent doubles the next one.
TEST_F(ReserveTest, AReserveOfNewPagesCostsOneHoldAndThreeFlushes) {
  testing::TFaultFileSystem faults;
  testing::TFileSystemOverride installed(faults);
  auto manager = Open(FFileName);
  AddPage(*manager);
  manager->ApplyChanges(kSession);  // the journal is made, and its folder flushed, once
  const int64_t before = faults.GetFlushCount();
  for (int i = 0; i < 16; ++i) AddPage(*manager);
  EXPECT_EQ(faults.GetFlushCount() - before, 3);
  for (int i = 0; i < 32; ++i) AddPage(*manager);
  EXPECT_EQ(faults.GetFlushCount() - before, 6);
  AddPage(*manager);
  EXPECT_EQ(faults.GetFlushCount() - before, 9);
  manager->CancelChanges(kSession);
}

}  // namespace
}  // namespace orv
