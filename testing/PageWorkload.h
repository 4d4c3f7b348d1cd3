// A stream of committed page-level transactions on a disk page manager, and the states it must
// leave, for crash tests. Each stream keeps a directory page holding its commit count and listing
// its live pages (id, page number, version), as a B-tree root lists what hangs below it; each data page is filled with a
// pattern of its id and version. Every transaction rewrites the directory and adds, changes and
// removes pages (in bursts now and then, so that the file grows and shrinks), then commits.
//
// What a transaction does is decided from the model alone, never from page numbers, so a process
// that only replays the decisions (Models) knows every state the file may hold after any number
// of commits.
#pragma once

#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace orv {
class TOrvDiskPageManager;
}

namespace orv::testing {

struct TPagePlan {
  std::vector<uint32_t> Added;
  std::vector<uint32_t> Changed;
  std::vector<uint32_t> Removed;
};

// The live pages of a stream after some commits: id -> version.
struct TPageModel {
  std::map<uint32_t, uint32_t> Versions;
  uint32_t NextId = 1;
  uint32_t Commits = 0;

  void Apply(const TPagePlan& plan);
};

class TPageStream {
public:
  // A stream whose directory page is directoryPageNo (made by CreateDirectory).
  TPageStream(uint64_t seed, int32_t directoryPageNo, int32_t sessionID = 0);

  // Adds an empty directory page and commits it; answers its number.
  static int32_t CreateDirectory(TOrvDiskPageManager& manager, int32_t sessionID = 0);
  // The models after 0 .. count commits of the stream of that seed.
  static std::vector<TPageModel> Models(uint64_t seed, int32_t count);

  // Runs and commits the next transaction; the model advances only when the commit returned.
  void Commit(TOrvDiskPageManager& manager);
  const TPageModel& GetModel() const { return FModel; }

private:
  TPagePlan NextPlan();

  std::mt19937_64 FRandom;
  int32_t FDirectoryPageNo;
  int32_t FSessionID;
  TPageModel FModel;
  std::map<uint32_t, int32_t> FPages;  // id -> page number
};

// Checks what the file holds for a stream against the states it may hold (candidates): the
// directory lists exactly the pages and versions of one of them, each page holds its pattern and
// is marked in use in the maps. Answers the index of the matching candidate, or -1 with the
// reason. pagesChecked counts the pages read.
int CheckStream(TOrvDiskPageManager& manager, int32_t directoryPageNo,
                const std::vector<const TPageModel*>& candidates, int64_t& pagesChecked,
                std::string& reason);

// True when a journal beside the database file holds records (its header is not ended).
bool JournalIsUnderWay(const std::string& databaseFileName);

// The free-space invariants of the header that a crash could break: the file holds exactly the
// pages the header counts, the last page in use is inside them and the mark says consistent.
// Empty when they hold, else the reason.
std::string CheckHeaderAndSize(TOrvDiskPageManager& manager, const std::string& fileName);

}  // namespace orv::testing
