// TOrvKeptMetadata: the inflated metadata of a database file's tables, kept by the database object
// between opens of a table that no cursor holds, so that such an open neither reads nor inflates
// it again. An entry is found only while what it was read under holds: the same session and the
// page manager's settled-changes count (TOrvPageManager::GetSettledChanges) unmoved since the read.
// The count does not see a session's own writes before they are applied, so a write of a table's
// metadata forgets its entry first. Only a connection that is the file's one writer may keep
// entries (single-user, not reading only: no other program changes the file under it); the owner
// clears them whenever the file is opened or closed. At most kMaxEntries are kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace orv {

class TOrvKeptMetadata {
public:
  static constexpr std::size_t kMaxEntries = 256;

  // The content kept for the metadata file that starts at pageNo; nil when none was kept for that
  // session at that settled count.
  const std::vector<uint8_t>* Find(int32_t pageNo, int32_t sessionID, int64_t settled) const;
  // Keeps content for the file at pageNo in place of what was kept for it; a full store starts
  // again empty.
  void Keep(int32_t pageNo, int32_t sessionID, int64_t settled, std::vector<uint8_t> content);
  void Forget(int32_t pageNo) { FEntries.erase(pageNo); }
  void Clear() { FEntries.clear(); }

private:
  struct TEntry {
    int32_t SessionID = 0;
    int64_t Settled = 0;
    std::vector<uint8_t> Content;
  };
  std::unordered_map<int32_t, TEntry> FEntries;  // by the metadata file's first page
};

}  // namespace orv
