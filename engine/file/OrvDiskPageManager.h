// TOrvDiskPageManager: the page cache bound to one database file. It creates and opens the file
// (writing and checking the header chain of OrvDiskFileLayout.h), gives the cache its storage
// (pages allocated and freed through the free space manager, read and written with a CRC and, in
// an encrypted database, the database password's cipher), offers the lock bytes through which
// programs sharing the file take turns, hands out object ids, and wraps the cache's commit in a
// two-phase header protocol that lets a later open see an interrupted commit. The free space
// manager it owns reaches the file only through TOrvFreeSpaceFile (OrvFreeSpaceFile.h).
//
// Commit (ApplyChanges), all under the header lock byte:
//   1. the header is read again (another program may have committed) and written with
//      WriteChangesState 1, then flushed;
//   2. the session's removed pages are freed and its dirty pages written, then flushed;
//   3. the header's State advances by one and the header is written with WriteChangesState 2,
//      or with 1 again when step 1 found it other than 2: a file once interrupted keeps its mark
//      until a repair rebuilds it.
// A commit that finds nothing to do writes nothing. An open of a file whose WriteChangesState is
// not 2, or whose Version is below 2.99, reports RepairNeeded.
//
// With the rollback journal (OrvRollbackJournal.h, on unless SetUseJournal(false)) every change
// of the file made under the journal is all-or-nothing across a crash: before a byte is
// overwritten or cut its old contents are saved in the journal and flushed. A commit saves the
// pages it overwrites or frees at once, after the header is read in step 1; it ends by flushing
// step 3 and ending the journal. A file held exclusively (created, or opened exclusive) is
// journaled from one commit to the end of the next, or to the close, page allocations and frees
// included. A file others may open is journaled one hold of the header lock at a time, ending
// when the lock is released, since others change the file after; changes made outside the lock
// (lock bytes of the system files) are not journaled. A hot journal is rolled back before any
// page is read: at open (of a writable file) and, on a shared file, whenever the header lock is
// taken, since another program may have died in the middle of its changes. A commit that fails on
// a shared file is rolled back at once when the file still answers (the pages it wrote stay in
// the cache as written); held exclusively, its journal stays under way until the next commit or
// the close. A read-only open rolls nothing back: the file keeps its mark and opens with
// RepairNeeded.
//
// A file opened for writing hands out new pages from a reserve of up to OrvPageReserve pages
// (OrvFreeSpaceManager.h), given back inside each commit's hold and at the close, so that a bulk
// of new pages costs a hold of the header lock per reserve rather than per page: on a file others
// may open every hold ends with flushes.
//
// Values read from the file are checked before use (20237): HeaderSize 76, a page size of at
// least OrvMinPageSize, at least one page per extent, LockedByteSize of at least 5, a known
// cipher in an encrypted database, and -1 <= LastUsedPageNo < TotalPageCount.
//
// All calls arrive under the owning database's critical section, so one thread at a time uses a
// manager; other programs are coordinated only through byte-range locks on the file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "engine/file/OrvDatabaseFile.h"
#include "engine/file/OrvDiskFileLayout.h"
#include "engine/file/OrvFreeSpaceFile.h"
#include "engine/file/OrvKnownDamage.h"
#include "engine/file/OrvTablePagesCacheManager.h"
#include "engine/foundations/OrvPageCipher.h"
#include "engine/foundations/OrvSecurity.h"
#include "engine/storage/OrvPageManager.h"

namespace orv {

class TOrvDatabaseFreeSpaceManager;
class TOrvRollbackJournal;

// The smallest page a database file may have: the 40-byte page header and room for the maps
// (a PFS page of 24 data bytes describes 192 pages).
inline constexpr int32_t OrvMinPageSize = 64;
// Pages one hold of the header lock takes at most on a file opened for writing.
inline constexpr int32_t OrvPageReserve = 256;

class TOrvDiskPageManager : public TOrvPageManager, public TOrvFreeSpaceFile {
public:
  TOrvDiskPageManager();
  // Closes the database quietly.
  ~TOrvDiskPageManager() override;

