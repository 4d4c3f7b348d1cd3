// TOrvDiskBlobManager: the values of the BLOB, CLOB and wide CLOB fields of one disk table, kept
// apart from the records on BLOB pages (page type 11) in the compressed form a compressed BLOB
// stream gives. A value of S bytes is small when S + 24 < PageDataSize and then shares a page with
// others (OrvSmallBlobPage.h, a page found through the table's BLOB page index); otherwise it is
// large and takes pages of its own (OrvLargeBlob.h).
//
// The BLOB id, stored in the record in place of the value, is a TOrvPageItemID: PageNo 0 or -1 no
// stored value; (page, 0xFFFF) a large value; (page, item) a small value, item 255 told apart from
// a large value by looking at the page. Deleting a value leaves the id (-1, 0xFFFF).
//
// In a memory record a BLOB field holds the id and a 32-bit handle of the value's cache. Handles
// come from a counter of this manager and are never given out twice while it lives; a handle that
// names no listed cache (a stale copy of a buffer) counts as no cache.
//
// No lock of its own: the table data calls it under the database's critical section.
#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "engine/file/OrvBlobPageLayout.h"
#include "engine/foundations/OrvCompression.h"
#include "engine/storage/OrvBTreePageIndex.h"
#include "engine/storage/OrvPageItemID.h"
#include "engine/storage/OrvTableData.h"

namespace orv {

class TOrvBaseFieldManager;
class TOrvBaseRecordManager;
class TOrvDiskPageManager;
class TOrvLocalBLOBStream;
class TStream;

class TOrvDiskBlobManager {
public:
  TOrvDiskBlobManager(TOrvDiskPageManager& pageManager, TOrvBaseFieldManager& fieldManager,
                      TOrvBaseRecordManager& recordManager);
  // Frees the caches left quietly; Close checks first.
  ~TOrvDiskBlobManager();
  TOrvDiskBlobManager(const TOrvDiskBlobManager&) = delete;
  TOrvDiskBlobManager& operator=(const TOrvDiskBlobManager&) = delete;

  // The end-of-life check: 20150 "Blob cache not released" while caches are listed.
  void Close();

  // A new empty BLOB page index, under the engine's own session (-2).
  void CreateBlobPageIndex();
  // The metadata block: the index's root page number (Int32); 20422 for a short read or write.
  void LoadMetadata(TStream& stream);
  void SaveMetadata(TStream& stream) const;

  // When the table has BLOB fields: deletes the stored values of every record and empties the
  // index; Delete then drops the index.
  void Empty(int32_t sessionID);
  void Delete(int32_t sessionID);

  // Caches the field's stored value when it has none yet.
  void ReadBlob(int32_t sessionID, void* recordBuffer, int32_t fieldNo);
  // Stores a modified cached value anew (the old stored value deleted first), writes its id into
  // the buffer and frees the cache; an empty value leaves the id (-1, 0xFFFF). On failure the
  // cache stays modified and the buffer keeps the old id.
  void WriteBlob(int32_t sessionID, void* recordBuffer, int32_t fieldNo);
  void WriteBlobs(int32_t sessionID, void* recordBuffer);
  // For a field that is not NULL: deletes its stored value and clears the cache's Modified flag;
  // the id in the buffer stays.
  void DeleteBlob(int32_t sessionID, void* recordBuffer, int32_t fieldNo);
  void DeleteBlobs(int32_t sessionID, void* recordBuffer);

  // Writes the cached value to the stream and gives its block count and size (both 0, nothing
  // written, for a NULL field); 20162 "Cannot read BLOB field value" when there is none.
  void CopyBlobFromRecordBufferToStream(int32_t sessionID, void* recordBuffer, int32_t fieldNo,
                                        TOrvBLOBDescriptor& blobDescriptor, TStream& stream);
  // A modified local BLOB stream replaces the field's cache with its compressed data (modified);
  // the field becomes NULL when the stream is empty.
  void CopyBlobFromStreamToRecordBuffer(void* recordBuffer, int32_t fieldNo,
                                        TOrvLocalBLOBStream& stream);
  // Frees the field's cache unless it is modified and forceClear is false. Nothing for a nil
  // buffer.
  void ClearBlobInRecordBuffer(void* recordBuffer, int32_t fieldNo, bool forceClear);
  // The cached value itself (not a copy, valid while the cache lives) with its sizes; a NULL
  // field gives zeros and nil. 20291 "Cannot read BLOB field value" when there is none.
  void GetDirectBlobInfoFromRecordBuffer(int32_t sessionID, void* recordBuffer, int32_t fieldNo,
                                         TOrvPartialTemporaryBLOBDescriptor& blobDescriptor,
                                         uint8_t*& pBlobData);
  // Replaces the field's cache with a modified copy of the given compressed data; the field
  // becomes NULL when there is none.
  void SetDirectBlobInfoFromRecordBuffer(void* recordBuffer, int32_t fieldNo,
                                         const TOrvPartialTemporaryBLOBDescriptor& blobDescriptor,
                                         const uint8_t* pBlobData);

  // The field's cache, nil when its handle names none.
  TOrvDiskBLOBCache* GetBlobCache(const void* recordBuffer, int32_t fieldNo) const;
  int32_t GetBlobCacheCount() const { return static_cast<int32_t>(FBlobCacheList.size()); }
  TOrvBTreeBlobPageIndex& GetBlobPageIndex() { return *FBlobPageIndex; }

private:
  // A new empty cache, listed and referenced from the field (the old one freed whatever it is).
  TOrvDiskBLOBCache& NewBlobCache(void* recordBuffer, int32_t fieldNo);
  void LoadStoredValue(int32_t sessionID, const TOrvPageItemID& blobID,
                       TOrvDiskBLOBCache& blobCache);
  void DeleteStoredValue(int32_t sessionID, const TOrvPageItemID& blobID);
  TOrvPageItemID StoreSmallValue(int32_t sessionID, const TOrvDiskBLOBCache& blobCache);
  // Whether a value with this id is taken for a large one.
  bool IsLargeID(int32_t sessionID, const TOrvPageItemID& blobID);
  uint8_t* FieldAt(const void* recordBuffer, int32_t fieldNo) const;

  TOrvDiskPageManager* LPageManager;
  TOrvBaseFieldManager* LFieldManager;
  TOrvBaseRecordManager* LRecordManager;
  std::map<uint32_t, std::unique_ptr<TOrvDiskBLOBCache>> FBlobCacheList;  // by handle
  uint32_t FLastHandle = 0;  // handles start at 1; 0 is no cache
  std::unique_ptr<TOrvBTreeBlobPageIndex> FBlobPageIndex;
};

}  // namespace orv
