// A large BLOB value on pages of its own (page type 11), the first page's number being its id:
//
//   first page   0..21 the BLOB header, 22..31 the page-list descriptor, then data
//   data pages   data from offset 0, in the order of the page list; not chained
//   page list    ListCount page numbers (Int32), the first page first. It starts on the last data
//                page right after the data when one whole number fits there, else on a new page
//                at offset 0; each page takes as many whole numbers as fit, and further list pages
//                are chained through the page header's NextPageNo, each continuing at offset 0.
//
// Everything read from the pages is checked before it is used: the data size against the list
// count (20424), and every list page and listed page against the file, loops and repeats (20425).
#pragma once

#include <cstdint>

#include "engine/file/OrvBlobPageLayout.h"

namespace orv {

class TOrvDiskPageManager;

// Stores the cached value on new pages and answers the first page's number.
int32_t StoreLargeBlob(TOrvDiskPageManager& pageManager, int32_t sessionID,
                       const TOrvDiskBLOBCache& blobCache);
// Fills the cache (not modified) with the value whose first page is firstPageNo.
void ReadLargeBlob(TOrvDiskPageManager& pageManager, int32_t sessionID, int32_t firstPageNo,
                   TOrvDiskBLOBCache& blobCache);
// Removes every data page and list page of the value, once all of them were found to be BLOB pages.
void DeleteLargeBlob(TOrvDiskPageManager& pageManager, int32_t sessionID, int32_t firstPageNo);
// Whether the page starts a whole large value: a list whose first entry is the page itself, whose
// count matches the data size, and whose pages are all BLOB pages of the file. Any error answers
// false.
bool IsLargeBlob(TOrvDiskPageManager& pageManager, int32_t sessionID, int32_t pageNo);

}  // namespace orv
