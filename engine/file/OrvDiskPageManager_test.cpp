#include "engine/file/OrvDiskPageManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/file/OrvFreeSpaceManager.h"
#include "engine/file/OrvRollbackJournal.h"
#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvCompression.h"
#include "engine/foundations/OrvMemory.h"
#include "engine/foundations/OrvPageCipher.h"
#include "testing/ChildProcess.h"
#include "testing/FakeClock.h"
#include "testing/FaultFileSystem.h"
#include "testing/FileBytes.h"
#include "testing/HexBytes.h"
#include "testing/RaisedErrors.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

using testing::Concat;
using testing::HexToBytes;
using testing::NativeErrorOf;
using testing::Raised;
using testing::ReadFileBytes;
using testing::TBytes;
using testing::WriteFileBytes;

constexpr int32_t kSession = 0;
constexpr int64_t kFirstPage = 380;
constexpr char kMarker[] = "PAYSLIP-MARKER-1234";

// A database file in a scratch folder and the verbs of its tests: create, open, add a page
// holding a marker, commit, read a page back, and look at the file's bytes.
class DiskPageManagerTest : public ::testing::Test {
protected:
  std::unique_ptr<TOrvDiskPageManager> Create(const TOrvPassword& password = {},
                                              uint16_t pageSize = 4096, uint16_t extent = 8) {
    auto manager = std::make_unique<TOrvDiskPageManager>();
    manager->CreateAndOpenDatabase(FFileName, password, pageSize, extent);
    return manager;
  }
  struct TOpened {
    std::unique_ptr<TOrvDiskPageManager> Manager;
    bool RepairNeeded = false;
    bool ReadOnly = false;
    bool MultiUser = false;
    TOrvPassword Password;
  };
  TOpened Open(TOrvPassword password = {}, bool multiUser = false, bool readOnly = false) {
    TOpened opened;
    opened.Manager = std::make_unique<TOrvDiskPageManager>();
    opened.ReadOnly = readOnly;
    opened.MultiUser = multiUser;
    opened.Manager->OpenDatabase(FFileName, password, opened.ReadOnly, opened.RepairNeeded, false,
                                 opened.MultiUser);
    opened.Password = password;
    return opened;
  }
  // Adds a page whose data starts with the text, and commits it; answers its number.
  static int32_t AddAndCommit(TOrvDiskPageManager& manager, const std::string& text) {
    int32_t pageNo;
    {
      TOrvPageGuard page = TOrvPageGuard::Add(manager, kSession, ptTableRecord);
      std::memcpy(page->GetPageData(), text.data(), text.size());
      pageNo = page->GetPageNo();
    }
    manager.ApplyChanges(kSession);
    return pageNo;
  }
  static void ChangeAndCommit(TOrvDiskPageManager& manager, int32_t pageNo,
                              const std::string& text) {
    {
      TOrvPageGuard page = TOrvPageGuard::Get(manager, kSession, pageNo, ptTableRecord);
      std::memcpy(page->GetPageData(), text.data(), text.size());
      page->SetIsDirty(true);
    }
    manager.ApplyChanges(kSession);
  }
  static std::string ReadText(TOrvDiskPageManager& manager, int32_t pageNo, size_t size) {
    TOrvPageGuard page = TOrvPageGuard::Get(manager, kSession, pageNo, AnyPageType);
    return std::string(reinterpret_cast<const char*>(page->GetPageData()), size);
  }
  TOrvDBHeader StoredHeader() const { return TOrvDBHeader::Load(ReadFileBytes(FFileName).data()); }
  void PatchHeader(void (*patch)(TOrvDBHeader&)) {
    TBytes file = ReadFileBytes(FFileName);
    TOrvDBHeader header = TOrvDBHeader::Load(file.data());
    patch(header);
    header.Store(file.data());
    WriteFileBytes(FFileName, file);
  }

  testing::TScratchFolder FFolder;
  std::string FFileName = FFolder.File("Cedolini.orv");
};

TEST_F(DiskPageManagerTest, ANewDatabaseIsTheHeaderChainAlone) {
  Create()->CloseDatabase();
  const TBytes golden = Concat({
      // Database header
      HexToBytes("4f52 5641 4e54 4953 4441 5441 4241 5345"),  // "ORVANTISDATABASE"
      HexToBytes("4c00"),                                     // HeaderSize 76
      HexToBytes("d7a3 703d 0ad7 1f40"),                      // Version 7.96
      HexToBytes("0010"),                                     // PageSize 4096
      HexToBytes("0800"),                                     // PageCountInExtent 8
      HexToBytes("0000 0000"),                                // TotalPageCount 0
      HexToBytes("ffff ffff"),                                // LastUsedPageNo -1
      HexToBytes("0000 0000"),                                // State 0
      HexToBytes("02"),                                       // WriteChangesState 2
      HexToBytes("00"),                                       // Encrypted: no
      TBytes(32, 0),                                          // Reserved
      // Crypto header
      HexToBytes("1801"),  // CryptoHeaderSize 280
      HexToBytes("00 00"), // CryptoAlgorithm, CryptoMode
      TBytes(256, 0),      // ControlBlock
      HexToBytes("0000 0000"),  // ControlBlockCRC
      TBytes(16, 0),            // Reserverd
      // Locked bytes
      HexToBytes("1400"),  // LockedByteSize 20
      TBytes(18, 0),
      // Last object id
      HexToBytes("0000 0000"),
  });
  ASSERT_EQ(golden.size(), 380u);
  EXPECT_EQ(ReadFileBytes(FFileName), golden);
}

