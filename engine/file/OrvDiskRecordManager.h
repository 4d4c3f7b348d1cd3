// TOrvDiskRecordManager: the records of one disk table, in fixed slots on record pages (page type
// 10, ObjectID the table id; OrvSmallRecordPage.h), found through the table's record page index.
// A record id is (record page, slot); a record keeps it for its whole life. Physical order is
// page-number order, then slot order; record numbers (1-based) follow it.
//
// The record count and the table state live in memory; the table data saves and loads them in the
// table's most-updated file (the 8-byte block below) and the index's root page number in the
// table's metadata. The table state advances with every change of the records, wrapping from
// MaxInt to 0.
//
// Every page is fetched and given back within the call. No lock of its own: the table data calls
// it under the database's critical section.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/foundations/OrvMemory.h"
#include "engine/storage/OrvBTreePageIndex.h"
#include "engine/storage/OrvRecordManager.h"

namespace orv {

class TOrvDiskPageManager;
class TOrvPage;
class TStream;

// Whether a page number can name a page of table data (a record, BLOB or list page): below
// pageCount (the file's, GetPageCount, which reads the header: callers take it once per walk), not
// page 0 and not a map page. A number from a record or a BLOB id that is not one is never read
// through the cache.
bool IsDataPageNo(TOrvDiskPageManager& pageManager, int32_t pageCount, int32_t pageNo);

class TOrvDiskRecordManager : public TOrvBaseRecordManager {
public:
  // The index has no root until CreateRecordPageIndex or LoadMetadata; tableID marks the table's
  // record pages.
  TOrvDiskRecordManager(TOrvDiskPageManager& pageManager, TOrvBaseFieldManager& fieldManager,
                        int32_t tableID);
  ~TOrvDiskRecordManager() override;

  // Called once before anything else: takes the record sizes, the scratch disk record and the slots
  // per page; a disk record too large for one page raises 20174. Count and table state become 0.
  void Init(int32_t recordBufferSize, int32_t diskRecordBufferSize, int32_t fieldCount);
  // A new empty record page index, under the engine's own session (-2).
  void CreateRecordPageIndex();
  // The metadata block: the index's root page number (Int32).
  void LoadMetadata(TStream& stream);
  void SaveMetadata(TStream& stream) const;
  // The most-updated block at buffer + offset, 8 bytes: TableState (Int32), then the record count
  // as 32 bits (read back with a zero high half); offset advances by 8. A block that does not lie
  // within bufferSize bytes raises 20420 and changes nothing.
  void LoadMostUpdated(const void* buffer, int32_t bufferSize, int32_t& offset);
  void SaveMostUpdated(void* buffer, int32_t bufferSize, int32_t& offset) const;
  static constexpr int32_t MostUpdatedSize = 8;

  // Removes every record page and empties the index; the count becomes 0 and the table state
  // advances. Delete also drops the index.
  void Empty(int32_t sessionID) override;
  void Delete(int32_t sessionID);
  // Writes the record into a page with a free slot (a new record page when none has one); True.
  // A failure raises its error, with the count, the table state and the page as they were before
  // the call.
  bool AddRecord(int32_t sessionID, const void* recordBuffer, TOrvPageItemID& recordID) override;
  // False when the slot holds no record; page errors pass to the caller.
  bool UpdateRecord(int32_t sessionID, const void* recordBuffer,
                    const TOrvPageItemID& recordID) override;
  // A page left without records is removed. False when the slot holds no record.
  bool DeleteRecord(int32_t sessionID, TOrvPageItemID& recordID) override;
  // Navigation in physical order (TOrvBaseRecordManager). A record id whose page is no longer a
  // record page of this table: grmNext continues with the first record page whose number is
  // greater, grmPrior lands on the last record, grmCurrent answers grrError. Steps pass over the
  // records the navigation's stored tests reject, on the page and over whole pages. A slot found
  // but then unreadable raises 20145 / 20146 going forward and 20147 / 20148 going back; a page
  // the index leads to that is no record page of this table raises 20555.
  void GetRecordBuffer(int32_t sessionID, TOrvNavigationInfo& navigationInfo) override;
  // By page number (signed), then slot.
  int32_t CompareRecordID(const TOrvPageItemID& recordID1,
                          const TOrvPageItemID& recordID2) override;
  // Half the record count, whatever the record.
  int64_t GetApproximateRecNo(int32_t sessionID, const TOrvPageItemID& recordID) override;

  // 1-based record numbers in physical order and back. 20113 past the last record, 20146 when a
  // page holds fewer records than its index entry says, 20114 for a page the index does not list.
  void SetRecNo(int32_t sessionID, int64_t recNo, TOrvPageItemID& recordID);
  void GetRecNo(int32_t sessionID, const TOrvPageItemID& recordID, int64_t& recNo);

