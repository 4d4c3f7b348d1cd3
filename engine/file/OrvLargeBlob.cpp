/*
 * Stores, reads, checks and deletes BLOB values that take whole pages. Storing writes the data
 * pages first, because their numbers make up the list, and the descriptor that leads to the list
 * last. Reading, deleting and recognising a value all start with ReadLayout, which walks the whole
 * list and raises on a mismatch before its caller copies or removes anything. Nothing is kept
 * between calls: what a later call knows of a value comes from its pages.
 */
#include "engine/file/OrvLargeBlob.h"

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvDiskRecordManager.h"
#include "engine/file/OrvFreeSpaceManager.h"
#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvExcept.h"

namespace orv {

namespace {

constexpr int32_t DescriptorOffset = TOrvBlobHeader::StoredSize;
// 22 header bytes and 10 descriptor bytes: data on the first page starts at offset 32.
constexpr int32_t FirstDataOffset = DescriptorOffset + TOrvBlobPageListDescriptor::StoredSize;
constexpr int32_t PageNoSize = 4;
// The largest block the engine memory manager hands out.
constexpr int64_t MaxDataSize = 0x7FFFFFFF - 13;

// The data pages a value of dataSize bytes takes.
int64_t DataPagesFor(int64_t dataSize, int32_t pageDataSize) {
  // The first page holds 32 bytes less than the others. With 4000 data bytes to a page, a value of
  // 10000 leaves 10000 - 3968 = 6032 for further pages, which rounds up to 2, so 3 pages in all.
  const int64_t rest = std::max<int64_t>(0, dataSize - (pageDataSize - FirstDataOffset));
  return 1 + (rest + pageDataSize - 1) / pageDataSize;
}

// The pages of one stored value, as its first page describes them.
struct TLayout {
  TOrvBlobHeader Header;
  // In the order of the value's bytes; the first entry is the value's own first page.
  std::vector<int32_t> DataPages;
  // In chain order. The first may also be the last entry of DataPages, when the list starts behind
  // the data.
  std::vector<int32_t> ListPages;
};

[[noreturn]] void RaiseBadList(int32_t firstPageNo, int32_t listPageNo) {
  throw EOrvException(20425, "Invalid BLOB page list. PageNo=%d, ListPageNo=%d",
                      {firstPageNo, listPageNo});
}

// Raises 20424 or 20425 unless size, count and list agree. The data pages themselves are not
// fetched here, only their numbers checked; CheckDataPages does the fetching where that matters.
TLayout ReadLayout(TOrvDiskPageManager& pageManager, int32_t sessionID, int32_t firstPageNo) {
  const int32_t pageDataSize = pageManager.GetPageDataSize();
  TLayout layout;
  TOrvBlobPageListDescriptor descriptor;
  {
    TOrvPageGuard first = TOrvPageGuard::Get(pageManager, sessionID, firstPageNo, ptTableBlob);
    layout.Header = TOrvBlobHeader::Load(first->GetPageData());
    descriptor = TOrvBlobPageListDescriptor::Load(first->GetPageData() + DescriptorOffset);
  }
  const int32_t pageCount = pageManager.GetPageCount();
  const int64_t dataSize = layout.Header.DataSize;
  // A value has at least pageDataSize - 24 bytes, 8 more than the first page holds, so a valid one
  // has two data pages or more; the ListCount - 2 below rests on that. The upper bound lets the
  // size fit an int32_t later.
  if (dataSize + 24 < pageDataSize || dataSize > MaxDataSize ||
      descriptor.ListCount != DataPagesFor(dataSize, pageDataSize) ||
      descriptor.ListCount > pageCount)
    throw EOrvException(20424, "Invalid BLOB size. PageNo=%d, DataSize=%d, ListCount=%d",
                        {firstPageNo, static_cast<long long>(dataSize), descriptor.ListCount});

  std::set<int32_t> listed;
  std::set<int32_t> listPages;
  int32_t listPageNo = descriptor.ListPageNo;
  int32_t offset = descriptor.ListOffset;
  while (static_cast<int32_t>(layout.DataPages.size()) < descriptor.ListCount) {
    // A list page met twice is refused, which ends the walk on a chain that loops. The offset is
    // checked here because the first one comes from the file.
    if (!IsDataPageNo(pageManager, pageCount, listPageNo) || !listPages.insert(listPageNo).second ||
        offset > pageDataSize)
      RaiseBadList(firstPageNo, listPageNo);
    layout.ListPages.push_back(listPageNo);
    TOrvPageGuard page = TOrvPageGuard::Get(pageManager, sessionID, listPageNo, ptTableBlob);
    for (; offset + PageNoSize <= pageDataSize &&
           static_cast<int32_t>(layout.DataPages.size()) < descriptor.ListCount;
         offset += PageNoSize) {
      // Each number may be listed once, and the first must be the page the caller asked for;
      // otherwise a page number from the middle of a value could pass as its id.
      const auto pageNo = LoadValue<int32_t>(page->GetPageData() + offset);
      if (!IsDataPageNo(pageManager, pageCount, pageNo) || !listed.insert(pageNo).second ||
          (layout.DataPages.empty() && pageNo != firstPageNo))
        RaiseBadList(firstPageNo, listPageNo);
      layout.DataPages.push_back(pageNo);
    }
    listPageNo = page->GetPageHeader().NextPageNo;
    offset = 0;
  }
  // The list starts right behind the data of the last data page, or at the start of a page of
  // its own, and its last page ends the chain: a list found anywhere else belongs to no value.
  const int32_t lastDataPage = layout.DataPages.back();
  // The bytes on the last data page, hence the offset of a list behind them. For 10000 bytes on
  // pages of 4000: 6032 - 4000 * (3 - 2) = 2032.
  const int64_t onLastPage = (dataSize - (pageDataSize - FirstDataOffset)) -
                             int64_t{pageDataSize} * (descriptor.ListCount - 2);
  const bool behindData =
      descriptor.ListPageNo == lastDataPage && descriptor.ListOffset == onLastPage;
  const bool ownPage = descriptor.ListOffset == 0 && !listed.count(descriptor.ListPageNo);
  if ((!behindData && !ownPage) || listPageNo != -1)
    RaiseBadList(firstPageNo, descriptor.ListPageNo);
  return layout;
}

}  // namespace

// The value must have at least pageDataSize - 24 bytes, since ReadLayout raises 20424 for a
// shorter one.
int32_t StoreLargeBlob(TOrvDiskPageManager& pageManager, int32_t sessionID,
                       const TOrvDiskBLOBCache& blobCache) {
  const int32_t pageDataSize = pageManager.GetPageDataSize();
  TOrvPageGuard first = TOrvPageGuard::Add(pageManager, sessionID, ptTableBlob);
  const TOrvBlobHeader header{0, blobCache.NumBlocks, blobCache.DataSize,
                              blobCache.UncompressedSize};
  header.Store(first->GetPageData());
  std::vector<int32_t> dataPages{first->GetPageNo()};

  // The data, the first page from behind the descriptor.
  const uint8_t* data = blobCache.BlobData.Get();
  // The first page's guard is held to the end, as its descriptor can be filled in only when the
  // place of the list is known.
  int32_t written = std::min(blobCache.DataSize, pageDataSize - FirstDataOffset);
  std::memcpy(first->GetPageData() + FirstDataOffset, data, written);
  TOrvPageGuard last;
  int32_t lastUsed = 0;
  while (written < blobCache.DataSize) {
    last = TOrvPageGuard::Add(pageManager, sessionID, ptTableBlob);
    // After the loop this is the fill of the last page, where the list may begin.
    lastUsed = std::min(blobCache.DataSize - written, pageDataSize);
    std::memcpy(last->GetPageData(), data + written, lastUsed);
    written += lastUsed;
    dataPages.push_back(last->GetPageNo());
  }

  // The page list, behind the data of the last page when a number fits there.
  TOrvBlobPageListDescriptor descriptor{0, 0, static_cast<int32_t>(dataPages.size())};
  TOrvPageGuard list = std::move(last);
  int32_t offset = lastUsed;
  // With 3997 of 4000 bytes used, a number would end at 4001, so the list gets a page of its own.
  // The same happens when the first page took all the data and there is no last page.
  if (!list || offset + PageNoSize > pageDataSize) {
    list = TOrvPageGuard::Add(pageManager, sessionID, ptTableBlob);
    offset = 0;
  }
  descriptor.ListPageNo = list->GetPageNo();
  descriptor.ListOffset = static_cast<uint16_t>(offset);
  for (const int32_t pageNo : dataPages) {
    if (offset + PageNoSize > pageDataSize) {
      TOrvPageGuard next = TOrvPageGuard::Add(pageManager, sessionID, ptTableBlob);
      TOrvDiskPageHeader chained = list->GetPageHeader();
      // The link is set while the full page is still held, before the guard moves on. The final
      // list page's NextPageNo is not written here; ReadLayout expects -1 in it.
      chained.NextPageNo = next->GetPageNo();
      list->SetPageHeader(chained);
      list = std::move(next);
      offset = 0;
    }
    StoreValue(list->GetPageData() + offset, pageNo);
    offset += PageNoSize;
  }
  descriptor.Store(first->GetPageData() + DescriptorOffset);
  return first->GetPageNo();
}

void ReadLargeBlob(TOrvDiskPageManager& pageManager, int32_t sessionID, int32_t firstPageNo,
                   TOrvDiskBLOBCache& blobCache) {
  const TLayout layout = ReadLayout(pageManager, sessionID, firstPageNo);
  const auto dataSize = static_cast<int32_t>(layout.Header.DataSize);
  // The bytes are gathered in a block of their own and the cache is filled only after the last
  // page, so an error on the way leaves the cache as it was.
  TOrvMemoryBlock data(dataSize);
  int32_t copied = 0;
  for (size_t n = 0; n < layout.DataPages.size() && copied < dataSize; ++n) {
    TOrvPageGuard page =
        TOrvPageGuard::Get(pageManager, sessionID, layout.DataPages[n], ptTableBlob);
    const int32_t from = n == 0 ? FirstDataOffset : 0;
    // For 10000 bytes on pages of 4000 the counts are 3968, 4000 and 2032; a list behind the last
    // 2032 bytes is not copied.
    const int32_t count = std::min(dataSize - copied, page->GetPageDataSize() - from);
    std::memcpy(data.Get() + copied, page->GetPageData() + from, count);
    copied += count;
  }
  blobCache.NumBlocks = layout.Header.NumBlocks;
  blobCache.UncompressedSize = layout.Header.UncompressedSize;
  blobCache.Modified = false;
  blobCache.BlobData = std::move(data);
  blobCache.DataSize = dataSize;
}

namespace {

// Every data page is fetched as a BLOB page (20153 otherwise) before any is touched.
void CheckDataPages(TOrvDiskPageManager& pageManager, int32_t sessionID, const TLayout& layout) {
  // List pages need no check here, as ReadLayout already fetched each of them as a BLOB page.
  for (const int32_t pageNo : layout.DataPages)
    TOrvPageGuard::Get(pageManager, sessionID, pageNo, ptTableBlob);
}

}  // namespace

void DeleteLargeBlob(TOrvDiskPageManager& pageManager, int32_t sessionID, int32_t firstPageNo) {
  const TLayout layout = ReadLayout(pageManager, sessionID, firstPageNo);
  CheckDataPages(pageManager, sessionID, layout);
  // The numbers come from the layout read beforehand, so removing a page that carries the list
  // loses nothing still needed.
  for (const int32_t pageNo : layout.DataPages) pageManager.RemovePage(sessionID, pageNo);
  // A list that starts behind the data shares the last data page, which the loop above has removed
  // already; it must not be removed twice.
  for (const int32_t pageNo : layout.ListPages)
    if (pageNo != layout.DataPages.back()) pageManager.RemovePage(sessionID, pageNo);
}

bool IsLargeBlob(TOrvDiskPageManager& pageManager, int32_t sessionID, int32_t pageNo) {
  try {
    // Only the raising matters here; the layout is dropped. Exceptions of other types than
    // EOrvException pass to the caller.
    CheckDataPages(pageManager, sessionID, ReadLayout(pageManager, sessionID, pageNo));
    return true;
  } catch (const EOrvException&) {
    return false;
  }
}

}  // namespace orv