TEST_F(DiskPageManagerTest, TheFirstCommitAddsSixPagesAndCountsOneCommit) {
  auto manager = Create();
  EXPECT_EQ(AddAndCommit(*manager, kMarker), 2);
  manager->CloseDatabase();
  const TBytes file = ReadFileBytes(FFileName);
  ASSERT_EQ(file.size(), 380u + 6 * 4096);
  const TOrvDBHeader header = TOrvDBHeader::Load(file.data());
  EXPECT_EQ(header.State, 1);
  EXPECT_EQ(header.WriteChangesState, 2);
  EXPECT_EQ(header.TotalPageCount, 6);
  EXPECT_EQ(header.LastUsedPageNo, 2);
  EXPECT_EQ(file[kFirstPage + 40] & 0x04, 0x04);  // PFS bit of page 2
  const uint8_t* page2 = file.data() + kFirstPage + 2 * 4096;
  EXPECT_EQ(std::memcmp(page2 + 40, kMarker, sizeof kMarker - 1), 0);
  EXPECT_EQ(LoadValue<uint16_t>(page2 + 8), ptTableRecord);

  TOpened opened = Open();
  EXPECT_FALSE(opened.RepairNeeded);
  EXPECT_EQ(ReadText(*opened.Manager, 2, sizeof kMarker - 1), kMarker);
}

TEST_F(DiskPageManagerTest, ACommitWithNothingChangedWritesNothing) {
  testing::TFaultFileSystem faults;
  testing::TFileSystemOverride installed(faults);
  auto manager = Create();
  const int32_t pageNo = AddAndCommit(*manager, kMarker);
  const TBytes before = ReadFileBytes(FFileName);
  const int64_t writes = faults.GetWriteCount();
  ReadText(*manager, pageNo, 4);  // taken and given back clean
  manager->ApplyChanges(kSession);
  manager->ApplyChanges(7);  // a session that never touched the cache
  EXPECT_EQ(faults.GetWriteCount(), writes);
  EXPECT_EQ(ReadFileBytes(FFileName), before);
  // One that wrote pages counts exactly one commit.
  ChangeAndCommit(*manager, pageNo, "changed");
  EXPECT_EQ(StoredHeader().State, 2);
  EXPECT_EQ(StoredHeader().WriteChangesState, 2);
}

// The two-phase protocol on its own, as a commit without the journal runs it.
TEST_F(DiskPageManagerTest, TheCommitFlushesTheMarkBeforeThePagesAndThePagesBeforeTheEnd) {
  testing::TFaultFileSystem faults;
  testing::TFileSystemOverride installed(faults);
  auto manager = Create();
  manager->SetUseJournal(false);
  for (int i = 0; i < 3; ++i) TOrvPageGuard::Add(*manager, kSession, ptTableRecord);
  // The flushes made before each write of the commit: the mark, three pages, the final header.
  std::vector<int64_t> flushesBefore;
  faults.BeforeWrite = [&](int64_t) { flushesBefore.push_back(faults.GetFlushCount()); };
  const int64_t flushes = faults.GetFlushCount();
  manager->ApplyChanges(kSession);
  EXPECT_EQ(flushesBefore, (std::vector<int64_t>{flushes, flushes + 1, flushes + 1, flushes + 1,
                                                 flushes + 2}));
}

// With the journal the mark needs no flush of its own: a commit that changes a page flushes the
// journal's records before the database's first byte changes, the database's mark and pages
// before the header that counts the commit, and that header before the journal is ended.
TEST_F(DiskPageManagerTest, AJournaledCommitFlushesTheJournalThenThePagesThenTheCount) {
  int32_t pageNo;
  {
    auto manager = Create();
    pageNo = AddAndCommit(*manager, kMarker);
    manager->CloseDatabase();
  }
  testing::TFaultFileSystem faults;
  testing::TFileSystemOverride installed(faults);
  TOpened opened = Open();
  const std::string journalName = JournalFileName(FFileName);
  // Per write of the commit: the unflushed changes of the database and of the journal.
  std::vector<std::pair<int64_t, int64_t>> unflushedBefore;
  faults.BeforeWrite = [&](int64_t) {
    unflushedBefore.emplace_back(faults.GetUnflushedCount(FFileName),
                                 faults.GetUnflushedCount(journalName));
  };
  const int64_t flushes = faults.GetFlushCount();
  const int64_t base = faults.GetUnflushedCount(FFileName);
  ChangeAndCommit(*opened.Manager, pageNo, "changed");
  // The journal's records and header, one flush; the database's mark and page, one flush; the
  // count, one flush; the journal's end.
  using TUnflushed = std::pair<int64_t, int64_t>;
  EXPECT_EQ(unflushedBefore, (std::vector<TUnflushed>{{base, 0},
                                                       {base, 1},
                                                       {base, 0},
                                                       {base + 1, 0},
                                                       {0, 0},
                                                       {0, 0}}));
  EXPECT_EQ(faults.GetFlushCount() - flushes, 3);
  TOpened reopened = Open();
  EXPECT_FALSE(reopened.RepairNeeded);
  EXPECT_EQ(ReadText(*reopened.Manager, pageNo, 7), "changed");
}

