/*
 * Runs an SQL text through a statement processor and lends the result cursor to the dataset as its
 * rows. Open arrives through CreateHandle and ExecSQL comes directly; both meet in
 * ExecuteStatement, which prepares, fills the parameters and runs. SetPrepState makes and frees
 * the processor, and Prepare, UnPrepare and the clearing of the last usage flag lead to it. The
 * master link re-enters the same path through RefreshParams, which closes and opens the query.
 */
#include "engine/components/OrvQuery.h"

#include <algorithm>
#include <limits>

#include "engine/components/OrvDatabase.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvCursor.h"
#include "platform/data/DataTexts.h"
#include "platform/data/DatabaseError.h"

namespace orv {

namespace {

// Keeps a database silent for a scope and gives it its mode back afterwards.
class TSilentScope {
public:
  // The old mode is read before the body changes it, so a database already silent stays silent
  // after the scope. Without a database both ends do nothing.
  explicit TSilentScope(TOrvDatabase* database)
      : FDatabase(database), FWas(database && database->GetSilentMode()) {
    if (FDatabase) FDatabase->SetSilentMode(true);
  }
  ~TSilentScope() {
    if (FDatabase) FDatabase->SetSilentMode(FWas);
  }
  TSilentScope(const TSilentScope&) = delete;
  TSilentScope& operator=(const TSilentScope&) = delete;

private:
  TOrvDatabase* FDatabase;
  bool FWas;
};

}  // namespace

// ---- TOrvQueryDataLink ----

TDataSet* TOrvQueryDataLink::GetDetailDataSet() const { return &FQuery; }

void TOrvQueryDataLink::ActiveChanged() {
  if (FQuery.Active()) FQuery.RefreshParams();
}

void TOrvQueryDataLink::RecordChanged(TField* field) {
  // A field is given when only that field of the master changed, which does not run the query
  // again; null stands for the whole record.
  if (!field && FQuery.Active()) FQuery.RefreshParams();
}

void TOrvQueryDataLink::CheckBrowseMode() {
  if (FQuery.Active()) FQuery.CheckBrowseMode();
}

// ---- TOrvQuery ----

TOrvQuery::TOrvQuery(TComponent* owner) : TOrvDataSet(owner) {
  FSQL.SetOnChange([this] { QueryChanged(); });
}

TOrvQuery::~TOrvQuery() {
  CloseQuietly();
  try {
    UnPrepare();
  } catch (...) {
    // A destructor frees quietly.
  }
  FDataLink.SetDataSource(nullptr);
}

void TOrvQuery::SetSQL(const std::string& text) {
  if (text == FSQL.Text()) return;
  Close();
  UnPrepare();
  FSQL.BeginUpdate();
  FSQL.SetText(text);
  FSQL.EndUpdate();
}

void TOrvQuery::QueryChanged() {
  Close();
  UnPrepare();
  // Must follow UnPrepare, which stores the old processor's tokens in FScannedText; reset earlier,
  // the new text would be run with the old tokens.
  FScannedText.reset();
  if (FParamCheck) {
    // The names as the lexer will bind them, in the order the text gives them; a name that stays
    // keeps its parameter object and value.
    TParams scan;
    FParams.Rebuild(scan.ParseSQL(FSQL.Text(), false));
  }
  DataEvent(dePropertyChange, 0);
}

// ---- Preparing ----

void TOrvQuery::Prepare() {
  // The flag is set before the processor is made and taken back if that fails, so a failed Prepare
  // leaves no usage behind.
  SetDBFlag(DBFlagPrepared, true);
  try {
    SetPrepState(true);
  } catch (...) {
    SetDBFlag(DBFlagPrepared, false);
    throw;
  }
  FPrepared = true;
}

void TOrvQuery::UnPrepare() {
  SetPrepState(false);
  FPrepared = false;
  SetDBFlag(DBFlagPrepared, false);
}

void TOrvQuery::SetPrepared(bool value) {
  if (value)
    Prepare();
  else
    UnPrepare();
}

void TOrvQuery::SetPrepState(bool prepare) {
  if (!prepare) {
    // The cursor belongs to the processor: nothing may show it once the processor goes.
    if (Handle()) Close();
    FExternalHandle = nullptr;
    if (!FStmtHandle) return;
    // Last chance to read the count: once the processor is gone, GetRowsAffected answers from
    // FRowsAffected.
    if (FCheckRowsAffected) FRowsAffected = ClampRowsAffected(FStmtHandle->GetRowsAffected());
    FScannedText = FStmtHandle->TakeScannedText();
    FStmtHandle.reset();
    return;
  }
  if (Handle()) throw EOrvException(30141, DataTexts::SDataSetOpen);
  // A processor already there is kept, so ExecuteStatement can call this on every run and a
  // prepared query reuses its own.
  if (FStmtHandle) return;
  FRowsAffected = -1;
  FCheckRowsAffected = true;
  std::string text = FSQL.Text();
  if (text.size() < 2) throw EOrvException(30142, "No SQL statement available");
  // Built in a local and stored last: if a step throws, FStmtHandle stays null and the next call
  // starts afresh.
  auto processor = std::make_unique<TOrvLocalSQLProcessor>(this);
  processor->SetRequestLive(FRequestLive);
  processor->SetInMemory(GetInMemory());
  processor->PrepareStatement(std::move(text));
  processor->UseScannedText(std::move(FScannedText));
  FStmtHandle = std::move(processor);
}

// ---- Running ----

TOrvCursor* TOrvQuery::ExecuteStatement(bool withResult) {
  if (FSQL.Count() == 0) throw EOrvException(20034, "No SQL statement available");
  FExecSQL = !withResult;
  try {
    SetPrepState(true);
  } catch (...) {
    FExecSQL = false;
    throw;
  }
  FExecSQL = false;
  // The master's values must be in Params before BindParams copies them to the processor, or this
  // run would miss them.
  if (GetDataSource()) SetParamsFromCursor();
  BindParams();
  TOrvCursor* cursor = nullptr;
  if (withResult) {
    cursor = FStmtHandle->OpenQuery();
    if (cursor) {
      cursor->SetSettingProjection(true);
      const TOrvDatabase* database = GetDatabase();
      FResultReadOnly = !FRequestLive || FStmtHandle->GetReadOnly() ||
                        (database && database->GetReadOnly());
    }
  } else {
    FStmtHandle->ExecuteQuery();
  }
  // After a run that gave a cursor, unprepare leaves FRowsAffected as it was, -1 from the making
  // of the processor; after one without, it keeps the processor's count.
  FCheckRowsAffected = cursor == nullptr;
  return cursor;
}

std::unique_ptr<TOrvCursor> TOrvQuery::CreateHandle() {
  TSilentScope silent(GetDatabase());
  FExternalHandle = ExecuteStatement(true);
  return nullptr;
}

void TOrvQuery::CloseCursor() {
  TOrvDataSet::CloseCursor();
  FExternalHandle = nullptr;
  // A closed query holds no table open: what needs a table alone may follow it.
  if (FStmtHandle) FStmtHandle->CloseResult();
}

void TOrvQuery::ExecSQL() {
  CheckInactive();
  TOrvDBFlagScope execFlag(*this, DBFlagExecSQL);
  ExecuteStatement(false);
}

int32_t ClampRowsAffected(int64_t rows) {
  return static_cast<int32_t>(std::clamp<int64_t>(rows, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

int32_t TOrvQuery::GetRowsAffected() const {
  return FStmtHandle ? ClampRowsAffected(FStmtHandle->GetRowsAffected()) : FRowsAffected;
}

void TOrvQuery::SetRequestLive(bool value) {
  FRequestLive = value;
  if (FStmtHandle) FStmtHandle->SetRequestLive(value);
}

bool TOrvQuery::GetCanModify() const {
  return !FResultReadOnly && TOrvDataSet::GetCanModify();
}

// ---- Master source ----

void TOrvQuery::SetDataSource(TDataSource* value) {
  if (value && IsLinkedTo(value)) DatabaseError(DataTexts::SCircularDataLink, this);
  FDataLink.SetDataSource(value);
}

void TOrvQuery::SetParamsFromCursor() {
  TDataSet* master = FDataLink.DataSet();
  if (!master) return;
  master->FieldDefs().Update();
  for (int i = 0; i < FParams.Count(); ++i) {
    TParam& param = FParams.Items(i);
    // A value the program bound itself wins over the master's field of the same name.
    if (param.Bound()) continue;
    const TField* field = master->FieldByName(param.Name());
    param.SetDataType(field->DataType());
    param.SetValue(field->Value());
    // Left unbound, so the next run takes the value from the master's row of that moment instead
    // of skipping it above.
    param.SetBound(false);
    if (param.IsNull()) param.SetDataType(ftInteger);
  }
}

void TOrvQuery::RefreshParams() {
  DisableControls();
  try {
    TDataSet* master = FDataLink.DataSet();
    // A master in dsSetKey is collecting key values and has no new row to follow. Controls are
    // enabled again on both ways out, keeping the disable count balanced.
    if (master && master->Active() && master->State() != dsSetKey) {
      Close();
      Open();
    }
  } catch (...) {
    EnableControls();
    throw;
  }
  EnableControls();
}

// ---- Dataset overrides ----

void TOrvQuery::SetDBFlag(int flag, bool value) {
  if (!value && GetDBFlag(flag)) {
    bool othersSet = false;
    // ExecSQL on an unprepared query sets only flag 2, so clearing it finds no other flag and
    // frees the processor. After Prepare flag 1 is still set, and the processor stays for the next
    // run.
    for (int other = 0; other < 16; ++other) othersSet |= other != flag && GetDBFlag(other);
    if (!othersSet) {
      SetPrepState(false);
      FPrepared = false;
    }
  }
  TOrvDataSet::SetDBFlag(flag, value);
}

void TOrvQuery::CloseDataSet() {
  Close();
  UnPrepare();
}

void TOrvQuery::Refresh() {
  if (Active() && FResultReadOnly) {
    Close();
    Open();
    return;
  }
  TOrvDataSet::Refresh();
}

}  // namespace orv
