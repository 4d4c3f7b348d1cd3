// The restructure of a table: its records copied into a table built anew with the requested
// structure, which takes the old table's place. The old table steps aside under a temporary name
// ("OLD_" + name + "_" + a GUID) and is deleted only once the new table is complete, so that at
// every moment one of the two holds every record; a restructure cut short by a crash is finished
// backwards at the next open (OrvRestructureRecovery.cpp).
#include <exception>
#include <memory>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvTable.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvTypes.h"
#include "engine/storage/OrvCursor.h"
#include "engine/storage/OrvFieldManager.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/Format.h"
#include "platform/os/SystemServices.h"

namespace orv {

namespace {

int32_t FieldNoByObjectID(const TOrvFieldDefs& defs, int32_t objectID) {
  for (int32_t i = 0; i < defs.GetCount(); ++i)
    if (defs.GetDef(i)->GetObjectID() == objectID) return i;
  return -1;
}

int32_t FieldNoByName(const TOrvFieldDefs& defs, const std::string& name) {
  for (int32_t i = 0; i < defs.GetCount(); ++i)
    if (SameAsciiText(defs.GetDef(i)->GetName(), name)) return i;
  return -1;
}

}  // namespace

std::unique_ptr<TOrvTable> TOrvTable::SiblingTable(const std::string& name) const {
  auto table = std::make_unique<TOrvTable>(nullptr);
  table->SetInMemory(GetInMemory());
  table->SetTemporary(FTemporary);
  table->SetSessionName(GetSessionName());
  table->SetDatabaseName(GetDatabaseName());
  table->FIgnoreDesignMode = FIgnoreDesignMode;
  table->SetTableName(name);
  return table;
}

void TOrvTable::ContinueAutoincCounters(TOrvTable& dest) {
  TOrvCursor& source = GetHandle();
  TOrvCursor& target = dest.GetHandle();
  const TOrvFieldDefs& sourceFields = source.GetFieldDefs();
  const TOrvFieldDefs& destFields = target.GetFieldDefs();
  TOrvAdvFieldDefs& wanted = RestructureFieldDefs();
  for (int32_t i = 0; i < wanted.GetCount(); ++i) {
    const int32_t from = FieldNoByObjectID(sourceFields, wanted.GetDef(i)->GetObjectID());
    const int32_t to = FieldNoByName(destFields, wanted.GetDef(i)->GetName());
    if (from < 0 || to < 0 || !IsAutoincType(sourceFields.GetDef(from)->GetAdvancedFieldType()) ||
        !IsAutoincType(destFields.GetDef(to)->GetAdvancedFieldType()))
      continue;
    const int64_t counter = source.GetAutoincCounter(from);
    if (AutoincCounterCanBeRight(*sourceFields.GetDef(from), counter))
      target.ContinueAutoincCounter(to, counter);
  }
}

bool TOrvTable::RestructureTable() {
  std::string log;
  return RestructureTable(log);
}

bool TOrvTable::RestructureTable(std::string& log) {
  CheckInactive();
  {
    // Before anything changes: the rename below would refuse with its own code.
    TOrvDBFlagScope flag(*this, DBFlagTable);
    CheckNotInTransaction("RestructureTable", 20180);
  }
  const std::string name = FTableName;
  // The requested structure; opening the old table reads its stored one into the copies.
  TOrvAdvFieldDefs wantedFields;
  wantedFields.Assign(RestructureFieldDefs());
  RenameTable("OLD_" + name + "_" + NewGUIDString());

  // The old table takes the name back, in place of whatever part of a new table was made.
  const auto restoreName = [&] {
    Close();
    std::unique_ptr<TOrvTable> fresh = SiblingTable(name);
    if (fresh->Exists()) fresh->DeleteTable();
    RenameTable(name);
  };

  try {
    std::unique_ptr<TOrvTable> fresh = SiblingTable(name);
    fresh->AdvFieldDefs().Assign(wantedFields);
    fresh->AdvIndexDefs().Assign(RestructureIndexDefs());
    try {
      fresh->CreateTable();
    } catch (const std::exception& error) {
      const auto* orvError = dynamic_cast<const EOrvException*>(&error);
      if (orvError && orvError->NativeError == 20182) {
        throw EOrvException(20180, "Cannot perform '%s' operation on a database in a transaction",
                            {"RestructureTable"});
      }
      log += Format("Error restructuring table. Cannot create table due to error: %s\n",
                    {std::string(error.what())});
      restoreName();
      return false;
    }

    fresh->Open();
    Open();
    RestructureFieldDefs().Assign(wantedFields);
    const bool quiet = FTemporary || (GetDatabase() && GetDatabase()->GetSilentMode());
    TOrvProgressReport report("Restructure Table...", quiet, FBeforeRestructure,
                              FOnRestructureProgress, FAfterRestructure);
    report.Before(*this);
    const bool filtered = Filtered();
    SetFiltered(false);
    bool Continue = true;
    bool copied = false;
    try {
      copied = CopyRecordsInto(*fresh, log, Continue, false, true, report.ProgressEvent(), 0, 99);
    } catch (...) {
      SetFiltered(filtered);
      report.After(*this);
      throw;
    }
    SetFiltered(filtered);
    report.After(*this);
    fresh->Close();
    Close();

    if (copied) {
      try {
        DeleteTable();
        FTableName = name;
        return true;
      } catch (const std::exception& error) {
        log += Format("Error restructuring table. Cannot delete table due to error: %s\n",
                      {std::string(error.what())});
      }
    }
    fresh.reset();
    restoreName();
    return false;
  } catch (...) {
    if (FTableName != name) {
      try {
        restoreName();
      } catch (const std::exception&) {
        // The table stays under its temporary name, which the next open gives back; the
        // restructure's own error is the one to report.
      }
    }
    throw;
  }
}

}  // namespace orv
