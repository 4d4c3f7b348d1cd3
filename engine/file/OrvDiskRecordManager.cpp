#include "engine/file/OrvDiskRecordManager.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvFreeSpaceManager.h"
#include "engine/file/OrvSmallRecordPage.h"
#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvStreams.h"
#include "engine/storage/OrvStoredForm.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

// The session the storage engine uses for work done without a cursor.
constexpr int32_t EngineSessionID = -2;
// Files older than this version keep no trustworthy owner in their page headers.
constexpr double OwnerCheckedVersion = 2.99;
// A page State above this is a removed (MaxInt) or damaged page.
constexpr int32_t LastValidPageState = std::numeric_limits<int32_t>::max() - 2;
// A short read or write of the metadata block.
constexpr int32_t MetadataCode = 20421;

}  // namespace

// One record page taken from the cache and the slot view over it, given back together.
class TOrvDiskRecordManager::TRecordPage {
public:
  TRecordPage(TOrvDiskRecordManager& owner, TOrvPageGuard guard)
      : FGuard(std::move(guard)),
        FView(*FGuard.Get(), owner.FDiskRecordBufferSize, owner.FMaxRecordsOnPage) {}
  TRecordPage(TOrvDiskRecordManager& owner, int32_t sessionID, int32_t pageNo, uint16_t pageType)
      : TRecordPage(owner, TOrvPageGuard::Get(*owner.LPageManager, sessionID, pageNo, pageType)) {}

  TOrvPage& Page() const { return *FGuard.Get(); }
  TOrvSmallRecordPage& View() { return FView; }
  const TOrvSmallRecordPage& View() const { return FView; }
  void Put() { FGuard.Put(); }

private:
  TOrvPageGuard FGuard;
  TOrvSmallRecordPage FView;
};

TOrvDiskRecordManager::TOrvDiskRecordManager(TOrvDiskPageManager& pageManager,
                                             TOrvBaseFieldManager& fieldManager, int32_t tableID)
    : TOrvBaseRecordManager(0),
      FRecordPageIndex(std::make_unique<TOrvBTreeRecordPageIndex>(pageManager)),
      LPageManager(&pageManager),
      LFieldManager(&fieldManager),
      FTableID(tableID) {}

TOrvDiskRecordManager::~TOrvDiskRecordManager() = default;

void TOrvDiskRecordManager::Init(int32_t recordBufferSize, int32_t diskRecordBufferSize,
                                 int32_t) {
  const int32_t maxRecordsOnPage =
      orv::GetMaxRecordsOnPage(LPageManager->GetPageDataSize(), diskRecordBufferSize);
  if (maxRecordsOnPage == 0)
    throw EOrvException(20174,
                        "Cannot create table. Record is too large to fit in current database "
                        "page. Please increase page size of database file or decrease record size");
  FTempDiskRecordBuffer = TOrvMemoryBlock(diskRecordBufferSize, true);
  FRecordBufferSize = recordBufferSize;
  FDiskRecordBufferSize = diskRecordBufferSize;
  FMaxRecordsOnPage = maxRecordsOnPage;
  FRecordPageIndex->SetMaxRecordsOnPage(maxRecordsOnPage);
  FRecordCount = 0;
  FTableState = 0;
  ++FChanges;
}

void TOrvDiskRecordManager::CreateRecordPageIndex() {
  ++FChanges;
  FRecordPageIndex->CreateIndex(EngineSessionID);
}

void TOrvDiskRecordManager::LoadMetadata(TStream& stream) {
  ++FChanges;
  FRecordPageIndex->OpenIndex(ReadStored<int32_t>(stream, MetadataCode));
}

void TOrvDiskRecordManager::SaveMetadata(TStream& stream) const {
  WriteStored<int32_t>(stream, FRecordPageIndex->GetRootPageNo(), MetadataCode);
}

namespace {

void CheckMostUpdatedBlock(int32_t bufferSize, int32_t offset) {
  if (offset < 0 || int64_t{offset} + TOrvDiskRecordManager::MostUpdatedSize > bufferSize)
    throw EOrvException(20420,
                        "Invalid record count block. Offset = %d, BufferSize = %d",
                        {offset, bufferSize});
}

}  // namespace

