#include "engine/foundations/OrvCompressedBLOBStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/foundations/OrvExcept.h"
#include "platform/os/Exception.h"
#include "testing/FailingStream.h"
#include "testing/FaultFileSystem.h"
#include "testing/RaisedErrors.h"
#include "testing/SampleData.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

using Bytes = std::vector<uint8_t>;
using testing::NativeErrorOf;
using testing::TFailingStream;

TOrvBLOBDescriptor Descriptor(TOrvCompressionAlgorithm algorithm, uint8_t mode, int32_t blockSize,
                              int64_t startPosition = 0) {
  TOrvBLOBDescriptor d;
  d.BlockSize = blockSize;
  d.StartPosition = startPosition;
  d.CompressionAlgorithm = algorithm;
  d.CompressionMode = mode;
  return d;
}

// A carrier with one value in it, and the verbs the tests need: write a new value, open it
// again, read it whole, look at or damage the stored block headers, cut the carrier.
class BLOBStreamTest : public ::testing::Test {
protected:
  // Starts a new value in the carrier and writes data into it in one call; keeps the descriptor.
  void WriteValue(const TOrvBLOBDescriptor& descriptor, const Bytes& data) {
    TOrvCompressedBLOBStream stream(carrier_, descriptor, /*toCreate=*/true, /*toRepair=*/false);
    ASSERT_EQ(stream.Write(data.data(), static_cast<int32_t>(data.size())),
              static_cast<int32_t>(data.size()));
    descriptor_ = stream.GetBLOBDescriptor();
  }

  std::unique_ptr<TOrvCompressedBLOBStream> Open(bool repair = false) {
    return std::make_unique<TOrvCompressedBLOBStream>(carrier_, descriptor_, false, repair);
  }

  static Bytes ReadAll(TOrvCompressedBLOBStream& stream) {
    Bytes data(static_cast<size_t>(stream.GetSize()));
    stream.SetPosition(0);
    if (!data.empty()) {
      EXPECT_EQ(stream.Read(data.data(), static_cast<int32_t>(data.size())),
                static_cast<int32_t>(data.size()));
    }
    return data;
  }

  Bytes CarrierBytes() {
    const uint8_t* data = carrier_.GetBuffer();
    return data ? Bytes(data, data + carrier_.GetSize()) : Bytes();
  }

  // The carrier position of header i, found by walking the chain from the start.
  int64_t HeaderPosition(int i) {
    int64_t position = descriptor_.StartPosition;
    for (int k = 0; k < i; ++k) position += Header(position).OffsetToNextHeader;
    return position;
  }
  TOrvCompressedStreamBlockHeader Header(int64_t position) {
    return TOrvCompressedStreamBlockHeader::Load(carrier_.GetBuffer() + position);
  }
  TOrvCompressedStreamBlockHeader HeaderOf(int i) { return Header(HeaderPosition(i)); }
  void PutHeader(int i, const TOrvCompressedStreamBlockHeader& h) {
    h.Store(carrier_.GetBuffer() + HeaderPosition(i));
  }
  void FlipByte(int64_t position) { carrier_.GetBuffer()[position] ^= 0x01; }
  void CutCarrier(int64_t size) { carrier_.SetSize(size); }

  TOrvMemoryStream carrier_;
  TOrvBLOBDescriptor descriptor_;
};

TEST_F(BLOBStreamTest, DefaultBlockSizeFollowsTheMode) {
  const struct {
    uint8_t mode;
    int32_t blockSize;
  } cases[] = {{0, 102400},  {1, 524288},  {3, 524288},  {4, 1048576},
               {6, 1048576}, {7, 1572864}, {9, 1572864}};
  for (const auto& c : cases) {
    TOrvCompressedBLOBStream stream(carrier_, Descriptor(acaZLIB, c.mode, 0), true, false);
    EXPECT_EQ(stream.GetBLOBDescriptor().BlockSize, c.blockSize) << int(c.mode);
    EXPECT_EQ(stream.GetBlockSize(), c.blockSize);
  }
}

