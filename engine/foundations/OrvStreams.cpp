/*
 * Copies bytes between streams in blocks and supplies the memory, file and spill-over streams
 * those copies run on. The base class copies through the virtual calls for reading, writing and
 * positioning, so one loop serves each kind of stream. In the memory stream, each size change goes
 * through Resize, which owns allocation, zero-filling and release. The spill-over stream forwards
 * to whichever inner stream is active and switches from memory to file once, using the same block
 * copy to do it. File streams turn system errors into short counts, which the copy loops and the
 * exact-move routines turn back into exceptions with a code.
 */
#include "engine/foundations/OrvStreams.h"

#include <algorithm>
#include <cstring>

#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "platform/os/Exception.h"
#include "platform/os/SystemServices.h"

namespace orv {

namespace {

// Both formats take their four values in the same order: position before the call, stream size,
// bytes asked, bytes moved.
constexpr const char* kReadErrorText =
    "Cannot read from stream. Position = %d, Stream size = %d, Block size = %d, Bytes Read = %d";
constexpr const char* kWriteErrorText =
    "Cannot write to stream. Position = %d, Stream size = %d, Block size = %d, Bytes Write = %d";

// A chunk buffer needs no more than the bytes to be copied; an empty copy still gets one byte.
int64_t WorkBufferSize(int32_t blockSize, int64_t bytesToCopy) {
  // With a block size of 102400, a copy of 250 bytes gets a 250-byte buffer and one of 250000 gets
  // 102400. The inner max also turns a negative count into 1.
  return std::min<int64_t>(blockSize, std::max<int64_t>(bytesToCopy, 1));
}

}  // namespace

// --- TOrvStream ----------------------------------------------------------------------------------

void TOrvStream::DoProgress(double percentDone) {
  // Calling an empty std::function would throw, so a stream without an event skips the call.
  if (FOnProgress) FOnProgress(this, percentDone);
}

void TOrvStream::SaveToStream(TStream& stream) {
  if (FBlockSize < 1)
    throw EOrvException(10418, "Stream block size = %d is not allowed", {FBlockSize});
  // Both positions are remembered here and put back only after the loop completes. An exception
  // leaves the streams where the failing chunk left them.
  const int64_t ownPosition = GetPosition();
  const int64_t targetPosition = stream.GetPosition();
  SetPosition(0);
  DoProgress(0);
  // The size is read once and bounds the loop. For 250000 bytes and a block of 102400 the chunks
  // are 102400, 102400 and 45200, with progress 40.96, 81.92 and 100; the call after the loop
  // reports 100 again.
  const int64_t size = GetSize();
  {
    TOrvMemoryBlock buffer(WorkBufferSize(FBlockSize, size), /*zeroed=*/true);
    int64_t copied = 0;
    while (copied < size) {
      const auto chunk = static_cast<int32_t>(std::min<int64_t>(FBlockSize, size - copied));
      const int64_t readPosition = GetPosition();
      const int32_t bytesRead = Read(buffer.Get(), chunk);
      // A chunk never exceeds what remains, so a short count here is a failure and not a normal
      // end of data; it is not retried.
      if (bytesRead != chunk)
        throw EOrvException(10146, kReadErrorText, {readPosition, size, chunk, bytesRead});
      const int64_t writePosition = stream.GetPosition();
      const int32_t bytesWritten = stream.Write(buffer.Get(), chunk);
      if (bytesWritten != chunk)
        throw EOrvException(10147, kWriteErrorText,
                            {writePosition, stream.GetSize(), chunk, bytesWritten});
      copied += chunk;
      DoProgress(static_cast<double>(copied) / static_cast<double>(size) * 100);
    }
  }
  SetPosition(ownPosition);
  stream.SetPosition(targetPosition);
  DoProgress(100);
}

void TOrvStream::LoadFromStream(TStream& stream) {
  // The source is copied from its start, wherever it currently stands.
  LoadFromStreamWithPosition(stream, 0, stream.GetSize());
}

void TOrvStream::LoadFromStreamWithPosition(TStream& stream, int64_t fromPosition,
                                            int64_t streamSize) {
  if (FBlockSize < 1)
    throw EOrvException(10419, "Stream block size = %d is not allowed", {FBlockSize});
  // Must be saved before the size is set to 0, because shrinking a stream pulls its position back.
  const int64_t ownPosition = GetPosition();
  const int64_t sourcePosition = stream.GetPosition();
  stream.SetPosition(fromPosition);
  // The old contents go before the first byte is read, so the source has to be a different stream,
  // and a later failure does not bring them back.
  SetSize(int64_t{0});
  SetPosition(0);
  DoProgress(0);
  int64_t end;
  // A sum past the 64-bit range is capped, so the loop runs until the source gives a short read
  // and raises 10148.
  if (__builtin_add_overflow(fromPosition, streamSize, &end)) end = INT64_MAX;
  {
    TOrvMemoryBlock buffer(WorkBufferSize(FBlockSize, streamSize), /*zeroed=*/true);
    int64_t position = stream.GetPosition();
    // A source that refused the starting position (a file cannot be placed before its start)
    // would otherwise be copied from wherever it stood.
    if (position != fromPosition && fromPosition < end)
      throw EOrvException(10148, kReadErrorText,
                          {fromPosition, stream.GetSize(),
                           static_cast<int32_t>(std::min<int64_t>(FBlockSize, streamSize)), 0});
    while (position < end) {
      const auto chunk = static_cast<int32_t>(std::min<int64_t>(FBlockSize, end - position));
      const int32_t bytesRead = stream.Read(buffer.Get(), chunk);
      if (bytesRead != chunk)
        throw EOrvException(10148, kReadErrorText, {position, stream.GetSize(), chunk, bytesRead});
      const int64_t writePosition = GetPosition();
      const int32_t bytesWritten = Write(buffer.Get(), chunk);
      if (bytesWritten != chunk)
        throw EOrvException(10149, kWriteErrorText,
                            {writePosition, GetSize(), chunk, bytesWritten});
      position = stream.GetPosition();
      const int64_t sourceSize = stream.GetSize();
      // The percentage is the source position against the whole source, not against streamSize:
      // loading 50 bytes from position 100 of a 200-byte source reports 75 after its single chunk.
      DoProgress(sourceSize > 0
                     ? static_cast<double>(position) / static_cast<double>(sourceSize) * 100
                     : 100);
    }
  }
  SetPosition(ownPosition);
  stream.SetPosition(sourcePosition);
  DoProgress(100);
}

void TOrvStream::LoadFromFile(const std::string& fileName) {
  TOrvFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
  LoadFromStream(file);
}

void TOrvStream::SaveToFile(const std::string& fileName) {
  TOrvFileStream file(fileName, fmCreate);
  SaveToStream(file);
  // Closed explicitly so that a failure of the close reaches the caller; the destructor would
  // close without reporting it.
  file.Close();
}

// --- TOrvMemoryStream ----------------------------------------------------------------------------

TOrvMemoryStream::TOrvMemoryStream(void* buffer, int32_t defaultAllocatedSize) {
  if (buffer != nullptr) {
    const auto size = static_cast<int32_t>(MemoryManager().GetMemoryBufferSize(buffer));
    FBuffer = static_cast<uint8_t*>(buffer);
    FBufferSize = size;
    FAllocatedBufferSize = size;
  } else if (defaultAllocatedSize != 0) {
    // Only the capacity is set and the stream's size stays 0, so writes up to this many bytes need
    // no reallocation.
    FBuffer = static_cast<uint8_t*>(MemoryManager().GetMem(defaultAllocatedSize));
    FAllocatedBufferSize = defaultAllocatedSize;
  }
}

TOrvMemoryStream::~TOrvMemoryStream() {
  try {
    // Frees the block through the common path. FreeMem may throw on a damaged block, and an
    // exception must not leave a destructor.
    Resize(0, 0);
  } catch (...) {
    // A damaged block is still released; nothing more can be done here.
  }
}

void TOrvMemoryStream::SetSize(int64_t newSize) { Resize(newSize, newSize); }

void TOrvMemoryStream::Resize(int64_t newSize, int64_t zeroUpTo) {
  if (newSize <= 0) {
    // The fields are cleared before FreeMem, so if it throws the stream is already a valid empty
    // one and the block cannot be freed twice.
    void* old = FBuffer;
    FBuffer = nullptr;
    FBufferSize = 0;
    FAllocatedBufferSize = 0;
    if (FPosition > 0) FPosition = 0;
    if (old != nullptr) MemoryManager().FreeMem(old);
    return;
  }
  // Checked before any field changes, so a refused size leaves the contents and position as they
  // were.
  if (newSize > MaxMemoryBlockSize)
    throw EOrvException(30015, "GetMem error: %s",
                        {Format("Invalid block size %d", {newSize})});
  void* old = nullptr;
  if (FBuffer == nullptr || newSize > FAllocatedBufferSize) {
    // A first block is exactly the size asked; a growing one doubles, so that a run of appends
    // reallocates rarely.
    const int64_t allocated =
        FBuffer == nullptr ? newSize : std::min(2 * newSize, MaxMemoryBlockSize);
    // With a 100-byte block, a request for 150 allocates 300, and later growth up to 300 stays in
    // that block. The fields change only after GetMem succeeds.
    auto* block = static_cast<uint8_t*>(MemoryManager().GetMem(allocated));
    if (FBuffer != nullptr) std::memcpy(block, FBuffer, static_cast<size_t>(FBufferSize));
    old = FBuffer;
    FBuffer = block;
    FAllocatedBufferSize = static_cast<int32_t>(allocated);
  }
  // A 4-byte write at position 15 of a 10-byte stream arrives as Resize(19, 15): bytes 10 to 14
  // are cleared and 15 to 18 are left for the write to fill. The clearing is also needed inside a
  // kept block, where bytes from before a shrink may remain.
  const int64_t zeroEnd = std::min(zeroUpTo, newSize);
  if (zeroEnd > FBufferSize)
    std::memset(FBuffer + FBufferSize, 0, static_cast<size_t>(zeroEnd - FBufferSize));
  FBufferSize = static_cast<int32_t>(newSize);
  if (FPosition > FBufferSize) FPosition = FBufferSize;
  // Last, so that the stream is whole even when the old block turns out damaged.
  if (old != nullptr) MemoryManager().FreeMem(old);
}

int32_t TOrvMemoryStream::Read(void* buffer, int32_t count) {
  // The end test comes first so that the subtraction below is always positive.
  if (count < 1 || FPosition < 0 || FPosition >= FBufferSize) return 0;
  const auto n = static_cast<int32_t>(std::min<int64_t>(count, FBufferSize - FPosition));
  std::memcpy(buffer, FBuffer + FPosition, static_cast<size_t>(n));
  FPosition += n;
  return n;
}

int32_t TOrvMemoryStream::Write(const void* buffer, int32_t count) {
  if (count < 1 || FPosition < 0) return 0;
  int64_t end;
  // A capped end is far beyond the largest block, so Resize raises 30015 before the position
  // moves.
  if (__builtin_add_overflow(FPosition, int64_t{count}, &end)) end = INT64_MAX;
  if (end > FBufferSize) Resize(end, FPosition);
  // FBuffer must be read after Resize, which may have replaced the block.
  std::memcpy(FBuffer + FPosition, buffer, static_cast<size_t>(count));
  FPosition = end;
  return count;
}

int64_t TOrvMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  if (origin == TSeekOrigin::soCurrent) base = FPosition;
  if (origin == TSeekOrigin::soEnd) base = FBufferSize;
  int64_t position;
  // Only overflow is refused. A negative result is accepted as the position, and Read and Write
  // then answer 0.
  if (__builtin_add_overflow(base, offset, &position)) {
    throw EOrvException(10520, "Stream position out of range. Position = %d, Offset = %d",
                        {base, offset});
  }
  FPosition = position;
  return FPosition;
}

