/*
 * Keeps an owned, ordered list of schema definitions and does the part of loading, saving and
 * copying that its kinds share. The base load and save handle just the item count, and a derived
 * collection handles the items that follow it. A copy runs from Assign through AssignChecked to
 * the virtual InternalAddCreated, so the derived collection picks the type of each new item before
 * its fields are filled. Searches scan from the front and give a position or -1, which the pointer
 * variants turn into null.
 */
#include "engine/storage/OrvMetaObjectDef.h"

#include <string>
#include <unordered_set>

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvNames.h"
#include "engine/storage/OrvStoredForm.h"
#include "platform/data/SameName.h"
#include "platform/os/Exception.h"

namespace orv {

void TOrvMetaObjectDef::Assign(const TOrvMetaObjectDef& source) {
  FName = source.FName;
  FObjectID = source.FObjectID;
  FSchemaName = source.FSchemaName;
  FSchemaID = source.FSchemaID;
}

// The name is replaced before the id is read, so a failure at the id leaves the new name beside
// the old id.
void TOrvMetaObjectDef::LoadFromStream(TStream& stream) {
  FName = ReadShortName(stream, 10166, 10167);
  FObjectID = ReadStored<int32_t>(stream, 10169);
}

void TOrvMetaObjectDef::SaveToStream(TStream& stream) const {
  WriteShortName(stream, FName, 10164, 10165);
  WriteStored<int32_t>(stream, FObjectID, 10168);
}

void TOrvMetaObjectDef::SetName(std::string_view value) {
  // Checked before the assignment, so a refused name leaves the old one in place.
  CheckNameLength(value);
  FName = value;
}

int32_t TOrvMetaObjectDefs::InternalAdd(std::unique_ptr<TOrvMetaObjectDef> item) {
  FItems.push_back(std::move(item));
  return GetCount() - 1;
}

TOrvMetaObjectDef* TOrvMetaObjectDefs::InternalAddCreated() {
  throw EOrvException(30339, "The method '%s' is not overrided in class '%s'",
                      {"InternalAddCreated", GetClassName()});
}

void TOrvMetaObjectDefs::LoadFromStream(TStream& stream) {
  LoadCount(stream, 10159);
}

void TOrvMetaObjectDefs::SaveToStream(TStream& stream) const {
  WriteStored<int32_t>(stream, GetCount(), 10158);
}

int32_t TOrvMetaObjectDefs::LoadCount(TStream& stream, int32_t readCode) {
  Clear();
  // The collection is already empty here, so a failing read leaves no items but keeps the previous
  // loaded count.
  FLoadedItemCount = ReadStoredCount(stream, readCode);
  return FLoadedItemCount;
}

void TOrvMetaObjectDefs::Assign(const TOrvMetaObjectDefs& source) {
  if (&source == this) return;
  // A duplicate raises here, before anything is cleared, so the target keeps its items.
  source.CheckNamesUnique();
  AssignChecked(source);
}

void TOrvMetaObjectDefs::AssignChecked(const TOrvMetaObjectDefs& source) {
  // Without this test, Clear would destroy the very items about to be copied.
  if (&source == this) return;
  Clear();
  for (const auto& item : source.FItems) InternalAddCreated()->Assign(*item);
}

void TOrvMetaObjectDefs::CheckNamesUnique() const {
  // Each name is mapped once, so n definitions take n look-ups, not n * n / 2 comparisons.
  std::unordered_set<std::string> names;
  names.reserve(FItems.size());
  for (const auto& item : FItems) {
    if (!names.insert(LocaleUpperName(item->GetName())).second) {
      throw EOrvException(10424, "Duplicate field name %s", {item->GetName()});
    }
  }
}

void TOrvMetaObjectDefs::Delete(int32_t index) {
  CheckIndex(index, GetCount());
  FItems.erase(FItems.begin() + index);
}

void TOrvMetaObjectDefs::Insert(int32_t index, std::unique_ptr<TOrvMetaObjectDef> item) {
  // One past the last position is accepted and appends.
  CheckIndex(index, GetCount() + 1);
  FItems.insert(FItems.begin() + index, std::move(item));
}

void TOrvMetaObjectDefs::Move(int32_t curIndex, int32_t newIndex) {
  CheckIndex(curIndex, GetCount());
  CheckIndex(newIndex, GetCount());
  std::unique_ptr<TOrvMetaObjectDef> item = std::move(FItems[curIndex]);
  FItems.erase(FItems.begin() + curIndex);
  // newIndex counts positions after the removal: moving 0 to 2 in C, A, B, D leaves A, B, D and
  // puts C before D.
  FItems.insert(FItems.begin() + newIndex, std::move(item));
}

void TOrvMetaObjectDefs::Clear() {
  while (GetCount() > 0) Delete(0);
  FItems.clear();
}

void TOrvMetaObjectDefs::SetDef(int32_t index, std::unique_ptr<TOrvMetaObjectDef> value) {
  CheckIndex(index, GetCount());
  FItems[index] = std::move(value);
}

int32_t TOrvMetaObjectDefs::GetDefNumberByName(std::string_view name) const {
  for (int32_t i = 0; i < GetCount(); ++i) {
    if (SameName(FItems[i]->GetName(), name)) return i;
  }
  return -1;
}

TOrvMetaObjectDef* TOrvMetaObjectDefs::GetDefByName(std::string_view name) const {
  const int32_t i = GetDefNumberByName(name);
  return i < 0 ? nullptr : FItems[i].get();
}

// An id of -1 finds the first definition that has not been given an id yet.
int32_t TOrvMetaObjectDefs::GetDefNumberByObjectId(int32_t id) const {
  for (int32_t i = 0; i < GetCount(); ++i) {
    if (FItems[i]->GetObjectID() == id) return i;
  }
  return -1;
}

TOrvMetaObjectDef* TOrvMetaObjectDefs::GetDefByObjectId(int32_t id) const {
  const int32_t i = GetDefNumberByObjectId(id);
  return i < 0 ? nullptr : FItems[i].get();
}

void TOrvMetaObjectDefs::CheckIndex(int32_t index, int32_t count) const {
  if (index < 0 || index >= count) throw ERangeError();
}

}  // namespace orv