// The stored layout, byte for byte: the descriptor record, and a one-block value of "abc" behind
// five bytes that belong to someone else.
TEST_F(BLOBStreamTest, StoredLayoutGoldenBytes) {
  TOrvBLOBDescriptor d = Descriptor(acaBZIP, 9, 0x01020304, 0x1112131415161718);
  d.NumBlocks = 0x2122232425262728;
  d.UncompressedSize = 0x3132333435363738;
  d.Reserved = 0x4142;
  Bytes stored(TOrvBLOBDescriptor::StoredSize);
  d.Store(stored.data());
  EXPECT_EQ(stored, (Bytes{0x04, 0x03, 0x02, 0x01, 0x28, 0x27, 0x26, 0x25, 0x24, 0x23, 0x22,
                           0x21, 0x38, 0x37, 0x36, 0x35, 0x34, 0x33, 0x32, 0x31, 0x18, 0x17,
                           0x16, 0x15, 0x14, 0x13, 0x12, 0x11, 0x02, 0x09, 0x42, 0x41}));
  const TOrvBLOBDescriptor back = TOrvBLOBDescriptor::Load(stored.data());
  EXPECT_EQ(back.BlockSize, d.BlockSize);
  EXPECT_EQ(back.NumBlocks, d.NumBlocks);
  EXPECT_EQ(back.UncompressedSize, d.UncompressedSize);
  EXPECT_EQ(back.StartPosition, d.StartPosition);
  EXPECT_EQ(back.CompressionAlgorithm, acaBZIP);
  EXPECT_EQ(back.CompressionMode, 9);
  EXPECT_EQ(back.Reserved, 0x4142);

  carrier_.Write("OTHER", 5);
  WriteValue(Descriptor(acaZLIB, 6, 1000, 5), Bytes{'a', 'b', 'c'});
  EXPECT_EQ(CarrierBytes(),
            (Bytes{'O', 'T', 'H', 'E', 'R',
                   0x0B, 0x00, 0x00, 0x00,                          // CompressedSize 11
                   0x03, 0x00, 0x00, 0x00,                          // UncompressedSize 3
                   0xD0, 0x98, 0x65, 0xCA,                          // CRC-32 of "abc"
                   0x1F, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // 20 + 11
                   0x78, 0x9C, 0x4B, 0x4C, 0x4A, 0x06, 0x00, 0x02, 0x4D, 0x01, 0x27}));
  EXPECT_EQ(descriptor_.NumBlocks, 1);
  EXPECT_EQ(descriptor_.UncompressedSize, 3);
}

// A 250,000-byte value in blocks of 102,400, then the changes a value goes through.
class LargeValueTest : public BLOBStreamTest {
protected:
  void SetUp() override {
    data_ = orv::testing::ItalianText(250000, 21);
    WriteValue(Descriptor(acaZLIB, 6, 102400, 0), data_);
  }
  Bytes data_;
};

TEST_F(LargeValueTest, WritingCutsTheValueIntoChainedBlocks) {
  EXPECT_EQ(descriptor_.NumBlocks, 3);
  EXPECT_EQ(descriptor_.UncompressedSize, 250000);
  EXPECT_EQ(descriptor_.BlockSize, 102400);
  const int32_t sizes[] = {102400, 102400, 45200};
  int64_t position = 0;
  int64_t compressed = 0;
  for (int i = 0; i < 3; ++i) {
    const TOrvCompressedStreamBlockHeader h = Header(position);
    EXPECT_EQ(h.UncompressedSize, sizes[i]);
    EXPECT_EQ(h.OffsetToNextHeader, 20 + h.CompressedSize);
    EXPECT_EQ(h.Crc32, UpdateCRC32(0, data_.data() + i * 102400, sizes[i]));
    compressed += h.CompressedSize;
    position += h.OffsetToNextHeader;
  }
  EXPECT_EQ(carrier_.GetSize(), position);
  auto stream = Open();
  EXPECT_EQ(stream->GetSize(), 250000);
  EXPECT_EQ(stream->GetCompressedSize(), position);
  EXPECT_NEAR(stream->GetCompressionRate(), (1.0 - compressed / 250000.0) * 100, 1e-9);
  EXPECT_GT(stream->GetCompressionRate(), 50);
  EXPECT_EQ(ReadAll(*stream), data_);

  // Reads across block boundaries from any position.
  for (int64_t from : {0, 102399, 102400, 204700, 249999}) {
    Bytes part(300);
    stream->SetPosition(from);
    const int32_t n = stream->Read(part.data(), 300);
    ASSERT_EQ(n, std::min<int64_t>(300, 250000 - from));
    EXPECT_TRUE(std::equal(part.begin(), part.begin() + n, data_.begin() + from)) << from;
  }
  stream->SetPosition(250000);
  EXPECT_EQ(stream->Read(data_.data(), 10), 0);
}

TEST_F(LargeValueTest, AppendingRewritesTheLastBlockInPlace) {
  const int64_t thirdHeader = HeaderPosition(2);
  auto stream = Open();
  stream->Seek(int64_t{0}, TSeekOrigin::soEnd);
  const Bytes tail(10, 'x');
  EXPECT_EQ(stream->Write(tail.data(), 10), 10);
  descriptor_ = stream->GetBLOBDescriptor();
  EXPECT_EQ(descriptor_.NumBlocks, 3);
  EXPECT_EQ(descriptor_.UncompressedSize, 250010);
  EXPECT_EQ(HeaderPosition(2), thirdHeader);
  EXPECT_EQ(HeaderOf(2).UncompressedSize, 45210);

  data_.insert(data_.end(), tail.begin(), tail.end());
  EXPECT_EQ(ReadAll(*Open()), data_);
}

TEST_F(LargeValueTest, WritingBeforeTheEndDoesNothing) {
  const Bytes before = CarrierBytes();
  auto stream = Open();
  stream->SetPosition(100);
  EXPECT_EQ(stream->Write("zz", 2), 0);
  EXPECT_FALSE(stream->GetModified());
  EXPECT_EQ(CarrierBytes(), before);
}

TEST_F(LargeValueTest, WritingPastTheEndFillsTheGapWithZeros) {
  auto stream = Open();
  stream->SetPosition(300000);
  EXPECT_EQ(stream->Write("end", 3), 3);
  EXPECT_EQ(stream->GetSize(), 300003);
  EXPECT_EQ(stream->GetPosition(), 300003);
  descriptor_ = stream->GetBLOBDescriptor();
  EXPECT_EQ(descriptor_.UncompressedSize, 300003);
  EXPECT_EQ(descriptor_.NumBlocks, 3);

  data_.resize(300000, 0);
  data_.insert(data_.end(), {'e', 'n', 'd'});
  EXPECT_EQ(ReadAll(*Open()), data_);
}

