#include "engine/foundations/OrvCompression.h"

#include <bzlib.h>
#include <immintrin.h>
#include <zlib.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvPPM.h"

namespace orv {

const std::array<std::string_view, 4> OrvCompressionAlgorithmNames = {"NONE", "ZLIB", "BZIP",
                                                                     "PPM"};

namespace {

// Every buffer handed to the caller has room for at most this many bytes: sizes are 32-bit.
constexpr int64_t kMaxBufferSize = INT32_MAX;

int64_t RoundUp(int64_t value, int64_t multiple) {
  return (value + multiple - 1) / multiple * multiple;
}

// A zero-filled buffer of the general heap; empty when the size is out of range or memory is
// short.
TOrvCompressionBuffer NewBuffer(int64_t size) {
  if (size <= 0 || size > kMaxBufferSize) return nullptr;
  return TOrvCompressionBuffer(static_cast<uint8_t*>(std::calloc(static_cast<size_t>(size), 1)));
}

// Resizes buffer to size bytes, keeping the contents that fit; false (buffer unchanged) when the
// size is out of range or memory is short.
bool ResizeBuffer(TOrvCompressionBuffer& buffer, int64_t size) {
  if (size <= 0 || size > kMaxBufferSize) return false;
  void* grown = std::realloc(buffer.get(), static_cast<size_t>(size));
  if (grown == nullptr) return false;
  (void)buffer.release();
  buffer.reset(static_cast<uint8_t*>(grown));
  return true;
}

bool ZLibCompress(uint8_t level, const uint8_t* in, int32_t inSize, TOrvCompressionBuffer& out,
                  int32_t& outSize) {
  int64_t allocated = RoundUp(int64_t{inSize} + inSize / 10 + 12, 256);
  TOrvCompressionBuffer buffer = NewBuffer(allocated);
  if (!buffer) return false;

  z_stream strm{};
  if (deflateInit(&strm, level) != Z_OK) return false;
  strm.next_in = const_cast<Bytef*>(in);
  strm.avail_in = static_cast<uInt>(inSize);
  strm.next_out = buffer.get();
  strm.avail_out = static_cast<uInt>(allocated);
  for (;;) {
    const int rc = deflate(&strm, Z_FINISH);
    if (rc == Z_STREAM_END) break;
    if (rc < 0 && !(rc == Z_BUF_ERROR && strm.avail_out == 0)) {
      deflateEnd(&strm);
      return false;
    }
    // Not finished: offer 256 more bytes of room behind what was written.
    allocated += 256;
    if (!ResizeBuffer(buffer, allocated)) {
      deflateEnd(&strm);
      return false;
    }
    strm.next_out = buffer.get() + strm.total_out;
    strm.avail_out = 256;
  }
  const int64_t total = static_cast<int64_t>(strm.total_out);
  deflateEnd(&strm);
  if (total <= 0 || !ResizeBuffer(buffer, total)) return false;
  out = std::move(buffer);
  outSize = static_cast<int32_t>(total);
  return true;
}

// expected > 0: the output may hold at most expected bytes. The buffer has one byte of room beyond
// it so that data which goes on past the expected size is noticed and refused.
bool ZLibDecompress(const uint8_t* in, int32_t inSize, int32_t expected,
                    TOrvCompressionBuffer& out, int32_t& outSize) {
  const int64_t step = RoundUp(inSize, 256);
  int64_t allocated = expected > 0 ? int64_t{expected} + 1 : step;
  TOrvCompressionBuffer buffer = NewBuffer(allocated);
  if (!buffer) return false;

  z_stream strm{};
  if (inflateInit(&strm) != Z_OK) return false;
  strm.next_in = const_cast<Bytef*>(in);
  strm.avail_in = static_cast<uInt>(inSize);
  strm.next_out = buffer.get();
  strm.avail_out = static_cast<uInt>(allocated);
  bool ok = false;
  for (;;) {
    const int rc = inflate(&strm, Z_NO_FLUSH);
    if (rc == Z_STREAM_END) {
      ok = true;
      break;
    }
    // Z_NEED_DICT is positive but just as fatal: the engine never sets a dictionary.
    if (rc == Z_NEED_DICT || (rc < 0 && rc != Z_BUF_ERROR)) break;
    // Inflate stops short of the end only when the input is used up (truncated data) or the
    // output is full.
    if (strm.avail_out != 0) break;
    if (expected > 0) break;
    allocated += step;
    if (!ResizeBuffer(buffer, allocated)) break;
    strm.next_out = buffer.get() + strm.total_out;
    strm.avail_out = static_cast<uInt>(step);
  }
  const int64_t total = static_cast<int64_t>(strm.total_out);
  inflateEnd(&strm);
  if (!ok || total <= 0 || (expected > 0 && total > expected) || !ResizeBuffer(buffer, total)) {
    return false;
  }
  out = std::move(buffer);
  outSize = static_cast<int32_t>(total);
  return true;
}

bool BZip2Compress(uint8_t blockSize100k, const uint8_t* in, int32_t inSize,
                   TOrvCompressionBuffer& out, int32_t& outSize) {
  const int64_t allocated = std::llround(inSize * 1.01) + 600;
  TOrvCompressionBuffer buffer = NewBuffer(allocated);
  if (!buffer) return false;
  unsigned int produced = static_cast<unsigned int>(allocated);
  const int rc = BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(buffer.get()), &produced,
                                          const_cast<char*>(reinterpret_cast<const char*>(in)),
                                          static_cast<unsigned int>(inSize), blockSize100k,
                                          /*verbosity=*/0, /*workFactor=*/0);
  if (rc != BZ_OK || produced == 0) return false;
  out = std::move(buffer);
  outSize = static_cast<int32_t>(produced);
  return true;
}

// Without an expected size the whole decompression is repeated into a buffer larger by one step
// each time the output does not fit. With one, the buffer has a byte of room beyond it, as for
// zlib, and a result that does not fit is a failure.
bool BZip2Decompress(const uint8_t* in, int32_t inSize, int32_t expected,
                     TOrvCompressionBuffer& out, int32_t& outSize) {
  const int64_t step = RoundUp(int64_t{inSize} * 10, 65536);
  int64_t allocated = expected > 0 ? int64_t{expected} + 1 : step;
  for (;;) {
    TOrvCompressionBuffer buffer = NewBuffer(allocated);
    if (!buffer) return false;
    unsigned int produced = static_cast<unsigned int>(allocated);
    const int rc = BZ2_bzBuffToBuffDecompress(
        reinterpret_cast<char*>(buffer.get()), &produced,
        const_cast<char*>(reinterpret_cast<const char*>(in)), static_cast<unsigned int>(inSize),
        /*small=*/0, /*verbosity=*/0);
    if (rc == BZ_OUTBUFF_FULL && expected == 0) {
      allocated += step;
      continue;
    }
    if (rc != BZ_OK || produced == 0 || (expected > 0 && produced > unsigned(expected))) {
      return false;
    }
    if (!ResizeBuffer(buffer, produced)) return false;
    out = std::move(buffer);
    outSize = static_cast<int32_t>(produced);
    return true;
  }
}

// The PPM coder grows its own output when the data does not compress; its bytes are moved into a
// buffer of the caller's kind.
bool PPMCompress(uint8_t level, const uint8_t* in, int32_t inSize, TOrvCompressionBuffer& out,
                 int32_t& outSize) {
  std::vector<uint8_t> packed;
  if (!PPMCompressBuffer(in, inSize, packed, level) || packed.empty()) return false;
  TOrvCompressionBuffer buffer = NewBuffer(static_cast<int64_t>(packed.size()));
  if (!buffer) return false;
  std::memcpy(buffer.get(), packed.data(), packed.size());
  out = std::move(buffer);
  outSize = static_cast<int32_t>(packed.size());
  return true;
}

// PPM needs the size of the result; the decoder never writes past it. A size the input cannot
// decode to names damaged data and takes no buffer.
bool PPMDecompress(const uint8_t* in, int32_t inSize, int32_t expected,
                   TOrvCompressionBuffer& out, int32_t& outSize) {
  if (expected <= 0 || expected > PPMMaxDecompressedSize(inSize)) return false;
  TOrvCompressionBuffer buffer = NewBuffer(expected);
  if (!buffer) return false;
  int32_t produced = expected;
  if (!PPMDecompressBuffer(in, inSize, buffer.get(), produced) || produced <= 0 ||
      produced > expected || !ResizeBuffer(buffer, produced)) {
    return false;
  }
  out = std::move(buffer);
  outSize = produced;
  return true;
}

}  // namespace

