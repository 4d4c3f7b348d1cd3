// The date of Easter Sunday in the Gregorian calendar, which fixes the holiday of Easter Monday.
#pragma once

#include "platform/os/DateTime.h"

namespace orv {

// Easter Sunday of `anno` (1583 onwards), by the anonymous Gregorian computus.
TDateTime CalcolaPasqua(int anno);

}  // namespace orv
