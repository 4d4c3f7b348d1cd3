/*
 * Generates seeded random page transactions, commits them through a disk page manager and checks
 * what the file holds afterwards. NextPlan draws a plan from the generator and the model; Commit
 * carries it out on pages and rewrites the directory, while Models applies the same plans to the
 * model alone. CheckStream goes the other way, from the directory to the matching model and then
 * to each listed page. Writer and checker share the pattern functions and the directory layout, so
 * both sides must change together.
 */
#include "testing/PageWorkload.h"

#include <algorithm>
#include <cstring>

#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvFreeSpaceManager.h"
#include "engine/file/OrvRollbackJournal.h"
#include "engine/foundations/OrvBytes.h"
#include "engine/storage/OrvPageManager.h"
#include "platform/os/FileSystem.h"

namespace orv::testing {
namespace {

// Live pages a stream keeps at most: well inside what a directory of the smallest test page holds.
constexpr size_t kMaxLivePages = 60;
// The directory's data: the stream's commits (4), the live pages (4), then an entry per page.
constexpr int32_t kEntriesOffset = 8;
// A full directory takes 8 + 60 * 12 = 728 bytes of page data.
constexpr int32_t kEntrySize = 12;  // id, page number, version

// The byte i of the data of page id at version.
uint8_t PatternByte(uint32_t id, uint32_t version, int32_t i) {
  // Unsigned products wrap modulo 2^32, so the writer and a later checking process compute the
  // same byte. The offset takes part too, so data shifted within a page does not fit the pattern.
  uint32_t x = id * 0x9E3779B1u ^ version * 0x85EBCA77u ^ static_cast<uint32_t>(i) * 0xC2B2AE3Du;
  x ^= x >> 15;
  x *= 0x2C1B3C6Du;
  x ^= x >> 12;
  return static_cast<uint8_t>(x);
}

// Id and version stand in plain in the first 8 bytes and the pattern fills the rest, so size must
// be at least 8.
void FillPattern(uint8_t* data, int32_t size, uint32_t id, uint32_t version) {
  StoreValue(data, id);
  StoreValue(data + 4, version);
  for (int32_t i = 8; i < size; ++i) data[i] = PatternByte(id, version, i);
}

// A page that begins with version 4 but still has the tail of version 3 fails at the first byte
// where the two patterns differ.
bool HoldsPattern(const uint8_t* data, int32_t size, uint32_t id, uint32_t version) {
  if (LoadValue<uint32_t>(data) != id || LoadValue<uint32_t>(data + 4) != version) return false;
  for (int32_t i = 8; i < size; ++i)
    if (data[i] != PatternByte(id, version, i)) return false;
  return true;
}

// A directory entry without its id, which is the key of the map holding it.
struct TEntry {
  int32_t PageNo;
  uint32_t Version;
};

}  // namespace

void TPageModel::Apply(const TPagePlan& plan) {
  // Counted first, because the new commit number becomes the version of what the plan touches:
  // after 4 commits, pages changed or added now get version 5. NextId moves past the added ids, so
  // with NextId 10 and three additions the ids are 10, 11 and 12 and the next is 13; removed ids
  // are not used again.
  ++Commits;
  for (const uint32_t id : plan.Removed) Versions.erase(id);
  for (const uint32_t id : plan.Changed) Versions[id] = Commits;
  for (const uint32_t id : plan.Added) Versions[id] = Commits;
  NextId += static_cast<uint32_t>(plan.Added.size());
}

TPageStream::TPageStream(uint64_t seed, int32_t directoryPageNo, int32_t sessionID)
    : FRandom(seed), FDirectoryPageNo(directoryPageNo), FSessionID(sessionID) {}

int32_t TPageStream::CreateDirectory(TOrvDiskPageManager& manager, int32_t sessionID) {
  int32_t pageNo;
  {
    // The zeroed page reads as commit 0 with no entries, which is exactly a new TPageModel. The
    // inner block ends the guard's life before the changes are applied.
    TOrvPageGuard page = TOrvPageGuard::Add(manager, sessionID, ptTableRecord);
    std::memset(page->GetPageData(), 0, static_cast<size_t>(page->GetPageDataSize()));
    pageNo = page->GetPageNo();
  }
  manager.ApplyChanges(sessionID);
  return pageNo;
}

std::vector<TPageModel> TPageStream::Models(uint64_t seed, int32_t count) {
  // No page manager is involved, so the directory number -1 is not used. The result has count + 1
  // models, and the one at index n is the state after n commits.
  TPageStream stream(seed, -1);
  std::vector<TPageModel> models{stream.FModel};
  for (int32_t i = 0; i < count; ++i) {
    stream.FModel.Apply(stream.NextPlan());
    models.push_back(stream.FModel);
  }
  return models;
}

TPagePlan TPageStream::NextPlan() {
  TPagePlan plan;
  // The map yields ids in ascending order, so the same draw picks the same id in every process
  // that replays the seed.
  std::vector<uint32_t> live;
  for (const auto& entry : FModel.Versions) live.push_back(entry.first);
  // Uses the remainder rather than a standard distribution, whose results may differ between
  // library implementations. Adding, dropping or reordering draws changes every later plan of a
  // seed.
  const auto below = [this](size_t n) {
    return n == 0 ? size_t{0} : static_cast<size_t>(FRandom() % n);
  };
  // Removals: now and then a burst that frees half the pages, so the file shrinks.
  const bool burst = below(8) == 0;
  size_t removals = burst ? live.size() / 2 : below(3);
  // With fewer than 4 live pages nothing is removed, which lets a small stream grow.
  if (live.size() < 4) removals = 0;
  for (size_t i = 0; i < removals && !live.empty(); ++i) {
    const size_t at = below(live.size());
    plan.Removed.push_back(live[at]);
    // Taken out of the live list, so an id is not removed twice and a removed page is not chosen
    // for a change.
    live.erase(live.begin() + static_cast<std::ptrdiff_t>(at));
  }
  // Up to three draws; a repeated id is skipped, so the plan may change fewer pages than were
  // drawn.
  const size_t changes = std::min(below(4), live.size());
  for (size_t i = 0; i < changes; ++i) {
    const uint32_t id = live[below(live.size())];
    if (std::find(plan.Changed.begin(), plan.Changed.end(), id) == plan.Changed.end())
      plan.Changed.push_back(id);
  }
  // Additions: now and then a burst, so the file grows by a step.
  size_t additions = below(8) == 0 ? 16 : below(4);
  // The live list holds at most kMaxLivePages, so the subtraction cannot wrap. With 55 pages left,
  // a burst of 16 is cut to 5.
  additions = std::min(additions, kMaxLivePages - live.size());
  for (size_t i = 0; i < additions; ++i)
    plan.Added.push_back(FModel.NextId + static_cast<uint32_t>(i));
  return plan;
}

void TPageStream::Commit(TOrvDiskPageManager& manager) {
  const TPagePlan plan = NextPlan();
  const uint32_t version = FModel.Commits + 1;
  // Works on a copy of the page map. If a step below throws, FPages and FModel still describe the
  // last commit, though the generator has already moved on.
  std::map<uint32_t, int32_t> pages = FPages;
  for (const uint32_t id : plan.Removed) {
    manager.RemovePage(FSessionID, pages.at(id));
    pages.erase(id);
  }
  for (const uint32_t id : plan.Changed) {
    TOrvPageGuard page = TOrvPageGuard::Get(manager, FSessionID, pages.at(id), ptTableRecord);
    FillPattern(page->GetPageData(), page->GetPageDataSize(), id, version);
    page->SetIsDirty(true);
  }
  for (const uint32_t id : plan.Added) {
    TOrvPageGuard page = TOrvPageGuard::Add(manager, FSessionID, ptTableRecord);
    FillPattern(page->GetPageData(), page->GetPageDataSize(), id, version);
    pages[id] = page->GetPageNo();
  }
  TPageModel next = FModel;
  next.Apply(plan);
  {
    // Written after the data pages, because the numbers of added pages are known only then.
    // Clearing the whole area removes entries left over from a longer list.
    TOrvPageGuard directory =
        TOrvPageGuard::Get(manager, FSessionID, FDirectoryPageNo, ptTableRecord);
    uint8_t* data = directory->GetPageData();
    std::memset(data, 0, static_cast<size_t>(directory->GetPageDataSize()));
    StoreValue(data, next.Commits);
    StoreValue(data + 4, static_cast<uint32_t>(pages.size()));
    uint8_t* entry = data + kEntriesOffset;
    for (const auto& [id, pageNo] : pages) {
      StoreValue(entry, id);
      StoreValue(entry + 4, pageNo);
      // The version comes from the next model, so an untouched page keeps the version of the
      // commit that last wrote it.
      StoreValue(entry + 8, next.Versions.at(id));
      entry += kEntrySize;
    }
    directory->SetIsDirty(true);
  }
  manager.ApplyChanges(FSessionID);
  FModel = next;
  FPages = std::move(pages);
}

int CheckStream(TOrvDiskPageManager& manager, int32_t directoryPageNo,
                const std::vector<const TPageModel*>& candidates, int64_t& pagesChecked,
                std::string& reason) {
  std::map<uint32_t, TEntry> entries;
  uint32_t commits;
  {
    TOrvPageGuard directory = TOrvPageGuard::Get(manager, 0, directoryPageNo, AnyPageType);
    const uint8_t* data = directory->GetPageData();
    commits = LoadValue<uint32_t>(data);
    const uint32_t count = LoadValue<uint32_t>(data + 4);
    // Checked before the entries are read, so a damaged count cannot lead the loop past the page's
    // data.
    if (count > kMaxLivePages) {
      reason = "the directory counts " + std::to_string(count) + " pages";
      return -1;
    }
    for (uint32_t i = 0; i < count; ++i) {
      const uint8_t* entry = data + kEntriesOffset + kEntrySize * i;
      entries[LoadValue<uint32_t>(entry)] = {LoadValue<int32_t>(entry + 4),
                                             LoadValue<uint32_t>(entry + 8)};
    }
  }
  ++pagesChecked;
  int match = -1;
  for (size_t c = 0; c < candidates.size() && match < 0; ++c) {
    const auto& versions = candidates[c]->Versions;
    // The candidate is taken as matching until a difference resets it to -1. With equal sizes,
    // finding each of its ids at the same version proves that the directory has no extra entries.
    match = static_cast<int>(c);
    if (candidates[c]->Commits != commits || versions.size() != entries.size()) match = -1;
    for (auto it = versions.begin(); match >= 0 && it != versions.end(); ++it) {
      const auto found = entries.find(it->first);
      if (found == entries.end() || found->second.Version != it->second) match = -1;
    }
  }
  if (match < 0) {
    reason = "the directory of commit " + std::to_string(commits) + " lists " +
             std::to_string(entries.size()) + " pages, matching none of the committed states";
    return -1;
  }
  TOrvDatabaseFreeSpaceManager& space = manager.GetFreeSpaceManager();
  if (!space.GetPageUsageFromPFS(directoryPageNo)) {
    reason = "the directory page is free in the maps";
    return -1;
  }
  manager.GetPageCount();  // reads the header under its lock
  const int32_t lastUsed = manager.GetDBHeader().LastUsedPageNo;
  for (const auto& [id, entry] : entries) {
    // Tested before the page is fetched, so a number beyond the used range gives a reason instead
    // of a read there.
    if (entry.PageNo > lastUsed) {
      reason = "page " + std::to_string(entry.PageNo) + " lies past the last page in use";
      return -1;
    }
    TOrvPageGuard page = TOrvPageGuard::Get(manager, 0, entry.PageNo, AnyPageType);
    ++pagesChecked;
    if (!HoldsPattern(page->GetPageData(), page->GetPageDataSize(), id, entry.Version)) {
      reason = "page " + std::to_string(entry.PageNo) + " of id " + std::to_string(id) +
               " does not hold version " + std::to_string(entry.Version);
      return -1;
    }
    // Intact contents are not enough: a page the maps call free could be handed out again and
    // overwritten.
    if (!space.GetPageUsageFromPFS(entry.PageNo)) {
      reason = "page " + std::to_string(entry.PageNo) + " is in use but free in the maps";
      return -1;
    }
  }
  return match;
}

// A missing journal gives false, and so does one whose first 8 bytes are all zero; a single
// nonzero byte among them counts as under way.
bool JournalIsUnderWay(const std::string& databaseFileName) {
  const std::string name = JournalFileName(databaseFileName);
  if (!PosixFileSystem().FileExists(name)) return false;
  uint8_t magic[8] = {};
  PosixFileSystem().OpenFile(name, fmOpenRead | fmShareDenyNone)->ReadAt(magic, sizeof magic, 0);
  return std::any_of(std::begin(magic), std::end(magic), [](uint8_t b) { return b != 0; });
}

std::string CheckHeaderAndSize(TOrvDiskPageManager& manager, const std::string& fileName) {
  manager.GetPageCount();  // reads the header under its lock
  const TOrvDBHeader& header = manager.GetDBHeader();
  const auto file = FileSystem().OpenFile(fileName, fmOpenRead | fmShareDenyNone);
  const int64_t size = file->GetSize();
  // Widened before multiplying, since 300000 pages of 8192 bytes already exceed the range of 32
  // bits signed.
  const int64_t expected =
      manager.GetOffsetToFirstPage() + int64_t{header.TotalPageCount} * header.PageSize;
  if (size != expected)
    return "the file holds " + std::to_string(size) + " bytes, the header counts " +
           std::to_string(expected);
  // Only the value 2 passes. The size is compared first, so when both are off the size is the
  // reason returned.
  if (header.WriteChangesState != 2) return "the header is marked as being changed";
  return {};
}

}  // namespace orv::testing
