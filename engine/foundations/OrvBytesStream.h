// TOrvBytesStream: a stream over a growable, contiguous byte container (std::string,
// std::vector<uint8_t>). Storage is the container itself, which the stream then owns, or a
// reference to one, which the stream then reads and writes in place.
//
// Reading stops at the container's end; writing past the end grows it (a gap left by a position
// beyond the end is filled with zero bytes); a position never goes below 0.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/os/Stream.h"

namespace orv {

template <typename Storage>
class TOrvBytesStream : public TStream {
public:
  explicit TOrvBytesStream(Storage bytes = Storage()) : Bytes(std::forward<Storage>(bytes)) {}

  void SetSize(int64_t newSize) override { Bytes.resize(static_cast<size_t>(newSize)); }
  int32_t Read(void* buffer, int32_t count) override {
    const int64_t n =
        std::clamp<int64_t>(static_cast<int64_t>(Bytes.size()) - FPosition, 0, count);
    if (n > 0) std::memcpy(buffer, Bytes.data() + FPosition, static_cast<size_t>(n));
    FPosition += n;
    return static_cast<int32_t>(n);
  }
  int32_t Write(const void* buffer, int32_t count) override {
    if (count <= 0) return 0;
    if (FPosition + count > static_cast<int64_t>(Bytes.size()))
      Bytes.resize(static_cast<size_t>(FPosition + count));
    std::memcpy(Bytes.data() + FPosition, buffer, static_cast<size_t>(count));
    FPosition += count;
    return count;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const int64_t base = origin == TSeekOrigin::soBeginning ? 0
                         : origin == TSeekOrigin::soCurrent ? FPosition
                                                            : static_cast<int64_t>(Bytes.size());
    FPosition = std::max<int64_t>(0, base + offset);
    return FPosition;
  }

  // The bytes of the stream.
  Storage Bytes;

private:
  int64_t FPosition = 0;
};

}  // namespace orv
