// The platform's abstract byte stream. Descendants implement the six virtual operations (size in
// 32 and 64 bits, Read, Write, Seek in 32 and 64 bits); position, size and the exact-transfer calls
// are built on them.
#pragma once

#include <cstdint>

namespace orv {

enum class TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };

class TStream {
public:
  virtual ~TStream() = default;

  virtual void SetSize(int32_t newSize) { SetSize(static_cast<int64_t>(newSize)); }
  virtual void SetSize(int64_t newSize) = 0;
  // Moves up to count bytes; returns how many moved (0 at the end or on failure).
  virtual int32_t Read(void* buffer, int32_t count) = 0;
  virtual int32_t Write(const void* buffer, int32_t count) = 0;
  virtual int32_t Seek(int32_t offset, TSeekOrigin origin) {
    return static_cast<int32_t>(Seek(static_cast<int64_t>(offset), origin));
  }
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;

  int64_t GetPosition() { return Seek(int64_t{0}, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
  // The size, found by seeking to the end and back.
  virtual int64_t GetSize();

  // Exact transfers: raise EReadError / EWriteError when fewer than count bytes moved.
  void ReadBuffer(void* buffer, int32_t count);
  void WriteBuffer(const void* buffer, int32_t count);
  // Copies count bytes from the source's position (the whole source from its start when count is
  // 0); returns the bytes copied. A short read raises EReadError.
  int64_t CopyFrom(TStream& source, int64_t count);
};

}  // namespace orv