// --- TOrvFileStream ------------------------------------------------------------------------------

TOrvFileStream::TOrvFileStream(const std::string& fileName, uint16_t mode, bool isTemporary)
    : FFileName(fileName), FMode(mode), FIsTemporary(isTemporary && mode == fmCreate) {
  try {
    FHandle = mode == fmCreate ? FileSystem().CreateFile(fileName, FIsTemporary)
                               : FileSystem().OpenFile(fileName, mode);
  } catch (const Exception&) {
    if (mode == fmCreate) throw EOrvException(10104, "Cannot create file. FileName = %s", {fileName});
    throw EOrvException(10105, "Cannot open file. FileName = %s, Mode = %d",
                        {fileName, static_cast<int>(mode)});
  }
}

// FFileName is taken from FHandle, which works because FHandle is declared first in the class and
// so is initialized first. Keep that order.
TOrvFileStream::TOrvFileStream(std::unique_ptr<TFile> temporaryFile)
    : FHandle(std::move(temporaryFile)),
      FFileName(FHandle->GetFileName()),
      FMode(fmCreate),
      FIsTemporary(true) {}

std::unique_ptr<TOrvFileStream> TOrvFileStream::CreateTemporary() {
  std::unique_ptr<TFile> file;
  try {
    file = FileSystem().CreateTempFile("Orv");
  } catch (const Exception&) {
    throw EOrvException(10104, "Cannot create file. FileName = %s",
                        {TempFolder() + "/OrvXXXXXX.tmp"});
  }
  // The constructor is private, so std::make_unique cannot reach it.
  return std::unique_ptr<TOrvFileStream>(new TOrvFileStream(std::move(file)));
}