// On a file held exclusively, pages read in file order come with the pages that follow them in one
// call of the system; a shared file reads each page on its own, since another program may change
// those that follow. Both see every page's bytes.
TEST_F(DiskPageManagerTest, PagesReadInFileOrderAreReadAheadOnlyOnAFileHeldExclusively) {
  constexpr int kPages = 40;
  const auto text = [](int i) { return "page " + std::to_string(100 + i); };
  std::vector<int32_t> pages;
  {
    auto manager = Create();
    for (int i = 0; i < kPages; ++i) pages.push_back(AddAndCommit(*manager, text(i)));
    manager->CloseDatabase();
  }
  for (const bool exclusive : {true, false}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "shared");
    testing::TFaultFileSystem faults;
    testing::TFileSystemOverride installed(faults);
    TOrvDiskPageManager manager;
    TOrvPassword password;
    bool readOnly = false, repairNeeded = false, multiUser = false;
    manager.OpenDatabase(FFileName, password, readOnly, repairNeeded, exclusive, multiUser);
    const int64_t reads = faults.GetReadCount();
    for (int i = 0; i < kPages; ++i) EXPECT_EQ(ReadText(manager, pages[i], 8), text(i));
    const int64_t calls = faults.GetReadCount() - reads;
    if (exclusive) {
      EXPECT_LE(calls, 8);
    } else {
      EXPECT_GE(calls, kPages);
    }
  }
}

TEST_F(DiskPageManagerTest, TheHeaderAndVersionDecideRepair) {
  struct TCase {
    const char* Name;
    void (*Patch)(TOrvDBHeader&);
    bool RepairNeeded;
  };
  const TCase cases[] = {
      {"consistent", [](TOrvDBHeader&) {}, false},
      {"interrupted commit", [](TOrvDBHeader& h) { h.WriteChangesState = 1; }, true},
      {"version 2.5", [](TOrvDBHeader& h) { h.Version = 2.5; }, true},
      {"version 2.99", [](TOrvDBHeader& h) { h.Version = 2.99; }, false},
  };
  for (const TCase& c : cases) {
    Create()->CloseDatabase();
    PatchHeader(c.Patch);
    EXPECT_EQ(Open().RepairNeeded, c.RepairNeeded) << c.Name;
  }
}

// The program writes format 7.96; a file of a later format is refused at open, read-only too,
// with nothing written; its own and older formats open.
TEST_F(DiskPageManagerTest, AFileOfALaterFormatIsRefusedUntouched) {
  for (const double version : {7.96, 7.95, 2.99}) {
    AddAndCommit(*Create(), kMarker);
    TBytes file = ReadFileBytes(FFileName);
    std::memcpy(file.data() + 18, &version, 8);
    WriteFileBytes(FFileName, file);
    EXPECT_NO_THROW(Open()) << version;
  }
  const struct {
    double Version;
    const char* Text;
  } later[] = {{7.97, "7.97"}, {8.0, "8.00"}, {std::numeric_limits<double>::infinity(), "inf"}};
  for (const auto& c : later) {
    SCOPED_TRACE(c.Text);
    AddAndCommit(*Create(), kMarker);
    TBytes file = ReadFileBytes(FFileName);
    std::memcpy(file.data() + 18, &c.Version, 8);
    WriteFileBytes(FFileName, file);
    for (const bool readOnly : {false, true}) {
      const EOrvException e = Raised([&] { Open({}, false, readOnly); });
      EXPECT_EQ(e.Message, "Cannot open database " + FFileName + ". Its format version " +
                               c.Text + " is newer than version 7.96 of this program - Native "
                               "error: 20561");
    }
    EXPECT_EQ(ReadFileBytes(FFileName), file);
  }
}

