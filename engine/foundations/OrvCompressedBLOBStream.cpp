/*
 * Presents one value inside a carrier stream as a seekable stream of uncompressed bytes, passed
 * straight through or kept as a chain of separately compressed blocks. Opening a compressed value
 * walks its headers into FHeaders, which later turns a position into a block to read, append to or
 * cut. Reads decompress and verify one block at a time; appends first rewrite a partly filled last
 * block, then store new blocks behind it. Growing runs through Write with zeros, so SetSize,
 * ExtendStream and Write call one another. FHeaders and FUncompressedSize change first and
 * UpdateDescriptor then copies them into the descriptor; reads, writes and size changes stop at
 * CheckUsable once a block could not be restored.
 */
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
constexpr const char* kWriteErrorText = "Error writing to stream";

// Writes bytes at position; false when the carrier fails to take them all.
bool PutBack(TStream& carrier, int64_t position, const uint8_t* bytes, int32_t size) {
  // Runs while another exception is being handled, so a carrier failure becomes a false result and
  // the caller can still rethrow the first error. The position is read back because SetPosition
  // itself reports nothing here.
  try {
    carrier.SetPosition(position);
    return carrier.GetPosition() == position && carrier.Write(bytes, size) == size;
  } catch (const Exception&) {
    return false;
  }
}

}  // namespace

