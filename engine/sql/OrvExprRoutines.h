// Small routines of the expression unit: operator texts for messages, ";" name lists, and the
// mirrored and negated forms of the comparison operators.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/foundations/OrvEnums.h"

namespace orv {

// The operator's text in messages ("=", "AND", "COUNT(*)", ...); "unknown" for the operators
// without one.
std::string OperatorToText(TOrvDataOperator op);

// From pos (counted from 1) to the next ";" or the end of text: item is that part without leading
// and trailing blanks and control characters; pos moves past the ";" (or to the end plus one).
void NextNameListItem(std::string_view text, int32_t& pos, std::string& item);
// Clears list and adds every item of text upper-cased (ASCII): "a; b" gives A and B, two ";" in a
// row give an empty item between, a trailing ";" adds nothing.
void SplitNameList(std::vector<std::string>& list, std::string_view text);

// The comparison seen from its other operand: > and < exchanged, >= and <= exchanged, = and <>
// kept; doUNDEFINED for any other operator.
TOrvDataOperator SwapComparisonOperator(TOrvDataOperator op);
// The negated comparison: = and <>, > and <=, < and >=; doUNDEFINED for any other operator.
TOrvDataOperator NegateComparisonOperator(TOrvDataOperator op);

}  // namespace orv
