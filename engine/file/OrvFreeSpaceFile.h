// TOrvFreeSpaceFile: what the free space manager (OrvFreeSpaceManager.h) needs of the database
// file whose pages it hands out: the page manager its map pages are made for, the header's
// counters with the lock byte that guards them, the growth and cutting of the file, and the reads
// and writes of map pages around the cache. The disk page manager implements it.
#pragma once

#include <cstdint>

#include "engine/file/OrvDiskFileLayout.h"

namespace orv {

class TOrvPage;
class TOrvPageManager;

class TOrvFreeSpaceFile {
public:
  virtual ~TOrvFreeSpaceFile() = default;

  // The page manager the map pages belong to, whose page sizes they have.
  virtual TOrvPageManager& GetMapPageManager() = 0;

  // The header chain as held in memory, its read from the file and its write back (checkState:
  // in design-time mode, first raises 20196 when another program changed the file).
  virtual TOrvDBHeader& GetDBHeader() = 0;
  virtual void ReadDBHeader() = 0;
  virtual void WriteDBHeader(bool checkState) = 0;
  // The header's lock byte; True when the system lock or release succeeded. Counted: nested
  // holders take the byte once.
  virtual bool LockDBHeader() = 0;
  virtual bool UnlockDBHeader() = 0;

  // Grows the file by pageCount pages; the in-memory header counts them, the caller writes it.
  virtual void ExtendFile(int32_t pageCount) = 0;
  // Cuts pageCount pages off the end and writes the header.
  virtual void TruncateFile(int32_t pageCount) = 0;
  // The whole pages the file holds after its header chain, whatever the header says.
  virtual int32_t FilePageCount() = 0;

  // A whole map page, read (False when the read failed) or written with its State advanced.
  virtual bool InternalReadPage(TOrvPage& page) = 0;
  virtual void InternalWritePage(TOrvPage& page) = 0;
  // Bytes of a page as stored, with no cache and no cipher.
  virtual void ReadPageRegion(void* buffer, int32_t pageNo, uint16_t offset, uint16_t count) = 0;
  virtual void WritePageRegion(const void* buffer, int32_t pageNo, uint16_t offset,
                               uint16_t count) = 0;
  // Names a page the caller may change soon, for the journal under way.
  virtual void ExpectPageChange(int32_t pageNo) = 0;
};

}  // namespace orv
