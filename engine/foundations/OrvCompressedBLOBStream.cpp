#include "engine/foundations/OrvCompressedBLOBStream.h"

#include <algorithm>
#include <cstring>

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "platform/os/Exception.h"

namespace orv {

namespace {

constexpr const char* kPositionErrorText =
    "Cannot set stream position to %d. Position = %d, Size = %d";
constexpr const char* kSizeTooSmallText = "Stream size = %d too small. Should be at least = %d";

}  // namespace

int32_t TOrvCompressedBLOBStream::GetDefaultBlockSize(uint8_t compressionMode) {
  if (compressionMode == 0) return 102400;
  if (compressionMode <= 3) return 524288;
  if (compressionMode <= 6) return 1048576;
  return 1572864;
}

// ---------------------------------------------------------------------------------------------
// Opening

TOrvCompressedBLOBStream::TOrvCompressedBLOBStream(TStream& stream,
                                                   const TOrvBLOBDescriptor& blobDescriptor,
                                                   bool toCreate, bool toRepair)
    : FRepair(toRepair),
      FStartPosition(blobDescriptor.StartPosition),
      FCompressionMode(blobDescriptor.CompressionMode),
      FCompressionAlgorithm(blobDescriptor.CompressionAlgorithm),
      FCompressedStream(&stream),
      FBLOBDescriptor(blobDescriptor) {
  if (FStartPosition < 0) {
    throw EOrvException(10103, kPositionErrorText,
                        {FStartPosition, stream.GetPosition(), stream.GetSize()});
  }
  SeekStreamExact(stream, 10103, FStartPosition);
  if (FCompressionAlgorithm > acaPPM ||
      (!toCreate && (FBLOBDescriptor.NumBlocks < 0 || FBLOBDescriptor.UncompressedSize < 0))) {
    throw EOrvException(10109,
                        "Invalid BLOB descriptor. CompAlg = %d, NumBlocks = %d, UncompressedSize "
                        "= %d",
                        {int(FCompressionAlgorithm), FBLOBDescriptor.NumBlocks,
                         FBLOBDescriptor.UncompressedSize});
  }
  SetBlockSize(FBLOBDescriptor.BlockSize);

  if (IsCompressed()) {
    InitCompressedStream(toCreate);
    return;
  }
  if (toCreate) {
    FBLOBDescriptor.UncompressedSize = 0;
  } else {
    FUncompressedSize = FBLOBDescriptor.UncompressedSize;
    const int64_t carrierSize = stream.GetSize();
    const int64_t available = std::max<int64_t>(carrierSize - FStartPosition, 0);
    if (available < FUncompressedSize) {
      if (!FRepair) {
        throw EOrvException(10081, kSizeTooSmallText,
                            {carrierSize, FStartPosition + FUncompressedSize});
      }
      FUncompressedSize = available;
      FBLOBDescriptor.UncompressedSize = available;
    }
  }
  FCompressedSize = FUncompressedSize;
  SeekStreamExact(stream, 10079, FStartPosition);
}

void TOrvCompressedBLOBStream::InitCompressedStream(bool toCreate) {
  if (toCreate) {
    if (FBLOBDescriptor.BlockSize == 0) {
      FBLOBDescriptor.BlockSize = GetDefaultBlockSize(FCompressionMode);
    }
    FBLOBDescriptor.NumBlocks = 0;
    FBLOBDescriptor.UncompressedSize = 0;
  }
  // Every position is divided by the block size.
  if (FBLOBDescriptor.BlockSize <= 0) {
    throw EOrvException(10109, "Invalid BLOB descriptor. BlockSize = %d",
                        {FBLOBDescriptor.BlockSize});
  }
  SetBlockSize(FBLOBDescriptor.BlockSize);
  FUncompressedSize = 0;
  FCompressedSize = 0;
  LoadHeaders();
  UpdateCompressedSize();
  FCurrentHeader = 0;
  FPosition = 0;
}

void TOrvCompressedBLOBStream::LoadHeaders() {
  TStream& carrier = *FCompressedStream;
  FUncompressedSize = 0;
  FCompressedSize = 0;
  const int64_t position = carrier.GetPosition();
  if (position != FStartPosition) {
    throw EOrvException(10080, kPositionErrorText, {FStartPosition, position, carrier.GetSize()});
  }
  FHeaders.SetSize(0);
  const int64_t blockSize = GetBlockSize();
  const int64_t carrierSize = carrier.GetSize();
  for (int64_t i = 0; i < FBLOBDescriptor.NumBlocks; ++i) {
    const int64_t headerPosition = carrier.GetPosition();
    if (carrierSize - headerPosition < OrvBlockHeaderSize) {
      if (FRepair) return CutHeaders(i);
      throw EOrvException(10082, kSizeTooSmallText,
                          {carrierSize, headerPosition + OrvBlockHeaderSize});
    }
    uint8_t stored[OrvBlockHeaderSize];
    carrier.ReadBuffer(stored, OrvBlockHeaderSize);
    const TOrvCompressedStreamBlockHeader header = TOrvCompressedStreamBlockHeader::Load(stored);

    // The chain is checked before anything is taken from it, so that a damaged header can
    // neither send the reader astray nor make it take memory for a block that cannot exist.
    const bool isLast = i == FBLOBDescriptor.NumBlocks - 1;
    const bool consistent =
        header.CompressedSize >= 0 &&
        header.OffsetToNextHeader == int64_t{OrvBlockHeaderSize} + header.CompressedSize &&
        header.UncompressedSize > 0 && header.UncompressedSize <= blockSize &&
        (isLast || header.UncompressedSize == blockSize);
    if (!consistent) {
      if (FRepair) return CutHeaders(i);
      throw EOrvException(10084,
                          "Invalid block header. Block = %d, Position = %d, CompressedSize = %d, "
                          "UncompressedSize = %d, OffsetToNextHeader = %d, BlockSize = %d",
                          {i, headerPosition, header.CompressedSize, header.UncompressedSize,
                           header.OffsetToNextHeader, blockSize});
    }
    const int64_t nextPosition = headerPosition + header.OffsetToNextHeader;
    if (nextPosition > carrierSize) {
      if (FRepair) return CutHeaders(i);
      throw EOrvException(10082, kSizeTooSmallText, {carrierSize, nextPosition});
    }
    FUncompressedSize += header.UncompressedSize;
    FCompressedSize += header.CompressedSize;
    FHeaders.AppendItem(header, headerPosition);
    SeekStreamExact(carrier, 10083, nextPosition);
  }
}

void TOrvCompressedBLOBStream::CutHeaders(int64_t blockNo) {
  FBLOBDescriptor.NumBlocks = blockNo;
  FHeaders.SetSize(blockNo);
  FBLOBDescriptor.UncompressedSize = FUncompressedSize;
}

// ---------------------------------------------------------------------------------------------
// Blocks

void TOrvCompressedBLOBStream::CompressBlock(const void* data, int32_t size,
                                             TOrvCompressedStreamBlockHeader& header,
                                             TOrvCompressionBuffer& buffer) const {
  header.UncompressedSize = size;
  header.Crc32 = UpdateCRC32(0, data, static_cast<uint32_t>(size));
  int32_t compressedSize = 0;
  if (!CompressBuffer(FCompressionAlgorithm, FCompressionMode, data, size, buffer,
                      compressedSize)) {
    buffer.reset();
    throw EOrvException(10085,
                        "Compress buffer failed. CompAlg = %d, CompMode = %d, InSize = %d, "
                        "OutSize = %d",
                        {int(FCompressionAlgorithm), int(FCompressionMode), size, compressedSize});
  }
  header.CompressedSize = compressedSize;
}

TOrvCompressionBuffer TOrvCompressedBLOBStream::DecompressBlock(int64_t blockNo) {
  const TOrvCompressedStreamBlockHeader& header = FHeaders.Items[static_cast<size_t>(blockNo)];
  const int64_t dataPosition = FHeaders.Positions[static_cast<size_t>(blockNo)] +
                               OrvBlockHeaderSize;
  TOrvCompressionBuffer result;
  int32_t resultSize = header.UncompressedSize;
  bool decompressed = false;
  // A block without compressed bytes cannot give any data.
  if (header.CompressedSize > 0) {
    TOrvMemoryBlock packed(header.CompressedSize);
    SeekStreamExact(*FCompressedStream, 10086, dataPosition);
    ReadStreamExact(packed.Get(), header.CompressedSize, *FCompressedStream, 10086);
    decompressed = DecompressBuffer(FCompressionAlgorithm, packed.Get(), header.CompressedSize,
                                    result, resultSize);
  }
  if (!decompressed) {
    throw EOrvException(10087, "Decompress buffer failed. CompAlg = %d, InSize = %d, OutSize = %d",
                        {int(FCompressionAlgorithm), header.CompressedSize, resultSize});
  }
  if (resultSize != header.UncompressedSize) {
    throw EOrvException(10088, "Decompress buffer failed. UncompSize = %d, Header.UncompSize = %d",
                        {resultSize, header.UncompressedSize});
  }
  const uint32_t crc = UpdateCRC32(0, result.get(), static_cast<uint32_t>(resultSize));
  if (crc != header.Crc32) {
    throw EOrvException(10089, "Decompress buffer failed. CheckSum = %d, Header.Crc32 = %d",
                        {crc, header.Crc32});
  }
  return result;
}

void TOrvCompressedBLOBStream::WriteBlock(const void* data, int32_t size) {
  TOrvCompressedStreamBlockHeader header;
  TOrvCompressionBuffer compressed;
  CompressBlock(data, size, header, compressed);
  header.OffsetToNextHeader = int64_t{header.CompressedSize} + OrvBlockHeaderSize;
  const auto blockNo = static_cast<size_t>(FCurrentHeader);
  TStream& carrier = *FCompressedStream;
  uint8_t stored[OrvBlockHeaderSize];
  header.Store(stored);
  SeekStreamExact(carrier, 10099, FHeaders.Positions[blockNo]);
  WriteStreamExact(stored, OrvBlockHeaderSize, carrier, 10100);
  WriteStreamExact(compressed.get(), header.CompressedSize, carrier, 10101);
  FHeaders.Items[blockNo] = header;
}

void TOrvCompressedBLOBStream::PrepareNewBlocks(int32_t count, int32_t done) {
  int64_t start;
  if (FHeaders.ItemCount > 0) {
    const auto blockNo = static_cast<size_t>(FCurrentHeader);
    start = FHeaders.Positions[blockNo] + FHeaders.Items[blockNo].OffsetToNextHeader;
    FCurrentHeader = FHeaders.ItemCount;
  } else {
    start = FStartPosition;
    FCurrentHeader = 0;
  }
  const int64_t blockSize = GetBlockSize();
  FHeaders.SetSize(FHeaders.ItemCount + (int64_t{count} - done + blockSize - 1) / blockSize);
  SeekStreamExact(*FCompressedStream, 10102, start);
}

// ---------------------------------------------------------------------------------------------
// Stream operations

int32_t TOrvCompressedBLOBStream::Read(void* buffer, int32_t count) {
  if (!IsCompressed()) return ReadUncompressed(buffer, count);
  if (count <= 0 || FPosition < 0 || FPosition >= FUncompressedSize) return 0;
  const int64_t blockSize = GetBlockSize();
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t result = 0;
  FCurrentHeader = FPosition / blockSize;
  while (FPosition < FUncompressedSize && result < count) {
    if (FCurrentHeader >= FHeaders.ItemCount) {
      throw EOrvException(10090, "Cannot read from stream. ReadSize = %d", {0});
    }
    const TOrvCompressionBuffer block = DecompressBlock(FCurrentHeader);
    const int64_t offset = FPosition % blockSize;
    const int64_t inBlock =
        FHeaders.Items[static_cast<size_t>(FCurrentHeader)].UncompressedSize - offset;
    const int64_t n = std::min({blockSize - offset, inBlock, int64_t{count} - result,
                                FUncompressedSize - FPosition});
    if (n <= 0) throw EOrvException(10090, "Cannot read from stream. ReadSize = %d", {n});
    std::memcpy(out + result, block.get() + offset, static_cast<size_t>(n));
    result += static_cast<int32_t>(n);
    if (result < count) ++FCurrentHeader;
    FPosition += n;
  }
  return result;
}

int32_t TOrvCompressedBLOBStream::Write(const void* buffer, int32_t count) {
  const int32_t result =
      IsCompressed() ? WriteCompressed(buffer, count) : WriteUncompressed(buffer, count);
  if (result > 0) SetModified(true);
  FBLOBDescriptor.UncompressedSize = FUncompressedSize;
  UpdateCompressedSize();
  return result;
}

int32_t TOrvCompressedBLOBStream::WriteCompressed(const void* buffer, int32_t count) {
  if (count <= 0 || FPosition < FUncompressedSize) return 0;
  if (FPosition > FUncompressedSize) ExtendToPosition();

  const int64_t blockSize = GetBlockSize();
  const auto* in = static_cast<const uint8_t*>(buffer);
  int32_t result = 0;
  FCurrentHeader = std::max<int64_t>(FHeaders.ItemCount - 1, 0);
  const int64_t offset = FPosition % blockSize;
  TOrvMemoryBlock work(blockSize);
  // Whatever happens, the stream describes exactly the blocks that were stored.
  const int64_t blocksBefore = FHeaders.ItemCount;
  int64_t blocksStored = blocksBefore;
  try {
    if (offset > 0) {
      // The last block is partly filled: it is rewritten with the new bytes behind its own.
      {
        const TOrvCompressionBuffer last = DecompressBlock(FCurrentHeader);
        std::memcpy(work.Get(), last.get(), static_cast<size_t>(offset));
      }
      const auto n = static_cast<int32_t>(std::min<int64_t>(count, blockSize - offset));
      std::memcpy(work.Get() + offset, in, static_cast<size_t>(n));
      WriteBlock(work.Get(), static_cast<int32_t>(offset + n));
      result = n;
      FUncompressedSize += n;
      ++FCurrentHeader;
    }
    if (result < count) {
      if (offset > 0) --FCurrentHeader;
      PrepareNewBlocks(count, result);
      while (result < count) {
        const auto n = static_cast<int32_t>(std::min<int64_t>(count - result, blockSize));
        std::memcpy(work.Get(), in + result, static_cast<size_t>(n));
        FHeaders.Positions[static_cast<size_t>(FCurrentHeader)] =
            FCompressedStream->GetPosition();
        WriteBlock(work.Get(), n);
        blocksStored = FCurrentHeader + 1;
        result += n;
        FUncompressedSize += n;
        ++FCurrentHeader;
      }
    }
  } catch (...) {
    FHeaders.SetSize(std::max(blocksStored, blocksBefore));
    FBLOBDescriptor.NumBlocks = FHeaders.ItemCount;
    FPosition += result;
    FBLOBDescriptor.UncompressedSize = FUncompressedSize;
    UpdateCompressedSize();
    throw;
  }
  FPosition += result;
  FBLOBDescriptor.NumBlocks = FHeaders.ItemCount;
  return result;
}

int32_t TOrvCompressedBLOBStream::ReadUncompressed(void* buffer, int32_t count) {
  if (count <= 0 || FPosition < 0 || FPosition >= FUncompressedSize) return 0;
  // Only the value's own bytes are read, whatever follows them in the carrier.
  const auto n = static_cast<int32_t>(std::min<int64_t>(count, FUncompressedSize - FPosition));
  FCompressedStream->SetPosition(FStartPosition + FPosition);
  const int32_t done = FCompressedStream->Read(buffer, n);
  FPosition = FCompressedStream->GetPosition() - FStartPosition;
  return done;
}

int32_t TOrvCompressedBLOBStream::WriteUncompressed(const void* buffer, int32_t count) {
  if (count <= 0) return 0;
  FCompressedStream->SetPosition(FStartPosition + FPosition);
  const int32_t done = FCompressedStream->Write(buffer, count);
  FPosition = FCompressedStream->GetPosition() - FStartPosition;
  FUncompressedSize = std::max(FUncompressedSize, FPosition);
  return done;
}

int64_t TOrvCompressedBLOBStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base;
  switch (origin) {
    case TSeekOrigin::soBeginning:
      base = 0;
      break;
    case TSeekOrigin::soCurrent:
      base = FPosition;
      break;
    case TSeekOrigin::soEnd:
      base = FUncompressedSize;
      break;
    default:
      return FPosition;
  }
  int64_t target;
  if (__builtin_add_overflow(base, offset, &target)) throw EIntOverflow();
  target = std::max<int64_t>(target, 0);
  if (IsCompressed()) {
    // The block is settled by the next read or write.
    FPosition = target;
  } else {
    FCompressedStream->SetPosition(FStartPosition + target);
    FPosition = FCompressedStream->GetPosition() - FStartPosition;
  }
  return FPosition;
}

