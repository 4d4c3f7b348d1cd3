#include "platform/os/ProgramFolder.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace orv {
namespace {

TEST(ProgramFolder, IsTheRealFolderOfTheRunningExecutable) {
  const std::string folder = ProgramFolder();
  ASSERT_FALSE(folder.empty());
  EXPECT_EQ(folder.back(), '/');
  // The test program is built in the build folder's root, under its own name.
  EXPECT_TRUE(std::filesystem::is_regular_file(folder + "platform_os_tests"));
  EXPECT_EQ(folder, std::filesystem::canonical(folder).string() + "/");
}

TEST(ProgramFolder, ASetFolderHoldsForItsScopeAndGainsItsSlash) {
  const std::string real = ProgramFolder();
  {
    TScopedProgramFolder outer("/tmp/a");
    EXPECT_EQ(ProgramFolder(), "/tmp/a/");
    {
      TScopedProgramFolder inner("/tmp/b/");
      EXPECT_EQ(ProgramFolder(), "/tmp/b/");
    }
    EXPECT_EQ(ProgramFolder(), "/tmp/a/");
  }
  EXPECT_EQ(ProgramFolder(), real);
}

}  // namespace
}  // namespace orv
