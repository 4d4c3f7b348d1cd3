// The 40-byte header at the start of every page of a database file, little-endian, no gaps:
//
//   0 Signature "ORVP" (4)   4 State (int32)        8 PageType (uint16)   10 NextPageNo (int32)
//  14 CRC32 (uint32)        18 CRCType, 19 HashType, 20 Cipherype, 21 MACType (one byte each)
//  22 ObjectID (int32)      26 RecordID (6: PageNo int32, PageItemNo uint16)   32 Reserved (8)
//
// The structure is an ordinary aligned one; Store and Load turn it into and from the stored bytes
// field by field, so no code ever lays it over a buffer.
#pragma once

#include <array>
#include <cstdint>

#include "engine/storage/OrvFieldManager.h"

namespace orv {

struct TOrvDiskPageHeader {
  static constexpr int32_t StoredSize = 40;
  // Offsets of the fields that the page cache reads and writes by themselves.
  static constexpr int32_t StateOffset = 4;
  static constexpr int32_t PageTypeOffset = 8;
  // The State of a page that was removed.
  static constexpr int32_t RemovedPageState = 0x7FFFFFFF;

  std::array<char, 4> Signature{};
  int32_t State = 0;
  uint16_t PageType = 0;
  int32_t NextPageNo = 0;
  uint32_t CRC32 = 0;
  uint8_t CRCType = 0;
  uint8_t HashType = 0;
  uint8_t Cipherype = 0;
  uint8_t MACType = 0;
  int32_t ObjectID = 0;
  TOrvPageItemID RecordID;
  std::array<uint8_t, 8> Reserved{};

  // A fresh header: "ORVP", State 0, PageType 0, NextPageNo -1, CRC32 and the type bytes 0,
  // ObjectID -1, RecordID (-1, 0), Reserved zero.
  static TOrvDiskPageHeader Fresh();

  // Writes the 40 stored bytes at dest; keepReserved leaves the 8 reserved bytes there untouched.
  void Store(void* dest, bool keepReserved = false) const;
  static TOrvDiskPageHeader Load(const void* source);
};

}  // namespace orv
