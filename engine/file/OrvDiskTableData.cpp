/*
 * Keeps one table in the pages of a database file and carries schema changes, reads, record
 * writes, BLOB access and locks down to the page, record, index and BLOB managers. OpenTable
 * builds these managers for the first cursor, and CloseTable takes them down with the last. Record
 * reads go through ReadOneState, which takes what the connection mode needs and reads again when
 * another program's commit came between. Record writes run in WriteOrUndo: the managers change
 * pages under the cursor's session, FinishWrite saves the table's counters and applies the
 * changes, and a failure goes to UndoFailedWrite. The counters held in memory may stand in for the
 * stored ones only while StateHeldFor says so, so code that changes or drops them must save or
 * forget them.
 */
#include "engine/file/OrvDiskTableData.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <type_traits>
#include <vector>

#include "engine/file/OrvAutoincKeys.h"
#include "engine/file/OrvDiskBlobManager.h"
#include "engine/file/OrvDiskDatabaseData.h"
#include "engine/file/OrvDiskFileLayout.h"
#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvDiskRecordManager.h"
#include "engine/file/OrvFreeSpaceManager.h"
#include "engine/file/OrvInternalTransactedFile.h"
#include "engine/file/OrvLockWait.h"
#include "engine/file/OrvTableLockManager.h"
#include "engine/file/OrvTableLocksFile.h"
#include "engine/foundations/OrvCompressedBLOBStream.h"
#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/foundations/OrvStreams.h"
#include "engine/foundations/OrvTypes.h"
#include "engine/storage/OrvBaseSession.h"
#include "engine/storage/OrvConstraintManager.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvLocalBLOBStream.h"
#include "engine/storage/OrvSavedPosition.h"
#include "engine/storage/OrvTempPageManager.h"
#include "platform/os/Collation.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

// Session number for page changes that belong to the table's structure. CreateTable, DeleteTable,
// RenameTable and RenameField write under it and end with ApplyChanges or CancelChanges for the
// same number, so a new step in them must use it too or its pages miss that apply.
constexpr int32_t kEngineSession = -2;
// An open cursor's table lock: 50 tries 100 ms apart.
constexpr int32_t kOpenLockTryCount = 50;
constexpr int32_t kOpenLockDelayMS = 100;
// A read's shared lock: 2250 tries 40 ms apart.
constexpr int32_t kReadLockTryCount = 2250;
// The delays add up to about 90 s (2250 x 40 ms = 90000 ms), against about 5 s for opening a table
// (50 x 100 ms = 5000 ms).
constexpr int32_t kReadLockDelayMS = 40;

// Being noreturn, it lets a caller use the pointer right after the check. The code passed in tells
// which check failed, as the text is the same for each.
[[noreturn]] void RaiseNil(int32_t code) { throw EOrvException(code, "Nil pointer occured"); }

}  // namespace

// A multi-user read: the session's shared table lock, the table's shared state reloaded and the
// session's work with the table announced to the pages cache, so that the pages the read takes are
// checked against the stamp just loaded. In single-user mode it takes no table lock and is always
// granted; a connection that reads only follows the other program's commits (FollowCommits),
// unless followCommits is False: the read goes on with one already checked (see GetRecordBuffer).
// holdCommits (single-user only) holds the header lock from before the check to the end of the
// read, so that no other program's commit can land in between.
// A refused lock raises refusedCode "Table is locked", or only answers False to GetGranted when
// refusedCode is 0.
class TOrvDiskTableData::TReadLock {
public:
  // Leaves by one of three ways: single-user, granted without a table lock; multi-user and locked;
  // or refused with refusedCode 0, where FGranted is False and nothing is held. In the last case
  // no state was loaded, so the reader must ask GetGranted before it touches the table, as
  // GetRecordBuffer does.
  TReadLock(TOrvDiskTableData& table, TOrvCursor& cursor, bool synchronizeTemporaryIndexes,
            int32_t refusedCode, bool followCommits = true, bool holdCommits = false)
      : FTable(table), FSessionID(cursor.GetSessionID()) {
    if (!FTable.MultiUser()) {
      TOrvDiskPageManager& pages = FTable.DiskPages();
      // True just for a single-user connection that cannot write. A single-user writer has no
      // commits of others to follow, so its reads need neither the header lock nor a second look
      // at the commit mark.
      FFollowing = pages.GetReadOnly();
      if (FFollowing && holdCommits) {
        if (!TryLock(OrvLockTryCount, OrvLockDelayMS, [&pages] { return pages.LockDBHeader(); }))
          throw EOrvException(20236, "Database is locked");
        // Set as soon as the lock is held, so that the guard below gives the header back when the
        // check of the commits raises.
        FHoldsCommits = true;
      }
      // The destructor does not run for an object whose constructor throws, so this guard releases
      // what was taken so far. It is dismissed once the destructor can take over.
      TScopeGuard release([this] { Quietly(); });
      if (followCommits) FTable.FollowCommits(cursor, synchronizeTemporaryIndexes);
      release.Dismiss();
      // Counted after the check, so that pages read by the check itself are not taken for pages of
      // the read. Consistent compares against this number.
      FPagesReadAtCheck = pages.GetPagesReadFromFile();
      return;
    }
    FGranted = FTable.LockTable(FSessionID, ltS, kReadLockTryCount, kReadLockDelayMS, true);
    if (!FGranted && refusedCode != 0) throw EOrvException(refusedCode, "Table is locked");
    if (!FGranted) return;
    FLocked = true;
    // From here on a failure to load the state or to synchronize the indexes would leave the
    // shared lock in place without this guard, since the destructor is not reached.
    TScopeGuard release([this] { Quietly(); });
    FTable.LoadMostUpdated(FSessionID);
    FTable.DiskPages().GetTablePagesCacheManager().BeginWorkWithTable(FSessionID, FTable.FTableID);
    // Set after BeginWorkWithTable returned, so that EndWork pairs with a begin that took place.
    FWorking = true;
    if (synchronizeTemporaryIndexes) FTable.SynchronizeTemporaryIndexes(cursor);
    release.Dismiss();
  }

  ~TReadLock() { Quietly(); }
  TReadLock(const TReadLock&) = delete;
  TReadLock& operator=(const TReadLock&) = delete;

  bool GetGranted() const { return FGranted; }
  // Whether what the read found belongs to one state of the file. A connection following another
  // program's commits checked the commit mark at the start, so its cached pages were current
  // then; pages it read from the file since are of the same state only when no commit began in
  // between, which one more look at the mark tells (a commit changes it before its first page).
  // Always True for a read that holds off commits or takes table locks.
  bool Consistent() {
    // The first test settles multi-user reads, reads of the file's writer and reads that hold the
    // header lock. For the rest the cheap comparison comes first: with 120 pages read at the check
    // and 120 now, everything came from the cache and the mark is not looked at; with 123 the mark
    // decides.
    if (!FFollowing || FHoldsCommits) return true;
    TOrvDiskPageManager& pages = FTable.DiskPages();
    return pages.GetPagesReadFromFile() == FPagesReadAtCheck || !pages.CommitMarkMoved();
  }
  // Ends the read; a failure to release the lock is raised.
  void Release() {
    // Each part clears its flag before it makes its call. A release that throws is therefore not
    // tried again by the destructor, and a second Release does nothing. The table lock goes last,
    // after the pages cache was told that the work with the table is over.
    EndWork();
    if (FHoldsCommits) {
      FHoldsCommits = false;
      FTable.DiskPages().UnlockDBHeader();
    }
    if (!FLocked) return;
    FLocked = false;
    FTable.UnlockTable(FSessionID, ltS, false);
  }

private:
  void EndWork() {
    if (!FWorking) return;
    FWorking = false;
    FTable.DiskPages().GetTablePagesCacheManager().EndWorkWithTable(FSessionID, FTable.FTableID);
  }
  // Used by the destructor and the constructor's guards, which may run while another exception is
  // under way; a second one leaving them would end the program. Readers that must learn of a
  // failed unlock call Release themselves.
  void Quietly() noexcept {
    try {
      Release();
    } catch (...) {
    }
  }

  TOrvDiskTableData& FTable;
  int32_t FSessionID;
  // Starts True because the single-user path returns without asking for a table lock.
  bool FGranted = true;
  bool FLocked = false;
  bool FWorking = false;
  bool FFollowing = false;     // single-user, reading a file another program writes
  bool FHoldsCommits = false;  // the header lock, held for the read
  int64_t FPagesReadAtCheck = 0;
};

// Runs body and, when it raises an engine error, notes the error against this table before passing
// it on unchanged. CheckWritable looks the note up later, so a damaged table found by a read
// refuses the writes that follow. Exceptions of other types pass without a note, and so do errors
// met during a repair.
template <typename Body>
auto TOrvDiskTableData::NotingDamage(const TOrvCursor& cursor, Body body) {
  try {
    return body();
  } catch (const EOrvException& error) {
    if (!GetIsRepairing() && !cursor.GetIsRepairing())
      DiskPages().GetKnownDamage().Note(FTableID, error);
    throw;
  }
}