int32_t TOrvCompressedBLOBStream::GetDefaultBlockSize(uint8_t compressionMode) {
  // Higher modes get larger blocks: mode 2 gives 524288 bytes, mode 5 gives 1048576, and anything
  // above 6 gives MaxBlockSize.
  if (compressionMode == 0) return 102400;
  if (compressionMode <= 3) return 524288;
  if (compressionMode <= 6) return 1048576;
  return MaxBlockSize;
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
  // Tested before the seek, so a negative start is reported with the descriptor's own value and is
  // not handed to the carrier.
  if (FStartPosition < 0) {
    throw EOrvException(10103, kPositionErrorText,
                        {FStartPosition, stream.GetPosition(), stream.GetSize()});
  }
  SeekStreamExact(stream, 10103, FStartPosition);
  // An uncompressed value lies in the carrier as it is: it cannot end beyond the largest position.
  if (FCompressionAlgorithm > acaPPM ||
      (!toCreate && (FBLOBDescriptor.NumBlocks < 0 || FBLOBDescriptor.UncompressedSize < 0 ||
                     (!IsCompressed() &&
                      FBLOBDescriptor.UncompressedSize > INT64_MAX - FStartPosition)))) {
    throw EOrvException(10109,
                        "Invalid BLOB descriptor. CompAlg = %d, NumBlocks = %d, UncompressedSize "
                        "= %d",
                        {int(FCompressionAlgorithm), FBLOBDescriptor.NumBlocks,
                         FBLOBDescriptor.UncompressedSize});
  }
  // For an uncompressed value this is the final setting. A compressed one sets it again in
  // InitCompressedStream, where a BlockSize of 0 may have been replaced by the mode's default.
  SetBlockSize(FBLOBDescriptor.BlockSize);

  if (IsCompressed()) {
    // LoadHeaders starts reading where the carrier stands, so this relies on the seek to
    // FStartPosition above.
    InitCompressedStream(toCreate);
    return;
  }
  if (toCreate) {
    FBLOBDescriptor.UncompressedSize = 0;
  } else {
    FUncompressedSize = FBLOBDescriptor.UncompressedSize;
    const int64_t carrierSize = stream.GetSize();
    // With a carrier of 100 bytes, a start of 40 and a described size of 80, 60 bytes are
    // available: opening raises 10081, or in repair mode shortens the value to 60. A start behind
    // the carrier's end counts as 0 available.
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
  // Zeroing NumBlocks lets a new value take the same path as an existing one: LoadHeaders then
  // runs no iteration and leaves an empty list.
  if (toCreate) {
    if (FBLOBDescriptor.BlockSize == 0) {
      FBLOBDescriptor.BlockSize = GetDefaultBlockSize(FCompressionMode);
    }
    FBLOBDescriptor.NumBlocks = 0;
    FBLOBDescriptor.UncompressedSize = 0;
  }
  // Every position is divided by the block size, and a block is read into memory whole: a damaged
  // descriptor must not make a read take more than the largest block any mode writes.
  if (FBLOBDescriptor.BlockSize <= 0 || FBLOBDescriptor.BlockSize > MaxBlockSize) {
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
  // Header positions are recorded from the carrier's own position, so a wrong start here would
  // shift the whole chain.
  if (position != FStartPosition) {
    throw EOrvException(10080, kPositionErrorText, {FStartPosition, position, carrier.GetSize()});
  }
  FHeaders.SetSize(0);
  const int64_t blockSize = FBLOBDescriptor.BlockSize;
  const int64_t carrierSize = carrier.GetSize();
  for (int64_t i = 0; i < FBLOBDescriptor.NumBlocks; ++i) {
    const int64_t headerPosition = carrier.GetPosition();
    // Comparing the remaining bytes instead of adding to headerPosition keeps the test free of
    // overflow for positions near the 64-bit limit.
    if (carrierSize - headerPosition < OrvBlockHeaderSize) {
      if (FRepair) return CutHeaders(i);
      // A damaged StartPosition may lie at the end of the 64-bit range.
      const int64_t needed = headerPosition > INT64_MAX - OrvBlockHeaderSize
                                 ? INT64_MAX
                                 : headerPosition + OrvBlockHeaderSize;
      throw EOrvException(10082, kSizeTooSmallText, {carrierSize, needed});
    }
    uint8_t stored[OrvBlockHeaderSize];
    carrier.ReadBuffer(stored, OrvBlockHeaderSize);
    const TOrvCompressedStreamBlockHeader header = TOrvCompressedStreamBlockHeader::Load(stored);

    // The chain is checked before anything is taken from it, so that a damaged header can
    // neither send the reader astray nor make it take memory for a block that cannot exist.
    const bool isLast = i == FBLOBDescriptor.NumBlocks - 1;
    // With a block size of 1000, a value of 2500 bytes must show 1000, 1000 and 500; a 500 in the
    // second header fails, because position / BlockSize would then pick the wrong block. The sum
    // is made in 64 bits, so a large CompressedSize cannot wrap and match by accident.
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
    // The whole compressed block must lie inside the carrier, not just its header. A block ending
    // exactly at the carrier's end passes.
    if (nextPosition > carrierSize) {
      if (FRepair) return CutHeaders(i);
      throw EOrvException(10082, kSizeTooSmallText, {carrierSize, nextPosition});
    }
    // The value's size is the sum of the accepted headers, not the figure in the descriptor.
    FUncompressedSize += header.UncompressedSize;
    FCompressedSize += header.CompressedSize;
    FHeaders.AppendItem(header, headerPosition);
    // Jumps over the compressed bytes, so opening costs one small read per block. Damage inside a
    // block's data therefore shows up later, in DecompressBlock.
    SeekStreamExact(carrier, 10083, nextPosition);
  }
}

void TOrvCompressedBLOBStream::CutHeaders(int64_t blockNo) {
  // The sums in LoadHeaders cover just the blocks before blockNo at this point. If header 3 of 5
  // is bad, blocks 0 to 2 remain; none of them was the last, so they are all full and the next
  // append starts on a block boundary.
  FBLOBDescriptor.NumBlocks = blockNo;
  FHeaders.SetSize(blockNo);
  FBLOBDescriptor.UncompressedSize = FUncompressedSize;
}

// ---------------------------------------------------------------------------------------------
// Blocks

void TOrvCompressedBLOBStream::CheckUsable() const {
  // FBroken is set in ReplaceBlock and is not cleared again, so the state lasts as long as the
  // object.
  if (FBroken) {
    throw EOrvException(20314,
                        "BLOB stream is broken: a failed write left block %d of the value damaged. "
                        "StartPosition = %d",
                        {FBrokenBlock, FStartPosition});
  }
}

void TOrvCompressedBLOBStream::CompressBlock(const void* data, int32_t size,
                                             TOrvCompressedStreamBlockHeader& header,
                                             TOrvCompressionBuffer& buffer) const {
  header.UncompressedSize = size;
  // The checksum covers the uncompressed bytes, so DecompressBlock can check the final result,
  // whatever went wrong on the way there.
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
  // This must equal the sum that LoadHeaders demands, or the stored value could not be opened
  // again: 300 compressed bytes give an offset of 320.
  header.OffsetToNextHeader = int64_t{compressedSize} + OrvBlockHeaderSize;
}

TOrvCompressionBuffer TOrvCompressedBLOBStream::DecompressBlock(int64_t blockNo) {
  const TOrvCompressedStreamBlockHeader& header = FHeaders.Items[static_cast<size_t>(blockNo)];
  // Positions holds where the header begins; the compressed bytes follow it directly.
  const int64_t dataPosition = FHeaders.Positions[static_cast<size_t>(blockNo)] +
                               OrvBlockHeaderSize;
  TOrvCompressionBuffer result;
  // Starts as the size the header promises and is compared with it again after decompression.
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
  // The size is checked before the checksum, so the CRC is taken over a result of the promised
  // length. Read relies on that length when it copies out of the block.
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
  // Compression touches neither the carrier nor FHeaders, so failing here leaves the stored value
  // as it was. The caller must already have set FCurrentHeader and that block's entry in
  // Positions.
  CompressBlock(data, size, header, compressed);
  StoreBlock(FCurrentHeader, header, compressed.get(), /*forCut=*/false);
}

void TOrvCompressedBLOBStream::StoreBlock(int64_t blockNo,
                                          const TOrvCompressedStreamBlockHeader& header,
                                          const uint8_t* compressed, bool forCut) {
  TStream& carrier = *FCompressedStream;
  uint8_t stored[OrvBlockHeaderSize];
  header.Store(stored);
  const int64_t position = FHeaders.Positions[static_cast<size_t>(blockNo)];
  SeekStreamExact(carrier, forCut ? 10094 : 10099, position);
  if (forCut) {
    if (carrier.Write(stored, OrvBlockHeaderSize) != OrvBlockHeaderSize) {
      throw EOrvException(10095, kWriteErrorText);
    }
    if (carrier.Write(compressed, header.CompressedSize) != header.CompressedSize) {
      throw EOrvException(10096, kWriteErrorText);
    }
  } else {
    WriteStreamExact(stored, OrvBlockHeaderSize, carrier, 10100);
    WriteStreamExact(compressed, header.CompressedSize, carrier, 10101);
  }
  // The entry is replaced last: when a carrier write raises, FHeaders still holds the old header,
  // which matches the bytes that ReplaceBlock puts back.
  FHeaders.Items[static_cast<size_t>(blockNo)] = header;
}

void TOrvCompressedBLOBStream::ReplaceBlock(int64_t blockNo,
                                            const TOrvCompressedStreamBlockHeader& header,
                                            const uint8_t* compressed, bool forCut) {
  TStream& carrier = *FCompressedStream;
  const int64_t position = FHeaders.Positions[static_cast<size_t>(blockNo)];
  // The new block may be longer than the old one and reach into a block that a cut is about to
  // drop: that block is kept too, until the cut is made.
  const int64_t covered = std::max<int64_t>(
      std::min(std::max(FHeaders.Items[static_cast<size_t>(blockNo)].OffsetToNextHeader,
                        header.OffsetToNextHeader),
               carrier.GetSize() - position),
      0);
  // No more than a block of the memory manager holds (30015 beyond), so the count fits 32 bits.
  TOrvMemoryBlock kept(std::max<int64_t>(covered, 1));
  const auto keptSize = static_cast<int32_t>(covered);
  // Done outside the try block: if the old bytes cannot be read, nothing has been overwritten and
  // there is nothing to put back.
  SeekStreamExact(carrier, 10086, position);
  ReadStreamExact(kept.Get(), keptSize, carrier, 10086);
  try {
    StoreBlock(blockNo, header, compressed, forCut);
  } catch (...) {
    if (!PutBack(carrier, position, kept.Get(), keptSize)) {
      FBroken = true;
      FBrokenBlock = blockNo;
    }
    // Raises the carrier's original failure, whether or not the old bytes could be restored.
    throw;
  }
}

void TOrvCompressedBLOBStream::PrepareNewBlocks(int32_t count, int32_t done) {
  int64_t start;
  if (FHeaders.ItemCount > 0) {
    const auto blockNo = static_cast<size_t>(FCurrentHeader);
    // FCurrentHeader must name the last block on entry, as WriteCompressed sets it. New blocks
    // start right behind it, even if the carrier still holds bytes there from an earlier cut.
    start = FHeaders.Positions[blockNo] + FHeaders.Items[blockNo].OffsetToNextHeader;
    FCurrentHeader = FHeaders.ItemCount;
  } else {
    start = FStartPosition;
    FCurrentHeader = 0;
  }
  const int64_t blockSize = FBLOBDescriptor.BlockSize;
  // Rounds up to whole blocks: with a block size of 1000, a count of 2500 and 300 bytes done,
  // (2200 + 999) / 1000 adds 3 entries. They stay unfilled until WriteCompressed stores each
  // block.
  FHeaders.SetSize(FHeaders.ItemCount + (int64_t{count} - done + blockSize - 1) / blockSize);
  SeekStreamExact(*FCompressedStream, 10102, start);
}

// ---------------------------------------------------------------------------------------------
// Stream operations

int32_t TOrvCompressedBLOBStream::Read(void* buffer, int32_t count) {
  CheckUsable();
  if (!IsCompressed()) return ReadUncompressed(buffer, count);
  if (count <= 0 || FPosition < 0 || FPosition >= FUncompressedSize) return 0;
  const int64_t blockSize = FBLOBDescriptor.BlockSize;
  auto* out = static_cast<uint8_t*>(buffer);
  int32_t result = 0;
  // Example with blocks of 1000 and a size of 2500: reading 300 bytes at position 2400 picks block
  // 2 at offset 400 and copies min(600, 100, 300, 100) = 100 bytes, which is also the result.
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
    // A step of 0 would loop forever, so it is raised as an error.
    if (n <= 0) throw EOrvException(10090, "Cannot read from stream. ReadSize = %d", {n});
    std::memcpy(out + result, block.get() + offset, static_cast<size_t>(n));
    result += static_cast<int32_t>(n);
    // When more bytes are wanted, the copy stopped at the end of the block or of the value, so the
    // next block is the right one to continue with.
    if (result < count) ++FCurrentHeader;
    // The position advances block by block; if a later block raises, it stands behind the bytes
    // already copied.
    FPosition += n;
  }
  return result;
}

int32_t TOrvCompressedBLOBStream::Write(const void* buffer, int32_t count) {
  CheckUsable();
  // An uncompressed value's bytes lie at StartPosition + position in the carrier.
  const int64_t start = IsCompressed() ? 0 : FStartPosition;
  // Checked before WriteCompressed fills a gap, so an impossible write does not first append
  // zeros. Subtracting from the limit avoids the overflow that adding to FPosition could cause.
  if (count > 0 && FPosition > INT64_MAX - start - count) {
    throw EOrvException(10522, "Stream position out of range. Position = %d, Count = %d",
                        {FPosition, count});
  }
  const int32_t result =
      IsCompressed() ? WriteCompressed(buffer, count) : WriteUncompressed(buffer, count);
  if (result > 0) SetModified(true);
  UpdateDescriptor();
  return result;
}

int32_t TOrvCompressedBLOBStream::WriteCompressed(const void* buffer, int32_t count) {
  if (count <= 0 || FPosition < FUncompressedSize) return 0;
  // The gap is filled by nested Write calls that start exactly at the end, so they do not come
  // back to this branch. Afterwards FPosition equals FUncompressedSize again.
  if (FPosition > FUncompressedSize) ExtendToPosition();

  const int64_t blockSize = FBLOBDescriptor.BlockSize;
  const auto* in = static_cast<const uint8_t*>(buffer);
  int32_t result = 0;
  // As the position is now the value's end, this is how much of the last block is in use; 0 means
  // that it is full or that there is none.
  const int64_t offset = FPosition % blockSize;
  TOrvMemoryBlock work(blockSize);
  // Whatever happens, the stream describes exactly the blocks that the carrier holds.
  int64_t blocksStored = FHeaders.ItemCount;
  try {
    FCurrentHeader = std::max<int64_t>(FHeaders.ItemCount - 1, 0);
    if (offset > 0) {
      // The last block is partly filled: it is rewritten in place with the new bytes behind its
      // own.
      {
        const TOrvCompressionBuffer last = DecompressBlock(FCurrentHeader);
        std::memcpy(work.Get(), last.get(), static_cast<size_t>(offset));
      }
      // Example with blocks of 1000 and a size of 2500: writing 1800 bytes puts 500 into the last
      // block, then stores new blocks of 1000 and 300.
      const auto n = static_cast<int32_t>(std::min<int64_t>(count, blockSize - offset));
      std::memcpy(work.Get() + offset, in, static_cast<size_t>(n));
      TOrvCompressedStreamBlockHeader header;
      TOrvCompressionBuffer compressed;
      CompressBlock(work.Get(), static_cast<int32_t>(offset + n), header, compressed);
      ReplaceBlock(FCurrentHeader, header, compressed.get(), /*forCut=*/false);
      // Counted once the rewritten block is in the carrier, so a failure before this leaves the
      // size at its old value.
      result = n;
      FUncompressedSize += n;
    }
    if (result < count) {
      PrepareNewBlocks(count, result);
      while (result < count) {
        const auto n = static_cast<int32_t>(std::min<int64_t>(count - result, blockSize));
        std::memcpy(work.Get(), in + result, static_cast<size_t>(n));
        // Must be recorded before WriteBlock, which seeks to this entry. The carrier stands right
        // behind the previous block, or where PrepareNewBlocks placed it.
        FHeaders.Positions[static_cast<size_t>(FCurrentHeader)] =
            FCompressedStream->GetPosition();
        WriteBlock(work.Get(), n);
        // Moves on after a block is completely stored; the catch below cuts the list to this
        // count.
        blocksStored = FCurrentHeader + 1;
        result += n;
        FUncompressedSize += n;
        ++FCurrentHeader;
      }
    }
  } catch (...) {
    // Drops the entries that PrepareNewBlocks added but no block filled. The descriptor is updated
    // here because the exception skips the update in Write.
    FHeaders.SetSize(blocksStored);
    FPosition += result;
    UpdateDescriptor();
    throw;
  }
  FPosition += result;
  return result;
}

int32_t TOrvCompressedBLOBStream::ReadUncompressed(void* buffer, int32_t count) {
  if (count <= 0 || FPosition < 0 || FPosition >= FUncompressedSize) return 0;
  // Only the value's own bytes are read, whatever follows them in the carrier.
  const auto n = static_cast<int32_t>(std::min<int64_t>(count, FUncompressedSize - FPosition));
  // A carrier that cannot be placed there (a file refusing the position) moves nothing, rather
  // than bytes from wherever it stood.
  if (!PlaceCarrier()) return 0;
  const int32_t done = FCompressedStream->Read(buffer, n);
  // Taken from the carrier rather than from the requested count, so a short read leaves both
  // positions in step.
  FPosition = FCompressedStream->GetPosition() - FStartPosition;
  return done;
}

bool TOrvCompressedBLOBStream::PlaceCarrier() {
  // The carrier is shared and can be moved through GetCompressedStream, so it is placed anew
  // before each uncompressed read or write instead of being expected where the last one left it.
  if (FPosition < 0) return false;
  const int64_t target = FStartPosition + FPosition;
  FCompressedStream->SetPosition(target);
  return FCompressedStream->GetPosition() == target;
}

int32_t TOrvCompressedBLOBStream::WriteUncompressed(const void* buffer, int32_t count) {
  if (count <= 0 || !PlaceCarrier()) return 0;
  const int32_t done = FCompressedStream->Write(buffer, count);
  FPosition = FCompressedStream->GetPosition() - FStartPosition;
  // Overwriting inside the value does not shrink it: with a size of 100, 20 bytes written at 50
  // leave 100, while 20 bytes at 90 make it 110.
  FUncompressedSize = std::max(FUncompressedSize, FPosition);
  return done;
}

int64_t TOrvCompressedBLOBStream::Seek(int64_t offset, TSeekOrigin origin) {
  CheckUsable();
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
  // Computed with an overflow check, so an offset beyond the range is raised instead of wrapping
  // to a negative target, which the clamp below would turn into 0.
  if (__builtin_add_overflow(base, offset, &target) ||
      (!IsCompressed() && target > INT64_MAX - FStartPosition)) {
    throw EOrvException(10520, "Stream position out of range. Position = %d, Offset = %d",
                        {base, offset});
  }
  target = std::max<int64_t>(target, 0);
  if (IsCompressed()) {
    // The block is settled by the next read or write.
    FPosition = target;
  } else {
    FCompressedStream->SetPosition(FStartPosition + target);
    // Takes over the position the carrier really accepted, which may differ from the one asked
    // for.
    FPosition = FCompressedStream->GetPosition() - FStartPosition;
  }
  return FPosition;
}

void TOrvCompressedBLOBStream::SetSize(int64_t newSize) {
  CheckUsable();
  if (newSize < 0) throw ERangeError();
  if (!IsCompressed() && newSize > INT64_MAX - FStartPosition) {
    throw EOrvException(10521, "Stream size out of range. Size = %d, StartPosition = %d",
                        {newSize, FStartPosition});
  }
  // Set before the work starts, so the flag also stands when the change fails halfway or the size
  // stays the same.
  SetModified(true);
  if (IsCompressed()) {
    if (newSize > FUncompressedSize) {
      ExtendStream(newSize);
    } else if (newSize < FUncompressedSize) {
      TruncateStream(newSize);
    }
  } else {
    // The carrier is made to end where the value ends: a start of 40 and a new size of 60 give a
    // carrier of 100 bytes.
    FCompressedStream->SetSize(FStartPosition + newSize);
    FUncompressedSize = newSize;
  }
  UpdateDescriptor();
  // A cut pulls the position back to the new end; growing leaves it alone.
  if (FPosition > newSize) FPosition = newSize;
}

int64_t TOrvCompressedBLOBStream::GetSize() {
  CheckUsable();
  return FUncompressedSize;
}

int64_t TOrvCompressedBLOBStream::GetCompressedSize() {
  CheckUsable();
  return FCompressedStream->GetSize();
}

const TOrvBLOBDescriptor& TOrvCompressedBLOBStream::GetBLOBDescriptor() const {
  // The reference is to the live member, so a descriptor read before a later write changes with it
  // unless the owner copies it.
  CheckUsable();
  return FBLOBDescriptor;
}

// ---------------------------------------------------------------------------------------------
// Size changes of a compressed value

void TOrvCompressedBLOBStream::ExtendToPosition() {
  // Kept apart because ExtendStream moves FPosition while it appends; the checks below confirm
  // that position and size both arrived at it.
  const int64_t target = FPosition;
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

// Appends zero bytes through Write; the position is put back afterwards, also when a write fails,
// so that growing a value moves its position no more than growing any other stream does.
void TOrvCompressedBLOBStream::ExtendStream(int64_t newSize) {
  const int64_t oldPosition = FPosition;
  const int64_t extension = newSize - FUncompressedSize;
  if (extension <= 0) {
    throw EOrvException(10098,
                        "Invalid extension size. NewSize = %d, UncompressedSize = %d, "
                        "ExtensionSize = %d",
                        {newSize, FUncompressedSize, extension});
  }
  const int64_t blockSize = FBLOBDescriptor.BlockSize;
  TOrvMemoryBlock zeros(blockSize, /*zeroed=*/true);
  // Writing from the exact end makes each Write a plain append and ends the recursion with
  // ExtendToPosition.
  FPosition = FUncompressedSize;
  try {
    int64_t written = 0;
    while (written < extension) {
      // Chunks need not match block boundaries: with blocks of 1000, growing 2500 to 4200 writes
      // 1000 and 700, and each chunk first fills the partly used last block before starting a new
      // one.
      const auto chunk = static_cast<int32_t>(std::min(blockSize, extension - written));
      const int64_t position = FPosition;
      const int32_t done = Write(zeros.Get(), chunk);
      if (done != chunk) {
        throw EOrvException(10097,
                            "Cannot write to stream. Position = %d, Stream size = %d, Block size "
                            "= %d, Bytes Write = %d",
                            {position, FUncompressedSize, chunk, done});
      }
      written += chunk;
    }
  } catch (...) {
    // Zeros already stored stay part of the value; just the position goes back.
    FPosition = oldPosition;
    throw;
  }
  FPosition = oldPosition;
}

void TOrvCompressedBLOBStream::TruncateStream(int64_t newSize) {
  const int64_t blockSize = FBLOBDescriptor.BlockSize;
  // With blocks of 1000, a new size of 2300 gives full = 2 and rest = 300, so block 2 is
  // recompressed from its first 300 bytes and 3 blocks remain. A new size of 2000 keeps 2 blocks
  // and rewrites nothing.
  const int64_t full = newSize / blockSize;
  const auto rest = static_cast<int32_t>(newSize % blockSize);
  if (rest > 0) {
    // The new last block is written over the old one before anything is cut, so that a failure
    // leaves one of the two values whole.
    TOrvCompressedStreamBlockHeader header;
    TOrvCompressionBuffer compressed;
    {
      // Block number full exists because SetSize calls this for a size below the current one.
      const TOrvCompressionBuffer block = DecompressBlock(full);
      CompressBlock(block.get(), rest, header, compressed);
    }
    ReplaceBlock(full, header, compressed.get(), /*forCut=*/true);
  }
  // On a block boundary only the list of blocks shrinks; the carrier keeps its bytes, and the
  // next append writes over them.
  const int64_t blocks = full + (rest > 0 ? 1 : 0);
  FHeaders.SetSize(blocks);
  FUncompressedSize = newSize;
  // Done before the carrier is cut, so if that fails and raises, the descriptor already describes
  // the shortened value.
  UpdateDescriptor();
  if (rest == 0) return;

  // The value is whole by now; what the carrier holds behind it goes.
  TStream& carrier = *FCompressedStream;
  const auto last = static_cast<size_t>(full);
  const int64_t end = FHeaders.Positions[last] + FHeaders.Items[last].OffsetToNextHeader;
  carrier.SetSize(end);
  const int64_t carrierSize = carrier.GetSize();
  if (carrierSize != end) {
    throw EOrvException(10093, "Invalid stream size = %d. Should be = %d", {carrierSize, end});
  }
}

void TOrvCompressedBLOBStream::UpdateDescriptor() {
  // An uncompressed value has no headers, so its NumBlocks stays as the descriptor gave it.
  if (IsCompressed()) FBLOBDescriptor.NumBlocks = FHeaders.ItemCount;
  FBLOBDescriptor.UncompressedSize = FUncompressedSize;
  UpdateCompressedSize();
}

void TOrvCompressedBLOBStream::UpdateCompressedSize() {
  // Summed afresh from FHeaders, so it must run after the list has changed. Blocks of 400, 400 and
  // 200 bytes for a value of 2500 give 1000 and a rate of 60; data that grows under compression
  // gives a negative rate. An empty value takes the other branch, which avoids dividing by zero.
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
  CheckUsable();
  UpdateCompressedSize();
  return FCompressionRate;
}

}  // namespace orv
