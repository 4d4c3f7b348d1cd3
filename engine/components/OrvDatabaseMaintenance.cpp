// The maintenance of a database file: every operation that rebuilds it (compaction, repair, new
// settings, new password) copies its tables into a new file and puts that file in the old one's
// place; and the truncation and the copy behind an executable stub.
#include <algorithm>
#include <cerrno>
#include <exception>
#include <memory>
#include <vector>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvDatabaseReplace.h"
#include "engine/components/OrvLocalSession.h"
#include "engine/components/OrvTable.h"
#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/file/OrvRollbackJournal.h"
#include "platform/os/DateTime.h"
#include "platform/os/Exception.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Format.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

// Removes a database file that a failed rebuild made, with its journal.
void RemoveDatabaseFiles(const std::string& fileName) noexcept {
  for (const std::string& name : {fileName, JournalFileName(fileName)}) {
    try {
      if (FileSystem().FileExists(name)) FileSystem().DeleteFile(name);
    } catch (const std::exception&) {
      // What cannot be removed is left; the failure that brought us here is the one to report.
    }
  }
}

// Restores a setting of the database when the scope ends.
template <typename T>
class TSettingRestore {
public:
  explicit TSettingRestore(T& setting) : FSetting(setting), FSaved(setting) {}
  ~TSettingRestore() { FSetting = FSaved; }
  TSettingRestore(const TSettingRestore&) = delete;
  TSettingRestore& operator=(const TSettingRestore&) = delete;

private:
  T& FSetting;
  T FSaved;
};

// What a repair made of the table `name`: its rows in the new database (open), against the count
// the table held before the repair (-1 unknown); a table that lost rows adds its line to the log.
TOrvRepairedTable RepairedTable(TOrvDatabase& target, const std::string& name, int64_t rowsFound,
                                std::string& log) {
  TOrvRepairedTable repaired{name};
  TOrvTable copy(nullptr);
  copy.SetSessionName(target.GetSessionName());
  copy.SetDatabaseName(target.GetDatabaseName());
  copy.SetTableName(name);
  if (!copy.Exists()) {
    repaired.Lost = true;
    return repaired;
  }
  copy.Open();
  repaired.RowsCopied = copy.RecordCount();
  copy.Close();
  if (rowsFound < 0) return repaired;
  repaired.RowsLost = std::max<int64_t>(0, rowsFound - repaired.RowsCopied);
  if (repaired.RowsLost > 0)
    log += Format("Table '%s': %d records recovered, %d lost\n",
                  {name, repaired.RowsCopied, repaired.RowsLost});
  return repaired;
}

std::string WorkingCopyName(const std::string& fileName) { return fileName + ".tmp"; }
// The copy of the file that a repair opens and mends, so that the file itself is never written.
std::string MendedCopyName(const std::string& fileName) { return fileName + ".repair"; }

}  // namespace

TOrvDatabase::TRebuildSettings TOrvDatabase::CurrentSettings() const {
  return {FPassword, FCryptoAlgorithm, FPageSize, FPageCountInExtent, FMaxConnections};
}

