#include "platform/os/SystemServices.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>

#include "platform/os/Exception.h"
#include "testing/FakeClock.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

TEST(SystemServicesTest, GuidsAreBracedUpperCaseVersionFourAndUnique) {
  // Hyphens after the 8th, 12th, 16th and 20th digit; version nibble 4; variant 10xx.
  const std::string shape = "{########-####-4###-V###-############}";
  std::set<std::string> seen;
  for (int i = 0; i < 1000; ++i) {
    const std::string guid = NewGUIDString();
    ASSERT_EQ(guid.size(), shape.size()) << guid;
    for (size_t k = 0; k < shape.size(); ++k) {
      const char c = guid[k];
      const bool hexDigit = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
      const bool fits = shape[k] == '#'   ? hexDigit
                        : shape[k] == 'V' ? (c == '8' || c == '9' || c == 'A' || c == 'B')
                                          : c == shape[k];
      ASSERT_TRUE(fits) << guid << " at " << k;
    }
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 1000u);
}

// Points $TMPDIR at a fresh folder for one test and puts the old value back afterwards.
class TempFolderTest : public ::testing::Test {
protected:
  orv::testing::TScratchFolder scratch_;
  orv::testing::TTmpDirOverride tmpDir_{scratch_.Path()};
  const std::string& folder_ = scratch_.Path();
};

TEST_F(TempFolderTest, TempFolderFollowsTmpDir) {
  EXPECT_EQ(TempFolder(), folder_);
  setenv("TMPDIR", (folder_ + "//").c_str(), 1);
  EXPECT_EQ(TempFolder(), folder_);
  setenv("TMPDIR", "", 1);
  EXPECT_EQ(TempFolder(), "/tmp");
  unsetenv("TMPDIR");
  EXPECT_EQ(TempFolder(), "/tmp");
}

TEST(SystemServicesTest, FreePhysicalMemoryIsWithinWhatA32BitProcessSees) {
  const int64_t free = GetFreePhysicalMemory();
  EXPECT_GT(free, 0);
  EXPECT_LE(free, 0x7FFFFFFF);
}

// The system is asked at most once per interval of the clock in force, across the tick count's
// wrap; its answer is clamped as the system's is.
int gProbes = 0;
int64_t gAvailable = 0;
int64_t CountingProbe() {
  ++gProbes;
  return gAvailable;
}

TEST(SystemServicesTest, FreeMemoryIsAskedAtMostOncePerInterval) {
  testing::TFakeClock clock(0, 0xFFFFFFFFu - 500);
  gProbes = 0;
  gAvailable = 100'000;
  const TFreeMemoryProbe before = SetFreeMemoryProbe(CountingProbe);
  EXPECT_EQ(GetFreePhysicalMemory(), 100'000);
  gAvailable = int64_t{1} << 40;
  clock.Advance(FreeMemoryProbeInterval - 1);
  EXPECT_EQ(GetFreePhysicalMemory(), 100'000);
  EXPECT_EQ(gProbes, 1);
  clock.Advance(1);  // past the wrap
  EXPECT_EQ(GetFreePhysicalMemory(), 0x7FFFFFFF);
  EXPECT_EQ(gProbes, 2);
  SetFreeMemoryProbe(before);
  EXPECT_GT(GetFreePhysicalMemory(), 0);
  EXPECT_EQ(gProbes, 2);
}

TEST(SystemServicesTest, PhysicalMemoryIsAtLeastWhatIsFree) {
  EXPECT_GE(GetPhysicalMemory(), GetFreePhysicalMemory());
}

TEST(SystemServicesTest, AFakeClockAnswersEveryTimeQueryAndItsSleepsReturnAtOnce) {
  TClock& real = Clock();
  {
    testing::TFakeClock fake(EncodeDate(2025, 1, 31) + 0.5, 0xFFFFFFF0u);
    EXPECT_EQ(&Clock(), &fake);
    const uint32_t start = GetTickCount();
    Sleep(0x20);
    EXPECT_EQ(GetTickCount(), 0x10u) << "the tick count wraps";
    EXPECT_EQ(GetTickCount() - start, 0x20u) << "intervals survive the wrap";
    Sleep(12 * 3600000);  // half a day, slept in no time
    EXPECT_EQ(DateOf(Now()), EncodeDate(2025, 2, 1)) << "the wall clock moves with the ticks";
    EXPECT_EQ(fake.GetSleepCount(), 2);
    EXPECT_EQ(fake.GetSleptMilliseconds(), 0x20 + 12 * 3600000);
  }
  EXPECT_EQ(&Clock(), &real);
}

TEST(SystemServicesTest, RealClockSleepsAtLeastTheTimeAsked) {
  const uint32_t start = GetTickCount();
  Sleep(30);
  const uint32_t elapsed = GetTickCount() - start;
  EXPECT_GE(elapsed, 30u);
  EXPECT_LT(elapsed, 5000u);
}

}  // namespace
}  // namespace orv