bool CompressBuffer(TOrvCompressionAlgorithm algorithm, uint8_t mode, const void* inBuf,
                    int32_t inSize, TOrvCompressionBuffer& outBuf, int32_t& outSize) {
  outBuf.reset();
  outSize = 0;
  if (algorithm == acaNone || inSize <= 0 || inBuf == nullptr) return false;
  const auto* in = static_cast<const uint8_t*>(inBuf);
  try {
    switch (algorithm) {
      case acaZLIB:
        return ZLibCompress(mode, in, inSize, outBuf, outSize);
      case acaBZIP:
        return BZip2Compress(mode, in, inSize, outBuf, outSize);
      case acaPPM:
        return PPMCompress(mode, in, inSize, outBuf, outSize);
      default:
        return false;
    }
  } catch (...) {
    outBuf.reset();
    outSize = 0;
    return false;
  }
}

bool DecompressBuffer(TOrvCompressionAlgorithm algorithm, const void* inBuf, int32_t inSize,
                      TOrvCompressionBuffer& outBuf, int32_t& outSize) {
  outBuf.reset();
  if (algorithm == acaNone || algorithm > acaPPM || inSize <= 0 || inBuf == nullptr) return false;
  const int32_t expected = outSize > 0 ? outSize : 0;
  outSize = 0;
  const auto* in = static_cast<const uint8_t*>(inBuf);
  bool ok = false;
  try {
    switch (algorithm) {
      case acaZLIB:
        ok = ZLibDecompress(in, inSize, expected, outBuf, outSize);
        break;
      case acaBZIP:
        ok = BZip2Decompress(in, inSize, expected, outBuf, outSize);
        break;
      case acaPPM:
        ok = PPMDecompress(in, inSize, expected, outBuf, outSize);
        break;
      default:
        ok = false;
        break;
    }
  } catch (...) {
    ok = false;
  }
  if (!ok) {
    outBuf.reset();
    outSize = 0;
  }
  return ok;
}