TEST_F(LargeValueTest, TruncatingToABlockBoundaryKeepsTheCarrier) {
  const int64_t carrierSize = carrier_.GetSize();
  const int64_t thirdHeader = HeaderPosition(2);
  auto stream = Open();
  stream->SetSize(int64_t{204800});
  descriptor_ = stream->GetBLOBDescriptor();
  EXPECT_EQ(descriptor_.NumBlocks, 2);
  EXPECT_EQ(descriptor_.UncompressedSize, 204800);
  EXPECT_EQ(carrier_.GetSize(), carrierSize);
  data_.resize(204800);
  EXPECT_EQ(ReadAll(*Open()), data_);

  // The next append writes over the old third block.
  stream->SetPosition(204800);
  EXPECT_EQ(stream->Write("more", 4), 4);
  descriptor_ = stream->GetBLOBDescriptor();
  EXPECT_EQ(HeaderPosition(2), thirdHeader);
  data_.insert(data_.end(), {'m', 'o', 'r', 'e'});
  EXPECT_EQ(ReadAll(*Open()), data_);
}

TEST_F(LargeValueTest, TruncatingInsideABlockRewritesItAndCutsTheCarrier) {
  const int64_t secondHeader = HeaderPosition(1);
  auto stream = Open();
  stream->SetPosition(200000);
  stream->SetSize(int64_t{150000});
  EXPECT_EQ(stream->GetPosition(), 150000);
  descriptor_ = stream->GetBLOBDescriptor();
  EXPECT_EQ(descriptor_.NumBlocks, 2);
  EXPECT_EQ(descriptor_.UncompressedSize, 150000);
  const TOrvCompressedStreamBlockHeader h = HeaderOf(1);
  EXPECT_EQ(HeaderPosition(1), secondHeader);
  EXPECT_EQ(h.UncompressedSize, 47600);
  EXPECT_EQ(carrier_.GetSize(), secondHeader + 20 + h.CompressedSize);
  data_.resize(150000);
  EXPECT_EQ(ReadAll(*Open()), data_);
}

TEST_F(LargeValueTest, GrowingBySetSizeAppendsZeros) {
  auto stream = Open();
  stream->SetSize(int64_t{400000});
  descriptor_ = stream->GetBLOBDescriptor();
  EXPECT_EQ(descriptor_.NumBlocks, 4);
  data_.resize(400000, 0);
  EXPECT_EQ(ReadAll(*Open()), data_);
  stream->SetSize(int64_t{0});
  EXPECT_EQ(stream->GetBLOBDescriptor().NumBlocks, 0);
  EXPECT_EQ(stream->GetSize(), 0);
  EXPECT_EQ(stream->GetCompressionRate(), 0);
}

// The owner stores a value only when its stream says it was changed; the carrier stays the
// owner's.
TEST_F(BLOBStreamTest, ModifiedIsSetByWritesAndSizeChangesOnly) {
  for (auto algorithm : {acaNone, acaZLIB}) {
    SCOPED_TRACE(int(algorithm));
    {
      auto* fresh = new TOrvCompressedBLOBStream(carrier_, Descriptor(algorithm, 6, 100), true,
                                                 false);
      EXPECT_FALSE(fresh->GetModified());
      EXPECT_EQ(fresh->Write("hello", 5), 5);
      EXPECT_TRUE(fresh->GetModified());
      descriptor_ = fresh->GetBLOBDescriptor();
      delete fresh;
    }
    // The carrier outlived the stream and still holds the value.
    auto reader = Open();
    EXPECT_FALSE(reader->GetModified());
    EXPECT_EQ(ReadAll(*reader), (Bytes{'h', 'e', 'l', 'l', 'o'}));
    EXPECT_FALSE(reader->GetModified());
    reader->SetSize(int64_t{5});
    EXPECT_TRUE(reader->GetModified());
  }
}

TEST_F(BLOBStreamTest, UncompressedValueLiesInTheCarrierAsItIs) {
  carrier_.Write("####", 4);
  WriteValue(Descriptor(acaNone, 0, 0, 4), Bytes{'a', 'b', 'c', 'd', 'e', 'f'});
  EXPECT_EQ(CarrierBytes(), (Bytes{'#', '#', '#', '#', 'a', 'b', 'c', 'd', 'e', 'f'}));
  auto stream = Open();
  EXPECT_EQ(stream->GetSize(), 6);
  stream->SetPosition(2);
  EXPECT_EQ(stream->Write("XY", 2), 2);  // overwrites in place
  stream->Seek(int64_t{-100}, TSeekOrigin::soCurrent);
  EXPECT_EQ(stream->GetPosition(), 0);
  EXPECT_EQ(ReadAll(*stream), (Bytes{'a', 'b', 'X', 'Y', 'e', 'f'}));
  stream->SetSize(int64_t{3});
  EXPECT_EQ(carrier_.GetSize(), 7);
  // Bytes behind the value in the carrier are not part of it.
  carrier_.SetPosition(7);
  carrier_.Write("??", 2);
  EXPECT_EQ(ReadAll(*stream), (Bytes{'a', 'b', 'X'}));
}

