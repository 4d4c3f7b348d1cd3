/*
 * Moves BLOB field values between record buffers, in-memory caches and the table's BLOB pages. A
 * read follows the id in the record to the stored bytes and leaves them in a cache that the buffer
 * names by handle; a write goes the other way and puts a new id into the buffer. The cache's
 * Modified flag links the two halves: setters raise it, and WriteBlob skips a cache without it.
 * Since WriteBlob changes the id, a record has to be stored after its BLOBs are written. Small
 * values also go through the page index, which must be created or opened first.
 */
#include "engine/file/OrvDiskBlobManager.h"

#include <cstring>
#include <vector>

#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvLargeBlob.h"
#include "engine/file/OrvSmallBlobPage.h"
#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvFieldManager.h"
#include "engine/storage/OrvLocalBLOBStream.h"
#include "engine/storage/OrvRecordManager.h"
#include "engine/storage/OrvStoredForm.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

constexpr int32_t EngineSessionID = -2;
constexpr int32_t MetadataCode = 20422;
constexpr uint16_t AmbiguousItemID = 255;
constexpr uint16_t LargeItemID = 0xFFFF;
// The id a deleted value leaves.
constexpr TOrvPageItemID NoBlobID{-1, LargeItemID};
// The entry's page count that a small value must leave room for.
constexpr int32_t SmallPageOverhead = 2;

// Page 0 is refused along with negative numbers, so a zero-filled record buffer names no stored
// value.
bool NamesStoredValue(const TOrvPageItemID& blobID) { return blobID.PageNo > 0; }

}  // namespace

// Keeps plain pointers to the three managers, which must outlive this object. The index is only
// constructed here: CreateBlobPageIndex (new table) or LoadMetadata (existing one) has to run
// before values are stored or deleted.
TOrvDiskBlobManager::TOrvDiskBlobManager(TOrvDiskPageManager& pageManager,
                                         TOrvBaseFieldManager& fieldManager,
                                         TOrvBaseRecordManager& recordManager)
    : LPageManager(&pageManager),
      LFieldManager(&fieldManager),
      LRecordManager(&recordManager),
      FBlobPageIndex(std::make_unique<TOrvBTreeBlobPageIndex>(pageManager)) {}

TOrvDiskBlobManager::~TOrvDiskBlobManager() = default;

// A cache still listed may hold a modified value that was not written, so this raises an error and
// does not drop it.
void TOrvDiskBlobManager::Close() {
  if (!FBlobCacheList.empty()) throw EOrvException(20150, "Blob cache not released");
}

void TOrvDiskBlobManager::CreateBlobPageIndex() { FBlobPageIndex->CreateIndex(EngineSessionID); }

void TOrvDiskBlobManager::LoadMetadata(TStream& stream) {
  FBlobPageIndex->OpenIndex(ReadStored<int32_t>(stream, MetadataCode));
}

void TOrvDiskBlobManager::SaveMetadata(TStream& stream) const {
  WriteStored<int32_t>(stream, FBlobPageIndex->GetRootPageNo(), MetadataCode);
}

// Walks the records from the first one, because the ids of the stored values are found only there.
// The records must therefore still exist when this runs and be emptied afterwards; until then they
// keep ids whose values are gone.
void TOrvDiskBlobManager::Empty(int32_t sessionID) {
  if (!LFieldManager->BlobFieldsPresent()) return;
  std::vector<uint8_t> record(LRecordManager->GetRecordBufferSize());
  TOrvNavigationInfo info;
  info.GetRecordMode = grmNext;
  info.FirstPosition = true;
  info.RecordBuffer = record.data();
  for (LRecordManager->GetRecordBuffer(sessionID, info); info.GetRecordResult == grrOK;
       LRecordManager->GetRecordBuffer(sessionID, info))
    DeleteBlobs(sessionID, record.data());
  // Comes after the loop because deleting a small value still updates its page's entry in the
  // index.
  FBlobPageIndex->EmptyIndex(sessionID);
}

