#include "engine/foundations/OrvCompressionFuzz.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/foundations/OrvCompressedBLOBStream.h"
#include "engine/foundations/OrvCompression.h"
#include "engine/foundations/OrvStreams.h"
#include "platform/os/Exception.h"

namespace orv {

namespace {

bool Fail(std::string& failure, std::string text) {
  failure = std::move(text);
  return false;
}

uint32_t Little(const uint8_t* p, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

}  // namespace

bool FuzzDecompressBuffer(const uint8_t* data, size_t size, std::string& failure) {
  if (size < 4) return true;
  const uint8_t selector = data[0];
  const uint32_t parameter = Little(data + 1, 3);
  const uint8_t* payload = data + 4;
  const auto payloadSize = static_cast<int32_t>(std::min<size_t>(size - 4, INT32_MAX));
  static constexpr TOrvCompressionAlgorithm kAlgorithms[] = {acaZLIB, acaBZIP, acaPPM};
  const bool roundTrip = (selector >> 2) & 1;
  const auto algorithm = selector % 4 < 3 ? kAlgorithms[selector % 4]
                                          : static_cast<TOrvCompressionAlgorithm>(selector >> 3);
  const bool known = algorithm >= acaZLIB && algorithm <= acaPPM;

  if (roundTrip) {
    // Every mode the algorithm takes: zlib 0-9, bzip2 1-9, PPM 1-9.
    const auto mode = static_cast<uint8_t>(algorithm == acaZLIB ? parameter % 10
                                                                : 1 + parameter % 9);
    TOrvCompressionBuffer packed;
    int32_t packedSize = 0;
    const bool compressed =
        CompressBuffer(algorithm, mode, payload, payloadSize, packed, packedSize);
    if (!known || payloadSize == 0) {
      return compressed ? Fail(failure, "compression of nothing, or by no algorithm, succeeded")
                        : true;
    }
    if (!compressed || packed == nullptr || packedSize <= 0) {
      return Fail(failure, "compression of valid input failed");
    }
    TOrvCompressionBuffer back;
    int32_t backSize = payloadSize;
    if (!DecompressBuffer(algorithm, packed.get(), packedSize, back, backSize)) {
      return Fail(failure, "decompression of fresh output failed");
    }
    if (backSize != payloadSize || std::memcmp(back.get(), payload, size_t(backSize)) != 0) {
      return Fail(failure, "round trip gave other data");
    }
    return true;
  }

  // Only zlib may be asked without a size: its output per input byte is bounded (about 1000),
  // while bzip2's is not, and PPM needs one.
  int32_t expected = static_cast<int32_t>(parameter & 0xFFFFF);
  if (algorithm != acaZLIB && expected == 0) expected = 1;
  TOrvCompressionBuffer out;
  int32_t outSize = expected;
  const bool ok = DecompressBuffer(algorithm, payload, payloadSize, out, outSize);
  if (!ok) {
    const bool refused = !known || payloadSize == 0;
    if (out != nullptr) return Fail(failure, "failure left a buffer");
    if (outSize != (refused ? expected : 0)) return Fail(failure, "failure left a size");
    return true;
  }
  if (!known) return Fail(failure, "unknown algorithm decompressed");
  if (out == nullptr || outSize <= 0) return Fail(failure, "success without data");
  if (expected > 0 && outSize > expected) return Fail(failure, "output passed the expected size");
  // Touch every byte, so that a buffer shorter than its size shows up.
  unsigned sum = 0;
  for (int32_t i = 0; i < outSize; ++i) sum += out[i];
  volatile unsigned sink = sum;
  (void)sink;
  return true;
}

bool FuzzCompressedBLOBStream(const uint8_t* data, size_t size, std::string& failure) {
  if (size < FuzzBLOBControlSize) return true;
  const uint8_t* control = data;
  TOrvBLOBDescriptor descriptor;
  descriptor.CompressionAlgorithm = static_cast<TOrvCompressionAlgorithm>(control[0] % 5);
  descriptor.CompressionMode = control[1] % 10;
  // Small block sizes, 0 and negative ones included, so that values of many blocks fit the input.
  descriptor.BlockSize = static_cast<int16_t>(Little(control + 2, 2)) % 5000;
  descriptor.NumBlocks = static_cast<int8_t>(control[4]);
  descriptor.UncompressedSize = static_cast<int32_t>(Little(control + 5, 4));
  descriptor.StartPosition = control[9] % 32;
  const bool repair = control[10] & 1;
  const int32_t chunk = 1 + (control[11] % 8) * 173;

  TOrvMemoryStream carrier;
  if (size > FuzzBLOBControlSize) {
    carrier.Write(data + FuzzBLOBControlSize, static_cast<int32_t>(size - FuzzBLOBControlSize));
  }

  std::unique_ptr<TOrvCompressedBLOBStream> stream;
  try {
    stream = std::make_unique<TOrvCompressedBLOBStream>(carrier, descriptor, false, repair);
  } catch (const Exception&) {
    return true;
  }
  const int64_t valueSize = stream->GetSize();
  const TOrvBLOBDescriptor opened = stream->GetBLOBDescriptor();
  if (valueSize < 0 || opened.UncompressedSize < 0) return Fail(failure, "negative size");
  if (opened.CompressionAlgorithm != acaNone &&
      valueSize > opened.NumBlocks * int64_t{opened.BlockSize}) {
    return Fail(failure, "value larger than its blocks");
  }
  if (valueSize > int64_t{carrier.GetSize()} * 1100 + 100000) {
    return Fail(failure, "value far larger than its carrier could hold");
  }

  // Read the whole value in chunks; a damaged block raises, which ends the run.
  std::vector<uint8_t> content;
  try {
    std::vector<uint8_t> piece(static_cast<size_t>(chunk));
    stream->SetPosition(0);
    for (;;) {
      const int32_t n = stream->Read(piece.data(), chunk);
      if (n < 0 || n > chunk) return Fail(failure, "read returned an impossible count");
      if (n == 0) break;
      content.insert(content.end(), piece.begin(), piece.begin() + n);
      if (static_cast<int64_t>(content.size()) > valueSize) {
        return Fail(failure, "read more than the value holds");
      }
    }
    if (static_cast<int64_t>(content.size()) != valueSize) {
      return Fail(failure, "read stopped short of the end");
    }
    // Past the end nothing comes.
    stream->Seek(int64_t{5}, TSeekOrigin::soEnd);
    if (stream->Read(piece.data(), chunk) != 0) return Fail(failure, "read past the end");
  } catch (const Exception&) {
    return true;
  }

  // A value that reads back whole can be cut and appended to, and then reads back as expected.
  const int64_t cut = valueSize / 2;
  // At most four new blocks: every block costs a model set-up (up to 100 MB for PPM), and tiny
  // block sizes would otherwise make one input take seconds.
  const int64_t blockSize = std::max<int64_t>(stream->GetBLOBDescriptor().BlockSize, 1);
  std::vector<uint8_t> appendix(static_cast<size_t>(std::clamp<int64_t>(4 * blockSize, 1, 300)));
  for (size_t i = 0; i < appendix.size(); ++i) appendix[i] = static_cast<uint8_t>(i * 7 + cut);
  try {
    stream->SetSize(cut);
    stream->SetPosition(cut);
    if (stream->Write(appendix.data(), static_cast<int32_t>(appendix.size())) !=
        static_cast<int32_t>(appendix.size())) {
      return Fail(failure, "append at the end was refused");
    }
  } catch (const Exception&) {
    // The algorithm may refuse the mode (bzip2 with 0), or the carrier's bytes in front of the
    // value may not hold a block the cut needs to rewrite.
    return true;
  }
  content.resize(static_cast<size_t>(cut));
  content.insert(content.end(), appendix.begin(), appendix.end());
  try {
    TOrvCompressedBLOBStream again(carrier, stream->GetBLOBDescriptor(), false, false);
    std::vector<uint8_t> back(content.size());
    if (again.GetSize() != static_cast<int64_t>(content.size()) ||
        again.Read(back.data(), static_cast<int32_t>(back.size())) !=
            static_cast<int32_t>(back.size()) ||
        back != content) {
      return Fail(failure, "value written back reads differently");
    }
  } catch (const Exception& e) {
    return Fail(failure, "value written back cannot be read: " + e.Message);
  }
  return true;
}

}  // namespace orv