  // Creates the file (replacing one of that name) holding only the header chain, 380 bytes.
  // A manager with an open file raises 10461; a page size below OrvMinPageSize raises 20400,
  // an extent of no page 20401, a password with an unknown cipher 20402.
  void CreateAndOpenDatabase(const std::string& databaseFileName, const TOrvPassword& password,
                             uint16_t pageSize, uint16_t extentPageCount);
  // Opens an existing database. readOnly is switched on when the file cannot be written (which
  // switches multiUser off); exclusive opens turn multiUser off. The header is read under the
  // header lock (20230 when it stays locked). Raises 10462 on an open manager, 10470 for a
  // foreign signature, 20237 for a damaged header chain, 30445 for a wrong password. The
  // stored cipher wins over the password's: password.CryptoAlgorithm is set to it. A failure
  // after the file was opened leaves it open; CloseDatabase closes it.
  void OpenDatabase(const std::string& databaseFileName, TOrvPassword& password, bool& readOnly,
                    bool& repairNeeded, bool exclusive, bool& multiUser);
  // Closes the file when open (quietly) and drops the free space manager. Always finishes.
  void CloseDatabase() noexcept;

  // Cuts every page past LastUsedPageNo off the end of the file, keeping the maps true. A file
  // in which a table was found damaged is not cut: the damage's error is raised again.
  void TruncateDatabase();
  // Grows the file by pageCount pages, the new size computed from TotalPageCount; the in-memory
  // header counts them (the free space manager writes it). Nothing for pageCount below 1.
  void ExtendFile(int32_t pageCount) override;
  // Cuts pageCount pages off the end and writes the header. Nothing for pageCount below 1 or
  // more pages than the file holds.
  void TruncateFile(int32_t pageCount) override;
  int32_t FilePageCount() override;

  // The header chain as held in memory, and its reads and writes (10459/10460 when closed).
  TOrvDBHeader& GetDBHeader() override { return FDBHeader; }
  const TOrvDBHeader& GetDBHeader() const { return FDBHeader; }
  const TOrvCryptoHeader& GetCryptoHeader() const { return FCryptoHeader; }
  void ReadDBHeader() override;
  // checkState: in design-time mode, first raises 20196 when another program changed the file.
  void WriteDBHeader(bool checkState) override;

  // File offset of a page; 10471 for a negative page number.
  int64_t GetPageOffset(int32_t pageNo) const;
  // Direct access to bytes of a page, with no cache and no cipher: offset + count above the page
  // size raises 10476 (read) or 10477 (write).
  void ReadPageRegion(void* buffer, int32_t pageNo, uint16_t offset, uint16_t count) override;
  void WritePageRegion(const void* buffer, int32_t pageNo, uint16_t offset,
                       uint16_t count) override;
  // The stored State of a page; OrvUnknownPageState when it cannot be read.
  int32_t InternalReadPageState(int32_t pageNo);
  void InternalWritePageState(int32_t pageNo, int32_t pageState);
  // Writes a zero-filled page marked "ORV1", PageType 1.
  void WriteEmptyPage(int32_t pageNo);
  // Names a page the caller may change soon, so that the journal under way saves it with the
  // others named before the next change, in one flush. Nothing without a journal.
  void ExpectPageChange(int32_t pageNo) override;

  // The storage operations, also used directly by the free space manager for its map pages,
  // which never pass through the cache and are never encrypted.
  // Reads the page's bytes. False when the read failed or the file does not wholly hold the page
  // (the page's header State becomes OrvUnknownPageState). An encrypted page is decrypted and its
  // CRC checked: 30446 when it does not match (unless CRC errors are ignored). On a file held
  // exclusively, a read of the page after the one read last takes the next ReadAheadPages - 1
  // pages with it in one call of the system, for the reads that follow (a scan in file order).
  bool InternalReadPage(TOrvPage& page) override;
  static constexpr int32_t ReadAheadPages = 32;
  // Advances the page's State and writes the page, encrypting a copy of its data in an encrypted
  // database (the cached page stays plain). A failed encryption raises 20403 and writes nothing.
  void InternalWritePage(TOrvPage& page) override;