TEST_F(DiskPageManagerTest, ADamagedHeaderChainIsRefused) {
  struct TCase {
    const char* Name;
    void (*Patch)(TOrvDBHeader&);
    int32_t Code;
  };
  const TCase cases[] = {
      {"foreign signature", [](TOrvDBHeader& h) { h.Signature[0] = 'X'; }, 10470},
      {"page of 63 bytes", [](TOrvDBHeader& h) { h.PageSize = 63; }, 20237},
      {"page of no bytes", [](TOrvDBHeader& h) { h.PageSize = 0; }, 20237},
      {"no page in an extent", [](TOrvDBHeader& h) { h.PageCountInExtent = 0; }, 20237},
      {"negative page count", [](TOrvDBHeader& h) { h.TotalPageCount = -6; }, 20237},
      {"last used page past the end", [](TOrvDBHeader& h) { h.LastUsedPageNo = 6; }, 20237},
      {"last used page below -1", [](TOrvDBHeader& h) { h.LastUsedPageNo = -2; }, 20237},
      // Page 2, the first page a file uses, is in use in a file of pages; allocating as if it
      // were not would overwrite it.
      {"no page in use", [](TOrvDBHeader& h) { h.LastUsedPageNo = -1; }, 20553},
      {"last used page a map page", [](TOrvDBHeader& h) { h.LastUsedPageNo = 1; }, 20553},
  };
  for (const TCase& c : cases) {
    AddAndCommit(*Create(), kMarker);
    PatchHeader(c.Patch);
    EXPECT_EQ(NativeErrorOf([&] { Open(); }), c.Code) << c.Name;
  }

  // The last page in use lies within the file, which is never cut before it.
  {
    const int32_t pageNo = AddAndCommit(*Create(), kMarker);
    std::filesystem::resize_file(FFileName, kFirstPage + int64_t{pageNo} * 4096 + 4095);
    const TBytes before = ReadFileBytes(FFileName);
    const EOrvException e = Raised([&] { Open(); });
    EXPECT_EQ(e.NativeError, 20553);
    EXPECT_EQ(e.Message, "Damaged database header. LastUsedPageNo=2, TotalPageCount=6, "
                         "FileSize=" + std::to_string(before.size()) + " - Native error: 20553");
    EXPECT_EQ(ReadFileBytes(FFileName), before);
  }

  // The sizes of the chain's other records.
  const struct {
    const char* Name;
    int64_t Offset;
    TBytes Bytes;
  } chainCases[] = {
      {"crypto header of 279 bytes", 76, HexToBytes("1701")},
      {"locked bytes of 4 bytes", 356, HexToBytes("0400")},
  };
  for (const auto& c : chainCases) {
    Create()->CloseDatabase();
    TBytes file = ReadFileBytes(FFileName);
    std::copy(c.Bytes.begin(), c.Bytes.end(), file.begin() + c.Offset);
    WriteFileBytes(FFileName, file);
    EXPECT_EQ(NativeErrorOf([&] { Open(); }), 20237) << c.Name;
  }
}

TEST_F(DiskPageManagerTest, CreateRefusesSizesAndCiphersItCannotKeep) {
  TOrvDiskPageManager manager;
  EXPECT_EQ(NativeErrorOf([&] { manager.CreateAndOpenDatabase(FFileName, {}, 63, 8); }), 20400);
  EXPECT_EQ(NativeErrorOf([&] { manager.CreateAndOpenDatabase(FFileName, {}, 4096, 0); }), 20401);
  const TOrvPassword unknown{AnsiString("secret"), static_cast<TOrvCryptoAlgorithm>(8)};
  EXPECT_EQ(NativeErrorOf([&] { manager.CreateAndOpenDatabase(FFileName, unknown, 4096, 8); }),
            20402);
  EXPECT_FALSE(manager.GetIsOpened());
  // Without a database, page work is refused rather than reaching a missing free space manager.
  EXPECT_EQ(NativeErrorOf([&] { manager.AddPage(kSession, ptTableRecord); }), 20407);
  EXPECT_EQ(NativeErrorOf([&] { manager.RemovePage(kSession, 2); }), 20407);
  EXPECT_EQ(NativeErrorOf([&] { manager.TruncateDatabase(); }), 20407);
  manager.CreateAndOpenDatabase(FFileName, {}, 64, 1);  // the smallest page
  EXPECT_EQ(NativeErrorOf([&] { manager.CreateAndOpenDatabase(FFileName, {}, 4096, 8); }), 10461);
}

