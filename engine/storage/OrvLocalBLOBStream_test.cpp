// The local BLOB stream over a compressed BLOB stream on a temporary stream: every operation passes
// through, a read-only stream refuses changes, and freeing it frees what it owns.
#include "engine/storage/OrvLocalBLOBStream.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/foundations/OrvMemory.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::NativeErrorOf;

// Builds a stream the way a memory table does for a field without a value: an empty carrier, a
// descriptor and a compressed stream on top. The cursor is nil and the field number an arbitrary
// 3, as no table is involved.
std::unique_ptr<TOrvLocalBLOBStream> OpenStream(TOrvBLOBOpenMode mode,
                                                TOrvCompressionAlgorithm algorithm = acaZLIB) {
  auto carrier = std::make_unique<TOrvTemporaryStream>(true);
  TOrvBLOBDescriptor descriptor;
  descriptor.CompressionAlgorithm = algorithm;
  descriptor.CompressionMode = 6;
  descriptor.BlockSize = 1000;
  auto blob = std::make_unique<TOrvCompressedBLOBStream>(*carrier, descriptor, true, false);
  // The compressed stream was given a reference to the carrier object. Moving the unique_ptr hands
  // over ownership without moving that object, so the reference stays good.
  return std::make_unique<TOrvLocalBLOBStream>(std::move(carrier), std::move(blob), nullptr, mode,
                                               3);
}

TEST(LocalBLOBStreamTest, WritesReadsSeeksAndSizeChangesPassThrough) {
  std::unique_ptr<TOrvLocalBLOBStream> stream = OpenStream(bomReadWrite);
  EXPECT_EQ(stream->GetFieldNo(), 3);
  EXPECT_EQ(stream->GetOpenMode(), bomReadWrite);
  // The outer stream reports the default block size, not the 1000 of the descriptor, which applies
  // to the compressed blocks.
  EXPECT_EQ(stream->GetBlockSize(), TOrvStream::DefaultBlockSize);
  EXPECT_FALSE(stream->GetModified());

  std::string text;
  // The lines come to 10 * 7 + 90 * 8 + 400 * 9 = 4390 bytes, so the text needs several blocks of
  // 1000 and repeats enough to compress.
  for (int32_t i = 0; i < 500; ++i) text += "riga " + std::to_string(i) + "\n";
  ASSERT_EQ(stream->Write(text.data(), static_cast<int32_t>(text.size())),
            static_cast<int32_t>(text.size()));
  EXPECT_EQ(stream->GetSize(), static_cast<int64_t>(text.size()));
  const TOrvBLOBDescriptor& descriptor = stream->GetTemporaryStream().GetBLOBDescriptor();
  EXPECT_EQ(descriptor.UncompressedSize, static_cast<int64_t>(text.size()));
  EXPECT_GT(descriptor.NumBlocks, 1);
  EXPECT_LT(stream->GetTemporaryStream().GetCompressedSize(), static_cast<int64_t>(text.size()));

  // Offset 1500 lies in the middle of the second 1000-byte block, so the read has to start inside
  // a block.
  EXPECT_EQ(stream->Seek(int64_t{1500}, TSeekOrigin::soBeginning), 1500);
  std::string part(40, '\0');
  ASSERT_EQ(stream->Read(part.data(), 40), 40);
  EXPECT_EQ(part, text.substr(1500, 40));
  EXPECT_EQ(stream->GetPosition(), 1540);

  stream->SetSize(int64_t{100});
  EXPECT_EQ(stream->GetSize(), 100);
  EXPECT_EQ(stream->GetTemporaryStream().GetSize(), 100);
  stream->SetPosition(0);
  std::string rest(200, '\0');
  // Asking for 200 bytes returns the 100 that are left after the cut.
  EXPECT_EQ(stream->Read(rest.data(), 200), 100);
  EXPECT_EQ(rest.substr(0, 100), text.substr(0, 100));
}

TEST(LocalBLOBStreamTest, AReadOnlyStreamRefusesChanges) {
  std::unique_ptr<TOrvLocalBLOBStream> stream = OpenStream(bomRead, acaNone);
  const char byte = 'x';
  const EOrvException write = testing::Raised([&] { stream->Write(&byte, 1); });
  EXPECT_EQ(write.NativeError, 10115);
  EXPECT_EQ(write.Message, "Cannot write to read only stream - Native error: 10115");
  EXPECT_EQ(NativeErrorOf([&] { stream->SetSize(int64_t{5}); }), 10116);
  // The 32-bit overload comes from TStream and has to end in the same override, or a read-only
  // stream could be resized through it.
  EXPECT_EQ(NativeErrorOf([&] { stream->SetSize(int32_t{5}); }), 10116);
  EXPECT_EQ(stream->GetSize(), 0);
  char read = 0;
  EXPECT_EQ(stream->Read(&read, 1), 0);
}

TEST(LocalBLOBStreamTest, FreeingReleasesTheCarrierAndTheCompressedStream) {
  const int64_t before = MemoryManager().GetTotalMemAllocated();
  {
    std::unique_ptr<TOrvLocalBLOBStream> stream = OpenStream(bomWrite);
    const std::vector<uint8_t> bytes(5000, 7);
    stream->Write(bytes.data(), static_cast<int32_t>(bytes.size()));
    EXPECT_GT(MemoryManager().GetTotalMemAllocated(), before);
  }
  EXPECT_EQ(MemoryManager().GetTotalMemAllocated(), before);
}

}  // namespace
}  // namespace orv