bool TOrvDatabase::RebuildDatabase(const std::string& newDatabaseFileName, std::string& log,
                                   TOrvProgressReport& report, const TRebuildSettings& settings,
                                   bool ignoreErrors, int64_t extraBytes,
                                   const std::function<void()>& whileHeld) {
  CheckDatabaseName();
  CheckSessionName(true);
  CheckNotConnected();
  TSettingRestore exclusive(FExclusive);
  TSettingRestore silent(FSilentMode);
  TSettingRestore readOnly(FReadOnly);
  log.clear();
  FRepairedTables.clear();
  bool result = false;
  report.Before(*this);
  try {
    CheckFreeSpace(DatabaseFileSize(FDatabaseFileName) + extraBytes, newDatabaseFileName);
    auto target = std::make_unique<TOrvDatabase>(nullptr);
    target->SetDatabaseName(AppendNewGUIDString("TempDatabase"));
    target->SetSessionName(FSessionName);
    target->SetDatabaseFileName(newDatabaseFileName);
    target->SetPassword(settings.Password);
    target->SetCryptoAlgorithm(settings.CryptoAlgorithm);
    target->SetPageSize(settings.PageSize);
    target->SetPageCountInExtent(settings.PageCountInExtent);
    target->SetMaxConnections(settings.MaxConnections);
    target->SetSilentMode(true);
    try {
      target->CreateDatabase();
      target->Open();
    } catch (const std::exception& error) {
      const std::string text = Format("Create database error: '%s'", {std::string(error.what())});
      log += text;
      if (!ignoreErrors) throw EOrvException(30449, text);
      report.After(*this);
      return false;
    }

    // The source: held exclusively, read-only unless a repair may mend it, asking nothing.
    FExclusive = true;
    FSilentMode = true;
    FReadOnly = !ignoreErrors;
    Open();
    FHandle->SetSuppressDBHeaderErrors(true);
    bool Continue = true;
    try {
      // The engine's own listing: one that fails must fail the rebuild, never give no tables.
      std::vector<std::string> names;
      FHandle->GetTablesList(names);
      const int32_t count = static_cast<int32_t>(names.size());
      for (int32_t i = 0; i < count && Continue; ++i) {
        TOrvTable table(nullptr);
        table.SetSessionName(FSessionName);
        table.SetDatabaseName(FDatabaseName);
        table.SetTableName(names[static_cast<size_t>(i)]);
        int64_t rowsFound = -1;
        try {
          if (ignoreErrors) rowsFound = table.OpenForRepair();
          table.Open();
          table.Close();
          table.SetBeforeCopy([](TComponent&) {});
          table.SetAfterCopy([](TComponent&) {});
          table.SetOnCopyProgress(report.ProgressEvent());
          table.CopyTable(names[static_cast<size_t>(i)], log, Continue, newDatabaseFileName,
                          settings.Password, ignoreErrors, false, true, i * 100 / count,
                          (i + 1) * 100 / count);
        } catch (const std::exception& error) {
          const std::string text = Format("Problem occured while copying table '%s': '%s'",
                                          {names[static_cast<size_t>(i)],
                                           std::string(error.what())});
          if (!ignoreErrors) throw EOrvException(20199, text);
          log += text + "\n";
        }
        if (ignoreErrors)
          FRepairedTables.push_back(
              RepairedTable(*target, names[static_cast<size_t>(i)], rowsFound, log));
      }
      if (Continue) {
        if (ignoreErrors) CheckSomeTableRepaired(count);
        report.Progress(*this, 100, Continue);
        target->Close();
        target->TruncateDatabase();
        result = ignoreErrors || log.empty();
        if (result && whileHeld) whileHeld();
      }
    } catch (...) {
      FHandle->SetSuppressDBHeaderErrors(false);
      Close();
      throw;
    }
    FHandle->SetSuppressDBHeaderErrors(false);
    Close();
  } catch (...) {
    report.After(*this);
    throw;
  }
  report.After(*this);
  return result;
}

void TOrvDatabase::CheckSomeTableRepaired(int32_t listed) const {
  if (listed == 0 || std::any_of(FRepairedTables.begin(), FRepairedTables.end(),
                                 [](const TOrvRepairedTable& table) { return !table.Lost; }))
    return;
  throw EOrvException(20562, "The repair recovered no table: %d listed, none copied", {listed});
}

bool TOrvDatabase::RebuildInPlace(std::string& log, TOrvProgressReport& report,
                                  const TRebuildSettings& settings, bool ignoreErrors,
                                  int64_t extraBytes) {
  if (ignoreErrors) return RebuildMendedCopyInPlace(log, report, settings, extraBytes, {});
  const std::string workingCopy = WorkingCopyName(FDatabaseFileName);
  // The source, opened only to read, is replaced while its exclusive open still holds it, so
  // no other program can open it between the copy and the rename. A source this connection
  // does not hold alone (another connection of this program shares it) is closed first, and
  // the replacement's own hold then refuses.
  bool replaced = false;
  const auto replaceWhileHeld = [&] {
    auto* local = dynamic_cast<TOrvLocalSession*>(FHandle);
    if (!local || !local->HoldsDatabaseFileAlone()) return;
    ReplaceDatabaseFile(workingCopy, FDatabaseFileName, true);
    replaced = true;
  };
  TScopeGuard removeCopy([&] { RemoveDatabaseFiles(workingCopy); });
  if (!RebuildDatabase(workingCopy, log, report, settings, false, extraBytes, replaceWhileHeld)) return false;
  if (!replaced) ReplaceDatabaseFile(workingCopy, FDatabaseFileName, false);
  removeCopy.Dismiss();
  return true;
}

