// The byte layout of a database file (.orv): a header chain at the start of the database, then
// pages of equal size, each a 40-byte page header followed by PageSize - 40 data bytes.
//
// As created, the chain is the database header (76 bytes at 0), the crypto header (280 at 76),
// the locked-bytes area (20 at 356) and the last object id (an Integer at 376); page n starts at
// 380 + n x PageSize. An opener recomputes the offsets from the sizes stored in the chain. The
// database may start further into the file (a database appended to other data); every offset is
// then relative to that start, which TOrvDatabaseFile::FindSignature finds.
//
// Each record below is an ordinary aligned structure; Store and Load move it to and from its
// stored form (little-endian, no padding, the offsets given beside each field). Reserved bytes are
// kept as read, so a record written back is the record read.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/storage/OrvPageItemID.h"

namespace orv {

// The 16 characters at the start of every database.
inline constexpr char OrvDatabaseSignature[] = "ORVANTISDATABASE";
inline constexpr int32_t OrvDatabaseSignatureSize = 16;
// The 4 characters at the start of every page header.
inline constexpr char OrvPageSignature[] = "ORVP";

struct TOrvDBHeader {
  static constexpr int32_t StoredSize = 76;

  std::array<char, 16> Signature{};   // 0: "ORVANTISDATABASE", no terminator
  int16_t HeaderSize = 0;             // 16: 76
  double Version = 0;                 // 18: format version; 7.96 when created
  uint16_t PageSize = 0;              // 26: bytes per page, header included
  uint16_t PageCountInExtent = 0;     // 28: pages per extent
  int32_t TotalPageCount = 0;         // 30: pages the file holds
  int32_t LastUsedPageNo = 0;         // 34: highest page in use but PFS and EAM pages; -1 none
  int32_t State = 0;                  // 38: commit counter
  uint8_t WriteChangesState = 0;      // 42: 1 while a commit writes pages, 2 when consistent
  bool Encrypted = false;             // 43: page data encrypted; stored 0 or 0xFF
  std::array<uint8_t, 32> Reserved{};  // 44

  void Store(void* dest) const;
  // A stored Encrypted byte reads true when it is not zero.
  static TOrvDBHeader Load(const void* source);
};

struct TOrvCryptoHeader {
  static constexpr int32_t StoredSize = 280;

  int16_t CryptoHeaderSize = 0;            // 0: 280
  uint8_t CryptoAlgorithm = 0;             // 2: ordinal of TOrvCryptoAlgorithm; 0 when plain
  uint8_t CryptoMode = 0;                  // 3: 0
  std::array<uint8_t, 256> ControlBlock{};  // 4: random bytes stored encrypted; zero when plain
  uint32_t ControlBlockCRC = 0;            // 260: CRC-32 (from 0) of the control block in clear
  std::array<uint8_t, 16> Reserverd{};      // 264

  void Store(void* dest) const;
  static TOrvCryptoHeader Load(const void* source);
};

// Only the positions of the three lock bytes matter: programs lock them with byte-range locks.
// Their content is never read.
struct TOrvLockedBytes {
  static constexpr int32_t StoredSize = 20;

  int16_t LockedByteSize = 0;          // 0: 20
  uint8_t FSMByte = 0;                 // 2: lock byte of the free-space manager
  uint8_t TablesByte = 0;              // 3: lock byte of the table list
  uint8_t DBHeaderByte = 0;            // 4: lock byte of the database header
  std::array<uint8_t, 15> Reserved{};  // 5

  void Store(void* dest) const;
  static TOrvLockedBytes Load(const void* source);
};

// Offsets of the chain of a newly created database, from its start.
inline constexpr int64_t OrvCreatedCryptoHeaderOffset = TOrvDBHeader::StoredSize;
inline constexpr int64_t OrvCreatedLockedBytesOffset =
    OrvCreatedCryptoHeaderOffset + TOrvCryptoHeader::StoredSize;
inline constexpr int64_t OrvCreatedLastObjectIDOffset =
    OrvCreatedLockedBytesOffset + TOrvLockedBytes::StoredSize;
inline constexpr int64_t OrvCreatedFirstPageOffset = OrvCreatedLastObjectIDOffset + 4;

// Page types, stored in the page header's PageType.
enum : uint16_t {
  ptUnknown = 0,
  ptEmpty = 1,
  ptEAM = 2,
  ptPFS = 3,
  ptFileSystemDirectory = 4,
  ptActiveSessionList = 5,
  ptTableList = 6,
  ptTableLocks = 7,
  ptTableMetaData = 8,
  ptTableMostUpdated = 9,
  ptTableRecord = 10,
  ptTableBlob = 11,
  ptTableIndex = 12,
};

// Fixed pages: the first PFS page, the first EAM page and the first page of the system directory.
inline constexpr int32_t OrvFirstPFSPageNo = 0;
inline constexpr int32_t OrvFirstEAMPageNo = 1;
inline constexpr int32_t OrvSystemDirectoryPageNo = 2;

// The State of a page that was removed (the marker a free writes into the page). A write stores
// States from 0 to OrvLastWrittenPageState only, so neither marker below is ever a written one.
inline constexpr int32_t OrvRemovedPageState = 2147483647;
inline constexpr int32_t OrvLastWrittenPageState = 0x7FFFFFFC;
// The State the cache gives a page whose stored State could not be read; never stored.
inline constexpr int32_t OrvUnknownPageState = -1;

// True for a State a write of the page stores, false for the removed and unknown markers and for
// any other value a damaged page may hold.
inline constexpr bool IsWrittenPageState(int32_t state) {
  return state >= 0 && state <= OrvLastWrittenPageState;
}

// The 40 bytes in front of every page's data. A default-built header is a fresh one: "ORVP",
// State 0, PageType 0, no next page, no owner, RecordID (-1, 0).
struct TOrvDiskPageHeader {
  static constexpr int32_t StoredSize = 40;

  std::array<char, 4> Signature{'O', 'R', 'V', 'P'};  // 0
  int32_t State = 0;                  // 4: advanced on every write of the page
  uint16_t PageType = ptUnknown;      // 8
  int32_t NextPageNo = -1;            // 10: next page of a page chain; -1 none
  uint32_t CRC32 = 0;                 // 14: encrypted pages: CRC-32 (from 0) of the data in clear
  uint8_t CRCType = 0;                // 18
  uint8_t HashType = 0;               // 19
  uint8_t Cipherype = 0;              // 20: encrypted pages: the TOrvCryptoAlgorithm used
  uint8_t MACType = 0;                // 21
  int32_t ObjectID = -1;              // 22: id of the owning table; -1 none
  TOrvPageItemID RecordID{-1, 0};     // 26: (-1, 0) none
  std::array<uint8_t, 8> Reserved{};  // 32

  void Store(void* dest) const;
  static TOrvDiskPageHeader Load(const void* source);
};

// The name error messages give a page type ("TableIndex Page"); a value above 12 raises 30382.
std::string GetPageTypeName(uint16_t pageType);
// Nothing when found equals expected; otherwise raises the caller's code with "Wrong page type.
// Found '...', but expecting: '...'" naming both types.
void CheckPageType(uint16_t found, uint16_t expected, int32_t nativeErrorCode);

}  // namespace orv
