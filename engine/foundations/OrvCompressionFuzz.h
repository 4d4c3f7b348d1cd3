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
// size, start position) and choose repair mode; the rest is the carrier. The value is opened,
// read from several positions, and, when that all went well, cut, appended to and opened again,
// and must then hold exactly what was read plus what was appended.
bool FuzzCompressedBLOBStream(const uint8_t* data, size_t size, std::string& failure);

// The size of the control prefix of FuzzCompressedBLOBStream's input.
constexpr size_t FuzzBLOBControlSize = 12;

}  // namespace orv
