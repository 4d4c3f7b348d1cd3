// A TStream over a byte vector, for tests of code that reads and writes streams.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/os/Stream.h"

namespace orv::testing {

class TBytesStream : public TStream {
 public:
  TBytesStream() = default;
  explicit TBytesStream(std::vector<uint8_t> bytes) : Bytes(std::move(bytes)) {}

  void SetSize(int64_t newSize) override { Bytes.resize(static_cast<size_t>(newSize)); }
  int32_t Read(void* buffer, int32_t count) override {
    const int64_t n = std::clamp<int64_t>(static_cast<int64_t>(Bytes.size()) - position_, 0, count);
    if (n > 0) std::memcpy(buffer, Bytes.data() + position_, static_cast<size_t>(n));
    position_ += n;
    return static_cast<int32_t>(n);
  }
  int32_t Write(const void* buffer, int32_t count) override {
    if (count <= 0) return 0;
    if (position_ + count > static_cast<int64_t>(Bytes.size()))
      Bytes.resize(static_cast<size_t>(position_ + count));
    std::memcpy(Bytes.data() + position_, buffer, static_cast<size_t>(count));
    position_ += count;
    return count;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    const int64_t base = origin == TSeekOrigin::soBeginning ? 0
                         : origin == TSeekOrigin::soCurrent ? position_
                                                            : static_cast<int64_t>(Bytes.size());
    position_ = std::max<int64_t>(0, base + offset);
    return position_;
  }

  std::vector<uint8_t> Bytes;

 private:
  int64_t position_ = 0;
};

}  // namespace orv::testing
