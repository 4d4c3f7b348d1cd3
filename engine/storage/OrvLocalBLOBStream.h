// TOrvLocalBLOBStream: the engine-side stream over one BLOB field of the record a cursor stands on.
// A table data makes it over the field's data: a compressed BLOB stream whose carrier is a
// temporary stream; it owns both, and frees the carrier first, then the compressed stream.
// Reading, writing, positioning and size changes pass to the compressed stream; a stream opened
// for reading refuses writes (10115) and size changes (10116), "Cannot write to read only stream".
//
// The storage engine reads the compressed stream (its descriptor, compressed size and carrier) and
// the inherited Modified flag, which the data set's BLOB stream sets when it writes.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundations/OrvCompressedBLOBStream.h"
#include "engine/foundations/OrvStreams.h"
#include "engine/storage/OrvBLOBOpenMode.h"

namespace orv {

class TOrvCursor;

// A stream a data set hands to its caller around a local BLOB stream; the caller owns it. When
// the cursor closes the local stream itself (a post, a cancel, the table's close), it calls
// DetachBLOBStream first: from then on the wrapper holds no stream, and freeing it touches neither
// the stream nor the cursor.
class TOrvBLOBStreamWrapper : public TOrvStream {
public:
  virtual void DetachBLOBStream() = 0;
};

class TOrvLocalBLOBStream : public TOrvStream {
public:
  // temporaryStream must be the carrier of the compressed stream blobStream.
  TOrvLocalBLOBStream(std::unique_ptr<TStream> temporaryStream,
                      std::unique_ptr<TOrvCompressedBLOBStream> blobStream, TOrvCursor* cursor,
                      TOrvBLOBOpenMode openMode, int32_t fieldNo);
  ~TOrvLocalBLOBStream() override;

  using TStream::Seek;
  using TStream::SetSize;
  void SetSize(int64_t newSize) override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return FTemporaryStream->GetSize(); }

  // The compressed stream that holds the data.
  TOrvCompressedBLOBStream& GetTemporaryStream() const { return *FTemporaryStream; }
  TOrvCursor* GetCursor() const { return FCursor; }
  TOrvBLOBOpenMode GetOpenMode() const { return FOpenMode; }
  int32_t GetFieldNo() const { return FFieldNo; }
  // The data set's stream wrapped around this one, nil when none; not owned.
  TOrvBLOBStreamWrapper* GetUserBLOBStream() const { return FUserBLOBStream; }
  void SetUserBLOBStream(TOrvBLOBStreamWrapper* value) { FUserBLOBStream = value; }

private:
  TOrvBLOBOpenMode FOpenMode;
  std::unique_ptr<TStream> FCarrier;  // the compressed stream's carrier
  std::unique_ptr<TOrvCompressedBLOBStream> FTemporaryStream;
  TOrvBLOBStreamWrapper* FUserBLOBStream = nullptr;
  int32_t FFieldNo;  // physical number of the field in its table
  TOrvCursor* FCursor;
};

}  // namespace orv