TEST_F(DiskPageManagerTest, EncryptedPagesNeverShowTheirDataAndDecryptWithTheStoredCipher) {
  const TOrvPassword password{AnsiString("segreto"), craTwofish_256};
  std::vector<int32_t> pages;
  {
    auto manager = Create(password);
    for (int i = 0; i < 3; ++i) pages.push_back(AddAndCommit(*manager, kMarker));
    manager->CloseDatabase();
  }
  const TBytes file = ReadFileBytes(FFileName);
  EXPECT_EQ(std::search(file.begin(), file.end(), kMarker, kMarker + sizeof kMarker - 1),
            file.end());
  const TOrvCryptoHeader crypto = TOrvCryptoHeader::Load(file.data() + 76);
  EXPECT_EQ(crypto.CryptoAlgorithm, craTwofish_256);
  // The maps stay plain: PFS page 0 shows pages 0 to 4 in use.
  EXPECT_EQ(file[kFirstPage + 40], 0x1F);
  for (const int32_t pageNo : pages) {
    const uint8_t* raw = file.data() + kFirstPage + int64_t{pageNo} * 4096;
    const TOrvDiskPageHeader header = TOrvDiskPageHeader::Load(raw);
    EXPECT_EQ(header.Cipherype, craTwofish_256);
    TBytes data(raw + 40, raw + 4096);
    TBytes plain(4056, 0);
    std::memcpy(plain.data(), kMarker, sizeof kMarker - 1);
    EXPECT_NE(data, plain);
    ASSERT_TRUE(DecryptBuffer(static_cast<TOrvCryptoAlgorithm>(crypto.CryptoAlgorithm),
                              data.data(), 4056, password.Password));
    EXPECT_EQ(data, plain) << "page " << pageNo;
    EXPECT_EQ(header.CRC32, UpdateCRC32(0, plain.data(), 4056));
  }

  // The wrong password is refused before any page is read; the right one with another cipher
  // opens with the stored cipher.
  EXPECT_EQ(NativeErrorOf([&] { Open(TOrvPassword{AnsiString("sbagliato"), craTwofish_256}); }),
            30445);
  TOpened opened = Open(TOrvPassword{AnsiString("segreto"), craDES_Single});
  EXPECT_EQ(opened.Password.CryptoAlgorithm, craTwofish_256);
  EXPECT_EQ(ReadText(*opened.Manager, pages[0], sizeof kMarker - 1), kMarker);
}

TEST_F(DiskPageManagerTest, AFlippedEncryptedByteFailsTheCRCOnRead) {
  const TOrvPassword password{AnsiString("segreto"), craRijndael_128};
  AddAndCommit(*Create(password), kMarker);
  TBytes file = ReadFileBytes(FFileName);
  file[kFirstPage + 2 * 4096 + 100] ^= 0x01;
  WriteFileBytes(FFileName, file);
  TOpened opened = Open(password);
  const EOrvException error = testing::Raised([&] { ReadText(*opened.Manager, 2, 4); });
  EXPECT_EQ(error.NativeError, 30446);
  EXPECT_EQ(error.Message, "Decrypt page error. Check CRC failed. PageNo: 2 - Native error: 30446");
}

TEST_F(DiskPageManagerTest, APageMarkedPlainStaysPlainOnDiskAndInTheCache) {
  const TOrvPassword password{AnsiString("segreto"), craBlowfish};
  auto manager = Create(password);
  int32_t pageNo;
  {
    TOrvPageGuard page = TOrvPageGuard::Add(*manager, kSession, ptTableMetaData);
    page->SetEncryptionEnabled(false);
    std::memcpy(page->GetPageData(), kMarker, sizeof kMarker - 1);
    pageNo = page->GetPageNo();
  }
  manager->ApplyChanges(kSession);
  const TBytes file = ReadFileBytes(FFileName);
  EXPECT_EQ(std::memcmp(file.data() + kFirstPage + int64_t{pageNo} * 4096 + 40, kMarker,
                        sizeof kMarker - 1),
            0);
  TOrvPageGuard cached = TOrvPageGuard::Get(*manager, kSession, pageNo, ptTableMetaData, false);
  EXPECT_EQ(std::memcmp(cached->GetPageData(), kMarker, sizeof kMarker - 1), 0);
}

TEST_F(DiskPageManagerTest, AFailedEncryptionWritesNothing) {
  const TOrvPassword password{AnsiString("segreto"), craRijndael_256};
  int32_t pageNo = 0;
  {
    auto creator = Create(password);
    pageNo = AddAndCommit(*creator, kMarker);
  }
  const TBytes before = ReadFileBytes(FFileName);
  // Freshly opened, the manager has coded no page yet: its first write keys the cipher.
  TOpened opened = Open(password);
  TOrvDiskPageManager* manager = opened.Manager.get();
  TOrvPage page(*manager);
  page.SetPageNo(pageNo);
  page.AllocPageBuffer();
  std::memcpy(page.GetPageData(), "other", 5);
  // Room for the page's encrypted copy, none for the cipher.
  TOrvMemoryManager& memory = MemoryManager();
  memory.SetMaxMemorySize(memory.GetTotalMemAllocated() + 4096);
  const int32_t code = NativeErrorOf([&] { manager->InternalWritePage(page); });
  memory.SetMaxMemorySize(0);
  EXPECT_EQ(code, 20403);
  EXPECT_EQ(ReadFileBytes(FFileName), before);
}

