// TOrvCompressedBLOBStream: one BLOB value, stored inside another stream (the carrier), seen as an
// ordinary seekable stream of its uncompressed bytes.
//
// Without compression the value's bytes lie in the carrier as they are, from the descriptor's
// StartPosition. With compression the value is cut into blocks of BlockSize uncompressed bytes;
// each block is compressed by itself and stored behind a 20-byte TOrvCompressedStreamBlockHeader:
//
//   StartPosition: header 0, compressed block 0, header 1, compressed block 1, ...
//
// Every block but the last is full, so position p lies in block p / BlockSize. A compressed value
// can be read anywhere but grows only at its end: writes at the end append (rewriting a partly
// filled last block), writes past the end first fill the gap with zeros, writes before the end
// do nothing and return 0; setting a smaller size cuts it.
//
// The geometry is the descriptor's BlockSize; the inherited, settable stream block size only
// sizes the chunks of SaveToStream and LoadFromStream.
//
// The descriptor kept by the stream is the truth after each operation: the owner reads it back
// (GetBLOBDescriptor) after writing and stores it to find the value again. That holds after a
// failure too. An append that fails keeps the blocks stored before the failure; a block rewritten
// in place (the partly filled last block of an append, the new last block of a cut) is put back
// as it was when the carrier fails on the way. When even that fails, the value in the carrier is
// damaged and the stream is broken: every later call raises 20314.
#pragma once

#include <cstdint>

#include "engine/foundations/OrvCompression.h"
#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvStreams.h"

namespace orv {

class TOrvCompressedBLOBStream : public TOrvStream {
public:
  // Opens the value that descriptor describes in carrier (toCreate false) or starts a new, empty
  // one at its StartPosition (toCreate true; a BlockSize of 0 is then chosen from the mode). The
  // carrier is not owned and must outlive the stream.
  //
  // toRepair accepts damaged data where it can: a chain of block headers that ends early or holds
  // a header that fails the checks is cut before that header, and an uncompressed value longer
  // than its carrier is cut to what the carrier holds; the descriptor is corrected to match.
  //
  // Raises 10103 when the carrier cannot be positioned at StartPosition; 10109 for a descriptor
  // outside the format (a compressed value with BlockSize 0 or below when it exists, or above
  // MaxBlockSize; a negative block count or size; an uncompressed value ending beyond the largest
  // 64-bit position; an unknown algorithm). Opening a compressed value reads every block header:
  // 10082 when the carrier ends inside a header or its block, 10084 for a header that is not
  // consistent (CompressedSize below 0, OffsetToNextHeader not 20 + CompressedSize,
  // UncompressedSize not in 1..BlockSize, or a block before the last that is not full), 10083
  // when the next header cannot be reached. An uncompressed value raises 10081 when the carrier is
  // shorter than StartPosition + UncompressedSize.
  TOrvCompressedBLOBStream(TStream& stream, const TOrvBLOBDescriptor& blobDescriptor,
                           bool toCreate, bool toRepair);
  ~TOrvCompressedBLOBStream() override = default;

  using TStream::Seek;
  using TStream::SetSize;
  // A larger size appends zero bytes, a smaller one cuts the value (a compressed value rewrites
  // its new last block when the cut is not on a block boundary, then cuts the carrier behind it).
  // Sets Modified. A negative size raises ERangeError; an uncompressed value whose end would pass
  // the largest 64-bit position raises 10521.
  void SetSize(int64_t newSize) override;
  // Reads at the position; 0 at or past the end. A damaged block raises 10086 (its bytes cannot
  // be read), 10087 (they do not decompress), 10088 (they give another size) or 10089 (the CRC-32
  // of the result differs from the header's).
  int32_t Read(void* buffer, int32_t count) override;
  // Writes at the position and sets Modified. A compressed value takes data only at or past its
  // end (see above); compression failing raises 10085. A write whose end would pass the largest
  // 64-bit position raises 10522.
  int32_t Write(const void* buffer, int32_t count) override;
  // Origin beginning, current position or end; a position below 0 becomes 0. A compressed value
  // may be positioned past its end. A position beyond the 64-bit range (for an uncompressed value:
  // StartPosition plus the position) raises 10520.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override;

