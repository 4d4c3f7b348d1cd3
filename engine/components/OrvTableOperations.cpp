// TOrvTable: the definition operations: CreateTable with the preparation and checks of the
// declared definitions, DeleteTable and AddIndex. Each works through a cursor of its own on the
// bound database's engine session and holds the database while it runs.
#include <charconv>
#include <memory>
#include <string>

#include "engine/components/OrvDatabase.h"
#include "engine/components/OrvDefsConverters.h"
#include "engine/components/OrvLocalCursor.h"
#include "engine/components/OrvTable.h"
#include "engine/file/OrvLockTypes.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/foundations/OrvTypes.h"
#include "engine/foundations/OrvVariant.h"
#include "engine/storage/OrvBaseSession.h"
#include "engine/storage/OrvExpression.h"
#include "platform/data/FieldDefs.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

namespace {

// The exclusive lock AddIndex takes on the table.
constexpr int32_t ExclusiveLockTries = 50;
// With the 50 tries above, this comes to about 5 seconds of waiting before AddIndex gives up.
constexpr int32_t ExclusiveLockDelayMS = 100;

// A bound that is NULL keeps its type; one with an empty text is none; others take the type.
void PrepareBound(TOrvVariant& bound, TOrvBaseFieldType type) {
  if (bound.IsNull()) {
    bound.SetNull(type);
  } else if (bound.IsStringDataType() && bound.GetAsAnsiString().empty()) {
    // An empty text has no value to convert, so it becomes a NULL of the field's type instead of
    // going through Cast.
    bound.SetNull(type);
  } else {
    bound.Cast(type);
  }
}

// A type as a table definition writes it: the variable texts by their SQL names (the engine's own
// name of the base type is the first alias, STRING, which no definition of this table used).
std::string DeclaredTypeName(TOrvBaseFieldType type) {
  if (type == bftVarchar) return "VARCHAR";
  if (type == bftWideVarchar) return "WIDEVARCHAR";
  return BaseFieldTypeName(type);
}

// A positive whole number.
bool IsPositiveSize(const std::string& text) {
  int32_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be the number: "20" passes, while an empty text, "20x", "0", "-3" and a
  // number too large for 32 bits fail.
  return error == std::errc() && end == text.data() + text.size() && value > 0;
}

// These types carry a length: a field of them needs a size above 0, and only they keep a declared
// indexed size when the field is known.
bool NeedsSize(TOrvAdvancedFieldType type) {
  return IsStringAdvancedType(type) || IsBytesAdvancedType(type);
}

}  // namespace

void TOrvTable::CheckNotInTransaction(const std::string& operation, int32_t code) const {
  TOrvDatabase* database = GetDatabase();
  // A table without a database passes. The caller gives its own error code, so the error tells
  // which operation was refused.
  if (database && database->InTransaction()) {
    throw EOrvException(code, "Cannot perform '%s' operation on a database in a transaction",
                        {operation});
  }
}

// ---- CreateTable ----

void TOrvTable::SetGuidFieldSizes() {
  // A GUID in text form takes 38 characters: 32 hexadecimal digits, 4 hyphens and 2 braces.
  for (int i = 0; i < FieldDefs().Count(); ++i)
    if (FieldDefs().Items(i).DataType() == ftGuid) FieldDefs().Items(i).SetSize(38);
}

// Brings the declared definitions into the form the checks and conversions expect: default and
// bounds in the field's base type, and sizes only where they matter. CreateTable runs it before
// ValidateAdvFieldDefs, so the checks see the corrected sizes.
void TOrvTable::PrepareAdvFieldDefs() {
  for (int32_t i = 0; i < AdvFieldDefs().GetCount(); ++i) {
    TOrvAdvFieldDef& def = *AdvFieldDefs().GetDef(i);
    const TOrvBaseFieldType base = AdvancedToBaseFieldType(def.GetDataType());
    TOrvVariant& defaultValue = def.GetDefaultValue();
    if (!defaultValue.IsNull()) {
      if (defaultValue.IsStringDataType() && defaultValue.GetAsAnsiString().empty()) {
        // An empty default text means no default, kept as a NULL of the field's type.
        defaultValue.SetNull(base);
      } else {
        bool expression = false;
        try {
          expression = IsDefaultValueExpression(defaultValue);
        } catch (...) {
          // A text the test cannot judge is taken as a value of the field's type.
        }
        // An expression has to stay as written; a plain value is converted, so the text "5" on an
        // integer field becomes the number 5.
        if (!expression) defaultValue.Cast(base);
      }
    }
    PrepareBound(def.GetMinValue(), base);
    PrepareBound(def.GetMaxValue(), base);
    // A size on any other type is dropped: an integer field declared with size 20 ends with 0.
    if (!IsStringBaseType(base) && !IsWideStringBaseType(base) && base != bftBytes &&
        base != bftVarBytes)
      def.SetSize(0);
    // This comes after the reset above, so a GUID field gets 38 whatever its base type.
    if (def.GetDataType() == aftGuid) def.SetSize(38);
  }
}

