/*
 * Translates table structures between the data-set, advanced and engine forms by walking the
 * source definitions in order and rebuilding the destination one entry at a time. Column facts
 * such as required and bounds sit on the field in the advanced form but in separate constraint
 * definitions in the engine form, so the converters to and from the engine form handle fields
 * first and constraints after. On the index side, descriptions meet in
 * IndexDescriptionToEngineIndexDef, which relies on SplitFieldList and needs the table's
 * TFieldDefs filled beforehand. Nothing is kept between calls; results live in the caller's
 * objects.
 */
#include "engine/components/OrvDefsConverters.h"

#include <charconv>

#include "engine/storage/OrvIndexConstraint.h"
#include "engine/foundations/OrvCompressedBLOBStream.h"
#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvFieldDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "engine/storage/OrvNames.h"
#include "platform/data/FieldDefs.h"
#include "platform/data/SameName.h"

namespace orv {

namespace {

using TNames = std::vector<std::string>;

// Linear search under the SameName rule. Entries are compared as they stand, so the list should
// come from SplitFieldList, which has already trimmed them.
bool HasName(const TNames& names, std::string_view name) {
  for (const std::string& entry : names) {
    if (SameName(entry, name)) return true;
  }
  return false;
}

// Whether two field lists name the same fields in the same order.
bool SameFieldList(std::string_view list1, std::string_view list2) {
  TNames names1;
  TNames names2;
  SplitFieldList(names1, list1);
  SplitFieldList(names2, list2);
  // Two empty lists do not count as the same, so an index without a descending list is not taken
  // for a wholly descending one. Equal sizes must be established here because the loop indexes
  // names2 by names1's range. "A, B" matches "A;B", while "B;A" does not.
  if (names1.empty() || names1.size() != names2.size()) return false;
  for (size_t i = 0; i < names1.size(); ++i) {
    if (!SameName(names1[i], names2[i])) return false;
  }
  return true;
}

// Cuts characters with codes up to 32, control characters included, from both ends. The cast to
// unsigned char keeps bytes from 128 up, as in UTF-8 text, from comparing as negative and being
// cut. Blank text gives an empty view, since last stops at first. The result points into text, so
// a caller that keeps it must copy it.
std::string_view Trimmed(std::string_view text) {
  size_t first = 0;
  while (first < text.size() && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  size_t last = text.size();
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  return text.substr(first, last - first);
}

// Builds the ";" form that SplitFieldList takes apart again; no names give an empty string and one
// name gets no separator.
std::string JoinNames(const TNames& names) {
  std::string joined;
  for (const std::string& name : names) {
    if (!joined.empty()) joined += ';';
    joined += name;
  }
  return joined;
}

// The position in defs of the column with that object id, by name when the id is -1; -1 when
// none.
int32_t FindColumn(const TOrvFieldDefs& defs, int32_t objectID, std::string_view name) {
  // With an id other than -1 the name is not tried, even when the id finds nothing.
  return objectID == -1 ? defs.GetDefNumberByName(name) : defs.GetDefNumberByObjectId(objectID);
}

// The whole entry must be consumed: "20" gives 20, "20x" stops before the x and is refused, "0"
// fails the lower limit, and a number too large for int32_t comes back as an error. An empty entry
// also fails with an error, which is tested first, so front() is not reached on empty text.
int32_t MaxIndexedSizeOf(std::string_view entry, std::string_view indexName) {
  int32_t size = 0;
  const auto [end, error] = std::from_chars(entry.data(), entry.data() + entry.size(), size);
  if (error != std::errc() || end != entry.data() + entry.size() || size < 1 ||
      entry.front() == '-' || entry.front() == '+') {
    throw EOrvException(20510, "Invalid maximum indexed size '%s' of index '%s'",
                        {std::string(entry), std::string(indexName)});
  }
  return size;
}

}  // namespace

// Required is not carried over, because in the engine form it is a NOT NULL constraint and this
// converter produces none. An exception for a type leaves engineFieldDefs cleared and partly
// filled.
void FieldDefsToEngineFieldDefs(const TFieldDefs& fieldDefs, TOrvFieldDefs& engineFieldDefs) {
  engineFieldDefs.Clear();
  for (int i = 0; i < fieldDefs.Count(); ++i) {
    const TFieldDef& source = fieldDefs.Items(i);
    TOrvFieldDef* def = engineFieldDefs.AddCreated();
    def->SetName(source.Name());
    def->SetFieldDefDataType(FieldTypeToAdvancedFieldType(source.DataType()), source.Size());
  }
}

// Only these four properties cross. Bounds, defaults, auto-increment and BLOB settings are
// dropped, so going through TFieldDefs and back with FieldDefsToAdvFieldDefs does not restore
// them.
void AdvFieldDefsToFieldDefs(const TOrvAdvFieldDefs& advFieldDefs, TFieldDefs& fieldDefs) {
  fieldDefs.Clear();
  for (int32_t i = 0; i < advFieldDefs.GetCount(); ++i) {
    const TOrvAdvFieldDef& source = *advFieldDefs.GetDef(i);
    fieldDefs.Add(source.GetName(), AdvancedFieldTypeToFieldType(source.GetDataType()),
                  source.GetSize(), source.GetRequired());
  }
}

void FieldDefsToAdvFieldDefs(const TFieldDefs& fieldDefs, TOrvAdvFieldDefs& advFieldDefs) {
  advFieldDefs.Clear();
  for (int i = 0; i < fieldDefs.Count(); ++i) {
    const TFieldDef& source = fieldDefs.Items(i);
    advFieldDefs.Add(source.Name(), FieldTypeToAdvancedFieldType(source.DataType()),
                     source.Size(), source.Required());
  }
}

// Constraints come out in a fixed order: for each column NOT NULL and then CHECK, and after all
// columns those of the indexes. An exception on the way leaves both destinations partly filled.
void AdvDefsToEngineDefs(const TOrvAdvFieldDefs& advFieldDefs, TOrvFieldDefs& engineFieldDefs,
                         const TOrvIndexDefs& engineIndexDefs, bool withoutFieldConstraints,
                         TOrvConstraintDefs& constraintDefs) {
  engineFieldDefs.Clear();
  constraintDefs.Clear();
  for (int32_t i = 0; i < advFieldDefs.GetCount(); ++i) {
    const TOrvAdvFieldDef& source = *advFieldDefs.GetDef(i);
    TOrvFieldDef* def = engineFieldDefs.AddCreated();
    def->SetName(source.GetName());
    // The type has to be set before the block size test below, which asks the definition for its
    // base type.
    def->SetFieldDefDataType(source.GetDataType(), source.GetSize());
    // The algorithm crosses by number, so both enumerations must give the same algorithm the same
    // value.
    def->SetBLOBCompressionAlgorithm(
        static_cast<TOrvCompressionAlgorithm>(source.GetBLOBCompressionAlgorithm()));
    def->SetBLOBCompressionMode(source.GetBLOBCompressionMode());
    const int32_t blockSize = source.GetBLOBBlockSize() > 0 ? source.GetBLOBBlockSize()
                                                           : TOrvFieldDef::DefaultBLOBBlockSize;
    // The compressed BLOB stream refuses to read a block larger than its largest: a value written
    // with one could never be read back.
    if (IsBLOBBaseType(def->GetBaseFieldType()) &&
        blockSize > TOrvCompressedBLOBStream::MaxBlockSize) {
      // Only BLOB columns are held to the limit; on a column of another type the setting is stored
      // without this test.
      throw EOrvException(20511, "BLOB block size %d of field '%s' exceeds %d",
                          {blockSize, source.GetName(), TOrvCompressedBLOBStream::MaxBlockSize});
    }
    def->SetBLOBBlockSize(blockSize);
    def->SetAutoincIncrement(source.GetAutoincIncrement());
    def->SetAutoincInitialValue(source.GetAutoincInitialValue());
    def->SetAutoincMinValue(source.GetAutoincMinValue());
    def->SetAutoincMaxValue(source.GetAutoincMaxValue());
    def->SetAutoincCycled(source.GetAutoincCycled());
    def->SetDefaultValue(source.GetDefaultValue());
    // Skips the constraints of this column only. The index loop after the columns still runs, so
    // PRIMARY KEY and UNIQUE are produced whatever the flag says.
    if (withoutFieldConstraints) continue;
    if (source.GetRequired()) {
      TOrvConstraintDefNotNull* notNull = constraintDefs.AddNotNull();
      notNull->SetColumnName(source.GetName());
      // Both name and object id are recorded, because EngineDefsToAdvFieldDefs searches by id and
      // falls back to the name when the id is -1.
      notNull->SetColumnObjectID(def->GetObjectID());
    }
    // One bound is enough for a CHECK. Both are then copied, so the absent one stays null in the
    // constraint and is read back as no bound.
    if (!source.GetMinValue().IsNull() || !source.GetMaxValue().IsNull()) {
      TOrvConstraintDefCheck* check = constraintDefs.AddCheck();
      check->SetColumnName(source.GetName());
      check->SetColumnObjectID(def->GetObjectID());
      check->GetMinValue().Assign(source.GetMinValue(), true);
      check->GetMaxValue().Assign(source.GetMaxValue(), true);
    }
  }
  for (int32_t i = 0; i < engineIndexDefs.GetCount(); ++i) {
    IndexDefToConstraintDef(*engineIndexDefs.GetIndexDef(i), constraintDefs);
  }
}

// The first loop adds one advanced definition per engine field in the same order, so a position in
// engineFieldDefs is also valid in advFieldDefs. The constraint loop depends on that.
void EngineDefsToAdvFieldDefs(const TOrvFieldDefs& engineFieldDefs,
                              const TOrvFieldDefs& referredFieldDefs,
                              const TOrvConstraintDefs& constraintDefs,
                              TOrvAdvFieldDefs& advFieldDefs) {
  advFieldDefs.Clear();
  for (int32_t i = 0; i < engineFieldDefs.GetCount(); ++i) {
    const TOrvFieldDef& source = *engineFieldDefs.GetDef(i);
    TOrvAdvFieldDef* def = advFieldDefs.AddFieldDef();
    def->SetName(source.GetName());
    def->SetObjectID(source.GetObjectID());
    def->SetDataType(source.GetAdvancedFieldType());
    def->SetSize(source.GetAdvancedFieldType() == aftGuid ? 0 : source.GetFieldSize());
    def->SetAutoincIncrement(source.GetAutoincIncrement());
    def->SetAutoincInitialValue(source.GetAutoincInitialValue());
    def->SetAutoincMinValue(source.GetAutoincMinValue());
    def->SetAutoincMaxValue(source.GetAutoincMaxValue());
    def->SetAutoincCycled(source.GetAutoincCycled());
    def->SetBLOBCompressionAlgorithm(EngineToComponentCompression(source.GetBLOBCompressionAlgorithm()));
    def->SetBLOBCompressionMode(source.GetBLOBCompressionMode());
    def->SetBLOBBlockSize(source.GetBLOBBlockSize());
    def->GetDefaultValue().Assign(source.GetDefaultValue(), true);
  }
  for (int32_t i = 0; i < constraintDefs.GetCount(); ++i) {
    const TOrvConstraintDef& constraint = *constraintDefs.GetDef(i);
    const TOrvConstraintType type = constraint.GetConstraintType();
    // Uniqueness and the primary key reach the advanced form through the index options set in
    // EngineIndexDefToAdvIndexDef, so nothing is lost here.
    if (type == ctPK || type == ctUnique) continue;
    // This must come before the cast below, which is unchecked and holds only for the two column
    // constraint types.
    if (type != ctNotNull && type != ctCheck) throw EOrvException(30039, "Not implemented yet");
    const auto& column = static_cast<const TOrvColumnConstraintDef&>(constraint);
    // The lookup takes two steps because the constraint refers to columns of referredFieldDefs,
    // which may differ from those converted. If id 7 is at position 2 there and at position 0 in
    // engineFieldDefs, the constraint lands on advanced definition 0. Only a miss in the first
    // step is an error.
    const int32_t referred =
        FindColumn(referredFieldDefs, column.GetColumnObjectID(), column.GetColumnName());
    if (referred < 0) {
      throw EOrvException(type == ctNotNull ? 30032 : 30031, "Field #%d not found",
                          {column.GetColumnObjectID()});
    }
    const TOrvFieldDef& referredField = *referredFieldDefs.GetDef(referred);
    const int32_t converted =
        FindColumn(engineFieldDefs, referredField.GetObjectID(), referredField.GetName());
    if (converted < 0) continue;
    TOrvAdvFieldDef& def = *advFieldDefs.GetDef(converted);
    if (type == ctNotNull) {
      def.SetRequired(true);
    } else {
      // Only NOT NULL and CHECK get this far, so the remaining type must be a CHECK.
      const auto& check = static_cast<const TOrvConstraintDefCheck&>(constraint);
      def.GetMinValue().Assign(check.GetMinValue(), true);
      def.GetMaxValue().Assign(check.GetMaxValue(), true);
    }
  }
}

// Fields are added without a required mark, and the second loop sets it from the constraints.
// Unlike EngineDefsToAdvFieldDefs, this ignores all other constraint types, foreign keys included,
// without raising.
void EngineDefsToFieldDefs(const TOrvFieldDefs& engineFieldDefs,
                           const TOrvConstraintDefs& constraintDefs, TFieldDefs& fieldDefs) {
  fieldDefs.Clear();
  for (int32_t i = 0; i < engineFieldDefs.GetCount(); ++i) {
    const TOrvFieldDef& source = *engineFieldDefs.GetDef(i);
    const TOrvAdvancedFieldType type = source.GetAdvancedFieldType();
    fieldDefs.Add(source.GetName(), AdvancedFieldTypeToFieldType(type),
                  IsStringOrBytesAdvancedType(type) ? source.GetFieldSize() : 0);
  }
  for (int32_t i = 0; i < constraintDefs.GetCount(); ++i) {
    const TOrvConstraintDef& constraint = *constraintDefs.GetDef(i);
    if (constraint.GetConstraintType() != ctNotNull) continue;
    const auto& column = static_cast<const TOrvColumnConstraintDef&>(constraint);
    // The column is found by name alone, not by object id, and a constraint whose column is not
    // among the fields is passed over.
    const TOrvFieldDef* field = engineFieldDefs.GetFieldDefByName(column.GetColumnName());
    if (!field || IsAutoincType(field->GetAdvancedFieldType())) continue;
    for (int j = 0; j < fieldDefs.Count(); ++j) {
      if (SameName(fieldDefs.Items(j).Name(), field->GetName())) {
        fieldDefs.Items(j).SetRequired(true);
        break;
      }
    }
  }
}

bool FieldDefsHasField(const TFieldDefs& fieldDefs, std::string_view fieldName) {
  for (int i = 0; i < fieldDefs.Count(); ++i) {
    if (SameName(fieldDefs.Items(i).Name(), fieldName)) return true;
  }
  return false;
}

// Takes the raw stored byte, so values outside the enumeration can arrive and must have a result.
// The opposite direction, in AdvDefsToEngineDefs, is a plain cast: a new algorithm needs a case
// here as well as matching numbers.
TCompressionAlgorithm EngineToComponentCompression(uint8_t engineAlgorithm) {
  switch (engineAlgorithm) {
    case acaZLIB: return caZLIB;
    case acaBZIP: return caBZIP;
    case acaPPM: return caPPM;
    default: return caNone;
  }
}

// " A ;;B," gives "A", "" and "B": the empty entry keeps later ones at their positions, which the
// maximum indexed sizes depend on. Empty text gives an empty list. The entries are copies, but
// list is cleared before fieldList is read, so fieldList must not point into list.
void SplitFieldList(std::vector<std::string>& list, std::string_view fieldList) {
  list.clear();
  size_t start = 0;
  while (start < fieldList.size()) {
    size_t end = fieldList.find_first_of(";,", start);
    if (end == std::string_view::npos) end = fieldList.size();
    list.emplace_back(Trimmed(fieldList.substr(start, end - start)));
    start = end + 1;
  }
}

// An empty name or field list is refused before indexDef is touched. The later errors, for an
// unknown field or a bad size, leave it partly filled.
void IndexDescriptionToEngineIndexDef(TOrvIndexDef& indexDef, std::string_view name,
                                      std::string_view fields, const TFieldDefs& fieldDefs,
                                      std::string_view maxIndexedSizes,
                                      std::string_view caseInsFields, std::string_view descFields,
                                      bool temporary, TIndexOptions options) {
  if (name.empty()) throw EOrvException(20048, "Invalid index name '%s'", {std::string(name)});
  if (fields.empty()) {
    throw EOrvException(20049, "Cannot find index field '%s'", {std::string(fields)});
  }
  indexDef.SetName(name);
  indexDef.SetIndexType(itBTree);
  indexDef.SetUnique((options & ixUnique) != 0);
  indexDef.SetPrimary((options & ixPrimary) != 0);
  indexDef.SetTemporary(temporary);
  TNames fieldNames;
  TNames sizes;
  TNames caseIns;
  TNames desc;
  SplitFieldList(fieldNames, fields);
  SplitFieldList(sizes, maxIndexedSizes);
  SplitFieldList(caseIns, caseInsFields);
  SplitFieldList(desc, descFields);
  // The columns must exist before the loop, which fills them in place by position.
  indexDef.SetColumnCount(static_cast<int32_t>(fieldNames.size()));
  for (size_t i = 0; i < fieldNames.size(); ++i) {
    const std::string& fieldName = fieldNames[i];
    // An empty entry, as in "A;;B", is looked up like any other name.
    if (!FieldDefsHasField(fieldDefs, fieldName)) {
      throw EOrvException(20050, "Cannot find index field '%s'", {fieldName});
    }
    TOrvIndexColumn& column = *indexDef.GetIndexColumn(static_cast<int32_t>(i));
    column.FieldName = fieldName;
    // A list that is given overrides the option entirely: for fields "A;B" with descending list
    // "B" and ixDescending set, only B is descending. The option counts only when the list is
    // empty. Case-insensitivity follows the same pattern.
    column.Descending = desc.empty() ? (options & ixDescending) != 0 : HasName(desc, fieldName);
    column.CaseInsensitive =
        caseIns.empty() ? (options & ixCaseInsensitive) != 0 : HasName(caseIns, fieldName);
    // Sizes are matched by position, not by field name. For fields "A;B;C" and sizes "10;;" the
    // split gives "10" and "", so A gets 10, B has an empty entry and C has none, and both get 20.
    // Surplus sizes are not looked at.
    column.MaxIndexedSize = i < sizes.size() && !sizes[i].empty()
                                ? MaxIndexedSizeOf(sizes[i], name)
                                : DefaultMaxIndexedSize;
  }
}

void AdvIndexDefToEngineIndexDef(const TOrvAdvIndexDef& advIndexDef, const TFieldDefs& fieldDefs,
                                 TOrvIndexDef& indexDef) {
  // The sizes, case-insensitive and descending lists are neighbouring arguments of one type, so
  // the compiler will not notice if they are swapped.
  IndexDescriptionToEngineIndexDef(indexDef, advIndexDef.GetName(), advIndexDef.GetFields(),
                                   fieldDefs, advIndexDef.GetMaxIndexedSizes(),
                                   advIndexDef.GetCaseInsFields(), advIndexDef.GetDescFields(),
                                   advIndexDef.GetTemporary(), advIndexDef.GetOptions());
}

// Index order is kept. The first description refused ends the conversion, with the earlier indexes
// and the unfinished one already in indexDefs.
void AdvIndexDefsToEngineIndexDefs(const TOrvAdvIndexDefs& advIndexDefs,
                                   const TFieldDefs& fieldDefs, TOrvIndexDefs& indexDefs) {
  indexDefs.Clear();
  for (int32_t i = 0; i < advIndexDefs.GetCount(); ++i) {
    AdvIndexDefToEngineIndexDef(*advIndexDefs.GetDef(i), fieldDefs, *indexDefs.AddCreated());
  }
}

// Columns A ascending with size 20 and B descending with size 30 give fields "A;B", descending
// list "B" and sizes "20;30". Every size is written, defaults too, so that positions match the
// fields.
void EngineIndexDefToAdvIndexDef(const TOrvIndexDef& indexDef, TOrvAdvIndexDef& advIndexDef) {
  TNames fields;
  TNames desc;
  TNames caseIns;
  TNames sizes;
  for (int32_t i = 0; i < indexDef.GetColumnCount(); ++i) {
    const TOrvIndexColumn& column = *indexDef.GetIndexColumn(i);
    fields.push_back(column.FieldName);
    if (column.Descending) desc.push_back(column.FieldName);
    if (column.CaseInsensitive) caseIns.push_back(column.FieldName);
    sizes.push_back(std::to_string(column.MaxIndexedSize));
  }
  TIndexOptions options = 0;
  if (indexDef.GetUnique()) options |= ixUnique;
  // A primary index is reported as unique too, even when its own unique mark is not set. Direction
  // and case go only into the lists, not the options, so an empty descending list converts back to
  // ascending columns.
  if (indexDef.GetPrimary()) options |= ixUnique | ixPrimary;
  advIndexDef.SetName(indexDef.GetName());
  advIndexDef.SetFields(JoinNames(fields));
  advIndexDef.SetDescFields(JoinNames(desc));
  advIndexDef.SetCaseInsFields(JoinNames(caseIns));
  advIndexDef.SetMaxIndexedSizes(JoinNames(sizes));
  advIndexDef.SetOptions(options);
  advIndexDef.SetTemporary(indexDef.GetTemporary());
}

void EngineIndexDefsToAdvIndexDefs(const TOrvIndexDefs& indexDefs,
                                   TOrvAdvIndexDefs& advIndexDefs) {
  advIndexDefs.Clear();
  for (int32_t i = 0; i < indexDefs.GetCount(); ++i) {
    EngineIndexDefToAdvIndexDef(*indexDefs.GetIndexDef(i), *advIndexDefs.AddIndexDef());
  }
}

// Maximum indexed sizes and the temporary mark are not passed on to the data-set form.
void AdvIndexDefsToIndexDefs(const TOrvAdvIndexDefs& advIndexDefs, TIndexDefs& indexDefs) {
  indexDefs.Clear();
  for (int32_t i = 0; i < advIndexDefs.GetCount(); ++i) {
    const TOrvAdvIndexDef& source = *advIndexDefs.GetDef(i);
    TIndexOptions options = source.GetOptions();
    // Options are only added, never removed. For fields "A;B" the descending list "A;B" adds
    // ixDescending, while "A" or "B;A" does not; the list itself is copied below in either case.
    if (SameFieldList(source.GetDescFields(), source.GetFields())) options |= ixDescending;
    if (SameFieldList(source.GetCaseInsFields(), source.GetFields())) options |= ixCaseInsensitive;
    TIndexDef& def = indexDefs.Add(source.GetName(), source.GetFields(), options);
    def.SetDescFields(source.GetDescFields());
    def.SetCaseInsFields(source.GetCaseInsFields());
  }
}

// No maximum indexed sizes are supplied, so those dropped by AdvIndexDefsToIndexDefs do not return
// on the way back.
void IndexDefsToAdvIndexDefs(const TIndexDefs& indexDefs, TOrvAdvIndexDefs& advIndexDefs) {
  advIndexDefs.Clear();
  for (int i = 0; i < indexDefs.Count(); ++i) {
    const TIndexDef& source = indexDefs.Items(i);
    advIndexDefs.Add(source.Name(), source.Fields(), source.Options(), false,
                     source.DescFields(), source.CaseInsFields());
  }
}

}  // namespace orv
