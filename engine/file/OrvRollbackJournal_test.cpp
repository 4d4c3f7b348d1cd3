#include "engine/file/OrvRollbackJournal.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/file/OrvDiskPageManager.h"
#include "engine/foundations/OrvBytes.h"
#include "testing/FaultFileSystem.h"
#include "testing/FileBytes.h"
#include "testing/HexBytes.h"
#include "testing/PageWorkload.h"
#include "testing/RaisedErrors.h"
#include "testing/ScratchFolder.h"
#include "testing/TestDatabase.h"

namespace orv {
namespace {

using testing::Concat;
using testing::HexToBytes;
using testing::ReadFileBytes;
using testing::TBytes;
using testing::WriteFileBytes;

// zlib's CRC-32, the journal's checksum by definition.
uint32_t StandardCrc(const uint8_t* data, size_t count) {
  return static_cast<uint32_t>(crc32_z(0, data, count));
}

constexpr int32_t kSession = 0;
constexpr uint16_t kPageSize = 1024;
constexpr int kPages = 3;

TEST(RollbackJournalFormatTest, TheHeaderAndARecordKeepTheirStoredForm) {
  TOrvJournalHeader header;
  header.PageSize = 1024;
  header.DBState = 7;
  header.DBHeaderOffset = 0;
  header.DBFileSize = 0x1234;
  header.RecordsSize = 20;
  header.RecordCount = 1;
  header.RecordsCRC = 0xAABBCCDD;
  const TBytes golden = Concat({
      HexToBytes("4f52 564a 524e 4c31"),  // "ORVJRNL1"
      HexToBytes("0004 0000"),            // PageSize 1024
      HexToBytes("0700 0000"),            // DBState 7
      HexToBytes("0000 0000 0000 0000"),  // DBHeaderOffset 0
      HexToBytes("3412 0000 0000 0000"),  // DBFileSize 0x1234
      HexToBytes("1400 0000 0000 0000"),  // RecordsSize 20
      HexToBytes("0100 0000"),            // RecordCount 1
      HexToBytes("ddcc bbaa"),            // RecordsCRC
      HexToBytes("744e da33"),            // HeaderCRC: CRC-32 of the 48 bytes above
      HexToBytes("0000 0000"),
  });
  TBytes stored(TOrvJournalHeader::StoredSize);
  header.Store(stored.data());
  EXPECT_EQ(stored, golden);

  TOrvJournalHeader loaded;
  ASSERT_TRUE(TOrvJournalHeader::Load(golden.data(), loaded));
  EXPECT_EQ(loaded.DBFileSize, 0x1234);
  EXPECT_EQ(loaded.RecordsCRC, 0xAABBCCDDu);
  for (const size_t flipped : {size_t{0}, size_t{13}, size_t{50}}) {
    TBytes damaged = golden;
    damaged[flipped] ^= 0x01;
    EXPECT_FALSE(TOrvJournalHeader::Load(damaged.data(), loaded)) << flipped;
  }

  TOrvJournalRecordHeader record;
  record.Position = 0x0102030405;
  record.Count = 1024;
  record.CRC = 0x11223344;
  TBytes recordBytes(TOrvJournalRecordHeader::StoredSize);
  record.Store(recordBytes.data());
  EXPECT_EQ(recordBytes, HexToBytes("0504 0302 0100 0000 0004 0000 4433 2211"));
}

// A database of three committed pages, each starting with "old-<i>", in a scratch folder.
class RollbackJournalTest : public ::testing::Test {
protected:
  RollbackJournalTest() {
    TOrvDiskPageManager manager;
    manager.CreateAndOpenDatabase(FFileName, FPassword, kPageSize, 8);
    for (int i = 0; i < kPages; ++i) {
      TOrvPageGuard page = TOrvPageGuard::Add(manager, kSession, ptTableRecord);
      const std::string text = "old-" + std::to_string(i);
      std::memcpy(page->GetPageData(), text.data(), text.size());
      FPages.push_back(page->GetPageNo());
    }
    manager.ApplyChanges(kSession);
  }