  // Lock bytes of the header chain; True when the system lock or release succeeded. The header
  // lock is counted: nested holders take the byte once.
  bool LockTables();
  bool UnlockTables();
  bool LockDBHeader() override;
  bool UnlockDBHeader() override;
  bool LockLastObjectID();
  bool UnlockLastObjectID();
  bool LockFreeSpaceManager();
  bool UnlockFreeSpaceManager();
  bool LockPageByte(int32_t pageNo, uint16_t offset);
  bool UnlockPageByte(int32_t pageNo, uint16_t offset);
  bool IsPageByteLocked(int32_t pageNo, uint16_t offset);
  bool IsPageRegionLocked(int32_t pageNo, uint16_t offset, uint16_t count);
  // count bytes of a page as one range, taken or released together.
  bool LockPageRegion(int32_t pageNo, uint16_t offset, uint16_t count);
  bool UnlockPageRegion(int32_t pageNo, uint16_t offset, uint16_t count);

  // The next object id of the file (30399 closed, 30401 when its lock byte stays held). A
  // read-only opener writes nothing and adds a random offset below 10000.
  int32_t GetNextObjectID();
  // Sets the stored last object id to 0 when the file is writable and its lock byte can be had.
  void InitObjectID();

  // The cache's hooks. The page count is the header's TotalPageCount, read again under the
  // header lock (waited for; 20236 when it cannot be had).
  int32_t GetPageCount() override;
  bool IsPageUpToDate(int32_t sessionID, TOrvPage& page) override;
  void MarkPageUpToDate(int32_t sessionID, TOrvPage& page) override;
  TOrvPage* GetPage(int32_t sessionID, int32_t pageNo, uint16_t pageType,
                    bool synchronizeAllowed) override;
  void RemovePage(int32_t sessionID, int32_t pageNo) override;
  void ApplyChanges(int32_t sessionID) override;

  // Whether commits write the rollback journal (true by default). Rolling back a hot journal
  // does not depend on it.
  bool GetUseJournal() const { return FUseJournal; }
  void SetUseJournal(bool value);

  TOrvDatabaseFile& GetDatabaseFile() { return *FDatabaseFile; }
  // The free space manager of the open database; 20407 when no database is open.
  TOrvDatabaseFreeSpaceManager& GetFreeSpaceManager();
  // The free space manager's map pages are pages of this cache.
  TOrvPageManager& GetMapPageManager() override { return *this; }
  TOrvDiskTablePagesCacheManager& GetTablePagesCacheManager() { return FTablePagesCacheManager; }
  const TOrvPassword& GetPassword() const { return FPassword; }
  bool GetIsOpened() const { return FDatabaseFile->GetIsOpened(); }
  bool GetExclusive() const { return FExclusive; }
  // True when the file is held exclusively, so no other program changes it.
  bool IsAlone() const;
  // A manager that reads only (the file opened read-only, or a connection left reading only
  // because another program holds the file) refuses, with 20557 and before the file changes,
  // every page allocation, page free and commit with something to write.
  bool GetReadOnly() const { return FReadOnly; }
  void SetReadOnly(bool value) { FReadOnly = value; }
  // Raises 20557 when the manager reads only.
  void CheckWritable() const;
  // The damage reads found in the file's tables since the open (OrvKnownDamage.h).
  TOrvKnownDamage& GetKnownDamage() { return FKnownDamage; }

  // For a connection that only reads a file another program writes, outside multi-user mode
  // (where nothing else tells it of a commit): one positioned read of the header's State and
  // WriteChangesState, compared with the values this manager last saw. When they moved, the
  // header lock is waited for (a commit under way ends first; 20236 when it cannot be had), the
  // header read again, every cached page not in use dropped, the change counted and True
  // answered. A read that starts after another program's commit returned so sees that commit.
  bool FollowCommits();
  // Pages read from the file since the open. A read that took every page from the cache read
  // them as they stood at its check; one that read pages from the file asks CommitMarkMoved.
  int64_t GetPagesReadFromFile() const { return FPagesReadFromFile; }
  // One positioned read of the commit mark: True when it differs from the values last seen (or
  // cannot be read). A commit writes its first mark before any of its pages, so pages read from
  // the file before a check that answers False hold none of another program's commit since the
  // last FollowCommits.
  bool CommitMarkMoved();
  // Changes FollowCommits has found since the open; a table reloads its shared state when the
  // count moved since its last load.
  int32_t GetChangesSeen() const { return FChangesSeen; }
  bool GetEncrypted() const { return FDBHeader.Encrypted; }
  int64_t GetOffsetToFirstPage() const { return FOffsetToFirstPage; }
  int64_t GetOffsetToLockedBytes() const { return FOffsetToLockedBytes; }

protected:
  void InternalAddPage(TOrvPage& page) override;
  void InternalRemovePage(int32_t pageNo) override;
  int32_t InternalReadPageState(TOrvPage& page) override;

private:
  // Opens and closes the file around one access in design-time mode; nothing otherwise.
  class TFileAccess;