void TOrvFileStream::SetSize(int64_t newSize) {
  // Taken before the cut, to decide whether the position now lies beyond the new end.
  const int64_t position = FHandle->Seek(0, TSeekOrigin::soCurrent);
  FHandle->SetSize(newSize);
  if (newSize < position) FHandle->Seek(newSize, TSeekOrigin::soBeginning);
}

int32_t TOrvFileStream::Read(void* buffer, int32_t count) {
  try {
    return FHandle->Read(buffer, count);
  } catch (const EOSError&) {
    return 0;
  }
}

int32_t TOrvFileStream::Write(const void* buffer, int32_t count) {
  try {
    return FHandle->Write(buffer, count);
  } catch (const EOSError&) {
    return 0;
  }
}

int64_t TOrvFileStream::Seek(int64_t offset, TSeekOrigin origin) {
  try {
    return FHandle->Seek(offset, origin);
  } catch (const EOSError&) {
    return -1;
  }
}

int64_t TOrvFileStream::GetSize() { return FHandle->GetSize(); }

void TOrvFileStream::Close() {
  // The test makes a repeated Close do nothing.
  if (FHandle->IsOpen()) FHandle->Close();
}

// --- TOrvTemporaryStream -------------------------------------------------------------------------

TOrvTemporaryStream::TOrvTemporaryStream(bool disableTempFiles)
    : FMemoryStream(std::make_unique<TOrvMemoryStream>()), FDisableTempFiles(disableTempFiles) {}

