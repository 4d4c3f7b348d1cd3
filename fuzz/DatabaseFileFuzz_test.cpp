// A short, seeded fuzzing run inside the test suite: database files made by the engine itself are
// damaged by random mutations, opened and read table by table.
#include "fuzz/DatabaseFileFuzz.h"

#include <gtest/gtest.h>

#include <vector>

#include "testing/DiskTableSample.h"
#include "testing/FileBytes.h"
#include "testing/Mutation.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

using testing::Bytes;

// A database file of small pages holding the sample table with rows rows.
Bytes SampleFile(int32_t pageSize, int32_t rows, const TOrvPassword& password = {}) {
  testing::TScratchFolder folder;
  const std::string fileName = folder.File("seed.orv");
  testing::CreateDatabaseWithTable(fileName, password, pageSize);
  {
    testing::TOpenSampleTable open(fileName, false, password);
    for (int32_t i = 1; i <= rows; ++i) testing::InsertRow(open.Cursor(), i);
  }
  return testing::ReadFileBytes(fileName);
}

TEST(DatabaseFileFuzzTest, MutatedDatabaseFiles) {
  const std::vector<Bytes> seeds = {SampleFile(512, 0), SampleFile(512, 12),
                                    SampleFile(1024, 100)};
  testing::RunMutations(seeds, FuzzDatabaseFile, 20261212, testing::Iterations(400));
}

TEST(DatabaseFileFuzzTest, ArbitraryBytes) {
  std::mt19937 rng(7);
  for (size_t size : {0, 1, 75, 76, 380, 381, 4096, 5000}) {
    const Bytes bytes = testing::RandomBytes(size, rng());
    std::string failure;
    EXPECT_TRUE(FuzzDatabaseFile(bytes.data(), bytes.size(), failure)) << failure;
  }
}

}  // namespace
}  // namespace orv