void TOrvTable::ValidateAdvFieldDefs() const {
  // The accessor is not const; the definitions are only read here.
  auto& defs = const_cast<TOrvTable*>(this)->AdvFieldDefs();
  for (int32_t i = 0; i < defs.GetCount(); ++i) {
    const TOrvAdvFieldDef& def = *defs.GetDef(i);
    if (def.GetName().empty()) {
      throw EOrvException(30499, "Missing field name. FieldNo=%d, table '%s'", {i, GetTableName()});
    }
    // Text and bytes need a length: a string field of size 0 is refused, while an integer field of
    // size 0 passes.
    if (NeedsSize(def.GetDataType()) && def.GetSize() <= 0) {
      throw EOrvException(30453, "Cannot create table '%s' with field: %s %s(%d)",
                          {GetTableName(), def.GetName(),
                           DeclaredTypeName(AdvancedToBaseFieldType(def.GetDataType())),
                           def.GetSize()});
    }
    // The mode counts only when an algorithm is set; with caNone it is not looked at.
    if (IsBLOBAdvancedType(def.GetDataType()) && def.GetBLOBCompressionAlgorithm() != caNone &&
        (def.GetBLOBCompressionMode() == 0 || def.GetBLOBCompressionMode() > 9)) {
      throw EOrvException(
          20257,
          "Invalid BlobCompressionMode (must be in 1..9 range) for blob field '%s'. Cannot create "
          "table '%s'",
          {def.GetName(), GetTableName()});
    }
  }
}

// Rewrites each index's list of indexed sizes so that it has exactly one entry for each field.
// Sizes belong to fields by position: for the fields "NAME;ID", with NAME a string and ID an
// integer, the sizes "15;4" become 15 and the default, because an integer column keeps no size of
// its own.
void TOrvTable::PrepareAdvIndexDefs() {
  for (int32_t i = 0; i < AdvIndexDefs().GetCount(); ++i) {
    TOrvAdvIndexDef& index = *AdvIndexDefs().GetDef(i);
    std::vector<std::string> fields, sizes;
    SplitFieldList(fields, index.GetFields());
    SplitFieldList(sizes, index.GetMaxIndexedSizes());
    std::string written;
    for (size_t c = 0; c < fields.size(); ++c) {
      // A list shorter than the fields gives an empty text, which is no positive size and so takes
      // the default.
      const std::string size = c < sizes.size() ? sizes[c] : std::string();
      const TOrvAdvFieldDef* field = AdvFieldDefs().Find(fields[c]);
      // A field not found among the definitions keeps its declared size, since its type cannot be
      // judged.
      const bool keeps = IsPositiveSize(size) && (!field || NeedsSize(field->GetDataType()));
      if (c > 0) written += ";";
      written += keeps ? size : std::to_string(DefaultMaxIndexedSize);
    }
    index.SetMaxIndexedSizes(written);
  }
}

