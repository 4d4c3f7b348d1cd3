// TOrvSmallBlobPage: a short-lived view of a BLOB page holding small values, several to a page.
// Page data (after the 40-byte page header):
//
//   0        BlobCount (Word): number of entries
//   2        entry 0, each further entry directly after the one before, no gaps
//   entry    BLOB header (22 bytes, OrvBlobPageLayout.h), then DataSize bytes of data
//
// The view checks on creation that every entry lies within the page (20423 "Invalid BLOB page.
// PageNo=%d, BlobCount=%d" otherwise), so no walk over a damaged page reads past it. It does not
// own the page.
#pragma once

#include <cstdint>

#include "engine/file/OrvBlobPageLayout.h"
#include "engine/storage/OrvPageItemID.h"

namespace orv {

class TOrvPage;

class TOrvSmallBlobPage {
public:
  explicit TOrvSmallBlobPage(TOrvPage& page);

  uint16_t GetBlobCount() const;
  // The end of the last entry: where the next one goes.
  int32_t GetEntriesEnd() const { return FEntriesEnd; }
  // Appends the cached value with a free item id and answers (page number, item id); the page is
  // marked dirty. The caller has made sure it fits.
  void AddBlob(const TOrvDiskBLOBCache& blobCache, TOrvPageItemID& pageItemID);
  // Takes the entry out, moving the later ones down onto it, and answers the bytes it took
  // (22 + DataSize). 20171 "Cannot find blob field" when no entry has the id.
  int32_t DeleteBlob(const TOrvPageItemID& pageItemID);
  // Fills the cache from the entry (not modified). A record naming an entry the page does not
  // hold is damage: 20171 "Cannot find blob field", the cache left as it is.
  void ReadBlob(TOrvDiskBLOBCache& blobCache, const TOrvPageItemID& pageItemID) const;

private:
  // The offset of the entry with the item id, -1 when none.
  int32_t FindEntry(uint16_t itemID) const;
  // From BlobCount upwards (0xFFFE steps to 0), the first id no entry holds; never 255, which
  // readers may take for a large BLOB, nor 0xFFFF. 20172 "Invalid blob field ID" when none is left.
  uint16_t GetFreeItemID() const;

  TOrvPage* LPage;
  int32_t FEntriesEnd = 2;
};

}  // namespace orv
