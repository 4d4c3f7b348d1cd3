#include "engine/file/OrvFreeSpaceManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "engine/file/OrvDiskPageManager.h"
#include "engine/foundations/OrvBytes.h"
#include "testing/FakeClock.h"
#include "testing/FileBytes.h"
#include "testing/RaisedErrors.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

using testing::NativeErrorOf;

// A database file of its own with a vocabulary of allocation verbs and a check of every map
// invariant read straight from the file's bytes.
class FreeSpaceTest : public ::testing::Test {
protected:
  void Create(uint16_t pageSize, uint16_t extentPageCount) {
    FPageSize = pageSize;
    FExtent = extentPageCount;
    FManager.CreateAndOpenDatabase(FFileName, TOrvPassword{}, pageSize, extentPageCount);
  }
  TOrvDatabaseFreeSpaceManager& Fsm() { return FManager.GetFreeSpaceManager(); }
  int32_t Allocate() {
    const int32_t pageNo = Fsm().GetPage();
    EXPECT_TRUE(FLive.insert(pageNo).second) << "page " << pageNo << " handed out twice";
    return pageNo;
  }
  void Free(int32_t pageNo) {
    Fsm().FreePage(pageNo);
    FLive.erase(pageNo);
  }
  int32_t Total() const { return FManager.GetDBHeader().TotalPageCount; }
  int32_t LastUsed() const { return FManager.GetDBHeader().LastUsedPageNo; }
  std::vector<uint8_t> FileBytes() const { return testing::ReadFileBytes(FFileName); }
  const uint8_t* PageData(const std::vector<uint8_t>& file, int64_t pageNo) const {
    return file.data() + 380 + pageNo * FPageSize + 40;
  }
  bool PFSBit(const std::vector<uint8_t>& file, int64_t pageNo) const {
    const int64_t p = int64_t{FPageSize - 40} * 8;
    const uint8_t* data = PageData(file, pageNo / p * p);
    return (data[pageNo % p / 8] >> (pageNo % p % 8)) & 1;
  }

  // Every invariant of the maps, from the file's own bytes.
  void CheckInvariants() {
    const std::vector<uint8_t> file = FileBytes();
    const TOrvDBHeader header = TOrvDBHeader::Load(file.data());
    const int64_t total = header.TotalPageCount;
    ASSERT_EQ(static_cast<int64_t>(file.size()), 380 + total * FPageSize);
    ASSERT_EQ(total, Total());
    if (total > 0) {
      ASSERT_FALSE(Fsm().IsSystemPage(static_cast<int32_t>(total - 1)));
    }
    const int32_t expectedLast = FLive.empty() ? -1 : *FLive.rbegin();
    ASSERT_EQ(header.LastUsedPageNo, expectedLast);

    const int64_t p = int64_t{FPageSize - 40} * 8;
    const int64_t x = int64_t{FPageSize - 40} * 4;
    const int64_t e = x * FExtent;
    const int64_t pfsEnd = total == 0 ? 0 : ((total - 1) / p + 1) * p;
    for (int64_t n = 0; n < pfsEnd; ++n) {
      const bool expected =
          n < total && (FLive.count(static_cast<int32_t>(n)) || Fsm().IsSystemPage(n));
      ASSERT_EQ(PFSBit(file, n), expected) << "PFS bit of page " << n;
      if (n < total && Fsm().IsSystemPage(static_cast<int32_t>(n))) {
        const uint16_t type = LoadValue<uint16_t>(PageData(file, n) - 40 + 8);
        ASSERT_EQ(type, n % p == 0 ? ptPFS : ptEAM) << "map page " << n;
      }
    }
    // An extent the EAM calls full has every page in use; 2 is never stored.
    for (int64_t extent = 0; extent * FExtent < total; ++extent) {
      const uint8_t* eam = PageData(file, Fsm().EAMPageNo(extent * FExtent / e));
      const int64_t slot = extent % x;
      const int value = (eam[slot / 4] >> (2 * (slot % 4))) & 3;
      ASSERT_NE(value, 2);
      if (value != 3) continue;
      for (int64_t n = extent * FExtent; n < (extent + 1) * FExtent; ++n)
        ASSERT_TRUE(n < total && PFSBit(file, n)) << "extent " << extent << " called full";
    }
  }

