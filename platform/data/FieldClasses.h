// The default field of each field type: what a dataset makes for a definition when it has no
// fields of its own.
#pragma once

#include "platform/data/Field.h"

namespace orv {

class TFieldDef;

// A new field of the definition's type, size, name and required flag, owned by `owner`. Nullptr
// for ftUnknown; a type without a field kind raises "Field '%s' is of an unknown type".
TField* CreateDefaultField(const TFieldDef& def, TComponent* owner);

}  // namespace orv