void TOrvDiskRecordManager::LoadMostUpdated(const void* buffer, int32_t bufferSize,
                                            int32_t& offset) {
  CheckMostUpdatedBlock(bufferSize, offset);
  const auto* block = static_cast<const uint8_t*>(buffer) + offset;
  const int32_t tableState = LoadValue<int32_t>(block);
  const int64_t recordCount = LoadValue<uint32_t>(block + 4);
  // Another program's change (or a change of this one given up) shows as another state.
  if (tableState != FTableState || recordCount != FRecordCount) ++FChanges;
  FTableState = tableState;
  FRecordCount = recordCount;
  offset += MostUpdatedSize;
}

void TOrvDiskRecordManager::SaveMostUpdated(void* buffer, int32_t bufferSize,
                                            int32_t& offset) const {
  CheckMostUpdatedBlock(bufferSize, offset);
  auto* block = static_cast<uint8_t*>(buffer) + offset;
  StoreValue(block, FTableState);
  StoreValue(block + 4, static_cast<uint32_t>(FRecordCount));
  offset += MostUpdatedSize;
}

// Changes

void TOrvDiskRecordManager::Empty(int32_t sessionID) {
  std::vector<int32_t> pages;
  int32_t pageNo = 0;
  for (bool more = FRecordPageIndex->GetFirstRecordPage(sessionID, pageNo); more;
       more = FRecordPageIndex->GetNextRecordPage(sessionID, pageNo, pageNo))
    pages.push_back(pageNo);
  for (const int32_t page : pages) LPageManager->RemovePage(sessionID, page);
  FRecordPageIndex->EmptyIndex(sessionID);
  FRecordCount = 0;
  NextTableState();
}

void TOrvDiskRecordManager::Delete(int32_t sessionID) {
  ++FChanges;
  Empty(sessionID);
  FRecordPageIndex->DropIndex(sessionID);
}

bool TOrvDiskRecordManager::AddRecord(int32_t sessionID, const void* recordBuffer,
                                      TOrvPageItemID& recordID) {
  const int64_t recordCount = FRecordCount;
  const int32_t tableState = FTableState;
  int32_t addedPageNo = -1;
  try {
    int32_t pageNo = 0;
    TOrvPageGuard guard;
    TOrvPageIndexPlace place;
    if (FRecordPageIndex->FindPageForNewRecord(sessionID, pageNo, &place)) {
      guard = TOrvPageGuard::Get(*LPageManager, sessionID, pageNo, ptTableRecord);
    } else {
      guard = TOrvPageGuard::Add(*LPageManager, sessionID, ptTableRecord);
      addedPageNo = guard->GetPageNo();
      TOrvDiskPageHeader header = guard->GetPageHeader();
      header.ObjectID = FTableID;
      guard->SetPageHeader(header);
    }
    TRecordPage page(*this, std::move(guard));
    LFieldManager->MemRecordBufferToDiskRecordBuffer(recordBuffer, FTempDiskRecordBuffer.Get());
    TOrvPageItemID added;
    page.View().AddRecord(FTempDiskRecordBuffer.Get(), added);
    TScopeGuard dropRecord([&] { page.View().DeleteRecord(added); });
    ++FRecordCount;
    NextTableState();
    FRecordPageIndex->AddRecord(sessionID, added.PageNo, 1, &place);
    dropRecord.Dismiss();
    recordID = added;

    return true;
  } catch (const std::exception&) {
    FRecordCount = recordCount;
    FTableState = tableState;
    // A page added for the record and left without one is given back; should that fail too, the
    // session's pages are cancelled by the table data anyway.
    if (addedPageNo != -1) {
      try {
        LPageManager->RemovePage(sessionID, addedPageNo);
      } catch (const std::exception&) {
      }
    }
    // The error says why (a damaged page, a failed read); answering False would hide it.
    throw;
  }
}

bool TOrvDiskRecordManager::UpdateRecord(int32_t sessionID, const void* recordBuffer,
                                         const TOrvPageItemID& recordID) {
  TRecordPage page(*this, sessionID, recordID.PageNo, ptTableRecord);
  LFieldManager->MemRecordBufferToDiskRecordBuffer(recordBuffer, FTempDiskRecordBuffer.Get());
  if (!page.View().UpdateRecord(FTempDiskRecordBuffer.Get(), recordID)) return false;
  NextTableState();
  return true;
}

bool TOrvDiskRecordManager::DeleteRecord(int32_t sessionID, TOrvPageItemID& recordID) {
  TRecordPage page(*this, sessionID, recordID.PageNo, ptTableRecord);
  if (!page.View().DeleteRecord(recordID)) return false;
  --FRecordCount;
  NextTableState();
  const auto left = static_cast<int32_t>(page.View().GetRecordCount());
  page.Put();
  if (left == 0) LPageManager->RemovePage(sessionID, recordID.PageNo);
  FRecordPageIndex->DeleteRecord(sessionID, recordID.PageNo, left);
  return true;
}

