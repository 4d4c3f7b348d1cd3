// TOrvTempBLOBStore: the BLOB values of one TEMP table, a sequence of entries appended at the end
// of one stream and never rewritten. An entry is a 20-byte descriptor (block count Integer,
// uncompressed size Int64, compressed size Int64, little-endian, no padding) followed by the
// compressed size bytes of a compressed BLOB value's carrier (block headers and blocks from
// carrier position 0). A record's BLOB field holds the position of its entry; an entry replaced by
// a newer one stays, unreferenced, until the store goes.
//
// The stream is a temporary stream, which moves into an unnamed temporary file above 1 MB, or,
// with temporary files disabled, a memory stream with 1 MB allocated ahead.
//
// Every operation takes the error codes of its caller for the failures of its steps.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/storage/OrvTableData.h"

namespace orv {

class TOrvStream;
class TStream;

// The stored form of an entry's descriptor.
constexpr int32_t TempBLOBEntryHeaderSize = 20;
void StoreTempBLOBEntryHeader(const TOrvPartialTemporaryBLOBDescriptor& descriptor, void* dest);
TOrvPartialTemporaryBLOBDescriptor LoadTempBLOBEntryHeader(const void* source);

class TOrvTempBLOBStore {
public:
  explicit TOrvTempBLOBStore(bool disableTempFiles);
  ~TOrvTempBLOBStore();
  TOrvTempBLOBStore(const TOrvTempBLOBStore&) = delete;
  TOrvTempBLOBStore& operator=(const TOrvTempBLOBStore&) = delete;

  // Appends an entry of descriptor and the whole of carrier (descriptor.CompressedSize bytes);
  // answers its position. seekCode when the end cannot be reached, writeCode for a short write of
  // the descriptor (with "Cannot write to stream. ..."); the copy of the carrier raises its own
  // codes (10146, 10147).
  int64_t Append(const TOrvPartialTemporaryBLOBDescriptor& descriptor, TOrvStream& carrier,
                 int32_t seekCode, int32_t writeCode);
  // The same with descriptor.CompressedSize bytes of data; writeCode for either short write.
  int64_t Append(const TOrvPartialTemporaryBLOBDescriptor& descriptor, const void* data,
                 int32_t seekCode, int32_t writeCode);
  // Reads the descriptor of the entry at position and leaves the store at the entry's data.
  // seekCode with "Cannot set stream position to %d. Position = %d, Size = %d" when the position
  // cannot be reached, readCode with "Cannot read from stream. ..." for a short descriptor, and
  // 20381 "Invalid BLOB entry. Position = %d, CompressedSize = %d" for a descriptor whose counts
  // are negative or whose data would run past the end of the store, checked before anything is
  // taken for it.
  TOrvPartialTemporaryBLOBDescriptor ReadEntry(int64_t position, int32_t seekCode,
                                               int32_t readCode);

  TOrvStream& GetStream() const { return *FStream; }

private:
  int64_t AppendHeader(const TOrvPartialTemporaryBLOBDescriptor& descriptor, int32_t seekCode,
                       int32_t writeCode);

  std::unique_ptr<TOrvStream> FStream;
};

}  // namespace orv