// Asks two things in turn: whether the file may be written at all, and whether this table is known
// to be damaged. The second goes by FTableID, which OpenTable sets; that is why DeleteTable and
// EmptyTable ask the pages alone first and call this one after opening.
void TOrvDiskTableData::CheckWritable() const {
  DiskPages().CheckWritable();
  DiskPages().GetKnownDamage().CheckTable(FTableID);
}

// Makes one pass without holding commits off and, if that pass mixed two states of the file, a
// second one that holds them off. The read callback may therefore run twice: beyond the three
// cursor fields put back here, it must leave nothing behind that a repeated run would count or add
// again. Where Consistent is True by mode, the first pass is the last.
template <typename Read>
auto TOrvDiskTableData::ReadOneState(TOrvCursor& cursor, bool synchronizeTemporaryIndexes,
                                     int32_t refusedCode, Read read, bool followCommits) {
  // Only what the read raises in the end tells damage: a failure set aside below, met while
  // another program's commit landed, is none.
  return NotingDamage(cursor, [&] {
    // Copied before the lock and the read, since the read moves the cursor through these fields
    // and a second pass has to start from the same record and the same end flags.
    const TOrvPageItemID recordID = cursor.CurrentRecordID;
    const bool firstPosition = cursor.FirstPosition;
    const bool lastPosition = cursor.LastPosition;
    {
      // The inner block ends this lock before the second one is taken further down, so the two are
      // never held together.
      TReadLock lock(*this, cursor, synchronizeTemporaryIndexes, refusedCode, followCommits);
      try {
        // A read without a result cannot be stored in a variable, so the two kinds are told apart
        // at compile time. In both, Consistent is asked before Release, and Release is called
        // openly so that a failed unlock reaches the caller instead of being swallowed by the
        // destructor.
        if constexpr (std::is_void_v<decltype(read(lock))>) {
          read(lock);
          if (lock.Consistent()) return lock.Release();
        } else {
          auto result = read(lock);
          if (lock.Consistent()) {
            lock.Release();
            return result;
          }
        }
      } catch (const EOrvException&) {
        // What another program's commit did to the pages in the middle of the read is no fault
        // of the file.
        if (lock.Consistent()) throw;
      }
    }
    // Another program's commit landed while pages were read from the file: the read is made
    // again from where the cursor stood, over the committed state, with commits held off so
    // that it ends.
    cursor.CurrentRecordID = recordID;
    cursor.FirstPosition = firstPosition;
    cursor.LastPosition = lastPosition;
    // Commits are followed here even when the caller passed followCommits False: the check that
    // the caller relied on is out of date once a commit has landed. The last argument takes the
    // header lock, so no third pass is needed and Consistent is not asked again.
    TReadLock lock(*this, cursor, synchronizeTemporaryIndexes, refusedCode, true, true);
    if constexpr (std::is_void_v<decltype(read(lock))>) {
      read(lock);
      lock.Release();
    } else {
      auto result = read(lock);
      lock.Release();
      return result;
    }
  });
}

// The page manager is the database's, and TearDown leaves it in place, so the same object can be
// closed and opened again.
TOrvDiskTableData::TOrvDiskTableData(TOrvDiskDatabaseData* databaseData)
    : TOrvTableData(databaseData) {
  FPageManager = databaseData->GetPageManager();
}

TOrvDiskTableData::~TOrvDiskTableData() { TearDown(); }

TOrvDiskDatabaseData& TOrvDiskTableData::DiskDatabase() const {
  // The cast is unchecked; it holds because the constructor accepts nothing but a
  // TOrvDiskDatabaseData.
  return static_cast<TOrvDiskDatabaseData&>(*FDatabaseData);
}

TOrvDiskPageManager& TOrvDiskTableData::DiskPages() const {
  return static_cast<TOrvDiskPageManager&>(*FPageManager);
}

TOrvDiskRecordManager& TOrvDiskTableData::DiskRecords() const {
  // Usable only between the making of the record manager in CreateTable or OpenTable and TearDown,
  // since the pointer is empty outside that span.
  return static_cast<TOrvDiskRecordManager&>(*FRecordManager);
}

bool TOrvDiskTableData::MultiUser() const { return FDatabaseData->GetMultiUser(); }

// Answers True when one step to the next or prior record can be served without looking at the
// commit mark, which spares that look on each record of a plain walk. It demands a record position
// that is not an end, no index, no view restriction and a neighbour already cached. Writers and
// multi-user connections get False, which costs them nothing, as they do not follow commits this
// way.
bool TOrvDiskTableData::StepStaysOnCheckedPage(const TOrvCursor& cursor,
                                               TOrvGetRecordMode mode) const {
  if (MultiUser() || !DiskPages().GetReadOnly()) return false;
  if ((mode != grmNext && mode != grmPrior) || cursor.FirstPosition || cursor.LastPosition ||
      cursor.IsIndexApplied() || cursor.IsViewRestricted())
    return false;
  return DiskRecords().HasCachedNeighbour(cursor.CurrentRecordID, mode == grmNext);
}

// The page manager looks for new commits first; then this table compares its own number with the
// one seen. With 7 followed and 7 seen the loaded state stands; with 8 seen it is loaded again.
// Each table keeps its own number, so a commit noticed while reading one table is still noticed by
// the others.
void TOrvDiskTableData::FollowCommits(TOrvCursor& cursor, bool synchronizeTemporaryIndexes) {
  TOrvDiskPageManager& pages = DiskPages();
  // A connection that writes is the only writer of the file: nothing can change under it.
  if (!pages.GetReadOnly()) return;
  pages.FollowCommits();
  if (FChangesFollowed == pages.GetChangesSeen()) return;
  LoadMostUpdated(cursor.GetSessionID());
  // Recorded after the load, so that a load that raises leaves the old number and the next read
  // tries again.
  FChangesFollowed = pages.GetChangesSeen();
  if (synchronizeTemporaryIndexes) SynchronizeTemporaryIndexes(cursor);
}

// Managers

void TOrvDiskTableData::CreateRecordManager() {
  FBlobManager.reset();  // it refers to the record manager
  FRecordManager.reset();
  // Built in a local pointer and handed over after Init, so a field list refused by the size
  // checks leaves no half-prepared record manager behind. The field manager must already hold its
  // definitions, as both buffer sizes come from it.
  auto records = std::make_unique<TOrvDiskRecordManager>(DiskPages(), *FFieldManager, FTableID);
  records->Init(GetCheckedRecordBufferSize(), GetCheckedDiskRecordBufferSize(),
                FFieldManager->GetFieldDefs().GetCount());
  FRecordManager = std::move(records);
}

void TOrvDiskTableData::CreateIndexManager(TOrvIndexDefs& indexDefs) {
  MakeIndexManager();
  FillIndexManager(indexDefs);
}

void TOrvDiskTableData::MakeIndexManager() {
  // Dropped first because it was given a bare pointer to the temporary page manager that the next
  // line replaces.
  FIndexManager.reset();
  FTemporaryPageManager = std::make_unique<TOrvTemporaryPageManager>(FDisableTempFiles);
  FIndexManager = std::make_unique<TOrvBaseIndexManager>(this, FTemporaryPageManager.get());
}

void TOrvDiskTableData::CreateConstraintManager(TOrvConstraintDefs& constraintDefs) {
  FillConstraintManager(constraintDefs, 30040);
}

void TOrvDiskTableData::ApplyChanges(int32_t sessionID, bool inTransaction) {
  TOrvTableData::ApplyChanges(sessionID, inTransaction);
  // The temporary indexes keep their pages in a manager of their own, so each apply or cancel of a
  // session has to reach both. The pointer is empty until MakeIndexManager has run.
  if (FTemporaryPageManager) FTemporaryPageManager->ApplyChanges(sessionID);
}

void TOrvDiskTableData::CancelChanges(int32_t sessionID, bool inTransaction) {
  TOrvTableData::CancelChanges(sessionID, inTransaction);
  if (FTemporaryPageManager) FTemporaryPageManager->CancelChanges(sessionID);
}

// Refuses a field list whose stored record would take no bytes, before the size can reach the
// record manager.
int32_t TOrvDiskTableData::GetCheckedDiskRecordBufferSize() const {
  const int32_t size = FFieldManager->GetFieldDefs().GetDiskRecordBufferSize();
  if (size <= 0)
    throw EOrvException(20142, "Error creating table - no fields were specified");
  return size;
}

void TOrvDiskTableData::CreateBlobManager() {
  FBlobManager = std::make_unique<TOrvDiskBlobManager>(DiskPages(), *FFieldManager,
                                                       *FRecordManager);
}

