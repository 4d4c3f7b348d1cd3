// The TEMP BLOB store: entries appended behind a 20-byte descriptor, read back by position, and
// descriptors that cannot be right refused before anything is taken for them.
#include "engine/storage/OrvTempBLOBStore.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/foundations/OrvStreams.h"
#include "testing/HexBytes.h"
#include "testing/RaisedErrors.h"
#include "testing/ScratchFolder.h"
#include "testing/TempFiles.h"

namespace orv {
namespace {

using testing::NativeErrorOf;
using TBytes = std::vector<uint8_t>;

TBytes Pattern(int32_t size, uint8_t seed) {
  TBytes bytes(size);
  // The cast wraps modulo 256, and because 7 is odd all 256 byte values pass before the pattern
  // repeats: seed 1 gives 1, 8, 15. Data read from a slightly wrong offset therefore does not
  // compare equal.
  for (int32_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(seed + i * 7);
  return bytes;
}

TBytes StoreBytes(TOrvTempBLOBStore& store, int64_t position, int32_t count) {
  TBytes bytes(count);
  // Moves the stream's only position, so a check of where ReadEntry left it has to come before
  // this call. The position counts from the start of the stream, descriptors included.
  store.GetStream().SetPosition(position);
  store.GetStream().ReadBuffer(bytes.data(), count);
  return bytes;
}

TEST(TempBLOBStoreTest, TheEntryDescriptorIsTwentyPackedLittleEndianBytes) {
  // No byte value occurs twice across the three fields, so a swapped field, a wrong offset or a
  // reversed byte order changes the expected text.
  const TOrvPartialTemporaryBLOBDescriptor descriptor{0x04030201, 0x1211100F0E0D0C0B,
                                                      0x1A19181716151413};
  uint8_t stored[TempBLOBEntryHeaderSize];
  StoreTempBLOBEntryHeader(descriptor, stored);
  EXPECT_EQ(TBytes(stored, stored + 20),
            testing::HexToBytes("01020304 0B0C0D0E0F101112 131415161718191A"));
  const TOrvPartialTemporaryBLOBDescriptor loaded = LoadTempBLOBEntryHeader(stored);
  EXPECT_EQ(loaded.NumBlocks, descriptor.NumBlocks);
  EXPECT_EQ(loaded.UncompressedSize, descriptor.UncompressedSize);
  EXPECT_EQ(loaded.CompressedSize, descriptor.CompressedSize);
}

TEST(TempBLOBStoreTest, EntriesAreAppendedAndReadBackByPosition) {
  TOrvTempBLOBStore store(/*disableTempFiles=*/true);
  TOrvMemoryStream carrier;
  const TBytes first = Pattern(300, 1);
  carrier.WriteBuffer(first.data(), 300);
  // A position in the middle shows two things: the copy still starts at carrier byte 0, and the
  // carrier is put back where it stood.
  carrier.SetPosition(17);
  const int64_t p1 = store.Append({2, 1000, 300}, carrier, 1, 2);
  EXPECT_EQ(carrier.GetPosition(), 17) << "the carrier keeps its position";
  const TBytes second = Pattern(40, 9);
  const int64_t p2 = store.Append({1, 40, 40}, second.data(), 1, 2);
  EXPECT_EQ(p1, 0);
  // The first entry takes 20 + 300 bytes, so the second starts at 320; its own 20 + 40 bytes bring
  // the store to 380.
  EXPECT_EQ(p2, 320);
  EXPECT_EQ(store.GetStream().GetSize(), 380);

  const TOrvPartialTemporaryBLOBDescriptor entry = store.ReadEntry(p1, 1, 2);
  EXPECT_EQ(entry.NumBlocks, 2);
  EXPECT_EQ(entry.UncompressedSize, 1000);
  EXPECT_EQ(entry.CompressedSize, 300);
  EXPECT_EQ(store.GetStream().GetPosition(), 20) << "left at the entry's data";
  EXPECT_EQ(StoreBytes(store, 20, 300), first);
  EXPECT_EQ(store.ReadEntry(p2, 1, 2).CompressedSize, 40);
  // 340 is p2 plus the 20 descriptor bytes.
  EXPECT_EQ(StoreBytes(store, 340, 40), second);
}

TEST(TempBLOBStoreTest, DescriptorsThatCannotBeRightAreRefused) {
  TOrvTempBLOBStore store(/*disableTempFiles=*/true);
  const TBytes data = Pattern(50, 3);
  store.Append({1, 50, 50}, data.data(), 1, 2);
  struct Case {
    TOrvPartialTemporaryBLOBDescriptor Descriptor;
    int32_t Code;
  };
  const Case cases[] = {
      {{1, 50, 51}, 20381},     // runs past the end of the store
      {{1, 50, -1}, 20381},     {{-1, 50, 10}, 20381},
      {{1, -50, 10}, 20381},    {{1, 50, int64_t{1} << 62}, 20381},
  };
  for (const Case& c : cases) {
    // The descriptor is written directly to the stream because Append would take its
    // CompressedSize as the number of bytes to copy from data. Behind each descriptor stand 50
    // bytes, so 51 is the smallest size that runs past the end.
    TOrvTempBLOBStore damaged(true);
    uint8_t header[TempBLOBEntryHeaderSize];
    StoreTempBLOBEntryHeader(c.Descriptor, header);
    damaged.GetStream().WriteBuffer(header, TempBLOBEntryHeaderSize);
    damaged.GetStream().WriteBuffer(data.data(), 50);
    EXPECT_EQ(NativeErrorOf([&] { damaged.ReadEntry(0, 1, 2); }), c.Code)
        << c.Descriptor.CompressedSize;
  }
  // The store is 20 + 50 = 70 bytes long. At 60 only 10 bytes of a descriptor are left; 70 is the
  // end itself, which a seek can still reach, so both fail with the read code 2 and not the seek
  // code 1.
  EXPECT_EQ(NativeErrorOf([&] { store.ReadEntry(60, 1, 2); }), 2) << "a short descriptor";
  EXPECT_EQ(NativeErrorOf([&] { store.ReadEntry(70, 1, 2); }), 2);
}

TEST(TempBLOBStoreTest, TheStoreMovesToATemporaryFileAboveOneMegabyteUnlessFilesAreDisabled) {
  testing::TScratchFolder folder;
  testing::TTmpDirOverride tmpDir(folder.Path());
  const TBytes data = Pattern(600000, 5);
  for (bool disabled : {false, true}) {
    TOrvTempBLOBStore store(disabled);
    // One entry is 600020 bytes, below the 1048576 kept in memory; the second brings the store to
    // 1200040 and over that limit.
    store.Append({1, 600000, 600000}, data.data(), 1, 2);
    EXPECT_EQ(testing::OpenTempFileCount(folder.Path()), 0);
    const int64_t position = store.Append({1, 600000, 600000}, data.data(), 1, 2);
    EXPECT_EQ(testing::OpenTempFileCount(folder.Path()), disabled ? 0 : 1);
    EXPECT_EQ(store.ReadEntry(position, 1, 2).CompressedSize, 600000);
    EXPECT_EQ(StoreBytes(store, position + 20, 600000), data);
  }
  // Each store is destroyed at the end of its pass, and its temporary file has to go with it.
  EXPECT_EQ(testing::OpenTempFileCount(folder.Path()), 0);
}

}  // namespace
}  // namespace orv