bool TOrvDatabase::RebuildMendedCopyInPlace(std::string& log, TOrvProgressReport& report,
                                            const TRebuildSettings& settings, int64_t extraBytes,
                                            const std::function<void()>& firstWhileHeld) {
  // The rebuild's opens mend what they read, and a writable connection writes at its close, so
  // the source is a copy of the file: the file itself is held exclusively from before that copy
  // until the rebuilt one has taken its place, and is never written. So no other program can
  // write into it meanwhile, and nothing a connection writes can appear beside the new file.
  const std::string original = FDatabaseFileName;
  const std::string mended = MendedCopyName(original);
  const std::string workingCopy = WorkingCopyName(original);
  CheckFreeSpace(2 * DatabaseFileSize(original) + extraBytes, original);
  bool done = false;
  {
    // Made before the hold and the name's restore, so it runs after both, as a failure's clean-up.
    TScopeGuard removeCopies([&] {
      RemoveDatabaseFiles(workingCopy);
      RemoveDatabaseFiles(mended);
    });
    TDatabaseFileHold hold(original);
    if (firstWhileHeld) firstWhileHeld();
    FileSystem().CopyFile(original, mended, false);
    TSettingRestore source(FDatabaseFileName);
    FDatabaseFileName = mended;
    done = RebuildDatabase(workingCopy, log, report, settings, true, 0,
                           [&] { ReplaceDatabaseFile(workingCopy, original, true); });
    removeCopies.Dismiss();
  }
  RemoveDatabaseFiles(mended);
  if (!done) RemoveDatabaseFiles(workingCopy);
  return done;
}

void TOrvDatabase::PrepareRebuild() {
  CheckDatabaseName();
  CheckSessionName(true);
  CheckNotConnected();
  TSettingRestore readOnly(FReadOnly);
  FReadOnly = true;
  Open();
  Close();
}

bool TOrvDatabase::CompactDatabase(const std::string& newDatabaseFileName) {
  PrepareRebuild();
  TOrvProgressReport report("Compacting Database...", FSilentMode, FBeforeCompact,
                            FOnCompactProgress, FAfterCompact);
  std::string log;
  TScopeGuard removeNew([&] { RemoveDatabaseFiles(newDatabaseFileName); });
  const bool done = RebuildDatabase(newDatabaseFileName, log, report, CurrentSettings(), false, 0);
  removeNew.Dismiss();
  if (!done) {
    RemoveDatabaseFiles(newDatabaseFileName);
    throw EOrvException(30456, "Operation %s failed: %s", {"CompactDatabase", log});
  }
  return true;
}

bool TOrvDatabase::CompactDatabase() {
  PrepareRebuild();
  TOrvProgressReport report("Compacting Database...", FSilentMode, FBeforeCompact,
                            FOnCompactProgress, FAfterCompact);
  std::string log;
  if (!RebuildInPlace(log, report, CurrentSettings(), false, 0))
    throw EOrvException(30456, "Operation %s failed: %s", {"CompactDatabase", log});
  return true;
}

bool TOrvDatabase::RepairDatabase(const std::string& newDatabaseFileName, std::string& log) {
  CheckDatabaseName();
  CheckSessionName(true);
  CheckNotConnected();
  Open();
  Close();
  TOrvProgressReport report("Repairing Database...", FSilentMode, FBeforeRepair,
                            FOnRepairProgress, FAfterRepair);
  return RebuildDatabase(newDatabaseFileName, log, report, CurrentSettings(), true, 0);
}

