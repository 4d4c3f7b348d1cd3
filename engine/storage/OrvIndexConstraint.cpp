/*
 * Turns a primary or unique index into the matching table constraint. The name is built and
 * checked against the collection first, so a clash leaves the collection as it was. Only then is
 * an empty constraint appended and filled from the index.
 */
#include "engine/storage/OrvIndexConstraint.h"

#include <string>

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvIndexDefs.h"
#include "engine/storage/OrvNames.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

TOrvConstraintDef* IndexDefToConstraintDef(const TOrvIndexDef& indexDef,
                                           TOrvConstraintDefs& constraintDefs) {
  if (!indexDef.GetPrimary() && !indexDef.GetUnique()) return nullptr;
  // An index that is both primary and unique counts as primary: on columns ID and Pos it gives
  // "C_PK$ID$Pos".
  std::string name = indexDef.GetPrimary() ? "C_PK" : "C_Unique";
  for (int32_t i = 0; i < indexDef.GetColumnCount(); ++i) {
    name += "$" + indexDef.GetIndexColumn(i)->FieldName;
  }
  name = CutNameToCharacters(name, MaxNameLength);
  // Two indexes whose columns agree as far as the cut would otherwise share one constraint name.
  if (constraintDefs.GetDefNumberByName(name) >= 0) {
    throw EOrvException(20512, "Constraint name '%s' made for index '%s' is already used",
                        {name, indexDef.GetName()});
  }
  TOrvConstraintDefUnique* constraint =
      indexDef.GetPrimary() ? constraintDefs.AddPK() : constraintDefs.AddUnique();
  // The constraint is already in the collection while it is filled, so a throw before Dismiss
  // removes the last entry again.
  TScopeGuard dropConstraint([&] { constraintDefs.Delete(constraintDefs.GetCount() - 1); });
  for (int32_t i = 0; i < indexDef.GetColumnCount(); ++i) {
    constraint->AddColumn(indexDef.GetIndexColumn(i)->FieldName, 0);
  }
  constraint->SetName(name);
  constraint->SetIndexName(indexDef.GetName());
  dropConstraint.Dismiss();
  constraint->SetIndexObjectID(indexDef.GetObjectID());
  return constraint;
}

}  // namespace orv