  std::unique_ptr<TOrvDiskPageManager> Open(bool multiUser = false, bool* repairNeeded = nullptr,
                                            bool readOnly = false, bool exclusive = false) {
    auto manager = std::make_unique<TOrvDiskPageManager>();
    TOrvPassword password = FPassword;
    bool repair = false;
    manager->OpenDatabase(FFileName, password, readOnly, repair, exclusive, multiUser);
    if (repairNeeded) *repairNeeded = repair;
    return manager;
  }
  void ChangeAll(TOrvDiskPageManager& manager, const std::string& prefix) {
    for (int i = 0; i < kPages; ++i) {
      TOrvPageGuard page = TOrvPageGuard::Get(manager, kSession, FPages[i], ptTableRecord);
      const std::string text = prefix + std::to_string(i);
      std::memcpy(page->GetPageData(), text.data(), text.size());
      page->SetIsDirty(true);
    }
  }
  std::string Text(TOrvDiskPageManager& manager, int i) {
    TOrvPageGuard page = TOrvPageGuard::Get(manager, kSession, FPages[i], AnyPageType);
    return std::string(reinterpret_cast<const char*>(page->GetPageData()), 5);
  }
  TOrvDBHeader StoredHeader() const { return TOrvDBHeader::Load(ReadFileBytes(FFileName).data()); }

  // A commit changing every page to "new-<i>" that the system crashes in, keeping every write
  // made so far, at its writeNo-th write (1 and 2 write the journal, 3 is the mark, then pages).
  void CrashCommitAt(int writeNo) {
    testing::TFaultFileSystem faults;
    testing::TFileSystemOverride installed(faults);
    faults.KeepOnCrash = [](testing::TFileOp, int64_t) { return true; };
    auto manager = Open();
    ChangeAll(*manager, "new-");
    faults.CrashAtWrite(faults.GetWriteCount() + writeNo);
    EXPECT_THROW(manager->ApplyChanges(kSession), testing::ESimulatedCrash);
  }

