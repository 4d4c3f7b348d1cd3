#include "engine/file/OrvDiskFileLayout.h"

#include <cstring>

#include "engine/foundations/OrvBytes.h"
#include "engine/foundations/OrvExcept.h"

namespace orv {

namespace {

// Each record's stored form is listed once, as its fields with their offsets; Store and Load walk
// that one list. A Boolean byte is written 0xFF for true and reads true when not zero.
class TFieldStorer {
public:
  explicit TFieldStorer(void* dest) : FDest(static_cast<uint8_t*>(dest)) {}
  template <typename T>
  void operator()(const T& field, int offset) const {
    StoreValue(FDest + offset, field);
  }
  void operator()(bool field, int offset) const {
    StoreValue(FDest + offset, static_cast<uint8_t>(field ? 0xFF : 0));
  }
  template <typename T, size_t N>
  void operator()(const std::array<T, N>& field, int offset) const {
    std::memcpy(FDest + offset, field.data(), N);
  }
  void operator()(const TOrvPageItemID& field, int offset) const { field.Store(FDest + offset); }

private:
  uint8_t* FDest;
};

class TFieldLoader {
public:
  explicit TFieldLoader(const void* source) : FSource(static_cast<const uint8_t*>(source)) {}
  template <typename T>
  void operator()(T& field, int offset) const {
    field = LoadValue<T>(FSource + offset);
  }
  void operator()(bool& field, int offset) const {
    field = LoadValue<uint8_t>(FSource + offset) != 0;
  }
  template <typename T, size_t N>
  void operator()(std::array<T, N>& field, int offset) const {
    std::memcpy(field.data(), FSource + offset, N);
  }
  void operator()(TOrvPageItemID& field, int offset) const {
    field = TOrvPageItemID::Load(FSource + offset);
  }

private:
  const uint8_t* FSource;
};

template <typename Header, typename Visit>
void VisitDBHeader(Header& h, const Visit& visit) {
  visit(h.Signature, 0);
  visit(h.HeaderSize, 16);
  visit(h.Version, 18);
  visit(h.PageSize, 26);
  visit(h.PageCountInExtent, 28);
  visit(h.TotalPageCount, 30);
  visit(h.LastUsedPageNo, 34);
  visit(h.State, 38);
  visit(h.WriteChangesState, 42);
  visit(h.Encrypted, 43);
  visit(h.Reserved, 44);
}

template <typename Header, typename Visit>
void VisitCryptoHeader(Header& h, const Visit& visit) {
  visit(h.CryptoHeaderSize, 0);
  visit(h.CryptoAlgorithm, 2);
  visit(h.CryptoMode, 3);
  visit(h.ControlBlock, 4);
  visit(h.ControlBlockCRC, 260);
  visit(h.Reserverd, 264);
}

template <typename Bytes, typename Visit>
void VisitLockedBytes(Bytes& b, const Visit& visit) {
  visit(b.LockedByteSize, 0);
  visit(b.FSMByte, 2);
  visit(b.TablesByte, 3);
  visit(b.DBHeaderByte, 4);
  visit(b.Reserved, 5);
}

template <typename Header, typename Visit>
void VisitPageHeader(Header& h, const Visit& visit) {
  visit(h.Signature, 0);
  visit(h.State, 4);
  visit(h.PageType, 8);
  visit(h.NextPageNo, 10);
  visit(h.CRC32, 14);
  visit(h.CRCType, 18);
  visit(h.HashType, 19);
  visit(h.Cipherype, 20);
  visit(h.MACType, 21);
  visit(h.ObjectID, 22);
  visit(h.RecordID, 26);
  visit(h.Reserved, 32);
}

}  // namespace

void TOrvDBHeader::Store(void* dest) const { VisitDBHeader(*this, TFieldStorer(dest)); }

TOrvDBHeader TOrvDBHeader::Load(const void* source) {
  TOrvDBHeader header;
  VisitDBHeader(header, TFieldLoader(source));
  return header;
}

void TOrvCryptoHeader::Store(void* dest) const { VisitCryptoHeader(*this, TFieldStorer(dest)); }

TOrvCryptoHeader TOrvCryptoHeader::Load(const void* source) {
  TOrvCryptoHeader header;
  VisitCryptoHeader(header, TFieldLoader(source));
  return header;
}

void TOrvLockedBytes::Store(void* dest) const { VisitLockedBytes(*this, TFieldStorer(dest)); }

TOrvLockedBytes TOrvLockedBytes::Load(const void* source) {
  TOrvLockedBytes lockedBytes;
  VisitLockedBytes(lockedBytes, TFieldLoader(source));
  return lockedBytes;
}

void TOrvDiskPageHeader::Store(void* dest) const { VisitPageHeader(*this, TFieldStorer(dest)); }

TOrvDiskPageHeader TOrvDiskPageHeader::Load(const void* source) {
  TOrvDiskPageHeader header;
  VisitPageHeader(header, TFieldLoader(source));
  return header;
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