// Navigation

void TOrvDiskRecordManager::GetRecordBuffer(int32_t sessionID,
                                            TOrvNavigationInfo& navigationInfo) {
  const TOrvGetRecordMode mode = navigationInfo.GetRecordMode;
  if (FRecordCount == 0) {
    navigationInfo.GetRecordResult = grrEOF;
  } else if (navigationInfo.FirstPosition) {
    if (mode == grmNext)
      ReadEdgeRecord(sessionID, navigationInfo, false);
    else
      navigationInfo.GetRecordResult = mode == grmPrior ? grrBOF : grrError;
  } else if (navigationInfo.LastPosition) {
    if (mode == grmPrior)
      ReadEdgeRecord(sessionID, navigationInfo, true);
    else
      navigationInfo.GetRecordResult = mode == grmNext ? grrEOF : grrError;
  } else if (mode == grmCurrent) {
    ReadCurrentRecord(sessionID, navigationInfo);
  } else {
    StepRecord(sessionID, navigationInfo, mode == grmNext);
  }
}

// A page counts as a record page of this table when the free space manager is told to let header
// errors pass (repair), in files older than 2.99, or when its header says so: a State that is not
// a removed page's, page type 10 and this table as its owner.
bool TOrvDiskRecordManager::IsValidRecordPage(const TOrvPage& page) const {
  if (LPageManager->GetFreeSpaceManager().GetSuppressDBHeaderErrors() ||
      LPageManager->GetDBHeader().Version < OwnerCheckedVersion)
    return true;
  const TOrvDiskPageHeader header = page.GetPageHeader();
  return header.State <= LastValidPageState && header.PageType == ptTableRecord &&
         header.ObjectID == FTableID;
}

[[noreturn]] void TOrvDiskRecordManager::RaiseUnlistedRecordPage(int32_t pageNo) const {
  throw EOrvException(20555,
                      "Record pages do not match the table. TableID=%d, RecordCount=%d, PageNo=%d",
                      {FTableID, FRecordCount, pageNo});
}

bool IsDataPageNo(TOrvDiskPageManager& pageManager, int32_t pageCount, int32_t pageNo) {
  return pageNo > 0 && pageNo < pageCount &&
         !pageManager.GetFreeSpaceManager().IsSystemPage(pageNo);
}

bool TOrvDiskRecordManager::IsDataPage(int32_t pageNo) const {
  return IsDataPageNo(*LPageManager, LPageManager->GetDBHeader().TotalPageCount, pageNo) ||
         IsDataPageNo(*LPageManager, LPageManager->GetPageCount(), pageNo);
}

void TOrvDiskRecordManager::ReadEdgeRecord(int32_t sessionID, TOrvNavigationInfo& navigationInfo,
                                           bool last) {
  // Called with records in the table: the index must list a record page of the table at each
  // end, else the index and the count disagree (a damaged file).
  int32_t pageNo = -1;
  if (!(last ? FRecordPageIndex->GetLastRecordPage(sessionID, pageNo)
             : FRecordPageIndex->GetFirstRecordPage(sessionID, pageNo)) ||
      !IsDataPage(pageNo))
    RaiseUnlistedRecordPage(pageNo);
  {
    TRecordPage page(*this, sessionID, pageNo, AnyPageType);
    if (!IsValidRecordPage(page.Page())) RaiseUnlistedRecordPage(pageNo);
    if (ReadEdgeOfPage(page, navigationInfo, !last, last ? 20147 : 20145)) return;
  }
  ReadFromPagesBeside(sessionID, pageNo, navigationInfo, !last);
}

void TOrvDiskRecordManager::StepRecord(int32_t sessionID, TOrvNavigationInfo& navigationInfo,
                                       bool forward) {
  TOrvPageItemID recordID = navigationInfo.RecordID;
  bool onRecordPage = false;
  if (IsDataPage(recordID.PageNo)) {
    TRecordPage page(*this, sessionID, recordID.PageNo, AnyPageType);
    onRecordPage = IsValidRecordPage(page.Page());
    if (onRecordPage && StepOnPage(page, recordID, navigationInfo, forward)) {
      ReadFound(page, recordID, navigationInfo, forward ? 20145 : 20147);
      return;
    }
  }
  // Going back from a page that is no record page of the table any more lands on the last record.
  if (!forward && !onRecordPage) {
    ReadEdgeRecord(sessionID, navigationInfo, true);
    return;
  }
  ReadFromPagesBeside(sessionID, recordID.PageNo, navigationInfo, forward);
}

