/*
 * Appends BLOB values to the end of a single stream and reads their descriptors back by position.
 * Both Append forms rely on AppendHeader to seek to the end and write the descriptor, then write
 * the data straight behind it, so nothing may move the stream between the two steps. ReadEntry
 * works through the same stream position and leaves it where the data begins, which is where a
 * caller goes on reading.
 */
#include "engine/storage/OrvTempBLOBStore.h"

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvStreams.h"

namespace orv {

namespace {

// A temporary stream keeps this much in memory; a memory store allocates it ahead.
constexpr int32_t kStoreMemorySize = 1048576;

}  // namespace

void StoreTempBLOBEntryHeader(const TOrvPartialTemporaryBLOBDescriptor& descriptor, void* dest) {
  // Storing field by field at offsets 0, 4 and 12 keeps the struct's own alignment padding out of
  // the stored form.
  auto* d = static_cast<uint8_t*>(dest);
  StoreValue(d, descriptor.NumBlocks);
  StoreValue(d + 4, descriptor.UncompressedSize);
  StoreValue(d + 12, descriptor.CompressedSize);
}

TOrvPartialTemporaryBLOBDescriptor LoadTempBLOBEntryHeader(const void* source) {
  const auto* s = static_cast<const uint8_t*>(source);
  return {LoadValue<int32_t>(s), LoadValue<int64_t>(s + 4), LoadValue<int64_t>(s + 12)};
}

TOrvTempBLOBStore::TOrvTempBLOBStore(bool disableTempFiles) {
  if (disableTempFiles) {
    FStream = std::make_unique<TOrvMemoryStream>(nullptr, kStoreMemorySize);
  } else {
    FStream = std::make_unique<TOrvTemporaryStream>(false);
  }
}

TOrvTempBLOBStore::~TOrvTempBLOBStore() = default;

int64_t TOrvTempBLOBStore::AppendHeader(const TOrvPartialTemporaryBLOBDescriptor& descriptor,
                                        int32_t seekCode, int32_t writeCode) {
  SeekStreamExact(*FStream, seekCode, FStream->GetSize());
  // Taken after the seek and before the write, so it names the descriptor's first byte, 0 in an
  // empty store.
  const int64_t position = FStream->GetPosition();
  uint8_t header[TempBLOBEntryHeaderSize];
  StoreTempBLOBEntryHeader(descriptor, header);
  WriteStreamExact(header, TempBLOBEntryHeaderSize, *FStream, writeCode);
  return position;
}

int64_t TOrvTempBLOBStore::Append(const TOrvPartialTemporaryBLOBDescriptor& descriptor,
                                  TOrvStream& carrier, int32_t seekCode, int32_t writeCode) {
  const int64_t position = AppendHeader(descriptor, seekCode, writeCode);
  // The carrier decides how much is copied, so CompressedSize must already equal its size for the
  // entry to be read back whole.
  carrier.SaveToStream(*FStream);
  return position;
}

int64_t TOrvTempBLOBStore::Append(const TOrvPartialTemporaryBLOBDescriptor& descriptor,
                                  const void* data, int32_t seekCode, int32_t writeCode) {
  const int64_t position = AppendHeader(descriptor, seekCode, writeCode);
  WriteStreamExact(data, static_cast<int32_t>(descriptor.CompressedSize), *FStream, writeCode);
  return position;
}

TOrvPartialTemporaryBLOBDescriptor TOrvTempBLOBStore::ReadEntry(int64_t position,
                                                                int32_t seekCode,
                                                                int32_t readCode) {
  SeekStreamExact(*FStream, seekCode, position);
  uint8_t header[TempBLOBEntryHeaderSize];
  ReadStreamExact(header, TempBLOBEntryHeaderSize, *FStream, readCode);
  const TOrvPartialTemporaryBLOBDescriptor descriptor = LoadTempBLOBEntryHeader(header);
  // With an entry at 0 in a 70-byte store, 50 bytes are left here, so a CompressedSize of 51 is
  // refused. Comparing with the remainder avoids adding position and size, which could overflow
  // for a huge stored size.
  const int64_t available = FStream->GetSize() - FStream->GetPosition();
  if (descriptor.NumBlocks < 0 || descriptor.UncompressedSize < 0 ||
      descriptor.CompressedSize < 0 || descriptor.CompressedSize > available) {
    throw EOrvException(20381, "Invalid BLOB entry. Position = %d, CompressedSize = %d",
                        {position, descriptor.CompressedSize});
  }
  return descriptor;
}

}  // namespace orv