// Takes the object back to the closed state, dependents before what they refer to: the BLOB
// manager before the record manager, the field manager after those that use it. It may run on a
// table that was never opened or is already down, since resetting an empty pointer does nothing;
// OpenTable, the destructor and several failure paths rely on that.
void TOrvDiskTableData::TearDown() {
  ForgetState();
  FBlobManager.reset();
  FRecordManager.reset();
  FConstraintManager.reset();
  // The index manager goes before the pages of the temporary indexes.
  FIndexManager.reset();
  FTemporaryPageManager.reset();
  FFieldManager.reset();
  FreeTableFiles();
  FExclusive = false;
}

// Table files

void TOrvDiskTableData::CreateTableFiles() {
  FTableLocksFile = std::make_unique<TOrvTableLocksFile>(DiskPages());
  FTableLocksFile->CreateFile(DiskDatabase().GetMaxSessionCount());
  FTableMetadataFile =
      std::make_unique<TOrvInternalDBTransactedAccessFile>(DiskPages(), ptTableMetaData);
  FTableMetadataFile->CreateFile(kEngineSession);
  FTableMostUpdatedFile =
      std::make_unique<TOrvInternalDBTransactedAccessFile>(DiskPages(), ptTableMostUpdated);
  FTableMostUpdatedFile->CreateFile(kEngineSession);
}

void TOrvDiskTableData::OpenTableFiles(int32_t metadataPageNo, int32_t mostUpdatedPageNo,
                                       int32_t locksPageNo) {
  FTableLocksFile = std::make_unique<TOrvTableLocksFile>(DiskPages());
  FTableLocksFile->OpenFile(locksPageNo);
  FTableMetadataFile =
      std::make_unique<TOrvInternalDBTransactedAccessFile>(DiskPages(), ptTableMetaData);
  FTableMetadataFile->OpenFile(metadataPageNo);
  FTableMostUpdatedFile =
      std::make_unique<TOrvInternalDBTransactedAccessFile>(DiskPages(), ptTableMostUpdated);
  FTableMostUpdatedFile->OpenFile(mostUpdatedPageNo);
}

void TOrvDiskTableData::DeleteTableFiles() {
  // The kept copy is found by the file's start page number, so it is dropped while the file can
  // still be asked for it.
  DiskDatabase().GetKeptMetadata().Forget(FTableMetadataFile->GetStartPageNo());
  FTableLocksFile->DeleteFile();
  FTableMetadataFile->DeleteFile(kEngineSession, -1);
  FTableMostUpdatedFile->DeleteFile(kEngineSession, -1);
}

void TOrvDiskTableData::FreeTableFiles() {
  FTableLocksFile.reset();
  FTableMetadataFile.reset();
  FTableMostUpdatedFile.reset();
}

// The five parts follow each other in one stream, and LoadMetadata reads them back in this same
// order: fields, indexes, constraints, records, BLOBs. A part added, dropped or moved here has to
// change there too. The BLOB part is written also for a table without BLOB fields, so that the
// layout stays the same.
void TOrvDiskTableData::SaveMetadata(int32_t sessionID) {
  TOrvMemoryStream stream;
  FFieldManager->SaveMetadata(stream);
  FIndexManager->SaveMetadata(stream);
  FConstraintManager->SaveMetadata(stream);
  DiskRecords().SaveMetadata(stream);
  FBlobManager->SaveMetadata(stream);  // -1 for a table without BLOB fields
  // Forgotten before the write, so that neither a finished nor a failed write leaves the older
  // content to be found.
  DiskDatabase().GetKeptMetadata().Forget(FTableMetadataFile->GetStartPageNo());
  FTableMetadataFile->WriteFile(sessionID, stream.GetBuffer(),
                                static_cast<int32_t>(stream.GetSize()), acaZLIB, 1);
}

void TOrvDiskTableData::LoadMetadata(int32_t sessionID) {
  ForgetState();  // the field list may change, and with it the counters' layout
  // The one writer of the file finds what it read before, while no change has settled since.
  TOrvKeptMetadata& keptMetadata = DiskDatabase().GetKeptMetadata();
  const int32_t pageNo = FTableMetadataFile->GetStartPageNo();
  // Taken before the reading, so that the comparison at the end can tell whether anything settled
  // meanwhile. If it was 12 here and is 12 after the load, the content is kept under 12; if it
  // became 13, the content is not kept.
  const int64_t settled = DiskPages().GetSettledChanges();
  // Keeping is for the single-user writer alone, because elsewhere another program may change the
  // stored metadata without this object noticing. A repair reads the file each time.
  const bool mayKeep = !MultiUser() && !DiskPages().GetReadOnly() && !FIsRepairing;
  const std::vector<uint8_t>* kept =
      mayKeep ? keptMetadata.Find(pageNo, sessionID, settled) : nullptr;
  std::vector<uint8_t> read;
  if (!kept) read = FTableMetadataFile->ReadContent(sessionID, true);
  const std::vector<uint8_t>& content = kept ? *kept : read;
  TOrvMemoryStream stream;
  // Empty content leaves the stream empty, and the managers below then load from a stream of
  // length zero.
  if (!content.empty()) stream.WriteBuffer(content.data(), static_cast<int32_t>(content.size()));
  stream.SetPosition(0);
  FFieldManager->LoadMetadata(stream);
  FIndexManager->LoadMetadata(stream);
  FConstraintManager->LoadMetadata(stream);
  DiskRecords().LoadMetadata(stream);
  FBlobManager->LoadMetadata(stream);
  // Kept once it loaded whole, and only when the read itself settled nothing.
  if (!kept && mayKeep && DiskPages().GetSettledChanges() == settled) {
    keptMetadata.Keep(pageNo, sessionID, settled, std::move(read));
  }
}

void TOrvDiskTableData::InitMostUpdated(int32_t sessionID) {
  ForgetState();
  FTableMostUpdatedFile->InitFileHeader(sessionID);
}

// Tells whether the counters in memory may be used without reading the file. They must have been
// loaded or saved for this same session, with no change settled since. Multi-user and read-only
// connections get False, as another program may have moved the stored counters.
bool TOrvDiskTableData::StateHeldFor(int32_t sessionID) const {
  return FStateHeld && FStateSession == sessionID &&
         FStateSettled == DiskPages().GetSettledChanges() && !MultiUser() &&
         !DiskPages().GetReadOnly();
}

// Call it last in a load or save: it takes the settled count as it stands now, so what that step
// itself settled does not make the state look old.
void TOrvDiskTableData::HoldState(int32_t sessionID) {
  FStateHeld = true;
  FStateSession = sessionID;
  FStateSettled = DiskPages().GetSettledChanges();
}

// The buffer limit grows with the number of fields: for 5 fields it is (8 x 5 + 8) x 4 = 192
// bytes. A state that does not fit raises 20164 before anything is written. The two managers write
// one after the other through the shared offset, and only the bytes up to the final offset go to
// the file.
void TOrvDiskTableData::SaveMostUpdated(int32_t sessionID) {
  const int32_t fieldCount = FFieldManager->GetFieldDefs().GetCount();
  const int32_t bufferSize = (8 * fieldCount + 8) * 4;
  if (FFieldManager->GetMostUpdatedSize() + TOrvDiskRecordManager::MostUpdatedSize > bufferSize)
    throw EOrvException(20164, "Invalid table header data");
  std::vector<uint8_t> buffer(bufferSize);
  int32_t offset = 0;
  FFieldManager->SaveMostUpdated(buffer.data(), bufferSize, offset);
  DiskRecords().SaveMostUpdated(buffer.data(), bufferSize, offset);
  // The held mark goes before the write and comes back after it. If WriteFile raises, the next
  // LoadMostUpdated reads the file instead of trusting counters that were never stored.
  ForgetState();
  FTableMostUpdatedFile->WriteFile(sessionID, buffer.data(), offset, acaNone, 0);
  FLastUsedTableState = FRecordManager->GetTableState();
  HoldState(sessionID);
}

