#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvLockWait.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string>
#include <system_error>

#include "engine/file/OrvFreeSpaceManager.h"
#include "engine/file/OrvRollbackJournal.h"
#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvCompression.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/foundations/OrvPageCipher.h"
#include "platform/os/Exception.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Random.h"
#include "platform/os/ScopeGuard.h"

namespace orv {
namespace {

constexpr double kRepairVersion = 2.99;
constexpr double kCreatedVersion = 7.96;

// A format version with its two decimals and a point, whatever the format settings in force.
std::string VersionText(double version) {
  char text[32];
  const auto [end, failed] =
      std::to_chars(text, text + sizeof text, version, std::chars_format::fixed, 2);
  return failed == std::errc() ? std::string(text, end) : std::string("?");
}

constexpr uint8_t kLastCryptoAlgorithm = craSquare;
// Offsets of the lock bytes in the locked-bytes area.
constexpr int64_t kFSMByte = 2;
constexpr int64_t kTablesByte = 3;
constexpr int64_t kDBHeaderByte = 4;
// Offset of State in a page header.
constexpr int64_t kPageStateOffset = 4;
// The header's State and WriteChangesState lie side by side: the five bytes a commit changes.
constexpr int64_t kCommitMarkOffset = 38;

[[noreturn]] void RaiseNotOpened(int32_t code) {
  throw EOrvException(code, "Error - database file is not opened.");
}

[[noreturn]] void RaiseInvalidFormat() { throw EOrvException(20237, "Invalid database format"); }

}  // namespace

class TOrvDiskPageManager::TFileAccess {
public:
  explicit TFileAccess(TOrvDiskPageManager& manager) : FFile(*manager.FDatabaseFile) {
    if (DesignTimeMode) FFile.OpenFileForDesignTime();
  }
  ~TFileAccess() {
    if (!DesignTimeMode) return;
    try {
      FFile.CloseFileForDesignTime();
    } catch (...) {
    }
  }
  TFileAccess(const TFileAccess&) = delete;
  TFileAccess& operator=(const TFileAccess&) = delete;

private:
  TOrvDatabaseFile& FFile;
};

TOrvDiskPageManager::TOrvDiskPageManager() : FDatabaseFile(std::make_unique<TOrvDatabaseFile>()) {
  InitDBHeader();
}

TOrvDiskPageManager::~TOrvDiskPageManager() { CloseDatabase(); }

// ---- The header chain ----------------------------------------------------------------------

void TOrvDiskPageManager::InitDBHeader() {
  FDBHeader = TOrvDBHeader{};
  std::memcpy(FDBHeader.Signature.data(), OrvDatabaseSignature, OrvDatabaseSignatureSize);
  FDBHeader.HeaderSize = TOrvDBHeader::StoredSize;
  FDBHeader.Version = kCreatedVersion;
  FDBHeader.LastUsedPageNo = -1;
  FDBHeader.WriteChangesState = 2;
  FCryptoHeader = TOrvCryptoHeader{};
  FCryptoHeader.CryptoHeaderSize = TOrvCryptoHeader::StoredSize;
  FLockedBytes = TOrvLockedBytes{};
  FLockedBytes.LockedByteSize = TOrvLockedBytes::StoredSize;
}

void TOrvDiskPageManager::ReadChainRecord(void* bytes, int32_t count, int64_t offset,
                                          int32_t closedCode, int32_t ioCode) {
  TFileAccess access(*this);
  if (!GetIsOpened()) RaiseNotOpened(closedCode);
  FDatabaseFile->ReadBuffer(bytes, count, offset, ioCode);
}

void TOrvDiskPageManager::WriteChainRecord(const void* bytes, int32_t count, int64_t offset,
                                           int32_t closedCode, int32_t ioCode) {
  TFileAccess access(*this);
  if (!GetIsOpened()) RaiseNotOpened(closedCode);
  FDatabaseFile->WriteBuffer(bytes, count, offset, ioCode);
}

void TOrvDiskPageManager::ReadDBHeader() {
  FDBHeader = TOrvDBHeader{};
  uint8_t bytes[TOrvDBHeader::StoredSize];
  ReadChainRecord(bytes, sizeof bytes, FOffsetToDBHeader, 10459, 10464);
  FDBHeader = TOrvDBHeader::Load(bytes);
}

void TOrvDiskPageManager::WriteDBHeader(bool checkState) {
  TFileAccess access(*this);
  if (DesignTimeMode && checkState) {
    uint8_t stored[TOrvDBHeader::StoredSize];
    ReadChainRecord(stored, sizeof stored, FOffsetToDBHeader, 10460, 20195);
    const TOrvDBHeader storedHeader = TOrvDBHeader::Load(stored);
    if (storedHeader.State != FDBHeader.State && storedHeader.WriteChangesState == 1)
      throw EOrvException(
          20196, "Cannot write changes. Database file was modified by an external application");
  }
  uint8_t bytes[TOrvDBHeader::StoredSize];
  FDBHeader.Store(bytes);
  WriteChainRecord(bytes, sizeof bytes, FOffsetToDBHeader, 10460, 10462);
}

void TOrvDiskPageManager::ReadCryptoHeader() {
  uint8_t bytes[TOrvCryptoHeader::StoredSize];
  ReadChainRecord(bytes, sizeof bytes, FOffsetToCryptoHeader, 30436, 30439);
  FCryptoHeader = TOrvCryptoHeader::Load(bytes);
}

void TOrvDiskPageManager::WriteCryptoHeader() {
  uint8_t bytes[TOrvCryptoHeader::StoredSize];
  FCryptoHeader.Store(bytes);
  WriteChainRecord(bytes, sizeof bytes, FOffsetToCryptoHeader, 30437, 30438);
}

// Only the size is read: the content of the lock bytes is never used.
void TOrvDiskPageManager::ReadLockedBytes() {
  uint8_t bytes[2];
  ReadChainRecord(bytes, sizeof bytes, FOffsetToLockedBytes, 30441, 30442);
  FLockedBytes.LockedByteSize = LoadValue<int16_t>(bytes);
}

void TOrvDiskPageManager::WriteLockedBytes() {
  uint8_t bytes[TOrvLockedBytes::StoredSize];
  FLockedBytes.Store(bytes);
  WriteChainRecord(bytes, sizeof bytes, FOffsetToLockedBytes, 30443, 30444);
}

void TOrvDiskPageManager::CheckHeaderChain() const {
  const TOrvDBHeader& h = FDBHeader;
  if (h.HeaderSize != TOrvDBHeader::StoredSize || h.PageSize < OrvMinPageSize ||
      h.PageCountInExtent < 1 || FLockedBytes.LockedByteSize < kDBHeaderByte + 1 ||
      h.TotalPageCount < 0 || h.LastUsedPageNo < -1 || h.LastUsedPageNo >= h.TotalPageCount ||
      (h.Encrypted && FCryptoHeader.CryptoAlgorithm > kLastCryptoAlgorithm))
    RaiseInvalidFormat();
  // The system directory is the first page a file ever uses and is never freed, and every page
  // in use lies within the file (a file only grows before a page is used and is only cut after
  // its last used page). A header that says otherwise would have the next allocation hand out
  // pages that hold data.
  const int64_t fileSize = FDatabaseFile->GetSize();
  const bool directoryUnused =
      h.TotalPageCount > OrvSystemDirectoryPageNo && h.LastUsedPageNo < OrvSystemDirectoryPageNo;
  if (directoryUnused ||
      FOffsetToFirstPage + (int64_t{h.LastUsedPageNo} + 1) * h.PageSize > fileSize)
    throw EOrvException(20553,
                        "Damaged database header. LastUsedPageNo=%d, TotalPageCount=%d, "
                        "FileSize=%d",
                        {h.LastUsedPageNo, h.TotalPageCount, fileSize});
}

void TOrvDiskPageManager::SetDatabasePageSize(int32_t pageSize) {
  SetPageSizes(pageSize, TOrvDiskPageHeader::StoredSize);
}

// ---- Creating, opening and closing ---------------------------------------------------------

void TOrvDiskPageManager::CreateAndOpenDatabase(const std::string& databaseFileName,
                                                const TOrvPassword& password, uint16_t pageSize,
                                                uint16_t extentPageCount) {
  if (GetIsOpened())
    throw EOrvException(10461, "Error - database file %s is in use.",
                        {FDatabaseFile->GetFileName()});
  if (pageSize < OrvMinPageSize)
    throw EOrvException(20400, "Invalid page size: %d. A page holds at least %d bytes",
                        {pageSize, OrvMinPageSize});
  if (extentPageCount < 1)
    throw EOrvException(20401, "Invalid extent page count: %d", {extentPageCount});
  FReadOnly = false;
  const bool encrypted = !password.Password.empty();
  if (encrypted && password.CryptoAlgorithm > kLastCryptoAlgorithm)
    throw EOrvException(20402, "Unknown encryption algorithm: %d", {password.CryptoAlgorithm});

  SetDatabasePageSize(pageSize);
  FPassword = password;
  FExclusive = false;
  SetMultiUser(false);
  FDatabaseFile->CreateAndOpenFile(databaseFileName);
  // A journal left beside a file of that name belongs to the file just replaced.
  if (FileSystem().FileExists(JournalFileName(databaseFileName)))
    FileSystem().DeleteFile(JournalFileName(databaseFileName));
  if (DesignTimeMode) FDatabaseFile->CloseFile();

  InitDBHeader();
  FOffsetToDBHeader = 0;
  FOffsetToCryptoHeader = OrvCreatedCryptoHeaderOffset;
  FOffsetToLockedBytes = OrvCreatedLockedBytesOffset;
  FOffsetToLastObjectID = OrvCreatedLastObjectIDOffset;
  FOffsetToFirstPage = OrvCreatedFirstPageOffset;
  FDBHeader.Encrypted = encrypted;
  FDBHeader.PageSize = pageSize;
  FDBHeader.PageCountInExtent = extentPageCount;
  if (encrypted) {
    FCryptoHeader.CryptoAlgorithm = password.CryptoAlgorithm;
    for (uint8_t& byte : FCryptoHeader.ControlBlock) byte = static_cast<uint8_t>(Random(255));
    FCryptoHeader.ControlBlockCRC =
        UpdateCRC32(0, FCryptoHeader.ControlBlock.data(), FCryptoHeader.ControlBlock.size());
    if (!EncryptBuffer(password.CryptoAlgorithm, FCryptoHeader.ControlBlock.data(),
                       FCryptoHeader.ControlBlock.size(), password.Password))
      throw EOrvException(20406, "Cannot encrypt the control block of the database");
  }
  WriteDBHeader(false);  // a file just made has no stored header to compare with
  WriteCryptoHeader();
  WriteLockedBytes();
  InitObjectID();
  FDatabaseFreeSpaceManager = std::make_unique<TOrvDatabaseFreeSpaceManager>(*this);
  AttachJournal();
}

void TOrvDiskPageManager::OpenDatabase(const std::string& databaseFileName, TOrvPassword& password,
                                       bool& readOnly, bool& repairNeeded, bool exclusive,
                                       bool& multiUser) {
  if (GetIsOpened())
    throw EOrvException(10462, "Error - database file %s is in use.",
                        {FDatabaseFile->GetFileName()});
  FPassword = password;
  if (!readOnly && FileSystem().FileExists(databaseFileName))
    readOnly = IsFileReadOnly(databaseFileName, multiUser);
  FExclusive = exclusive;
  FReadOnly = readOnly;
  // An exclusive open keeps every other open out, also when it only reads (a rebuild reads the
  // file it is about to replace so, and no other program may write it meanwhile). Its lock needs
  // a handle that may write, so a file the system lets us write is opened for writing and the
  // manager still refuses every write; one that is read-only on the disk is opened shared.
  const bool exclusiveRead = readOnly && exclusive && !FileSystem().FileIsReadOnly(databaseFileName);
  const TOrvAccessMode accessMode = readOnly && !exclusiveRead ? amReadOnly : amReadWrite;
  TOrvShareMode shareMode = smShareDenyNone;
  if (exclusive && (!readOnly || exclusiveRead)) {
    shareMode = smExclusive;
    multiUser = false;
  }
  SetMultiUser(multiUser);
  FDatabaseFile->OpenFile(databaseFileName, accessMode, shareMode);
  if (DesignTimeMode) FDatabaseFile->CloseFile();

  TFileAccess access(*this);
  FOffsetToDBHeader = 0;
  if (!TryLock(OrvLockTryCount, OrvLockDelayMS, [this] { return LockDBHeader(); }))
    throw EOrvException(20230, "Database is locked");
  {
    TScopeGuard unlock([this] { UnlockDBHeader(); });
    // Shared, taking the lock rolled a hot journal back already.
    if (IsAlone()) RollBackHotJournal();
    int64_t offset = 0;
    if (FDatabaseFile->FindSignature(offset)) FOffsetToDBHeader = offset;
    ReadDBHeader();
  }
  RememberCommitMark();
  repairNeeded = FDBHeader.WriteChangesState != 2 || FDBHeader.Version < kRepairVersion;

  const std::string found(FDBHeader.Signature.data(),
                          strnlen(FDBHeader.Signature.data(), FDBHeader.Signature.size()));
  if (found != OrvDatabaseSignature)
    throw EOrvException(10470, "Invalid file format. Found signature: '%s', expected: '%s'",
                        {found, OrvDatabaseSignature});
  // A later program may lay out what it writes in ways this one would misread: its file is
  // refused before any page is read.
  if (FDBHeader.Version > kCreatedVersion)
    throw EOrvException(20561,
                        "Cannot open database %s. Its format version %s is newer than version %s "
                        "of this program",
                        {FDatabaseFile->GetFileName(), VersionText(FDBHeader.Version),
                         VersionText(kCreatedVersion)});
  if (FDBHeader.HeaderSize != TOrvDBHeader::StoredSize || FDBHeader.PageSize < OrvMinPageSize)
    RaiseInvalidFormat();
  SetDatabasePageSize(FDBHeader.PageSize);

  FOffsetToCryptoHeader = FOffsetToDBHeader + FDBHeader.HeaderSize;
  FOffsetToLockedBytes = FOffsetToCryptoHeader + TOrvCryptoHeader::StoredSize;
  ReadCryptoHeader();
  if (FDBHeader.Encrypted) {
    if (FCryptoHeader.CryptoAlgorithm > kLastCryptoAlgorithm) RaiseInvalidFormat();
    // The stored choice wins over the caller's.
    FPassword.CryptoAlgorithm = static_cast<TOrvCryptoAlgorithm>(FCryptoHeader.CryptoAlgorithm);
    password.CryptoAlgorithm = FPassword.CryptoAlgorithm;
    std::array<uint8_t, 256> control = FCryptoHeader.ControlBlock;
    if (!DecryptBuffer(FPassword.CryptoAlgorithm, control.data(), control.size(),
                       FPassword.Password) ||
        UpdateCRC32(0, control.data(), control.size()) != FCryptoHeader.ControlBlockCRC)
      throw EOrvException(30445, "Cannot open database - incorrect password");
  }
  if (FOffsetToCryptoHeader + FCryptoHeader.CryptoHeaderSize != FOffsetToLockedBytes)
    RaiseInvalidFormat();
  ReadLockedBytes();
  FOffsetToLastObjectID = FOffsetToLockedBytes + FLockedBytes.LockedByteSize;
  FOffsetToFirstPage = FOffsetToLastObjectID + 4;
  CheckHeaderChain();
  FDatabaseFreeSpaceManager = std::make_unique<TOrvDatabaseFreeSpaceManager>(*this);
  if (!readOnly) FDatabaseFreeSpaceManager->SetReserveSize(OrvPageReserve);
  if (IsAlone()) AttachJournal();
}

void TOrvDiskPageManager::CloseDatabase() noexcept {
  if (FDatabaseFreeSpaceManager && FDatabaseFile->GetIsOpened()) {
    try {
      FDatabaseFreeSpaceManager->ReturnReserve();
    } catch (...) {
      // The reserve's pages stay marked in use, lost to the maps but harmless.
    }
  }
  DetachJournal();
  FJournal.reset();
  if (FDatabaseFile->GetIsOpened()) {
    try {
      FDatabaseFile->CloseFile();
    } catch (...) {
    }
  }
  FLockDBHeaderCount = 0;
  FDatabaseFreeSpaceManager.reset();
}

bool TOrvDiskPageManager::IsFileReadOnly(const std::string& fileName, bool& multiUser) {
  TFileSystem& fileSystem = FileSystem();
  if (fileSystem.FileIsReadOnly(fileName)) {
    multiUser = false;
    return true;
  }
  try {
    const auto file = fileSystem.OpenFile(
        fileName, static_cast<uint16_t>(fmOpenReadWrite | (multiUser ? fmShareDenyNone : fmShareDenyRead)));
    uint8_t byte = 0;
    const bool writable = file->ReadAt(&byte, 1, 0) != 1 || file->WriteAt(&byte, 1, 0) == 1;
    file->Close();
    return !writable;
  } catch (const EOSError&) {
    return true;
  }
}

TOrvDatabaseFreeSpaceManager& TOrvDiskPageManager::GetFreeSpaceManager() {
  if (!FDatabaseFreeSpaceManager)
    throw EOrvException(20407, "Error - database file is not opened.");
  return *FDatabaseFreeSpaceManager;
}

// ---- Size of the file ----------------------------------------------------------------------

void TOrvDiskPageManager::TruncateDatabase() {
  FKnownDamage.CheckFile();
  GetFreeSpaceManager().TruncateUnusedPages();
}

void TOrvDiskPageManager::ExtendFile(int32_t pageCount) {
  if (pageCount < 1) return;
  TFileAccess access(*this);
  const int64_t total = int64_t{FDBHeader.TotalPageCount} + pageCount;
  FDatabaseFile->SetSize(FOffsetToFirstPage + total * GetPageSize());
  FDBHeader.TotalPageCount = static_cast<int32_t>(total);
}

void TOrvDiskPageManager::TruncateFile(int32_t pageCount) {
  if (pageCount < 1 || FDBHeader.TotalPageCount - pageCount < 0) return;
  TFileAccess access(*this);
  FDBHeader.TotalPageCount -= pageCount;
  FDatabaseFile->SetSize(FOffsetToFirstPage + int64_t{FDBHeader.TotalPageCount} * GetPageSize());
  WriteDBHeader(true);
}

int32_t TOrvDiskPageManager::FilePageCount() {
  TFileAccess access(*this);
  const int64_t pages = (FDatabaseFile->GetSize() - FOffsetToFirstPage) / GetPageSize();
  return static_cast<int32_t>(std::clamp<int64_t>(pages, 0, INT32_MAX));
}

// ---- Pages ---------------------------------------------------------------------------------

int64_t TOrvDiskPageManager::GetPageOffset(int32_t pageNo) const {
  if (pageNo < 0) throw EOrvException(10471, "Invalid PageNo = %d", {pageNo});
  return FOffsetToFirstPage + int64_t{pageNo} * GetPageSize();
}

bool TOrvDiskPageManager::IsMapPage(int32_t pageNo) const {
  return FDatabaseFreeSpaceManager && FDatabaseFreeSpaceManager->IsSystemPage(pageNo);
}

bool TOrvDiskPageManager::IsPageEncrypted(const TOrvPage& page) const {
  return FDBHeader.Encrypted && page.GetEncryptionEnabled() && !IsMapPage(page.GetPageNo());
}

bool TOrvDiskPageManager::InternalReadPage(TOrvPage& page) {
  TFileAccess access(*this);
  // The buffer is filled wholly by the read or cleared below, so a new one is not cleared first.
  if (!page.GetPageBuffer()) {
    TOrvMemoryBlock spare = TakeSparePageBuffer();
    page.AdoptPageBuffer(spare ? std::move(spare) : TOrvMemoryBlock(GetPageSize()));
  }
  const int64_t offset = GetPageOffset(page.GetPageNo());
  // Only this program can change a file it holds exclusively, and its own writes make the file
  // forget what it read ahead, so pages read ahead are the file's bytes when they are served.
  const bool readAhead = page.GetPageNo() == int64_t{FLastPageRead} + 1 &&
                         FDatabaseFile->GetShareMode() == smExclusive;
  FLastPageRead = page.GetPageNo();
  ++FPagesReadFromFile;
  const int64_t ahead = int64_t{GetPageSize()} * (readAhead ? ReadAheadPages : 1);
  // A page the file does not wholly hold cannot be read: whatever the buffer held is cleared, so
  // that it holds zeros as a page never read does.
  bool read = false;
  try {
    read = FDatabaseFile->ReadAvailableAhead(page.GetPageBuffer(), GetPageSize(), offset,
                                             ahead) == GetPageSize();
  } catch (const EOrvException&) {
  }
  if (!read) {
    page.ClearPageBuffer();
    page.SetHeaderState(OrvUnknownPageState);
  } else if (IsPageEncrypted(page)) {
    const TOrvDiskPageHeader header = page.GetPageHeader();
    const bool decrypted =
        header.Cipherype <= kLastCryptoAlgorithm &&
        FPageCipher.Decrypt(static_cast<TOrvCryptoAlgorithm>(header.Cipherype),
                            page.GetPageData(), page.GetPageDataSize(), FPassword.Password);
    if (!GetIgnoreCRCErrors() &&
        (!decrypted || UpdateCRC32(0, page.GetPageData(), page.GetPageDataSize()) != header.CRC32))
      throw EOrvException(30446, "Decrypt page error. Check CRC failed. PageNo: %d",
                          {page.GetPageNo()});
  }
  page.SetReloaded(true);
  return read;
}

void TOrvDiskPageManager::InternalWritePage(TOrvPage& page) {
  TFileAccess access(*this);
  const int64_t offset = GetPageOffset(page.GetPageNo());
  page.SetHeaderState(NextPageState(page.GetHeaderState()));
  if (!IsPageEncrypted(page)) {
    FDatabaseFile->WriteBuffer(page.GetPageBuffer(), GetPageSize(), offset, 10469);
    return;
  }
  // The data is encrypted in a copy, so the cached page stays plain whatever happens.
  TOrvDiskPageHeader header = page.GetPageHeader();
  header.Cipherype = FPassword.CryptoAlgorithm;
  header.CRC32 = UpdateCRC32(0, page.GetPageData(), page.GetPageDataSize());
  page.SetPageHeader(header);
  TOrvMemoryBlock image(GetPageSize());
  std::memcpy(image.Get(), page.GetPageBuffer(), GetPageSize());
  if (!FPageCipher.Encrypt(FPassword.CryptoAlgorithm, image.Get() + GetPageHeaderSize(),
                          GetPageDataSize(), FPassword.Password))
    throw EOrvException(20403, "Cannot encrypt page. PageNo: %d", {page.GetPageNo()});
  FDatabaseFile->WriteBuffer(image.Get(), GetPageSize(), offset, 10469);
}

void TOrvDiskPageManager::ReadPageRegion(void* buffer, int32_t pageNo, uint16_t offset,
                                         uint16_t count) {
  if (offset + count > GetPageSize())
    throw EOrvException(10476, "Error - invalid page offset = %d, page size = %d",
                        {offset + count, GetPageSize()});
  TFileAccess access(*this);
  FDatabaseFile->ReadBuffer(buffer, count, GetPageOffset(pageNo) + offset, 10474);
}

void TOrvDiskPageManager::WritePageRegion(const void* buffer, int32_t pageNo, uint16_t offset,
                                          uint16_t count) {
  if (offset + count > GetPageSize())
    throw EOrvException(10477, "Error - invalid page offset = %d, page size = %d",
                        {offset + count, GetPageSize()});
  TFileAccess access(*this);
  FDatabaseFile->WriteBuffer(buffer, count, GetPageOffset(pageNo) + offset, 10475);
}

int32_t TOrvDiskPageManager::InternalReadPageState(int32_t pageNo) {
  try {
    TFileAccess access(*this);
    uint8_t bytes[4];
    FDatabaseFile->ReadBuffer(bytes, sizeof bytes,
                              GetPageOffset(pageNo) + kPageStateOffset, 20197);
    return LoadValue<int32_t>(bytes);
  } catch (const Exception&) {
    return OrvUnknownPageState;
  }
}

int32_t TOrvDiskPageManager::InternalReadPageState(TOrvPage& page) {
  return InternalReadPageState(page.GetPageNo());
}

void TOrvDiskPageManager::InternalWritePageState(int32_t pageNo, int32_t pageState) {
  TFileAccess access(*this);
  uint8_t bytes[4];
  StoreValue(bytes, pageState);
  FDatabaseFile->WriteBuffer(bytes, sizeof bytes,
                             GetPageOffset(pageNo) + kPageStateOffset, 20198);
}

void TOrvDiskPageManager::WriteEmptyPage(int32_t pageNo) {
  TOrvPage page(*this);
  page.SetPageNo(pageNo);
  page.AllocPageBuffer();
  TOrvDiskPageHeader header;
  header.Signature = {'O', 'R', 'V', '1'};
  header.PageType = ptEmpty;
  page.SetPageHeader(header);
  InternalWritePage(page);
}

void TOrvDiskPageManager::ExpectPageChange(int32_t pageNo) {
  if (FJournal && FDatabaseFile->GetChangeListener() == FJournal.get())
    FJournal->Save(GetPageOffset(pageNo), GetPageSize());
}

void TOrvDiskPageManager::CheckWritable() const {
  if (FReadOnly)
    throw EOrvException(20557, "Cannot change database %s. It is open for reading only",
                        {FDatabaseFile->GetFileName()});
}

void TOrvDiskPageManager::InternalAddPage(TOrvPage& page) {
  CheckWritable();
  page.SetPageNo(GetFreeSpaceManager().GetPage(-1));
  page.AllocPageBuffer();
}

void TOrvDiskPageManager::InternalRemovePage(int32_t pageNo) {
  InternalWritePageState(pageNo, OrvRemovedPageState);
  GetFreeSpaceManager().FreePage(pageNo);
}

TOrvPage* TOrvDiskPageManager::GetPage(int32_t sessionID, int32_t pageNo, uint16_t pageType,
                                       bool synchronizeAllowed) {
  GetFreeSpaceManager().CheckPageNoForSystemPages(pageNo);
  return TOrvPageManager::GetPage(sessionID, pageNo, pageType, synchronizeAllowed);
}

void TOrvDiskPageManager::RemovePage(int32_t sessionID, int32_t pageNo) {
  CheckWritable();
  GetFreeSpaceManager().CheckPageNoForSystemPages(pageNo);
  TOrvPageManager::RemovePage(sessionID, pageNo);
}

void TOrvDiskPageManager::ReadDBHeaderUnderLock() {
  if (!TryLock(OrvLockTryCount, OrvLockDelayMS, [this] { return LockDBHeader(); }))
    throw EOrvException(20236, "Database is locked");
  TScopeGuard unlock([this] { UnlockDBHeader(); });
  ReadDBHeader();
}

int32_t TOrvDiskPageManager::GetPageCount() {
  // Another program holds the header lock only while it allocates pages or commits: waited for,
  // a read that meets a page the other program has just added past the count known here (a
  // table's highest key read at its open, say) goes on instead of failing with 20236.
  ReadDBHeaderUnderLock();
  return FDBHeader.TotalPageCount;
}

// ---- Multi-user validity of cached pages ---------------------------------------------------

bool TOrvDiskPageManager::IsPageUpToDate(int32_t sessionID, TOrvPage& page) {
  if (!GetMultiUser()) return true;
  TOrvDTPCTableStamp stamp;
  TOrvPageTableStateInfo info;
  return FTablePagesCacheManager.GetWorkTableState(sessionID, stamp) &&
         page.GetTableState(sessionID, info) &&
         info.Matches(stamp.TableID, stamp.TableState, stamp.Generation);
}

void TOrvDiskPageManager::MarkPageUpToDate(int32_t sessionID, TOrvPage& page) {
  TOrvDTPCTableStamp stamp;
  if (GetMultiUser() && FTablePagesCacheManager.GetWorkTableState(sessionID, stamp))
    page.SetTableState(sessionID, stamp.TableID, stamp.TableState, stamp.Generation);
}

// ---- Following the commits of other programs ------------------------------------------------

void TOrvDiskPageManager::RememberCommitMark() {
  StoreValue(FCommitMarkSeen.data(), FDBHeader.State);
  FCommitMarkSeen[4] = FDBHeader.WriteChangesState;
}

bool TOrvDiskPageManager::CommitMarkMoved() {
  std::array<uint8_t, kCommitMarkSize> mark{};
  bool read = false;
  try {
    TFileAccess access(*this);
    read = FDatabaseFile->ReadAvailable(mark.data(), kCommitMarkSize,
                                        FOffsetToDBHeader + kCommitMarkOffset) == kCommitMarkSize;
  } catch (const EOrvException&) {
  }
  return !read || mark != FCommitMarkSeen;
}

bool TOrvDiskPageManager::FollowCommits() {
  if (!CommitMarkMoved()) return false;
  // A commit writes its pages between two changes of the mark under the header lock: waiting for
  // the lock lets a commit under way end (or a dead program's be rolled back) before any page is
  // read again.
  ReadDBHeaderUnderLock();
  RememberCommitMark();
  DropUnusedSharedPages();
  ++FChangesSeen;
  return true;
}

// ---- Commit --------------------------------------------------------------------------------

void TOrvDiskPageManager::ApplyChanges(int32_t sessionID) {
  const TOrvSessionPageInfo* info = FindSessionInfo(sessionID);
  if (!info || (info->RemovedPageNumbers.ItemCount == 0 &&
                info->AddedPageNumbers.ItemCount == 0 && info->DirtyPages.GetItemCount() == 0))
    return;
  CheckWritable();
  if (!TryLock(OrvLockTryCount, OrvLockDelayMS, [this] { return LockDBHeader(); }))
    throw EOrvException(20213, "Database is locked");
  TOrvRollbackJournal* const journal = FDatabaseFile->GetChangeListener() ? FJournal.get() : nullptr;
  try {
    // Phase 1: mark the file as being changed before any page is touched. A mark found already
    // set belongs to an interrupted commit and stays until a repair.
    ReadDBHeader();
    const bool interrupted = FDBHeader.WriteChangesState != 2;
    // The pages the commit changes and the maps the reserve gives back are saved together.
    if (journal) NameCommittedPages(*journal, *info);
    GetFreeSpaceManager().ReturnReserve();
    if (journal) journal->WritePending();
    FDBHeader.WriteChangesState = 1;
    WriteDBHeader(true);
    // Without a journal the mark is made durable before any page is written, so that a crash
    // in phase 2 leaves it for the repair to find. With one, the journal (durable by now)
    // already holds the header and every page as they were, and a crash before phase 3 is
    // durable leaves it hot and rolled back, mark and pages alike: the mark needs no flush of
    // its own.
    if (!journal) FDatabaseFile->FlushFileBuffers();
    // Phase 2: free the removed pages and write the changed ones, durably.
    TOrvPageManager::ApplyChanges(sessionID);
    FDatabaseFile->FlushFileBuffers();
    // Phase 3: count the commit and clear the mark. The journal may go only once this is
    // durable (Finish flushes first); on a shared file releasing the header lock ends it.
    FDBHeader.State = static_cast<int32_t>(static_cast<uint32_t>(FDBHeader.State) + 1u);
    FDBHeader.WriteChangesState = interrupted ? 1 : 2;
    WriteDBHeader(false);
    if (journal && IsAlone()) journal->Finish();
  } catch (...) {
    if (journal && !IsAlone()) UndoFailedCommit();
    UnlockDBHeader();
    throw;
  }
  UnlockDBHeader();
}

void TOrvDiskPageManager::NameCommittedPages(TOrvRollbackJournal& journal,
                                             const TOrvSessionPageInfo& info) {
  for (int32_t i = 0; i < info.AddedPageNumbers.ItemCount; ++i)
    journal.Skip(GetPageOffset(info.AddedPageNumbers.Items[i]), GetPageSize());
  for (int32_t i = 0; i < info.RemovedPageNumbers.ItemCount; ++i)
    journal.Save(GetPageOffset(info.RemovedPageNumbers.Items[i]), GetPageSize());
  for (int32_t i = 0; i < info.DirtyPages.GetItemCount(); ++i)
    journal.Save(GetPageOffset(info.DirtyPages.GetPage(i)->GetPageNo()), GetPageSize());
}

void TOrvDiskPageManager::UndoFailedCommit() noexcept {
  // Closing the journal drops the lock that marks it as being written; the rollback reads it
  // through an open of its own.
  FJournal->Abandon();
  FDatabaseFile->SetChangeListener(nullptr);
  try {
    if (RollBackHotJournal()) ReadDBHeader();
  } catch (...) {
    // The journal stays hot for the next taker of the header lock.
  }
}

bool TOrvDiskPageManager::IsAlone() const {
  return FDatabaseFile->GetShareMode() == smExclusive;
}

bool TOrvDiskPageManager::MayWriteFile() const {
  return FDatabaseFile->GetAccessMode() == amReadWrite && !FReadOnly;
}

bool TOrvDiskPageManager::RollBackHotJournal() {
  return FDatabaseFile->GetAccessMode() == amReadWrite && RollBackJournal(*FDatabaseFile);
}

void TOrvDiskPageManager::AttachJournal() {
  if (!FUseJournal || !FDatabaseFreeSpaceManager || !MayWriteFile()) return;
  if (!FJournal)
    FJournal = std::make_unique<TOrvRollbackJournal>(*FDatabaseFile, FOffsetToDBHeader,
                                                     FOffsetToLastObjectID);
  FDatabaseFile->SetChangeListener(FJournal.get());
}

void TOrvDiskPageManager::DetachJournal() noexcept {
  FDatabaseFile->SetChangeListener(nullptr);
  if (!FJournal) return;
  try {
    FJournal->Finish();
  } catch (...) {
    // Not durable: the journal stays hot, and the file will be as at the last durable point.
    FJournal->Abandon();
  }
}

void TOrvDiskPageManager::SetUseJournal(bool value) {
  FUseJournal = value;
  if (!value)
    DetachJournal();
  else if (IsAlone())
    AttachJournal();
}

// ---- Lock bytes ----------------------------------------------------------------------------

bool TOrvDiskPageManager::LockFileByte(int64_t offset, int32_t count) {
  TFileAccess access(*this);
  return FDatabaseFile->LockByte(offset, count);
}

bool TOrvDiskPageManager::UnlockFileByte(int64_t offset, int32_t count) {
  TFileAccess access(*this);
  return FDatabaseFile->UnlockByte(offset, count);
}

bool TOrvDiskPageManager::LockFreeSpaceManager() {
  return LockFileByte(FOffsetToLockedBytes + kFSMByte);
}
bool TOrvDiskPageManager::UnlockFreeSpaceManager() {
  return UnlockFileByte(FOffsetToLockedBytes + kFSMByte);
}
bool TOrvDiskPageManager::LockTables() { return LockFileByte(FOffsetToLockedBytes + kTablesByte); }
bool TOrvDiskPageManager::UnlockTables() {
  return UnlockFileByte(FOffsetToLockedBytes + kTablesByte);
}

// In design-time mode the file stays open while the header lock is held, since closing it
// would drop the lock: the lock brackets a whole allocation, free or commit.
bool TOrvDiskPageManager::LockDBHeader() {
  if (FLockDBHeaderCount == 0) {
    if (DesignTimeMode) FDatabaseFile->OpenFileForDesignTime();
    if (!FDatabaseFile->LockByte(FOffsetToLockedBytes + kDBHeaderByte, 1)) {
      if (DesignTimeMode) FDatabaseFile->CloseFileForDesignTime();
      return false;
    }
    // Another program may have died in the middle of its changes while this one ran. The
    // changes made under this hold of the lock are journaled until it is released.
    if (!IsAlone()) {
      TScopeGuard unlock([this] {
        FDatabaseFile->UnlockByte(FOffsetToLockedBytes + kDBHeaderByte, 1);
        if (DesignTimeMode) FDatabaseFile->CloseFileForDesignTime();
      });
      RollBackHotJournal();
      unlock.Dismiss();
      AttachJournal();
    }
  }
  ++FLockDBHeaderCount;
  return true;
}

bool TOrvDiskPageManager::UnlockDBHeader() {
  if (FLockDBHeaderCount == 0) return false;
  if (--FLockDBHeaderCount > 0) return true;
  // Others may change the file once the lock goes, so what this program changed under it is
  // made durable and its journal ended first.
  if (!IsAlone()) DetachJournal();
  const bool released = FDatabaseFile->UnlockByte(FOffsetToLockedBytes + kDBHeaderByte, 1);
  if (DesignTimeMode) {
    try {
      FDatabaseFile->CloseFileForDesignTime();
    } catch (...) {
    }
  }
  return released;
}

bool TOrvDiskPageManager::LockLastObjectID() { return LockFileByte(FOffsetToLastObjectID); }
bool TOrvDiskPageManager::UnlockLastObjectID() { return UnlockFileByte(FOffsetToLastObjectID); }

bool TOrvDiskPageManager::LockPageByte(int32_t pageNo, uint16_t offset) {
  return LockFileByte(GetPageOffset(pageNo) + offset);
}
bool TOrvDiskPageManager::UnlockPageByte(int32_t pageNo, uint16_t offset) {
  return UnlockFileByte(GetPageOffset(pageNo) + offset);
}
bool TOrvDiskPageManager::LockPageRegion(int32_t pageNo, uint16_t offset, uint16_t count) {
  return LockFileByte(GetPageOffset(pageNo) + offset, count);
}
bool TOrvDiskPageManager::UnlockPageRegion(int32_t pageNo, uint16_t offset, uint16_t count) {
  return UnlockFileByte(GetPageOffset(pageNo) + offset, count);
}
bool TOrvDiskPageManager::IsPageByteLocked(int32_t pageNo, uint16_t offset) {
  TFileAccess access(*this);
  return FDatabaseFile->IsByteLocked(GetPageOffset(pageNo) + offset);
}
bool TOrvDiskPageManager::IsPageRegionLocked(int32_t pageNo, uint16_t offset, uint16_t count) {
  TFileAccess access(*this);
  return FDatabaseFile->IsRegionLocked(GetPageOffset(pageNo) + offset, count);
}

// ---- Object ids ----------------------------------------------------------------------------

int32_t TOrvDiskPageManager::GetNextObjectID() {
  TFileAccess access(*this);
  if (!GetIsOpened()) RaiseNotOpened(30399);
  if (!TryLock(OrvLockTryCount, OrvLockDelayMS, [this] { return LockLastObjectID(); }))
    throw EOrvException(30401, "Cannot get NextObjectID. File area is Locked.");
  TScopeGuard unlock([this] { UnlockLastObjectID(); });
  uint8_t bytes[4];
  FDatabaseFile->ReadBuffer(bytes, sizeof bytes, FOffsetToLastObjectID, 30400);
  int32_t id = static_cast<int32_t>(static_cast<uint32_t>(LoadValue<int32_t>(bytes)) + 1u);
  if (MayWriteFile()) {
    StoreValue(bytes, id);
    FDatabaseFile->WriteBuffer(bytes, sizeof bytes, FOffsetToLastObjectID, 30404);
  } else {
    id = static_cast<int32_t>(static_cast<uint32_t>(id) + static_cast<uint32_t>(Random(10000)));
  }
  return id;
}

void TOrvDiskPageManager::InitObjectID() {
  TFileAccess access(*this);
  if (!TryLock(OrvLockTryCount, OrvLockDelayMS, [this] { return LockLastObjectID(); })) return;
  TScopeGuard unlock([this] { UnlockLastObjectID(); });
  if (MayWriteFile()) {
    uint8_t bytes[4] = {};
    FDatabaseFile->WriteBuffer(bytes, sizeof bytes, FOffsetToLastObjectID, 30406);
  }
}

}  // namespace orv
