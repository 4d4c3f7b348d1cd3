/*
 * Ties a table's constraint definitions to the object ids of its fields and indexes, and tests
 * record buffers against them. Linking turns the names in a definition into ids, and the checks
 * find fields by id alone, so a definition has to be linked before a record is checked. The check
 * helpers return a violation as an exception object, and one place decides whether to throw it or
 * answer false. Broken bindings and unsupported types are thrown directly instead. Adding a
 * constraint from an index and renaming a column leave the list as it was when a step fails.
 */
#include "engine/storage/OrvConstraintManager.h"

#include <string>

#include "engine/foundations/OrvContainers.h"
#include "engine/foundations/OrvConverts.h"
#include "engine/storage/OrvDatabaseData.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexConstraint.h"
#include "engine/storage/OrvIndexDefs.h"
#include "engine/storage/OrvIndexManager.h"
#include "engine/storage/OrvTableData.h"
#include "platform/os/AnsiString.h"
#include "platform/os/Random.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

constexpr size_t MaxConstraintNameLength = 255;
// Numbers appended to an automatic name that is already taken: 0 to 65534.
constexpr int32_t AutoNameNumberRange = 65535;

// Shared by NOT NULL, which fills in one field, and by the primary key, which fills in all its
// columns joined by commas.
const char* const NullViolation = "Constraint '%s' violated. Value in field '%s' cannot be null";

// The bound as the violation's text shows it.
std::string BoundText(const TOrvVariant& bound) { return AnsiToUtf8(bound.GetAsAnsiString()); }

}  // namespace

bool TOrvBaseConstraintManager::CheckConstraints(int32_t sessionID, const void* newRecordBuffer,
                                                 const void* oldRecordBuffer, bool toInsert,
                                                 const TOrvPageItemID& currentRecordID,
                                                 bool raiseException, bool checkUniqueIndexes) {
  for (int32_t i = 0; i < FConstraintDefs.GetCount(); ++i) {
    // A missing field or an unsupported type is thrown inside this call, so it reaches the caller
    // even when raiseException is false.
    std::optional<EOrvException> violation =
        CheckConstraint(*FConstraintDefs.GetDef(i), sessionID, newRecordBuffer, oldRecordBuffer,
                        toInsert, currentRecordID, checkUniqueIndexes);
    if (!violation) continue;
    if (raiseException) throw *violation;
    return false;
  }
  return true;
}

std::optional<EOrvException> TOrvBaseConstraintManager::CheckConstraint(
    const TOrvConstraintDef& constraintDef, int32_t sessionID, const void* newRecordBuffer,
    const void* oldRecordBuffer, bool toInsert, const TOrvPageItemID& currentRecordID,
    bool checkUniqueIndexes) {
  switch (constraintDef.GetConstraintType()) {
    case ctNotNull: {
      const auto& notNull = static_cast<const TOrvConstraintDefNotNull&>(constraintDef);
      int32_t fieldNo;
      const TOrvFieldDef& field = FieldByObjectID(notNull.GetColumnObjectID(), 30024, fieldNo);
      if (!GetNullFlag(fieldNo, newRecordBuffer)) return std::nullopt;
      return EOrvException(30026, NullViolation, {notNull.GetName(), field.GetName()});
    }
    case ctCheck:
      return CheckCheck(static_cast<const TOrvConstraintDefCheck&>(constraintDef),
                        newRecordBuffer);
    case ctPK:
    case ctUnique: {
      // Leaving here skips the primary key's NULL test as well as the duplicate search, so an
      // all-NULL key passes while unique checks are off.
      if (!checkUniqueIndexes) return std::nullopt;
      const auto& unique = static_cast<const TOrvConstraintDefUnique&>(constraintDef);
      const bool primary = constraintDef.GetConstraintType() == ctPK;
      // Done before the duplicate search, so an all-NULL key is reported as 30330 whatever the
      // index holds.
      if (primary) {
        std::optional<EOrvException> nulls = CheckPrimaryKeyNulls(unique, newRecordBuffer);
        if (nulls) return nulls;
      }
      if (!FTableData->IsUniqueConstraintFailed(sessionID, unique.GetIndexObjectID(),
                                                newRecordBuffer, oldRecordBuffer, toInsert,
                                                currentRecordID)) {
        return std::nullopt;
      }
      if (primary) {
        return EOrvException(30319, "Primary Key constraint '%s' violated. Duplicate found.",
                             {unique.GetName()});
      }
      return EOrvException(30320, "Constraint unique '%s' violated. Duplicate found.",
                           {unique.GetName()});
    }
    default:
      throw EOrvException(30036, "Not implemented yet");
  }
}