  TStream& GetCompressedStream() const { return *FCompressedStream; }
  TOrvCompressionAlgorithm GetCompressionAlgorithm() const { return FCompressionAlgorithm; }
  uint8_t GetCompressionMode() const { return FCompressionMode; }
  // The carrier's whole size.
  int64_t GetCompressedSize();
  // Percent saved by compression: (1 - compressed bytes / size) * 100, block headers not counted;
  // 0 for an uncompressed or empty value.
  double GetCompressionRate();
  const TOrvBLOBDescriptor& GetBLOBDescriptor() const;
  // True once a failure left the value damaged (see above).
  bool GetBroken() const { return FBroken; }

  // The block size a new compressed value gets for a mode when its descriptor leaves it at 0.
  static int32_t GetDefaultBlockSize(uint8_t compressionMode);
  // The largest block size any mode chooses; no descriptor may ask for more.
  static constexpr int32_t MaxBlockSize = 1572864;

private:
  bool IsCompressed() const { return FCompressionAlgorithm != acaNone; }
  void InitCompressedStream(bool toCreate);
  void LoadHeaders();
  // Cuts the chain of headers at block blockNo while loading in repair mode.
  void CutHeaders(int64_t blockNo);
  // Raises 20314 once the stream is broken.
  void CheckUsable() const;
  // Compresses size bytes of data into header (OffsetToNextHeader included) and buffer.
  void CompressBlock(const void* data, int32_t size, TOrvCompressedStreamBlockHeader& header,
                     TOrvCompressionBuffer& buffer) const;
  TOrvCompressionBuffer DecompressBlock(int64_t blockNo);
  // Compresses data into the current block and stores it at that block's position.
  void WriteBlock(const void* data, int32_t size);
  // Stores a compressed block at the position of block blockNo and keeps its header. forCut
  // chooses the error codes of a cut (10094, 10095, 10096) over those of a write (10099, 10100,
  // 10101).
  void StoreBlock(int64_t blockNo, const TOrvCompressedStreamBlockHeader& header,
                  const uint8_t* compressed, bool forCut);
  // StoreBlock over a block that is part of the value. The carrier bytes the old and the new
  // block cover are kept first and written back when the carrier fails on the way; when that
  // fails too, the stream is broken. The failure is raised either way.
  void ReplaceBlock(int64_t blockNo, const TOrvCompressedStreamBlockHeader& header,
                    const uint8_t* compressed, bool forCut);
  void PrepareNewBlocks(int32_t count, int32_t done);
  void ExtendToPosition();
  void ExtendStream(int64_t newSize);
  void TruncateStream(int64_t newSize);
  // The descriptor takes the value's size (and, compressed, its block count); the compressed
  // size and rate follow.
  void UpdateDescriptor();
  void UpdateCompressedSize();
  // Positions the carrier at the uncompressed value's position; false when it does not get there.
  bool PlaceCarrier();
  int32_t ReadUncompressed(void* buffer, int32_t count);
  int32_t WriteUncompressed(const void* buffer, int32_t count);
  int32_t WriteCompressed(const void* buffer, int32_t count);

  bool FRepair;
  bool FBroken = false;
  int64_t FBrokenBlock = 0;  // the block left damaged
  // The block headers, each kept with the carrier position where it begins; compressed only.
  TOrvCompressedStreamBlockHeadersArray FHeaders;
  int64_t FUncompressedSize = 0;
  // The blocks' compressed bytes (headers not counted); the size itself when not compressed.
  int64_t FCompressedSize = 0;
  int64_t FStartPosition;
  int64_t FCurrentHeader = 0;  // the block being read or written
  int64_t FPosition = 0;       // in the uncompressed value
  uint8_t FCompressionMode;
  TOrvCompressionAlgorithm FCompressionAlgorithm;
  double FCompressionRate = 0;
  TStream* FCompressedStream;  // the carrier, not owned
  TOrvBLOBDescriptor FBLOBDescriptor;
};

}  // namespace orv
