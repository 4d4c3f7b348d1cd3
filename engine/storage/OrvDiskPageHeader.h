// The 40-byte header in front of the data of every page of a database file, as the page cache
// reads and writes it (TOrvPage::GetPageHeader), with the page types stored in it and the rule by
// which its State advances. The record below is an ordinary aligned structure; Store and Load
// move it to and from its stored form (little-endian, no padding, the offsets given beside each
// field). Reserved bytes are kept as read, so a header written back is the header read.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/storage/OrvPageItemID.h"

namespace orv {

// The 4 characters at the start of every page header.
inline constexpr char OrvPageSignature[] = "ORVP";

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

// The page State a write stores after the given one: one more, wrapping to 0 past 0x7FFFFFFC; a
// State outside 0..0x7FFFFFFC (a removed or damaged page) is followed by 0.
int32_t NextPageState(int32_t state);

}  // namespace orv