std::optional<EOrvException> TOrvBaseConstraintManager::CheckCheck(
    const TOrvConstraintDefCheck& check, const void* newRecordBuffer) const {
  int32_t fieldNo;
  const TOrvFieldDef& field = FieldByObjectID(check.GetColumnObjectID(), 30028, fieldNo);
  // Has to come before the bounds are compared: a NULL meets the CHECK, and its bytes in the
  // buffer are not read as a value.
  if (GetNullFlag(fieldNo, newRecordBuffer)) return std::nullopt;
  const uint8_t* value = static_cast<const uint8_t*>(newRecordBuffer) + field.GetMemoryOffset();
  // The bound (left) against the value, each read within its own size.
  auto compareBound = [&](const TOrvVariant& bound) {
    return CompareValues(bound.GetPData(), value, bound.GetDataSize(), field.GetMemoryDataSize(),
                         bound.GetDataType(), field.GetBaseFieldType(), false, false, -1, false);
  };
  const TOrvVariant& minimum = check.GetMinValue();
  // The bound is the left operand, so cmprGreater means the value lies below it: minimum 18
  // against 17 is a violation, 18 against 18 is not. A bound that was not set is NULL and is
  // skipped, which lets a CHECK limit one side only.
  if (!minimum.IsNull() && compareBound(minimum) == cmprGreater) {
    return EOrvException(30029,
                         "Constraint '%s' violated. Value in field '%s' cannot be lower than '%s'",
                         {check.GetName(), field.GetName(), BoundText(minimum)});
  }
  const TOrvVariant& maximum = check.GetMaxValue();
  // The direction turns for the maximum: 65 against 66 gives cmprLower and fails, 65 against 65
  // passes.
  if (!maximum.IsNull() && compareBound(maximum) == cmprLower) {
    return EOrvException(
        30030, "Constraint '%s' violated. Value in field '%s' cannot be greater than '%s'",
        {check.GetName(), field.GetName(), BoundText(maximum)});
  }
  return std::nullopt;
}

std::optional<EOrvException> TOrvBaseConstraintManager::CheckPrimaryKeyNulls(
    const TOrvConstraintDefUnique& primary, const void* newRecordBuffer) const {
  std::string columnNames;
  // Stays true until a column with a value is met, so one non-NULL column is enough for the key to
  // pass.
  bool allNull = true;
  for (const TOrvConstraintColumn& column : primary.GetColumns()) {
    int32_t fieldNo;
    const TOrvFieldDef& field = FieldByObjectID(column.ColumnObjectID, 30329, fieldNo);
    // Once allNull is false the flags are no longer read, but the loop still runs to the end, so
    // an unknown id in a later column raises 30329 even then.
    allNull = allNull && GetNullFlag(fieldNo, newRecordBuffer);
    if (!columnNames.empty()) columnNames += ",";
    columnNames += field.GetName();
  }
  if (!allNull) return std::nullopt;
  return EOrvException(30330, NullViolation, {primary.GetName(), columnNames});
}

// The caller passes its own code, so the error number tells which type of constraint lost its
// column. The result refers to the table's own definition, not to a copy, and so shows the field's
// present name.
const TOrvFieldDef& TOrvBaseConstraintManager::FieldByObjectID(int32_t objectID,
                                                               int32_t notFoundCode,
                                                               int32_t& fieldNo) const {
  const TOrvFieldDefs& fields = FTableData->GetFieldManager()->GetFieldDefs();
  fieldNo = fields.GetDefNumberByObjectId(objectID);
  if (fieldNo < 0) throw EOrvException(notFoundCode, "Field #%d not found", {objectID});
  return *fields.GetDef(fieldNo);
}

// The casts are unchecked: the type a definition reports must agree with its real class.
void TOrvBaseConstraintManager::LinkObjectId(TOrvConstraintDef& constraintDef) {
  switch (constraintDef.GetConstraintType()) {
    case ctNotNull:
    case ctCheck: {
      auto& column = static_cast<TOrvColumnConstraintDef&>(constraintDef);
      const TOrvFieldDef* field =
          FTableData->GetFieldManager()->GetFieldDefs().GetFieldDefByName(column.GetColumnName());
      if (!field) throw EOrvException(30027, "Field '%s' not found", {column.GetColumnName()});
      column.SetColumnObjectID(field->GetObjectID());
      return;
    }
    case ctPK:
      LinkUnique(static_cast<TOrvConstraintDefUnique&>(constraintDef), 30325, 30331);
      return;
    case ctUnique:
      LinkUnique(static_cast<TOrvConstraintDefUnique&>(constraintDef), 30326, 30332);
      return;
    default:
      throw EOrvException(30037, "Not implemented yet");
  }
}

void TOrvBaseConstraintManager::LinkUnique(TOrvConstraintDefUnique& unique,
                                           int32_t indexNotFoundCode,
                                           int32_t fieldNotFoundCode) {
  const TOrvIndexDef* index =
      FTableData->GetIndexManager()->GetIndexDefs().GetIndexDefByName(unique.GetIndexName());
  if (!index) throw EOrvException(indexNotFoundCode, "Index '%s' not found", {unique.GetIndexName()});
  // Stored before the columns are looked up, so the index id remains when a column then fails.
  unique.SetIndexObjectID(index->GetObjectID());
  const TOrvFieldDefs& fields = FTableData->GetFieldManager()->GetFieldDefs();
  // The ids are written into a copy, which takes effect only through SetColumns, on success and on
  // failure alike.
  std::vector<TOrvConstraintColumn> columns = unique.GetColumns();
  for (TOrvConstraintColumn& column : columns) {
    const TOrvFieldDef* field = fields.GetFieldDefByName(column.ColumnName);
    if (!field) {
      // The ids found so far stay.
      unique.SetColumns(columns);
      throw EOrvException(fieldNotFoundCode, "Field '%s' not found", {column.ColumnName});
    }
    column.ColumnObjectID = field->GetObjectID();
  }
  unique.SetColumns(std::move(columns));
}