namespace {

// zlib's crc32 is the same reflected CRC-32 with an inversion before and after; inverting its
// start and its result undoes both.
uint32_t ZLibCRC32(uint32_t crc, const uint8_t* data, size_t length) {
  if (length == 0) return crc;
  return ~static_cast<uint32_t>(crc32_z(~crc, data, length));
}

bool ProcessorHasCarrylessMultiply() {
  static const bool has = __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
  return has;
}

// A 128-bit lane moved forward: its low half times the first constant, its high half times the
// second, added to the data it lands on.
__attribute__((target("pclmul,sse4.1"))) inline __m128i FoldLane(__m128i lane, __m128i constants,
                                                                  __m128i next) {
  return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(lane, constants, 0x00),
                                     _mm_clmulepi64_si128(lane, constants, 0x11)),
                       next);
}

// The CRC of a whole number of 16-byte blocks, at least four, by carry-less multiplication: the
// sum is a remainder modulo the polynomial, so 128-bit lanes are folded forward over the data
// (multiplied by x to the distance they move, taken modulo the polynomial in the constants) and
// the last lane is reduced to 32 bits by Barrett's method. The constants are those of the
// reflected polynomial 0xEDB88320: x^(4x128+32) and x^(4x128-32) mod P for folding four lanes,
// x^(128+32) and x^(128-32) mod P for one, x^64 mod P, and P and floor(x^64 / P) for the
// reduction, each bit-reflected.
__attribute__((target("pclmul,sse4.1"))) uint32_t FoldedCRC32(uint32_t crc, const uint8_t* data,
                                                              size_t length) {
  const __m128i foldBy4 = _mm_set_epi64x(0x01c6e41596, 0x0154442bd4);
  const __m128i foldBy1 = _mm_set_epi64x(0x00ccaa009e, 0x01751997d0);
  const __m128i reduce64 = _mm_set_epi64x(0, 0x0163cd6124);
  const __m128i barrett = _mm_set_epi64x(0x01f7011641, 0x01db710641);
  const __m128i low32 = _mm_set_epi32(0, 0, 0, -1);
  auto load = [&](size_t at) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at));
  };
  __m128i x1 = _mm_xor_si128(load(0), _mm_cvtsi32_si128(static_cast<int>(crc)));
  __m128i x2 = load(16), x3 = load(32), x4 = load(48);
  size_t at = 64;
  for (; length - at >= 64; at += 64) {
    x1 = FoldLane(x1, foldBy4, load(at));
    x2 = FoldLane(x2, foldBy4, load(at + 16));
    x3 = FoldLane(x3, foldBy4, load(at + 32));
    x4 = FoldLane(x4, foldBy4, load(at + 48));
  }
  x1 = FoldLane(x1, foldBy1, x2);
  x1 = FoldLane(x1, foldBy1, x3);
  x1 = FoldLane(x1, foldBy1, x4);
  for (; length - at >= 16; at += 16) x1 = FoldLane(x1, foldBy1, load(at));
  // 128 bits to 64, then to 32 with x^64 mod P, then the Barrett reduction.
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, foldBy1, 0x10), _mm_srli_si128(x1, 8));
  x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, low32), reduce64, 0x00),
                     _mm_srli_si128(x1, 4));
  __m128i t = _mm_clmulepi64_si128(_mm_and_si128(x1, low32), barrett, 0x10);
  t = _mm_clmulepi64_si128(_mm_and_si128(t, low32), barrett, 0x00);
  return static_cast<uint32_t>(_mm_extract_epi32(_mm_xor_si128(x1, t), 1));
}

}  // namespace

