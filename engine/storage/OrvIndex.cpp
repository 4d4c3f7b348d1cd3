/*
 * Holds the one piece of state that every index shares, its private copy of the definition, and
 * supplies fallback bodies for the rest of the interface. CreateIndex goes through OpenIndex,
 * which replaces the copy. The other operations throw EAbstractError, apart from UpdateMovesEntry,
 * which has a usable answer. Because they throw instead of being pure virtual, a derived class
 * that lacks an override still compiles and fails when the operation is called.
 */
#include "engine/storage/OrvIndex.h"

#include "platform/os/Exception.h"

namespace orv {

TOrvIndex::~TOrvIndex() = default;

void TOrvIndex::CreateIndex(TOrvCursor*, TOrvIndexDef& indexDef) {
  // When the caller passes the index's own copy, going on would replace that copy and destroy the
  // object indexDef refers to while the caller still uses it.
  if (&indexDef == FIndexDef.get()) return;
  // This is a virtual call, so a derived class's OpenIndex runs here when it has one, even if
  // CreateIndex was called on the base explicitly.
  OpenIndex(indexDef);
}

void TOrvIndex::OpenIndex(const TOrvIndexDef& indexDef) {
  auto copy = std::make_unique<TOrvIndexDef>();
  copy->Assign(indexDef);
  // Replaced only after the copy is complete, so an exception from Assign leaves the old
  // definition in place. Pointers obtained earlier from GetIndexDef dangle from here on.
  FIndexDef = std::move(copy);
}

void TOrvIndex::DropIndex(int32_t) { throw EAbstractError(); }
void TOrvIndex::EmptyIndex(int32_t) { throw EAbstractError(); }
void TOrvIndex::RebuildTemporaryIndex(TOrvCursor&) { throw EAbstractError(); }
void TOrvIndex::RebuildIndex(TOrvCursor&) { throw EAbstractError(); }
void TOrvIndex::GetRecordBuffer(int32_t, TOrvNavigationInfo&, TOrvIndexPositionCache*, int32_t) {
  throw EAbstractError();
}
void TOrvIndex::GetClosestRecordBuffer(int32_t, TOrvNavigationInfo&, TOrvIndexPositionCache*,
                                       int32_t) {
  throw EAbstractError();
}
std::unique_ptr<TOrvIndexPosition> TOrvIndex::CreateIndexPosition() { throw EAbstractError(); }
bool TOrvIndex::GetIndexPosition(int32_t, const TOrvPageItemID&, const void*, TOrvIndexPosition&) {
  throw EAbstractError();
}
int32_t TOrvIndex::CompareRecordPositionsInIndex(const TOrvIndexPosition&,
                                                 const TOrvIndexPosition&) {
  throw EAbstractError();
}
int64_t TOrvIndex::GetRecNoByRecordID(int32_t, const TOrvPageItemID&, const void*) {
  throw EAbstractError();
}
TOrvPageItemID TOrvIndex::GetRecordIDByRecNo(int32_t, int64_t) { throw EAbstractError(); }
void TOrvIndex::ApplyDistinctToRecordBitmap(int32_t, TOrvRecordBitmap&, int32_t) {
  throw EAbstractError();
}
std::unique_ptr<TOrvIndexSearchInfo> TOrvIndex::CreateSearchInfo() { throw EAbstractError(); }
bool TOrvIndex::FindRecord(int32_t, bool, bool, TOrvScanSearchCondition&, TOrvScanSearchCondition*,
                           void*, TOrvPageItemID&, TOrvIndexSearchInfo&) {
  throw EAbstractError();
}
int32_t TOrvIndex::CompareRecordBuffersByIndex(const void*, const void*, int32_t) {
  throw EAbstractError();
}
int32_t TOrvIndex::CompareConditions(TOrvSearchCondition, TOrvSearchCondition) {
  throw EAbstractError();
}
int64_t TOrvIndex::GetApproxRangeRecordCount(int32_t, int64_t, TOrvScanSearchCondition&,
                                             TOrvScanSearchCondition&) {
  throw EAbstractError();
}
bool TOrvIndex::CanInsertRecord(int32_t, const void*) { throw EAbstractError(); }
bool TOrvIndex::CanUpdateRecord(int32_t, const void*, const void*) { throw EAbstractError(); }
void TOrvIndex::InsertRecord(TOrvCursor&) { throw EAbstractError(); }
void TOrvIndex::DeleteRecord(TOrvCursor&) { throw EAbstractError(); }
void TOrvIndex::UpdateRecord(TOrvCursor&, bool) { throw EAbstractError(); }
// The cautious answer: a caller then does not rely on the entry keeping its place.
bool TOrvIndex::UpdateMovesEntry(TOrvCursor&) { return true; }
int32_t TOrvIndex::GetMaxEntriesPerPage() { throw EAbstractError(); }
void TOrvIndex::GetRecordIDByIndexPosition(int32_t, const TOrvIndexPosition&, TOrvPageItemID&) {
  throw EAbstractError();
}

}  // namespace orv