void TOrvDiskBlobManager::Delete(int32_t sessionID) {
  if (!LFieldManager->BlobFieldsPresent()) return;
  Empty(sessionID);
  FBlobPageIndex->DropIndex(sessionID);
}

// Record buffers

uint8_t* TOrvDiskBlobManager::FieldAt(const void* recordBuffer, int32_t fieldNo) const {
  // The offset is that of the memory record, not the disk one. The cast lets const lookups and
  // writing methods share this calculation.
  return const_cast<uint8_t*>(static_cast<const uint8_t*>(recordBuffer)) +
         LFieldManager->GetFieldDefs().GetDef(fieldNo)->GetMemoryOffset();
}

TOrvDiskBLOBCache* TOrvDiskBlobManager::GetBlobCache(const void* recordBuffer,
                                                     int32_t fieldNo) const {
  // Looking the handle up, with no pointer kept in the record, makes a copied buffer harmless once
  // the cache is freed: the lookup finds nothing. While the cache lives, all copies of the buffer
  // share it.
  const auto handle =
      LoadValue<uint32_t>(FieldAt(recordBuffer, fieldNo) + BLOBCacheHandleOffset);
  const auto found = FBlobCacheList.find(handle);
  return found == FBlobCacheList.end() ? nullptr : found->second.get();
}

TOrvDiskBLOBCache& TOrvDiskBlobManager::NewBlobCache(void* recordBuffer, int32_t fieldNo) {
  // Forced, so an unsaved value is dropped too. Callers therefore prepare their new data before
  // calling this method.
  ClearBlobInRecordBuffer(recordBuffer, fieldNo, true);
  // One more increment would wrap the counter to 0, the handle that means no cache.
  if (FLastHandle == UINT32_MAX)
    throw EOrvException(20426, "No BLOB cache handle is left");
  const uint32_t handle = ++FLastHandle;
  auto& cache = FBlobCacheList[handle];
  cache = std::make_unique<TOrvDiskBLOBCache>();
  StoreValue(FieldAt(recordBuffer, fieldNo) + BLOBCacheHandleOffset, handle);
  return *cache;
}

void TOrvDiskBlobManager::ClearBlobInRecordBuffer(void* recordBuffer, int32_t fieldNo,
                                                  bool forceClear) {
  if (!recordBuffer) return;
  uint8_t* handleAt = FieldAt(recordBuffer, fieldNo) + BLOBCacheHandleOffset;
  const auto found = FBlobCacheList.find(LoadValue<uint32_t>(handleAt));
  // Without forceClear a modified cache stays, since it may be the only copy of the new value.
  if (found == FBlobCacheList.end() || (found->second->Modified && !forceClear)) return;
  FBlobCacheList.erase(found);
  StoreValue<uint32_t>(handleAt, 0);
}

// Values

void TOrvDiskBlobManager::ReadBlob(int32_t sessionID, void* recordBuffer, int32_t fieldNo) {
  // An existing cache wins, so a modified value is not overwritten by the older stored one. The
  // NULL flag is not looked at here; the methods below that read a value test it first.
  if (GetBlobCache(recordBuffer, fieldNo)) return;
  const TOrvPageItemID blobID = TOrvPageItemID::Load(FieldAt(recordBuffer, fieldNo));
  if (!NamesStoredValue(blobID)) return;
  TOrvDiskBLOBCache& cache = NewBlobCache(recordBuffer, fieldNo);
  // If loading throws, the half-filled cache is removed; otherwise the next ReadBlob would find it
  // and take it for the value.
  TScopeGuard dropCache([&] { ClearBlobInRecordBuffer(recordBuffer, fieldNo, true); });
  LoadStoredValue(sessionID, blobID, cache);
  dropCache.Dismiss();
}