// When one definition raises, those before it are linked and those after it are untouched.
void TOrvBaseConstraintManager::LinkObjectIds() {
  for (int32_t i = 0; i < FConstraintDefs.GetCount(); ++i) LinkObjectId(*FConstraintDefs.GetDef(i));
}

void TOrvBaseConstraintManager::FillConstraintAutoNames() {
  for (int32_t i = 0; i < FConstraintDefs.GetCount(); ++i) {
    TOrvConstraintDef& constraint = *FConstraintDefs.GetDef(i);
    if (!constraint.GetName().empty()) continue;
    const char* kind;
    switch (constraint.GetConstraintType()) {
      case ctNotNull: kind = "C_NotNull"; break;
      case ctCheck: kind = "C_Check"; break;
      // Constraints earlier in the list keep the names they were given before this is raised.
      default: throw EOrvException(30038, "Not implemented yet");
    }
    const auto& column = static_cast<const TOrvColumnConstraintDef&>(constraint);
    // NOT NULL on column NAME of table STAFF gives "$C_NotNull$STAFF$NAME".
    const std::string baseName =
        std::string("$") + kind + "$" + FTableData->GetTableName() + "$" + column.GetColumnName();
    std::string candidate = baseName;
    while (FConstraintDefs.GetDefNumberByName(candidate) >= 0) {
      // The number is added to baseName and not to the previous candidate, so names do not grow
      // with each try.
      candidate = baseName + std::to_string(Random(AutoNameNumberRange));
    }
    constraint.SetName(candidate.substr(0, MaxConstraintNameLength));
  }
}

void TOrvBaseConstraintManager::AddConstraintFromIndex(const TOrvIndexDef& indexDef) {
  TOrvConstraintDef* constraint = IndexDefToConstraintDef(indexDef, FConstraintDefs);
  // An index that is neither primary nor unique implies no constraint, and the list is then
  // unchanged.
  if (!constraint) return;
  // A constraint that cannot be bound is not kept.
  TScopeGuard dropConstraint([&] { FConstraintDefs.Delete(FConstraintDefs.GetCount() - 1); });
  // The new definition is already the last in the list, and the guard deletes by that position.
  // Nothing else may be appended before Dismiss, or a failure would remove the wrong one.
  constraint->SetObjectID(FTableData->GetDatabaseData()->GetNewObjectId());
  LinkObjectId(*constraint);
  dropConstraint.Dismiss();
}

void TOrvBaseConstraintManager::DeleteConstraintForIndexID(int32_t indexObjectID) {
  for (int32_t i = 0; i < FConstraintDefs.GetCount(); ++i) {
    const TOrvConstraintDef& constraint = *FConstraintDefs.GetDef(i);
    const TOrvConstraintType type = constraint.GetConstraintType();
    // The type is tested first because only these two types may be cast to a definition with an
    // index id.
    if ((type == ctPK || type == ctUnique) &&
        static_cast<const TOrvConstraintDefUnique&>(constraint).GetIndexObjectID() ==
            indexObjectID) {
      // The loop must not go on after this, since the constraint reference is no longer valid.
      FConstraintDefs.Delete(i);
      return;
    }
  }
}

void TOrvBaseConstraintManager::RenameColumn(int32_t fieldObjectID, const std::string& newName) {
  // The names are changed on a copy, which replaces the definitions only when every one is taken.
  TOrvConstraintDefs renamed;
  renamed.Assign(FConstraintDefs);
  for (int32_t i = 0; i < renamed.GetCount(); ++i) {
    TOrvConstraintDef& constraint = *renamed.GetDef(i);
    switch (constraint.GetConstraintType()) {
      case ctNotNull:
      case ctCheck: {
        auto& column = static_cast<TOrvColumnConstraintDef&>(constraint);
        // Matched by the bound id and not by the old name, so only linked constraints follow the
        // rename.
        if (column.GetColumnObjectID() == fieldObjectID) column.SetColumnName(newName);
        break;
      }
      case ctPK:
      case ctUnique: {
        auto& unique = static_cast<TOrvConstraintDefUnique&>(constraint);
        std::vector<TOrvConstraintColumn> columns = unique.GetColumns();
        for (TOrvConstraintColumn& column : columns)
          if (column.ColumnObjectID == fieldObjectID) column.ColumnName = newName;
        unique.SetColumns(std::move(columns));
        break;
      }
      default:
        break;
    }
  }
  // Reached only when no name was refused in the loop; an exception there leaves FConstraintDefs
  // untouched.
  FConstraintDefs.Assign(renamed);
}

}  // namespace orv