  testing::TScratchFolder FFolder;
  std::string FFileName = FFolder.File("Cedolini.orv");
  std::string FJournalName = JournalFileName(FFileName);
  TOrvPassword FPassword;
  std::vector<int32_t> FPages;
};

TEST_F(RollbackJournalTest, ACompleteCommitLeavesAnEmptyJournalAndAFolderFlushedOnce) {
  class TFolderWatch : public testing::TFaultFileSystem {
  public:
    void FlushFolder(const std::string& folderName) override {
      Flushed.push_back(folderName);
      TFaultFileSystem::FlushFolder(folderName);
    }
    std::vector<std::string> Flushed;
  } watch;
  testing::TFileSystemOverride installed(watch);
  std::remove(FJournalName.c_str());
  auto manager = Open();
  ChangeAll(*manager, "new-");
  manager->ApplyChanges(kSession);
  EXPECT_FALSE(testing::JournalIsUnderWay(FFileName));
  EXPECT_EQ(watch.Flushed, std::vector<std::string>{FFolder.Path()}) << "the journal was new";
  ChangeAll(*manager, "two-");
  manager->ApplyChanges(kSession);
  EXPECT_EQ(watch.Flushed.size(), 1u) << "the journal existed";
  EXPECT_EQ(watch.GetUnflushedCount(FFileName), 0) << "the commit is durable when it returns";
  EXPECT_EQ(Text(*manager, 2), "two-2");
}

// At the moment the mark is written, the journal is durable and holds the header chain and every
// page the commit overwrites exactly as stored: encrypted pages stay encrypted.
TEST_F(RollbackJournalTest, TheJournalHoldsTheStoredBytesBeforeTheFileIsTouched) {
  FPassword.Password = AnsiString("segreto");
  FPassword.CryptoAlgorithm = static_cast<TOrvCryptoAlgorithm>(1);
  {
    TOrvDiskPageManager manager;
    manager.CreateAndOpenDatabase(FFileName, FPassword, kPageSize, 8);
    FPages.clear();
    for (int i = 0; i < kPages; ++i) {
      TOrvPageGuard page = TOrvPageGuard::Add(manager, kSession, ptTableRecord);
      std::memcpy(page->GetPageData(), "old-secret", 10);
      FPages.push_back(page->GetPageNo());
    }
    manager.ApplyChanges(kSession);
  }
  const TBytes before = ReadFileBytes(FFileName);
  testing::TFaultFileSystem faults;
  testing::TFileSystemOverride installed(faults);
  auto manager = Open();
  ChangeAll(*manager, "new-");
  bool checked = false;
  faults.BeforeWrite = [&](int64_t) {
    if (checked || faults.GetUnflushedCount(FJournalName) != 0) return;
    const TBytes journal = ReadFileBytes(FJournalName);
    TOrvJournalHeader header;
    if (journal.size() < 512 || !TOrvJournalHeader::Load(journal.data(), header)) return;
    checked = true;
    // The first write after the journal's flush: the file is still as committed.
    EXPECT_EQ(ReadFileBytes(FFileName), before);
    EXPECT_EQ(header.DBFileSize, static_cast<int64_t>(before.size()));
    EXPECT_EQ(header.DBState, TOrvDBHeader::Load(before.data()).State);
    std::vector<int64_t> positions;
    for (size_t at = 512; at < 512 + static_cast<size_t>(header.RecordsSize);) {
      const TOrvJournalRecordHeader record = TOrvJournalRecordHeader::Load(journal.data() + at);
      at += TOrvJournalRecordHeader::StoredSize;
      positions.push_back(record.Position);
      EXPECT_TRUE(std::equal(journal.begin() + static_cast<std::ptrdiff_t>(at),
                             journal.begin() + static_cast<std::ptrdiff_t>(at) + record.Count,
                             before.begin() + record.Position))
          << record.Position;
      // Whole pages take the engine's folded CRC: it must give zlib's standard CRC-32.
      EXPECT_EQ(record.CRC, StandardCrc(journal.data() + at, static_cast<size_t>(record.Count)))
          << record.Position;
      at += static_cast<size_t>(record.Count);
    }
    EXPECT_EQ(header.RecordsCRC,
              StandardCrc(journal.data() + 512, static_cast<size_t>(header.RecordsSize)));
    std::vector<int64_t> expected{0};  // the chain, then the three pages
    for (const int32_t pageNo : FPages) expected.push_back(380 + int64_t{pageNo} * kPageSize);
    EXPECT_EQ(positions, expected);
    const std::string plain = "old-secret";
    EXPECT_EQ(std::search(journal.begin(), journal.end(), plain.begin(), plain.end()),
              journal.end());
  };
  manager->ApplyChanges(kSession);
  EXPECT_TRUE(checked);
}

// A journal left by a crash in the middle of writing pages, then damaged or moved in one
// precise way before the next open.
TEST_F(RollbackJournalTest, AHotJournalIsRolledBackAndAnyOtherIsSetAside) {
  CrashCommitAt(5);  // the mark and the first page are written
  ASSERT_EQ(StoredHeader().WriteChangesState, 1);
  const TBytes crashed = ReadFileBytes(FFileName);
  const TBytes journal = ReadFileBytes(FJournalName);
  ASSERT_GT(journal.size(), 512u);
  // The same commit completed: State advanced, every page new.
  const TBytes completed = [&] {
    WriteFileBytes(FJournalName, journal);
    Open()->CloseDatabase();  // rolls back
    auto manager = Open();
    ChangeAll(*manager, "new-");
    manager->ApplyChanges(kSession);
    manager->CloseDatabase();
    return ReadFileBytes(FFileName);
  }();

  struct TCase {
    const char* Name;
    const TBytes* Database;
    std::function<void(TBytes&)> Damage;  // of the journal
    bool ReadOnly;
    bool RepairNeeded;
    const char* FirstPage;  // what page 0 holds after the open
    const char* JournalLeft;
  };
  const TCase cases[] = {
      {"whole and hot", &crashed, [](TBytes&) {}, false, false, "old-0", "ended"},
      {"a record's byte flipped", &crashed, [](TBytes& j) { j[512 + 40] ^= 1; }, false, true,
       "new-0", "removed"},
      {"the header's byte flipped", &crashed, [](TBytes& j) { j[20] ^= 1; }, false, true, "new-0",
       "removed"},
      {"cut short", &crashed, [](TBytes& j) { j.erase(j.end() - 10, j.end()); }, false, true,
       "new-0", "removed"},
      {"the commit completed", &completed, [](TBytes&) {}, false, false, "new-0", "ended"},
      {"opened read-only", &crashed, [](TBytes&) {}, true, true, "new-0", "kept"},
  };
  for (const TCase& c : cases) {
    WriteFileBytes(FFileName, *c.Database);
    TBytes damaged = journal;
    c.Damage(damaged);
    WriteFileBytes(FJournalName, damaged);
    bool repairNeeded = false;
    auto manager = Open(false, &repairNeeded, c.ReadOnly);
    EXPECT_EQ(repairNeeded, c.RepairNeeded) << c.Name;
    EXPECT_EQ(Text(*manager, 0), c.FirstPage) << c.Name;
    const std::string left = !PosixFileSystem().FileExists(FJournalName) ? "removed"
                             : ReadFileBytes(FJournalName) == damaged     ? "kept"
                             : testing::JournalIsUnderWay(FFileName)      ? "changed"
                                                                          : "ended";
    EXPECT_EQ(left, c.JournalLeft) << c.Name;
  }
}

TEST_F(RollbackJournalTest, AJournalThatCannotBeWrittenStopsTheCommitBeforeTheFileIsTouched) {
  const TBytes committed = ReadFileBytes(FFileName);
  std::remove(FJournalName.c_str());
  std::filesystem::create_directory(FJournalName);  // no file can be made under that name
  auto manager = Open();
  ChangeAll(*manager, "new-");
  EXPECT_EQ(testing::NativeErrorOf([&] { manager->ApplyChanges(kSession); }), 20440);
  EXPECT_EQ(ReadFileBytes(FFileName), committed);
  std::filesystem::remove(FJournalName);
  manager->ApplyChanges(kSession);  // the session's changes are still there to commit
  EXPECT_EQ(Text(*Open(), 1), "new-1");
}

TEST_F(RollbackJournalTest, ARollbackThatCannotWriteRefusesTheOpenAndKeepsTheJournal) {
  CrashCommitAt(5);
  const TBytes journal = ReadFileBytes(FJournalName);
  {
    testing::TFaultFileSystem faults;
    testing::TFileSystemOverride installed(faults);
    faults.FailWritesFrom(2);  // the first write is the open's test of write access
    EXPECT_EQ(testing::NativeErrorOf([&] { Open(); }), 20441);
  }
  EXPECT_EQ(ReadFileBytes(FJournalName), journal);
  bool repairNeeded = true;
  auto manager = Open(false, &repairNeeded);
  EXPECT_FALSE(repairNeeded);
  EXPECT_EQ(Text(*manager, 0), "old-0");
}

// Allocations write the maps and the header outside any commit; a program holding the file
// exclusively journals them until its next commit, so a crash before it leaves the file as the
// last commit did.
TEST_F(RollbackJournalTest, PagesTakenButNeverCommittedLeaveNoTraceInAFileHeldExclusively) {
  const TBytes committed = ReadFileBytes(FFileName);
  {
    testing::TFaultFileSystem faults;
    testing::TFileSystemOverride installed(faults);
    faults.KeepOnCrash = [](testing::TFileOp, int64_t) { return true; };
    auto manager = Open(false, nullptr, false, true);
    for (int i = 0; i < 40; ++i) TOrvPageGuard::Add(*manager, kSession, ptTableRecord);
    ASSERT_NE(ReadFileBytes(FFileName), committed) << "the file grew and its maps changed";
    faults.SimulateCrash();
  }
  auto manager = Open();
  EXPECT_EQ(ReadFileBytes(FFileName), committed);
  EXPECT_EQ(Text(*manager, 1), "old-1");
}

// Sharing the file, a commit that fails is undone at once while the header lock is still held,
// and the last object id that another program took meanwhile is not handed out again.
TEST_F(RollbackJournalTest, AFailedSharedCommitIsUndoneAndKeepsTheObjectIdsTakenMeanwhile) {
  testing::TFaultFileSystem faults;
  testing::TFileSystemOverride installed(faults);
  auto writer = Open(true);
  auto other = Open(true);
  const int32_t firstId = other->GetNextObjectID();
  ChangeAll(*writer, "new-");
  int32_t takenId = 0;
  bool taking = false;
  const int64_t start = faults.GetWriteCount();
  // Writes: 1 and 2 the journal, 3 the mark, 4 a page, 5 the other program's id, 6 a page; the
  // third page's write fails, and so does its retry; then the file answers again.
  faults.BeforeWrite = [&](int64_t writeNo) {
    if (writeNo == start + 5 && !taking) {
      taking = true;
      takenId = other->GetNextObjectID();
    }
    if (writeNo >= start + 9) faults.FailFrom(testing::TFileOp::Write, 0);
  };
  faults.FailFrom(testing::TFileOp::Write, start + 7);
  EXPECT_EQ(testing::NativeErrorOf([&] { writer->ApplyChanges(kSession); }), 10469);
  ASSERT_EQ(takenId, firstId + 1);
  EXPECT_EQ(StoredHeader().WriteChangesState, 2);
  EXPECT_FALSE(testing::JournalIsUnderWay(FFileName));
  auto reader = Open(true);
  for (int i = 0; i < kPages; ++i) EXPECT_EQ(Text(*reader, i), "old-" + std::to_string(i));
  EXPECT_EQ(reader->GetNextObjectID(), takenId + 1);
}

}  // namespace
}  // namespace orv