void TOrvDiskTableData::LoadMostUpdated(int32_t sessionID) {
  TOrvDatabaseDataLock lock(*FDatabaseData);
  if (!FTableMostUpdatedFile) throw EOrvException(20176, "Pointer is nil");
  // Makes repeated calls cheap for the single-user writer: between its own writes the counters in
  // memory are the current ones. Code that has changed them without saving must call
  // ReloadMostUpdated, since this line would keep the unsaved values.
  if (StateHeldFor(sessionID)) return;
  ForgetState();
  TOrvDiskTablePagesCacheManager& cache = DiskPages().GetTablePagesCacheManager();
  const bool loaded = cache.GetIsMostUpdatedLoaded(sessionID, FTableID);
  int32_t size = 0;
  int32_t decompressedSize = 0;
  TOrvCompressionAlgorithm algorithm = acaNone;
  bool changed = false;
  FTableMostUpdatedFile->GetFileSize(sessionID, size, decompressedSize, algorithm, changed,
                                     !loaded);
  const std::vector<uint8_t> content = FTableMostUpdatedFile->ReadContent(sessionID, changed);
  const auto contentSize = static_cast<int32_t>(content.size());
  int32_t offset = 0;
  // Fields first, then records, through one offset: the order in which SaveMostUpdated wrote them.
  FFieldManager->LoadMostUpdated(content.data(), contentSize, offset);
  DiskRecords().LoadMostUpdated(content.data(), contentSize, offset);
  // A repair, and every rebuild's reading of its source (header errors suppressed), reads no
  // index: the counters of the new file follow the rows it copies.
  if (!FIsRepairing && !DiskPages().GetFreeSpaceManager().GetSuppressDBHeaderErrors())
    SetAutoincCountersByKeys(*this, sessionID);
  FLastUsedTableState = FRecordManager->GetTableState();
  // The generation of the session's page stamps is the State of the file's first page: it moves
  // with every committed write of the state, so a table state that starts again (an emptied and
  // refilled table) never matches a stamp made before.
  const int32_t generation =
      TOrvPageGuard::Get(DiskPages(), sessionID, FTableMostUpdatedFile->GetStartPageNo(),
                         ptTableMostUpdated, false)
          ->GetHeaderState();
  // A state that started again may repeat the one held: what was learnt of the record pages goes.
  if (generation != FLoadedGeneration) DiskRecords().ForgetWalkPlace();
  FLoadedGeneration = generation;
  // The cache gets the state and the generation together, after both were read, and later page
  // checks of this session go by them. The state is held only after that, so a failure earlier in
  // the load leaves nothing marked as loaded.
  cache.SetIsMostUpdatedLoaded(sessionID, FTableID, FLastUsedTableState, generation);
  HoldState(sessionID);
}

// Forgets first, because LoadMostUpdated would otherwise return early with the counters that a
// failed or rolled back write left in memory.
void TOrvDiskTableData::ReloadMostUpdated(int32_t sessionID) {
  ForgetState();
  LoadMostUpdated(sessionID);
}

// Works for records that leave room on a page. If a page held 4000 bytes of data, a record of 3999
// would pass and one of 4000 would be refused with 10512.
void TOrvDiskTableData::RepairRecordPageIndex(int32_t sessionID) {
  if (GetCheckedDiskRecordBufferSize() >= DiskPages().GetPageDataSize())
    throw EOrvException(10512, "Cannot repair page index for large table. Table name: \"%s\"",
                        {FTableName});
  DiskRecords().RebuildRecordPageIndex(sessionID);
}

// A table with small records gets its page index built again even when its state loaded well. One
// with large records is only validated: if that succeeds the method returns, and if it fails the
// call of RepairRecordPageIndex below raises 10512. When the state could not be read, the rebuilt
// index is followed by a fresh header and a newly saved state.
void TOrvDiskTableData::LoadMostUpdatedOrRepair(TOrvCursor& cursor) {
  const int32_t sessionID = cursor.GetSessionID();
  // An index whose counts agree with the table's count may still list a page that is zeroed or
  // another table's, and a walk stops there with every record after it unread: the index is
  // built again from the pages whenever it can be.
  const bool rebuildable = GetCheckedDiskRecordBufferSize() < DiskPages().GetPageDataSize();
  // -1 means that the count before the repair is not known; it stays so when the state cannot be
  // loaded.
  FRecordCountBeforeRepair = -1;
  try {
    LoadMostUpdated(sessionID);
    FRecordCountBeforeRepair = FRecordManager->GetRecordCount();
    if (!rebuildable) {
      DiskRecords().ValidateRecordPageIndex(sessionID);
      return;
    }
  } catch (const EOrvException&) {
    // The state or the index cannot be read: both are made again below.
  }
  RepairRecordPageIndex(sessionID);
  SaveMetadata(sessionID);
  // The header is laid down anew before the state is saved, as the old one may be what could not
  // be read.
  InitMostUpdated(sessionID);
  SaveMostUpdated(sessionID);
  ApplyChanges(sessionID, false);
}

// Schema

void TOrvDiskTableData::CreateTable(TOrvCursor& cursor, TOrvFieldDefs& fieldDefs,
                                    TOrvIndexDefs& indexDefs, TOrvConstraintDefs& constraintDefs) {
  TOrvTableDataLock lock(*this);
  DiskPages().CheckWritable();
  if (fieldDefs.GetCount() == 0)
    throw EOrvException(20128, "Error creating table - no fields were specified");
  FTableName = cursor.GetTableName();
  FDisableTempFiles = cursor.GetDisableTempFiles();
  FTableID = FDatabaseData->GetNewObjectId();
  TOrvTablesLock tables(DiskDatabase());
  // Nothing of the new table may stay: its pages, its list entry, its managers.
  TScopeGuard dropNewTable([this] {
    TearDown();
    DiskPages().CancelChanges(kEngineSession);
    DiskDatabase().ReloadTableList();
  });
  CreateTableFiles();
  CreateFieldManager(fieldDefs);
  CreateIndexManager(indexDefs);
  CreateConstraintManager(constraintDefs);
  CreateRecordManager();
  CreateBlobManager();
  SaveMostUpdated(kEngineSession);
  DiskRecords().CreateRecordPageIndex();
  if (FFieldManager->BlobFieldsPresent()) FBlobManager->CreateBlobPageIndex();
  FIndexManager->CreateIndexesByIndexDefs(nullptr);
  // Saved after the page indexes and the table's own indexes were created, because the metadata
  // describes them. The list entry comes after that, with the start pages of the three table
  // files.
  SaveMetadata(kEngineSession);
  DiskDatabase().AddTableToList(FTableID, FTableName, FTableLocksFile->GetStartPageNo(),
                                FTableMostUpdatedFile->GetStartPageNo(),
                                FTableMetadataFile->GetStartPageNo());
  // The file objects can go now that their start pages are in the list. The managers stay until
  // OpenTable or the destructor tears them down.
  FreeTableFiles();
  DiskPages().ApplyChanges(kEngineSession);
  dropNewTable.Dismiss();
  tables.Release();
}

void TOrvDiskTableData::OpenTable(TOrvCursor& cursor) {
  TOrvTableDataLock lock(*this);
  std::optional<TOrvTablesLock> tables;
  // DeleteTable and RenameTable set this flag after they took the tables lock themselves, so
  // opening from within them does not take it a second time.
  if (!FIsChangingTableList) tables.emplace(DiskDatabase());
  // Within this object, an exclusive cursor is refused while others have the table open in shared
  // mode. Other users are found out later, by the X lock.
  if (!FCursorList.empty() && cursor.GetExclusive() && !FExclusive)
    throw EOrvException(
        20242, "Cannot access table '%s' in exclusive mode. Table is open by other cursors",
        {FTableName});
  const int32_t sessionID = cursor.GetSessionID();
  if (FCursorList.empty()) {
    // Managers left by a CreateTable on this object are made again from the stored table.
    TearDown();
    FDisableTempFiles = cursor.GetDisableTempFiles();
    TScopeGuard tearDown([this] { TearDown(); });
    const TOrvTableListItem item = DiskDatabase().FindTableInList(FTableName);
    FTableID = item.TableID;
    OpenTableFiles(item.MetaDataFilePageNo, item.MostUpdatedFilePageNo, item.LocksFilePageNo);
    FFieldManager = std::make_unique<TOrvBaseFieldManager>(this);
    MakeIndexManager();
    FConstraintManager = std::make_unique<TOrvBaseConstraintManager>(this);
    // Made without Init, unlike in CreateRecordManager: the buffer sizes depend on the field
    // definitions, which LoadMetadata brings in first. The order below is therefore fixed:
    // metadata, then Init, then the counters.
    FRecordManager = std::make_unique<TOrvDiskRecordManager>(DiskPages(), *FFieldManager, FTableID);
    CreateBlobManager();
    LoadMetadata(sessionID);
    DiskRecords().Init(GetCheckedRecordBufferSize(), GetCheckedDiskRecordBufferSize(),
                       FFieldManager->GetFieldDefs().GetCount());
    if (FIsRepairing) LoadMostUpdatedOrRepair(cursor);
    else LoadMostUpdated(sessionID);
    FExclusive = cursor.GetExclusive();
    tearDown.Dismiss();
  }
  TOrvTableData::OpenTable(cursor);
  const bool exclusive = cursor.GetExclusive();
  // Tries for about 5 s at most. On refusal the base CloseTable is used and not this class's own,
  // since there is no table lock to give back.
  if (!LockTable(sessionID, exclusive ? ltX : ltIS, kOpenLockTryCount, kOpenLockDelayMS, true)) {
    // The refused cursor leaves again, and takes the table down when it was the only one.
    TOrvTableData::CloseTable(cursor);
    if (FCursorList.empty()) TearDown();
    if (exclusive)
      throw EOrvException(
          20208, "Cannot access table '%s' in exclusive mode. Table is open by another user",
          {FTableName});
    throw EOrvException(20209, "Cannot open table '%s'. Table is locked", {FTableName});
  }
  // Tells CloseTable that there is a lock to release. DeleteTable clears it after unlocking by
  // hand.
  cursor.SetTableLockedByCursor(true);
  if (tables) tables->Release();
}

