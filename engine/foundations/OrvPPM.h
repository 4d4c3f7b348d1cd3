// The PPM compressor: PPMd variant G (prediction by partial matching over a context tree of bounded
// order, with binary contexts, secondary escape estimation and a carry-less range coder). It codes
// one whole buffer per call with a fresh model, so nothing survives from one call to the next.
//
// Compressed form: a 4-byte header word (little-endian) followed by the range coder's bytes.
//   bits 0-3   model order - 1
//   bits 4-11  model memory in MB - 1
//   bits 12-31 6, the variant letter G counted from A
// The decoder takes order and memory from the header, so a stream decodes whatever level wrote it;
// a header word that no level writes is refused.
//
// Every call runs under one process-wide critical section (PPMCriticalSection): the model memory
// (up to 100 MB) is taken from the engine memory manager when a call starts and released when it
// ends, and concurrent callers run one after the other. No function here raises; every failure,
// running out of memory included, comes back as false.
#pragma once

#include <cstdint>
#include <mutex>
#include <vector>

namespace orv {

// Model parameters of a level (the compression mode byte).
struct TOrvPPMLevel {
  int ModelOrder;  // longest context, in bytes
  int MemoryMB;    // model memory, in units of 1048576 bytes
};

// The level actually used: below 1 counts as 1, above 9 as 9.
int PPMClampLevel(int level);

// Order and memory of a level (clamped first):
//   1: 2/2  2: 3/3  3: 4/7  4: 5/16  5: 7/22  6: 8/25  7: 10/40  8: 13/100  9: 16/100
TOrvPPMLevel PPMLevelParams(int level);

// The header word written for a level (clamped first); level 5 gives 0x6156.
uint32_t PPMHeaderWord(int level);

// The size of the first output buffer for inSize input bytes: inSize + inSize / 20 + 50. Data that
// does not compress (JPEG, ZIP, PDF) can need more; PPMCompressBuffer then grows its output.
int64_t PPMFirstOutputSize(int32_t inSize);

// The most bytes that inSize bytes of compressed form (header included) can decode to, whatever
// they hold: 2837 for every byte after the header. A stored size above it names damaged data, so a
// reader can refuse it before taking a buffer of that size.
int64_t PPMMaxDecompressedSize(int32_t inSize);

// Compresses inSize bytes of inBuf at level (clamped to 1-9). On success outBuf holds exactly the
// compressed bytes, header included. The output starts at PPMFirstOutputSize(inSize) bytes and,
// when the compressed form does not fit there, grows instead of failing; the bytes produced are
// the same either way. An empty input is allowed and gives the header and the coder's end.
// False (outBuf empty) for a negative size, a null inBuf with inSize > 0, a compressed form above
// 2^31 - 1 bytes, or when the model memory cannot be taken.
bool PPMCompressBuffer(const void* inBuf, int32_t inSize, std::vector<uint8_t>& outBuf, int level);

// The same into a caller's buffer of outCapacity bytes. outSize is the number of bytes produced on
// success, 0 on failure. Output that would not fit in outCapacity is a failure: nothing is ever
// written past outBuf + outCapacity.
bool PPMCompressInto(const void* inBuf, int32_t inSize, void* outBuf, int32_t outCapacity,
                     int32_t& outSize, int level);

// Decompresses inSize bytes of inBuf into outBuf. outSize comes in as the size of outBuf, which
// must be the exact size of the uncompressed data (> 0), and goes out as the bytes decoded. True
// when the stream's end is reached with at least one byte decoded; outSize can then be below the
// size given (the caller decides whether a short result is acceptable).
// False (outSize 0) when outSize is not above 0, inBuf is null, the input is shorter than the
// header, the header word is not one that a level writes, the model memory cannot be taken, the data would decode
// to more than outSize bytes, or the decoder needs bytes past the end of the input (truncated or
// damaged data). Whatever the input holds, nothing is read before inBuf or at or past
// inBuf + inSize, nothing is written past outBuf + outSize, and the call ends.
bool PPMDecompressBuffer(const void* inBuf, int32_t inSize, void* outBuf, int32_t& outSize);

// The critical section held for the whole of every call above.
std::recursive_mutex& PPMCriticalSection();

}  // namespace orv
