// Enumerations shared by the value routines, the expression evaluator, filters and index scans.
// Each is one byte and its members keep their ordinal order: the ordinals are part of the engine's
// vocabulary (expression trees, scan conditions) and must not move.
#pragma once

#include <cstdint>

namespace orv {

// The operators and functions of expressions.
enum TOrvDataOperator : uint8_t {
  doUNDEFINED,     // 0
  doEQ,
  doNE,
  doGT,
  doLT,
  doGE,            // 5
  doLE,
  doNOT,
  doAND,
  doOR,
  doIN,            // 10
  doNOTIN,
  doEXISTS,
  doBETWEEN,
  doNOTBETWEEN,
  doLIKE,          // 15
  doNOTLIKE,
  doISNULL,
  doISNOTNULL,
  doTRUE,
  doFALSE,         // 20
  doADD,
  doSUB,
  doMUL,
  doDIV,
  doCONCAT,        // 25
  doUPPER,
  doLOWER,
  doTRIM,
  doLTRIM,
  doRTRIM,         // 30
  doLENGTH,
  doPOS,
  doSUBSTRING,
  doSUM,
  doAVG,           // 35
  doMIN,
  doMAX,
  doCOUNT,
  doCOUNTALL,
  doSYSDATE,       // 40
  doCURRENT_DATE,
  doCURRENT_TIME,
  doTODATE,
  doTOSTRING,
  doEXTRACT,       // 45
  doCAST,
  doLASTAUTOINC,
  doMIMETOBIN,
  doROWNUM,
  doABS,           // 50
  doACOS,
  doASIN,
  doATAN,
  doCEIL,
  doCOS,           // 55
  doEXP,
  doFLOOR,
  doLOG,
  doPOWER,
  doRAND,          // 60
  doROUND,
  doSIGN,
  doSIN,
  doSQR,
  doSQRT,          // 65, the last member
};

// The outcome of comparing a left value with a right one. Lower and greater describe the left
// value relative to the right one; the three null results say which side was NULL.
enum TOrvCompareResult : uint8_t {
  cmprEqual,
  cmprLower,
  cmprGreater,
  cmprLeftNull,
  cmprRightNull,
  cmprBothNull,
};

// The comparison of an index scan condition: where the scanned keys stand relative to the key.
enum TOrvSearchCondition : uint8_t {
  scNone,
  scEqual,
  scLower,
  scGreater,
  scLowerEqual,
  scGreaterEqual,
};

// The part of a date or time that EXTRACT takes.
enum TOrvDateTimeExtractField : uint8_t {
  dtefYear,
  dtefMonth,
  dtefDay,
  dtefHour,
  dtefMinute,
  dtefSecond,
};

}  // namespace orv