void TOrvDiskTableData::CloseTable(TOrvCursor& cursor) {
  TOrvTableDataLock lock(*this);
  // An error from the unlock is put aside until the cursor has left and the table is down if need
  // be, and is raised at the end. The cursor's lock flag is cleared either way, so the unlock is
  // not tried twice.
  std::exception_ptr failure;
  const bool listed =
      std::find(FCursorList.begin(), FCursorList.end(), &cursor) != FCursorList.end();
  if (listed && FTableLocksFile && cursor.GetTableLockedByCursor()) {
    try {
      UnlockTable(cursor.GetSessionID(), cursor.GetExclusive() ? ltX : ltIS, false);
    } catch (...) {
      failure = std::current_exception();
    }
    cursor.SetTableLockedByCursor(false);
  }
  // The cursor leaves, and the last one takes the table down, also when its lock went wrong.
  TOrvTableData::CloseTable(cursor);
  if (FCursorList.empty()) TearDown();
  if (failure) std::rethrow_exception(failure);
}

bool TOrvDiskTableData::FreeIfNoCursorsConnected() {
  TOrvDatabaseDataLock lock(*FDatabaseData);
  if (!FCursorList.empty()) return false;
  // After True the object no longer exists and the caller must drop its pointer. The lock held
  // here is the database's, which outlives the table; a TOrvTableDataLock would have to be
  // released on a deleted object. The table must have been made with new.
  delete this;
  return true;
}

// Opens the table exclusively with the caller's cursor, takes its storage apart, closes it and
// removes it from the list, with one apply at the end. The cursor's exclusive setting and
// FIsChangingTableList are put back on both ways out, as OpenTable and CloseTable act on them.
void TOrvDiskTableData::DeleteTable(TOrvCursor* cursor, bool designMode) {
  TOrvTableDataLock lock(*this);
  DiskPages().CheckWritable();
  TOrvTableData::DeleteTable(cursor, designMode);
  if (!cursor) RaiseNil(20432);
  TOrvTablesLock tables(DiskDatabase());
  const bool wasExclusive = cursor->GetExclusive();
  FIsChangingTableList = true;
  cursor->SetExclusive(true);
  try {
    OpenTable(*cursor);
    // A table found damaged is not taken apart through its damaged structures: it stays listed.
    try {
      CheckWritable();
    } catch (...) {
      CloseTable(*cursor);
      throw;
    }
    try {
      DeleteAllIndexes(nullptr);
      FBlobManager->Delete(kEngineSession);
      DiskRecords().Delete(kEngineSession);
      // The lock lives in the locks file, so it is released before that file is deleted. With the
      // flag cleared, the CloseTable below does not look for it again.
      UnlockTable(cursor->GetSessionID(), ltX, false);
      cursor->SetTableLockedByCursor(false);
      DeleteTableFiles();
      FreeTableFiles();
      CloseTable(*cursor);
      DiskDatabase().RemoveTableFromList(FTableName);
      DiskPages().ApplyChanges(kEngineSession);
    } catch (...) {
      // A table whose storage could not be removed whole still leaves the list.
      try {
        // An empty cursor list means that CloseTable already ran before the failure, so the cursor
        // must not leave twice.
        if (!FCursorList.empty()) CloseTable(*cursor);
        DiskDatabase().RemoveTableFromList(FTableName);
        DiskPages().ApplyChanges(kEngineSession);
      } catch (...) {
      }
      // The inner handler has ended by now, so this raises the first error again and not one met
      // while cleaning up.
      throw;
    }
  } catch (...) {
    // Whatever was left unapplied goes, and the list is read again as the file has it.
    DiskPages().CancelChanges(kEngineSession);
    DiskDatabase().ReloadTableList();
    FIsChangingTableList = false;
    cursor->SetExclusive(wasExclusive);
    throw;
  }
  FIsChangingTableList = false;
  cursor->SetExclusive(wasExclusive);
  tables.Release();
}

// Keeps the table and its structures but drops its content. Unlike DeleteTable it works under the
// cursor's own session and passes on whether that cursor is in a transaction, so the emptying is
// applied on the same terms as a record write.
void TOrvDiskTableData::EmptyTable(TOrvCursor* cursor) {
  TOrvTableDataLock lock(*this);
  DiskPages().CheckWritable();
  if (!cursor) RaiseNil(20432);
  const bool wasExclusive = cursor->GetExclusive();
  cursor->SetExclusive(true);
  const int32_t sessionID = cursor->GetSessionID();
  try {
    OpenTable(*cursor);
    try {
      CheckWritable();
      TOrvTableData::EmptyTable(cursor);
      FBlobManager->Empty(sessionID);
      FRecordManager->Empty(sessionID);
      SaveMostUpdated(sessionID);
      ApplyChanges(sessionID, InTransaction(*cursor));
    } catch (...) {
      // Undone before closing: the undo reads the counters again from files that CloseTable may
      // free.
      UndoFailedWrite(*cursor);
      CloseTable(*cursor);
      throw;
    }
    CloseTable(*cursor);
  } catch (...) {
    cursor->SetExclusive(wasExclusive);
    throw;
  }
  cursor->SetExclusive(wasExclusive);
}

void TOrvDiskTableData::RenameTable(const std::string& newTableName, TOrvCursor* cursor) {
  TOrvTableDataLock lock(*this);
  DiskPages().CheckWritable();
  if (!cursor) RaiseNil(20432);
  TOrvTablesLock tables(DiskDatabase());
  const bool wasExclusive = cursor->GetExclusive();
  FIsChangingTableList = true;
  cursor->SetExclusive(true);
  const std::string oldTableName = FTableName;
  try {
    // Opening exclusively and closing at once proves that nobody else has the table open. The
    // renaming itself touches the list alone, while the tables lock keeps others from opening it.
    OpenTable(*cursor);
    CloseTable(*cursor);
    // Names are compared without regard to case, so changing \"Rows\" to \"ROWS\" counts as the
    // same table and skips the search for an existing one, which would find the table itself.
    const bool sameTable =
        AnsiUpperCase(AnsiString(oldTableName)) == AnsiUpperCase(AnsiString(newTableName));
    if (!sameTable && DiskDatabase().TableExists(newTableName))
      throw EOrvException(20433, "Cannot rename table '%s'. Table '%s' already exists",
                          {oldTableName, newTableName});
    DiskDatabase().RenameTableInList(oldTableName, newTableName);
    DiskPages().ApplyChanges(kEngineSession);
    // The object takes its new name after the file has it. If this step or an earlier one raises,
    // the handler puts the old name back.
    TOrvTableData::RenameTable(newTableName, cursor);
  } catch (...) {
    DiskPages().CancelChanges(kEngineSession);
    DiskDatabase().ReloadTableList();
    FTableName = oldTableName;
    FIsChangingTableList = false;
    cursor->SetExclusive(wasExclusive);
    throw;
  }
  FIsChangingTableList = false;
  cursor->SetExclusive(wasExclusive);
  tables.Release();
}

void TOrvDiskTableData::RenameField(const std::string& fieldName,
                                    const std::string& newFieldName) {
  TOrvTableDataLock lock(*this);
  CheckWritable();
  TOrvTableData::RenameField(fieldName, newFieldName);
  SaveMetadata(kEngineSession);
  DiskPages().ApplyChanges(kEngineSession);
}

void TOrvDiskTableData::AddIndex(TOrvIndexDef& indexDef, TOrvCursor& cursor) {
  TOrvTableDataLock lock(*this);
  CheckWritable();
  try {
    TOrvTableData::AddIndex(indexDef, cursor);
  } catch (...) {
    // A refused index has freed its pages again; outside a transaction none of it reaches the
    // file.
    UndoFailedWrite(cursor);
    throw;
  }
  // The list of indexes is part of the metadata, so it is saved under the session that built the
  // index and applied together with the index pages.
  SaveMetadata(cursor.GetSessionID());
  ApplyChanges(cursor.GetSessionID(), InTransaction(cursor));
}

void TOrvDiskTableData::DeleteIndex(int32_t indexID, TOrvCursor* cursor) {
  TOrvTableDataLock lock(*this);
  const TOrvIndexDefs& defs = FIndexManager->GetIndexDefs();
  // Looked up before the deletion, since the definition may be gone afterwards. An ID that is not
  // in the list leaves it False, and the writability check applies.
  bool temporary = false;
  for (int32_t i = 0; i < defs.GetCount(); ++i) {
    const TOrvIndexDef* def = defs.GetIndexDef(i);
    if (def->GetObjectID() == indexID) temporary = def->GetTemporary();
  }
  // A temporary index is the session's own, kept outside the file.
  if (!temporary) CheckWritable();
  TOrvTableData::DeleteIndex(indexID, cursor);
  // Without a cursor there is no session to save or apply under, so that is left to the caller.
  if (!cursor) return;
  if (!temporary) SaveMetadata(cursor->GetSessionID());
  ApplyChanges(cursor->GetSessionID(), InTransaction(*cursor));
}

