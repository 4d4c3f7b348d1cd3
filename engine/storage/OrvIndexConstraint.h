// The constraint that a primary or unique index implies.
#pragma once

namespace orv {

class TOrvConstraintDef;
class TOrvConstraintDefs;
class TOrvIndexDef;

// Appends to constraintDefs a PRIMARY KEY constraint for a primary index, or a UNIQUE constraint
// for a unique one, and answers it; nil, appending nothing, for any other index. The constraint
// names the index and lists its columns by field name (object ids 0, for the caller to link); its
// name is "C_PK" or "C_Unique" followed by "$" and each column's field name, cut to 255
// characters (never inside one). A name that constraintDefs already holds raises 20512
// "Constraint name '%s' made for index '%s' is already used", appending nothing. Its own object id
// is left to the caller.
TOrvConstraintDef* IndexDefToConstraintDef(const TOrvIndexDef& indexDef,
                                           TOrvConstraintDefs& constraintDefs);

}  // namespace orv
