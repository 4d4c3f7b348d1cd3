/*
 * Copies and streams a table's constraint definitions and checks their names against the limits of
 * the stored form. The collection reads a type byte, has AddOfType append an object of the
 * matching class and then lets that object read its own fields. Copying a collection takes the
 * same route, with the type taken from the source item instead of the stream. Within a definition
 * the Assign, load and save overrides run their base class first and then add their own fields, so
 * a load must read in exactly the order the save wrote.
 */
#include "engine/storage/OrvConstraintDefs.h"

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvNames.h"
#include "engine/storage/OrvStoredForm.h"

namespace orv {

namespace {

// The first row is Write and the second Read, indexed alike. The count of the column name is index
// 7, for example, so it is written under 10247 and read under 10256.
constexpr TOrvColumnConstraintDef::TStoredCodes kNotNullCodes = {
    {10240, 10241, 10242, 10243, 10244, 10245, 10246, 10247, 10248},
    {10249, 10250, 10251, 10252, 10253, 10254, 10255, 10256, 10257}};
// The codes do not run on from the first one: index 0 of Write is 10227 but index 3 is 10221. A
// code therefore has to be looked up here and cannot be computed from an offset.
constexpr TOrvColumnConstraintDef::TStoredCodes kCheckCodes = {
    {10227, 10228, 10229, 10221, 10222, 10223, 10224, 10225, 10226},
    {10230, 10231, 10232, 10233, 10234, 10235, 10236, 10237, 10238}};


}  // namespace

// The type is copied along with the base, whatever class the target has. AssignChecked creates the
// target from the source's type first, which keeps class and type in agreement.
void TOrvConstraintDef::Assign(const TOrvMetaObjectDef& source) {
  TOrvMetaObjectDef::Assign(source);
  if (const auto* constraint = dynamic_cast<const TOrvConstraintDef*>(&source)) {
    FConstraintType = constraint->FConstraintType;
  }
}

void TOrvTableConstraintDef::Assign(const TOrvMetaObjectDef& source) {
  TOrvConstraintDef::Assign(source);
  // A source of another class is no error: what the base levels could copy stays copied, and the
  // table fields keep their values.
  const auto* table = dynamic_cast<const TOrvTableConstraintDef*>(&source);
  if (!table) return;
  FTableSchemaName = table->FTableSchemaName;
  FTableSchemaObjectID = table->FTableSchemaObjectID;
  FTableName = table->FTableName;
  FTableObjectID = table->FTableObjectID;
}

void TOrvTableConstraintDef::SetTableSchemaName(std::string_view value) {
  SetCheckedName(FTableSchemaName, value);
}

void TOrvTableConstraintDef::SetTableName(std::string_view value) {
  SetCheckedName(FTableName, value);
}

// The limit comes from the concrete class, so a table name of 255 bytes passes for UNIQUE and is
// refused for NOT NULL. Because the check throws before the assignment, a refused name leaves the
// target as it was.
void TOrvTableConstraintDef::SetCheckedName(std::string& target, std::string_view value) const {
  CheckNameLength(value, FMaxNameLength);
  target = value;
}

// The codes are held by reference, so the table passed in must outlive the definition. The two
// constant tables above have static storage and meet that.
TOrvColumnConstraintDef::TOrvColumnConstraintDef(TOrvConstraintType constraintType,
                                                 const TStoredCodes& codes)
    : TOrvTableConstraintDef(constraintType, MaxCountedNameLength), FCodes(codes) {}

void TOrvColumnConstraintDef::Assign(const TOrvMetaObjectDef& source) {
  TOrvTableConstraintDef::Assign(source);
  const auto* column = dynamic_cast<const TOrvColumnConstraintDef*>(&source);
  if (!column) return;
  FColumnName = column->FColumnName;
  FColumnObjectID = column->FColumnObjectID;
}

// The names are assigned directly, without SetCheckedName. A count byte holds at most 255 and
// counts one more than the length, so a name read here cannot exceed 254 bytes.
void TOrvColumnConstraintDef::LoadFromStream(TStream& stream) {
  TOrvTableConstraintDef::LoadFromStream(stream);
  const int32_t* code = FCodes.Read;
  FTableSchemaObjectID = ReadStored<int32_t>(stream, code[0]);
  FTableObjectID = ReadStored<int32_t>(stream, code[1]);
  FColumnObjectID = ReadStored<int32_t>(stream, code[2]);
  FTableSchemaName = ReadCountedName(stream, false, code[3], code[4]);
  FTableName = ReadCountedName(stream, false, code[5], code[6]);
  FColumnName = ReadCountedName(stream, false, code[7], code[8]);
}

void TOrvColumnConstraintDef::SaveToStream(TStream& stream) const {
  TOrvTableConstraintDef::SaveToStream(stream);
  const int32_t* code = FCodes.Write;
  WriteStored<int32_t>(stream, FTableSchemaObjectID, code[0]);
  WriteStored<int32_t>(stream, FTableObjectID, code[1]);
  WriteStored<int32_t>(stream, FColumnObjectID, code[2]);
  WriteCountedName(stream, FTableSchemaName, false, code[3], code[4]);
  WriteCountedName(stream, FTableName, false, code[5], code[6]);
  WriteCountedName(stream, FColumnName, false, code[7], code[8]);
}

void TOrvColumnConstraintDef::SetNames(std::string_view columnName, std::string_view tableName,
                                       std::string_view schemaName) {
  // Both checks come before the first assignment, so a table name that is too long leaves the
  // column name unchanged too.
  CheckNameLength(columnName, MaxCountedNameLength);
  CheckNameLength(tableName, MaxCountedNameLength);
  FColumnName = columnName;
  FTableName = tableName;
  SetSchemaName(schemaName);
}

void TOrvColumnConstraintDef::SetColumnName(std::string_view value) {
  SetCheckedName(FColumnName, value);
}

TOrvConstraintDefNotNull::TOrvConstraintDefNotNull()
    : TOrvColumnConstraintDef(ctNotNull, kNotNullCodes) {}

TOrvConstraintDefCheck::TOrvConstraintDefCheck() : TOrvColumnConstraintDef(ctCheck, kCheckCodes) {}

void TOrvConstraintDefCheck::Assign(const TOrvMetaObjectDef& source) {
  TOrvColumnConstraintDef::Assign(source);
  // The bounds are copied only from another CHECK; with a NOT NULL source the column part is taken
  // and the bounds stay.
  if (const auto* check = dynamic_cast<const TOrvConstraintDefCheck*>(&source)) {
    FMinValue.Assign(check->FMinValue, true);
    FMaxValue.Assign(check->FMaxValue, true);
  }
}

void TOrvConstraintDefCheck::LoadFromStream(TStream& stream) {
  TOrvColumnConstraintDef::LoadFromStream(stream);
  // Both bounds have the same stored form, so reading them in the other order would exchange
  // minimum and maximum without an error.
  FMinValue.LoadFromStream(stream);
  FMaxValue.LoadFromStream(stream);
}

void TOrvConstraintDefCheck::SaveToStream(TStream& stream) const {
  TOrvColumnConstraintDef::SaveToStream(stream);
  FMinValue.SaveToStream(stream);
  FMaxValue.SaveToStream(stream);
}

// PRIMARY KEY passes its own type through here and shares the whole stored form. The names sit
// behind a 4-byte count, which leaves room for the full MaxNameLength.
TOrvConstraintDefUnique::TOrvConstraintDefUnique(TOrvConstraintType constraintType)
    : TOrvTableConstraintDef(constraintType, MaxNameLength) {}

void TOrvConstraintDefUnique::Assign(const TOrvMetaObjectDef& source) {
  TOrvTableConstraintDef::Assign(source);
  const auto* unique = dynamic_cast<const TOrvConstraintDefUnique*>(&source);
  if (!unique) return;
  FIndexName = unique->FIndexName;
  FIndexObjectID = unique->FIndexObjectID;
  FColumns = unique->FColumns;
}

void TOrvConstraintDefUnique::LoadFromStream(TStream& stream) {
  TOrvTableConstraintDef::LoadFromStream(stream);
  // The columns are appended one by one below, so without this a second load into the same object
  // would add to the old list.
  FColumns.clear();
  FTableSchemaObjectID = ReadStored<int32_t>(stream, 30303);
  FTableObjectID = ReadStored<int32_t>(stream, 30304);
  FIndexObjectID = ReadStored<int32_t>(stream, 30317);
  FTableSchemaName = ReadCountedName(stream, true, 30305, 30306);
  FTableName = ReadCountedName(stream, true, 30307, 30308);
  FIndexName = ReadCountedName(stream, true, 30321, 30322);
  const int32_t count = ReadStoredCount(stream, 30309);
  for (int32_t i = 0; i < count; ++i) {
    TOrvConstraintColumn column;
    column.ColumnObjectID = ReadStored<int32_t>(stream, 30310);
    column.ColumnName = ReadCountedName(stream, true, 30311, 30312);
    FColumns.push_back(std::move(column));
  }
}

void TOrvConstraintDefUnique::SaveToStream(TStream& stream) const {
  TOrvTableConstraintDef::SaveToStream(stream);
  WriteStored<int32_t>(stream, FTableSchemaObjectID, 30313);
  WriteStored<int32_t>(stream, FTableObjectID, 30314);
  WriteStored<int32_t>(stream, FIndexObjectID, 30318);
  WriteCountedName(stream, FTableSchemaName, true, 30315, 30316);
  WriteCountedName(stream, FTableName, true, 30317, 30318);
  WriteCountedName(stream, FIndexName, true, 30323, 30324);
  WriteStored<int32_t>(stream, static_cast<int32_t>(FColumns.size()), 30319);
  for (const TOrvConstraintColumn& column : FColumns) {
    WriteStored<int32_t>(stream, column.ColumnObjectID, 30320);
    WriteCountedName(stream, column.ColumnName, true, 30321, 30322);
  }
}

void TOrvConstraintDefUnique::SetIndexName(std::string_view value) {
  SetCheckedName(FIndexName, value);
}

// Replaces the whole list. One name that is too long throws before the move, and the former
// columns remain.
void TOrvConstraintDefUnique::SetColumns(std::vector<TOrvConstraintColumn> value) {
  for (const TOrvConstraintColumn& column : value) CheckNameLength(column.ColumnName);
  FColumns = std::move(value);
}

// Appends at the end, and SaveToStream keeps that order. A column that is already listed is added
// again.
void TOrvConstraintDefUnique::AddColumn(std::string_view columnName, int32_t columnObjectID) {
  CheckNameLength(columnName);
  FColumns.push_back({std::string(columnName), columnObjectID});
}

TOrvConstraintDefNotNull* TOrvConstraintDefs::AddNotNull() {
  return AddNew<TOrvConstraintDefNotNull>();
}
TOrvConstraintDefCheck* TOrvConstraintDefs::AddCheck() { return AddNew<TOrvConstraintDefCheck>(); }
TOrvConstraintDefPrimary* TOrvConstraintDefs::AddPK() {
  return AddNew<TOrvConstraintDefPrimary>();
}
TOrvConstraintDefUnique* TOrvConstraintDefs::AddUnique() {
  return AddNew<TOrvConstraintDefUnique>();
}

// Takes a plain byte because a stored value need not be one of the enumerators. ctFK (1) ends in
// the default branch like an unknown value, and the callers turn the null into their own error:
// 30316 when loading, 30035 when copying.
TOrvConstraintDef* TOrvConstraintDefs::AddOfType(uint8_t constraintType) {
  switch (constraintType) {
    case ctPK:
      return AddPK();
    case ctUnique:
      return AddUnique();
    case ctNotNull:
      return AddNotNull();
    case ctCheck:
      return AddCheck();
    default:
      return nullptr;
  }
}

void TOrvConstraintDefs::LoadFromStream(TStream& stream) {
  const int32_t count = LoadCount(stream, 10159);
  for (int32_t i = 0; i < count; ++i) {
    // The type has to come before the definition, since it decides which class reads the bytes
    // that follow.
    const auto type = ReadStored<uint8_t>(stream, 10220);
    TOrvConstraintDef* constraint = AddOfType(type);
    if (!constraint) throw EOrvException(30316, "Unknown Constraint Type: '%d'", {type});
    // The item is already in the collection here, so if this throws, it stays there partly filled.
    constraint->LoadFromStream(stream);
  }
}

void TOrvConstraintDefs::SaveToStream(TStream& stream) const {
  TOrvMetaObjectDefs::SaveToStream(stream);
  for (int32_t i = 0; i < GetCount(); ++i) {
    WriteStored<uint8_t>(stream, GetDef(i)->GetConstraintType(), 10219);
    GetDef(i)->SaveToStream(stream);
  }
}

void TOrvConstraintDefs::Assign(const TOrvMetaObjectDefs& source) { AssignChecked(source); }

void TOrvConstraintDefs::AssignChecked(const TOrvMetaObjectDefs& source) {
  // Clear would otherwise empty the source before it is copied.
  if (&source == this) return;
  Clear();
  for (int32_t i = 0; i < source.GetCount(); ++i) {
    // The cast is unchecked: the source must be a collection that holds constraint definitions
    // only.
    const auto& item = static_cast<const TOrvConstraintDef&>(*source.GetDef(i));
    TOrvConstraintDef* copy = AddOfType(item.GetConstraintType());
    if (!copy) throw EOrvException(30035, "Not implemented yet");
    copy->Assign(item);
  }
}

}  // namespace orv