  testing::TScratchFolder FFolder;
  std::string FFileName = FFolder.File("space.orv");
  TOrvDiskPageManager FManager;
  int32_t FPageSize = 0;
  int32_t FExtent = 0;
  std::set<int32_t> FLive;
};

// Map pages by their definition: the first page of every PFS group (P pages) and of every EAM
// group (E pages), and the page after one that begins both kinds. Geometries where E divides P,
// equals it, and neither.
TEST_F(FreeSpaceTest, MapPagesAreTheFirstOfEachGroupAndThePageAfterACommonFirst) {
  struct TGeometry {
    uint16_t PageSize, Extent;
  };
  for (const TGeometry g : {TGeometry{64, 1}, TGeometry{64, 2}, TGeometry{64, 3},
                            TGeometry{100, 5}, TGeometry{4096, 8}}) {
    SCOPED_TRACE(std::to_string(g.PageSize) + " bytes, extent " + std::to_string(g.Extent));
    FManager.CloseDatabase();
    Create(g.PageSize, g.Extent);
    const int64_t p = int64_t{g.PageSize - 40} * 8, e = int64_t{g.PageSize - 40} * 4 * g.Extent;
    for (int64_t n = 0; n < 3 * std::lcm(p, e) + 2; n += n < 20000 ? 1 : 997) {
      const bool expected = n % p == 0 || n % e == 0 || ((n - 1) % p == 0 && (n - 1) % e == 0);
      // Asked twice: the second answer is the one kept from the first.
      for (int ask = 0; ask < 2; ++ask)
        ASSERT_EQ(Fsm().IsSystemPage(static_cast<int32_t>(n)), expected) << "page " << n;
    }
    EXPECT_FALSE(Fsm().IsSystemPage(-1));
  }
}

TEST_F(FreeSpaceTest, ANewFileGrowsBySixPagesThenByOneExtent) {
  Create(4096, 8);
  EXPECT_EQ(Allocate(), 2);
  EXPECT_EQ(Total(), 6);
  const std::vector<uint8_t> file = FileBytes();
  ASSERT_EQ(file.size(), 380u + 6 * 4096);
  EXPECT_EQ(PageData(file, 0)[0], 0x07);  // pages 0, 1 and 2 in use
  EXPECT_EQ(PageData(file, 1)[0], 0x01);  // extent 0 has room
  EXPECT_EQ(LoadValue<uint16_t>(PageData(file, 0) - 32), ptPFS);
  EXPECT_EQ(LoadValue<uint16_t>(PageData(file, 1) - 32), ptEAM);
  for (const int32_t expected : {3, 4, 5}) EXPECT_EQ(Allocate(), expected);
  EXPECT_EQ(Total(), 6);
  EXPECT_EQ(Allocate(), 6);
  EXPECT_EQ(Total(), 14);  // max(6 div 10, C)
  CheckInvariants();
}

TEST_F(FreeSpaceTest, TheFileGrowsByATenthOfItsPagesAndNeverEndsOnAMapPage) {
  Create(64, 3);  // P = 192, E = 288: maps at 0, 1, 192, 288, 384, 385, ...
  int32_t before = Total();
  for (int i = 0; i < 3000; ++i) {
    Allocate();
    const int32_t after = Total();
    if (after == before) continue;
    int32_t step = before == 0 ? 6 : std::max(before / 10, 3);
    while (Fsm().IsSystemPage(before + step - 1)) ++step;
    EXPECT_EQ(after - before, step) << "growth from " << before;
    before = after;
  }
  EXPECT_GT(Total(), 3000);
  CheckInvariants();
}

