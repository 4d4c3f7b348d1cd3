// Whole-buffer compression with the engine's three algorithms (zlib, bzip2, PPM), the CRC-32 that
// checks compressed blocks and database pages, and the two stored records of the compressed BLOB
// format: the BLOB descriptor kept by a value's owner and the header in front of each block.
//
// Callers never deal with an algorithm directly: CompressBuffer and DecompressBuffer take the
// algorithm and its mode byte and report every failure as false, never by raising.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace orv {

// One byte wherever it is stored (BLOB descriptors, field definitions).
enum TOrvCompressionAlgorithm : uint8_t {
  acaNone = 0,
  acaZLIB = 1,
  acaBZIP = 2,
  acaPPM = 3,
};

// The text names, in the order of the values: "NONE", "ZLIB", "BZIP", "PPM".
extern const std::array<std::string_view, 4> OrvCompressionAlgorithmNames;

// Carried with an algorithm by the layers above; the compression itself reads only the mode.
enum TOrvCompressionLevel : uint8_t { aclNone, aclFastest, aclNormal, aclMaximum };

// An algorithm with its mode byte (0 to 9): the zlib level, the bzip2 block size in units of
// 100 000 bytes, or the PPM level.
struct TOrvCompression {
  TOrvCompressionAlgorithm CompressionAlgorithm = acaNone;
  uint8_t CompressionMode = 0;
  TOrvCompressionLevel CompressionLevel = aclNone;
};

// Releases a buffer made by CompressBuffer or DecompressBuffer (general heap, not the engine
// memory manager).
struct TOrvCompressionBufferDeleter {
  void operator()(uint8_t* buffer) const { std::free(buffer); }
};
using TOrvCompressionBuffer = std::unique_ptr<uint8_t[], TOrvCompressionBufferDeleter>;

// Compresses inSize bytes of inBuf. On success outBuf holds exactly outSize meaningful bytes
// (outSize > 0). False, with outBuf empty and outSize 0, for acaNone, an unknown algorithm, an
// empty or negative input, a mode the algorithm refuses (bzip2 takes 1 to 9) and every failure
// of the algorithm, including running out of memory.
bool CompressBuffer(TOrvCompressionAlgorithm algorithm, uint8_t mode, const void* inBuf,
                    int32_t inSize, TOrvCompressionBuffer& outBuf, int32_t& outSize);

// Decompresses inSize bytes of inBuf. outSize comes in as the expected size of the result, or 0
// when it is not known (PPM needs it), and goes out as the real size; outBuf holds the result.
// With an expected size, data that would decompress to more than that size is a failure: the
// output never grows past it. Without one, the output grows in steps as needed.
// False, with outSize left alone, for acaNone, an unknown algorithm and an empty input; false
// with outBuf empty and outSize 0 for corrupt or truncated input and every other failure. Success
// means the result has at least one byte. Never raises.
bool DecompressBuffer(TOrvCompressionAlgorithm algorithm, const void* inBuf, int32_t inSize,
                      TOrvCompressionBuffer& outBuf, int32_t& outSize);

// Continues a CRC-32 over length bytes: the reflected CRC-32 of polynomial 0xEDB88320 without any
// inversion at the start or the end. The engine always starts at 0 and keeps the raw result, so
// the three bytes "abc" give 0xCA6598D0. Feeding the data in pieces gives the same sum.
uint32_t UpdateCRC32(uint32_t crc, const void* data, uint32_t length);

// The algorithm whose text name equals the name upper-cased (ASCII letters, no trimming);
// acaNone when none does.
TOrvCompressionAlgorithm CompressionAlgorithmFromName(std::string_view name);

// The text of the last compression failure, which readers put at the end of their own error
// messages. The compression layer keeps no message of its own, so it is always empty (and no
// state is shared between threads).
std::string GetLastCompressionError();

static_assert(std::endian::native == std::endian::little,
              "the stored records below are copied field by field in the host's byte order");

// Where a BLOB value lies in its carrier and how it is cut into blocks. Stored by the owner of
// the value as 32 bytes, little-endian, no padding: BlockSize at 0 (4 bytes), NumBlocks at 4 (8),
// UncompressedSize at 12 (8), StartPosition at 20 (8), CompressionAlgorithm at 28 (1),
// CompressionMode at 29 (1), Reserved at 30 (2). The record in memory is aligned normally; Store
// and Load move it to and from the stored form.
struct TOrvBLOBDescriptor {
  static constexpr int32_t StoredSize = 32;

  int32_t BlockSize = 0;         // uncompressed bytes per block; 0 = chosen by mode on creation
  int64_t NumBlocks = 0;         // number of blocks
  int64_t UncompressedSize = 0;  // size of the value in bytes
  int64_t StartPosition = 0;     // carrier position of the first block header (or raw byte)
  TOrvCompressionAlgorithm CompressionAlgorithm = acaNone;
  uint8_t CompressionMode = 0;
  uint16_t Reserved = 0;

  // Writes the StoredSize bytes of the stored form.
  void Store(void* dest) const;
  static TOrvBLOBDescriptor Load(const void* source);
};

// The header in front of each block's compressed bytes in the carrier. Stored as 20 bytes,
// little-endian: CompressedSize at 0 (4 bytes), UncompressedSize at 4 (4), Crc32 at 8 (4),
// OffsetToNextHeader at 12 (8).
struct TOrvCompressedStreamBlockHeader {
  static constexpr int32_t StoredSize = 20;

  int32_t CompressedSize = 0;      // compressed bytes that follow the header
  int32_t UncompressedSize = 0;    // bytes the block gives when decompressed
  uint32_t Crc32 = 0;              // UpdateCRC32 from 0 over the uncompressed bytes
  int64_t OffsetToNextHeader = 0;  // from this header to the next: 20 + CompressedSize

  void Store(void* dest) const;
  static TOrvCompressedStreamBlockHeader Load(const void* source);
};

constexpr int32_t OrvBlockHeaderSize = TOrvCompressedStreamBlockHeader::StoredSize;

}  // namespace orv
