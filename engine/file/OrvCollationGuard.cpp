/*
 * Decides at open whether a file's text indexes match the running collator, and rebuilds them or
 * refuses the open. Check drives the rest: it reads the record, compares it under the tables lock,
 * rebuilds with the lock released and writes the new record last. That order matters, since a
 * rebuild that throws leaves the old record in place and the next writable open starts again.
 * Record changes are made as pages of one engine session, which are applied or cancelled together.
 */
#include "engine/file/OrvCollationGuard.h"

#include <algorithm>
#include <memory>
#include <string>

#include "engine/file/OrvDiskDatabaseData.h"
#include "engine/file/OrvDiskFileLayout.h"
#include "engine/file/OrvDiskPageManager.h"
#include "engine/file/OrvDiskTableData.h"
#include "engine/file/OrvInternalTransactedFile.h"
#include "engine/file/OrvSystemDirectory.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvBaseSession.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvEngineCursor.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

// WriteRecord must write, apply and cancel under this same id, or the cancel would miss the
// changed pages.
constexpr int32_t kEngineSession = -2;
constexpr size_t kVersionSize = 4;
constexpr size_t kMaxLocaleSize = 64;

// "it 153.112.32.4": how messages name a collator.
std::string CollatorText(const TCollationVersion& version) {
  std::string text = version.Locale + " ";
  for (size_t i = 0; i < version.Version.size(); ++i) {
    if (i > 0) text += '.';
    text += std::to_string(version.Version[i]);
  }
  return text;
}

// Runs work under the tables lock, on the directory as the file holds it now (another program may
// have changed it since this open read it); answers what work answers.
template <class Work>
bool UnderTablesLock(TOrvDiskDatabaseData& database, TOrvSystemDirectory& directory, Work work) {
  // The lock comes before the reload; in the other order, work could decide on a directory changed
  // in between.
  TOrvTablesLock tables(database);
  directory.LoadDirectory();
  const bool result = work();
  tables.Release();
  return result;
}

// The progress shown for a scope: ended when the scope ends, also after an error.
class TProgressScope {
public:
  TProgressScope(TOrvRebuildProgress* progress, const std::string& message)
      : FProgress(progress) {
    if (FProgress) FProgress->Begin(message);
  }
  ~TProgressScope() {
    if (FProgress) FProgress->End();
  }
  TProgressScope(const TProgressScope&) = delete;
  TProgressScope& operator=(const TProgressScope&) = delete;

  // Without a progress to show nobody can ask to stop, so the answer is true and the rebuild runs
  // to its end.
  bool Step(int position) { return !FProgress || FProgress->Step(position); }

private:
  TOrvRebuildProgress* FProgress;
};

}  // namespace

std::vector<uint8_t> StoreCollationRecord(const TCollationVersion& version) {
  std::vector<uint8_t> content(version.Version.begin(), version.Version.end());
  content.push_back(static_cast<uint8_t>(version.Locale.size()));
  content.insert(content.end(), version.Locale.begin(), version.Locale.end());
  return content;
}

std::optional<TCollationVersion> LoadCollationRecord(const std::vector<uint8_t>& content) {
  // Exactly 4 bytes is refused too, since the length byte at index 4 is read next.
  if (content.size() <= kVersionSize) return std::nullopt;
  const size_t localeSize = content[kVersionSize];
  // The size must match exactly: a length byte of 2 needs 4 + 1 + 2 = 7 bytes, so both cut and
  // overlong contents are refused.
  if (localeSize == 0 || localeSize > kMaxLocaleSize ||
      content.size() != kVersionSize + 1 + localeSize)
    return std::nullopt;
  TCollationVersion version;
  std::copy(content.begin(), content.begin() + kVersionSize, version.Version.begin());
  version.Locale.assign(content.begin() + kVersionSize + 1, content.end());
  return version;
}

TOrvCollationGuard::TOrvCollationGuard(TOrvDiskDatabaseData& database,
                                       TOrvSystemDirectory& directory,
                                       TOrvRebuildProgress* progress)
    : FDatabase(database), FDirectory(directory), FProgress(progress) {}