TEST_F(BLOBStreamTest, UncompressedValueLongerThanItsCarrier) {
  WriteValue(Descriptor(acaNone, 0, 0), Bytes(50, 'q'));
  CutCarrier(30);
  EXPECT_EQ(NativeErrorOf([&] { Open(); }), 10081);
  auto repaired = Open(/*repair=*/true);
  EXPECT_EQ(repaired->GetSize(), 30);
  EXPECT_EQ(repaired->GetBLOBDescriptor().UncompressedSize, 30);
  EXPECT_EQ(ReadAll(*repaired), Bytes(30, 'q'));
}

// ---------------------------------------------------------------------------------------------
// Damaged values

// An altered byte of a stored block never comes back as wrong data: decompression or the block's
// CRC-32 catches it, or (a padding bit the coder never reads) the data is unchanged.
TEST_F(BLOBStreamTest, FlippedStoredByteIsCaught) {
  for (auto algorithm : {acaZLIB, acaBZIP, acaPPM}) {
    SCOPED_TRACE(OrvCompressionAlgorithmNames[algorithm]);
    const Bytes data = orv::testing::ItalianText(3000, 8);
    WriteValue(Descriptor(algorithm, 1, 1000), data);
    const Bytes good = CarrierBytes();
    const int64_t start = HeaderPosition(1) + 20;
    const int64_t end = HeaderPosition(2);
    for (int64_t at = start; at < end; ++at) {
      FlipByte(at);
      auto stream = Open();
      Bytes out(3000);
      int32_t read = 0;
      const int32_t code = NativeErrorOf([&] { read = stream->Read(out.data(), 3000); });
      if (code == 0) {
        EXPECT_EQ(read, 3000);
        EXPECT_TRUE(out == data) << "byte " << at << " came back as wrong data";
      } else {
        EXPECT_TRUE(code == 10087 || code == 10088 || code == 10089)
            << "byte " << at << ": " << code;
      }
      // A byte in the middle of the compressed data always matters.
      if (at == (start + end) / 2) {
        EXPECT_NE(code, 0);
      }
      FlipByte(at);
    }
    ASSERT_EQ(CarrierBytes(), good);
    EXPECT_EQ(ReadAll(*Open()), data);
  }
}

TEST_F(BLOBStreamTest, AlteredChecksumGives10089AndForeignBytesGive10087) {
  WriteValue(Descriptor(acaZLIB, 6, 1000), orv::testing::ItalianText(2500, 3));
  TOrvCompressedStreamBlockHeader h = HeaderOf(1);
  h.Crc32 ^= 0x80000000u;
  PutHeader(1, h);
  auto stream = Open();
  Bytes out(100);
  stream->SetPosition(1500);
  EXPECT_EQ(NativeErrorOf([&] { stream->Read(out.data(), 100); }), 10089);
  stream->SetPosition(10);
  EXPECT_EQ(stream->Read(out.data(), 100), 100);  // block 0 is sound

  const int64_t data2 = HeaderPosition(2) + 20;
  std::memset(carrier_.GetBuffer() + data2, 0x55, 8);
  stream->SetPosition(2100);
  EXPECT_EQ(NativeErrorOf([&] { stream->Read(out.data(), 100); }), 10087);
}

// A carrier that ends inside the third header: refused, or in repair mode the first two blocks.
TEST_F(BLOBStreamTest, CarrierCutInsideAHeader) {
  const Bytes data = orv::testing::ItalianText(2500, 5);
  WriteValue(Descriptor(acaZLIB, 6, 1000), data);
  CutCarrier(HeaderPosition(2) + 12);
  EXPECT_EQ(NativeErrorOf([&] { Open(); }), 10082);
  auto repaired = Open(/*repair=*/true);
  EXPECT_EQ(repaired->GetBLOBDescriptor().NumBlocks, 2);
  EXPECT_EQ(repaired->GetBLOBDescriptor().UncompressedSize, 2000);
  EXPECT_EQ(ReadAll(*repaired), Bytes(data.begin(), data.begin() + 2000));
}

TEST_F(BLOBStreamTest, CarrierCutInsideTheLastBlock) {
  const Bytes data = orv::testing::ItalianText(2500, 5);
  WriteValue(Descriptor(acaZLIB, 6, 1000), data);
  CutCarrier(carrier_.GetSize() - 1);
  EXPECT_EQ(NativeErrorOf([&] { Open(); }), 10082);
  auto repaired = Open(/*repair=*/true);
  EXPECT_EQ(repaired->GetBLOBDescriptor().NumBlocks, 2);
  EXPECT_EQ(ReadAll(*repaired), Bytes(data.begin(), data.begin() + 2000));
}

