/*
 * Reads and writes whole internal files, optionally compressed, through the page manager on behalf
 * of a session. WriteFile compresses first, lets Resize fit the chain and store the header, then
 * copies the bytes along the links. Reading goes the other way: the header gives the sizes,
 * CheckedChain collects the pages and proves they hold enough, CopyStored gathers the bytes and
 * Decompressed unpacks them if needed. The object itself keeps only the start page number, so
 * sizes and links are taken from the pages at each call.
 */
#include "engine/file/OrvInternalTransactedFile.h"

#include <algorithm>
#include <cstring>
#include <unordered_set>

#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvInternalFileHeader.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/foundations/OrvPPM.h"

namespace orv {
namespace {

constexpr int32_t kHeaderSize = TOrvInternalFileHeader::StoredSize;

// Zero is allowed: an empty file still has its first page with the header.
void CheckCount(int32_t count) {
  if (count < 0) throw EOrvException(20412, "Invalid internal file size: %d", {count});
}

// Restores the page manager's CRC setting when it goes.
class TIgnoreCRCErrors {
public:
  explicit TIgnoreCRCErrors(TOrvDiskPageManager& manager)
      : FManager(manager), FSaved(manager.GetIgnoreCRCErrors()) {
    manager.SetIgnoreCRCErrors(true);
  }
  // Puts back the saved value rather than false, so a caller that had already switched the setting
  // on keeps it.
  ~TIgnoreCRCErrors() { FManager.SetIgnoreCRCErrors(FSaved); }
  // A copy would restore the setting a second time, possibly while another scope still relies on
  // it.
  TIgnoreCRCErrors(const TIgnoreCRCErrors&) = delete;
  TIgnoreCRCErrors& operator=(const TIgnoreCRCErrors&) = delete;

private:
  TOrvDiskPageManager& FManager;
  bool FSaved;
};

}  // namespace

TOrvInternalDBTransactedAccessFile::TOrvInternalDBTransactedAccessFile(
    TOrvDiskPageManager& pageManager, uint16_t pageTypeID)
    : LPageManager(&pageManager), FPageTypeID(pageTypeID) {}

void TOrvInternalDBTransactedAccessFile::CheckOpened(const char* operation) const {
  if (FStartPageNo == -1)
    throw EOrvException(30389, "Cannot perform this operation (%s) on closed internal file",
                        {operation});
}

// A new file is a single page whose header says 0 bytes, not compressed. It grows when SetFileSize
// or WriteFile is called.
void TOrvInternalDBTransactedAccessFile::CreateFile(int32_t sessionID) {
  if (FStartPageNo != -1)
    throw EOrvException(30383, "Cannot create internal file. File already exists. StartPageNo=%d",
                        {FStartPageNo});
  TOrvPageGuard page = TOrvPageGuard::Add(*LPageManager, sessionID, FPageTypeID);
  TOrvInternalFileHeader{}.Store(page->GetPageData());
  FStartPageNo = page->GetPageNo();
}

// Reads nothing, so a wrong start page shows only when a later call fetches it. Passing -1 keeps
// the page already set.
void TOrvInternalDBTransactedAccessFile::OpenFile(int32_t startPageNo) {
  if (startPageNo != -1) FStartPageNo = startPageNo;
}

// Goes by the links alone and ignores the stored size. On a closed file with -1 passed the loop
// does not run, and nothing is raised.
void TOrvInternalDBTransactedAccessFile::DeleteFile(int32_t sessionID, int32_t startPageNo) {
  OpenFile(startPageNo);
  std::unordered_set<int32_t> seen;
  int32_t links = 0;
  for (int32_t pageNo = FStartPageNo; pageNo != -1; ++links) {
    if (!seen.insert(pageNo).second) RaiseBrokenInternalFileChain(links);
    // The inner block ends the guard's hold on the page before RemovePage is called for it, and
    // the link is copied out while the page is still held.
    int32_t next;
    {
      TOrvPageGuard page = TOrvPageGuard::Get(*LPageManager, sessionID, pageNo, FPageTypeID);
      next = page->GetPageHeader().NextPageNo;
    }
    LPageManager->RemovePage(sessionID, pageNo);
    pageNo = next;
  }
  FStartPageNo = -1;
}

void TOrvInternalDBTransactedAccessFile::InitFileHeader(int32_t sessionID) {
  if (FStartPageNo == -1) throw EOrvException(20301, "Invalid page number");
  // Declared before the page guard, so the page is let go first and the CRC setting is restored
  // after it.
  TIgnoreCRCErrors ignore(*LPageManager);
  TOrvPageGuard page = TOrvPageGuard::Get(*LPageManager, sessionID, FStartPageNo, FPageTypeID);
  page->InitHeader();
  // Set after InitHeader, so that the initialisation cannot overwrite the type.
  page->SetHeaderPageType(FPageTypeID);
  TOrvInternalFileHeader{}.Store(page->GetPageData());
}

// Collects at most count page numbers from the start page on. A chain that ends sooner gives a
// shorter list without an error, so callers must compare the length with what they need.
std::vector<int32_t> TOrvInternalDBTransactedAccessFile::ChainPages(int32_t sessionID,
                                                                    int32_t count,
                                                                    bool synchronizeAllowed) {
  // A page met twice is a loop. Most files are a page or two long (a table's counters are read
  // at every insert), so a short chain is searched as it stands; a long one keeps a set.
  constexpr size_t kSearchedChain = 16;
  std::vector<int32_t> pages;
  std::unordered_set<int32_t> seen;
  for (int32_t pageNo = FStartPageNo; pageNo != -1 && static_cast<int32_t>(pages.size()) < count;) {
    // Runs once, when the list has exactly 16 pages: the set takes them all over before its first
    // lookup, so a loop back to an early page is still found.
    if (pages.size() == kSearchedChain) seen.insert(pages.begin(), pages.end());
    const bool met = pages.size() < kSearchedChain
                         ? std::find(pages.begin(), pages.end(), pageNo) != pages.end()
                         : !seen.insert(pageNo).second;
    if (met) RaiseBrokenInternalFileChain(static_cast<int32_t>(pages.size()));
    pages.push_back(pageNo);
    // The guard lasts for one turn of the loop, so only one page of the chain is held at a time.
    TOrvPageGuard page =
        TOrvPageGuard::Get(*LPageManager, sessionID, pageNo, FPageTypeID, synchronizeAllowed);
    pageNo = page->GetPageHeader().NextPageNo;
  }
  return pages;
}

void TOrvInternalDBTransactedAccessFile::SetNextPageNo(int32_t sessionID, int32_t pageNo,
                                                       int32_t nextPageNo) {
  TOrvPageGuard page = TOrvPageGuard::Get(*LPageManager, sessionID, pageNo, FPageTypeID);
  // The whole header is read, changed and stored back, so its other fields stay as they were.
  TOrvDiskPageHeader header = page->GetPageHeader();
  header.NextPageNo = nextPageNo;
  page->SetPageHeader(header);
  page->SetIsDirty(true);
}

void TOrvInternalDBTransactedAccessFile::SetFileSize(
    int32_t sessionID, int32_t newSize, int32_t decompressedSize,
    TOrvCompressionAlgorithm compressionAlgorithm) {
  // The guard that comes back is dropped at once, which lets the first page go.
  Resize(sessionID, newSize, decompressedSize, compressionAlgorithm);
}

// Fits the chain to newSize, writes the file header and returns the first page still held, so that
// WriteFile can go on from it. With 4056 data bytes a page, going from 6000 to 9000 bytes adds one
// page to two, and going from 6000 to 12 cuts the second one off. Content bytes are not touched
// here.
TOrvPageGuard TOrvInternalDBTransactedAccessFile::Resize(
    int32_t sessionID, int32_t newSize, int32_t decompressedSize,
    TOrvCompressionAlgorithm compressionAlgorithm) {
  CheckOpened("SetSize");
  CheckCount(newSize);
  const int32_t dataSize = LPageManager->GetPageDataSize();
  TOrvPageGuard first = TOrvPageGuard::Get(*LPageManager, sessionID, FStartPageNo, FPageTypeID);
  const int32_t storedSize = TOrvInternalFileHeader::Load(first->GetPageData()).Size;
  // A negative stored size says nothing about the chain, so the page count is taken as already
  // right and no page is added or removed.
  const int32_t oldPages = InternalFilePageCount(storedSize < 0 ? newSize : storedSize, dataSize);
  const int32_t newPages = InternalFilePageCount(newSize, dataSize);

  if (newPages != oldPages) {
    // The chain is walked and relinked from its first page, which is not kept in use meanwhile.
    first = TOrvPageGuard();
    if (newPages > oldPages) {
      const std::vector<int32_t> chain = ChainPages(sessionID, oldPages, true);
      // New pages must hang on the true end of the chain. If it is shorter than its stored size
      // demands, there is no telling what was lost, and the resize stops.
      if (static_cast<int32_t>(chain.size()) < oldPages)
        RaiseBrokenInternalFileChain(static_cast<int32_t>(chain.size()));
      int32_t last = chain.back();
      for (int32_t i = oldPages; i < newPages; ++i) {
        TOrvPageGuard added = TOrvPageGuard::Add(*LPageManager, sessionID, FPageTypeID);
        // Links the new page behind the current last one, which then moves on so that several
        // pages keep their order.
        SetNextPageNo(sessionID, last, added->GetPageNo());
        last = added->GetPageNo();
      }
    } else {
      // The pages cut off the chain go back to the free space at the session's commit.
      const std::vector<int32_t> chain = ChainPages(sessionID, oldPages, true);
      // Shrinking needs only the pages that stay, so a chain shorter than its old size is accepted
      // as long as it reaches that far.
      if (static_cast<int32_t>(chain.size()) < newPages)
        RaiseBrokenInternalFileChain(static_cast<int32_t>(chain.size()));
      // The cut is made before the pages are removed, so the kept part never leads to a removed
      // page.
      SetNextPageNo(sessionID, chain[newPages - 1], -1);
      for (size_t i = newPages; i < chain.size(); ++i)
        LPageManager->RemovePage(sessionID, chain[i]);
    }
    first = TOrvPageGuard::Get(*LPageManager, sessionID, FStartPageNo, FPageTypeID);
  }

  // The header is written only after the chain has been fitted, so a broken chain raises before
  // the new size is recorded.
  TOrvInternalFileHeader header;
  header.Size = newSize;
  header.DecompressedSize = decompressedSize;
  header.CompressionAlgorithm = compressionAlgorithm;
  header.Store(first->GetPageData());
  first->SetIsDirty(true);
  return first;
}

void TOrvInternalDBTransactedAccessFile::GetFileSize(int32_t sessionID, int32_t& size,
                                                     int32_t& decompressedSize,
                                                     TOrvCompressionAlgorithm& compressionAlgorithm,
                                                     bool& fileWasChanged,
                                                     bool synchronizeAllowed) {
  CheckOpened("GetSize");
  TOrvPageGuard first =
      TOrvPageGuard::Get(*LPageManager, sessionID, FStartPageNo, FPageTypeID, synchronizeAllowed);
  const TOrvInternalFileHeader header = TOrvInternalFileHeader::Load(first->GetPageData());
  size = header.Size;
  decompressedSize = header.DecompressedSize;
  compressionAlgorithm = header.CompressionAlgorithm;
  // Tells about the first page only. A reload of a later page does not show here.
  fileWasChanged = first->GetReloaded();
}

int32_t TOrvInternalDBTransactedAccessFile::GetSize(int32_t sessionID) {
  int32_t size, decompressedSize;
  TOrvCompressionAlgorithm algorithm;
  bool changed;
  GetFileSize(sessionID, size, decompressedSize, algorithm, changed, true);
  // Answers the content size, which for a compressed file differs from the bytes stored in the
  // chain.
  return decompressedSize;
}

// Returns the pages needed for wanted bytes, or raises 30388 if they cannot hold them. The size
// argument serves only the message. Callers rely on this check before they allocate a buffer or
// copy.
std::vector<int32_t> TOrvInternalDBTransactedAccessFile::CheckedChain(int32_t sessionID,
                                                                      int32_t wanted, int32_t size,
                                                                      bool synchronizeAllowed) {
  const int32_t dataSize = LPageManager->GetPageDataSize();
  std::vector<int32_t> chain =
      ChainPages(sessionID, InternalFilePageCount(wanted, dataSize), synchronizeAllowed);
  // The first page gives 10 bytes to the file header: two pages of 4056 hold 8102. A request for
  // 9000 bytes that finds only these two pages fails and reports 8102 as readable.
  const int64_t held = int64_t{dataSize} * static_cast<int64_t>(chain.size()) - kHeaderSize;
  if (wanted < 0 || held < wanted) {
    // The upper bound is kept at 0 or more, since clamp needs its limits in order even when wanted
    // is negative.
    const int32_t readable =
        static_cast<int32_t>(std::clamp<int64_t>(held, 0, std::max(wanted, 0)));
    throw EOrvException(
        30388, "Cannot read %d bytes from internal file. FileSize=%d. ReadSize=%d, Count=%d",
        {wanted, size, readable, wanted});
  }
  return chain;
}

// The chain must already be checked to hold count bytes and target must have room for them,
// because a chain that runs out ends the copy without an error.
void TOrvInternalDBTransactedAccessFile::CopyStored(int32_t sessionID,
                                                    const std::vector<int32_t>& chain,
                                                    int32_t count, uint8_t* target,
                                                    bool synchronizeAllowed) {
  const int32_t dataSize = LPageManager->GetPageDataSize();
  int32_t copied = 0;
  for (size_t i = 0; i < chain.size() && copied < count; ++i) {
    TOrvPageGuard page =
        TOrvPageGuard::Get(*LPageManager, sessionID, chain[i], FPageTypeID, synchronizeAllowed);
    // Only the first page carries the file header. For 6000 bytes this copies 4046 from the first
    // page and 1954 from the second.
    const int32_t offset = i == 0 ? kHeaderSize : 0;
    const int32_t part = std::min(dataSize - offset, count - copied);
    std::memcpy(target + copied, page->GetPageData() + offset, part);
    copied += part;
  }
}

// Returns exactly decompressedSize bytes or raises. ReadContent and ReadFile copy from the result
// by that size without checking it again.
TOrvCompressionBuffer TOrvInternalDBTransactedAccessFile::Decompressed(
    int32_t sessionID, int32_t size, int32_t decompressedSize, TOrvCompressionAlgorithm algorithm,
    bool synchronizeAllowed) {
  // PPM is told the size it decodes to: a size the stored bytes cannot reach is damage, refused
  // before any buffer is taken.
  if (algorithm == acaPPM && decompressedSize > PPMMaxDecompressedSize(size))
    throw EOrvException(20189, "Table file decompression error. Possible table corruption (%s)",
                        {"DecompressedSize=" + std::to_string(decompressedSize) +
                         " is beyond what " + std::to_string(size) + " stored bytes decode to"});
  // The chain must hold the stored bytes before a buffer is taken for them.
  const std::vector<int32_t> chain = CheckedChain(sessionID, size, size, synchronizeAllowed);
  // A negative size has already been refused by CheckedChain, so it cannot reach this allocation.
  TOrvMemoryBlock stored(size);
  CopyStored(sessionID, chain, size, stored.Get(), synchronizeAllowed);
  // ZLIB and BZIP output grows as the data asks, so a damaged DecompressedSize asks for no memory;
  // PPM needs the size.
  TOrvCompressionBuffer content;
  int32_t contentSize = algorithm == acaPPM ? decompressedSize : 0;
  // Decoding that succeeds but gives another length than the header states also counts as damage.
  if (!DecompressBuffer(algorithm, stored.Get(), size, content, contentSize) ||
      contentSize != decompressedSize)
    throw EOrvException(20189, "Table file decompression error. Possible table corruption (%s)",
                        {GetLastCompressionError()});
  return content;
}

// Takes the length from the header, so the caller need not know it, and returns the whole content
// in a buffer of its own.
std::vector<uint8_t> TOrvInternalDBTransactedAccessFile::ReadContent(int32_t sessionID,
                                                                     bool synchronizeAllowed) {
  CheckOpened("ReadFile");
  int32_t size, decompressedSize;
  TOrvCompressionAlgorithm algorithm;
  bool changed;
  GetFileSize(sessionID, size, decompressedSize, algorithm, changed, synchronizeAllowed);
  if (algorithm != acaNone) {
    const TOrvCompressionBuffer content =
        Decompressed(sessionID, size, decompressedSize, algorithm, synchronizeAllowed);
    return {content.get(), content.get() + decompressedSize};
  }
  const std::vector<int32_t> chain =
      CheckedChain(sessionID, decompressedSize, size, synchronizeAllowed);
  // CheckedChain has refused a negative or unreachable size by now, so a damaged header cannot ask
  // for a huge vector.
  std::vector<uint8_t> content(decompressedSize);
  CopyStored(sessionID, chain, decompressedSize, content.data(), synchronizeAllowed);
  return content;
}

// Copies the first count bytes of the content, and buffer must have room for them. Asking for less
// than the whole is allowed, asking for more raises 30387.
void TOrvInternalDBTransactedAccessFile::ReadFile(int32_t sessionID, void* buffer, int32_t count,
                                                  bool synchronizeAllowed) {
  CheckOpened("ReadFile");
  CheckCount(count);
  int32_t size, decompressedSize;
  TOrvCompressionAlgorithm algorithm;
  bool changed;
  GetFileSize(sessionID, size, decompressedSize, algorithm, changed, synchronizeAllowed);
  if (decompressedSize < count)
    throw EOrvException(30387, "Cannot read internal file. FileSize=%d. ReadSize=%d",
                        {decompressedSize, count});
  if (algorithm == acaNone) {
    // Only the pages that hold the first count bytes are walked, so a short read of a long file
    // stays cheap.
    const std::vector<int32_t> chain = CheckedChain(sessionID, count, size, synchronizeAllowed);
    CopyStored(sessionID, chain, count, static_cast<uint8_t*>(buffer), synchronizeAllowed);
    return;
  }
  // Compressed content is decoded as a whole even for a short read, because its start is not kept
  // separately.
  const TOrvCompressionBuffer content =
      Decompressed(sessionID, size, decompressedSize, algorithm, synchronizeAllowed);
  // With a count of 0 the buffer may be null, and memcpy must not be given a null pointer even for
  // no bytes.
  if (count > 0) std::memcpy(buffer, content.get(), count);
}

// Replaces the whole content. Compression comes before the resize because the chain is sized by
// the compressed length, and so a failed compression leaves the file as it was.
void TOrvInternalDBTransactedAccessFile::WriteFile(int32_t sessionID, const void* buffer,
                                                   int32_t count,
                                                   TOrvCompressionAlgorithm algorithm,
                                                   int32_t compressionMode) {
  CheckOpened("WriteFile");
  CheckCount(count);
  const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
  int32_t size = count;
  TOrvCompressionBuffer compressed;
  if (algorithm != acaNone) {
    if (!CompressBuffer(algorithm, static_cast<uint8_t>(compressionMode), buffer, count, compressed,
                        size))
      throw EOrvException(20187, "Table file compression error");
    bytes = compressed.get();
  }
  // The first page comes from the resize, its header written.
  TOrvPageGuard page = Resize(sessionID, size, count, algorithm);

  const int32_t dataSize = LPageManager->GetPageDataSize();
  // The same count Resize used, so each page visited below should have a link to the next.
  const int32_t pages = InternalFilePageCount(size, dataSize);
  int32_t written = 0;
  for (int32_t i = 0; i < pages; ++i) {
    if (i > 0) {
      // The link is read while the page is still held. The page is then let go before the next is
      // fetched, so that the two are not held together.
      const int32_t pageNo = page->GetPageHeader().NextPageNo;
      page = TOrvPageGuard();
      if (pageNo == -1) RaiseBrokenInternalFileChain(i);
      page = TOrvPageGuard::Get(*LPageManager, sessionID, pageNo, FPageTypeID);
    }
    const int32_t offset = i == 0 ? kHeaderSize : 0;
    const int32_t part = std::min(dataSize - offset, size - written);
    // An empty content still visits the first page with nothing to copy, and its buffer may be
    // null.
    if (part > 0) std::memcpy(page->GetPageData() + offset, bytes + written, part);
    written += part;
    page->SetIsDirty(true);
  }
}

// Takes no session: the lock is on byte 0 of the first page, the same byte the direct file uses
// for its whole-file lock. A refusal is answered with false, not raised.
bool TOrvInternalDBTransactedAccessFile::LockFile() {
  CheckOpened("LockFile");
  return LPageManager->LockPageByte(FStartPageNo, 0);
}

bool TOrvInternalDBTransactedAccessFile::UnlockFile() {
  CheckOpened("UnlockFile");
  return LPageManager->UnlockPageByte(FStartPageNo, 0);
}

}  // namespace orv