namespace {

// Whether a column of the index orders text through the locale's collator.
bool HoldsTextKey(const TOrvIndexDef& indexDef, const TOrvFieldDefs& fieldDefs) {
  for (int32_t i = 0; i < indexDef.GetColumnCount(); ++i) {
    const TOrvFieldDef* field = fieldDefs.GetFieldDefByName(indexDef.GetIndexColumn(i)->FieldName);
    if (field && IsStringBaseType(field->GetBaseFieldType())) return true;
  }
  return false;
}

}  // namespace

// Rebuilds the stored indexes that hold text and answers how many there were. The changes are
// applied once after the loop, and the guard cancels them when one rebuild raises, so the file
// gets either the whole set or none of it. A table without such indexes answers 0.
int32_t TOrvDiskTableData::RebuildTextIndexes(TOrvCursor& cursor) {
  TOrvTableDataLock lock(*this);
  const int32_t sessionID = cursor.GetSessionID();
  int32_t rebuilt = 0;
  TScopeGuard cancel([&] { CancelChanges(sessionID, false); });
  const TOrvIndexDefs& defs = FIndexManager->GetIndexDefs();
  for (int32_t i = 0; i < defs.GetCount(); ++i) {
    const TOrvIndexDef& def = *defs.GetIndexDef(i);
    if (def.GetTemporary() || !HoldsTextKey(def, FFieldManager->GetFieldDefs())) continue;
    FIndexManager->RebuildIndex(cursor, def.GetObjectID());
    ++rebuilt;
  }
  ApplyChanges(sessionID, false);
  cancel.Dismiss();
  return rebuilt;
}

// Reading

TOrvGetRecordResult TOrvDiskTableData::GetRecordBuffer(TOrvCursor& cursor,
                                                       TOrvGetRecordMode mode) {
  TOrvTableDataLock lock(*this);
  // The refused code passed below is 0, so a lock that was not granted arrives here and becomes
  // grrError instead of an exception.
  const auto read = [&](TReadLock& granted) {
    if (!granted.GetGranted()) return grrError;
    // The walk counts the records met from one end to the other and compares them with the table's
    // count. BeforeRead must see the cursor as it stood, so it comes before ReadCursorRecord moves
    // it. A restricted view shows fewer records than the table counts, so counting stops there.
    TOrvCountedWalk& walk = cursor.GetCountedWalk();
    if (cursor.IsViewRestricted())
      walk.Stop();
    else
      walk.BeforeRead(mode, cursor.GetIndexID(), cursor.FirstPosition, cursor.LastPosition,
                      cursor.CurrentRecordID, FRecordManager->GetTableState());
    const TOrvGetRecordResult result = ReadCursorRecord(cursor, mode);
    // Checked inside the read on purpose: a mismatch caused by another program's commit is set
    // aside and the read repeated, while a lasting one is noted as damage by NotingDamage.
    if (walk.AfterRead(result, cursor.CurrentRecordID, FRecordManager->GetRecordCount()))
      RaiseWalkMismatch(cursor);
    return result;
  };
  return ReadOneState(cursor, true, 0, read, !StepStaysOnCheckedPage(cursor, mode));
}

void TOrvDiskTableData::RaiseWalkMismatch(TOrvCursor& cursor) {
  // A repair reads a damaged table on purpose.
  if (GetIsRepairing() || cursor.GetIsRepairing()) return;
  // Index -1 stands for a walk over the record pages themselves, so the fault is reported against
  // the page index; otherwise it is reported against the index that was followed.
  const int32_t indexID = cursor.GetCountedWalk().GetIndexID();
  if (indexID == -1) DiskRecords().RaiseUnlistedRecordPage(cursor.CurrentRecordID.PageNo);
  FIndexManager->RaiseStoredIndexMismatch(indexID, cursor.CurrentRecordID);
}

bool TOrvDiskTableData::Locate(TOrvCursor& cursor, TOrvBaseExpression* searchExpression) {
  TOrvTableDataLock lock(*this);
  return ReadOneState(cursor, true, 20214,
                      [&](TReadLock&) { return TOrvTableData::Locate(cursor, searchExpression); });
}

bool TOrvDiskTableData::FindKey(TOrvCursor& cursor, TOrvSearchCondition searchCondition) {
  TOrvTableDataLock lock(*this);
  return ReadOneState(cursor, true, 20215,
                      [&](TReadLock&) { return TOrvTableData::FindKey(cursor, searchCondition); });
}

void TOrvDiskTableData::SetRecNo(TOrvCursor& cursor, int64_t recNo) {
  TOrvTableDataLock lock(*this);
  ReadOneState(cursor, true, 20216, [&](TReadLock&) { TOrvTableData::SetRecNo(cursor, recNo); });
}

int64_t TOrvDiskTableData::GetRecNo(TOrvCursor& cursor) {
  TOrvTableDataLock lock(*this);
  return ReadOneState(cursor, true, 20217,
                      [&](TReadLock&) { return TOrvTableData::GetRecNo(cursor); });
}

void TOrvDiskTableData::InternalSetRecNo(TOrvCursor& cursor, int64_t recNo) {
  TOrvTableDataLock lock(*this);
  // The Internal methods pass False for the temporary indexes: they work on the record manager
  // alone, so bringing those indexes up to date would be wasted.
  ReadOneState(cursor, false, 20219, [&](TReadLock&) {
    DiskRecords().SetRecNo(cursor.GetSessionID(), recNo, cursor.CurrentRecordID);
  });
}

int64_t TOrvDiskTableData::InternalGetRecNo(TOrvCursor& cursor) {
  TOrvTableDataLock lock(*this);
  return ReadOneState(cursor, false, 20220, [&](TReadLock&) {
    // Stays -1 unless the record manager finds a number for the current record.
    int64_t recNo = -1;
    DiskRecords().GetRecNo(cursor.GetSessionID(), cursor.CurrentRecordID, recNo);
    return recNo;
  });
}

int64_t TOrvDiskTableData::InternalGetRecordCount(TOrvCursor& cursor) {
  TOrvTableDataLock lock(*this);
  return ReadOneState(cursor, false, 20218,
                      [&](TReadLock&) { return FRecordManager->GetRecordCount(); });
}

int64_t TOrvDiskTableData::LastAutoincValue(int32_t fieldNo, TOrvBaseSession& session) {
  TOrvTableDataLock lock(*this);
  // Taken from the session's own last value, so nothing is loaded. GetAutoincCounter below asks
  // for the table's counter and loads the state first.
  return FFieldManager->GetLastAutoinc(session, fieldNo);
}

int64_t TOrvDiskTableData::GetAutoincCounter(TOrvCursor& cursor, int32_t fieldNo) {
  TOrvTableDataLock lock(*this);
  LoadMostUpdated(cursor.GetSessionID());
  return FFieldManager->GetAutoincCounter(fieldNo);
}

void TOrvDiskTableData::ContinueAutoincCounter(TOrvCursor& cursor, int32_t fieldNo,
                                               int64_t value) {
  TOrvTableDataLock lock(*this);
  CheckWritable();
  LoadMostUpdated(cursor.GetSessionID());
  // The counter moves upward only. At 120, a request for 100 or 120 returns without a write, while
  // 150 is set and saved through FinishWrite.
  if (FFieldManager->GetAutoincCounter(fieldNo) >= value) return;
  try {
    FFieldManager->ContinueAutoincCounter(fieldNo, value);
    FinishWrite(cursor);
  } catch (...) {
    UndoFailedWrite(cursor);
    throw;
  }
}

void TOrvDiskTableData::Rollback(int32_t sessionID) {
  TOrvTableDataLock lock(*this);
  if (!FTableMostUpdatedFile) return;  // the table is not open
  // Reads the counters again before the rest of the rollback, since those in memory may include
  // the session's cancelled writes. The temporary pages are cancelled before the base step and
  // applied after it, so what that step does to them is kept.
  ReloadMostUpdated(sessionID);
  FTemporaryPageManager->CancelChanges(sessionID);
  TOrvTableData::Rollback(sessionID);
  FTemporaryPageManager->ApplyChanges(sessionID);
}

void TOrvDiskTableData::SynchronizeTemporaryIndexes(TOrvCursor& cursor) {
  bool changed = false;
  FIndexManager->SynchronizeTemporaryIndexes(cursor, changed);
  if (changed) FTemporaryPageManager->ApplyChanges(cursor.GetSessionID());
}

// Writing

void TOrvDiskTableData::FinishWrite(TOrvCursor& cursor) {
  // The counters are saved with each write, but during a batch update the apply is left out, and
  // the pages stay pending until the batch is applied.
  SaveMostUpdated(cursor.GetSessionID());
  if (!cursor.GetBatchUpdate()) ApplyChanges(cursor.GetSessionID(), InTransaction(cursor));
}

