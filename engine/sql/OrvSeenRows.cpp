#include "engine/sql/OrvSeenRows.h"

#include <cstdint>

#include "engine/foundations/OrvVariant.h"

namespace orv {

void TOrvSeenRows::AddValue(const TOrvVariant& value) {
  // Each value is its type, a null mark, and for a non-null value its size and bytes: no two
  // different rows can give the same key.
  FKey.push_back(static_cast<char>(value.GetDataType()));
  if (value.GetIsNull()) {
    FKey.push_back('\0');
    return;
  }
  FKey.push_back('\1');
  const int32_t size = value.GetDataSize();
  FKey.append(reinterpret_cast<const char*>(&size), sizeof size);
  FKey.append(static_cast<const char*>(value.GetPData()), static_cast<size_t>(size));
}

bool TOrvSeenRows::SeenBefore() {
  if (FKeys.contains(FKey)) return true;
  // A remembered key costs its bytes and about as much again in the set's own bookkeeping.
  const size_t cost = FKey.size() + EntryOverhead;
  if (FBytes + cost <= MaxBytes) {
    FBytes += cost;
    FKeys.insert(FKey);
  }
  return false;
}

}  // namespace orv
