/*
 * Packs several small BLOB values into one page, each stored as a header followed by its data. The
 * constructor walks the entries once, refuses a page whose entries run past its data, and keeps
 * the end of the last one for appending. Later lookups walk from the front and match the item id
 * in the header, so an id stays valid when a deletion shifts its entry. Adding and deleting change
 * the stored count and FEntriesEnd together; a second view of the same page would not see the new
 * end.
 */
#include "engine/file/OrvSmallBlobPage.h"

#include <cstring>

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvPage.h"

namespace orv {

namespace {

constexpr int32_t EntriesOffset = 2;
constexpr uint16_t AmbiguousItemID = 255;
constexpr uint16_t LargeItemID = 0xFFFF;

}  // namespace

TOrvSmallBlobPage::TOrvSmallBlobPage(TOrvPage& page) : LPage(&page) {
  const int64_t dataSize = page.GetPageDataSize();
  const uint16_t count = GetBlobCount();
  int64_t offset = EntriesOffset;
  for (int32_t n = 0; n < count; ++n) {
    // When not even a header fits here, -1 keeps Load from reading past the page and makes the
    // size test below throw.
    if (offset + TOrvBlobHeader::StoredSize > dataSize) offset = -1;
    const int64_t size =
        offset < 0 ? -1 : TOrvBlobHeader::Load(page.GetPageData() + offset).DataSize;
    // Compared in 64 bits, so a huge DataSize cannot wrap. With 4056 data bytes the first entry,
    // at 2, may hold at most 4056 - 2 - 22 = 4032 bytes.
    if (size < 0 || size > dataSize - offset - TOrvBlobHeader::StoredSize)
      throw EOrvException(20423, "Invalid BLOB page. PageNo=%d, BlobCount=%d",
                          {page.GetPageNo(), count});
    offset += TOrvBlobHeader::StoredSize + size;
  }
  FEntriesEnd = static_cast<int32_t>(offset);
}

uint16_t TOrvSmallBlobPage::GetBlobCount() const {
  return LoadValue<uint16_t>(LPage->GetPageData());
}

void TOrvSmallBlobPage::AddBlob(const TOrvDiskBLOBCache& blobCache,
                                TOrvPageItemID& pageItemID) {
  uint8_t* entry = LPage->GetPageData() + FEntriesEnd;
  // The id is picked while the count covers finished entries only; with the count raised first,
  // FindEntry would walk into bytes that hold no header yet.
  const TOrvBlobHeader header{GetFreeItemID(), blobCache.NumBlocks, blobCache.DataSize,
                              blobCache.UncompressedSize};
  header.Store(entry);
  if (blobCache.DataSize > 0)
    std::memcpy(entry + TOrvBlobHeader::StoredSize, blobCache.BlobData.Get(), blobCache.DataSize);
  StoreValue<uint16_t>(LPage->GetPageData(), GetBlobCount() + 1);
  FEntriesEnd += TOrvBlobHeader::StoredSize + blobCache.DataSize;
  LPage->SetIsDirty(true);
  pageItemID = {LPage->GetPageNo(), header.ItemID};
}

int32_t TOrvSmallBlobPage::DeleteBlob(const TOrvPageItemID& pageItemID) {
  const int32_t offset = FindEntry(pageItemID.PageItemNo);
  if (offset < 0) throw EOrvException(20171, "Cannot find blob field");
  uint8_t* data = LPage->GetPageData();
  const auto size = static_cast<int32_t>(TOrvBlobHeader::StoredSize +
                                         TOrvBlobHeader::Load(data + offset).DataSize);
  // The ranges can overlap, hence memmove. With data sizes 10 and 20 the entries start at 2 and 34
  // and end at 76; deleting the first moves the second down by 32 to offset 2, and the end becomes
  // 44.
  std::memmove(data + offset, data + offset + size, LPage->GetPageDataSize() - offset - size);
  StoreValue<uint16_t>(data, GetBlobCount() - 1);
  FEntriesEnd -= size;
  LPage->SetIsDirty(true);
  return size;
}

void TOrvSmallBlobPage::ReadBlob(TOrvDiskBLOBCache& blobCache,
                                 const TOrvPageItemID& pageItemID) const {
  const int32_t offset = FindEntry(pageItemID.PageItemNo);
  if (offset < 0) throw EOrvException(20171, "Cannot find blob field");
  const uint8_t* entry = LPage->GetPageData() + offset;
  const TOrvBlobHeader header = TOrvBlobHeader::Load(entry);
  blobCache.NumBlocks = header.NumBlocks;
  blobCache.UncompressedSize = header.UncompressedSize;
  blobCache.Modified = false;
  blobCache.DataSize = static_cast<int32_t>(header.DataSize);
  // Drops the block of the value held before, so an empty BLOB leaves BlobData without one.
  blobCache.BlobData.Reset();
  if (header.DataSize > 0) {
    blobCache.BlobData = TOrvMemoryBlock(header.DataSize);
    std::memcpy(blobCache.BlobData.Get(), entry + TOrvBlobHeader::StoredSize, header.DataSize);
  }
}

int32_t TOrvSmallBlobPage::FindEntry(uint16_t itemID) const {
  const uint8_t* data = LPage->GetPageData();
  int32_t offset = EntriesOffset;
  for (int32_t n = 0; n < GetBlobCount(); ++n) {
    const TOrvBlobHeader header = TOrvBlobHeader::Load(data + offset);
    if (header.ItemID == itemID) return offset;
    offset += TOrvBlobHeader::StoredSize + static_cast<int32_t>(header.DataSize);
  }
  return -1;
}

uint16_t TOrvSmallBlobPage::GetFreeItemID() const {
  uint16_t itemID = GetBlobCount();
  // Starting at the count usually hits a free id at once: ids 0, 1 and 2 give 3. After deletions
  // it may be taken: with 0, 1 and 3 left, 3 is refused and 4 is returned.
  for (int32_t tried = 0; tried < LargeItemID; ++tried) {
    if (itemID != AmbiguousItemID && itemID != LargeItemID && FindEntry(itemID) < 0) return itemID;
    itemID = itemID >= LargeItemID - 1 ? 0 : itemID + 1;
  }
  throw EOrvException(20172, "Invalid blob field ID");
}

}  // namespace orv
