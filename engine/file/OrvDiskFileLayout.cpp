#include "engine/file/OrvDiskFileLayout.h"

#include <cstring>

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvExcept.h"

namespace orv {

namespace {

template <typename T, size_t N>
void StoreArray(uint8_t* d, const std::array<T, N>& bytes) {
  std::memcpy(d, bytes.data(), N);
}

template <typename T, size_t N>
void LoadArray(const uint8_t* s, std::array<T, N>& bytes) {
  std::memcpy(bytes.data(), s, N);
}

}  // namespace

void TOrvDBHeader::Store(void* dest) const {
  auto* d = static_cast<uint8_t*>(dest);
  StoreArray(d, Signature);
  StoreValue(d + 16, HeaderSize);
  StoreValue(d + 18, Version);
  StoreValue(d + 26, PageSize);
  StoreValue(d + 28, PageCountInExtent);
  StoreValue(d + 30, TotalPageCount);
  StoreValue(d + 34, LastUsedPageNo);
  StoreValue(d + 38, State);
  StoreValue(d + 42, WriteChangesState);
  StoreValue(d + 43, static_cast<uint8_t>(Encrypted ? 0xFF : 0));
  StoreArray(d + 44, Reserved);
}

TOrvDBHeader TOrvDBHeader::Load(const void* source) {
  const auto* s = static_cast<const uint8_t*>(source);
  TOrvDBHeader h;
  LoadArray(s, h.Signature);
  h.HeaderSize = LoadValue<int16_t>(s + 16);
  h.Version = LoadValue<double>(s + 18);
  h.PageSize = LoadValue<uint16_t>(s + 26);
  h.PageCountInExtent = LoadValue<uint16_t>(s + 28);
  h.TotalPageCount = LoadValue<int32_t>(s + 30);
  h.LastUsedPageNo = LoadValue<int32_t>(s + 34);
  h.State = LoadValue<int32_t>(s + 38);
  h.WriteChangesState = LoadValue<uint8_t>(s + 42);
  h.Encrypted = LoadValue<uint8_t>(s + 43) != 0;
  LoadArray(s + 44, h.Reserved);
  return h;
}

void TOrvCryptoHeader::Store(void* dest) const {
  auto* d = static_cast<uint8_t*>(dest);
  StoreValue(d, CryptoHeaderSize);
  StoreValue(d + 2, CryptoAlgorithm);
  StoreValue(d + 3, CryptoMode);
  StoreArray(d + 4, ControlBlock);
  StoreValue(d + 260, ControlBlockCRC);
  StoreArray(d + 264, Reserverd);
}

TOrvCryptoHeader TOrvCryptoHeader::Load(const void* source) {
  const auto* s = static_cast<const uint8_t*>(source);
  TOrvCryptoHeader h;
  h.CryptoHeaderSize = LoadValue<int16_t>(s);
  h.CryptoAlgorithm = LoadValue<uint8_t>(s + 2);
  h.CryptoMode = LoadValue<uint8_t>(s + 3);
  LoadArray(s + 4, h.ControlBlock);
  h.ControlBlockCRC = LoadValue<uint32_t>(s + 260);
  LoadArray(s + 264, h.Reserverd);
  return h;
}

void TOrvLockedBytes::Store(void* dest) const {
  auto* d = static_cast<uint8_t*>(dest);
  StoreValue(d, LockedByteSize);
  StoreValue(d + 2, FSMByte);
  StoreValue(d + 3, TablesByte);
  StoreValue(d + 4, DBHeaderByte);
  StoreArray(d + 5, Reserved);
}

TOrvLockedBytes TOrvLockedBytes::Load(const void* source) {
  const auto* s = static_cast<const uint8_t*>(source);
  TOrvLockedBytes b;
  b.LockedByteSize = LoadValue<int16_t>(s);
  b.FSMByte = LoadValue<uint8_t>(s + 2);
  b.TablesByte = LoadValue<uint8_t>(s + 3);
  b.DBHeaderByte = LoadValue<uint8_t>(s + 4);
  LoadArray(s + 5, b.Reserved);
  return b;
}

void TOrvDiskPageHeader::Store(void* dest) const {
  auto* d = static_cast<uint8_t*>(dest);
  StoreArray(d, Signature);
  StoreValue(d + 4, State);
  StoreValue(d + 8, PageType);
  StoreValue(d + 10, NextPageNo);
  StoreValue(d + 14, CRC32);
  StoreValue(d + 18, CRCType);
  StoreValue(d + 19, HashType);
  StoreValue(d + 20, Cipherype);
  StoreValue(d + 21, MACType);
  StoreValue(d + 22, ObjectID);
  RecordID.Store(d + 26);
  StoreArray(d + 32, Reserved);
}

TOrvDiskPageHeader TOrvDiskPageHeader::Load(const void* source) {
  const auto* s = static_cast<const uint8_t*>(source);
  TOrvDiskPageHeader h;
  LoadArray(s, h.Signature);
  h.State = LoadValue<int32_t>(s + 4);
  h.PageType = LoadValue<uint16_t>(s + 8);
  h.NextPageNo = LoadValue<int32_t>(s + 10);
  h.CRC32 = LoadValue<uint32_t>(s + 14);
  h.CRCType = LoadValue<uint8_t>(s + 18);
  h.HashType = LoadValue<uint8_t>(s + 19);
  h.Cipherype = LoadValue<uint8_t>(s + 20);
  h.MACType = LoadValue<uint8_t>(s + 21);
  h.ObjectID = LoadValue<int32_t>(s + 22);
  h.RecordID = TOrvPageItemID::Load(s + 26);
  LoadArray(s + 32, h.Reserved);
  return h;
}

std::string GetPageTypeName(uint16_t pageType) {
  static constexpr const char* kNames[] = {
      "Unknown Page",       "Empty Page",          "EAM Page",
      "PFS Page",           "FileSystemDirectory Page", "ActiveSessionList Page",
      "TableList Page",     "TableLocks Page",     "TableMetaData Page",
      "TableMostUpdated Page", "TableRecord Page", "TableBlob Page",
      "TableIndex Page"};
  if (pageType > ptTableIndex) throw EOrvException(30382, "Unknown Page Type: (%d)", {pageType});
  return kNames[pageType];
}

void CheckPageType(uint16_t found, uint16_t expected, int32_t nativeErrorCode) {
  if (found == expected) return;
  throw EOrvException(nativeErrorCode, "Wrong page type. Found '%s', but expecting: '%s'",
                      {GetPageTypeName(found), GetPageTypeName(expected)});
}

}  // namespace orv
