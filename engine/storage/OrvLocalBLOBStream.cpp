/*
 * Guards a compressed BLOB stream by open mode: a stream opened with bomRead refuses Write and
 * SetSize before the data is touched, while Read and Seek pass through in any mode.
 */
#include "engine/storage/OrvLocalBLOBStream.h"

#include "engine/foundations/OrvExcept.h"

namespace orv {

TOrvLocalBLOBStream::TOrvLocalBLOBStream(std::unique_ptr<TStream> temporaryStream,
                                         std::unique_ptr<TOrvCompressedBLOBStream> blobStream,
                                         TOrvCursor* cursor, TOrvBLOBOpenMode openMode,
                                         int32_t fieldNo)
    : FOpenMode(openMode),
      FCarrier(std::move(temporaryStream)),
      FTemporaryStream(std::move(blobStream)),
      FFieldNo(fieldNo),
      FCursor(cursor) {}

TOrvLocalBLOBStream::~TOrvLocalBLOBStream() {
  // Members are destroyed in reverse order of declaration, which would free the compressed stream
  // first. The explicit resets put the carrier first, so the compressed stream's destructor must
  // not use the carrier.
  FCarrier.reset();
  FTemporaryStream.reset();
}

void TOrvLocalBLOBStream::SetSize(int64_t newSize) {
  if (FOpenMode == bomRead) throw EOrvException(10116, "Cannot write to read only stream");
  FTemporaryStream->SetSize(newSize);
}

int32_t TOrvLocalBLOBStream::Read(void* buffer, int32_t count) {
  return FTemporaryStream->Read(buffer, count);
}

int32_t TOrvLocalBLOBStream::Write(const void* buffer, int32_t count) {
  if (FOpenMode == bomRead) throw EOrvException(10115, "Cannot write to read only stream");
  return FTemporaryStream->Write(buffer, count);
}

int64_t TOrvLocalBLOBStream::Seek(int64_t offset, TSeekOrigin origin) {
  return FTemporaryStream->Seek(offset, origin);
}

}  // namespace orv