void TOrvCompressedBLOBStream::SetSize(int64_t newSize) {
  if (newSize < 0) throw ERangeError();
  SetModified(true);
  if (IsCompressed()) {
    if (newSize > FUncompressedSize) {
      ExtendStream(newSize);
    } else if (newSize < FUncompressedSize) {
      TruncateStream(newSize);
    }
  } else {
    FCompressedStream->SetSize(FStartPosition + newSize);
  }
  FUncompressedSize = newSize;
  FBLOBDescriptor.UncompressedSize = newSize;
  UpdateCompressedSize();
  if (FPosition > newSize) FPosition = newSize;
}

// ---------------------------------------------------------------------------------------------
// Size changes of a compressed value

void TOrvCompressedBLOBStream::ExtendToPosition() {
  const int64_t target = FPosition;
  Seek(int64_t{0}, TSeekOrigin::soBeginning);
  SetSize(target);
  Seek(target, TSeekOrigin::soBeginning);
  if (FPosition != target) {
    throw EOrvException(10091, kPositionErrorText, {target, FPosition, FUncompressedSize});
  }
  if (FUncompressedSize != target) {
    throw EOrvException(10092, "Invalid stream size = %d. Should be = %d",
                        {FUncompressedSize, target});
  }
}

// Appends zero bytes through Write; the position is put back afterwards, so that growing a value
// moves its position no more than growing any other stream does.
void TOrvCompressedBLOBStream::ExtendStream(int64_t newSize) {
  const int64_t oldPosition = FPosition;
  FPosition = FUncompressedSize;
  const int64_t extension = newSize - FUncompressedSize;
  if (extension <= 0) {
    throw EOrvException(10098,
                        "Invalid extension size. NewSize = %d, UncompressedSize = %d, "
                        "ExtensionSize = %d",
                        {newSize, FUncompressedSize, extension});
  }
  const int64_t blockSize = GetBlockSize();
  TOrvMemoryBlock zeros(blockSize, /*zeroed=*/true);
  int64_t written = 0;
  while (written < extension) {
    const auto chunk = static_cast<int32_t>(std::min(blockSize, extension - written));
    const int64_t position = FPosition;
    const int32_t done = Write(zeros.Get(), chunk);
    if (done != chunk) {
      throw EOrvException(10097,
                          "Cannot write to stream. Position = %d, Stream size = %d, Block size = "
                          "%d, Bytes Write = %d",
                          {position, FUncompressedSize, chunk, done});
    }
    written += chunk;
  }
  FPosition = oldPosition;
}

