// A stream that passes every call to another and makes writes fail on request, as a carrier whose
// disk fails: the n-th write from the request on (counting from 1) and, unless only that one is
// to fail, every later one. A failing write is torn: it moves the first tornBytes of its data (no
// more than it was given) and answers that short count. Size changes can be made to fail too,
// raising EOSError.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include "platform/os/Exception.h"
#include "platform/os/Stream.h"

namespace orv::testing {

class TFailingStream : public TStream {
public:
  explicit TFailingStream(TStream& inner) : FInner(inner) {}

  using TStream::Seek;
  using TStream::SetSize;

  void FailWrite(int64_t n, bool onlyThatOne = false, int32_t tornBytes = 0) {
    FFailAt = FWriteCount + n;
    FOnlyOne = onlyThatOne;
    FTornBytes = tornBytes;
  }
  void FailSetSize(bool fail) { FFailSetSize = fail; }
  // Writes asked for so far, failed ones included.
  int64_t GetWriteCount() const { return FWriteCount; }

  void SetSize(int64_t newSize) override {
    if (FFailSetSize) throw EOSError::FromErrno(EIO);
    FInner.SetSize(newSize);
  }
  int32_t Read(void* buffer, int32_t count) override { return FInner.Read(buffer, count); }
  int32_t Write(const void* buffer, int32_t count) override {
    if (count < 1) return FInner.Write(buffer, count);
    const int64_t writeNo = ++FWriteCount;
    const bool fails = FFailAt > 0 && (FOnlyOne ? writeNo == FFailAt : writeNo >= FFailAt);
    if (!fails) return FInner.Write(buffer, count);
    const int32_t torn = std::clamp(FTornBytes, 0, count - 1);
    return torn > 0 ? FInner.Write(buffer, torn) : 0;
  }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override { return FInner.Seek(offset, origin); }
  int64_t GetSize() override { return FInner.GetSize(); }

private:
  TStream& FInner;
  int64_t FWriteCount = 0;
  int64_t FFailAt = 0;  // 0: no write fails
  bool FOnlyOne = false;
  int32_t FTornBytes = 0;
  bool FFailSetSize = false;
};

}  // namespace orv::testing