TOrvTemporaryStream::~TOrvTemporaryStream() = default;

TStream& TOrvTemporaryStream::Active() const {
  if (FInMemory) return *FMemoryStream;
  return *FFileStream;
}

void TOrvTemporaryStream::SetSize(int64_t newSize) {
  // Growing past the limit moves the data first, as a write does: memory never holds more.
  if (FInMemory && !FDisableTempFiles && newSize > FMemoryLimit) MoveToFile();
  Active().SetSize(newSize);
}

int32_t TOrvTemporaryStream::Read(void* buffer, int32_t count) {
  return Active().Read(buffer, count);
}

int32_t TOrvTemporaryStream::Write(const void* buffer, int32_t count) {
  if (count < 1) return 0;
  // A write at a negative position moves nothing in memory; a file could not be placed there.
  // The data moves when the stream's size plus the count passes the limit (so even an overwrite
  // near the limit moves it), and also when the write itself would end past the limit.
  const int64_t position = Active().GetPosition();
  // Keeps the sum in the next test within 64 bits, and refuses the write before any data moves.
  if (position > INT64_MAX - count)
    throw EOrvException(10523, "Stream position out of range. Position = %d, Count = %d",
                        {position, count});
  // With the default limit of 1048576 and 1048570 bytes held, writing 10 bytes at position 0 gives
  // 1048580 and moves the data, although the stream would not grow.
  if (FInMemory && !FDisableTempFiles && position >= 0 &&
      std::max(FMemoryStream->GetSize(), position) + count > FMemoryLimit)
    MoveToFile();
  // Active is asked again because the move may have changed the inner stream.
  return Active().Write(buffer, count);
}

int64_t TOrvTemporaryStream::Seek(int64_t offset, TSeekOrigin origin) {
  return Active().Seek(offset, origin);
}

int64_t TOrvTemporaryStream::GetSize() { return Active().GetSize(); }

// The file is built completely in a local variable and the members change only afterwards, so a
// failure on the way leaves the memory stream in use.
void TOrvTemporaryStream::MoveToFile() {
  std::unique_ptr<TOrvFileStream> file = TOrvFileStream::CreateTemporary();
  file->LoadFromStream(*FMemoryStream);
  // The load puts the memory stream back at its own position, so the file can take it over and the
  // pending write lands where the caller expects.
  file->SetPosition(FMemoryStream->GetPosition());
  FFileName = file->GetFileName();
  FFileStream = std::move(file);
  FMemoryStream.reset();
  FInMemory = false;
}

// --- Unit routines -------------------------------------------------------------------------------

void WriteStreamExact(const void* buffer, int32_t count, TStream& stream, int32_t errorCode) {
  // Taken before the call, since even a short write may advance the position.
  const int64_t position = stream.GetPosition();
  const int32_t written = stream.Write(buffer, count);
  if (written < count)
    throw EOrvException(errorCode, kWriteErrorText, {position, stream.GetSize(), count, written});
}

void ReadStreamExact(void* buffer, int32_t count, TStream& stream, int32_t errorCode) {
  const int64_t position = stream.GetPosition();
  const int32_t bytesRead = stream.Read(buffer, count);
  // On failure the buffer may already hold the first bytesRead bytes.
  if (bytesRead < count)
    throw EOrvException(errorCode, kReadErrorText,
                        {position, stream.GetSize(), count, bytesRead});
}

void SeekStreamExact(TStream& stream, int32_t errorCode, int64_t position) {
  const int64_t before = stream.GetPosition();
  stream.SetPosition(position);
  // A file stream answers a refused position without throwing, so reading the position back is
  // what reveals it. A memory stream accepts negative positions and those past its end, so they
  // pass this check.
  const int64_t after = stream.GetPosition();
  if (after != position)
    throw EOrvException(errorCode, "Cannot set stream position to %d. Position = %d, Size = %d",
                        {position, before, stream.GetSize()});
}

}  // namespace orv
