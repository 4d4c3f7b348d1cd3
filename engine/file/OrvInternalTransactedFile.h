// TOrvInternalDBTransactedAccessFile: an internal file of the database file whose whole content is
// written and read at once, optionally compressed, through the page cache, so that a change
// belongs to a session and becomes visible at its commit like any table page. The system
// directory, the table list and each table's metadata and most-updated state are such files.
//
// The file is a chain of pages of one page type linked by NextPageNo (OrvInternalFileHeader.h
// gives the layout). The object is closed (StartPageNo -1) until CreateFile or OpenFile; every
// operation on a closed file raises 30389 naming it.
//
// Data read from the file is untrusted: a chain that loops raises 20300, and a stored size is
// checked against the pages its chain really has before any buffer is taken for it (30388).
#pragma once

#include <cstdint>
#include <vector>

#include "engine/foundations/OrvCompression.h"

namespace orv {

class TOrvDiskPageManager;
class TOrvPageGuard;

class TOrvInternalDBTransactedAccessFile {
public:
  // Closed; pageTypeID is the type of every page of the chain.
  TOrvInternalDBTransactedAccessFile(TOrvDiskPageManager& pageManager, uint16_t pageTypeID);

  // Adds the first page for the session, holding an empty file. 30383 when the file is open.
  void CreateFile(int32_t sessionID);
  // Opens the chain starting at startPageNo (-1 keeps the one already set).
  void OpenFile(int32_t startPageNo);
  // Removes every page of the chain for the session (opening it first unless startPageNo is -1)
  // and closes the file. 20300 when the chain loops.
  void DeleteFile(int32_t sessionID, int32_t startPageNo);
  // Rewrites the first page's page header and an empty file header, with CRC errors ignored
  // while the page is read (repair). The page is not marked dirty: the next WriteFile carries
  // the change. 20301 when the file is closed.
  void InitFileHeader(int32_t sessionID);
  // Sets the header to newSize stored bytes of decompressedSize content, growing the chain by new
  // pages or cutting it; cut pages are freed at the session's commit. 20300 when the chain is
  // shorter than its stored size or loops.
  void SetFileSize(int32_t sessionID, int32_t newSize, int32_t decompressedSize,
                   TOrvCompressionAlgorithm compressionAlgorithm);
  // The file header; fileWasChanged is True when the first page was read from the file during
  // the call rather than found current in the cache.
  void GetFileSize(int32_t sessionID, int32_t& size, int32_t& decompressedSize,
                   TOrvCompressionAlgorithm& compressionAlgorithm, bool& fileWasChanged,
                   bool synchronizeAllowed);
  // The size of the content (DecompressedSize).
  int32_t GetSize(int32_t sessionID);
  // The first count bytes of the content. 30387 when the content is shorter than count, 30388
  // when the chain holds fewer bytes than the header says, 20189 when the stored bytes do not
  // decompress, 20412 for a negative count.
  void ReadFile(int32_t sessionID, void* buffer, int32_t count, bool synchronizeAllowed);
  // The whole content, read as ReadFile does; an uncompressed file's size is checked against its
  // chain before the buffer is taken, and a ZLIB or BZIP file's buffer grows with its data.
  std::vector<uint8_t> ReadContent(int32_t sessionID, bool synchronizeAllowed);
  // Replaces the content with count bytes, compressed unless the algorithm is acaNone. 20187
  // when compression fails (which includes count 0), 20412 for a negative count.
  void WriteFile(int32_t sessionID, const void* buffer, int32_t count,
                 TOrvCompressionAlgorithm algorithm, int32_t compressionMode);
  // The whole-file lock: byte 0 of the first page. False when the system refuses it.
  bool LockFile();
  bool UnlockFile();

  TOrvDiskPageManager& GetPageManager() const { return *LPageManager; }
  int32_t GetStartPageNo() const { return FStartPageNo; }
  uint16_t GetPageTypeID() const { return FPageTypeID; }

private:
  void CheckOpened(const char* operation) const;
  // The numbers of the chain's first pages, at most count of them: fewer when the chain ends
  // first. 20300 when a page comes round again.
  std::vector<int32_t> ChainPages(int32_t sessionID, int32_t count, bool synchronizeAllowed);
  // The chain pages that hold `wanted` stored bytes; 30388 (naming the stored size) when the chain
  // holds fewer.
  std::vector<int32_t> CheckedChain(int32_t sessionID, int32_t wanted, int32_t size,
                                    bool synchronizeAllowed);
  // Copies count stored bytes from the chain's pages into target.
  void CopyStored(int32_t sessionID, const std::vector<int32_t>& chain, int32_t count,
                  uint8_t* target, bool synchronizeAllowed);
  // The content of a compressed file; 20189 when the stored bytes do not decompress to exactly
  // decompressedSize bytes.
  TOrvCompressionBuffer Decompressed(int32_t sessionID, int32_t size, int32_t decompressedSize,
                                     TOrvCompressionAlgorithm algorithm, bool synchronizeAllowed);
  // SetFileSize, answering the first page still in use (its header written, marked dirty).
  TOrvPageGuard Resize(int32_t sessionID, int32_t newSize, int32_t decompressedSize,
                       TOrvCompressionAlgorithm compressionAlgorithm);
  // Links the page to the next one (-1 ends the chain) and marks it dirty.
  void SetNextPageNo(int32_t sessionID, int32_t pageNo, int32_t nextPageNo);

  TOrvDiskPageManager* LPageManager;
  int32_t FStartPageNo = -1;  // -1: closed
  uint16_t FPageTypeID;
};

}  // namespace orv