// Each header is checked before it is used; in repair mode the chain ends before a bad one.
TEST_F(BLOBStreamTest, InconsistentHeaderIsRefusedOrCutInRepair) {
  const Bytes data = orv::testing::ItalianText(2500, 6);
  const struct {
    const char* what;
    int block;
    void (*damage)(TOrvCompressedStreamBlockHeader&);
    int32_t code;
  } cases[] = {
      {"negative compressed size", 1, [](auto& h) { h.CompressedSize = -5; }, 10084},
      {"offset not 20 + compressed size", 1, [](auto& h) { h.OffsetToNextHeader += 1; }, 10084},
      {"block beyond the carrier's end", 1,
       [](auto& h) {
         h.CompressedSize += 1000000;
         h.OffsetToNextHeader += 1000000;
       },
       10082},
      {"empty block", 2, [](auto& h) { h.UncompressedSize = 0; }, 10084},
      {"negative block", 2, [](auto& h) { h.UncompressedSize = -1; }, 10084},
      {"block larger than the block size", 2, [](auto& h) { h.UncompressedSize = 1001; }, 10084},
      {"block before the last not full", 1, [](auto& h) { h.UncompressedSize = 999; }, 10084},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    carrier_.SetSize(int64_t{0});
    WriteValue(Descriptor(acaZLIB, 6, 1000), data);
    TOrvCompressedStreamBlockHeader h = HeaderOf(c.block);
    c.damage(h);
    PutHeader(c.block, h);
    EXPECT_EQ(NativeErrorOf([&] { Open(); }), c.code);
    auto repaired = Open(/*repair=*/true);
    EXPECT_EQ(repaired->GetBLOBDescriptor().NumBlocks, c.block);
    EXPECT_EQ(ReadAll(*repaired), Bytes(data.begin(), data.begin() + 1000 * c.block));
  }
}

TEST_F(BLOBStreamTest, DescriptorOutsideTheFormatIsRefused) {
  WriteValue(Descriptor(acaZLIB, 6, 1000), Bytes(10, 'a'));
  const struct {
    const char* what;
    void (*damage)(TOrvBLOBDescriptor&);
    int32_t code;
  } cases[] = {
      {"block size 0", [](auto& d) { d.BlockSize = 0; }, 10109},
      {"block size above the largest any mode writes",
       [](auto& d) { d.BlockSize = TOrvCompressedBLOBStream::MaxBlockSize + 1; }, 10109},
      {"block size of 2 GiB", [](auto& d) { d.BlockSize = INT32_MAX; }, 10109},
      {"negative block size", [](auto& d) { d.BlockSize = -1000; }, 10109},
      {"negative block count", [](auto& d) { d.NumBlocks = -1; }, 10109},
      {"unknown algorithm", [](auto& d) { d.CompressionAlgorithm = TOrvCompressionAlgorithm(9); },
       10109},
      {"start beyond the carrier's reach", [](auto& d) { d.StartPosition = -1; }, 10103},
      {"start at the end of the 64-bit range", [](auto& d) { d.StartPosition = INT64_MAX - 5; },
       10082},
      // The stored block is then one before the last, and not full.
      {"more blocks than stored", [](auto& d) { d.NumBlocks = 2; }, 10084},
  };
  const TOrvBLOBDescriptor good = descriptor_;
  for (const auto& c : cases) {
    descriptor_ = good;
    c.damage(descriptor_);
    EXPECT_EQ(NativeErrorOf([&] { Open(); }), c.code) << c.what;
  }
  // Nor may a new value ask for such blocks: it could never be opened again.
  EXPECT_EQ(NativeErrorOf([&] {
              TOrvCompressedBLOBStream(
                  carrier_, Descriptor(acaZLIB, 6, TOrvCompressedBLOBStream::MaxBlockSize + 1),
                  true, false);
            }),
            10109);
}

// The value's geometry is its descriptor's: the settable stream block size sizes only the chunks
// of a copy, whatever it is set to after the value was opened.
TEST_F(BLOBStreamTest, BlockSizeSetAfterOpenSizesOnlyCopies) {
  const Bytes data = orv::testing::ItalianText(2500, 9);
  Bytes expected(data.begin(), data.begin() + 1500);
  expected.insert(expected.end(), {'t', 'a', 'i', 'l'});
  for (int32_t changed : {7, 250000, 0, -5}) {
    SCOPED_TRACE(changed);
    carrier_.SetSize(int64_t{0});
    WriteValue(Descriptor(acaZLIB, 6, 1000), data);
    auto stream = Open();
    stream->SetBlockSize(changed);
    EXPECT_EQ(ReadAll(*stream), data);
    stream->SetSize(int64_t{1500});
    stream->SetPosition(1500);
    EXPECT_EQ(stream->Write("tail", 4), 4);
    descriptor_ = stream->GetBLOBDescriptor();
    EXPECT_EQ(descriptor_.BlockSize, 1000);
    EXPECT_EQ(descriptor_.NumBlocks, 2);
    EXPECT_EQ(ReadAll(*Open()), expected);
  }
  auto stream = Open();
  stream->SetBlockSize(7);
  int progressReports = 0;
  stream->SetOnProgress([&](TOrvStream*, double) { ++progressReports; });
  TOrvMemoryStream copy;
  stream->SaveToStream(copy);
  EXPECT_EQ(progressReports, 2 + (1504 + 6) / 7);  // 0, one for each chunk of 7, and 100
  EXPECT_EQ(Bytes(copy.GetBuffer(), copy.GetBuffer() + copy.GetSize()), expected);
}

