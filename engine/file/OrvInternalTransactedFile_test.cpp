/*
 * Drives the transacted internal file through a real test database, comparing what it reads with
 * what it wrote and with the raw page bytes. The fixture creates and commits one empty file, and
 * each test grows, shrinks, damages or deletes that chain. Changes stay pending in a session until
 * ApplyChanges, so a test commits before it looks at the stored bytes or opens another page
 * manager. Damage is written straight to the file, past the cache, and then read through a newly
 * opened manager that holds no earlier copy of the page.
 */
#include "engine/file/OrvInternalTransactedFile.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/file/OrvDiskFileLayout.h"
#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvFreeSpaceManager.h"
#include "engine/file/OrvInternalFileHeader.h"
#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvPPM.h"
#include "testing/HexBytes.h"
#include "testing/RaisedErrors.h"
#include "testing/TestDatabase.h"

namespace orv {
namespace {

using testing::HexToBytes;
using testing::NativeErrorOf;
using testing::Raised;
using testing::TTestDatabase;

constexpr int32_t kSession = 0;
// The bytes of a 4096-byte page left after its 40-byte page header, 4056. The file header takes 10
// more on the first page, so one page holds 4046 bytes of content.
constexpr int32_t kDataSize = 4096 - 40;

// The i / 251 term keeps the pattern from repeating page by page: a byte 4056 places further on
// differs by 248 or 249 modulo 256, so swapped or repeated neighbouring pages show up in a
// comparison.
std::vector<uint8_t> Content(int32_t size) {
  std::vector<uint8_t> bytes(size);
  for (int32_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>((i * 7 + i / 251) % 256);
  return bytes;
}

// A database file with one metadata-type internal file, and the verbs of its tests.
class InternalTransactedFileTest : public ::testing::Test {
protected:
  // Commits the empty file at once, so its first page is in the file before a test opens a second
  // manager. The start page number is kept because each later file object opens the chain by it.
  InternalTransactedFileTest() : FManager(FDatabase.Open(false)) {
    TOrvInternalDBTransactedAccessFile file(*FManager, ptTableMetaData);
    file.CreateFile(kSession);
    FStartPageNo = file.GetStartPageNo();
    FManager->ApplyChanges(kSession);
  }
  TOrvInternalDBTransactedAccessFile File(TOrvDiskPageManager& manager) const {
    TOrvInternalDBTransactedAccessFile file(manager, ptTableMetaData);
    file.OpenFile(FStartPageNo);
    return file;
  }
  // The temporary file object is gone before the commit. That is fine because the pending change
  // belongs to the session in the page manager, not to the object.
  void WriteAndCommit(const std::vector<uint8_t>& content, TOrvCompressionAlgorithm algorithm) {
    File(*FManager).WriteFile(kSession, content.data(), static_cast<int32_t>(content.size()),
                              algorithm, 6);
    FManager->ApplyChanges(kSession);
  }
  // The chain's page numbers as stored in the file.
  std::vector<int32_t> StoredChain() const {
    std::vector<int32_t> chain;
    // The limit of 100 pages ends the walk even if the links form a loop. The longest chain
    // expected here is 25 pages, for 100000 bytes uncompressed.
    for (int32_t pageNo = FStartPageNo; pageNo != -1 && chain.size() < 100;) {
      chain.push_back(pageNo);
      pageNo = TOrvDiskPageHeader::Load(FDatabase.PageBytes(*FManager, pageNo).data()).NextPageNo;
    }
    return chain;
  }
  // Changes stored bytes of a page behind the cache's back.
  void PatchPage(int32_t pageNo, int32_t offset, const std::vector<uint8_t>& bytes) {
    // The offset counts from the start of the page, page header included: 8 is the page type, 10
    // NextPageNo, 41 Size, 45 DecompressedSize and 49 the compression algorithm.
    FManager->WritePageRegion(bytes.data(), pageNo, static_cast<uint16_t>(offset),
                              static_cast<uint16_t>(bytes.size()));
  }

  // Must stay declared before FManager, whose initializer calls Open on it. It is then also
  // destroyed after the manager.
  TTestDatabase FDatabase;
  std::unique_ptr<TOrvDiskPageManager> FManager;
  int32_t FStartPageNo = -1;
};

TEST_F(InternalTransactedFileTest, ContentRoundTripsThroughTheFileAtEverySizeAndCompression) {
  // The sizes sit on the edges of the layout: empty, 4046 bytes that just fill one page, 4047 that
  // spill into a second, 12185 on four pages and 100000 on 25.
  const int32_t sizes[] = {0, kDataSize - 10, kDataSize - 9, 3 * kDataSize + 17, 100000};
  for (TOrvCompressionAlgorithm algorithm : {acaNone, acaZLIB, acaBZIP, acaPPM}) {
    for (int32_t size : sizes) {
      SCOPED_TRACE(::testing::Message() << "algorithm " << int(algorithm) << " size " << size);
      if (size == 0 && algorithm != acaNone) {
        EXPECT_EQ(NativeErrorOf([&] { WriteAndCommit({}, algorithm); }), 20187);
        // The failed write must not leave anything pending in the session, or the next size's
        // commit would carry it along.
        FManager->CancelChanges(kSession);
        continue;
      }
      const std::vector<uint8_t> content = Content(size);
      WriteAndCommit(content, algorithm);
      // A page manager of its own reads what the file holds.
      auto reader = FDatabase.Open(false);
      auto file = File(*reader);
      ASSERT_EQ(file.GetSize(kSession), size);
      std::vector<uint8_t> read(size);
      file.ReadFile(kSession, read.data(), size, true);
      EXPECT_EQ(read, content);
      EXPECT_EQ(file.ReadContent(kSession, true), content);
      // Only an uncompressed file's page count follows from its content size; a compressed one
      // depends on how well the data packs.
      if (algorithm == acaNone) {
        EXPECT_EQ(StoredChain().size(), size_t(InternalFilePageCount(size, kDataSize)));
      }
    }
  }
}

TEST_F(InternalTransactedFileTest, ContentOfExactlyOnePageFitsOnePageAndOneByteMoreNeedsTwo) {
  WriteAndCommit(Content(kDataSize - 10), acaNone);
  EXPECT_EQ(StoredChain().size(), 1u);
  WriteAndCommit(Content(kDataSize - 9), acaNone);
  EXPECT_EQ(StoredChain().size(), 2u);
}

TEST_F(InternalTransactedFileTest, ShrinkingEndsTheChainAndFreesTheCutPages) {
  // Three full pages of content plus the 10-byte header come to 12178 bytes, 10 more than three
  // pages hold, hence the fourth page.
  WriteAndCommit(Content(3 * kDataSize), acaNone);
  const std::vector<int32_t> before = StoredChain();
  ASSERT_EQ(before.size(), 4u);
  WriteAndCommit(Content(100), acaNone);
  EXPECT_EQ(StoredChain(), std::vector<int32_t>{FStartPageNo});
  // Starts at 1 because the first page stays in use: the file keeps its start page however far it
  // shrinks.
  for (size_t i = 1; i < before.size(); ++i)
    EXPECT_FALSE(FManager->GetFreeSpaceManager().GetPageUsageFromPFS(before[i])) << before[i];
}

TEST_F(InternalTransactedFileTest, HeaderIsStoredAsTenBytesBeforeTheContent) {
  WriteAndCommit({'a', 'b', 'c'}, acaNone);
  const std::vector<uint8_t> page = FDatabase.PageBytes(*FManager, FStartPageNo);
  // Page bytes 40 to 52: header size 10, Size 3 and DecompressedSize 3 as little-endian 32-bit
  // values, algorithm 0, then the three content bytes.
  EXPECT_EQ(std::vector<uint8_t>(page.begin() + 40, page.begin() + 53),
            HexToBytes("0A 03000000 03000000 00 616263"));
  WriteAndCommit(std::vector<uint8_t>(1000, 'x'), acaZLIB);
  const std::vector<uint8_t> zipped = FDatabase.PageBytes(*FManager, FStartPageNo);
  const auto header = TOrvInternalFileHeader::Load(zipped.data() + 40);
  EXPECT_EQ(header.HeaderSize, 10);
  EXPECT_EQ(header.DecompressedSize, 1000);
  EXPECT_EQ(header.CompressionAlgorithm, acaZLIB);
  EXPECT_LT(header.Size, 1000);
}

TEST_F(InternalTransactedFileTest, ReadingMoreThanTheContentNamesBothSizes) {
  WriteAndCommit(Content(99), acaNone);
  std::vector<uint8_t> buffer(100);
  const EOrvException e =
      Raised([&] { File(*FManager).ReadFile(kSession, buffer.data(), 100, true); });
  EXPECT_EQ(e.NativeError, 30387);
  EXPECT_EQ(e.Message,
            "Cannot read internal file. FileSize=99. ReadSize=100 - Native error: 30387");
}

TEST_F(InternalTransactedFileTest, SizeBeyondTheChainIsRefusedBeforeAnyBufferIsTaken) {
  // 5010 bytes with the header take two pages, which can hold 2 * 4056 - 10 = 8102 content bytes.
  // That is the ReadSize in the message below.
  WriteAndCommit(Content(5000), acaNone);
  // Size and DecompressedSize of 2^31 - 1 in a two-page chain.
  PatchPage(FStartPageNo, 41, HexToBytes("FFFFFF7F FFFFFF7F"));
  auto reader = FDatabase.Open(false);
  auto file = File(*reader);
  const EOrvException e = Raised([&] { file.ReadContent(kSession, true); });
  EXPECT_EQ(e.NativeError, 30388);
  EXPECT_EQ(e.Message,
            "Cannot read 2147483647 bytes from internal file. FileSize=2147483647. "
            "ReadSize=8102, Count=2147483647 - Native error: 30388");
  // Compressed, the stored size is checked against the chain before the stored bytes are read.
  PatchPage(FStartPageNo, 49, {acaZLIB});
  // Another manager is needed because the first one read the page before its algorithm byte was
  // changed. Asking for one byte stays below the claimed content size, so the refusal comes from
  // the chain check and not from 30387.
  auto second = FDatabase.Open(false);
  std::vector<uint8_t> one(1);
  EXPECT_EQ(NativeErrorOf([&] { File(*second).ReadFile(kSession, one.data(), 1, true); }), 30388);
}

// A PPM file's DecompressedSize is bounded by what its stored bytes can decode to; above that the
// file is damaged and refused by name before the decoder is asked for a buffer of that size.
TEST_F(InternalTransactedFileTest, PPMSizeBeyondWhatTheStoredBytesDecodeToIsRefused) {
  WriteAndCommit(Content(5000), acaPPM);
  const TOrvInternalFileHeader header =
      TOrvInternalFileHeader::Load(FDatabase.PageBytes(*FManager, FStartPageNo).data() + 40);
  ASSERT_EQ(header.CompressionAlgorithm, acaPPM);
  const int64_t bound = PPMMaxDecompressedSize(header.Size);
  // Tests the first size past the limit and the largest the field can hold. Both are int64_t so
  // that the list has a single element type and the sum is computed in 64 bits.
  for (const int64_t size : {bound + 1, int64_t{INT32_MAX}}) {
    SCOPED_TRACE(size);
    std::vector<uint8_t> field(4);
    StoreValue(field.data(), static_cast<int32_t>(size));
    PatchPage(FStartPageNo, 45, field);
    auto reader = FDatabase.Open(false);
    const EOrvException e = Raised([&] { File(*reader).ReadContent(kSession, true); });
    EXPECT_EQ(e.NativeError, 20189);
    EXPECT_NE(e.Message.find("DecompressedSize=" + std::to_string(size) + " is beyond what " +
                             std::to_string(header.Size) + " stored bytes decode to"),
              std::string::npos)
        << e.Message;
  }
}

// A short chain is searched for a page met twice as it stands, a long one through a set: loops
// back within the first pages, and from far along to a page before and after where the set
// takes over.
TEST_F(InternalTransactedFileTest, ChainThatComesRoundAgainIsReportedNotFollowed) {
  struct TCase {
    int32_t Pages;   // of content
    size_t From;     // the page whose link is bent
    size_t To;       // the page it now leads back to
    const char* Size;  // the size the header then claims, beyond the chain
  } cases[] = {
      {3, 2, 1, "00000100 00000100"},    // 65536 bytes
      {22, 21, 3, "00000200 00000200"},  // 131072 bytes
      {22, 21, 18, "00000200 00000200"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.Pages << " pages, " << c.From << " to " << c.To);
    WriteAndCommit(Content(c.Pages * kDataSize), acaNone);
    // Taken before the link is bent, so that the end of the loop can put back an intact chain for
    // the next case.
    const std::vector<uint8_t> clean = FDatabase.Bytes();
    const std::vector<int32_t> chain = StoredChain();
    // Guards both lookups below, since To is smaller than From in each case.
    ASSERT_GT(chain.size(), c.From);
    std::vector<uint8_t> link(4);
    std::memcpy(link.data(), &chain[c.To], 4);
    PatchPage(chain[c.From], 10, link);
    // The claimed size must need more pages than the chain has, so that the read has to follow the
    // bent link: 65536 bytes plus the header need 17 pages against 4, and 131072 need 33 against
    // 23.
    PatchPage(FStartPageNo, 41, HexToBytes(c.Size));
    auto reader = FDatabase.Open(false);
    auto file = File(*reader);
    EXPECT_EQ(NativeErrorOf([&] { file.ReadContent(kSession, true); }), 20300);
    EXPECT_EQ(NativeErrorOf([&] {
                // 200000 bytes need 50 pages, more than the patched header claims, so the write
                // also has to walk the existing chain into the loop before it could add pages.
                std::vector<uint8_t> more = Content(200000);
                file.WriteFile(kSession, more.data(), 200000, acaNone, 0);
              }),
              20300);
    reader->CancelChanges(kSession);
    EXPECT_EQ(NativeErrorOf([&] { file.DeleteFile(kSession, -1); }), 20300);
    reader->CancelChanges(kSession);
    // Closes this manager before the file is overwritten. The file object still points to it and
    // must not be used after this line.
    reader.reset();
    testing::WriteFileBytes(FDatabase.FileName(), clean);
    // Replaces the manager along with the file, so that no page cached before the restore is used
    // by the next case.
    FManager = FDatabase.Open(false);
  }
}

// Seeded damage to the links, page types and file header of a chain: every read ends in the
// content or an engine error, never a crash, a sanitizer finding or a huge buffer. The suite runs
// a slice; ORV_FULL_CAMPAIGNS=1 runs the long campaign.
TEST_F(InternalTransactedFileTest, DamagedChainsEndInTheContentOrAnEngineError) {
  const int seeds = std::getenv("ORV_FULL_CAMPAIGNS") ? 2000 : 60;
  for (TOrvCompressionAlgorithm algorithm : {acaNone, acaZLIB, acaBZIP, acaPPM}) {
    WriteAndCommit(Content(algorithm == acaNone ? 3 * kDataSize : 60000), algorithm);
    const std::vector<int32_t> chain = StoredChain();
    const std::vector<uint8_t> clean = FDatabase.Bytes();
    for (int seed = 1; seed <= seeds; ++seed) {
      SCOPED_TRACE(::testing::Message() << "algorithm " << int(algorithm) << " seed " << seed);
      // Each seed starts from the undamaged file, so damage never adds up and a failing seed can
      // be repeated alone.
      testing::WriteFileBytes(FDatabase.FileName(), clean);
      std::mt19937 random(seed);
      auto writer = FDatabase.Open(false);
      // The limit is drawn again on each pass. The first pass runs whatever is drawn, the second
      // needs a draw of 1 or 2, the third a 2, and a fourth cannot happen, giving one to three
      // damaged bytes. Adding or removing a draw changes what every seed does.
      for (int damage = 0; damage < 1 + int(random() % 3); ++damage) {
        const int32_t pageNo = chain[random() % chain.size()];
        // NextPageNo, PageType, or a byte of the file header.
        const int32_t offsets[] = {10, 11, 12, 13, 8, 40, 41, 42, 44, 45, 46, 48, 49};
        // Offsets 40 and up are the file header only on the first page; on later pages the same
        // offsets fall in the stored content.
        const int32_t offset = offsets[random() % std::size(offsets)];
        // One value in four is forced to 0xFF. In the top byte of a 32-bit field (offsets 13, 44
        // and 48) it makes the number negative.
        const uint8_t value = static_cast<uint8_t>(random() % 4 == 0 ? 0xFF : random());
        writer->WritePageRegion(&value, pageNo, static_cast<uint16_t>(offset), 1);
      }
      auto reader = FDatabase.Open(false);
      try {
        const std::vector<uint8_t> read = File(*reader).ReadContent(kSession, true);
        // Damage may change the content without an error, so only its size is checked: at most 1
        // MiB, where the undamaged content is 60000 bytes or less. An exception of an unrelated
        // type is not caught here and fails the test.
        EXPECT_LE(read.size(), size_t(1) << 20);
      } catch (const EOrvException&) {
      }
    }
    testing::WriteFileBytes(FDatabase.FileName(), clean);
    FManager = FDatabase.Open(false);
  }
}

TEST_F(InternalTransactedFileTest, DeletingRemovesEveryPageOfTheChain) {
  WriteAndCommit(Content(2 * kDataSize), acaNone);
  const std::vector<int32_t> chain = StoredChain();
  auto file = File(*FManager);
  // -1 deletes the chain the object already has open. The page numbers were collected beforehand
  // because the object forgets its start page, and the pages count as free only after the commit.
  file.DeleteFile(kSession, -1);
  FManager->ApplyChanges(kSession);
  EXPECT_EQ(file.GetStartPageNo(), -1);
  for (int32_t pageNo : chain)
    EXPECT_FALSE(FManager->GetFreeSpaceManager().GetPageUsageFromPFS(pageNo));
}

TEST_F(InternalTransactedFileTest, InitFileHeaderEmptiesAFirstPageThatFailsItsChecks) {
  WriteAndCommit(Content(50), acaNone);
  PatchPage(FStartPageNo, 8, {ptTableRecord, 0});  // a wrong page type
  auto reader = FDatabase.Open(false);
  auto file = File(*reader);
  EXPECT_EQ(NativeErrorOf([&] { file.GetSize(kSession); }), 20153);
  // Resets the page in the cache without marking it dirty, so the repair reaches the file only
  // through the WriteFile and commit that follow. The check after it makes sure that CRC errors
  // are no longer ignored once the call is over.
  file.InitFileHeader(kSession);
  EXPECT_FALSE(reader->GetIgnoreCRCErrors());
  file.WriteFile(kSession, "xy", 2, acaNone, 0);
  reader->ApplyChanges(kSession);
  EXPECT_EQ(File(*FDatabase.Open(false)).GetSize(kSession), 2);
}

TEST_F(InternalTransactedFileTest, ClosedFileRefusesEveryOperationByName) {
  TOrvInternalDBTransactedAccessFile file(*FManager, ptTableMetaData);
  char byte = 0;
  // Each name is the one the error message carries, which is not always the method's: SetFileSize
  // reports itself as SetSize.
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"SetSize", [&] { file.SetFileSize(kSession, 1, 1, acaNone); }},
      {"GetSize", [&] { file.GetSize(kSession); }},
      {"ReadFile", [&] { file.ReadFile(kSession, &byte, 1, true); }},
      {"WriteFile", [&] { file.WriteFile(kSession, &byte, 1, acaNone, 0); }},
      {"LockFile", [&] { file.LockFile(); }},
      {"UnlockFile", [&] { file.UnlockFile(); }},
  };
  for (const auto& [name, call] : calls) {
    const EOrvException e = Raised(call);
    EXPECT_EQ(e.NativeError, 30389);
    EXPECT_EQ(e.Message, std::string("Cannot perform this operation (") + name +
                             ") on closed internal file - Native error: 30389");
  }
  // InitFileHeader has its own code for a closed file, so it is kept out of the table above.
  EXPECT_EQ(NativeErrorOf([&] { file.InitFileHeader(kSession); }), 20301);
  file.OpenFile(FStartPageNo);
  EXPECT_EQ(NativeErrorOf([&] { file.CreateFile(kSession); }), 30383);
}

}  // namespace
}  // namespace orv