uint32_t UpdateCRC32(uint32_t crc, const void* data, uint32_t length) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (length < 64 || !ProcessorHasCarrylessMultiply()) return ZLibCRC32(crc, bytes, length);
  const size_t folded = length / 16 * 16;
  return ZLibCRC32(FoldedCRC32(crc, bytes, folded), bytes + folded, length - folded);
}

TOrvCompressionAlgorithm CompressionAlgorithmFromName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (size_t i = 0; i < OrvCompressionAlgorithmNames.size(); ++i) {
    if (upper == OrvCompressionAlgorithmNames[i]) return static_cast<TOrvCompressionAlgorithm>(i);
  }
  return acaNone;
}

std::string GetLastCompressionError() { return {}; }

void TOrvBLOBDescriptor::Store(void* dest) const {
  auto* d = static_cast<uint8_t*>(dest);
  StoreValue(d, BlockSize);
  StoreValue(d + 4, NumBlocks);
  StoreValue(d + 12, UncompressedSize);
  StoreValue(d + 20, StartPosition);
  StoreValue(d + 28, static_cast<uint8_t>(CompressionAlgorithm));
  StoreValue(d + 29, CompressionMode);
  StoreValue(d + 30, Reserved);
}

TOrvBLOBDescriptor TOrvBLOBDescriptor::Load(const void* source) {
  const auto* s = static_cast<const uint8_t*>(source);
  TOrvBLOBDescriptor d;
  d.BlockSize = LoadValue<int32_t>(s);
  d.NumBlocks = LoadValue<int64_t>(s + 4);
  d.UncompressedSize = LoadValue<int64_t>(s + 12);
  d.StartPosition = LoadValue<int64_t>(s + 20);
  d.CompressionAlgorithm = static_cast<TOrvCompressionAlgorithm>(LoadValue<uint8_t>(s + 28));
  d.CompressionMode = LoadValue<uint8_t>(s + 29);
  d.Reserved = LoadValue<uint16_t>(s + 30);
  return d;
}

void TOrvCompressedStreamBlockHeader::Store(void* dest) const {
  auto* d = static_cast<uint8_t*>(dest);
  StoreValue(d, CompressedSize);
  StoreValue(d + 4, UncompressedSize);
  StoreValue(d + 8, Crc32);
  StoreValue(d + 12, OffsetToNextHeader);
}

TOrvCompressedStreamBlockHeader TOrvCompressedStreamBlockHeader::Load(const void* source) {
  const auto* s = static_cast<const uint8_t*>(source);
  TOrvCompressedStreamBlockHeader h;
  h.CompressedSize = LoadValue<int32_t>(s);
  h.UncompressedSize = LoadValue<int32_t>(s + 4);
  h.Crc32 = LoadValue<uint32_t>(s + 8);
  h.OffsetToNextHeader = LoadValue<int64_t>(s + 12);
  return h;
}

}  // namespace orv
