// TOrvMemoryPageManager: the pages of one MEMORY table (and the in-memory tier of the TEMP
// database), 4096 bytes each without a header, in slots that live as long as the manager.
//
// A page's buffer is its slot's buffer itself, lent to the page, so a change to a page is a change
// to storage at once; a cancel frees page objects and gives added numbers back but cannot undo
// changes. Only a page whose buffer was enlarged (and is then its own) is copied back on write.
// A removed number is handed out again by the next add (lowest free slot first); slot buffers are
// kept for reuse and never go back to the memory manager while the manager lives.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/storage/OrvPageManager.h"

namespace orv {

class TOrvMemoryPageManager : public TOrvPageManager {
public:
  static constexpr int32_t MemoryPageSize = 4096;

  TOrvMemoryPageManager();

  // Stream form, little-endian: allocated slot count (4), last allocated page number (4), growth
  // step (4), page size (2), page header size (2), page count (4), the allocation map (bit-array
  // form), then every slot's page size bytes in slot order. Short writes raise 10362 to 10368 in
  // that order (the map its own codes).
  void SaveToStream(TStream& stream) override;
  // Reads the same form (short reads 10369 to 10375). A value that cannot be right (a negative or
  // inconsistent count, a page size other than this manager's, a map that does not cover the
  // slots or disagrees with the page count) raises the read code of its field with "Invalid value
  // in stream. Position = %d, Value = %d". On any error the manager keeps what it had. Loading
  // while pages are cached raises 20335.
  void LoadFromStream(TStream& stream) override;

  int32_t GetAllocatedPageCount() const { return FAllocatedPageCount; }
  int32_t GetLastAllocatedPageNo() const { return LastAllocatedPageNo; }
  // Whether a page number is in use.
  bool IsPageAllocated(int32_t pageNo) const;

protected:
  // The lowest free slot, else the slot after the highest ever handed out (growing the map and the
  // slots by 50 when needed); the page borrows the slot's buffer.
  void InternalAddPage(TOrvPage& page) override;
  // Frees the number; a number not in use raises 20334.
  void InternalRemovePage(int32_t pageNo) override;
  // Lends the slot's buffer to the page; a number not in use raises 10392.
  bool InternalReadPage(TOrvPage& page) override;
  // Copies an own (enlarged) buffer into the slot; a number not in use raises 10393.
  void InternalWritePage(TOrvPage& page) override;

private:
  void CheckAllocated(int32_t pageNo, int32_t errorCode) const;

  TOrvBitsArray FAllocatedPageMap;  // one bit per slot; set = page in use
  int32_t FAllocatedPageCount = 0;  // slots the map covers
  int32_t FAllocateBy = 50;
  int32_t LastAllocatedPageNo = -1;
  std::vector<TOrvMemoryBlock> FDataPtrs;  // one zero-filled page buffer per slot
};

}  // namespace orv
