// Entry points that feed arbitrary bytes to the decoders of stored compressed data, for a fuzzer
// and for the seeded mutation run of the test suite. Each takes any data of any size and returns
// normally: the engine's own errors (Exception and its kinds) are the expected answer to damaged
// input. A broken contract (wrong data accepted, a size bound passed, a round trip that differs)
// comes back as false with a description; sanitizers catch the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv {

// The first byte chooses the algorithm (ZLIB, BZIP, PPM, or an out-of-range value) and whether
// the rest is decompressed as it stands or compressed and decompressed again (a round trip that
// must give it back); the next three bytes give the expected size (0 = unknown, only for ZLIB,
// whose output per input byte is bounded) or the mode.
bool FuzzDecompressBuffer(const uint8_t* data, size_t size, std::string& failure);

// The first 12 bytes make a BLOB descriptor (algorithm, mode, a small block size, block count,
// size, start position) and choose the run; the rest is the carrier's bytes. The value is opened,
// read from several positions and, when that all went well, cut, appended to and opened again,
// and must then hold exactly what was read plus what was appended. Spare bits of the prefix
// choose:
//   byte 9, bits 5-7:  a case at the ends of the 64-bit range: a damaged size, start position or
//                      block count, or a seek, write or size change near the largest position;
//   byte 10, bit 1:    a carrier in a temporary file instead of memory;
//   byte 10, bits 2-4: the n-th carrier write of the cut and append failing, with every later one;
//   byte 10, bits 5-7: a stream block size set after opening (which must change only copies).
// After a change that failed, the stream must be broken for good or describe exactly what its
// carrier holds.
bool FuzzCompressedBLOBStream(const uint8_t* data, size_t size, std::string& failure);

// The size of the control prefix of FuzzCompressedBLOBStream's input.
constexpr size_t FuzzBLOBControlSize = 12;

}  // namespace orv