void TOrvDiskTableData::UndoFailedWrite(TOrvCursor& cursor) {
  const int32_t sessionID = cursor.GetSessionID();
  try {
    // Inside a transaction or a batch the session's pending pages also hold earlier writes, so
    // they are not cancelled here; only the counters are read again. Otherwise the failed write is
    // the one thing pending and its pages are dropped.
    if (!InTransaction(cursor) && !cursor.GetBatchUpdate()) CancelChanges(sessionID, false);
    ReloadMostUpdated(sessionID);
  } catch (...) {
    // The write's own error is the one reported.
  }
}

// A write can fail in two ways, by raising or by answering False, and both are undone here. The
// callbacks can thus leave at any step without cleaning up, as long as they return True only when
// the write is complete.
template <class Write>
bool TOrvDiskTableData::WriteOrUndo(TOrvCursor& cursor, Write write) {
  bool result = false;
  try {
    result = write();
  } catch (...) {
    UndoFailedWrite(cursor);
    throw;
  }
  if (!result) UndoFailedWrite(cursor);
  return result;
}

uint8_t* TOrvDiskTableData::RecordToWrite(TOrvCursor& cursor, int32_t noRecordsCode,
                                         int32_t noBufferCode) const {
  if (!FRecordManager) RaiseNil(noRecordsCode);
  uint8_t* buffer = cursor.GetCurrentRecordBuffer();
  if (!buffer) RaiseNil(noBufferCode);
  return buffer;
}

bool TOrvDiskTableData::InsertRecord(TOrvCursor& cursor) {
  TOrvTableDataLock lock(*this);
  CheckWritable();
  uint8_t* buffer = RecordToWrite(cursor, 20135, 20136);
  const int32_t sessionID = cursor.GetSessionID();
  return WriteOrUndo(cursor, [&] {
    if (MultiUser()) SynchronizeTemporaryIndexes(cursor);
    // Order matters: the BLOBs go first, so that what WriteBlobs sets in the buffer is part of the
    // stored record. AddRecord then fills in CurrentRecordID, which the index manager needs to
    // point its entries at the record.
    FBlobManager->WriteBlobs(sessionID, buffer);
    if (!FRecordManager->AddRecord(sessionID, buffer, cursor.CurrentRecordID)) return false;
    KeepRecordBitmapAfterWrite(cursor);
    FIndexManager->InsertRecord(cursor);
    cursor.FirstPosition = false;
    cursor.LastPosition = false;
    FinishWrite(cursor);
    return true;
  });
}

bool TOrvDiskTableData::UpdateRecord(TOrvCursor& cursor) {
  TOrvTableDataLock lock(*this);
  CheckWritable();
  uint8_t* buffer = RecordToWrite(cursor, 20138, 20139);
  const int32_t sessionID = cursor.GetSessionID();
  return WriteOrUndo(cursor, [&] {
    if (MultiUser()) {
      LoadMostUpdated(sessionID);
      SynchronizeTemporaryIndexes(cursor);
    }
    // Copied because the record manager is handed CurrentRecordID itself further down and may
    // change it, while KeepIndexPositionAfterUpdate needs the one from before.
    const TOrvPageItemID recordID = cursor.CurrentRecordID;
    const bool keepsPosition = UpdateKeepsIndexPosition(cursor, FRecordManager->GetTableState());
    // The index manager is called twice around the storing, with True before the record changes
    // and with False after it. The second call is made even when the record was not stored, and
    // the False answer then sends the whole write to be undone.
    FIndexManager->UpdateRecord(cursor, true);
    FBlobManager->WriteBlobs(sessionID, buffer);
    const bool stored = FRecordManager->UpdateRecord(sessionID, buffer, cursor.CurrentRecordID);
    FIndexManager->UpdateRecord(cursor, false);
    if (!stored) return false;
    KeepRecordBitmapAfterWrite(cursor);
    FinishWrite(cursor);
    if (keepsPosition) KeepIndexPositionAfterUpdate(cursor, recordID);
    return true;
  });
}

// Finds where the cursor should stand once its record is gone: the next record, or the prior one
// when there is no next. With records 4, 5 and 6, deleting 5 gives 6 and deleting 6 gives 5. The
// reading goes into a scratch buffer, so the record about to be deleted stays in the cursor's own
// buffer for DeleteRecord.
bool TOrvDiskTableData::FindNeighbour(TOrvCursor& cursor, TOrvPageItemID& neighbour) {
  uint8_t* buffer = cursor.GetCurrentRecordBuffer();
  TOrvMemoryBlock scratch = TOrvMemoryBlock::Adopt(cursor.AllocateRecordBuffer());
  cursor.SetCurrentRecordBuffer(scratch.Get());
  struct TRestore {
    TOrvDiskTableData& Table;
    TOrvCursor& Cursor;
    uint8_t* Buffer;
    // Declared after the scratch block and so destroyed before it: the BLOB data read into the
    // scratch buffer is cleared and the cursor gets its own buffer back while that memory still
    // exists.
    ~TRestore() {
      Table.ClearBLOBFieldsInRecordBuffer(Cursor.GetCurrentRecordBuffer());
      Cursor.SetCurrentRecordBuffer(Buffer);
    }
  } restore{*this, cursor, buffer};
  for (const TOrvGetRecordMode mode : {grmNext, grmPrior}) {
    TOrvSavedPosition position(cursor);
    if (GetRecordBuffer(cursor, mode) == grrOK) {
      neighbour = cursor.CurrentRecordID;
      return true;
    }
  }
  return false;
}

bool TOrvDiskTableData::DeleteRecord(TOrvCursor& cursor) {
  TOrvTableDataLock lock(*this);
  CheckWritable();
  if (!FRecordManager) RaiseNil(20137);
  const int32_t sessionID = cursor.GetSessionID();
  return WriteOrUndo(cursor, [&] {
    if (MultiUser()) {
      LoadMostUpdated(sessionID);
      SynchronizeTemporaryIndexes(cursor);
    }
    TOrvPageItemID neighbour;
    // Looked for before anything is removed, while the record still has its place among the
    // others.
    const bool hasNeighbour = FindNeighbour(cursor, neighbour);
    uint8_t* buffer = cursor.GetCurrentRecordBuffer();
    ClearBLOBFieldsInRecordBuffer(buffer);
    FBlobManager->DeleteBlobs(sessionID, buffer);
    FIndexManager->DeleteRecord(cursor);
    const int32_t stateBefore = FRecordManager->GetTableState();
    // A copy is passed to the record manager, so CurrentRecordID still names the deleted record
    // when the bitmaps are adjusted below. stateBefore serves the same step, as the deletion may
    // change the table state.
    TOrvPageItemID recordID = cursor.CurrentRecordID;
    if (!FRecordManager->DeleteRecord(sessionID, recordID)) return false;
    FinishWrite(cursor);
    KeepRecordBitmapAfterDelete(cursor, cursor.CurrentRecordID, stateBefore);
    if (hasNeighbour) cursor.CurrentRecordID = neighbour;
    // Without a neighbour no record is left to stand on, so the cursor goes to the position before
    // the first.
    cursor.FirstPosition = !hasNeighbour;
    cursor.LastPosition = false;
    return true;
  });
}

// Record bitmaps

int64_t TOrvDiskTableData::GetRecordBitmapSize(int32_t sessionID) {
  TOrvTableDataLock lock(*this);
  int32_t lastPageNo = -1;
  // A table without record pages gets a bitmap of size 1, not 0. Otherwise the size covers every
  // slot up to the last page: with last page 9 and 20 records to a page it is (9 + 1) x 20 = 200.
  // The product is made in 64 bits because it may not fit in 32.
  if (!DiskRecords().GetRecordPageIndex().GetLastRecordPage(sessionID, lastPageNo)) return 1;
  return (int64_t{lastPageNo} + 1) * DiskRecords().GetMaxRecordsOnPage();
}

int64_t TOrvDiskTableData::GetBitmapRecNoByRecordID(const TOrvPageItemID& recordID) {
  // Numbers slots and not records, so gaps are normal. With 20 records to a page, page 9 item 3
  // becomes 9 x 20 + 3 = 183, and GetRecordIDByBitmapRecNo takes it back: 183 / 20 = 9, rest 3. It
  // is reversible as long as item numbers stay below the page's maximum.
  return int64_t{recordID.PageNo} * DiskRecords().GetMaxRecordsOnPage() + recordID.PageItemNo;
}

TOrvPageItemID TOrvDiskTableData::GetRecordIDByBitmapRecNo(int64_t bitmapRecNo) {
  const int32_t perPage = DiskRecords().GetMaxRecordsOnPage();
  return {static_cast<int32_t>(bitmapRecNo / perPage),
          static_cast<uint16_t>(bitmapRecNo % perPage)};
}

// BLOBs

void TOrvDiskTableData::ClearBlobsCacheInRecordBuffer(void* recordBuffer) {
  TOrvTableDataLock lock(*this);
  ClearBLOBFieldsInRecordBuffer(recordBuffer);
}