void TOrvDiskBlobManager::WriteBlob(int32_t sessionID, void* recordBuffer, int32_t fieldNo) {
  TOrvDiskBLOBCache* cache = GetBlobCache(recordBuffer, fieldNo);
  if (!cache || !cache->Modified) return;
  TOrvPageItemID blobID = TOrvPageItemID::Load(FieldAt(recordBuffer, fieldNo));
  if (NamesStoredValue(blobID)) {
    DeleteStoredValue(sessionID, blobID);
    blobID = NoBlobID;
  }
  // The uncompressed size decides whether there is anything to store. For an empty value with no
  // earlier stored one, the id loaded above is written back unchanged.
  if (cache->UncompressedSize > 0) {
    // With 4056 data bytes on a page, 4031 bytes of data give 4031 + 22 + 2 = 4055, which is
    // small; 4032 give 4056, which is no longer below the limit and goes to pages of its own.
    blobID = cache->DataSize + TOrvBlobHeader::StoredSize + SmallPageOverhead <
                     LPageManager->GetPageDataSize()
                 ? StoreSmallValue(sessionID, *cache)
                 : TOrvPageItemID{StoreLargeBlob(*LPageManager, sessionID, *cache), LargeItemID};
  }
  blobID.Store(FieldAt(recordBuffer, fieldNo));
  // Has to precede the unforced clear, which would otherwise keep the cache.
  cache->Modified = false;
  ClearBlobInRecordBuffer(recordBuffer, fieldNo, false);
}

// Fields are written one by one: if one throws, those before it already have their new ids in the
// buffer.
void TOrvDiskBlobManager::WriteBlobs(int32_t sessionID, void* recordBuffer) {
  const TOrvFieldDefs& defs = LFieldManager->GetFieldDefs();
  for (int32_t fieldNo = 0; fieldNo < defs.GetCount(); ++fieldNo)
    if (IsBLOBBaseType(defs.GetDef(fieldNo)->GetBaseFieldType()))
      WriteBlob(sessionID, recordBuffer, fieldNo);
}

// The value must not be read or deleted again through this buffer, because the old id still stands
// in it.
void TOrvDiskBlobManager::DeleteBlob(int32_t sessionID, void* recordBuffer, int32_t fieldNo) {
  if (GetNullFlag(fieldNo, recordBuffer)) return;
  const TOrvPageItemID blobID = TOrvPageItemID::Load(FieldAt(recordBuffer, fieldNo));
  if (NamesStoredValue(blobID)) DeleteStoredValue(sessionID, blobID);
  // The cache stays listed, but a later WriteBlob will not store it and an unforced clear can free
  // it.
  if (TOrvDiskBLOBCache* cache = GetBlobCache(recordBuffer, fieldNo)) cache->Modified = false;
}

void TOrvDiskBlobManager::DeleteBlobs(int32_t sessionID, void* recordBuffer) {
  const TOrvFieldDefs& defs = LFieldManager->GetFieldDefs();
  for (int32_t fieldNo = 0; fieldNo < defs.GetCount(); ++fieldNo)
    if (IsBLOBBaseType(defs.GetDef(fieldNo)->GetBaseFieldType()))
      DeleteBlob(sessionID, recordBuffer, fieldNo);
}

// Hands out the compressed bytes as they are cached, including a value not yet written. The cache
// remains afterwards, and the caller has to clear it.
void TOrvDiskBlobManager::CopyBlobFromRecordBufferToStream(int32_t sessionID, void* recordBuffer,
                                                           int32_t fieldNo,
                                                           TOrvBLOBDescriptor& blobDescriptor,
                                                           TStream& stream) {
  if (GetNullFlag(fieldNo, recordBuffer)) {
    blobDescriptor.NumBlocks = 0;
    blobDescriptor.UncompressedSize = 0;
    return;
  }
  ReadBlob(sessionID, recordBuffer, fieldNo);
  const TOrvDiskBLOBCache* cache = GetBlobCache(recordBuffer, fieldNo);
  if (!cache) throw EOrvException(20162, "Cannot read BLOB field value");
  if (cache->DataSize > 0) stream.WriteBuffer(cache->BlobData.Get(), cache->DataSize);
  blobDescriptor.NumBlocks = cache->NumBlocks;
  blobDescriptor.UncompressedSize = cache->UncompressedSize;
}