// Positions and sizes whose sum would pass the end of the 64-bit range are refused before any
// arithmetic wraps: a damaged descriptor, a seek, a size change, the end of a write.
TEST_F(BLOBStreamTest, PositionsPastTheEndOfTheRangeAreRefused) {
  carrier_.Write("####", 4);
  WriteValue(Descriptor(acaNone, 0, 0, 4), Bytes{'a', 'b', 'c'});
  TOrvBLOBDescriptor damaged = descriptor_;
  damaged.UncompressedSize = INT64_MAX - 2;
  for (bool repair : {false, true}) {
    EXPECT_EQ(NativeErrorOf([&] { TOrvCompressedBLOBStream(carrier_, damaged, false, repair); }),
              10109);
  }
  auto stream = Open();
  EXPECT_EQ(NativeErrorOf([&] { stream->Seek(INT64_MAX - 3, TSeekOrigin::soBeginning); }), 10520);
  EXPECT_EQ(NativeErrorOf([&] { stream->Seek(INT64_MAX, TSeekOrigin::soEnd); }), 10520);
  EXPECT_EQ(NativeErrorOf([&] { stream->SetSize(INT64_MAX - 3); }), 10521);
  EXPECT_EQ(stream->Seek(INT64_MAX - 6, TSeekOrigin::soBeginning), INT64_MAX - 6);
  EXPECT_EQ(NativeErrorOf([&] { stream->Write("0123456789", 10); }), 10522);
  EXPECT_EQ(ReadAll(*stream), (Bytes{'a', 'b', 'c'}));
  EXPECT_EQ(carrier_.GetSize(), 7);

  carrier_.SetSize(int64_t{0});
  WriteValue(Descriptor(acaZLIB, 6, 1000), Bytes(1500, 'z'));
  const Bytes stored = CarrierBytes();
  stream = Open();
  stream->SetPosition(10);
  EXPECT_EQ(NativeErrorOf([&] { stream->Seek(INT64_MAX, TSeekOrigin::soCurrent); }), 10520);
  EXPECT_EQ(stream->Seek(INT64_MAX - 2, TSeekOrigin::soBeginning), INT64_MAX - 2);
  // Refused before the gap up to the position is filled.
  EXPECT_EQ(NativeErrorOf([&] { stream->Write("0123", 4); }), 10522);
  EXPECT_EQ(stream->GetSize(), 1500);
  EXPECT_EQ(CarrierBytes(), stored);
}

// ---------------------------------------------------------------------------------------------
// A carrier that fails

// A change of a 2500-byte value in blocks of 1000, and what the value holds when it succeeds.
// An append may also stop in between, with the blocks it stored; a cut is all or nothing.
struct TValueChange {
  const char* what;
  void (*run)(TOrvCompressedBLOBStream&);
  Bytes (*after)(const Bytes& before);
  bool appends;
};

const Bytes kAppended = orv::testing::PatternBytes(2600);

const TValueChange kValueChanges[] = {
    {"append across blocks",
     [](TOrvCompressedBLOBStream& s) {
       s.Seek(int64_t{0}, TSeekOrigin::soEnd);
       s.Write(kAppended.data(), static_cast<int32_t>(kAppended.size()));
     },
     [](const Bytes& before) {
       Bytes after = before;
       after.insert(after.end(), kAppended.begin(), kAppended.end());
       return after;
     },
     true},
    {"write past the end",
     [](TOrvCompressedBLOBStream& s) {
       s.SetPosition(3000);
       s.Write(kAppended.data(), 600);
     },
     [](const Bytes& before) {
       Bytes after = before;
       after.resize(3000, 0);
       after.insert(after.end(), kAppended.begin(), kAppended.begin() + 600);
       return after;
     },
     true},
    {"grow with zeros", [](TOrvCompressedBLOBStream& s) { s.SetSize(int64_t{4700}); },
     [](const Bytes& before) {
       Bytes after = before;
       after.resize(4700, 0);
       return after;
     },
     true},
    {"cut inside a block", [](TOrvCompressedBLOBStream& s) { s.SetSize(int64_t{1500}); },
     [](const Bytes& before) { return Bytes(before.begin(), before.begin() + 1500); }, false},
    {"cut inside the first block", [](TOrvCompressedBLOBStream& s) { s.SetSize(int64_t{10}); },
     [](const Bytes& before) { return Bytes(before.begin(), before.begin() + 10); }, false},
};