TEST_F(FreeSpaceTest, FreeingTheOnlyUsedPageCutsNothingBelowAStep) {
  Create(4096, 8);
  Allocate();
  Free(2);
  EXPECT_EQ(LastUsed(), -1);
  EXPECT_EQ(Total(), 6);
  CheckInvariants();
  EXPECT_EQ(Allocate(), 2);
  CheckInvariants();
}

TEST_F(FreeSpaceTest, WrongFreesAndMapPagesAreRefused) {
  Create(4096, 8);
  Allocate();
  Allocate();
  Free(3);
  EXPECT_EQ(NativeErrorOf([&] { Fsm().FreePage(3); }), 30427);
  EXPECT_EQ(NativeErrorOf([&] { Fsm().FreePage(Total()); }), 30430);
  for (const int32_t mapPage : {0, 1})
    EXPECT_EQ(NativeErrorOf([&] { Fsm().FreePage(mapPage); }), 30434);
  CheckInvariants();
}

TEST_F(FreeSpaceTest, AMapPageOfTheWrongTypeIsReportedNotTrusted) {
  Create(4096, 8);
  Allocate();
  // Page 1 claims to be a PFS page.
  std::fstream file(FFileName, std::ios::binary | std::ios::in | std::ios::out);
  file.seekp(380 + 4096 + 8);
  file.put(static_cast<char>(ptPFS));
  file.close();
  const EOrvException error = testing::Raised([&] { Fsm().GetPage(); });
  EXPECT_EQ(error.NativeError, 30423);
  EXPECT_NE(error.Message.find("Found 'PFS Page', but expecting: 'EAM Page'"), std::string::npos);
}

// A header whose TotalPageCount passes the file's end (damaged, or left so by a cut whose header
// write never came) takes the whole pages the file holds at the next hold, less the map pages at
// its end: the page handed out is the one the whole file would give, and the maps, the header and
// the file's size agree again. With 64-byte pages and extents of one page, page 96 is an EAM page
// and pages 192 and 193 are a PFS page and the EAM page after it.
TEST_F(FreeSpaceTest, ACountPastTheFileEndTakesThePagesTheFileHolds) {
  struct TCase {
    int32_t Grown;     // the file first grown to at least this many pages
    int32_t CutTo;     // then cut to this many pages; 0: its header's count set to INT_MAX instead
    int32_t Expected;  // the count the next hold takes; 0: the pages the file holds
  };
  for (const TCase c : {TCase{98, 0, 0}, TCase{98, 97, 96}, TCase{195, 194, 192}}) {
    SCOPED_TRACE(std::to_string(c.Grown) + " pages cut to " + std::to_string(c.CutTo));
    FManager.CloseDatabase();
    FLive.clear();
    Create(64, 1);
    while (Total() < c.Grown) Allocate();
    const int32_t held = Total();
    const int32_t next = LastUsed() + 1;
    ASSERT_LT(next, c.Expected ? c.Expected : held);
    std::vector<uint8_t> bytes = FileBytes();
    if (c.CutTo) {
      bytes.resize(380 + size_t(c.CutTo) * 64);
    } else {
      for (int i = 0; i < 4; ++i) bytes[30 + i] = uint8_t(uint32_t{INT_MAX} >> (8 * i));
    }
    testing::WriteFileBytes(FFileName, bytes);
    EXPECT_EQ(Allocate(), next);
    EXPECT_EQ(Total(), c.Expected ? c.Expected : held);
    CheckInvariants();
  }
}

TEST_F(FreeSpaceTest, AHeldHeaderLockIsWaitedForNinetySecondsOnTheClock) {
  Create(4096, 8);
  Allocate();
  TOrvDiskPageManager other;
  TOrvPassword password;
  bool readOnly = false, repairNeeded = false, multiUser = true;
  FManager.CloseDatabase();
  FManager.OpenDatabase(FFileName, password, readOnly, repairNeeded, false, multiUser);
  other.OpenDatabase(FFileName, password, readOnly, repairNeeded, false, multiUser);
  ASSERT_TRUE(other.LockDBHeader());
  testing::TFakeClock clock;
  EXPECT_EQ(NativeErrorOf([&] { Fsm().GetPage(); }), 20231);
  EXPECT_EQ(NativeErrorOf([&] { Fsm().FreePage(2); }), 20232);
  EXPECT_EQ(clock.GetSleepCount(), 2 * 4500);
  EXPECT_EQ(clock.GetSleptMilliseconds(), 2 * 90000);
  ASSERT_TRUE(other.UnlockDBHeader());
  Free(2);
}

