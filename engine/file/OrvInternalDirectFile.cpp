/*
 * Maps byte positions of a file kept as a chain of pages onto regions of those pages, and reads,
 * writes and locks them through the page manager. CreateFile and OpenFile fill the page list and
 * the addressable size, and Locate needs both to turn a position into a page and an offset. Locks
 * work from that list alone, while Transfer takes its first page from it and then follows the
 * links stored in the page headers. Creating and deleting go through the engine session, so the
 * pages a new file adds must be applied before its bytes can be read back from the file.
 */
#include "engine/file/OrvInternalDirectFile.h"

#include <algorithm>
#include <unordered_set>

#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvInternalFileHeader.h"
#include "engine/foundations/OrvExcept.h"

namespace orv {
namespace {

constexpr int32_t kHeaderSize = TOrvInternalFileHeader::StoredSize;
constexpr int32_t kPageHeaderSize = TOrvDiskPageHeader::StoredSize;
constexpr int32_t kEngineSession = -2;

}  // namespace

TOrvInternalDBDirectAccessFile::TOrvInternalDBDirectAccessFile(TOrvDiskPageManager& pageManager,
                                                               uint16_t pageTypeID)
    : LPageManager(&pageManager), FPageTypeID(pageTypeID) {}

void TOrvInternalDBDirectAccessFile::CheckOpened(const char* operation) const {
  if (FStartPageNo == -1)
    throw EOrvException(20156, "Cannot perform this operation (%s) on closed internal file",
                        {operation});
}

// Even a size of 0 needs one page for the file header, so the loop runs at least once and always
// sets the start page. With 4096-byte pages, 6000 bytes plus the 10 of the header need two pages
// of 4056.
void TOrvInternalDBDirectAccessFile::CreateFile(int32_t size) {
  if (FStartPageNo != -1)
    throw EOrvException(20157, "Cannot create internal file. File already exists. StartPageNo=%d",
                        {FStartPageNo});
  if (size < 0) throw EOrvException(20412, "Invalid internal file size: %d", {size});
  const int32_t pages = InternalFilePageCount(size, LPageManager->GetPageDataSize());
  FFilePages.SetSize(0);
  int32_t previous = -1;
  for (int32_t i = 0; i < pages; ++i) {
    TOrvPageGuard page = TOrvPageGuard::Add(*LPageManager, kEngineSession, FPageTypeID);
    // The byte operations move region bytes as they stand, with no decryption step, so the page
    // must be stored plain.
    page->SetEncryptionEnabled(false);
    if (i == 0) {
      TOrvInternalFileHeader header;
      header.Size = size;
      header.Store(page->GetPageData());
      FStartPageNo = page->GetPageNo();
    } else {
      // A page number is known only once the page is added, so each new page is linked from the
      // one before it. Without the dirty mark the changed link could be lost.
      TOrvPageGuard prior =
          TOrvPageGuard::Get(*LPageManager, kEngineSession, previous, FPageTypeID);
      TOrvDiskPageHeader header = prior->GetPageHeader();
      header.NextPageNo = page->GetPageNo();
      prior->SetPageHeader(header);
      prior->SetIsDirty(true);
    }
    previous = page->GetPageNo();
    FFilePages.Append(previous);
  }
  FFileSize = size;
}

TOrvDiskPageHeader TOrvInternalDBDirectAccessFile::ReadPageHeader(int32_t pageNo) {
  uint8_t bytes[kPageHeaderSize] = {};
  // Byte 0 is the one LockFile takes, so the read starts at byte 1 and does not touch a byte
  // another program may hold. Byte 0 of the buffer stays 0.
  LPageManager->ReadPageRegion(bytes + 1, pageNo, 1, kPageHeaderSize - 1);
  const TOrvDiskPageHeader header = TOrvDiskPageHeader::Load(bytes);
  if (header.PageType != FPageTypeID)
    throw EOrvException(20155, "Invalid PageType found: %d but expecting: %d",
                        {header.PageType, FPageTypeID});
  return header;
}

void TOrvInternalDBDirectAccessFile::OpenFile(int32_t startPageNo) {
  if (startPageNo != -1) FStartPageNo = startPageNo;
  CheckOpened("GetSize");
  const int32_t size = GetSize();
  const int32_t pages = InternalFilePageCount(size, LPageManager->GetPageDataSize());
  FFilePages.SetSize(0);
  std::unordered_set<int32_t> seen;
  int32_t pageNo = FStartPageNo;
  for (int32_t i = 0; i < pages; ++i) {
    // A negative number here means the chain ended while the stored size still asks for pages, and
    // a repeated one means it loops. Either would give a page list that maps positions wrongly.
    if (pageNo < 0 || !seen.insert(pageNo).second) RaiseBrokenInternalFileChain(i);
    const TOrvDiskPageHeader header = ReadPageHeader(pageNo);
    FFilePages.Append(pageNo);
    // With 4096-byte pages this makes 4056 - 10 = 4046 bytes addressable, positions 0 to 4045,
    // whatever smaller size is stored. WriteBuffer still goes by the stored size.
    if (i == 0 && header.NextPageNo < 0) {
      // A one-page file is addressable up to the end of its page.
      FFileSize = LPageManager->GetPageDataSize() - kHeaderSize;
      return;
    }
    pageNo = header.NextPageNo;
  }
  FFileSize = size;
}

// Follows the links to the end of the chain rather than counting pages from the stored size, so a
// damaged size does not matter here. The set of visited pages is what stops a looping chain.
void TOrvInternalDBDirectAccessFile::DeleteFile(int32_t startPageNo) {
  if (startPageNo != -1) FStartPageNo = startPageNo;
  CheckOpened("DeleteFile");
  std::unordered_set<int32_t> seen;
  int32_t links = 0;
  for (int32_t pageNo = FStartPageNo; pageNo != -1; ++links) {
    if (!seen.insert(pageNo).second) RaiseBrokenInternalFileChain(links);
    // The link must be read before the page is removed, since it is the only way on to the rest of
    // the chain.
    const int32_t next = ReadPageHeader(pageNo).NextPageNo;
    LPageManager->RemovePage(kEngineSession, pageNo);
    pageNo = next;
  }
  FStartPageNo = -1;
  FFileSize = 0;
  FFilePages.SetSize(0);
}

// Reads the file at each call instead of answering from FFileSize, which is larger than the stored
// size for an opened one-page file.
int32_t TOrvInternalDBDirectAccessFile::GetSize() {
  CheckOpened("GetSize");
  uint8_t bytes[kHeaderSize];
  LPageManager->ReadPageRegion(bytes, FStartPageNo, kPageHeaderSize, kHeaderSize);
  return TOrvInternalFileHeader::Load(bytes).Size;
}

// With 4096-byte pages, position 4045 gives 4055: entry 0, offset 4095. Position 4046 gives 4056:
// entry 1, offset 40.
TOrvInternalDBDirectAccessFile::TPosition TOrvInternalDBDirectAccessFile::Locate(
    int32_t position) const {
  const int32_t dataSize = LPageManager->GetPageDataSize();
  // The sum is taken in 64 bits so that a position near the int32 limit cannot wrap round before
  // it is checked.
  const int64_t index = (int64_t{position} + kHeaderSize) / dataSize;
  // A position equal to the file size passes as long as a listed page holds it. When the content
  // fills its last page exactly, the index test refuses that position and keeps the list access
  // below in range.
  if (position < 0 || position > FFileSize || index >= FFilePages.ItemCount)
    throw EOrvException(20159, "Seek position bigger than file size. FileSize=%d. Position=%d",
                        {FFileSize, position});
  return {static_cast<int32_t>(index), FFilePages.Items[index],
          kPageHeaderSize + (position + kHeaderSize) % dataSize};
}

template <typename TransferPart>
void TOrvInternalDBDirectAccessFile::Transfer(int32_t count, int32_t position,
                                              TransferPart transfer) {
  // Nothing to move means the position is not checked either.
  if (count <= 0) return;
  const TPosition start = Locate(position);
  const int32_t pageSize = LPageManager->GetPageSize();
  int32_t pageNo = start.PageNo;
  int32_t offset = start.Offset;
  int32_t done = 0;
  while (done < count) {
    // Reading the header first also checks the page type, so a foreign page raises 20155 before
    // any of its bytes are moved.
    const int32_t next = ReadPageHeader(pageNo).NextPageNo;
    // Two bytes at position 4045 start at offset 4095, so one byte goes here and the other at
    // offset 40 of the next page.
    const int32_t part = std::min(pageSize - offset, count - done);
    transfer(pageNo, offset, part, done);
    done += part;
    if (next == -1) break;
    pageNo = next;
    offset = kPageHeaderSize;
  }
}

// Only the start position is checked. If the chain ends early, the rest of the caller's buffer
// keeps what it held.
void TOrvInternalDBDirectAccessFile::ReadBuffer(void* buffer, int32_t count, int32_t position) {
  CheckOpened("DirectReadBuffer");
  auto* bytes = static_cast<uint8_t*>(buffer);
  Transfer(count, position, [&](int32_t pageNo, int32_t offset, int32_t part, int32_t done) {
    LPageManager->ReadPageRegion(bytes + done, pageNo, static_cast<uint16_t>(offset),
                                 static_cast<uint16_t>(part));
  });
}

void TOrvInternalDBDirectAccessFile::WriteBuffer(const void* buffer, int32_t count,
                                                 int32_t position) {
  CheckOpened("DirectWriteBuffer");
  // The limit is the stored size, not FFileSize: in a 12-byte file, 3 bytes at position 10 would
  // end at 13 and are refused. A negative position passes this test and is caught by Locate.
  const int32_t size = GetSize();
  if (int64_t{position} + count > size)
    throw EOrvException(20158, "Cannot write after end of file. FileSize=%d. Position=%d, Count=%d",
                        {size, position, count});
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  Transfer(count, position, [&](int32_t pageNo, int32_t offset, int32_t part, int32_t done) {
    LPageManager->WritePageRegion(bytes + done, pageNo, static_cast<uint16_t>(offset),
                                  static_cast<uint16_t>(part));
  });
}

// Content starts at page offset 50 on the first page, so this lock never meets a byte or region
// lock. It holds programs apart only if they all ask for it.
bool TOrvInternalDBDirectAccessFile::LockFile() {
  CheckOpened("LockFile");
  return LPageManager->LockPageByte(FStartPageNo, 0);
}

bool TOrvInternalDBDirectAccessFile::UnlockFile() {
  CheckOpened("UnlockFile");
  return LPageManager->UnlockPageByte(FStartPageNo, 0);
}

bool TOrvInternalDBDirectAccessFile::LockByte(int32_t byteNo) {
  CheckOpened("LockByte");
  const TPosition at = Locate(byteNo);
  return LPageManager->LockPageByte(at.PageNo, static_cast<uint16_t>(at.Offset));
}

bool TOrvInternalDBDirectAccessFile::UnlockByte(int32_t byteNo) {
  CheckOpened("UnlockByte");
  const TPosition at = Locate(byteNo);
  return LPageManager->UnlockPageByte(at.PageNo, static_cast<uint16_t>(at.Offset));
}

bool TOrvInternalDBDirectAccessFile::IsByteLocked(int32_t byteNo) {
  CheckOpened("IsByteLocked");
  const TPosition at = Locate(byteNo);
  return LPageManager->IsPageByteLocked(at.PageNo, static_cast<uint16_t>(at.Offset));
}

std::vector<TOrvInternalDBDirectAccessFile::TSegment> TOrvInternalDBDirectAccessFile::Segments(
    int32_t byteNo, int32_t byteCount) const {
  std::vector<TSegment> segments;
  if (byteCount <= 0) return segments;
  const TPosition first = Locate(byteNo);
  // Locates the last byte, not the end after it, because a region that ends with its page must not
  // ask for a page beyond it.
  const TPosition last = Locate(static_cast<int32_t>(int64_t{byteNo} + byteCount - 1));
  const int32_t pageSize = LPageManager->GetPageSize();
  // For 100 bytes from 4000 the first part is offset 4050 with 46 bytes and the second is offset
  // 40 with 54.
  for (int32_t index = first.Index; index <= last.Index; ++index) {
    const int32_t from = index == first.Index ? first.Offset : kPageHeaderSize;
    const int32_t to = index == last.Index ? last.Offset + 1 : pageSize;
    segments.push_back({FFilePages.Items[index], from, to - from});
  }
  return segments;
}

bool TOrvInternalDBDirectAccessFile::LockRegion(int32_t byteNo, int32_t byteCount) {
  CheckOpened("LockRegion");
  const std::vector<TSegment> segments = Segments(byteNo, byteCount);
  for (size_t i = 0; i < segments.size(); ++i) {
    if (LPageManager->LockPageRegion(segments[i].PageNo, static_cast<uint16_t>(segments[i].Offset),
                                     static_cast<uint16_t>(segments[i].Count)))
      continue;
    // Gives back the parts taken before the refused one, which was itself never locked. An empty
    // region has no parts and counts as taken.
    while (i-- > 0)
      LPageManager->UnlockPageRegion(segments[i].PageNo, static_cast<uint16_t>(segments[i].Offset),
                                     static_cast<uint16_t>(segments[i].Count));
    return false;
  }
  return true;
}

bool TOrvInternalDBDirectAccessFile::UnlockRegion(int32_t byteNo, int32_t byteCount) {
  CheckOpened("UnlockRegion");
  bool released = true;
  // The unlock call stands left of the && so that it still runs for the remaining parts after one
  // has failed.
  for (const TSegment& segment : Segments(byteNo, byteCount))
    released = LPageManager->UnlockPageRegion(segment.PageNo, static_cast<uint16_t>(segment.Offset),
                                              static_cast<uint16_t>(segment.Count)) &&
               released;
  return released;
}

bool TOrvInternalDBDirectAccessFile::IsRegionLocked(int32_t byteNo, int32_t byteCount) {
  CheckOpened("IsRegionLocked");
  for (const TSegment& segment : Segments(byteNo, byteCount))
    if (LPageManager->IsPageRegionLocked(segment.PageNo, static_cast<uint16_t>(segment.Offset),
                                         static_cast<uint16_t>(segment.Count)))
      return true;
  return false;
}

}  // namespace orv
