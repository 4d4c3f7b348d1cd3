/*
 * Converts page headers between memory and their stored bytes, and supplies the page type and
 * State rules. Store and Load share one list of fields and offsets, so the two directions cannot
 * disagree.
 */
#include "engine/storage/OrvDiskPageHeader.h"

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvStoredFields.h"

namespace orv {

namespace {

// Header is deduced as const for Store and non-const for Load. The offsets are packed: NextPageNo
// starts at 10, right after the two-byte PageType at 8.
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

void TOrvDiskPageHeader::Store(void* dest) const { VisitPageHeader(*this, TOrvFieldStorer(dest)); }

TOrvDiskPageHeader TOrvDiskPageHeader::Load(const void* source) {
  TOrvDiskPageHeader header;
  VisitPageHeader(header, TOrvFieldLoader(source));
  return header;
}

std::string GetPageTypeName(uint16_t pageType) {
  // Indexed by page type, so the order must follow the enum: 13 names for 0 to 12.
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
  // A found type above 12 raises 30382 from GetPageTypeName instead of the caller's code.
  throw EOrvException(nativeErrorCode, "Wrong page type. Found '%s', but expecting: '%s'",
                      {GetPageTypeName(found), GetPageTypeName(expected)});
}

int32_t NextPageState(int32_t state) {
  // Comparing before adding avoids overflow at 2147483647, which gives 0.
  return state >= 0 && state < OrvLastWrittenPageState ? state + 1 : 0;
}

}  // namespace orv