void TOrvDiskRecordManager::ReadFromPagesBeside(int32_t sessionID, int32_t pageNo,
                                                TOrvNavigationInfo& navigationInfo,
                                                bool forward) {
  // The neighbour is sought by page number, so a page removed meanwhile (no longer listed)
  // continues with the page after it, as physical order is page-number order. The page numbers
  // move one way only, so a walk over pages whose records are all passed over ends.
  TOrvPageIndexPlace* const place = WalkPlace(sessionID);
  for (;;) {
    if (!FRecordPageIndex->GetRecordPageBeside(sessionID, pageNo, forward, pageNo, place)) {
      navigationInfo.GetRecordResult = forward ? grrEOF : grrBOF;
      return;
    }
    TRecordPage page(*this, sessionID, pageNo, ptTableRecord);
    // The index lists the page for this table: a record page of another table is a damaged index.
    if (!IsValidRecordPage(page.Page())) RaiseUnlistedRecordPage(pageNo);
    if (ReadEdgeOfPage(page, navigationInfo, forward, forward ? 20146 : 20148)) return;
  }
}

TOrvPageIndexPlace* TOrvDiskRecordManager::WalkPlace(int32_t sessionID) {
  const int64_t settled = LPageManager->GetSettledChanges();
  const int32_t seen = LPageManager->GetChangesSeen();
  if (FWalkPlace.SessionID != sessionID || FWalkPlace.Changes != FChanges ||
      FWalkPlace.SettledChanges != settled || FWalkPlace.ChangesSeen != seen)
    FWalkPlace = {{}, sessionID, FChanges, settled, seen};
  return &FWalkPlace.Place;
}

bool TOrvDiskRecordManager::ReadEdgeOfPage(const TRecordPage& page,
                                           TOrvNavigationInfo& navigationInfo, bool forward,
                                           int32_t code) {
  TOrvPageItemID recordID;
  if (forward)
    page.View().GetFirstRecordID(recordID);
  else
    page.View().GetLastRecordID(recordID);
  if (IsPassedOver(page, recordID, navigationInfo) &&
      !StepOnPage(page, recordID, navigationInfo, forward))
    return false;
  ReadFound(page, recordID, navigationInfo, code);
  return true;
}

bool TOrvDiskRecordManager::StepOnPage(const TRecordPage& page, TOrvPageItemID& recordID,
                                       const TOrvNavigationInfo& navigationInfo,
                                       bool forward) const {
  while (forward ? page.View().GetNextRecordID(recordID) : page.View().GetPriorRecordID(recordID))
    if (!IsPassedOver(page, recordID, navigationInfo)) return true;
  return false;
}

bool TOrvDiskRecordManager::IsPassedOver(const TRecordPage& page, const TOrvPageItemID& recordID,
                                         const TOrvNavigationInfo& navigationInfo) const {
  if (navigationInfo.StoredTests.empty()) return false;
  // A slot that holds no record is left to ReadFound, which raises.
  const uint8_t* record = page.View().GetRecordData(recordID);
  if (!record) return false;
  for (const TOrvRecordTest& test : navigationInfo.StoredTests)
    if (test.Test(record) == TOrvRecordTest::TVerdict::Rejected) return true;
  return false;
}

bool TOrvDiskRecordManager::HasCachedNeighbour(const TOrvPageItemID& recordID,
                                               bool forward) const {
  TOrvPage* page = LPageManager->GetSharedPages().Find(recordID.PageNo);
  if (!page || !page->GetPageBuffer() || !IsValidRecordPage(*page)) return false;
  const TOrvSmallRecordPage view(*page, FDiskRecordBufferSize, FMaxRecordsOnPage);
  TOrvPageItemID neighbour = recordID;
  return forward ? view.GetNextRecordID(neighbour) : view.GetPriorRecordID(neighbour);
}

void TOrvDiskRecordManager::ReadCurrentRecord(int32_t sessionID,
                                              TOrvNavigationInfo& navigationInfo) {
  navigationInfo.GetRecordResult = grrError;
  const TOrvPageItemID recordID = navigationInfo.RecordID;
  if (!IsDataPage(recordID.PageNo)) return;
  TRecordPage page(*this, sessionID, recordID.PageNo, AnyPageType);
  if (!IsValidRecordPage(page.Page()) || !page.View().GetRecordData(recordID)) return;
  ReadFound(page, recordID, navigationInfo, 20145);
}

