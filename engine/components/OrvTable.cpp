// TOrvTable: the table's cursor, its definitions, the active index, the master link and the index
// services of the SQL engine.
#include "engine/components/OrvTable.h"

#include <algorithm>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvDefsConverters.h"
#include "engine/components/OrvLocalCursor.h"
#include "engine/components/OrvLocalSession.h"
#include "engine/components/OrvSession.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvVariant.h"
#include "engine/sql/OrvLastAutoincTable.h"
#include "engine/storage/OrvExpression.h"
#include "platform/data/DataTexts.h"

namespace orv {

namespace {

// LASTAUTOINC's table: open for reading, its column's declared type looked up at once.
class TLastAutoincTable : public TOrvLastAutoincTable {
public:
  // Opens the table read-only and fails at once if the column does not exist, so a constructed
  // object can answer both questions below. If the constructor throws, FTable is destroyed with
  // the other members built so far.
  TLastAutoincTable(const std::string& sessionName, const std::string& databaseName,
                    const std::string& tableName, const std::string& columnName, bool inMemory)
      : FColumnName(columnName) {
    FTable.SetSessionName(sessionName);
    FTable.SetDatabaseName(databaseName);
    FTable.SetTableName(tableName);
    FTable.SetInMemory(inMemory);
    FTable.SetReadOnly(true);
    FTable.Open();
    const TOrvAdvFieldDef* column = FTable.AdvFieldDefs().Find(columnName);
    if (!column) throw EOrvException(30337, "Field '%s' not found", {columnName});
    FFieldType = column->GetDataType();
  }
  TOrvAdvancedFieldType GetFieldType() const override { return FFieldType; }
  int64_t LastAutoincValue() override { return FTable.LastAutoincValue(FColumnName); }

private:
  // Has no owner; its lifetime is that of this object, which also ends the open cursor.
  TOrvTable FTable{nullptr};
  std::string FColumnName;
  TOrvAdvancedFieldType FFieldType = aftUnknown;
};

// Has the form InstallLastAutoincTableFactory expects. The caller owns the result and receives it
// already open.
std::unique_ptr<TOrvLastAutoincTable> MakeLastAutoincTable(const std::string& sessionName,
                                                           const std::string& databaseName,
                                                           const std::string& tableName,
                                                           const std::string& columnName,
                                                           bool inMemory) {
  return std::make_unique<TLastAutoincTable>(sessionName, databaseName, tableName, columnName,
                                             inMemory);
}

constexpr const char* TempDatabaseName = "TEMP";

}  // namespace

TOrvTable::TOrvTable(TComponent* owner) : TOrvDataSet(owner) {
  // The handlers capture this, so the link must not call them after the table is gone; the
  // destructor detaches it from its data source.
  FMasterLink.SetOnMasterChange([this] { HandleMasterChange(); });
  FMasterLink.SetOnMasterDisable([this] { HandleMasterDisable(); });
}

TOrvTable::~TOrvTable() {
  CloseQuietly();
  FMasterLink.SetDataSource(nullptr);
}

// ---- Table and index ----

void TOrvTable::SetTableName(const std::string& value) {
  // Setting the same name again is allowed even on an open table, because the comparison comes
  // before CheckInactive.
  if (value == FTableName) return;
  CheckInactive();
  FTableName = value;
  // Arrives in DataEvent below, which marks the index definitions as out of date, since they
  // described the previous table.
  DataEvent(dePropertyChange, 0);
}

// The flag is read when OpenTableCursor builds a cursor, so changing it under an open one would
// have no effect; hence the check.
void TOrvTable::SetExclusive(bool value) {
  CheckInactive();
  FExclusive = value;
}

void TOrvTable::SetTemporary(bool value) {
  CheckInactive();
  FTemporary = value;
  // Switching the flag on moves the table to the TEMP database; switching it off leaves the
  // database name as it is.
  if (value) SetDatabaseName(TempDatabaseName);
}

// An empty name is rejected too, since all_of is true for an empty range.
void TOrvTable::CheckTableName() const {
  // Blanks and control characters alone make no name.
  if (std::all_of(FTableName.begin(), FTableName.end(),
                  [](char c) { return static_cast<unsigned char>(c) <= ' '; }))
    DatabaseError(DataTexts::SNoTableName, this);
}

// Turns any failure into false, so false means either that the table is absent or that the
// question could not be answered.
bool TOrvTable::Exists() {
  if (GetDatabaseName().empty()) return false;
  try {
    if (GetDatabase()) return GetDatabase()->TableExists(FTableName);
    // No database is at hand yet, so the table holds one under DBFlagTable just long enough to
    // ask.
    TOrvDBFlagScope hold(*this, DBFlagTable);
    return GetDatabase()->TableExists(FTableName);
  } catch (...) {
    return false;
  }
}

void TOrvTable::DataEvent(TDataEvent event, intptr_t info) {
  if (event == dePropertyChange) IndexDefs().SetUpdated(false);
  TOrvDataSet::DataEvent(event, info);
}

// Builds a cursor that names the table but is not opened. Without a database the session is null.
// OpenTableCursor starts from it and adds the settings that matter only for opening.
std::unique_ptr<TOrvLocalCursor> TOrvTable::MakeOperationCursor() const {
  auto cursor = std::make_unique<TOrvLocalCursor>();
  TOrvDatabase* database = GetDatabase();
  cursor->SetSession(database ? database->GetHandle() : nullptr);
  cursor->SetTableName(FTableName);
  cursor->SetInMemory(GetInMemory());
  cursor->SetTemporary(FTemporary);
  return cursor;
}

std::unique_ptr<TOrvLocalCursor> TOrvTable::OpenTableCursor() {
  std::unique_ptr<TOrvLocalCursor> cursor = MakeOperationCursor();
  TOrvDatabase* database = GetDatabase();
  cursor->SetExclusive(FExclusive);
  // A read-only database makes the table read-only whatever its own setting says.
  cursor->SetReadOnly(GetReadOnly() || (database && database->GetReadOnly()));
  bool disableTempFiles = database && database->GetDisableTempFiles();
  // Three cases, the first match winning: an in-memory table never uses temporary files, a table
  // in a temporary database follows its own setting, and any other follows the database's.
  if (GetInMemory()) {
    disableTempFiles = true;
  } else if (database && database->GetTemporary()) {
    disableTempFiles = FDisableTempFiles;
  }
  cursor->SetDisableTempFiles(disableTempFiles);
  cursor->SetIsRepairing(FIsRepairing);
  AddPersistentFieldDefs();
  cursor->OpenTableByFieldDefs(OrvFieldDefs(), OrvIndexDefs(), OrvConstraintDefs());
  return cursor;
}

void TOrvTable::AddPersistentFieldDefs() {
  for (int i = 0; i < FieldCount(); ++i) {
    TField* field = Fields()[i];
    // Only data fields are stored in the table; fields of other kinds get no definition, and one
    // already defined is not added twice.
    if (field->FieldKind() != fkData || FieldDefsHasField(FieldDefs(), field->FieldName())) continue;
    FieldDefs().Add(field->FieldName(), field->DataType(), field->Size(), field->Required());
  }
}

std::unique_ptr<TOrvCursor> TOrvTable::CreateHandle() {
  CheckTableName();
  return OpenTableCursor();
}

// Prepares a new cursor with the chosen index. With FIndexDefsOnDemand the definitions are not
// read here, though a set index name still makes ResolveIndexName read them. An empty result
// leaves the cursor's index alone.
void TOrvTable::InitHandle(TOrvCursor& handle) {
  CheckTableName();
  IndexDefs().SetUpdated(false);
  if (!FIndexDefsOnDemand) IndexDefs().Update();
  const std::string indexName = ResolveIndexName(FIndexName, FFieldsIndex);
  if (!indexName.empty()) handle.SetIndexName(indexName);
}

void TOrvTable::InitFieldDefs() {
  if (IsCursorOpen()) {
    InternalInitFieldDefs();
    return;
  }
  // Declared before the cursor and so released after it: the database stays held until the
  // temporary cursor is gone.
  TOrvDBFlagScope hold(*this, DBFlagFieldDefs);
  CheckTableName();
  std::unique_ptr<TOrvLocalCursor> cursor = OpenTableCursor();
  // Must come after OpenTableCursor, which adds definitions for persistent fields to this same
  // list; clearing earlier would leave them there next to the ones read from the cursor.
  FieldDefs().Clear();
  ReadFieldDefs(*cursor);
}

// Reads the indexes from the open cursor, or from a temporary one that is dropped at the end. The
// engine's definitions become the advanced ones, and both the plain and the restructure
// definitions are then derived from those, so the order of the three steps matters.
void TOrvTable::UpdateIndexDefs() {
  TOrvDBFlagScope hold(*this, DBFlagIndexes);
  FieldDefs().Update();
  std::unique_ptr<TOrvLocalCursor> temporary;
  TOrvCursor* cursor = Handle();
  if (!cursor) {
    temporary = OpenTableCursor();
    cursor = temporary.get();
  }
  EngineIndexDefsToAdvIndexDefs(cursor->GetIndexDefs(), AdvIndexDefs());
  AdvIndexDefsToIndexDefs(AdvIndexDefs(), IndexDefs());
  RestructureIndexDefs().Assign(AdvIndexDefs());
}

// The name is an index name, or a list of fields when fieldsIndex is true. On a closed table it is
// only remembered, and InitHandle resolves it at the next open.
void TOrvTable::ChangeIndex(const std::string& name, bool fieldsIndex) {
  if (Active()) CheckBrowseMode();
  if (name == FIndexName && fieldsIndex == FFieldsIndex) return;
  if (Active()) {
    // The members are assigned after the switch, so if it throws they still describe the previous
    // index.
    ChangeActiveIndex(ResolveIndexName(name, fieldsIndex));
    // The range is made of key values of the active index, so a linked detail table must rebuild
    // it for the new one.
    CheckMasterRange();
  }
  FIndexName = name;
  FFieldsIndex = fieldsIndex;
  if (Active()) Resync(0);
}

// Returns an index name unchanged and looks up a field list in the index definitions, which are
// brought up to date first.
std::string TOrvTable::ResolveIndexName(const std::string& name, bool fieldsIndex) {
  if (name.empty()) return {};
  IndexDefs().Update();
  if (!fieldsIndex) return name;
  return IndexDefs().GetIndexForFields(name, false).Name();
}

TField* TOrvTable::IndexFields(int index) const {
  if (index < 0 || index >= FIndexFieldCount) DatabaseError(DataTexts::SFieldIndexError, this);
  const int fieldNo = FIndexFieldMap[static_cast<size_t>(index)];
  // Finds the field object by its number. An index column may have no field object; the rest of
  // the method then finds its name only for the error message. Field numbers start at 1 and
  // definitions at 0, hence the - 1.
  for (int i = 0; i < FieldCount(); ++i)
    if (Fields()[i]->FieldNo() == fieldNo) return Fields()[i];
  const TOrvFieldDefs& defs = Handle()->GetFieldDefs();
  const std::string name =
      fieldNo >= 1 && fieldNo <= defs.GetCount() ? defs.GetDef(fieldNo - 1)->GetName() : "";
  DatabaseErrorFmt(DataTexts::SIndexFieldMissing, {name}, this);
}

// ---- Master and detail ----

void TOrvTable::SetMasterSource(TDataSource* value) {
  // Refuses a source that already depends on this table, which would make the two follow each
  // other in a circle.
  if (value && IsLinkedTo(value)) DatabaseError(DataTexts::SCircularDataLink, this);
  FMasterLink.SetDataSource(value);
}

void TOrvTable::AfterInternalOpen() { CheckMasterRange(); }

// Does nothing without an active link that has fields. It only sets the range on the cursor and
// leaves the rows in view to the caller: ChangeIndex follows it with Resync.
void TOrvTable::CheckMasterRange() {
  if (!FMasterLink.Active() || FMasterLink.Fields().empty()) return;
  SetKeyRangeFromFields(FMasterLink.Fields());
  SetCursorRange();
}

// Limits the table to records whose index fields equal the given values, matched by position.
// Start and end of the range get the same key, so a master value of 7 selects the range from 7 to
// 7.
void TOrvTable::SetKeyRangeFromFields(const std::vector<TField*>& fields) {
  TOrvCursor& cursor = CheckedHandle(10299);
  std::vector<TVariant> values;
  for (TField* field : fields) values.push_back(field->Value());
  uint8_t* start = KeyBuffer(kiRangeStart);
  FillKeyBuffer(kiRangeStart, values);
  KeyModified(start) = true;
  std::copy_n(start, cursor.GetKeyBufferSize(), KeyBuffer(kiRangeEnd));
}

void TOrvTable::HandleMasterChange() {
  // Leaves any edit or insert of the detail record before the range moves away from it.
  CheckBrowseMode();
  SetKeyRangeFromFields(FMasterLink.Fields());
  ApplyRange();
}

void TOrvTable::HandleMasterDisable() { CancelRange(); }

void TOrvTable::DoOnNewRecord() {
  // Copies the master's values into the index fields by position, so a new detail record falls
  // within the current range. IndexFields raises an error if there are more master fields than
  // index fields.
  if (FMasterLink.Active() && !FMasterLink.Fields().empty()) {
    const std::vector<TField*>& masterFields = FMasterLink.Fields();
    for (size_t i = 0; i < masterFields.size(); ++i)
      IndexFields(static_cast<int>(i))->SetValue(masterFields[i]->Value());
  }
  TOrvDataSet::DoOnNewRecord();
  // Runs last, after the inherited step.
  ApplyBlobDefaults();
}

// Fills BLOB and CLOB columns of a new record from their defaults. A column whose stored default
// is NULL is skipped before its expression is considered.
void TOrvTable::ApplyBlobDefaults() {
  TOrvCursor* cursor = Handle();
  if (!cursor) return;
  const TOrvFieldDefs& defs = cursor->GetFieldDefs();
  for (int32_t i = 0; i < defs.GetCount(); ++i) {
    const TOrvFieldDef& def = *defs.GetDef(i);
    const TOrvBaseFieldType type = def.GetBaseFieldType();
    if ((type != bftBlob && type != bftClob) || def.GetDefaultValue().IsNull()) continue;
    TOrvVariant value;
    // Starts with the stored default; the expression's result replaces it only when one is
    // actually returned.
    value.Assign(def.GetDefaultValue(), true);
    if (TOrvBaseExpression* expression = def.GetDefaultValueExpr()) {
      try {
        if (TOrvVariant* computed = expression->GetValue(true)) value.Assign(*computed, true);
      } catch (...) {
        // The stored default stands in for an expression that cannot be computed now.
      }
    }
    // The value goes through its ANSI string form, so the column receives text whatever type the
    // default had.
    TOrvVariant text;
    text.SetAsAnsiString(value.GetAsAnsiString());
    SetFieldValue(text, i, true);
  }
}

// ---- Record locks and autoincrements ----

bool TOrvTable::IsRecordLocked() { return Handle() && Handle()->IsRecordLocked(); }

int64_t TOrvTable::LastAutoincValue(int32_t fieldIndex) {
  return GetHandle().LastAutoincValue(fieldIndex);
}

int64_t TOrvTable::LastAutoincValue(const std::string& fieldName) {
  // The cursor counts the table's own fields: the field's visible column names it.
  TField* field = FieldByName(fieldName);
  TOrvCursor& cursor = GetHandle();
  const TOrvFieldDefs& visible = cursor.GetVisibleFieldDefs();
  // Field numbers start at 1 and the visible definitions at 0; a field numbered 0 gives -1 and is
  // reported as not found.
  const int fieldNo = field->FieldNo() - 1;
  if (fieldNo < 0 || fieldNo >= visible.GetCount())
    DatabaseErrorFmt(DataTexts::SFieldNotFound, {fieldName}, this);
  return cursor.LastAutoincValue(visible.GetDef(fieldNo)->GetFieldNoReference());
}

// ---- Index services ----

std::string TOrvTable::FindOrCreateIndex(const std::vector<std::string>& fieldNamesList,
                                         const std::vector<std::string>& ascDescList,
                                         const std::vector<std::string>& caseSensitivityList,
                                         bool& isCreated) {
  return CheckedHandle(10311).FindOrCreateIndex(fieldNamesList, ascDescList, caseSensitivityList,
                                                isCreated);
}

bool TOrvTable::IndexExists(const std::vector<std::string>& fieldNamesList,
                            const std::vector<std::string>& ascDescList,
                            const std::vector<std::string>& caseSensitivityList) {
  return CheckedHandle(10514).IndexExists(fieldNamesList, ascDescList, caseSensitivityList);
}

void TOrvTable::ApplyDistinct(const std::vector<std::string>& fieldNamesList,
                              const std::vector<std::string>& ascDescList,
                              const std::vector<std::string>& caseSensitivityList) {
  TOrvCursor& cursor = CheckedHandle(10319);
  cursor.ApplyDistinct(fieldNamesList, ascDescList, caseSensitivityList);
  // The cursor may now be on another index, so the table takes over its name to keep its own
  // property in step.
  SetIndexName(cursor.GetIndexName());
}

// Repeats on this table what was already worked out on the other one: its index and its count of
// distinct fields. Both tables need a cursor.
void TOrvTable::ApplyDistinct(TOrvTable& other) {
  TOrvCursor& cursor = CheckedHandle(10319);
  TOrvCursor& otherCursor = other.CheckedHandle(10319);
  SetIndexName(otherCursor.GetIndexName());
  cursor.SetDistinctFieldCount(otherCursor.GetDistinctFieldCount());
  cursor.DisableRecordBitmap();
}

// Registers the factory with the SQL engine, which then works through the TOrvLastAutoincTable
// interface and need not know TOrvTable.
void InstallLastAutoincTables() { InstallLastAutoincTableFactory(&MakeLastAutoincTable); }

}  // namespace orv