// After a change failed, the stream is broken and every call raises 20314, or its descriptor
// describes exactly what the carrier holds: the value read through the stream, read again from a
// fresh stream over the carrier, is the value before, the value after, or (an append) something
// in between. Answers whether the stream was broken.
bool CheckAfterFailure(TOrvCompressedBLOBStream& stream, TStream& carrier,
                       const TValueChange& change, const Bytes& before) {
  if (stream.GetBroken()) {
    Bytes one(1);
    EXPECT_EQ(NativeErrorOf([&] { stream.Read(one.data(), 1); }), 20314);
    EXPECT_EQ(NativeErrorOf([&] { stream.Write(one.data(), 1); }), 20314);
    EXPECT_EQ(NativeErrorOf([&] { stream.Seek(int64_t{0}, TSeekOrigin::soBeginning); }), 20314);
    EXPECT_EQ(NativeErrorOf([&] { stream.SetSize(int64_t{0}); }), 20314);
    EXPECT_EQ(NativeErrorOf([&] { stream.GetSize(); }), 20314);
    EXPECT_EQ(NativeErrorOf([&] { stream.GetBLOBDescriptor(); }), 20314);
    return true;
  }
  const Bytes after = change.after(before);
  auto readAll = [](TOrvCompressedBLOBStream& from) {
    Bytes data(static_cast<size_t>(from.GetSize()));
    from.SetPosition(0);
    if (!data.empty()) from.Read(data.data(), static_cast<int32_t>(data.size()));
    return data;
  };
  const Bytes held = readAll(stream);
  TOrvCompressedBLOBStream reopened(carrier, stream.GetBLOBDescriptor(), false, false);
  EXPECT_EQ(readAll(reopened), held);
  const bool between = change.appends && held.size() > before.size() &&
                       held.size() < after.size() &&
                       std::equal(held.begin(), held.end(), after.begin());
  EXPECT_TRUE(held == before || held == after || between) << "size " << held.size();
  return false;
}

// Every write of every change fails in turn: alone (the carrier recovers) or with all writes
// after it, moving nothing or tearing the write after a few bytes.
TEST(BLOBStreamFailureTest, FailedChangeLeavesAWholeValueOrABrokenStream) {
  const Bytes before = orv::testing::ItalianText(2500, 17);
  int broken = 0;
  for (const TValueChange& change : kValueChanges) {
    SCOPED_TRACE(change.what);
    auto prepare = [&](TOrvMemoryStream& carrier) {
      TOrvCompressedBLOBStream writer(carrier, Descriptor(acaZLIB, 6, 1000), true, false);
      writer.Write(before.data(), static_cast<int32_t>(before.size()));
      return writer.GetBLOBDescriptor();
    };
    int64_t writes;
    {
      TOrvMemoryStream carrier;
      TFailingStream failing(carrier);
      TOrvCompressedBLOBStream stream(failing, prepare(carrier), false, false);
      change.run(stream);
      writes = failing.GetWriteCount();
      ASSERT_GT(writes, 0);
    }
    for (int64_t n = 1; n <= writes; ++n) {
      for (bool onlyThatOne : {true, false}) {
        for (int32_t torn : {0, 7}) {
          SCOPED_TRACE(::testing::Message() << "write " << n << (onlyThatOne ? " alone" : " on")
                                            << ", torn after " << torn);
          TOrvMemoryStream carrier;
          TFailingStream failing(carrier);
          TOrvCompressedBLOBStream stream(failing, prepare(carrier), false, false);
          failing.FailWrite(n, onlyThatOne, torn);
          EXPECT_NE(NativeErrorOf([&] { change.run(stream); }), 0);
          const bool wasBroken = CheckAfterFailure(stream, carrier, change, before);
          EXPECT_FALSE(wasBroken && onlyThatOne) << "the old block could have been put back";
          broken += wasBroken;
        }
      }
    }
  }
  EXPECT_GT(broken, 0);  // a carrier that fails for good leaves a rewritten block damaged
}

// A cut whose final shortening of the carrier fails leaves the shorter value, already whole.
TEST(BLOBStreamFailureTest, FailedCarrierCutLeavesTheShorterValue) {
  const Bytes before = orv::testing::ItalianText(2500, 18);
  TOrvMemoryStream carrier;
  TFailingStream failing(carrier);
  TOrvCompressedBLOBStream stream(failing, Descriptor(acaZLIB, 6, 1000), true, false);
  stream.Write(before.data(), static_cast<int32_t>(before.size()));
  failing.FailSetSize(true);
  EXPECT_THROW(stream.SetSize(int64_t{1500}), EOSError);
  EXPECT_FALSE(CheckAfterFailure(stream, carrier, kValueChanges[3], before));
  EXPECT_EQ(stream.GetSize(), 1500);
}

// The same on a file of a file system whose n-th write fails, alone or with every later one.
TEST(BLOBStreamFailureTest, FailedChangeOnAFileLeavesAWholeValueOrABrokenStream) {
  testing::TScratchFolder folder;
  testing::TFaultFileSystem fault;
  testing::TFileSystemOverride install(fault);
  const Bytes before = orv::testing::ItalianText(2500, 19);
  for (const TValueChange& change : kValueChanges) {
    for (bool onlyThatOne : {true, false}) {
      SCOPED_TRACE(::testing::Message() << change.what << (onlyThatOne ? ", alone" : ", on"));
      for (int64_t n = 1;; ++n) {
        SCOPED_TRACE(n);
        TOrvFileStream file(folder.File("blob"), fmCreate);
        TOrvBLOBDescriptor d;
        {
          TOrvCompressedBLOBStream writer(file, Descriptor(acaZLIB, 6, 1000), true, false);
          writer.Write(before.data(), static_cast<int32_t>(before.size()));
          d = writer.GetBLOBDescriptor();
        }
        TOrvCompressedBLOBStream stream(file, d, false, false);
        const int64_t failing = fault.GetWriteCount() + n;
        if (onlyThatOne) {
          fault.FailOnly(testing::TFileOp::Write, failing);
        } else {
          fault.FailWritesFrom(failing);
        }
        const int32_t code = NativeErrorOf([&] { change.run(stream); });
        fault.FailWritesFrom(0);
        if (code == 0) break;  // no n-th write: every failure was tried
        const bool broken = CheckAfterFailure(stream, file, change, before);
        EXPECT_FALSE(broken && onlyThatOne) << "the old block could have been put back";
      }
    }
  }
}