// Seeded allocations and frees across several PFS and EAM groups, with mass frees that shrink the
// file across group boundaries and regrowth after them, against a plain set of live pages.
struct TRandomCase {
  uint16_t PageSize;
  uint16_t Extent;
  int Operations;
  int CheckEvery;  // operations between two full checks of the maps
};

// A shrink that ends the file in an earlier PFS group than before.
bool CrossesGroups(int32_t before, int32_t after, int32_t pfsPages) {
  return after < before && (after - 1) / pfsPages < (before - 1) / pfsPages;
}

class FreeSpaceModelTest : public FreeSpaceTest, public ::testing::WithParamInterface<TRandomCase> {};

TEST_P(FreeSpaceModelTest, RandomAllocationsAndFreesKeepTheMapsTrue) {
  const TRandomCase c = GetParam();
  Create(c.PageSize, c.Extent);
  const int scale = std::getenv("ORV_FULL_CAMPAIGNS") ? 10 : 1;
  std::mt19937 random(c.PageSize * 31 + c.Extent);
  const int32_t pfsPages = (c.PageSize - 40) * 8;
  int32_t largest = 0;
  int shrinks = 0;
  for (int op = 0; op < c.Operations * scale; ++op) {
    const int32_t before = Total();
    // Grow for half of the run, churn for a fifth, then shrink.
    const int operations = c.Operations * scale;
    const int allocateShare = op < operations / 2 ? 90 : op < operations * 7 / 10 ? 50 : 10;
    if (FLive.empty() || static_cast<int>(random() % 100) < allocateShare) {
      const int32_t pageNo = Allocate();
      ASSERT_FALSE(Fsm().IsSystemPage(pageNo)) << "map page " << pageNo << " handed out";
    } else {
      auto it = FLive.begin();
      std::advance(it, random() % FLive.size());
      Free(*it);
    }
    largest = std::max(largest, Total());
    if (CrossesGroups(before, Total(), pfsPages)) ++shrinks;
    if (op % c.CheckEvery == 0) {
      ASSERT_NO_FATAL_FAILURE(CheckInvariants()) << "after operation " << op;
    }
  }
  ASSERT_NO_FATAL_FAILURE(CheckInvariants());
  EXPECT_GT(largest, 2 * pfsPages);
  // Cutting every unused page keeps the maps as true as a shrink does, and regrowth works.
  FManager.TruncateDatabase();
  EXPECT_EQ(Total(), LastUsed() + 1);
  ASSERT_NO_FATAL_FAILURE(CheckInvariants());
  for (int i = 0; i < 50; ++i) Allocate();
  ASSERT_NO_FATAL_FAILURE(CheckInvariants());
  // Free everything from the top: the file shrinks back across every group boundary.
  while (!FLive.empty()) {
    const int32_t before = Total();
    Free(*FLive.rbegin());
    if (CrossesGroups(before, Total(), pfsPages)) ++shrinks;
  }
  EXPECT_GT(shrinks, 1);
  ASSERT_NO_FATAL_FAILURE(CheckInvariants());
  EXPECT_LT(Total(), 32);
  for (int i = 0; i < 400; ++i) Allocate();
  ASSERT_NO_FATAL_FAILURE(CheckInvariants());
}

INSTANTIATE_TEST_SUITE_P(SmallPages, FreeSpaceModelTest,
                         ::testing::Values(TRandomCase{64, 1, 3000, 25},
                                           TRandomCase{64, 3, 3000, 25},
                                           TRandomCase{64, 2, 2000, 25},
                                           TRandomCase{512, 1, 20000, 500}));

}  // namespace
}  // namespace orv
