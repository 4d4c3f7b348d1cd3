// Conversions between the three forms of a table's structure: the data-set framework's TFieldDefs
// and TIndexDefs (what a data set publishes), the advanced definitions (what a program fills) and
// the engine's field, index and constraint definitions (what the table stores). Every converter
// clears its destination first. Types go through the SQL type table (the first matching row
// wins); names are compared by the engine's one rule for names and are refused, never cut, when
// their stored form is longer than 255 bytes (20322).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/components/OrvAdvFieldDefs.h"
#include "engine/components/OrvAdvIndexDefs.h"
#include "engine/foundations/OrvCompression.h"
#include "platform/data/IndexDefs.h"

namespace orv {

class TFieldDefs;
class TOrvConstraintDefs;
class TOrvFieldDefs;
class TOrvIndexDef;
class TOrvIndexDefs;

// The maximum indexed size of an index column whose entry is missing or empty.
constexpr int32_t DefaultMaxIndexedSize = 20;

// --- Columns ---
// Name, the advanced type of the data-set type (30289 for a type without one) and size.
void FieldDefsToEngineFieldDefs(const TFieldDefs& fieldDefs, TOrvFieldDefs& engineFieldDefs);
// Name, data-set type, size and required.
void AdvFieldDefsToFieldDefs(const TOrvAdvFieldDefs& advFieldDefs, TFieldDefs& fieldDefs);
// Name, advanced type (30289 as above), size and required.
void FieldDefsToAdvFieldDefs(const TFieldDefs& fieldDefs, TOrvAdvFieldDefs& advFieldDefs);
// The engine field definitions of the advanced ones (a BLOB block size of 0 or less becomes the
// default; one above the compressed BLOB stream's largest block raises 20511 "BLOB block size %d
// of field '%s' exceeds %d") and the constraints they imply: unless withoutFieldConstraints, NOT
// NULL for a required column and CHECK for a column with a bound; then PRIMARY KEY and UNIQUE for
// the primary and unique indexes of engineIndexDefs (20512 for a name already used).
void AdvDefsToEngineDefs(const TOrvAdvFieldDefs& advFieldDefs, TOrvFieldDefs& engineFieldDefs,
                         const TOrvIndexDefs& engineIndexDefs, bool withoutFieldConstraints,
                         TOrvConstraintDefs& constraintDefs);
// The advanced definitions of engineFieldDefs, with NOT NULL and CHECK constraints read back into
// Required and the bounds. A constraint's column is found in referredFieldDefs by its object id,
// by name when the id is -1 (30032 for NOT NULL, 30031 for CHECK, "Field #%d not found"), and
// then among engineFieldDefs by the same rule (a column not converted takes nothing). PRIMARY KEY
// and UNIQUE constraints are skipped; a foreign key raises 30039 "Not implemented yet".
void EngineDefsToAdvFieldDefs(const TOrvFieldDefs& engineFieldDefs,
                              const TOrvFieldDefs& referredFieldDefs,
                              const TOrvConstraintDefs& constraintDefs,
                              TOrvAdvFieldDefs& advFieldDefs);
// Name, data-set type, the size of text and byte columns (0 for the others and for a GUID); a NOT
// NULL constraint marks its column required unless it is an auto-increment column.
void EngineDefsToFieldDefs(const TOrvFieldDefs& engineFieldDefs,
                           const TOrvConstraintDefs& constraintDefs, TFieldDefs& fieldDefs);
// Whether fieldDefs holds a field of that name.
bool FieldDefsHasField(const TFieldDefs& fieldDefs, std::string_view fieldName);
// The engine's algorithm as the components name it; an unknown value is caNone.
TCompressionAlgorithm EngineToComponentCompression(uint8_t engineAlgorithm);

// --- Indexes ---
// The names of a field list: "," counts as ";", each name is trimmed, an empty entry between two
// separators stays (empty) and a trailing separator adds none.
void SplitFieldList(std::vector<std::string>& list, std::string_view fieldList);
// Fills indexDef as a B-tree index (unique, primary from the options) over the fields, each of
// which must be a field of fieldDefs. A column is descending (case-insensitive) when the
// descending (case-insensitive) list names it, or when that list is empty and the options hold
// ixDescending (ixCaseInsensitive). Its MaxIndexedSize is the entry at its position in
// maxIndexedSizes, DefaultMaxIndexedSize when missing or empty. Raises 20048 "Invalid index name
// '%s'" for an empty name, 20049 for an empty field list and 20050 for a name that is no field,
// both "Cannot find index field '%s'", and 20510 "Invalid maximum indexed size '%s' of index '%s'"
// for an entry that is not a whole number from 1 up.
void IndexDescriptionToEngineIndexDef(TOrvIndexDef& indexDef, std::string_view name,
                                      std::string_view fields, const TFieldDefs& fieldDefs,
                                      std::string_view maxIndexedSizes,
                                      std::string_view caseInsFields, std::string_view descFields,
                                      bool temporary, TIndexOptions options);
void AdvIndexDefToEngineIndexDef(const TOrvAdvIndexDef& advIndexDef, const TFieldDefs& fieldDefs,
                                 TOrvIndexDef& indexDef);
void AdvIndexDefsToEngineIndexDefs(const TOrvAdvIndexDefs& advIndexDefs,
                                   const TFieldDefs& fieldDefs, TOrvIndexDefs& indexDefs);
// The field lists of the columns, MaxIndexedSizes of every column, ixUnique for a unique index
// (ixPrimary besides for a primary one), the name and the temporary mark.
void EngineIndexDefToAdvIndexDef(const TOrvIndexDef& indexDef, TOrvAdvIndexDef& advIndexDef);
void EngineIndexDefsToAdvIndexDefs(const TOrvIndexDefs& indexDefs,
                                   TOrvAdvIndexDefs& advIndexDefs);
// Name, the three field lists and the options; ixDescending (ixCaseInsensitive) is added when the
// descending (case-insensitive) list names the same fields as the field list, in order.
void AdvIndexDefsToIndexDefs(const TOrvAdvIndexDefs& advIndexDefs, TIndexDefs& indexDefs);
void IndexDefsToAdvIndexDefs(const TIndexDefs& indexDefs, TOrvAdvIndexDefs& advIndexDefs);

}  // namespace orv