  // Repair: a new index of every used record page of this table found in the file, page by page;
  // the count becomes the records on them. The old index's pages are freed (what cannot be read
  // of a damaged old index stays allocated).
  void RebuildRecordPageIndex(int32_t sessionID);
  // 20292 when the index's counts do not sum to the record count.
  void ValidateRecordPageIndex(int32_t sessionID);
  // 20555: the record pages the index leads to do not hold the table's records (pageNo, where it
  // was found, or -1).
  [[noreturn]] void RaiseUnlistedRecordPage(int32_t pageNo) const;

  // True when the page of recordID is in the page cache, a record page of this table, and holds
  // a record after (before) it: a step from recordID then reads that cached page only. Reads
  // nothing from the file.
  bool HasCachedNeighbour(const TOrvPageItemID& recordID, bool forward) const;

  // Forgets where the last walk over record pages stood in the record page index: the table
  // data calls it when the table's state was loaded anew in a way the records' own state does not
  // show (its most-updated file started again).
  void ForgetWalkPlace() { ++FChanges; }

  int32_t GetMaxRecordsOnPage() const { return FMaxRecordsOnPage; }
  int32_t GetDiskRecordBufferSize() const { return FDiskRecordBufferSize; }
  int32_t GetTableID() const { return FTableID; }
  TOrvBTreeRecordPageIndex& GetRecordPageIndex() { return *FRecordPageIndex; }

private:
  class TRecordPage;

  // Whether the page counts as a record page of this table (see the .cpp).
  bool IsValidRecordPage(const TOrvPage& page) const;
  // IsDataPageNo for a page number met while reading records: bounded first by the page count this
  // program last read or grew the file to, and only a number beyond it by the file's header, read
  // afresh (another program may have grown the file since).
  bool IsDataPage(int32_t pageNo) const;
  // The first (last) record of the table into the navigation info.
  void ReadEdgeRecord(int32_t sessionID, TOrvNavigationInfo& navigationInfo, bool last);
  // One step forward or back from the navigation info's record.
  void StepRecord(int32_t sessionID, TOrvNavigationInfo& navigationInfo, bool forward);
  // The first record on the record pages beside pageNo (after it forward, before it back) that
  // the stored tests keep, into the navigation info; EOF (BOF) when there is none.
  void ReadFromPagesBeside(int32_t sessionID, int32_t pageNo, TOrvNavigationInfo& navigationInfo,
                           bool forward);
  // The page's first (last) record the stored tests keep, into the navigation info (code when its
  // slot is free); False, nothing read, when they reject every record of the page.
  bool ReadEdgeOfPage(const TRecordPage& page, TOrvNavigationInfo& navigationInfo, bool forward,
                      int32_t code);
  // Moves recordID to the nearest record of the page after (before) it that the stored tests
  // keep; False when there is none.
  bool StepOnPage(const TRecordPage& page, TOrvPageItemID& recordID,
                  const TOrvNavigationInfo& navigationInfo, bool forward) const;
  // Whether one of the navigation's stored tests rejects the record in its slot.
  bool IsPassedOver(const TRecordPage& page, const TOrvPageItemID& recordID,
                    const TOrvNavigationInfo& navigationInfo) const;
  void ReadCurrentRecord(int32_t sessionID, TOrvNavigationInfo& navigationInfo);
  // Reads the record's slot on the view into the navigation info (code when the slot is free).
  void ReadFound(const TRecordPage& page, const TOrvPageItemID& recordID,
                 TOrvNavigationInfo& navigationInfo, int32_t code);
  void NextTableState();
  // The place of the record page index to step from when a walk leaves pageNo for the session: the
  // one the last walk left there while nothing could have changed the index as the session sees
  // it, else an empty place, which has the index searched.
  TOrvPageIndexPlace* WalkPlace(int32_t sessionID);

  std::unique_ptr<TOrvBTreeRecordPageIndex> FRecordPageIndex;
  TOrvDiskPageManager* LPageManager;
  TOrvBaseFieldManager* LFieldManager;
  int32_t FTableID;
  int32_t FMaxRecordsOnPage = 0;
  int32_t FDiskRecordBufferSize = 0;     // R
  TOrvMemoryBlock FTempDiskRecordBuffer;  // R bytes: a record converted for writing
  // Counts everything that may change the record page index as this program sees it: every
  // change of the records, every load of the index or of the table's state that differs.
  int64_t FChanges = 0;
  // Where the last walk over record pages stood in the index, for which session, and under which
  // counts (FChanges, the page cache's settled changes and the other programs' commits seen).
  struct TWalkPlace {
    TOrvPageIndexPlace Place;
    int32_t SessionID = 0;
    int64_t Changes = -1;
    int64_t SettledChanges = -1;
    int32_t ChangesSeen = -1;
  };
  TWalkPlace FWalkPlace;
};

}  // namespace orv