void TOrvDiskBlobManager::CopyBlobFromStreamToRecordBuffer(void* recordBuffer, int32_t fieldNo,
                                                           TOrvLocalBLOBStream& stream) {
  if (!stream.GetModified()) return;
  TOrvCompressedBLOBStream& value = stream.GetTemporaryStream();
  TStream& carrier = value.GetCompressedStream();
  const int64_t size = carrier.GetSize();
  // An emptied value has no data: the field becomes NULL.
  TOrvMemoryBlock data;
  if (size > 0) {
    data = TOrvMemoryBlock(size);
    // The carrier still belongs to the caller's stream, so its position is put back after the
    // whole content is read from the start.
    const int64_t position = carrier.GetPosition();
    carrier.SetPosition(0);
    carrier.ReadBuffer(data.Get(), static_cast<int32_t>(size));
    carrier.SetPosition(position);
  }
  // Called only once the data is complete, so a failed read leaves the field's earlier cache in
  // place.
  TOrvDiskBLOBCache& cache = NewBlobCache(recordBuffer, fieldNo);
  cache.NumBlocks = static_cast<int32_t>(value.GetBLOBDescriptor().NumBlocks);
  cache.UncompressedSize = value.GetBLOBDescriptor().UncompressedSize;
  cache.Modified = true;
  cache.BlobData = std::move(data);
  cache.DataSize = static_cast<int32_t>(size);
  SetNullFlag(stream.GetSize() == 0, fieldNo, recordBuffer);
}

void TOrvDiskBlobManager::GetDirectBlobInfoFromRecordBuffer(
    int32_t sessionID, void* recordBuffer, int32_t fieldNo,
    TOrvPartialTemporaryBLOBDescriptor& blobDescriptor, uint8_t*& pBlobData) {
  // Cleared first, so a NULL field or an exception leaves zeros and nil, not the caller's old
  // values.
  blobDescriptor = {};
  pBlobData = nullptr;
  if (GetNullFlag(fieldNo, recordBuffer)) return;
  ReadBlob(sessionID, recordBuffer, fieldNo);
  TOrvDiskBLOBCache* cache = GetBlobCache(recordBuffer, fieldNo);
  if (!cache) throw EOrvException(20291, "Cannot read BLOB field value");
  blobDescriptor.NumBlocks = cache->NumBlocks;
  blobDescriptor.UncompressedSize = cache->UncompressedSize;
  blobDescriptor.CompressedSize = cache->DataSize;
  // The pointer ends with the cache: a forced clear, a new value for the field or the writing of a
  // modified one makes it invalid.
  pBlobData = cache->BlobData.Get();
}

void TOrvDiskBlobManager::SetDirectBlobInfoFromRecordBuffer(
    void* recordBuffer, int32_t fieldNo, const TOrvPartialTemporaryBLOBDescriptor& blobDescriptor,
    const uint8_t* pBlobData) {
  // Copied before NewBlobCache frees the old cache, since pBlobData may point into that very
  // cache. It may be nil when CompressedSize is 0.
  TOrvMemoryBlock data;
  if (blobDescriptor.CompressedSize > 0) {
    data = TOrvMemoryBlock(blobDescriptor.CompressedSize);
    std::memcpy(data.Get(), pBlobData, blobDescriptor.CompressedSize);
  }
  TOrvDiskBLOBCache& cache = NewBlobCache(recordBuffer, fieldNo);
  cache.NumBlocks = blobDescriptor.NumBlocks;
  cache.UncompressedSize = blobDescriptor.UncompressedSize;
  cache.Modified = true;
  cache.BlobData = std::move(data);
  cache.DataSize = static_cast<int32_t>(blobDescriptor.CompressedSize);
  // NULL follows the compressed size here, while WriteBlob goes by the uncompressed one, so a
  // caller must give both as zero or neither.
  SetNullFlag(blobDescriptor.CompressedSize == 0, fieldNo, recordBuffer);
}

// Stored values