void TOrvDiskTableData::ClearBLOBFieldInRecordBuffer(void* recordBuffer, int32_t fieldNo) {
  TOrvTableDataLock lock(*this);
  // A record buffer may be cleared when the table is already down; without a BLOB manager the call
  // does nothing.
  if (FBlobManager) FBlobManager->ClearBlobInRecordBuffer(recordBuffer, fieldNo, false);
}

void TOrvDiskTableData::ClearModifiedBLOBFieldsInRecordBuffer(void* recordBuffer) {
  TOrvTableDataLock lock(*this);
  if (!FBlobManager || !FFieldManager->BlobFieldsPresent()) return;
  const TOrvFieldDefs& fields = FFieldManager->GetFieldDefs();
  for (int32_t fieldNo = 0; fieldNo < fields.GetCount(); ++fieldNo) {
    if (IsBLOBBaseType(fields.GetDef(fieldNo)->GetBaseFieldType()))
      FBlobManager->ClearBlobInRecordBuffer(recordBuffer, fieldNo, true);
  }
}

void TOrvDiskTableData::WriteBLOBFieldToRecordBuffer(TOrvCursor& cursor, int32_t fieldNo,
                                                     TOrvStream& blobStream) {
  TOrvTableDataLock lock(*this);
  CheckWritable();
  // Only the stream type that InternalCreateBlobStream returns is accepted. The data goes into the
  // record buffer, not to the pages; WriteBlobs stores it when the record is inserted or updated.
  auto* stream = dynamic_cast<TOrvLocalBLOBStream*>(&blobStream);
  if (!stream) throw EOrvException(20434, "Invalid BLOB stream");
  FBlobManager->CopyBlobFromStreamToRecordBuffer(cursor.GetCurrentRecordBuffer(), fieldNo,
                                                 *stream);
}

// Builds a compressed stream over a temporary one. It starts empty when opened for writing, when
// the cursor has no buffer or when the field is null; otherwise the stored BLOB is copied in
// first. The temporary stream and the compressed one that refers to it are handed over together,
// so the reference stays good for the life of the result.
std::unique_ptr<TOrvStream> TOrvDiskTableData::InternalCreateBlobStream(
    TOrvCursor& cursor, bool, int32_t fieldNo, TOrvBLOBOpenMode openMode) {
  TOrvTableDataLock lock(*this);
  if (openMode != bomRead) CheckWritable();
  const TOrvFieldDef& field = *FFieldManager->GetFieldDefs().GetDef(fieldNo);
  TOrvBLOBDescriptor descriptor;
  descriptor.CompressionAlgorithm = field.GetBLOBCompressionAlgorithm();
  descriptor.CompressionMode = field.GetBLOBCompressionMode();
  descriptor.BlockSize = field.GetBLOBBlockSize();
  if (descriptor.BlockSize == 0)
    throw EOrvException(20149, "Stream block size = 0 is not allowed");
  descriptor.StartPosition = 0;
  auto carrier = std::make_unique<TOrvTemporaryStream>(FDisableTempFiles);
  uint8_t* buffer = cursor.GetCurrentRecordBuffer();
  std::unique_ptr<TOrvCompressedBLOBStream> blob;
  if (openMode == bomWrite || !buffer || GetNullFlag(fieldNo, buffer)) {
    descriptor.NumBlocks = 0;
    descriptor.UncompressedSize = 0;
    blob = std::make_unique<TOrvCompressedBLOBStream>(*carrier, descriptor, true, false);
  } else {
    // If the copying or the opening of the stream raises, the BLOB data that the copy may have
    // left in the record buffer is cleared.
    TScopeGuard clearBlob([&] { FBlobManager->ClearBlobInRecordBuffer(buffer, fieldNo, true); });
    FBlobManager->CopyBlobFromRecordBufferToStream(cursor.GetSessionID(), buffer, fieldNo,
                                                   descriptor, *carrier);
    // The copy leaves the position behind the data just written, while the compressed stream has
    // to read from the start.
    carrier->SetPosition(0);
    if (descriptor.UncompressedSize < 0) throw EOrvException(20248, "Invalid blob field size");
    blob = std::make_unique<TOrvCompressedBLOBStream>(*carrier, descriptor, false, false);
    clearBlob.Dismiss();
  }

  return std::make_unique<TOrvLocalBLOBStream>(std::move(carrier), std::move(blob), &cursor,
                                               openMode, fieldNo);
}

void TOrvDiskTableData::GetDirectBlobData(TOrvCursor& cursor, int32_t fieldNo,
                                          void* recordBuffer,
                                          TOrvPartialTemporaryBLOBDescriptor& blobDescriptor,
                                          void*& pBlobData) {
  TOrvTableDataLock lock(*this);
  uint8_t* data = nullptr;
  FBlobManager->GetDirectBlobInfoFromRecordBuffer(cursor.GetSessionID(), recordBuffer, fieldNo,
                                                  blobDescriptor, data);
  pBlobData = data;
}

void TOrvDiskTableData::SetDirectBlobData(TOrvCursor&, int32_t fieldNo, void* recordBuffer,
                                          TOrvPartialTemporaryBLOBDescriptor& blobDescriptor,
                                          void*& pBlobData) {
  TOrvTableDataLock lock(*this);
  FBlobManager->SetDirectBlobInfoFromRecordBuffer(recordBuffer, fieldNo, blobDescriptor,
                                                  static_cast<const uint8_t*>(pBlobData));
}

void TOrvDiskTableData::FreeDirectBlobData(TOrvCursor&, int32_t fieldNo, void* recordBuffer,
                                           TOrvPartialTemporaryBLOBDescriptor&,
                                           void*& pBlobData) {
  TOrvTableDataLock lock(*this);
  // The data is given up through the field in the record buffer, not through the pointer. The
  // pointer is then emptied, so the caller does not go on using it.
  FBlobManager->ClearBlobInRecordBuffer(recordBuffer, fieldNo, false);
  pBlobData = nullptr;
}

// Locks

bool TOrvDiskTableData::LockTable(int32_t sessionID, TOrvLockType lockType, int32_t tryCount,
                                  int32_t delay, bool allowXIRWAfterSIRW) {
  TOrvTableDataLock lock(*this);
  // Single-user mode grants at once and records nothing, which is why UnlockTable answers True
  // there too.
  if (!MultiUser()) return true;
  if (!DiskDatabase().GetTableLockManager()->LockTable(sessionID, lockType, *FTableLocksFile,
                                                       tryCount, delay, false,
                                                       allowXIRWAfterSIRW))
    return false;
  TOrvDiskTablePagesCacheManager& cache = DiskPages().GetTablePagesCacheManager();
  // The cache is told after the lock was granted, and only of shared and RW locks. UnlockTable
  // tells it of the same two types when they end, so a lock type added to one needs adding to the
  // other.
  if (lockType == ltS) cache.TableIsSLocked(sessionID, FTableID);
  if (lockType == ltRW) cache.TableIsRWLocked(sessionID, FTableID);
  return true;
}

bool TOrvDiskTableData::UnlockTable(int32_t sessionID, TOrvLockType lockType,
                                    bool ignoreIfNoLock) {
  TOrvTableDataLock lock(*this);
  if (!MultiUser()) return true;
  // When the manager does not release the lock, the cache is left as it was and goes on treating
  // the table as locked.
  if (!DiskDatabase().GetTableLockManager()->UnlockTable(sessionID, lockType, *FTableLocksFile,
                                                         ignoreIfNoLock, false))
    return false;
  TOrvDiskTablePagesCacheManager& cache = DiskPages().GetTablePagesCacheManager();
  if (lockType == ltS) cache.TableIsSUnlocked(sessionID, FTableID);
  if (lockType == ltRW) cache.TableIsRWUnlocked(sessionID, FTableID);
  return true;
}

bool TOrvDiskTableData::LockRecord(int32_t sessionID, const TOrvPageItemID& recordID,
                                   int32_t tryCount, int32_t delay) {
  TOrvTableDataLock lock(*this);
  if (!MultiUser()) return true;
  return DiskDatabase().GetTableLockManager()->LockRecord(sessionID, *FTableLocksFile, recordID,
                                                          tryCount, delay);
}

bool TOrvDiskTableData::UnlockRecord(int32_t sessionID, const TOrvPageItemID& recordID) {
  TOrvTableDataLock lock(*this);
  if (!MultiUser()) return true;
  return DiskDatabase().GetTableLockManager()->UnlockRecord(sessionID, *FTableLocksFile,
                                                            recordID);
}

bool TOrvDiskTableData::IsRecordLocked(int32_t sessionID, const TOrvPageItemID& recordID) {
  TOrvTableDataLock lock(*this);
  if (!MultiUser()) return true;
  return DiskDatabase().GetTableLockManager()->IsRecordLocked(sessionID, *FTableLocksFile,
                                                              recordID);
}

}  // namespace orv
