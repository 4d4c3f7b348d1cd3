// The dates typed into the program's edits (a hiring, a termination, the end of a fixed term, the
// start of a change): the short date format of the settings in force ("01/04/2026", "1/4/26"),
// trimmed first, with a year from 1900 to 2100, so that a slip of the keyboard
// ("01/04/206") is refused rather than stored as a date eighteen centuries ago.
#pragma once

#include <string_view>

#include "platform/os/DateTime.h"

namespace orv {

// True with the date in `data` when `testo` is a date with a year from 1900 to 2100; false, with
// `data` untouched, otherwise (an empty text included).
bool LeggiDataDigitata(std::string_view testo, TDateTime& data);

}  // namespace orv
