/*
 * Moves the records of the database header chain between aligned structures and their packed
 * stored bytes. One visitor template for each record pairs its fields with their byte offsets.
 * Store and Load both run that template, so a field added or moved there changes writing and
 * reading together.
 */
#include "engine/file/OrvDiskFileLayout.h"

#include "engine/storage/OrvStoredFields.h"

namespace orv {

namespace {

// Header is deduced as const when storing and as non-const when loading. The offsets are
// unaligned: Version takes bytes 18 to 25, directly before PageSize at 26.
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

// Reserved starts at 5 and its 15 bytes end the record at its stored size of 20.
template <typename Bytes, typename Visit>
void VisitLockedBytes(Bytes& b, const Visit& visit) {
  visit(b.LockedByteSize, 0);
  visit(b.FSMByte, 2);
  visit(b.TablesByte, 3);
  visit(b.DBHeaderByte, 4);
  visit(b.Reserved, 5);
}

}  // namespace

void TOrvDBHeader::Store(void* dest) const { VisitDBHeader(*this, TOrvFieldStorer(dest)); }

TOrvDBHeader TOrvDBHeader::Load(const void* source) {
  TOrvDBHeader header;
  VisitDBHeader(header, TOrvFieldLoader(source));
  return header;
}

void TOrvCryptoHeader::Store(void* dest) const { VisitCryptoHeader(*this, TOrvFieldStorer(dest)); }

TOrvCryptoHeader TOrvCryptoHeader::Load(const void* source) {
  TOrvCryptoHeader header;
  VisitCryptoHeader(header, TOrvFieldLoader(source));
  return header;
}

void TOrvLockedBytes::Store(void* dest) const { VisitLockedBytes(*this, TOrvFieldStorer(dest)); }

TOrvLockedBytes TOrvLockedBytes::Load(const void* source) {
  TOrvLockedBytes lockedBytes;
  VisitLockedBytes(lockedBytes, TOrvFieldLoader(source));
  return lockedBytes;
}

}  // namespace orv