std::string TOrvDatabase::RepairDatabase() {
  CheckDatabaseName();
  CheckSessionName(true);
  CheckNotConnected();
  Open();
  Close();
  // The backup is the file as the repair finds it, taken under the repair's hold.
  const std::string backup = BackupFileName(FDatabaseFileName, Now());
  const auto keepBackup = [&] { MakeBackupCopy(FDatabaseFileName, backup); };
  TOrvProgressReport report("Repairing Database...", FSilentMode, FBeforeRepair,
                            FOnRepairProgress, FAfterRepair);
  std::string log;
  TScopeGuard removeBackup([&] { RemoveDatabaseFiles(backup); });
  const bool done =
      RebuildMendedCopyInPlace(log, report, CurrentSettings(), DatabaseFileSize(FDatabaseFileName), keepBackup);
  removeBackup.Dismiss();
  if (!done) {
    RemoveDatabaseFiles(backup);
    return log.empty() ? "Unknown error" : log;
  }
  if (log.empty()) {
    RemoveDatabaseFiles(backup);
  } else {
    log += Format("Original database kept as '%s'\n", {backup});
  }
  return log;
}

bool TOrvDatabase::ChangeDatabaseSettings(std::string& log, bool ignoreErrors,
                                          const std::string& newPassword,
                                          TOrvCryptoAlgorithm newCryptoAlgorithm,
                                          int32_t newPageSize, int32_t newPageCountInExtent,
                                          int32_t newMaxConnections) {
  CheckDatabaseName();
  CheckSessionName(true);
  CheckNotConnected();
  if (newMaxConnections <= 0)
    throw EOrvException(20274, "MaxConnections value must be positive ( >= 0)");
  PrepareRebuild();
  TOrvProgressReport report("Changing Database Settings...", FSilentMode,
                            FBeforeChangeDatabaseSettings, FOnChangeDatabaseSettingsProgress,
                            FAfterChangeDatabaseSettings);
  const TRebuildSettings settings{newPassword, newCryptoAlgorithm, newPageSize,
                                  newPageCountInExtent, newMaxConnections};
  if (!RebuildInPlace(log, report, settings, ignoreErrors, 0)) return false;
  FPassword = newPassword;
  FCryptoAlgorithm = newCryptoAlgorithm;
  return true;
}

std::string TOrvDatabase::ChangePassword(const std::string& newPassword) {
  return ChangePassword(newPassword, FCryptoAlgorithm);
}

std::string TOrvDatabase::ChangePassword(const std::string& newPassword,
                                         TOrvCryptoAlgorithm newCryptoAlgorithm) {
  // The page layout the new file keeps is the old file's, read by this open.
  PrepareRebuild();
  TOrvProgressReport report("Changing Database Password...", FSilentMode, FBeforeChangePassword,
                            FOnChangePasswordProgress, FAfterChangePassword);
  TRebuildSettings settings = CurrentSettings();
  settings.Password = newPassword;
  settings.CryptoAlgorithm = newCryptoAlgorithm;
  std::string log;
  if (!RebuildInPlace(log, report, settings, false, 0))
    throw EOrvException(30456, "Operation %s failed: %s", {"ChangePassword", log});
  FPassword = newPassword;
  FCryptoAlgorithm = newCryptoAlgorithm;
  return log;
}

void TOrvDatabase::TruncateDatabase() {
  CheckDatabaseName();
  CheckSessionName(true);
  CheckNotConnected();
  TSettingRestore exclusive(FExclusive);
  FExclusive = true;
  Open();
  TScopeGuard close([this] { Close(); });
  FOwnedHandle->TruncateDatabase();
}

void TOrvDatabase::MakeExecutableDatabase(const std::string& exeStubFileName,
                                          const std::string& exeDbFileName) {
  TFileSystem& files = FileSystem();
  std::unique_ptr<TFile> database =
      files.OpenFile(FDatabaseFileName, fmOpenRead | fmShareDenyWrite);
  std::unique_ptr<TFile> stub = files.OpenFile(exeStubFileName, fmOpenRead | fmShareDenyNone);
  std::unique_ptr<TFile> target = files.CreateFile(exeDbFileName, false);
  std::vector<uint8_t> chunk(1 << 20);
  for (TFile* source : {stub.get(), database.get()}) {
    for (;;) {
      const int32_t read = source->Read(chunk.data(), static_cast<int32_t>(chunk.size()));
      if (read <= 0) break;
      if (target->Write(chunk.data(), read) != read)
        throw EOSError::FromErrno(ENOSPC);
    }
  }
  target->Close();
}

}  // namespace orv
