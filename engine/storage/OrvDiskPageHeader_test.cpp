// The page header's stored bytes, field by field, and the page type names that messages show.
#include "engine/storage/OrvDiskPageHeader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "testing/HexBytes.h"
#include "testing/RaisedErrors.h"

namespace orv {
namespace {

using testing::Concat;
using testing::HexToBytes;
using testing::Raised;
using testing::Stored;
using testing::TBytes;

// A default header has PageType 0 but NextPageNo and ObjectID of -1, so an unset link or owner is
// told apart from number 0.
TEST(DiskPageHeaderTest, FreshPageHeaderMatchesItsStoredBytes) {
  const TBytes golden = Concat({
      HexToBytes("4f52 5650"),       // "ORVP"
      HexToBytes("0000 0000"),       // State 0
      HexToBytes("0000"),            // PageType 0
      HexToBytes("ffff ffff"),       // NextPageNo -1
      HexToBytes("0000 0000"),       // CRC32
      HexToBytes("00 00 00 00"),     // CRCType, HashType, Cipherype, MACType
      HexToBytes("ffff ffff"),       // ObjectID -1
      HexToBytes("ffff ffff 0000"),  // RecordID (-1, 0)
      TBytes(8, 0),                  // Reserved
  });
  // The parts add up to 4+4+2+4+4+4+4+6+8 = 40 bytes. ASSERT ends the test here when the expected
  // bytes themselves are miscounted, before they are compared with the header.
  ASSERT_EQ(golden.size(), 40u);
  EXPECT_EQ(Stored(TOrvDiskPageHeader{}), golden);
}

TEST(DiskPageHeaderTest, FilledPageHeaderMatchesItsStoredBytes) {
  // Numbers are stored low byte first, so 0xDEADBEEF becomes ef be ad de, and RecordID (0x102, 3)
  // becomes four bytes 02 01 00 00 followed by two bytes 03 00.
  const TBytes golden = Concat({
      HexToBytes("4f52 5650"),       // "ORVP"
      HexToBytes("0700 0000"),       // State 7
      HexToBytes("0c00"),            // PageType 12
      HexToBytes("0900 0000"),       // NextPageNo 9
      HexToBytes("efbe adde"),       // CRC32 0xDEADBEEF
      HexToBytes("00 00 05 00"),     // Cipherype 5
      HexToBytes("2100 0000"),       // ObjectID 33
      HexToBytes("0201 0000 0300"),  // RecordID (0x102, 3)
      TBytes(8, 0),                  // Reserved
  });
  TOrvDiskPageHeader header;
  header.State = 7;
  // The enumerator has to keep the value 12, since the stored form holds the number 0c 00.
  header.PageType = ptTableIndex;
  header.NextPageNo = 9;
  header.CRC32 = 0xDEADBEEF;
  header.Cipherype = 5;
  header.ObjectID = 33;
  header.RecordID = {0x102, 3};
  EXPECT_EQ(Stored(header), golden);

  // Load is given a pointer without a length, so the caller must supply a whole header's bytes.
  const TOrvDiskPageHeader loaded = TOrvDiskPageHeader::Load(golden.data());
  // The four signature characters have no terminator, hence the explicit length.
  EXPECT_EQ(std::string(loaded.Signature.data(), 4), "ORVP");
  EXPECT_EQ(loaded.State, 7);
  EXPECT_EQ(loaded.PageType, ptTableIndex);
  EXPECT_EQ(loaded.NextPageNo, 9);
  EXPECT_EQ(loaded.CRC32, 0xDEADBEEFu);
  EXPECT_EQ(loaded.Cipherype, 5);
  EXPECT_EQ(loaded.ObjectID, 33);
  EXPECT_EQ(loaded.RecordID, (TOrvPageItemID{0x102, 3}));
}

TEST(DiskPageHeaderTest, PageTypesHaveTheNamesMessagesShow) {
  // A name's position is its page type number: 13 names cover types 0 to 12, the last being
  // ptTableIndex.
  const std::vector<std::string> names = {
      "Unknown Page",          "Empty Page",         "EAM Page",
      "PFS Page",              "FileSystemDirectory Page", "ActiveSessionList Page",
      "TableList Page",        "TableLocks Page",    "TableMetaData Page",
      "TableMostUpdated Page", "TableRecord Page",   "TableBlob Page",
      "TableIndex Page"};
  for (uint16_t type = 0; type < names.size(); ++type)
    EXPECT_EQ(GetPageTypeName(type), names[type]) << type;

  // 13 is the first number past the list, and it raises instead of answering a placeholder name.
  const EOrvException error = Raised([] { GetPageTypeName(13); });
  EXPECT_EQ(error.NativeError, 30382);
  EXPECT_EQ(error.Message, "Unknown Page Type: (13) - Native error: 30382");
}

TEST(DiskPageHeaderTest, CheckPageTypeNamesBothTypesWithTheCallersCode) {
  // Equal types must return quietly; an exception here would fail the test.
  CheckPageType(ptEAM, ptEAM, 30423);
  // The found type comes first and the expected one second, and swapping them would reverse the
  // message.
  const EOrvException error = Raised([] { CheckPageType(ptPFS, ptEAM, 30423); });
  EXPECT_EQ(error.NativeError, 30423);
  EXPECT_EQ(error.Message,
            "Wrong page type. Found 'PFS Page', but expecting: 'EAM Page' - Native error: 30423");
}

}  // namespace
}  // namespace orv
