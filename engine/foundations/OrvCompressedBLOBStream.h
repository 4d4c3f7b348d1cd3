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
// The descriptor kept by the stream is the truth after each operation: the owner reads it back
// (GetBLOBDescriptor) after writing and stores it to find the value again.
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
  // outside the format (an existing compressed value with BlockSize 0 or below, a negative block
  // count or size, an unknown algorithm). Opening a compressed value reads every block header:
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
  // its new last block when the cut is not on a block boundary). Sets Modified. A negative size
  // raises ERangeError.
  void SetSize(int64_t newSize) override;
  // Reads at the position; 0 at or past the end. A damaged block raises 10086 (its bytes cannot
  // be read), 10087 (they do not decompress), 10088 (they give another size) or 10089 (the CRC-32
  // of the result differs from the header's).
  int32_t Read(void* buffer, int32_t count) override;
  // Writes at the position and sets Modified. A compressed value takes data only at or past its
  // end (see above); compression failing raises 10085.
  int32_t Write(const void* buffer, int32_t count) override;
  // Origin beginning, current position or end; a position below 0 becomes 0. A compressed value
  // may be positioned past its end.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return FUncompressedSize; }

  TStream& GetCompressedStream() const { return *FCompressedStream; }
  TOrvCompressionAlgorithm GetCompressionAlgorithm() const { return FCompressionAlgorithm; }
  uint8_t GetCompressionMode() const { return FCompressionMode; }
  // The carrier's whole size.
  int64_t GetCompressedSize() { return FCompressedStream->GetSize(); }
  // Percent saved by compression: (1 - compressed bytes / size) * 100, block headers not counted;
  // 0 for an uncompressed or empty value.
  double GetCompressionRate();
  const TOrvBLOBDescriptor& GetBLOBDescriptor() const { return FBLOBDescriptor; }

  // The block size a new compressed value gets for a mode when its descriptor leaves it at 0.
  static int32_t GetDefaultBlockSize(uint8_t compressionMode);

private:
  bool IsCompressed() const { return FCompressionAlgorithm != acaNone; }
  void InitCompressedStream(bool toCreate);
  void LoadHeaders();
  // Cuts the chain of headers at block blockNo while loading in repair mode.
  void CutHeaders(int64_t blockNo);
  void CompressBlock(const void* data, int32_t size, TOrvCompressedStreamBlockHeader& header,
                     TOrvCompressionBuffer& buffer) const;
  TOrvCompressionBuffer DecompressBlock(int64_t blockNo);
  void WriteBlock(const void* data, int32_t size);
  void PrepareNewBlocks(int32_t count, int32_t done);
  void ExtendToPosition();
  void ExtendStream(int64_t newSize);
  void TruncateStream(int64_t newSize);
  void UpdateCompressedSize();
  int32_t ReadUncompressed(void* buffer, int32_t count);
  int32_t WriteUncompressed(const void* buffer, int32_t count);
  int32_t WriteCompressed(const void* buffer, int32_t count);

  bool FRepair;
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
