/*
 * Checks the stored form of the header-chain records against byte sequences written out by hand.
 * Each record is tested in both directions, a filled structure against the expected bytes and the
 * same bytes loaded back into fields. An error made alike in Store and Load would survive a plain
 * round trip, but not this comparison. The last test checks where the parts of a newly created
 * chain begin.
 */
#include "engine/file/OrvDiskFileLayout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "testing/HexBytes.h"

namespace orv {
namespace {

using testing::Concat;
using testing::HexToBytes;
using testing::Stored;
using testing::TBytes;

// The database header of a created database with 4096-byte pages, 8 pages an extent, after 6
// pages were added, State 0x01020304 and encrypted; written field by field.
const TBytes kDBHeader = Concat({
    HexToBytes("4f52 5641 4e54 4953 4441 5441 4241 5345"),  // "ORVANTISDATABASE"
    HexToBytes("4c00"),                                     // HeaderSize 76
    HexToBytes("d7a3 703d 0ad7 1f40"),                      // Version 7.96
    HexToBytes("0010"),                                     // PageSize 4096
    HexToBytes("0800"),                                     // PageCountInExtent 8
    HexToBytes("0600 0000"),                                // TotalPageCount 6
    HexToBytes("ffff ffff"),                                // LastUsedPageNo -1
    HexToBytes("0403 0201"),                                // State
    HexToBytes("02"),                                       // WriteChangesState 2
    HexToBytes("ff"),                                       // Encrypted
    TBytes(32, 0),                                          // Reserved
});

TEST(DiskFileLayoutTest, DatabaseHeaderMatchesItsStoredBytes) {
  TOrvDBHeader header;
  // Copies 16 characters without the terminator of the literal, which would not fit in the array.
  std::copy_n(OrvDatabaseSignature, 16, header.Signature.begin());
  header.HeaderSize = 76;
  header.Version = 7.96;
  header.PageSize = 4096;
  header.PageCountInExtent = 8;
  header.TotalPageCount = 6;
  header.LastUsedPageNo = -1;
  header.State = 0x01020304;
  header.WriteChangesState = 2;
  header.Encrypted = true;
  // Load takes a bare pointer without a length, so the size is asserted before the bytes are
  // handed to it.
  ASSERT_EQ(kDBHeader.size(), 76u);
  EXPECT_EQ(Stored(header), kDBHeader);

  const TOrvDBHeader loaded = TOrvDBHeader::Load(kDBHeader.data());
  // The length is given because the stored signature has no terminator to stop at.
  EXPECT_EQ(std::string(loaded.Signature.data(), 16), "ORVANTISDATABASE");
  EXPECT_EQ(loaded.HeaderSize, 76);
  EXPECT_EQ(loaded.Version, 7.96);
  EXPECT_EQ(loaded.PageSize, 4096);
  EXPECT_EQ(loaded.PageCountInExtent, 8);
  EXPECT_EQ(loaded.TotalPageCount, 6);
  EXPECT_EQ(loaded.LastUsedPageNo, -1);
  EXPECT_EQ(loaded.State, 0x01020304);
  EXPECT_EQ(loaded.WriteChangesState, 2);
  EXPECT_TRUE(loaded.Encrypted);
}

TEST(DiskFileLayoutTest, AnyNonZeroEncryptedByteReadsTrueAndIsWrittenAsFF) {
  TBytes bytes = kDBHeader;
  bytes[43] = 0x01;
  const TOrvDBHeader header = TOrvDBHeader::Load(bytes.data());
  EXPECT_TRUE(header.Encrypted);
  // Compared with the original bytes, where byte 43 is FF, and not with the modified ones: loading
  // 01 and storing again yields FF.
  EXPECT_EQ(Stored(header), kDBHeader);

  bytes[43] = 0x00;
  EXPECT_FALSE(TOrvDBHeader::Load(bytes.data()).Encrypted);
}

TEST(DiskFileLayoutTest, ReservedBytesAreKeptAsRead) {
  TBytes bytes = kDBHeader;
  // Bytes 44 and 75 are the first and last of the 32 reserved ones, so a copy that is shifted or
  // too short at either end would show.
  bytes[44] = 0x5A;
  bytes[75] = 0xA5;
  EXPECT_EQ(Stored(TOrvDBHeader::Load(bytes.data())), bytes);
}

TEST(DiskFileLayoutTest, CryptoHeaderMatchesItsStoredBytes) {
  TBytes control(256);
  // Runs from 255 down to 0, so each byte has a different value and a misplaced one is noticed.
  for (int i = 0; i < 256; ++i) control[i] = static_cast<uint8_t>(255 - i);
  const TBytes golden = Concat({
      HexToBytes("1801"),       // CryptoHeaderSize 280
      HexToBytes("03"),         // CryptoAlgorithm
      HexToBytes("00"),         // CryptoMode
      control,                  // ControlBlock
      HexToBytes("7856 3412"),  // ControlBlockCRC 0x12345678
      TBytes(16, 0),            // Reserverd
  });
  ASSERT_EQ(golden.size(), 280u);

  TOrvCryptoHeader header;
  header.CryptoHeaderSize = 280;
  header.CryptoAlgorithm = 3;
  std::copy(control.begin(), control.end(), header.ControlBlock.begin());
  // Four different bytes make the order visible: 0x12345678 is stored as 78 56 34 12.
  header.ControlBlockCRC = 0x12345678;
  EXPECT_EQ(Stored(header), golden);

  const TOrvCryptoHeader loaded = TOrvCryptoHeader::Load(golden.data());
  EXPECT_EQ(loaded.CryptoHeaderSize, 280);
  EXPECT_EQ(loaded.CryptoAlgorithm, 3);
  EXPECT_EQ(loaded.CryptoMode, 0);
  EXPECT_EQ(TBytes(loaded.ControlBlock.begin(), loaded.ControlBlock.end()), control);
  EXPECT_EQ(loaded.ControlBlockCRC, 0x12345678u);
}

// The three lock bytes get different values so that swapped offsets would fail. In real use their
// positions matter and not their content.
TEST(DiskFileLayoutTest, LockedBytesMatchTheirStoredBytes) {
  const TBytes golden = Concat({HexToBytes("1400"), HexToBytes("01 02 03"), TBytes(15, 0)});
  TOrvLockedBytes lockedBytes;
  lockedBytes.LockedByteSize = 20;
  lockedBytes.FSMByte = 1;
  lockedBytes.TablesByte = 2;
  lockedBytes.DBHeaderByte = 3;
  EXPECT_EQ(Stored(lockedBytes), golden);

  const TOrvLockedBytes loaded = TOrvLockedBytes::Load(golden.data());
  EXPECT_EQ(loaded.LockedByteSize, 20);
  EXPECT_EQ(loaded.FSMByte, 1);
  EXPECT_EQ(loaded.TablesByte, 2);
  EXPECT_EQ(loaded.DBHeaderByte, 3);
}

TEST(DiskFileLayoutTest, CreatedChainPlacesEachPartAfterTheLast) {
  // Each offset adds the stored size of the part before it: 76 + 280 = 356, 356 + 20 = 376, and 4
  // bytes for the last object id give 380. The tests that compute file sizes rely on this last
  // number.
  EXPECT_EQ(OrvCreatedCryptoHeaderOffset, 76);
  EXPECT_EQ(OrvCreatedLockedBytesOffset, 356);
  EXPECT_EQ(OrvCreatedLastObjectIDOffset, 376);
  EXPECT_EQ(OrvCreatedFirstPageOffset, 380);
}

}  // namespace
}  // namespace orv