// ---------------------------------------------------------------------------------------------
// Model test: a seeded run of random operations, checked against a plain byte vector.

class BLOBStreamModelTest : public ::testing::TestWithParam<TOrvCompressionAlgorithm> {};

TEST_P(BLOBStreamModelTest, RandomOperationsMatchAByteVector) {
  const TOrvCompressionAlgorithm algorithm = GetParam();
  const bool compressed = algorithm != acaNone;
  constexpr int32_t kBlockSize = 700;
  std::mt19937 rng(1234 + algorithm);
  auto below = [&](int64_t n) { return static_cast<int64_t>(rng() % static_cast<uint64_t>(n)); };

  TOrvMemoryStream carrier;
  carrier.Write("head", 4);
  auto stream = std::make_unique<TOrvCompressedBLOBStream>(
      carrier, Descriptor(algorithm, 1, kBlockSize, 4), true, false);
  Bytes model;
  int64_t position = 0;

  for (int step = 0; step < 250; ++step) {
    const int op = static_cast<int>(below(8));
    SCOPED_TRACE(::testing::Message() << "step " << step << " operation " << op << " size "
                                      << model.size() << " position " << position);
    if (op <= 2) {  // write at the position
      const Bytes data = orv::testing::RandomBytes(static_cast<size_t>(below(2 * kBlockSize) + 1),
                                                   static_cast<uint32_t>(step));
      const int32_t n = stream->Write(data.data(), static_cast<int32_t>(data.size()));
      if (compressed && position < static_cast<int64_t>(model.size())) {
        ASSERT_EQ(n, 0);
      } else {
        ASSERT_EQ(n, static_cast<int32_t>(data.size()));
        if (model.size() < position + data.size()) model.resize(position + data.size(), 0);
        std::copy(data.begin(), data.end(), model.begin() + position);
        position += n;
      }
    } else if (op == 3) {  // seek to the end, or past it
      position = static_cast<int64_t>(model.size()) + (below(3) == 0 ? below(kBlockSize) : 0);
      ASSERT_EQ(stream->Seek(position, TSeekOrigin::soBeginning), position);
    } else if (op == 4) {  // seek anywhere and read
      position = below(static_cast<int64_t>(model.size()) + 50);
      stream->SetPosition(position);
      Bytes out(static_cast<size_t>(below(3 * kBlockSize) + 1));
      const int32_t n = stream->Read(out.data(), static_cast<int32_t>(out.size()));
      const int64_t expected =
          std::clamp<int64_t>(static_cast<int64_t>(model.size()) - position, 0, out.size());
      ASSERT_EQ(n, expected);
      // Nothing read (at or past the end) has nothing to compare, and the model's iterator may not
      // step past its end.
      if (n > 0) {
        ASSERT_TRUE(std::equal(out.begin(), out.begin() + n, model.begin() + position));
      }
      position += n;
    } else if (op == 5) {  // cut, on a block boundary or inside a block
      if (model.empty()) continue;
      int64_t size = below(static_cast<int64_t>(model.size()));
      if (below(2) == 0) size -= size % kBlockSize;
      stream->SetSize(size);
      model.resize(static_cast<size_t>(size));
      position = std::min<int64_t>(position, size);
    } else if (op == 6) {  // grow
      const int64_t size = static_cast<int64_t>(model.size()) + below(2 * kBlockSize) + 1;
      stream->SetSize(size);
      model.resize(static_cast<size_t>(size), 0);
      position = std::min<int64_t>(position, size);  // a position past the new end moves to it
    } else {  // open the value again from its descriptor
      const TOrvBLOBDescriptor d = stream->GetBLOBDescriptor();
      ASSERT_EQ(d.UncompressedSize, static_cast<int64_t>(model.size()));
      if (compressed) {
        ASSERT_EQ(d.NumBlocks, (static_cast<int64_t>(model.size()) + kBlockSize - 1) / kBlockSize);
      }
      stream = std::make_unique<TOrvCompressedBLOBStream>(carrier, d, false, false);
      position = 0;
      Bytes all(model.size());
      if (!all.empty()) {
        ASSERT_EQ(stream->Read(all.data(), static_cast<int32_t>(all.size())),
                  static_cast<int32_t>(all.size()));
      }
      ASSERT_TRUE(all == model);
      position = stream->GetPosition();
    }
    ASSERT_EQ(stream->GetSize(), static_cast<int64_t>(model.size()));
    ASSERT_EQ(stream->GetPosition(), position);
  }
  // The carrier's first bytes belong to someone else and were never touched.
  ASSERT_EQ(std::string(reinterpret_cast<const char*>(carrier.GetBuffer()), 4), "head");
}

INSTANTIATE_TEST_SUITE_P(Algorithms, BLOBStreamModelTest,
                         ::testing::Values(acaNone, acaZLIB, acaBZIP, acaPPM),
                         [](const auto& info) {
                           return std::string(OrvCompressionAlgorithmNames[info.param]);
                         });

}  // namespace
}  // namespace orv
