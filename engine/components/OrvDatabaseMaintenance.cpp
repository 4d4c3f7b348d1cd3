// The maintenance of a database file: every operation that rebuilds it (compaction, repair, new
// settings, new password) copies its tables into a new file and puts that file in the old one's
// place; and the truncation and the copy behind an executable stub.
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

// Restores a flag of the database when the scope ends.
class TFlagRestore {
public:
  explicit TFlagRestore(bool& flag) : FFlag(flag), FSaved(flag) {}
  ~TFlagRestore() { FFlag = FSaved; }
  TFlagRestore(const TFlagRestore&) = delete;
  TFlagRestore& operator=(const TFlagRestore&) = delete;

private:
  bool& FFlag;
  bool FSaved;
};

std::string WorkingCopyName(const std::string& fileName) { return fileName + ".tmp"; }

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
  TFlagRestore exclusive(FExclusive);
  TFlagRestore silent(FSilentMode);
  TFlagRestore readOnly(FReadOnly);
  log.clear();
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
        try {
          if (ignoreErrors) table.OpenForRepair();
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
      }
      if (Continue) {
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

bool TOrvDatabase::RebuildInPlace(std::string& log, TOrvProgressReport& report,
                                  const TRebuildSettings& settings, bool ignoreErrors,
                                  int64_t extraBytes) {
  const std::string workingCopy = WorkingCopyName(FDatabaseFileName);
  try {
    // A rebuild that only reads the source replaces it while its exclusive open still holds it,
    // so no other program can open it between the copy and the rename. A repair's source is
    // writable (its opens mend it) and is closed first, so that nothing it writes at its close
    // can reach the new file's name; so is a source this connection does not hold alone (another
    // connection of this program shares it), and the replacement's own hold then refuses.
    bool replaced = false;
    const auto replaceWhileHeld = [&] {
      auto* local = dynamic_cast<TOrvLocalSession*>(FHandle);
      if (ignoreErrors || !local || !local->HoldsDatabaseFileAlone()) return;
      ReplaceDatabaseFile(workingCopy, FDatabaseFileName, true);
      replaced = true;
    };
    if (!RebuildDatabase(workingCopy, log, report, settings, ignoreErrors, extraBytes,
                         replaceWhileHeld)) {
      RemoveDatabaseFiles(workingCopy);
      return false;
    }
    if (!replaced) ReplaceDatabaseFile(workingCopy, FDatabaseFileName, false);
  } catch (...) {
    RemoveDatabaseFiles(workingCopy);
    throw;
  }
  return true;
}

void TOrvDatabase::PrepareRebuild() {
  CheckDatabaseName();
  CheckSessionName(true);
  CheckNotConnected();
  TFlagRestore readOnly(FReadOnly);
  FReadOnly = true;
  Open();
  Close();
}

bool TOrvDatabase::CompactDatabase(const std::string& newDatabaseFileName) {
  PrepareRebuild();
  TOrvProgressReport report("Compacting Database...", FSilentMode, FBeforeCompact,
                            FOnCompactProgress, FAfterCompact);
  std::string log;
  bool done = false;
  try {
    done = RebuildDatabase(newDatabaseFileName, log, report, CurrentSettings(), false, 0);
  } catch (...) {
    RemoveDatabaseFiles(newDatabaseFileName);
    throw;
  }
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
  // The backup of the file as it stands, taken before anything opens it to mend it; counted in
  // the free space with the new file.
  const int64_t size = DatabaseFileSize(FDatabaseFileName);
  CheckFreeSpace(2 * size, FDatabaseFileName);
  const std::string backup = BackupFileName(FDatabaseFileName, Now());
  MakeBackupCopy(FDatabaseFileName, backup);
  TOrvProgressReport report("Repairing Database...", FSilentMode, FBeforeRepair,
                            FOnRepairProgress, FAfterRepair);
  std::string log;
  bool done = false;
  try {
    done = RebuildInPlace(log, report, CurrentSettings(), true, 0);
  } catch (...) {
    RemoveDatabaseFiles(backup);
    throw;
  }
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
  TFlagRestore exclusive(FExclusive);
  FExclusive = true;
  Open();
  try {
    FOwnedHandle->TruncateDatabase();
  } catch (...) {
    Close();
    throw;
  }
  Close();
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