void TOrvCollationGuard::Check(TOrvBaseSession& session, bool readOnly) {
  const TCollationVersion running = GetCollationVersion();
  if (readOnly) {
    const std::optional<std::vector<uint8_t>> content = ReadRecord();
    if (!content) return;
    const std::optional<TCollationVersion> recorded = LoadCollationRecord(*content);
    // An empty optional never equals a value, so a damaged record goes on to the error below.
    if (recorded == running) return;
    const std::string recordedText = recorded ? CollatorText(*recorded) : "(damaged record)";
    throw EOrvException(
        20558,
        "Cannot open database %s read-only: its text indexes are ordered by collation %s and "
        "this program orders text by %s. Open it once for writing to rebuild them",
        {FDatabase.GetDatabaseName(), recordedText, CollatorText(running)});
  }
  // True only for a record that was there and differs. When there was none, content stays empty
  // even after the write, so no rebuild follows.
  const bool rebuild = UnderTablesLock(FDatabase, FDirectory, [&] {
    const std::optional<std::vector<uint8_t>> content = ReadRecord();
    if (!content) WriteRecord(StoreCollationRecord(running));
    return content && LoadCollationRecord(*content) != running;
  });
  if (!rebuild) return;
  // Each table's open takes the tables lock for a moment, so it is not held over the rebuild.
  RebuildTextIndexes(session);
  // Reached only if no table's rebuild threw. The directory is loaded again because the lock was
  // free meanwhile.
  UnderTablesLock(FDatabase, FDirectory, [&] {
    WriteRecord(StoreCollationRecord(running));
    return true;
  });
}

std::optional<std::vector<uint8_t>> TOrvCollationGuard::ReadRecord() {
  const int32_t firstPageNo = FDirectory.GetFileFirstPageNo(dbftCollationVersion);
  if (firstPageNo == -1) return std::nullopt;
  TOrvInternalDBTransactedAccessFile file(*FDatabase.GetDiskPageManager(),
                                          ptFileSystemDirectory);
  file.OpenFile(firstPageNo);
  return file.ReadContent(kEngineSession, true);
}

// Call it with the tables lock held and the directory freshly loaded, as Check does; the directory
// decides between adding a file and rewriting the existing one.
void TOrvCollationGuard::WriteRecord(const std::vector<uint8_t>& content) {
  TOrvDiskPageManager& pages = *FDatabase.GetDiskPageManager();
  // The directory in memory goes back to the file's.
  TScopeGuard cancel([&] {
    pages.CancelChanges(kEngineSession);
    FDirectory.LoadDirectory();
  });
  TOrvInternalDBTransactedAccessFile file(pages, ptFileSystemDirectory);
  const int32_t firstPageNo = FDirectory.GetFileFirstPageNo(dbftCollationVersion);
  if (firstPageNo == -1) {
    // The file is created first because its start page number goes into the directory item.
    file.CreateFile(kEngineSession);
    FDirectory.CreateFile(dbftCollationVersion, file.GetStartPageNo());
    FDirectory.SaveDirectory();
  } else {
    file.OpenFile(firstPageNo);
  }
  file.WriteFile(kEngineSession, content.data(), static_cast<int32_t>(content.size()), acaNone, 0);
  pages.ApplyChanges(kEngineSession);
  // Dismissed only after the apply, so an error in ApplyChanges also cancels the pages and reloads
  // the directory.
  cancel.Dismiss();
}

void TOrvCollationGuard::RebuildTextIndexes(TOrvBaseSession& session) {
  std::vector<std::string> tables;
  FDatabase.GetTablesList(tables);
  TProgressScope progress(FProgress, "Rebuilding the text indexes of " +
                                         FDatabase.GetDatabaseName() +
                                         " for the collation in force");
  for (size_t i = 0; i < tables.size(); ++i) {
    // Asked before a table is opened, so a stop falls between tables. Three tables show 0, 33 and
    // 66; multiplying first keeps the integer division from giving 0 each time.
    if (!progress.Step(static_cast<int>(i * 100 / tables.size())))
      throw EOrvException(20559, "Rebuilding the text indexes of database %s was stopped",
                          {FDatabase.GetDatabaseName()});
    // An engine cursor with the table to itself; closing it lets the table data go.
    std::unique_ptr<TOrvCursor> cursor = CreateEngineCursor();
    cursor->SetSession(&session);
    cursor->SetTableName(tables[i]);
    cursor->SetExclusive(true);
    auto& table = static_cast<TOrvDiskTableData&>(*FDatabase.FindOrCreateTableData(*cursor));
    cursor->OpenTable(table);
    // Declared after the cursor, so it closes the table before the cursor is destroyed, even when
    // the rebuild throws; a failed OpenTable never reaches it.
    TScopeGuard close([&] { cursor->CloseTable(); });
    table.RebuildTextIndexes(*cursor);
  }

  // The answer is ignored: all tables are done, so a stop has nothing left to prevent.
  progress.Step(100);
}

}  // namespace orv