TEST_F(DiskPageManagerTest, PageStatesWrapBeforeTheRemovedMark) {
  const struct {
    int32_t State, Next;
  } cases[] = {{0, 1}, {41, 42}, {0x7FFFFFFB, 0x7FFFFFFC}, {0x7FFFFFFC, 0},
               {0x7FFFFFFF, 0}, {-5, 0}};
  for (const auto& c : cases) EXPECT_EQ(NextPageState(c.State), c.Next) << c.State;

  auto manager = Create();
  const int32_t pageNo = AddAndCommit(*manager, kMarker);
  TOrvPage page(*manager);
  page.SetPageNo(pageNo);
  ASSERT_TRUE(manager->InternalReadPage(page));
  page.SetHeaderState(0x7FFFFFFB);
  manager->InternalWritePage(page);
  EXPECT_EQ(manager->InternalReadPageState(pageNo), 0x7FFFFFFC);
  manager->InternalWritePage(page);
  EXPECT_EQ(manager->InternalReadPageState(pageNo), 0);
}

TEST_F(DiskPageManagerTest, DirectAccessAndMapPagesAreGuarded) {
  auto manager = Create();
  AddAndCommit(*manager, kMarker);
  uint8_t buffer[100];
  const EOrvException error =
      testing::Raised([&] { manager->ReadPageRegion(buffer, 2, 4000, 100); });
  EXPECT_EQ(error.NativeError, 10476);
  EXPECT_EQ(error.Message,
            "Error - invalid page offset = 4100, page size = 4096 - Native error: 10476");
  EXPECT_EQ(NativeErrorOf([&] { manager->WritePageRegion(buffer, 2, 4000, 100); }), 10477);
  manager->WritePageRegion("abc", 2, 4093, 3);
  manager->ReadPageRegion(buffer, 2, 4093, 3);
  EXPECT_EQ(std::memcmp(buffer, "abc", 3), 0);
  for (const int32_t mapPage : {0, 1}) {
    EXPECT_EQ(NativeErrorOf([&] { manager->GetPage(kSession, mapPage, AnyPageType, true); }),
              30434);
    EXPECT_EQ(NativeErrorOf([&] { manager->RemovePage(kSession, mapPage); }), 30434);
  }
  EXPECT_EQ(NativeErrorOf([&] { manager->GetPageOffset(-1); }), 10471);
  // A page past the end of the file is not read as a page of zeros.
  EXPECT_EQ(NativeErrorOf([&] { manager->GetPage(kSession, 6, AnyPageType, true); }), 20299);
  EXPECT_EQ(manager->GetSharedPages().Find(6), nullptr);
}

// A page the file holds only in part is not read: the bytes that are there do not stay in the
// buffer, which holds zeros as for a page past the end.
TEST_F(DiskPageManagerTest, APageCutByTheFilesEndIsNotReadAndLeavesZeros) {
  int32_t pageNo = 0;
  {
    auto manager = Create();
    pageNo = AddAndCommit(*manager, kMarker) + 1;  // the page after the last one in use
  }
  std::filesystem::resize_file(FFileName, kFirstPage + int64_t{pageNo} * 4096 + 100);
  TOpened opened = Open();
  TOrvPage page(*opened.Manager);
  page.SetPageNo(pageNo);
  page.AllocPageBuffer();
  std::memset(page.GetPageBuffer(), 0x5A, 4096);
  EXPECT_FALSE(opened.Manager->InternalReadPage(page));
  const TBytes data(page.GetPageData(), page.GetPageData() + 4056);
  EXPECT_EQ(data, TBytes(4056, 0));
}

TEST_F(DiskPageManagerTest, ObjectIdsCountInTheFileAndReadOnlyOpenersWriteNothing) {
  {
    auto manager = Create();
    EXPECT_EQ(manager->GetNextObjectID(), 1);
    EXPECT_EQ(manager->GetNextObjectID(), 2);
  }
  const TBytes before = ReadFileBytes(FFileName);
  EXPECT_EQ(LoadValue<int32_t>(before.data() + 376), 2);
  TOpened reader = Open({}, false, true);
  EXPECT_TRUE(reader.ReadOnly);
  EXPECT_GT(reader.Manager->GetNextObjectID(), 2);
  EXPECT_GT(reader.Manager->GetNextObjectID(), 2);
  EXPECT_EQ(ReadFileBytes(FFileName), before);
}

TEST_F(DiskPageManagerTest, AFileNoOneMayWriteOpensReadOnlyForOneUser) {
  AddAndCommit(*Create(), kMarker);
  std::filesystem::permissions(FFileName, std::filesystem::perms::owner_read |
                                              std::filesystem::perms::group_read |
                                              std::filesystem::perms::others_read);
  const TBytes before = ReadFileBytes(FFileName);
  TOpened opened = Open({}, true);
  EXPECT_TRUE(opened.ReadOnly);
  EXPECT_FALSE(opened.MultiUser);
  EXPECT_EQ(ReadText(*opened.Manager, 2, sizeof kMarker - 1), kMarker);
  EXPECT_GT(opened.Manager->GetNextObjectID(), 0);
  EXPECT_EQ(ReadFileBytes(FFileName), before);
}