  void InitDBHeader();
  // Reads or writes count bytes of the header chain at offset: closedCode when the file is
  // closed, ioCode when the transfer fails.
  void ReadChainRecord(void* bytes, int32_t count, int64_t offset, int32_t closedCode,
                       int32_t ioCode);
  void WriteChainRecord(const void* bytes, int32_t count, int64_t offset, int32_t closedCode,
                        int32_t ioCode);
  void ReadCryptoHeader();
  void WriteCryptoHeader();
  // Keeps the commit mark of the header in memory as the one last seen.
  void RememberCommitMark();
  // Reads the header under the header lock, waited for (TryLock); 20236 "Database is locked"
  // when it cannot be had.
  void ReadDBHeaderUnderLock();
  void ReadLockedBytes();
  void WriteLockedBytes();
  // Raises 20237 when a value of the header chain cannot be right, 20553 when the header's last
  // used page does not fit the file (page 2 not in use, or a page past the file's end).
  void CheckHeaderChain() const;
  void SetDatabasePageSize(int32_t pageSize);
  bool IsFileReadOnly(const std::string& fileName, bool& multiUser);
  bool IsMapPage(int32_t pageNo) const;
  // True when the page's data is stored encrypted.
  bool IsPageEncrypted(const TOrvPage& page) const;
  bool LockFileByte(int64_t offset, int32_t count = 1);
  // Rolls back a hot journal of the file when it is open for writing; True when it did.
  bool RollBackHotJournal();
  // The handle may write and the manager does not only read.
  bool MayWriteFile() const;
  // Makes the journal listen to the file, when journaling is on and the open file writable.
  void AttachJournal();
  // Stops the journal listening and ends the one under way (the file made durable, the journal
  // ended), quietly: when that fails the journal stays hot.
  void DetachJournal() noexcept;
  // Names what the session's commit will overwrite or free to the journal, to be saved at once.
  void NameCommittedPages(TOrvRollbackJournal& journal, const TOrvSessionPageInfo& info);
  // After a commit failed on a shared file: undoes what this hold of the header lock wrote,
  // when the file answers.
  void UndoFailedCommit() noexcept;
  bool UnlockFileByte(int64_t offset, int32_t count = 1);

  std::unique_ptr<TOrvDatabaseFreeSpaceManager> FDatabaseFreeSpaceManager;
  std::unique_ptr<TOrvDatabaseFile> FDatabaseFile;
  TOrvDBHeader FDBHeader;
  TOrvCryptoHeader FCryptoHeader;
  TOrvPassword FPassword;
  TOrvPageCipher FPageCipher;  // pages are coded with a cipher keyed once
  TOrvLockedBytes FLockedBytes;
  int32_t FLockDBHeaderCount = 0;  // nesting depth of LockDBHeader
  int32_t FLastPageRead = -2;      // by InternalReadPage, which reads ahead when the next follows
  bool FExclusive = false;
  bool FUseJournal = true;
  bool FReadOnly = false;
  // The header's State and WriteChangesState as stored when last read (FollowCommits).
  static constexpr int32_t kCommitMarkSize = 5;
  std::array<uint8_t, kCommitMarkSize> FCommitMarkSeen{};
  int32_t FChangesSeen = 0;
  int64_t FPagesReadFromFile = 0;
  std::unique_ptr<TOrvRollbackJournal> FJournal;  // made at the first attach after an open
  TOrvDiskTablePagesCacheManager FTablePagesCacheManager;
  TOrvKnownDamage FKnownDamage;
  int64_t FOffsetToDBHeader = 0;
  int64_t FOffsetToCryptoHeader = OrvCreatedCryptoHeaderOffset;
  int64_t FOffsetToLockedBytes = OrvCreatedLockedBytesOffset;
  int64_t FOffsetToLastObjectID = OrvCreatedLastObjectIDOffset;
  int64_t FOffsetToFirstPage = OrvCreatedFirstPageOffset;
};

}  // namespace orv
