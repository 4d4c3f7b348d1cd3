/*
 * Gives each virtual operation of the base record manager a body that raises EAbstractError, so an
 * engine that leaves one out still compiles and fails only when that operation is called; the
 * record count and table state stay untouched.
 */
#include "engine/storage/OrvRecordManager.h"

#include "platform/os/Exception.h"

namespace orv {

void TOrvBaseRecordManager::Empty(int32_t) { throw EAbstractError(); }
bool TOrvBaseRecordManager::AddRecord(int32_t, const void*, TOrvPageItemID&) {
  throw EAbstractError();
}
bool TOrvBaseRecordManager::UpdateRecord(int32_t, const void*, const TOrvPageItemID&) {
  throw EAbstractError();
}
bool TOrvBaseRecordManager::DeleteRecord(int32_t, TOrvPageItemID&) { throw EAbstractError(); }
void TOrvBaseRecordManager::GetRecordBuffer(int32_t, TOrvNavigationInfo&) {
  throw EAbstractError();
}
int32_t TOrvBaseRecordManager::CompareRecordID(const TOrvPageItemID&, const TOrvPageItemID&) {
  throw EAbstractError();
}
int64_t TOrvBaseRecordManager::GetApproximateRecNo(int32_t, const TOrvPageItemID&) {
  throw EAbstractError();
}

}  // namespace orv