void TOrvDiskRecordManager::ReadFound(const TRecordPage& page, const TOrvPageItemID& recordID,
                                      TOrvNavigationInfo& navigationInfo, int32_t code) {
  // The record goes from its slot straight into the caller's buffer.
  const uint8_t* record = page.View().GetRecordData(recordID);
  if (!record) throw EOrvException(code, "Record not found");
  if (navigationInfo.RecordBuffer)
    LFieldManager->DiskRecordBufferToMemRecordBuffer(record, navigationInfo.RecordBuffer);
  navigationInfo.RecordID = recordID;
  navigationInfo.FirstPosition = false;
  navigationInfo.LastPosition = false;
  navigationInfo.GetRecordResult = grrOK;
}

int32_t TOrvDiskRecordManager::CompareRecordID(const TOrvPageItemID& recordID1,
                                               const TOrvPageItemID& recordID2) {
  if (recordID1.PageNo != recordID2.PageNo) return recordID1.PageNo < recordID2.PageNo ? -1 : 1;
  if (recordID1.PageItemNo != recordID2.PageItemNo)
    return recordID1.PageItemNo < recordID2.PageItemNo ? -1 : 1;
  return 0;
}

int64_t TOrvDiskRecordManager::GetApproximateRecNo(int32_t, const TOrvPageItemID&) {
  return FRecordCount / 2;
}

// Record numbers

void TOrvDiskRecordManager::SetRecNo(int32_t sessionID, int64_t recNo, TOrvPageItemID& recordID) {
  int32_t pageNo = 0;
  int32_t recNoOnPage = 0;
  FRecordPageIndex->GetRecordByRecNo(sessionID, recNo - 1, pageNo, recNoOnPage);
  TRecordPage page(*this, sessionID, pageNo, ptTableRecord);
  page.View().GetRecordID(recNoOnPage, recordID);
}

void TOrvDiskRecordManager::GetRecNo(int32_t sessionID, const TOrvPageItemID& recordID,
                                     int64_t& recNo) {
  int32_t recNoOnPage = 0;
  {
    TRecordPage page(*this, sessionID, recordID.PageNo, ptTableRecord);
    recNoOnPage = page.View().GetRecNoOnPage(recordID);
  }
  FRecordPageIndex->GetRecNoByRecord(sessionID, recordID.PageNo, recNoOnPage, recNo);
  ++recNo;
}

// Repair

void TOrvDiskRecordManager::RebuildRecordPageIndex(int32_t sessionID) {
  auto rebuilt = std::make_unique<TOrvBTreeRecordPageIndex>(*LPageManager);
  rebuilt->SetMaxRecordsOnPage(FMaxRecordsOnPage);
  rebuilt->CreateIndex(sessionID);
  TOrvDatabaseFreeSpaceManager& freeSpace = LPageManager->GetFreeSpaceManager();
  int64_t recordCount = 0;
  const int32_t pageCount = LPageManager->GetPageCount();
  for (int32_t pageNo = 1; pageNo < pageCount; ++pageNo) {
    if (freeSpace.IsSystemPage(pageNo)) continue;
    try {
      int32_t records = 0;
      {
        TRecordPage page(*this, sessionID, pageNo, ptTableRecord);
        if (page.Page().GetPageHeader().ObjectID != FTableID ||
            !IsValidRecordPage(page.Page()) || !freeSpace.GetPageUsageFromPFS(pageNo))
          continue;
        records = static_cast<int32_t>(page.View().GetRecordCount());
      }
      // A record page without records has nothing to list: navigation takes every listed page
      // to hold one.
      if (records == 0) continue;
      rebuilt->AddRecord(sessionID, pageNo, records);
      recordCount += records;
    } catch (const EOrvException&) {
      // A page that cannot be read as a record page of this table is not one.
    }
  }
  // The old index is given back; a damaged one keeps what cannot be walked.
  try {
    FRecordPageIndex->DropIndex(sessionID);
  } catch (const EOrvException&) {
  }
  FRecordPageIndex = std::move(rebuilt);
  FRecordCount = recordCount;
  ++FChanges;
}

void TOrvDiskRecordManager::ValidateRecordPageIndex(int32_t sessionID) {
  FRecordPageIndex->Validate(sessionID, static_cast<int32_t>(FRecordCount));
}

void TOrvDiskRecordManager::NextTableState() {
  ++FChanges;
  FTableState = FTableState == std::numeric_limits<int32_t>::max() ? 0 : FTableState + 1;
}

}  // namespace orv