TEST_F(DiskPageManagerTest, LockedHeaderWaitsOnTheClockThenReportsTheDatabaseLocked) {
  AddAndCommit(*Create(), kMarker);
  TOpened first = Open({}, true);
  TOpened second = Open({}, true);
  ASSERT_TRUE(second.Manager->LockDBHeader());
  ASSERT_TRUE(second.Manager->LockDBHeader());  // counted: the byte is taken once
  testing::TFakeClock clock;
  // The page count waits for the lock as long as a commit does.
  EXPECT_EQ(NativeErrorOf([&] { first.Manager->GetPageCount(); }), 20236);
  EXPECT_EQ(clock.GetSleptMilliseconds(), 90000);
  {
    TOrvPageGuard page = TOrvPageGuard::Get(*first.Manager, kSession, 2, ptTableRecord);
    page->SetIsDirty(true);
  }
  EXPECT_EQ(NativeErrorOf([&] { first.Manager->ApplyChanges(kSession); }), 20213);
  EXPECT_EQ(clock.GetSleptMilliseconds(), 2 * 90000);
  EXPECT_TRUE(second.Manager->UnlockDBHeader());
  EXPECT_EQ(NativeErrorOf([&] { first.Manager->GetPageCount(); }), 20236);  // still held once
  EXPECT_TRUE(second.Manager->UnlockDBHeader());
  EXPECT_EQ(first.Manager->GetPageCount(), 6);
  first.Manager->ApplyChanges(kSession);
  EXPECT_EQ(StoredHeader().State, 2);
}

// A writer killed after k page writes of its commit leaves the mark of an interrupted commit; a
// later commit keeps the mark until a repair.
TEST_F(DiskPageManagerTest, AKilledCommitLeavesTheRepairMarkAndLaterCommitsKeepIt) {
  {
    auto manager = Create();
    AddAndCommit(*manager, "first");
  }
  for (int64_t k = 1; k <= 4; ++k) {
    testing::TChildProcess child([&](testing::TChildProcess& self) {
      testing::TFaultFileSystem faults;
      testing::TFileSystemOverride installed(faults);
      TOpened opened = Open();
      opened.Manager->SetUseJournal(false);  // a file written by a program without the journal
      // No reserve to give back, so that the commit's first write is its mark.
      opened.Manager->GetFreeSpaceManager().SetReserveSize(1);
      for (int i = 0; i < 6; ++i) {
        TOrvPageGuard page = TOrvPageGuard::Add(*opened.Manager, kSession, ptTableRecord);
        std::memcpy(page->GetPageData(), "second", 6);
      }
      // The first write of the commit is the header's mark; count k page writes after it.
      const int64_t start = faults.GetWriteCount() + 1;
      faults.BeforeWrite = [&](int64_t writeNo) {
        if (writeNo == start + k + 1) {
          self.SignalReady();
          testing::TChildProcess::Hold();
        }
      };
      opened.Manager->ApplyChanges(kSession);
    });
    ASSERT_TRUE(child.WaitReady()) << k;
    child.Kill();
    EXPECT_EQ(StoredHeader().WriteChangesState, 1) << k;
    TOpened reopened = Open();
    EXPECT_TRUE(reopened.RepairNeeded) << k;
    const int32_t state = StoredHeader().State;
    ChangeAndCommit(*reopened.Manager, 2, "third");
    EXPECT_EQ(StoredHeader().State, state + 1);
    EXPECT_EQ(StoredHeader().WriteChangesState, 1) << "the mark survives a later commit";
    reopened.Manager->CloseDatabase();
    EXPECT_TRUE(Open().RepairNeeded);
    PatchHeader([](TOrvDBHeader& h) { h.WriteChangesState = 2; });  // as a repair would
  }
}

// Two page managers on one file, as two programs would have.
TEST_F(DiskPageManagerTest, AnotherProgramsCommitIsSeenAndUnchangedPagesAreNotReadAgain) {
  testing::TFaultFileSystem faults;
  testing::TFileSystemOverride installed(faults);
  int32_t changed, unchanged, removed;
  {
    auto manager = Create();
    changed = AddAndCommit(*manager, "v1");
    unchanged = AddAndCommit(*manager, "same");
    removed = AddAndCommit(*manager, "doomed");
  }
  TOpened writer = Open({}, true);
  TOpened reader = Open({}, true);
  for (const int32_t pageNo : {changed, unchanged, removed}) ReadText(*reader.Manager, pageNo, 2);

  ChangeAndCommit(*writer.Manager, changed, "v2");
  writer.Manager->RemovePage(kSession, removed);
  writer.Manager->ApplyChanges(kSession);

  // Without a work table every cached page is checked against the file: the unchanged page by
  // its 4-byte State alone, the changed one read again.
  int64_t reads = faults.GetReadCount();
  EXPECT_EQ(ReadText(*reader.Manager, unchanged, 4), "same");
  EXPECT_EQ(faults.GetReadCount() - reads, 1);
  reads = faults.GetReadCount();
  EXPECT_EQ(ReadText(*reader.Manager, changed, 2), "v2");
  EXPECT_EQ(faults.GetReadCount() - reads, 2);
  {
    TOrvPageGuard page = TOrvPageGuard::Get(*reader.Manager, kSession, removed, AnyPageType);
    EXPECT_EQ(page->GetHeaderState(), OrvRemovedPageState);
  }

  // A work table locked and loaded: pages stamped under its state are trusted without a read.
  TOrvDiskTablePagesCacheManager& cache = reader.Manager->GetTablePagesCacheManager();
  cache.TableIsSLocked(kSession, 5);
  cache.SetIsMostUpdatedLoaded(kSession, 5, 40, 1);
  cache.BeginWorkWithTable(kSession, 5);
  ReadText(*reader.Manager, unchanged, 4);  // checked once more, then stamped
  reads = faults.GetReadCount();
  EXPECT_EQ(ReadText(*reader.Manager, unchanged, 4), "same");
  EXPECT_EQ(faults.GetReadCount(), reads);
  // When the lock ends the stamp no longer holds.
  cache.EndWorkWithTable(kSession, 5);
  cache.TableIsSUnlocked(kSession, 5);
  cache.TableIsSLocked(kSession, 5);
  cache.SetIsMostUpdatedLoaded(kSession, 5, 41, 1);
  cache.BeginWorkWithTable(kSession, 5);
  reads = faults.GetReadCount();
  ReadText(*reader.Manager, unchanged, 4);
  EXPECT_EQ(faults.GetReadCount() - reads, 1);
}

