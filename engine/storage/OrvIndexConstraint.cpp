#include "engine/storage/OrvIndexConstraint.h"

#include <string>

#include "engine/storage/OrvConstraintDefs.h"
#include "engine/storage/OrvIndexDefs.h"

namespace orv {

namespace {
constexpr size_t MaxConstraintNameLength = 255;
}

TOrvConstraintDef* IndexDefToConstraintDef(const TOrvIndexDef& indexDef,
                                           TOrvConstraintDefs& constraintDefs) {
  if (!indexDef.GetPrimary() && !indexDef.GetUnique()) return nullptr;
  TOrvConstraintDefUnique* constraint =
      indexDef.GetPrimary() ? constraintDefs.AddPK() : constraintDefs.AddUnique();
  std::string name = indexDef.GetPrimary() ? "C_PK" : "C_Unique";
  for (int32_t i = 0; i < indexDef.GetColumnCount(); ++i) {
    const std::string& fieldName = indexDef.GetIndexColumn(i)->FieldName;
    constraint->AddColumn(fieldName, 0);
    name += "$" + fieldName;
  }
  constraint->SetName(name.substr(0, MaxConstraintNameLength));
  constraint->SetIndexName(indexDef.GetName());
  constraint->SetIndexObjectID(indexDef.GetObjectID());
  return constraint;
}

}  // namespace orv