void TOrvCompressedBLOBStream::TruncateStream(int64_t newSize) {
  const int64_t blockSize = GetBlockSize();
  const int64_t full = newSize / blockSize;
  const auto rest = static_cast<int32_t>(newSize % blockSize);
  const int64_t blocks = full + (rest > 0 ? 1 : 0);

  TOrvCompressedStreamBlockHeader header;
  TOrvCompressionBuffer compressed;
  if (rest > 0) {
    const TOrvCompressionBuffer block = DecompressBlock(full);
    CompressBlock(block.get(), rest, header, compressed);
  }
  FBLOBDescriptor.NumBlocks = blocks;
  FHeaders.SetSize(blocks);
  // On a block boundary only the list of blocks shrinks; the carrier keeps its bytes, and the
  // next append writes over them.
  if (rest == 0) return;

  TStream& carrier = *FCompressedStream;
  const int64_t headerPosition = FHeaders.Positions[static_cast<size_t>(full)];
  carrier.SetSize(headerPosition);
  const int64_t carrierSize = carrier.GetSize();
  if (carrierSize != headerPosition) {
    throw EOrvException(10093, "Invalid stream size = %d. Should be = %d",
                        {carrierSize, headerPosition});
  }
  SeekStreamExact(carrier, 10094, carrierSize);
  header.OffsetToNextHeader = int64_t{OrvBlockHeaderSize} + header.CompressedSize;
  FHeaders.Positions[static_cast<size_t>(full)] = carrier.GetPosition();
  FHeaders.Items[static_cast<size_t>(full)] = header;
  uint8_t stored[OrvBlockHeaderSize];
  header.Store(stored);
  if (carrier.Write(stored, OrvBlockHeaderSize) != OrvBlockHeaderSize) {
    throw EOrvException(10095, "Error writing to stream");
  }
  if (carrier.Write(compressed.get(), header.CompressedSize) != header.CompressedSize) {
    throw EOrvException(10096, "Error writing to stream");
  }
}

void TOrvCompressedBLOBStream::UpdateCompressedSize() {
  if (IsCompressed() && FUncompressedSize > 0) {
    FCompressedSize = 0;
    for (int64_t i = 0; i < FHeaders.ItemCount; ++i) {
      FCompressedSize += FHeaders.Items[static_cast<size_t>(i)].CompressedSize;
    }
    FCompressionRate = (1.0 - static_cast<double>(FCompressedSize) /
                                  static_cast<double>(FUncompressedSize)) *
                       100.0;
  } else {
    FCompressedSize = FUncompressedSize;
    FCompressionRate = 0;
  }
}

double TOrvCompressedBLOBStream::GetCompressionRate() {
  UpdateCompressedSize();
  return FCompressionRate;
}

}  // namespace orv
