// Whether two columns are sorted alike: both numeric, both text, both date-time or both Boolean.
// Operators that walk two inputs each sorted by its own column type in step (a join's keys, the
// columns INTERSECT and EXCEPT compare) can only do so for such pairs; for any other pair the
// walk would pass over equal values.
#pragma once

#include "engine/foundations/OrvTypes.h"

namespace orv {

bool ShareSortOrder(TOrvAdvancedFieldType type1, TOrvAdvancedFieldType type2);

}  // namespace orv
