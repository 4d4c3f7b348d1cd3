#include "fuzz/CompressionFuzz.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "engine/foundations/OrvCompressedBLOBStream.h"
#include "engine/foundations/OrvCompression.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvStreams.h"
#include "platform/os/Exception.h"
#include "testing/FailingStream.h"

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

namespace {

// The block sizes a run may set after opening (index 0: none).
constexpr int32_t kLaterBlockSizes[8] = {0, 0, -1, 1, 7, 250000, 1572864, INT32_MAX};

// Reads the whole value from 0 in chunks.
std::vector<uint8_t> ReadWhole(TOrvCompressedBLOBStream& stream, int32_t chunk) {
  std::vector<uint8_t> content;
  std::vector<uint8_t> piece(static_cast<size_t>(chunk));
  stream.SetPosition(0);
  for (int32_t n; (n = stream.Read(piece.data(), chunk)) > 0;) {
    content.insert(content.end(), piece.begin(), piece.begin() + n);
  }
  return content;
}

// After a change that raised: a broken stream keeps raising 20314; any other stream describes
// exactly what the carrier holds, so a fresh stream over the carrier reads the same value.
bool CheckAfterFailure(TOrvCompressedBLOBStream& stream, TStream& carrier, std::string& failure) {
  if (stream.GetBroken()) {
    try {
      stream.GetSize();
    } catch (const EOrvException& e) {
      return e.NativeError == 20314 ? true : Fail(failure, "broken stream raised another error");
    }
    return Fail(failure, "broken stream answered");
  }
  try {
    const std::vector<uint8_t> held = ReadWhole(stream, 4096);
    if (static_cast<int64_t>(held.size()) != stream.GetSize()) {
      return Fail(failure, "value after a failure reads short");
    }
    TOrvCompressedBLOBStream again(carrier, stream.GetBLOBDescriptor(), false, false);
    if (ReadWhole(again, 4096) != held) {
      return Fail(failure, "carrier holds another value than the stream describes after a failure");
    }
  } catch (const Exception& e) {
    return Fail(failure, "value unreadable after a failure: " + e.Message);
  }
  return true;
}

// Runs a change of the value; true when it raised (and the stream passed CheckAfterFailure).
bool Raises(const std::function<void()>& change, TOrvCompressedBLOBStream& stream, TStream& carrier,
            bool& passed, std::string& failure) {
  try {
    change();
    return false;
  } catch (const Exception&) {
    passed = CheckAfterFailure(stream, carrier, failure);
    return true;
  }
}

}  // namespace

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
  const int extreme = control[9] >> 5;
  const bool repair = control[10] & 1;
  const bool inFile = (control[10] >> 1) & 1;
  const int failingWrite = (control[10] >> 2) & 7;
  const int32_t laterBlockSize = kLaterBlockSizes[control[10] >> 5];
  const int32_t chunk = 1 + (control[11] % 8) * 173;
  const int64_t small = control[5];
  if (extreme == 1) descriptor.UncompressedSize = INT64_MAX - small;
  if (extreme == 2) descriptor.StartPosition = INT64_MAX - small;
  if (extreme == 3) descriptor.NumBlocks = INT64_MAX - small;

  // A temporary stream without memory holds its bytes in a file from its first write on.
  std::unique_ptr<TOrvStream> inner;
  if (inFile) {
    auto temporary = std::make_unique<TOrvTemporaryStream>();
    temporary->SetMemoryLimit(0);
    inner = std::move(temporary);
  } else {
    inner = std::make_unique<TOrvMemoryStream>();
  }
  if (size > FuzzBLOBControlSize) {
    inner->Write(data + FuzzBLOBControlSize, static_cast<int32_t>(size - FuzzBLOBControlSize));
  }
  TStream& carrier = *inner;
  orv::testing::TFailingStream failing(carrier);

  std::unique_ptr<TOrvCompressedBLOBStream> stream;
  try {
    stream = std::make_unique<TOrvCompressedBLOBStream>(failing, descriptor, false, repair);
  } catch (const Exception&) {
    return true;
  }
  if (control[10] >> 5) stream->SetBlockSize(laterBlockSize);
  const int64_t valueSize = stream->GetSize();
  const TOrvBLOBDescriptor opened = stream->GetBLOBDescriptor();
  if (valueSize < 0 || opened.UncompressedSize < 0) return Fail(failure, "negative size");
  if (opened.CompressionAlgorithm != acaNone &&
      valueSize > opened.NumBlocks * int64_t{opened.BlockSize}) {
    return Fail(failure, "value larger than its blocks");
  }
  if (valueSize > carrier.GetSize() * 1100 + 100000) {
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

  // A copy goes in chunks of the stream block size, whatever it is, and gives the value.
  if (laterBlockSize > 0) {
    TOrvMemoryStream copy;
    try {
      stream->SaveToStream(copy);
    } catch (const Exception& e) {
      return Fail(failure, "copy of a readable value failed: " + e.Message);
    }
    if (copy.GetSize() != valueSize ||
        (valueSize > 0 && std::memcmp(copy.GetBuffer(), content.data(), content.size()) != 0)) {
      return Fail(failure, "copy differs from the value");
    }
  }

  // The ends of the 64-bit range: reading there gives nothing; growing there is refused, or
  // grows the value until the carrier gives out after a few blocks.
  if (extreme >= 4) {
    failing.FailWrite(failingWrite > 0 ? failingWrite : 8);
    const int64_t far = INT64_MAX - small;
    bool passed = true;
    bool readBytes = false;
    uint8_t piece[8] = {};
    const std::function<void()> changes[] = {
        [&] {
          stream->SetPosition(far);
          readBytes = stream->GetPosition() == far && stream->Read(piece, 8) != 0;
          if (!readBytes) stream->Write(piece, 8);
        },
        [&] { stream->SetSize(far); },
        [&] {
          stream->SetPosition(1);
          stream->Seek(INT64_MAX, TSeekOrigin::soCurrent);
        },
        [&] { stream->Seek(INT64_MAX - small, TSeekOrigin::soEnd); },
    };
    if (Raises(changes[extreme - 4], *stream, carrier, passed, failure)) return passed;
    return readBytes ? Fail(failure, "read at the end of the range gave bytes") : true;
  }

  // A value that reads back whole can be cut and appended to, and then reads back as expected.
  const int64_t cut = valueSize / 2;
  // At most four new blocks: every block costs a model set-up (up to 100 MB for PPM), and tiny
  // block sizes would otherwise make one input take seconds.
  const int64_t blockSize = std::max<int64_t>(stream->GetBLOBDescriptor().BlockSize, 1);
  std::vector<uint8_t> appendix(static_cast<size_t>(std::clamp<int64_t>(4 * blockSize, 1, 300)));
  for (size_t i = 0; i < appendix.size(); ++i) appendix[i] = static_cast<uint8_t>(i * 7 + cut);
  if (failingWrite > 0) failing.FailWrite(failingWrite);
  bool passed = true;
  int32_t appended = 0;
  const bool raised = Raises(
      [&] {
        stream->SetSize(cut);
        stream->SetPosition(cut);
        appended = stream->Write(appendix.data(), static_cast<int32_t>(appendix.size()));
      },
      *stream, carrier, passed, failure);
  // The algorithm may refuse the mode (bzip2 with 0), the carrier's bytes in front of the value
  // may not hold a block the cut needs to rewrite, or the carrier failed on purpose.
  if (raised) return passed;
  if (appended != static_cast<int32_t>(appendix.size())) {
    // An uncompressed value reports a failed carrier write as a short count.
    if (failingWrite > 0) return CheckAfterFailure(*stream, carrier, failure);
    return Fail(failure, "append at the end was refused");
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
