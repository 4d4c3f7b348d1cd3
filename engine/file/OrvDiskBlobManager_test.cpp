// BLOB values of a disk table on BLOB pages of a real database file: small values packed on shared
// pages, large ones on page lists, the cache handles of record buffers, and damaged pages.
#include "engine/file/OrvDiskBlobManager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvDiskRecordManager.h"
#include "engine/file/OrvFreeSpaceManager.h"
#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvStreams.h"
#include "engine/storage/OrvLocalBLOBStream.h"
#include "testing/FaultFileSystem.h"
#include "testing/HexBytes.h"
#include "testing/RaisedErrors.h"
#include "testing/ScratchFolder.h"
#include "testing/TestDatabase.h"

namespace orv {
namespace {

using testing::HexToBytes;
using testing::NativeErrorOf;
using TBytes = std::vector<uint8_t>;

constexpr int32_t kSession = 0;
constexpr int32_t kField = 1;  // NOTE, the BLOB field

// A table (ID INTEGER, NOTE BLOB) in a database of the given page size, and the verbs of its
// tests: store a value from a record buffer, read one back by its id, look at a page.
class DiskBlobManagerTest : public ::testing::Test {
protected:
  void Open(uint16_t pageSize) {
    FFieldManager.GetFieldDefs().AddCreated()->SetFieldDefDataType(aftInteger, 0);
    FFieldManager.GetFieldDefs().AddCreated()->SetFieldDefDataType(aftBlob, 0);
    FFieldManager.RecalcFieldOffsets();
    FPages->CreateAndOpenDatabase(FFolder.File("Cedolini.orv"), {}, pageSize, 8);
    const TOrvFieldDefs& defs = FFieldManager.GetFieldDefs();
    FRecords = std::make_unique<TOrvDiskRecordManager>(*FPages, FFieldManager, 7);
    FRecords->Init(defs.GetMemoryRecordBufferSize(), defs.GetDiskRecordBufferSize(), 2);
    FRecords->CreateRecordPageIndex();
    FBlobs = std::make_unique<TOrvDiskBlobManager>(*FPages, FFieldManager, *FRecords);
    FBlobs->CreateBlobPageIndex();
    FPages->ApplyChanges(-2);
  }
  void TearDown() override {
    if (FBlobs) {
      FBlobs->Close();
      FBlobs.reset();
    }
    if (FPages->GetIsOpened()) FPages->CancelChanges(kSession);
  }
  TBytes NewRecord() const {
    return TBytes(FFieldManager.GetFieldDefs().GetMemoryRecordBufferSize(), 0);
  }
  // Stores data as the field's compressed bytes; answers the id written into the record.
  TOrvPageItemID Store(const TBytes& data, int32_t numBlocks = 1) {
    TBytes record = NewRecord();
    const TOrvPartialTemporaryBLOBDescriptor descriptor{
        numBlocks, static_cast<int64_t>(data.size()) + 3, static_cast<int64_t>(data.size())};
    FBlobs->SetDirectBlobInfoFromRecordBuffer(record.data(), kField, descriptor, data.data());
    FBlobs->WriteBlob(kSession, record.data(), kField);
    EXPECT_EQ(FBlobs->GetBlobCacheCount(), 0);
    return TOrvPageItemID::Load(record.data() + Offset());
  }
  TBytes Load(const TOrvPageItemID& id) {
    TBytes record = NewRecord();
    id.Store(record.data() + Offset());
    TOrvPartialTemporaryBLOBDescriptor descriptor;
    uint8_t* data = nullptr;
    FBlobs->GetDirectBlobInfoFromRecordBuffer(kSession, record.data(), kField, descriptor, data);
    TBytes value(data, data + descriptor.CompressedSize);
    FBlobs->ClearBlobInRecordBuffer(record.data(), kField, true);
    return value;
  }
  void Remove(const TOrvPageItemID& id) {
    TBytes record = NewRecord();
    id.Store(record.data() + Offset());
    FBlobs->DeleteBlob(kSession, record.data(), kField);
  }
  int32_t Offset() const { return FFieldManager.GetFieldDefs().GetDef(kField)->GetMemoryOffset(); }
  TOrvPageGuard Page(int32_t pageNo) {
    return TOrvPageGuard::Get(*FPages, kSession, pageNo, ptTableBlob);
  }
  static TBytes Bytes(size_t size, uint32_t seed) {
    std::mt19937 random(seed);
    TBytes bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(random());
    return bytes;
  }
  int32_t UsedPages() {
    int32_t used = 0;
    for (int32_t pageNo = 0; pageNo < FPages->GetPageCount(); ++pageNo)
      used += FPages->GetFreeSpaceManager().GetPageUsageFromPFS(pageNo);
    return used;
  }

