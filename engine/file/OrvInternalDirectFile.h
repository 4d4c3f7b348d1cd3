// TOrvInternalDBDirectAccessFile: a byte-addressed internal file read and written straight in the
// database file, bypassing the page cache, whose bytes also serve as byte-range lock bytes
// between programs (the active sessions file, each table's locks file). Its pages are never
// encrypted, so the bytes stand plain in an encrypted database too.
//
// The chain layout is that of OrvInternalFileHeader.h. OpenFile (and CreateFile) build the list of
// the chain's pages, through which every byte operation finds its page: content byte p lies in
// list entry (p + 10) div PageDataSize at page offset 40 + (p + 10) mod PageDataSize. A write
// reaches the file at once; nothing is cached.
//
// The object is closed (StartPageNo -1) until CreateFile or OpenFile; every operation on a closed
// file raises 20156 naming it. Lock operations answer False when the system refuses the lock;
// they do not raise.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundations/OrvContainers.h"

namespace orv {

class TOrvDiskPageManager;
struct TOrvDiskPageHeader;

class TOrvInternalDBDirectAccessFile {
public:
  TOrvInternalDBDirectAccessFile(TOrvDiskPageManager& pageManager, uint16_t pageTypeID);

  // Adds the chain for size bytes through the cache for session -2 (the pages reach the file when
  // that session applies its changes) and builds the page list from the pages added. 20157 when
  // the file is open.
  void CreateFile(int32_t size);
  // Opens the chain at startPageNo (-1 keeps the one set) and builds the page list from the page
  // headers in the file: 20155 for a page of another type, 20300 for a chain that loops or ends
  // before its stored size. A one-page file is addressable up to the page's end.
  void OpenFile(int32_t startPageNo);
  // Removes every page of the chain for session -2 and closes the file.
  void DeleteFile(int32_t startPageNo);
  // The stored size, read from the file.
  int32_t GetSize();
  // count bytes from position; a chain that ends first ends the read. 20159 for a position
  // outside the file.
  void ReadBuffer(void* buffer, int32_t count, int32_t position);
  // count bytes at position, in the file at once. 20158 past the stored size.
  void WriteBuffer(const void* buffer, int32_t count, int32_t position);

  // The whole-file lock: byte 0 of the first page.
  bool LockFile();
  bool UnlockFile();
  // The lock of one content byte (20159 for a byte outside the file).
  bool LockByte(int32_t byteNo);
  bool UnlockByte(int32_t byteNo);
  bool IsByteLocked(int32_t byteNo);
  // byteCount bytes from byteNo as one range on each page they cross. LockRegion takes all of
  // them or none.
  bool LockRegion(int32_t byteNo, int32_t byteCount);
  bool UnlockRegion(int32_t byteNo, int32_t byteCount);
  // True when some byte of the region is held by anyone; False for no bytes.
  bool IsRegionLocked(int32_t byteNo, int32_t byteCount);

  TOrvDiskPageManager& GetPageManager() const { return *LPageManager; }
  int32_t GetStartPageNo() const { return FStartPageNo; }
  // The addressable size.
  int32_t GetFileSize() const { return FFileSize; }
  const TOrvIntegerArray& GetFilePages() const { return FFilePages; }

private:
  struct TPosition {
    int32_t Index;  // entry of the page list
    int32_t PageNo;
    int32_t Offset;  // from the start of the page
  };
  // One page's part of a region.
  struct TSegment {
    int32_t PageNo;
    int32_t Offset;
    int32_t Count;
  };

  void CheckOpened(const char* operation) const;
  TPosition Locate(int32_t position) const;
  // The parts of a region, page by page.
  std::vector<TSegment> Segments(int32_t byteNo, int32_t byteCount) const;
  // The page's header as stored, without byte 0 (the whole-file lock byte); 20155 for a page of
  // another type.
  TOrvDiskPageHeader ReadPageHeader(int32_t pageNo);
  // Runs transfer(pageNo, offset, part, done) for each page's part of count bytes from position,
  // following the chain as stored; a chain that ends first ends the walk.
  template <typename TransferPart>
  void Transfer(int32_t count, int32_t position, TransferPart transfer);

  TOrvDiskPageManager* LPageManager;
  int32_t FStartPageNo = -1;  // -1: closed
  uint16_t FPageTypeID;
  int32_t FFileSize = 0;
  TOrvIntegerArray FFilePages{0, 100, 10};  // the chain's page numbers in order
};

}  // namespace orv