bool TOrvDiskBlobManager::IsLargeID(int32_t sessionID, const TOrvPageItemID& blobID) {
  // Only item 255 costs a page read: (7, 0xFFFF) is large and (7, 3) small by number alone, while
  // (7, 255) needs a look at page 7.
  return blobID.PageItemNo == LargeItemID ||
         (blobID.PageItemNo == AmbiguousItemID &&
          IsLargeBlob(*LPageManager, sessionID, blobID.PageNo));
}

void TOrvDiskBlobManager::LoadStoredValue(int32_t sessionID, const TOrvPageItemID& blobID,
                                          TOrvDiskBLOBCache& blobCache) {
  if (IsLargeID(sessionID, blobID)) {
    ReadLargeBlob(*LPageManager, sessionID, blobID.PageNo, blobCache);
    return;
  }
  TOrvPageGuard page = TOrvPageGuard::Get(*LPageManager, sessionID, blobID.PageNo, ptTableBlob);
  TOrvSmallBlobPage(*page.Get()).ReadBlob(blobCache, blobID);
}

void TOrvDiskBlobManager::DeleteStoredValue(int32_t sessionID, const TOrvPageItemID& blobID) {
  // Large values are not entered in the page index, so this branch leaves it alone.
  if (IsLargeID(sessionID, blobID)) {
    DeleteLargeBlob(*LPageManager, sessionID, blobID.PageNo);
    return;
  }
  int32_t size = 0;
  uint16_t left = 0;
  {
    // The guard ends with this block, so the page is let go before RemovePage may remove it; size
    // and count are carried out for the steps below.
    TOrvPageGuard page =
        TOrvPageGuard::Get(*LPageManager, sessionID, blobID.PageNo, ptTableBlob);
    TOrvSmallBlobPage view(*page.Get());
    size = view.DeleteBlob(blobID);
    left = view.GetBlobCount();
  }
  if (left == 0) LPageManager->RemovePage(sessionID, blobID.PageNo);
  // Also told when the page was removed, so that StoreSmallValue is not offered a page that is
  // gone.
  FBlobPageIndex->DeleteBlob(sessionID, size, blobID.PageNo);
}

TOrvPageItemID TOrvDiskBlobManager::StoreSmallValue(int32_t sessionID,
                                                    const TOrvDiskBLOBCache& blobCache) {
  // What the entry takes on the page, header included: 3 bytes of data need 22 + 3 = 25.
  const int32_t entrySize = TOrvBlobHeader::StoredSize + blobCache.DataSize;
  int32_t pageNo = 0;
  TOrvPageGuard page =
      FBlobPageIndex->FindPageForNewBlob(sessionID, entrySize, pageNo)
          ? TOrvPageGuard::Get(*LPageManager, sessionID, pageNo, ptTableBlob)
          : TOrvPageGuard::Add(*LPageManager, sessionID, ptTableBlob);
  pageNo = page->GetPageNo();
  TOrvSmallBlobPage view(*page.Get());
  const int32_t pageDataSize = LPageManager->GetPageDataSize();
  // Checks the index's answer against the page itself. With 4056 data bytes, a 25-byte entry fits
  // when the entries end at 4031, filling the page exactly, and raises the error at 4032. The sum
  // is made in 64 bits so it cannot overflow.
  if (int64_t{view.GetEntriesEnd()} + entrySize > pageDataSize)
    throw EOrvException(20290,
                        "Cannot add blob. Page is full: BlobCount=%d, BlobOffset=%d, "
                        "BlobSize=%d, PageDataSize=%d, SizeInBlobPageIndex=%d",
                        {view.GetBlobCount(), view.GetEntriesEnd(), entrySize, pageDataSize,
                         FBlobPageIndex->GetBlobPageAllocatedSpace(sessionID, pageNo)});
  TOrvPageItemID blobID;
  view.AddBlob(blobCache, blobID);
  // Releases the page before the index is updated; the index learns of the entry only after it is
  // on the page.
  page.Put();
  FBlobPageIndex->AddBlob(sessionID, entrySize, pageNo);
  return blobID;
}

}  // namespace orv
