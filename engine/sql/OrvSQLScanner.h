// The scan of one SQL text into commands of tokens, in one pass, binding every parameter as it is
// met. The text is UTF-8 and is read as UTF-16 units, so a character beyond U+FFFF counts two
// columns.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/sql/OrvToken.h"

namespace orv {

class TOrvSQLParams;
class TOrvVariant;

// Commands are separated by ";" and are never empty: a text of only blanks, comments and ";"
// gives none. "--" comments to the end of the line and "/*" to "*/"; a comment ends an open
// token. With noParams, ":name" and "?" stay tktString words; otherwise they are bound from params
// (nil: no list). Raises, naming the line and column of the cause:
//   30062 "Invalid numeric symbol '%s' at line %d, column %d"   a character no number takes
//   30059 "Missing symbol ')' at line %d, column %d"            a command ends inside "(", at the
//                                                               innermost "(" still open
//   30060 "Unexpected symbol ')' found at line %d, column %d"   a command ends below depth 0, at
//                                                               the first ")" that went below
//   30061 "Unterminated string at line %d, column %d"           a quoted, bracketed or backquoted
//                                                               text still open at the end
//   30358 "Value for parameter '%s' not found"                  a name absent from the list, a "?"
//                                                               beyond it, or no list
std::vector<TSQLCommand> ScanSQLText(std::string_view sql, const TOrvSQLParams* params,
                                     bool noParams);

// The value a parameter takes from params (nil: no list): the position-th for a "?" (position
// from 0), else the one of its name (ASCII case ignored); nil when the list has none.
const TOrvVariant* FindParamValue(const TOrvSQLParams* params, std::string_view name,
                                  int32_t position);

}  // namespace orv
