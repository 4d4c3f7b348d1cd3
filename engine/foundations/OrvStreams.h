// The engine's byte streams. TOrvStream adds to the platform stream a block size, a progress
// event, a modified flag, block-wise copying to and from other streams and a lock of its own.
// Its kinds:
//   TOrvMemoryStream     over one block of the engine memory manager;
//   TOrvFileStream       over a file of the file system in force (FileSystem());
//   TOrvTemporaryStream  in memory until it grows past a limit, then in a temporary file.
// The exact-move routines at the end read, write or position any stream and raise the caller's
// own error code when fewer bytes moved than asked; every stored format is read and written
// through them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/os/FileSystem.h"
#include "platform/os/Stream.h"

namespace orv {

class TOrvStream;

// Progress of a copy, 0 to 100; the event cannot cancel it.
using TOrvNoCancelProgressEvent = std::function<void(TOrvStream* sender, double percentDone)>;

class TOrvStream : public TStream {
public:
  static constexpr int32_t DefaultBlockSize = 102400;

  TOrvStream() = default;
  TOrvStream(const TOrvStream&) = delete;
  TOrvStream& operator=(const TOrvStream&) = delete;

  // The chunk size of SaveToStream and LoadFromStreamWithPosition.
  int32_t GetBlockSize() const { return FBlockSize; }
  void SetBlockSize(int32_t value) { FBlockSize = value; }
  const TOrvNoCancelProgressEvent& GetOnProgress() const { return FOnProgress; }
  void SetOnProgress(TOrvNoCancelProgressEvent value) { FOnProgress = std::move(value); }
  // False at creation and never set by the stream itself: a stream that hands data to the
  // storage engine (a BLOB stream) sets it when written, and the storage engine stores only what
  // is marked.
  bool GetModified() const { return FModified; }
  void SetModified(bool value) { FModified = value; }

  // The stream's own critical section (re-entrant). The stream's methods never take it; callers
  // that share a stream between threads bracket their use with Lock and Unlock.
  virtual void Lock() { FLock.lock(); }
  virtual void Unlock() { FLock.unlock(); }

  // Copies the whole of this stream to stream's position, in chunks of the block size, reporting
  // progress 0, after each chunk, and 100. Both streams end at the positions they had. Raises 10418
  // for a block size below 1, 10146 for a short read of this stream, 10147 for a short write.
  void SaveToStream(TStream& stream);
  // LoadFromStreamWithPosition(stream, 0, size of stream).
  void LoadFromStream(TStream& stream);
  // Replaces the contents of this stream by streamSize bytes of stream from fromPosition, in
  // chunks of the block size, reporting progress. Both streams end at the positions they had.
  // Raises 10419 for a block size below 1, 10148 for a short read of stream (also when it holds
  // fewer bytes than asked), 10149 for a short write of this stream.
  void LoadFromStreamWithPosition(TStream& stream, int64_t fromPosition, int64_t streamSize);
  // Loads the named file (opened for reading, others may not write): 10105 when it cannot be
  // opened.
  void LoadFromFile(const std::string& fileName);
  // Writes this stream into the named file, created or replaced: 10104 when it cannot be created;
  // a failure of the final close raises EOSError.
  void SaveToFile(const std::string& fileName);

protected:
  void DoProgress(double percentDone);

private:
  std::recursive_mutex FLock;
  int32_t FBlockSize = DefaultBlockSize;
  TOrvNoCancelProgressEvent FOnProgress;
  bool FModified = false;
};

// A stream over one block of the engine memory manager. Sizes are at most what one block can hold
// (0x7FFFFFFF less the block overhead); a size or a write end beyond that raises 30015. Positions
// are 64-bit and never clamped by Seek: reading at or past the end gives 0 bytes, writing there
// grows the stream and fills the gap with zeros, and reading or writing at a negative position
// moves nothing and gives 0.
class TOrvMemoryStream : public TOrvStream {
public:
  // buffer not nil: the stream takes over that block of the memory manager, and its size is the
  // stream's size. Otherwise defaultAllocatedSize bytes are allocated ahead when it is not 0.
  explicit TOrvMemoryStream(void* buffer = nullptr, int32_t defaultAllocatedSize = 0);
  ~TOrvMemoryStream() override;

  using TStream::Seek;
  using TStream::SetSize;
  // Growing keeps the contents and zero-fills the new bytes; a block too small is replaced by one
  // of twice the new size. Shrinking keeps the block; a size of 0 or less frees it. A position
  // beyond the new size moves back to it.
  void SetSize(int64_t newSize) override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  // Origin beginning, current position or size; the result becomes the position unclamped.
  // A result beyond the 64-bit range raises 10520 "Stream position out of range. Position = %d,
  // Offset = %d" (the origin's position and the offset) and leaves the position.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override { return FBufferSize; }

  // The data (nil when nothing is allocated); valid until the next size change.
  uint8_t* GetBuffer() const { return FBuffer; }
  int32_t GetAllocatedBufferSize() const { return FAllocatedBufferSize; }

private:
  // Sets the size. When it grows, the new bytes below zeroUpTo become zero: a size change clears
  // them all, a write only the gap it leaves before its own bytes.
  void Resize(int64_t newSize, int64_t zeroUpTo);

