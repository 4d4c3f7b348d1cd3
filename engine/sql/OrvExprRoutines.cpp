/*
 * Turns operator codes into message text, cuts ";" lists into items and maps comparison operators
 * to their mirrored or negated form. SplitNameList drives NextNameListItem through a position
 * counted from 1, which carries the progress from one item to the next. The functions keep no
 * state of their own.
 */
#include "engine/sql/OrvExprRoutines.h"

#include "engine/sql/OrvReservedWords.h"

namespace orv {

std::string OperatorToText(TOrvDataOperator op) {
  switch (op) {
    case doEQ: return "=";
    case doNE: return "<>";
    case doGT: return ">";
    case doLT: return "<";
    case doGE: return ">=";
    case doLE: return "<=";
    case doNOT: return "NOT";
    case doAND: return "AND";
    case doOR: return "OR";
    case doLIKE: return "LIKE";
    case doNOTLIKE: return "NOT LIKE";
    case doISNULL: return "IS NULL";
    case doISNOTNULL: return "IS NOT NULL";
    case doADD: return "+";
    case doSUB: return "-";
    case doMUL: return "*";
    case doDIV: return "/";
    case doCONCAT: return "||";
    case doUPPER: return "UPPER";
    case doLOWER: return "LOWER";
    case doTRIM: return "TRIM";
    case doLTRIM: return "LTRIM";
    case doRTRIM: return "RTRIM";
    case doSUM: return "SUM";
    case doAVG: return "AVG";
    case doMIN: return "MIN";
    case doMAX: return "MAX";
    case doCOUNT: return "COUNT";
    case doCOUNTALL: return "COUNT(*)";
    default: return "unknown";
  }
}

// A pos below 1 reads from the start. The caller must stop once pos has passed the text: after the
// last item it is the size plus 2, where substr would throw.
void NextNameListItem(std::string_view text, int32_t& pos, std::string& item) {
  const size_t start = pos < 1 ? 0 : static_cast<size_t>(pos - 1);
  size_t end = text.find(';', start);
  if (end == std::string_view::npos) end = text.size();
  size_t first = start;
  size_t last = end;
  while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
  while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
  item.assign(text.substr(first, last - first));
  // end counts from 0 and pos from 1, so the character after the ";" is end + 2: in "a; b" the ";"
  // is at 1 and pos becomes 3.
  pos = static_cast<int32_t>(end + 2);
}

void SplitNameList(std::vector<std::string>& list, std::string_view text) {
  list.clear();
  int32_t pos = 1;
  std::string item;
  // For "a;" the first item moves pos to 3, past the size of 2, so no empty item follows. An empty
  // text gives an empty list.
  while (static_cast<size_t>(pos) <= text.size()) {
    NextNameListItem(text, pos, item);
    list.push_back(AsciiUpperCase(item));
  }
}

TOrvDataOperator SwapComparisonOperator(TOrvDataOperator op) {
  switch (op) {
    case doEQ: case doNE: return op;
    case doGT: return doLT;
    case doLT: return doGT;
    case doGE: return doLE;
    case doLE: return doGE;
    default: return doUNDEFINED;
  }
}

// Unlike the swap, this changes = and <> too. Negating twice gives the first operator back.
TOrvDataOperator NegateComparisonOperator(TOrvDataOperator op) {
  switch (op) {
    case doEQ: return doNE;
    case doNE: return doEQ;
    case doGT: return doLE;
    case doLT: return doGE;
    case doGE: return doLT;
    case doLE: return doGT;
    default: return doUNDEFINED;
  }
}

}  // namespace orv
