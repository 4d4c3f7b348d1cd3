/*
 * Keeps one entry per starting page; session and settled count are compared at lookup, not part of
 * the key.
 */
#include "engine/file/OrvKeptMetadata.h"

#include <utility>

namespace orv {

const std::vector<uint8_t>* TOrvKeptMetadata::Find(int32_t pageNo, int32_t sessionID,
                                                   int64_t settled) const {
  const auto found = FEntries.find(pageNo);
  if (found == FEntries.end()) return nullptr;
  const TEntry& entry = found->second;
  // The pointer leads into the map, so it holds only until that entry is replaced, forgotten or
  // cleared.
  return entry.SessionID == sessionID && entry.Settled == settled ? &entry.Content : nullptr;
}

void TOrvKeptMetadata::Keep(int32_t pageNo, int32_t sessionID, int64_t settled,
                            std::vector<uint8_t> content) {
  if (FEntries.size() >= kMaxEntries && !FEntries.contains(pageNo)) FEntries.clear();
  FEntries[pageNo] = TEntry{sessionID, settled, std::move(content)};
}

}  // namespace orv