  uint8_t* FBuffer = nullptr;       // a block of the memory manager, owned
  int32_t FBufferSize = 0;          // the stream's size
  int32_t FAllocatedBufferSize = 0;  // bytes in FBuffer
  int64_t FPosition = 0;
};

// A stream over a file of the file system in force. Reads and writes report a failure only as a
// short count (the exact-move routines turn it into an error); Seek answers -1 when the system
// refuses the position.
class TOrvFileStream : public TOrvStream {
public:
  // mode fmCreate creates the file (replacing one of that name) for reading and writing; a
  // temporary file is removed by the system when closed. Failure raises 10104. Any other mode
  // opens the existing file with that access and sharing value; failure raises 10105.
  TOrvFileStream(const std::string& fileName, uint16_t mode, bool isTemporary = false);
  // A stream over a new temporary file of the file system in force (TFileSystem::CreateTempFile,
  // prefix "Orv"), created empty for reading and writing; it has no name in the temporary folder
  // and disappears when closed. GetFileName answers the name it was made under. Failure raises
  // 10104 with the folder and the pattern of the name ("/tmp/OrvXXXXXX.tmp").
  static std::unique_ptr<TOrvFileStream> CreateTemporary();
  // Closes the file quietly.
  ~TOrvFileStream() override = default;

  using TStream::Seek;
  using TStream::SetSize;
  // Cuts or extends the file (a system failure raises EOSError); the position stays unless it
  // was beyond the new size, where it moves to the new end.
  void SetSize(int64_t newSize) override;
  int32_t Read(void* buffer, int32_t count) override;
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override;

  // Closes the file and reports a failure of the system (EOSError).
  void Close();

  TFile* GetHandle() const { return FHandle.get(); }
  const std::string& GetFileName() const { return FFileName; }
  uint16_t GetMode() const { return FMode; }
  // True for a file created temporary: it disappears when closed.
  bool GetIsTemporary() const { return FIsTemporary; }

private:
  explicit TOrvFileStream(std::unique_ptr<TFile> temporaryFile);

  std::unique_ptr<TFile> FHandle;
  std::string FFileName;
  uint16_t FMode;
  bool FIsTemporary;
};

// A stream that keeps its data in a memory stream until a write would take it past MemoryLimit
// bytes; then the data moves, once and for good, into a temporary file
// (TOrvFileStream::CreateTemporary), which disappears when the stream is destroyed. With
// temporary files disabled the data stays in memory at any size. A write moves the data when the
// larger of the memory stream's size and the write's position, plus the count, passes the limit:
// so a write that only overwrites bytes near the limit moves it too, and so does one far past the
// end. A size change past the limit moves it as well.
class TOrvTemporaryStream : public TOrvStream {
public:
  static constexpr int32_t DefaultMemoryLimit = 1048576;

  explicit TOrvTemporaryStream(bool disableTempFiles = false);
  ~TOrvTemporaryStream() override;

  using TStream::Seek;
  using TStream::SetSize;
  // A size past the limit moves the data into the file first, as a write does.
  void SetSize(int64_t newSize) override;
  int32_t Read(void* buffer, int32_t count) override;
  // May move the data into the file first (its errors: 10104, 10149); when the move fails the
  // data stays in memory untouched. A write whose end would pass the largest 64-bit position
  // raises 10523 and moves nothing.
  int32_t Write(const void* buffer, int32_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  int64_t GetSize() override;

  // The inner stream in use; the other is nil.
  TOrvFileStream* GetFileStream() const { return FFileStream.get(); }
  TOrvMemoryStream* GetMemoryStream() const { return FMemoryStream.get(); }
  // Empty until the data has moved, then the full name the temporary file was made under (the
  // name leaves the folder at once: the open file lives on without it).
  const std::string& GetFileName() const { return FFileName; }
  bool GetInMemory() const { return FInMemory; }
  bool GetDisableTempFiles() const { return FDisableTempFiles; }
  // Takes effect for the writes and size changes that follow while the data is in memory.
  int32_t GetMemoryLimit() const { return FMemoryLimit; }
  void SetMemoryLimit(int32_t value) { FMemoryLimit = value; }

private:
  void MoveToFile();
  TStream& Active() const;

  int32_t FMemoryLimit = DefaultMemoryLimit;
  std::unique_ptr<TOrvMemoryStream> FMemoryStream;
  std::unique_ptr<TOrvFileStream> FFileStream;
  std::string FFileName;
  bool FInMemory = true;
  bool FDisableTempFiles;
};

// Write or read exactly count bytes at the stream's position. When fewer move, raises errorCode
// with "Cannot write to stream. Position = %d, Stream size = %d, Block size = %d, Bytes Write = %d"
// (or "Cannot read from stream. ... Bytes Read = %d"): the position before the call, the size
// after it, count, and the bytes moved.
void WriteStreamExact(const void* buffer, int32_t count, TStream& stream, int32_t errorCode);
void ReadStreamExact(void* buffer, int32_t count, TStream& stream, int32_t errorCode);
// Sets the stream's position; when reading it back gives another value, raises errorCode with
// "Cannot set stream position to %d. Position = %d, Size = %d" (the position asked, the one before
// the call, the size).
void SeekStreamExact(TStream& stream, int32_t errorCode, int64_t position);

}  // namespace orv