void TOrvTable::CreateTable() {
  CheckInactive();
  CheckTableName();
  // Holds the database until the function returns or throws.
  TOrvDBFlagScope flag(*this, DBFlagTable);
  AddPersistentFieldDefs();
  // Fields may be declared in either of two sets. When the advanced set is empty it is filled from
  // the plain one; otherwise it rules, and the plain set is rewritten from it. Index definitions
  // follow the same rule below, on their own.
  if (AdvFieldDefs().GetCount() == 0) {
    SetGuidFieldSizes();
    FieldDefsToAdvFieldDefs(FieldDefs(), AdvFieldDefs());
    ValidateAdvFieldDefs();
  } else {
    PrepareAdvFieldDefs();
    ValidateAdvFieldDefs();
    AdvFieldDefsToFieldDefs(AdvFieldDefs(), FieldDefs());
  }
  if (AdvIndexDefs().GetCount() == 0) {
    IndexDefsToAdvIndexDefs(IndexDefs(), AdvIndexDefs());
  } else {
    AdvIndexDefsToIndexDefs(AdvIndexDefs(), IndexDefs());
  }
  // Needs the advanced field definitions, which are complete by now, to tell which columns keep a
  // size.
  PrepareAdvIndexDefs();
  AdvIndexDefsToEngineIndexDefs(AdvIndexDefs(), FieldDefs(), OrvIndexDefs());
  AdvDefsToEngineDefs(AdvFieldDefs(), OrvFieldDefs(), OrvIndexDefs(), GetTemporary(),
                      OrvConstraintDefs());
  CheckNotInTransaction("CreateTable", 20182);
  std::unique_ptr<TOrvLocalCursor> cursor = MakeOperationCursor();
  cursor->SetExclusive(true);
  cursor->SetDisableTempFiles(GetInMemory() || GetDisableTempFiles());
  cursor->CreateTable(OrvFieldDefs(), OrvIndexDefs(), OrvConstraintDefs());
  // The definitions are marked stale, so that the next update reads them from the table just made.
  IndexDefs().SetUpdated(false);
}

// ---- DeleteTable ----

void TOrvTable::DeleteTable() {
  // The table's own open cursor must go before the operation cursor asks for exclusive use.
  Close();
  CheckTableName();
  TOrvDBFlagScope flag(*this, DBFlagTable);
  CheckNotInTransaction("DeleteTable", 20183);
  std::unique_ptr<TOrvLocalCursor> cursor = MakeOperationCursor();
  cursor->SetExclusive(true);
  cursor->DeleteTable();
}

// ---- AddIndex ----

void TOrvTable::AddIndex(const std::string& name, const std::string& fields, TIndexOptions options,
                         const std::string& descFields, const std::string& caseInsFields) {
  // The field definitions are needed below to turn the field names into an engine index
  // definition.
  FieldDefs().Update();
  TOrvDBFlagScope flag(*this, DBFlagIndexes);
  std::unique_ptr<TOrvLocalCursor> temporary;
  TOrvCursor* cursor = Handle();
  // An open table adds the index through its own cursor, after any edit is settled; a closed one
  // uses a temporary cursor that lasts until the function ends.
  if (cursor) {
    CheckBrowseMode();
    CursorPosChanged();
  } else {
    temporary = OpenTableCursor();
    cursor = temporary.get();
  }
  if (name.empty()) throw EOrvException(20046, "Invalid index name '%s'", {name});
  if (fields.empty()) throw EOrvException(20047, "Cannot find index field '%s'", {fields});
  CheckNotInTransaction("AddIndex", 20175);
  TOrvIndexDef indexDef;
  IndexDescriptionToEngineIndexDef(indexDef, name, fields, FieldDefs(), "", caseInsFields,
                                   descFields, false, options);
  // The open cursor has laid out its definitions already (and its record holds the calculated
  // area, which laying them out again would drop).
  if (temporary) temporary->InternalInitFieldDefs();
  // All checks are done before this lock is asked for, so a wrong name or field list never makes
  // other users wait.
  if (!cursor->LockTable(ltX, ExclusiveLockTries, ExclusiveLockDelayMS, true)) {
    throw EOrvException(20228,
                        "Cannot access table '%s' in exclusive mode. Table is open by another user",
                        {GetTableName()});
  }
  {
    // The block ends the lock as soon as the index is added, also when AddIndex throws; in that
    // case IndexDefs keeps its state.
    TScopeGuard unlock([&] { cursor->UnlockTable(ltX, true); });
    cursor->AddIndex(indexDef);
  }
  IndexDefs().SetUpdated(false);
}

}  // namespace orv
