// The collation guard of a database file. Text keys are ordered by the locale's collator, whose
// order can change when the system's ICU is upgraded; a B-tree built under one order and searched
// under another misses rows. So each file records the collator its text indexes were built
// under, and every open compares it with the collator in force.
//
// The record is an internal file of its own (page type ptFileSystemDirectory), listed in the
// system directory under dbftCollationVersion. Readers that do not know that item never reach
// it: they find their files by their own item types and write the directory back with every
// item it holds. Its content (little-endian, no padding):
//
//   0  4 bytes  the collator's version, as ICU gives it
//   4  1 byte   n, the length of the locale name (1..64)
//   5  n bytes  the locale name, ASCII
//
// At open, for the first session, before anything is read:
//  - no record: a writable open records the collator in force (no rebuild: the indexes were built
//    by a program that did not record its collator, taken to be this one); a read-only open
//    goes on;
//  - the record names the collator in force: nothing;
//  - otherwise (a content that is not a record counts as another collator): a read-only open
//    raises 20558; a writable open rebuilds every permanent index holding a text key, table by
//    table, each opened exclusively and committed, showing the progress, then records the
//    collator in force. The user stopping the progress raises 20559; tables done stay done and
//    the next open rebuilds again.
// The record is read and written under the tables lock (the directory read again first), so two
// programs opening the file at once do not both add one. The lock is not held over the rebuild,
// since each table's open takes it; two programs rebuilding at once rebuild twice, which is
// harmless, or one meets the other's exclusive open and fails with its error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/os/Collation.h"

namespace orv {

class TOrvBaseSession;
class TOrvDiskDatabaseData;
class TOrvSystemDirectory;

// The record's content for a collator, and the collator a content names (nullopt when the bytes
// are not a record).
std::vector<uint8_t> StoreCollationRecord(const TCollationVersion& version);
std::optional<TCollationVersion> LoadCollationRecord(const std::vector<uint8_t>& content);

// What the user sees while indexes are rebuilt: the session layer shows the engine's wait
// dialog. Step answers False when the user asked to stop.
class TOrvRebuildProgress {
public:
  virtual ~TOrvRebuildProgress() = default;
  virtual void Begin(const std::string& message) = 0;
  virtual bool Step(int position) = 0;
  virtual void End() noexcept = 0;
};

class TOrvCollationGuard {
public:
  // progress may be nil: nothing is shown.
  TOrvCollationGuard(TOrvDiskDatabaseData& database, TOrvSystemDirectory& directory,
                     TOrvRebuildProgress* progress);

  // The check at open (see above), for the session that opened the file, connected with its id.
  void Check(TOrvBaseSession& session, bool readOnly);

  // The record's content, or nullopt when the directory lists none.
  std::optional<std::vector<uint8_t>> ReadRecord();
  // Replaces the record's content (adding the file and its directory item when there is none)
  // and applies the engine session's pages.
  void WriteRecord(const std::vector<uint8_t>& content);

private:
  void RebuildTextIndexes(TOrvBaseSession& session);

  TOrvDiskDatabaseData& FDatabase;
  TOrvSystemDirectory& FDirectory;
  TOrvRebuildProgress* FProgress;
};

}  // namespace orv