  testing::TScratchFolder FFolder;
  std::unique_ptr<TOrvDiskPageManager> FPages = std::make_unique<TOrvDiskPageManager>();
  TOrvBaseFieldManager FFieldManager{nullptr};
  std::unique_ptr<TOrvDiskRecordManager> FRecords;
  std::unique_ptr<TOrvDiskBlobManager> FBlobs;
};

TEST_F(DiskBlobManagerTest, ValuesUpToPageDataSizeLess25AreSmallAndLargerOnesLarge) {
  Open(4096);
  const TBytes small = Bytes(4056 - 25, 1);
  const TBytes large = Bytes(4056 - 24, 2);
  const TOrvPageItemID smallID = Store(small);
  const TOrvPageItemID largeID = Store(large);
  EXPECT_EQ(smallID.PageItemNo, 0);
  EXPECT_EQ(largeID.PageItemNo, 0xFFFF);
  EXPECT_EQ(Load(smallID), small);
  EXPECT_EQ(Load(largeID), large);
  EXPECT_EQ(FBlobs->GetBlobPageIndex().GetBlobPageAllocatedSpace(kSession, smallID.PageNo),
            4056 - 25 + 22);
}

TEST_F(DiskBlobManagerTest, SmallValuesSharePagesWithItemIdsAndPackedEntries) {
  Open(4096);
  const TOrvPageItemID first = Store({'A', 'B'}, 1);
  const TOrvPageItemID second = Store({'X', 'Y', 'Z'}, 2);
  EXPECT_EQ(first, (TOrvPageItemID{first.PageNo, 0}));
  EXPECT_EQ(second, (TOrvPageItemID{first.PageNo, 1}));
  {
    TOrvPageGuard page = Page(first.PageNo);
    const TBytes data(page->GetPageData(), page->GetPageData() + 2 + 24 + 25 + 2);
    EXPECT_EQ(data, HexToBytes("0200"                                      // BlobCount 2
                               "0000 01000000 0200000000000000 0500000000000000 4142"
                               "0100 02000000 0300000000000000 0600000000000000 58595A"
                               "0000"));
  }
  Remove(first);
  {
    TOrvPageGuard page = Page(first.PageNo);
    // The second entry moved down to offset 2.
    EXPECT_EQ(TBytes(page->GetPageData(), page->GetPageData() + 2 + 25),
              HexToBytes("0100 0100 02000000 0300000000000000 0600000000000000 58595A"));
  }
  // The search for a free id starts at BlobCount 1, which the remaining entry holds.
  const TOrvPageItemID third = Store({'Q'});
  EXPECT_EQ(third, (TOrvPageItemID{first.PageNo, 2}));
  EXPECT_EQ(Load(second), (TBytes{'X', 'Y', 'Z'}));
  Remove(second);
  Remove(third);
  EXPECT_EQ(FBlobs->GetBlobPageIndex().GetBlobPageAllocatedSpace(kSession, first.PageNo), -1);
  FPages->ApplyChanges(kSession);
  EXPECT_FALSE(FPages->GetFreeSpaceManager().GetPageUsageFromPFS(first.PageNo));
}

TEST_F(DiskBlobManagerTest, ItemId255IsNeverGivenAndIsTakenForLargeOnlyWhenItsListSaysSo) {
  Open(8192);
  std::vector<TOrvPageItemID> ids;
  for (int i = 0; i < 256; ++i) ids.push_back(Store({static_cast<uint8_t>(i)}));
  EXPECT_EQ(ids[254].PageItemNo, 254);
  EXPECT_EQ(ids[255].PageItemNo, 256);
  for (const TOrvPageItemID& id : ids) ASSERT_EQ(id.PageNo, ids[0].PageNo);

  // An entry of item 255 written by an older program is read as a small value.
  {
    TOrvPageGuard page = Page(ids[0].PageNo);
    StoreValue<uint16_t>(page->GetPageData() + 2, 255);  // the first entry's item id
    page->SetIsDirty(true);
  }
  EXPECT_EQ(Load({ids[0].PageNo, 255}), (TBytes{0}));
  // A large value named with item 255 is found whole.
  const TBytes large = Bytes(20000, 3);
  const TOrvPageItemID largeID = Store(large);
  EXPECT_EQ(Load({largeID.PageNo, 255}), large);
}

TEST_F(DiskBlobManagerTest, AStaleCacheHandleCopiedIntoAnotherBufferIsIgnored) {
  Open(4096);
  const TOrvPageItemID id = Store({'v', 'a', 'l'});
  TBytes record = NewRecord();
  id.Store(record.data() + Offset());
  FBlobs->ReadBlob(kSession, record.data(), kField);
  const uint32_t handle = LoadValue<uint32_t>(record.data() + Offset() + 6);
  ASSERT_NE(FBlobs->GetBlobCache(record.data(), kField), nullptr);
  const TBytes copy = record;
  FBlobs->ClearBlobInRecordBuffer(record.data(), kField, false);
  EXPECT_EQ(FBlobs->GetBlobCacheCount(), 0);
  TBytes stale = copy;
  EXPECT_EQ(FBlobs->GetBlobCache(stale.data(), kField), nullptr);
  EXPECT_EQ(Load(id), (TBytes{'v', 'a', 'l'}));  // a new cache, a new handle
  FBlobs->ReadBlob(kSession, stale.data(), kField);
  EXPECT_NE(LoadValue<uint32_t>(stale.data() + Offset() + 6), handle);
  EXPECT_EQ(FBlobs->GetBlobCache(stale.data(), kField)->DataSize, 3);
  EXPECT_EQ(NativeErrorOf([&] { FBlobs->Close(); }), 20150);
  FBlobs->ClearBlobInRecordBuffer(stale.data(), kField, false);
}

TEST_F(DiskBlobManagerTest, AnEmptyValueDeletesTheStoredOneAndANullFieldCopiesNothing) {
  Open(4096);
  TBytes record = NewRecord();
  const TOrvPageItemID id = Store({'o', 'l', 'd'});
  id.Store(record.data() + Offset());
  FBlobs->SetDirectBlobInfoFromRecordBuffer(record.data(), kField, {}, nullptr);
  EXPECT_TRUE(GetNullFlag(kField, record.data()));
  FBlobs->WriteBlob(kSession, record.data(), kField);
  EXPECT_EQ(TOrvPageItemID::Load(record.data() + Offset()), (TOrvPageItemID{-1, 0xFFFF}));
  EXPECT_EQ(FBlobs->GetBlobPageIndex().GetBlobPageAllocatedSpace(kSession, id.PageNo), -1);
  TOrvBLOBDescriptor descriptor;
  descriptor.NumBlocks = 9;
  descriptor.UncompressedSize = 9;
  TOrvMemoryStream out;
  FBlobs->CopyBlobFromRecordBufferToStream(kSession, record.data(), kField, descriptor, out);
  EXPECT_EQ(descriptor.NumBlocks, 0);
  EXPECT_EQ(descriptor.UncompressedSize, 0);
  EXPECT_EQ(out.GetSize(), 0);
}

// A megabyte that does not compress, so that its page list takes several pages of 1024 bytes.
TEST_F(DiskBlobManagerTest, AMegabyteRoundTripsWithEachCompressionAndGivesItsPagesBack) {
  Open(1024);
  const TBytes value = Bytes(1 << 20, 4);
  const int32_t usedBefore = UsedPages();
  for (const TOrvCompressionAlgorithm algorithm : {acaNone, acaZLIB, acaBZIP, acaPPM}) {
    SCOPED_TRACE(static_cast<int>(algorithm));
    auto carrier = std::make_unique<TOrvTemporaryStream>(true);
    TOrvBLOBDescriptor created;
    created.CompressionAlgorithm = algorithm;
    created.CompressionMode = 1;
    auto blob = std::make_unique<TOrvCompressedBLOBStream>(*carrier, created, true, false);
    TOrvLocalBLOBStream stream(std::move(carrier), std::move(blob), nullptr, bomWrite, kField);
    stream.WriteBuffer(value.data(), static_cast<int32_t>(value.size()));
    stream.SetModified(true);  // as the data set's BLOB stream does when written
    const TOrvBLOBDescriptor written = stream.GetTemporaryStream().GetBLOBDescriptor();

    TBytes record = NewRecord();
    FBlobs->CopyBlobFromStreamToRecordBuffer(record.data(), kField, stream);
    ASSERT_FALSE(GetNullFlag(kField, record.data()));
    FBlobs->WriteBlob(kSession, record.data(), kField);
    const TOrvPageItemID id = TOrvPageItemID::Load(record.data() + Offset());
    ASSERT_EQ(id.PageItemNo, 0xFFFF);
    FPages->ApplyChanges(kSession);
    {
      // The list starts on the last data page and goes on over at least one more page.
      TOrvPageGuard first = Page(id.PageNo);
      const auto listPageNo = LoadValue<int32_t>(first->GetPageData() + 22);
      EXPECT_NE(Page(listPageNo)->GetPageHeader().NextPageNo, -1);
    }

    TOrvMemoryStream stored;
    TOrvBLOBDescriptor read;
    FBlobs->CopyBlobFromRecordBufferToStream(kSession, record.data(), kField, read, stored);
    EXPECT_EQ(read.NumBlocks, written.NumBlocks);
    EXPECT_EQ(read.UncompressedSize, static_cast<int64_t>(value.size()));
    FBlobs->ClearBlobInRecordBuffer(record.data(), kField, true);
    TOrvCompressedBLOBStream back(stored, written, false, false);
    TBytes again(value.size());
    back.ReadBuffer(again.data(), static_cast<int32_t>(again.size()));
    EXPECT_EQ(again, value);

    FBlobs->DeleteBlob(kSession, record.data(), kField);
    FPages->ApplyChanges(kSession);
    EXPECT_EQ(UsedPages(), usedBefore);
  }
}

TEST_F(DiskBlobManagerTest, DamagedPagesRaiseEngineErrors) {
  Open(1024);
  const TOrvPageItemID large = Store(Bytes(5000, 5));
  const TOrvPageItemID small = Store({'s'});
  FPages->ApplyChanges(kSession);
  const auto patch = [&](int32_t pageNo, int32_t offset, auto value) {
    TOrvPageGuard page = Page(pageNo);
    StoreValue(page->GetPageData() + offset, value);
    page->SetIsDirty(true);
  };
  // A size larger than the list holds.
  patch(large.PageNo, 6, int64_t{50000});
  EXPECT_EQ(NativeErrorOf([&] { Load(large); }), 20424);
  EXPECT_EQ(NativeErrorOf([&] { Remove(large); }), 20424);
  patch(large.PageNo, 6, int64_t{5000});
  EXPECT_EQ(Load(large).size(), 5000u);
  // A list page chained to itself before the list is read whole.
  const TOrvBlobPageListDescriptor descriptor =
      TOrvBlobPageListDescriptor::Load(Page(large.PageNo)->GetPageData() + 22);
  {
    TOrvPageGuard list = Page(descriptor.ListPageNo);
    TOrvDiskPageHeader header = list->GetPageHeader();
    header.NextPageNo = descriptor.ListPageNo;
    list->SetPageHeader(header);
    StoreValue<uint16_t>(Page(large.PageNo)->GetPageData() + 26, 982);  // no number fits there
    list->SetIsDirty(true);
  }
  Page(large.PageNo)->SetIsDirty(true);
  EXPECT_EQ(NativeErrorOf([&] { Load(large); }), 20425);
  // A listed page outside the file.
  patch(large.PageNo, 26, static_cast<uint16_t>(descriptor.ListOffset));
  patch(descriptor.ListPageNo, descriptor.ListOffset + 4, int32_t{999999});
  EXPECT_EQ(NativeErrorOf([&] { Load(large); }), 20425);
  // A small entry whose size runs past its page.
  patch(small.PageNo, 2 + 6, int64_t{2000});
  EXPECT_EQ(NativeErrorOf([&] { Load(small); }), 20423);
  EXPECT_EQ(FBlobs->GetBlobCacheCount(), 0);
}

// The page list ends its chain where the value's pages are all listed; a list that goes on into
// another value's pages is damage.
TEST_F(DiskBlobManagerTest, APageListOutOfItsPlaceIsDamage) {
  Open(1024);
  const TOrvPageItemID large = Store(Bytes(5000, 5));
  const TOrvPageItemID other = Store(Bytes(3000, 6));
  FPages->ApplyChanges(kSession);
  const TOrvBlobPageListDescriptor descriptor =
      TOrvBlobPageListDescriptor::Load(Page(large.PageNo)->GetPageData() + 22);
  const auto chainListTo = [&](int32_t next) {
    TOrvPageGuard list = Page(descriptor.ListPageNo);
    TOrvDiskPageHeader header = list->GetPageHeader();
    header.NextPageNo = next;
    list->SetPageHeader(header);
    list->SetIsDirty(true);
  };
  chainListTo(other.PageNo);
  EXPECT_EQ(NativeErrorOf([&] { Load(large); }), 20425);
  chainListTo(-1);
  ASSERT_EQ(Load(large), Bytes(5000, 5));
  EXPECT_EQ(FBlobs->GetBlobCacheCount(), 0);
}

// A record naming a small value that its page does not hold is damage, never an empty value.
TEST_F(DiskBlobManagerTest, ASmallValueMissingFromItsPageIsDamage) {
  Open(1024);
  const TOrvPageItemID small = Store({'s', 'm'});
  FPages->ApplyChanges(kSession);
  {
    TOrvPageGuard page = Page(small.PageNo);
    StoreValue<uint16_t>(page->GetPageData() + 2, static_cast<uint16_t>(small.PageItemNo + 1));
    page->SetIsDirty(true);
  }
  EXPECT_EQ(NativeErrorOf([&] { Load(small); }), 20171);
  EXPECT_EQ(FBlobs->GetBlobCacheCount(), 0);
}

TEST_F(DiskBlobManagerTest, EmptyDeletesTheValuesOfEveryRecord) {
  Open(1024);
  for (int i = 0; i < 5; ++i) {
    TBytes record = NewRecord();
    const TBytes value = Bytes(i % 2 ? 3000 : 40, i);
    FBlobs->SetDirectBlobInfoFromRecordBuffer(record.data(), kField,
                                              {1, 7, static_cast<int64_t>(value.size())},
                                              value.data());
    FBlobs->WriteBlobs(kSession, record.data());
    TOrvPageItemID id;
    ASSERT_TRUE(FRecords->AddRecord(kSession, record.data(), id));
  }
  FPages->ApplyChanges(kSession);
  const int32_t used = UsedPages();
  FBlobs->Empty(kSession);
  FRecords->Empty(kSession);
  FPages->ApplyChanges(kSession);
  // Left: the record page index's root and the BLOB page index's root.
  EXPECT_LT(UsedPages(), used - 7);
  int32_t pageNo = 0;
  EXPECT_FALSE(FBlobs->GetBlobPageIndex().FindPageForNewBlob(kSession, 10, pageNo));
}

// The file fails its reads partway through the reading of a value no longer cached: the read
// raises an engine error and leaves no cache behind; the value reads whole once the file works.
TEST_F(DiskBlobManagerTest, AFailingReadLeavesNoCache) {
  Open(1024);
  const TBytes value = Bytes(6000, 6);
  const TOrvPageItemID id = Store(value);
  FPages->ApplyChanges(kSession);
  TOrvMemoryStream metadata;
  FBlobs->SaveMetadata(metadata);
  FBlobs.reset();
  FRecords.reset();
  FPages->CloseDatabase();

  testing::TFaultFileSystem faults;
  testing::TFileSystemOverride installed(faults);
  FPages = testing::OpenDatabaseFile(FFolder.File("Cedolini.orv"), /*multiUser=*/false,
                                     /*exclusive=*/true);
  const TOrvFieldDefs& defs = FFieldManager.GetFieldDefs();
  FRecords = std::make_unique<TOrvDiskRecordManager>(*FPages, FFieldManager, 7);
  FRecords->Init(defs.GetMemoryRecordBufferSize(), defs.GetDiskRecordBufferSize(), 2);
  FBlobs = std::make_unique<TOrvDiskBlobManager>(*FPages, FFieldManager, *FRecords);
  metadata.SetPosition(0);
  FBlobs->LoadMetadata(metadata);

  faults.FailReadsFrom(faults.GetReadCount() + 3);  // the first page reads, a later one fails
  EXPECT_EQ(NativeErrorOf([&] { Load(id); }), 20299);  // a page the cache cannot read
  EXPECT_EQ(FBlobs->GetBlobCacheCount(), 0);
  faults.FailReadsFrom(0);
  EXPECT_EQ(Load(id), value);
  FBlobs->Close();
  FBlobs.reset();
  FPages->CloseDatabase();  // while the fault file system still stands
}

}  // namespace
}  // namespace orv