// A system crash at any write of a commit without the journal, with each unflushed write dropped
// or kept by a seeded coin: a file that opens without RepairNeeded holds either the whole old
// state or the whole new one, never a mix.
TEST_F(DiskPageManagerTest, ACrashAtAnyWriteOfACommitIsEitherSeenOrMarked) {
  testing::TFaultFileSystem faults;
  testing::TFileSystemOverride installed(faults);
  const std::vector<int32_t> pages = [&] {
    auto manager = Create();
    std::vector<int32_t> numbers;
    for (int i = 0; i < 3; ++i) numbers.push_back(AddAndCommit(*manager, "old"));
    return numbers;
  }();
  const TBytes committed = ReadFileBytes(FFileName);
  const int32_t oldState = StoredHeader().State;
  int marked = 0;
  for (int64_t k = 0; k < 5; ++k) {  // the mark, three pages, the final header
    for (uint64_t seed = 0; seed < 8; ++seed) {
      WriteFileBytes(FFileName, committed);
      faults.SetCrashSeed(seed);
      {
        TOpened opened = Open();
        opened.Manager->SetUseJournal(false);
        for (const int32_t pageNo : pages) {
          TOrvPageGuard page = TOrvPageGuard::Get(*opened.Manager, kSession, pageNo, ptTableRecord);
          std::memcpy(page->GetPageData(), "new", 3);
          page->SetIsDirty(true);
        }
        faults.CrashAtWrite(faults.GetWriteCount() + 1 + k);
        EXPECT_THROW(opened.Manager->ApplyChanges(kSession), testing::ESimulatedCrash);
        opened.Manager->CancelChanges(kSession);
      }
      faults.CrashAtWrite(0);
      TOpened reopened = Open();
      if (reopened.RepairNeeded) {
        ++marked;
        continue;
      }
      const int32_t state = StoredHeader().State;
      ASSERT_TRUE(state == oldState || state == oldState + 1) << k << "/" << seed;
      const std::string expected = state == oldState ? "old" : "new";
      for (const int32_t pageNo : pages)
        EXPECT_EQ(ReadText(*reopened.Manager, pageNo, 3), expected) << k << "/" << seed;
    }
  }
  EXPECT_GT(marked, 0);
}

// Inside a form designer the file is open only around each access, and for the whole of a held
// header lock.
TEST_F(DiskPageManagerTest, InDesignTimeModeTheFileIsOpenOnlyAroundEachAccess) {
  struct TDesignTime {
    TDesignTime() { DesignTimeMode = true; }
    ~TDesignTime() { DesignTimeMode = false; }
  } designTime;
  {
    auto manager = Create();
    EXPECT_FALSE(manager->GetDatabaseFile().GetIsOpened());
    const int32_t pageNo = AddAndCommit(*manager, kMarker);
    EXPECT_FALSE(manager->GetDatabaseFile().GetIsOpened());
    ASSERT_TRUE(manager->LockDBHeader());
    EXPECT_TRUE(manager->GetDatabaseFile().GetIsOpened());
    ASSERT_TRUE(manager->UnlockDBHeader());
    EXPECT_FALSE(manager->GetDatabaseFile().GetIsOpened());
    EXPECT_EQ(manager->GetNextObjectID(), 1);
    ChangeAndCommit(*manager, pageNo, "designed");
  }
  TOpened opened = Open();
  EXPECT_FALSE(opened.Manager->GetDatabaseFile().GetIsOpened());
  EXPECT_FALSE(opened.RepairNeeded);
  EXPECT_EQ(ReadText(*opened.Manager, 2, 8), "designed");
  EXPECT_EQ(StoredHeader().State, 2);
}

}  // namespace
}  // namespace orv
