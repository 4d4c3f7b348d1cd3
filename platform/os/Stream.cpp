/*
 * Builds the size query and the exact transfers on the virtual Seek, Read and Write. CopyFrom
 * works through ReadBuffer and WriteBuffer, so a short transfer on either side ends the copy with
 * an exception.
 */
#include "platform/os/Stream.h"

#include <algorithm>
#include <vector>

#include "platform/os/Exception.h"

namespace orv {

int64_t TStream::GetSize() {
  const int64_t position = Seek(int64_t{0}, TSeekOrigin::soCurrent);
  const int64_t size = Seek(int64_t{0}, TSeekOrigin::soEnd);
  Seek(position, TSeekOrigin::soBeginning);
  return size;
}

void TStream::ReadBuffer(void* buffer, int32_t count) {
  // One Read must deliver everything: a partial count is an error and is not retried.
  if (count != 0 && Read(buffer, count) != count) throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, int32_t count) {
  if (count != 0 && Write(buffer, count) != count) throw EWriteError();
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.GetSize();
  }
  if (count < 0) throw EReadError();
  constexpr int64_t kChunk = 61440;
  // A copy of 100000 bytes goes as 61440 and then 38560.
  std::vector<char> chunk(static_cast<size_t>(std::min(count, kChunk)));
  int64_t left = count;
  while (left > 0) {
    const int32_t n = static_cast<int32_t>(std::min(left, kChunk));
    source.ReadBuffer(chunk.data(), n);
    WriteBuffer(chunk.data(), n);
    left -= n;
  }
  return count;
}

}  // namespace orv
