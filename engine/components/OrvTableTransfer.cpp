// Copying a table into another table, of this database, of another database file or of the
// built-in MEMORY database, importing another dataset's records, exporting the table's records
// into another dataset, and writing a table out as an SQL script.
#include <cerrno>
#include <exception>
#include <memory>

#include "engine/components/OrvCopyRecords.h"
#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvTable.h"
#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvCursor.h"
#include "platform/data/Field.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/Exception.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Format.h"
#include "platform/os/ScopeGuard.h"
#include "platform/os/Stream.h"

namespace orv {

namespace {

// Moves whole tables between databases and datasets, definitions first and records after. Copy,
// import and export follow one course: prepare the destination, run the record copy between the
// progress report's before and after steps, then put the table back or close it. CopyTable and
// ExportTable note the table's place before they close and reopen it. Failures are raised or added
// to the caller's log, depending on the operation and on ignoreErrors; import and export judge
// success by whether that log changed. The SQL export needs a closed table and builds the whole
// script in memory before writing it.
constexpr const char* MemoryDatabaseName = "MEMORY";

// Leaves a table as it was found: closed, or open on the same record.
class TTablePlace {
public:
  // Must be built before the caller closes the table, as the bookmark is taken only while it is
  // open.
  explicit TTablePlace(TOrvTable& table)
      : FTable(table), FWasOpen(table.Active()),
        FBookmark(FWasOpen ? table.GetBookmark() : TBookmark()) {}
  // Does not reopen the table: a caller that closed it has to open it again first. A bookmark that
  // is no longer valid is ignored and the table stays where it stands.
  void Restore() {
    if (!FWasOpen) {
      FTable.Close();
      return;
    }
    if (!FBookmark.empty() && FTable.BookmarkValid(FBookmark)) FTable.GotoBookmark(FBookmark);
  }

private:
  TOrvTable& FTable;
  // Declared before FBookmark because members are initialised in declaration order and the
  // bookmark's initialiser reads this flag.
  bool FWasOpen;
  TBookmark FBookmark;
};

// Runs work between the report's before and after steps; `end` follows the after step whether
// work returns or raises.
template <typename Work, typename End>
auto RunReported(TOrvProgressReport& report, TComponent& sender, Work&& work, End&& end) {
  report.Before(sender);
  try {
    // Held in a variable so that the after step and `end` run before it is returned.
    auto result = work();
    report.After(sender);
    end();
    return result;
  } catch (...) {
    report.After(sender);
    end();
    throw;
  }
}

// Copies every record of source into dest with the report's progress, each failure logged and
// passed over; a copy that logged anything adds failedText (with "%s" for the copy's log) to log.
void CopyAllRecords(TDataSet& owner, TDataSet& source, TDataSet& dest, TOrvProgressReport& report,
                    const char* failedText, std::string& log) {
  // A log of this copy's own shows whether it failed on anything, whatever the caller's log
  // already holds.
  std::string copyLog;
  bool Continue = true;
  CopyDataSetRecords(&owner, source, dest, copyLog, Continue, true, false, report.ProgressEvent(),
                     0, 100);
  if (!copyLog.empty()) log += Format(failedText, {copyLog});
}

}  // namespace

bool TOrvTable::QuietProgress() const {
  return FTemporary || (GetDatabase() && GetDatabase()->GetSilentMode());
}

// The short form raises its errors, refuses an existing destination table and copies the indexes.
// What the longer form puts in log and Continue is dropped.
bool TOrvTable::CopyTable(const std::string& newTableName, const std::string& destDatabaseFileName,
                          const std::string& destDatabasePassword) {
  std::string log;
  bool Continue = true;
  return CopyTable(newTableName, log, Continue, destDatabaseFileName, destDatabasePassword, false,
                   false, true, 0, 100);
}

bool TOrvTable::CopyTable(const std::string& newTableName, std::string& log, bool& Continue,
                          const std::string& destDatabaseFileName,
                          const std::string& destDatabasePassword, bool ignoreErrors,
                          bool overwriteExistingTable, bool copyIndexes, int32_t minProgress,
                          int32_t maxProgress) {
  TTablePlace place(*this);
  Close();
  Open();
  // The name is matched without regard to case, and MEMORY stands in place of a file, so no
  // temporary database object is made for it. An empty name means this table's own database.
  const bool toMemory = SameAsciiText(destDatabaseFileName, MemoryDatabaseName);
  std::unique_ptr<TOrvDatabase> destDatabase;
  if (!destDatabaseFileName.empty() && !toMemory) {
    destDatabase = std::make_unique<TOrvDatabase>(nullptr);
    // The generated name keeps this object apart from the session's other databases; dest is later
    // given the same name and session name to reach it.
    destDatabase->SetDatabaseName(AppendNewGUIDString("TempDb"));
    destDatabase->SetSessionName(GetSessionName());
    destDatabase->SetDatabaseFileName(destDatabaseFileName);
    destDatabase->SetPassword(destDatabasePassword);
    try {
      destDatabase->Open();
    } catch (const std::exception& error) {
      if (!ignoreErrors) throw;
      log += std::string(error.what()) + "\n";
      place.Restore();
      return false;
    }
  }
  // destName is what the new table connects by, while destFileName below serves the messages. For
  // a separate file the first is the generated TempDb name and the second is the path passed in.
  const std::string destName = toMemory       ? MemoryDatabaseName
                               : destDatabase ? destDatabase->GetDatabaseName()
                                              : GetDatabaseName();
  const std::string destFileName = toMemory       ? MemoryDatabaseName
                                   : destDatabase ? destDatabaseFileName
                                   : GetDatabase() ? GetDatabase()->GetDatabaseFileName()
                                                   : GetDatabaseName();
  // Refusals raised, or logged with the result False.
  auto refuse = [&](int32_t code, const std::string& text) {
    if (!ignoreErrors) throw EOrvException(code, text);
    log += text;
    return false;
  };

  // The names are compared without regard to case, so "people" is refused for PEOPLE. The place is
  // restored first because refuse may raise.
  if (!destDatabase && !toMemory && SameAsciiText(newTableName, FTableName)) {
    place.Restore();
    return refuse(30447, "Cannot copy table '" + destFileName + "." + FTableName +
                             "' into it self");
  }
  // Raised even with ignoreErrors, since it does not go through refuse.
  for (int i = 0; i < FieldDefs().Count(); ++i) {
    if (!FindField(FieldDefs().Items(i).Name())) {
      throw EOrvException(20297, "Cannot copy table \"%s\". Field object for field \"%s\" is not "
                                 "created.",
                          {FTableName, FieldDefs().Items(i).Name()});
    }
  }
  TOrvProgressReport report("Copy Table...", QuietProgress(), FBeforeCopy, FOnCopyProgress,
                            FAfterCopy);
  return RunReported(
      report, *this,
      [&] {
        auto dest = std::make_unique<TOrvTable>(nullptr);
        // The in-memory and temporary settings are carried over unless the destination is a
        // separate file.
        if (!destDatabase) {
          dest->SetInMemory(GetInMemory());
          dest->SetTemporary(FTemporary);
        }
        dest->SetSessionName(GetSessionName());
        dest->SetDatabaseName(destName);
        dest->SetTableName(newTableName);
        dest->AdvFieldDefs().Assign(RestructureFieldDefs());
        if (copyIndexes) dest->AdvIndexDefs().Assign(RestructureIndexDefs());
        const std::string target = destFileName + "." + newTableName;
        if (dest->Exists()) {
          if (!overwriteExistingTable) {
            return refuse(toMemory ? 10515 : 30448, "Table '" + target + "' already exists");
          }
          dest->DeleteTable();
        }
        try {
          dest->CreateTable();
        } catch (const std::exception& error) {
          return refuse(30450, "Create table '" + target + "' error: '" + error.what() + "'");
        }
        dest->Open();
        // Declared after dest, so it runs before dest is destroyed, and it closes the copy even
        // when copying the records raises. `end` restores this table after that.
        TScopeGuard closeDest([&] { dest->Close(); });
        CopyRecordsInto(*dest, log, Continue, ignoreErrors, false, report.ProgressEvent(), minProgress,
                        maxProgress);
        return true;
      },
      [&] { place.Restore(); });
}

bool TOrvTable::CopyRecordsInto(TOrvTable& dest, std::string& log, bool& Continue,
                                bool ignoreErrors, bool matchByObjectID,
                                const TOrvProgressEvent& onProgress, int32_t minProgress,
                                int32_t maxProgress) {
  // One write for all the records where no other program writes the destination: a commit per
  // record costs the journal's flushes each time. A copy that goes on past failed records keeps
  // a write per record, so that a record that fails leaves nothing of itself behind.
  TOrvCursor& cursor = dest.GetHandle();
  const bool batch = !ignoreErrors && dest.GetDatabase() && !dest.GetDatabase()->GetMultiUser();
  if (batch) cursor.BeginBatchUpdate();
  try {
    const bool copied = CopyDataSetRecords(this, *this, dest, log, Continue, ignoreErrors,
                                           matchByObjectID, onProgress, minProgress, maxProgress);
    // IDs given out and since deleted stay given out: rows elsewhere may still name them.
    ContinueAutoincCounters(dest);
    // The autoincrement counters are carried over before the batch ends, so they belong to the
    // same batch as the records.
    if (batch) cursor.EndBatchUpdate();
    return copied;
  } catch (...) {
    if (batch) {
      try {
        cursor.CancelBatchUpdate();
      } catch (const std::exception&) {
        // The copy's own error is the one to report; the destination is dropped by the caller.
      }
    }
    // Rethrows the copy's error: the inner handler has ended by now, so a failed cancel does not
    // replace it.
    throw;
  }
}

bool TOrvTable::ImportTable(TDataSet& sourceTable) {
  std::string log;
  return ImportTable(sourceTable, log, nullptr);
}

bool TOrvTable::ImportTable(TDataSet& sourceTable, std::string& log,
                            const TIndexDefs* indexDefs) {
  SetFiltered(false);
  const std::string atEntry = log;
  CheckInactive();
  // CreateTable below works from these definitions, so whatever the table object held before has
  // to go first.
  FieldDefs().Clear();
  IndexDefs().Clear();
  AdvFieldDefs().Clear();
  AdvIndexDefs().Clear();
  // An engine source brings its own advanced definitions, and indexDefs is not looked at. Any
  // other dataset gives plain field definitions, with the indexes taken from indexDefs if it is
  // not null.
  if (auto* source = dynamic_cast<TOrvDataSet*>(&sourceTable)) {
    AdvFieldDefs().Assign(source->AdvFieldDefs());
    AdvIndexDefs().Assign(source->AdvIndexDefs());
  } else {
    sourceTable.FieldDefs().Update();
    FieldDefs().Assign(sourceTable.FieldDefs());
    bool primaryNamed = false;
    for (int i = 0; indexDefs && i < indexDefs->Count(); ++i) {
      const TIndexDef& def = indexDefs->Items(i);
      // The skipped index leaves a line in the log, so the import returns false in the end even
      // when all the records came in.
      if (def.Fields().empty()) {
        log += Format("Cannot import index '%s'. Index type is not supported, index skipped",
                      {def.Name()});
        continue;
      }
      std::string name = def.Name();
      if (name.empty() && !primaryNamed) {
        name = "idxPrimaryKey";
        primaryNamed = true;
      }
      IndexDefs().Add(name, def.Fields(), def.Options()).SetDescFields(def.DescFields());
    }
  }
  try {
    CreateTable();
  } catch (const std::exception& error) {
    // The report has not started yet, so a failed create fires neither the before nor the after
    // step.
    log += Format("Error importing table. Cannot create table due to error: %s\n",
                  {std::string(error.what())});
    return false;
  }
  Open();
  TOrvProgressReport report("Import Table...", QuietProgress(), FBeforeImport, FOnImportProgress,
                            FAfterImport);
  return RunReported(
      report, *this,
      [&] {
        CopyAllRecords(*this, sourceTable, *this, report,
                       "Error importing table. Cannot copy data due to error: %s\n", log);
        return log == atEntry;
      },
      [&] { Close(); });
}

bool TOrvTable::ExportTable(TDataSet& destination, const TCreateTableProc& createTable) {
  std::string log;
  return ExportTable(destination, createTable, log);
}

bool TOrvTable::ExportTable(TDataSet& destination, const TCreateTableProc& createTable,
                            std::string& log) {
  const std::string atEntry = log;
  TTablePlace place(*this);
  destination.Close();
  Close();
  Open();
  CheckedHandle(10262);
  // The destination is given field definitions but no index definitions, in either branch.
  if (auto* engineDataSet = dynamic_cast<TOrvDataSet*>(&destination)) {
    engineDataSet->AdvFieldDefs().Assign(AdvFieldDefs());
  } else {
    destination.FieldDefs().Assign(FieldDefs());
  }
  // A step that fails ends the export with its line logged.
  auto attempt = [&](const char* text, auto&& step) {
    try {
      step();
      return true;
    } catch (const std::exception& error) {
      log += Format(text, {std::string(error.what())});
      place.Restore();
      return false;
    }
  };
  // The order matters: || stops at the first failure, so a destination that could not be made is
  // not opened.
  if (!attempt("Error exporting table. Cannot create table due to error: %s\n",
               [&] {
                 if (createTable) createTable(destination);
               }) ||
      !attempt("Error exporting table. Cannot open destination table due to error: %s\n", [&] {
        destination.Open();
        // Cleared on the definitions and the field objects alike, once the destination is open, so
        // that a NULL in a required column does not stop a record from being posted.
        for (int i = 0; i < destination.FieldDefs().Count(); ++i)
          destination.FieldDefs().Items(i).SetRequired(false);
        for (int i = 0; i < destination.FieldCount(); ++i)
          destination.Fields()[i]->SetRequired(false);
      })) {
    return false;
  }
  TOrvProgressReport report("Export Table...", QuietProgress(), FBeforeExport, FOnExportProgress,
                            FAfterExport);
  return RunReported(
      report, *this,
      [&] {
        CopyAllRecords(*this, *this, destination, report,
                       "Error exporting table. Cannot copy data due to error: %s\n", log);
        return log == atEntry;
      },
      [&] { place.Restore(); });
}

std::string TOrvTable::ExportToSQL() {
  CheckInactive();
  Open();
  // The script is complete before the guard closes the table, because the return value is built
  // before the locals are destroyed.
  TScopeGuard close([this] { Close(); });
  return TableSqlScript(FTableName, AdvFieldDefs(), AdvIndexDefs(), FExportToSqlOptions, *this);
}

void TOrvTable::ExportToSQL(TStream& stream) {
  const AnsiString text = SqlScriptToAnsi(ExportToSQL(), FTableName);
  stream.WriteBuffer(text.bytes().data(), static_cast<int32_t>(text.bytes().size()));
}

void TOrvTable::ExportToSQL(const std::string& fileName) {
  // The script is made before the file, so an export that raises creates no file.
  const AnsiString text = SqlScriptToAnsi(ExportToSQL(), FTableName);
  std::unique_ptr<TFile> file = FileSystem().CreateFile(fileName, false);
  const std::string& bytes = text.bytes();
  // A short write brings no error number with it, so it is reported as a full disk.
  if (file->Write(bytes.data(), static_cast<int32_t>(bytes.size())) !=
      static_cast<int32_t>(bytes.size())) {
    throw EOSError::FromErrno(ENOSPC);
  }
  file->Close();
}

}  // namespace orv
