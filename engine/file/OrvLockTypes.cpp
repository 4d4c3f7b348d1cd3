#include "engine/file/OrvLockTypes.h"

namespace orv {
namespace {

// Rows: the type another session holds; columns: the type requested.
constexpr bool kCompatible[OrvLockTypeCount][OrvLockTypeCount] = {
    //          IS     S      SIRW   XIRW   RW     U      X
    /* IS   */ {true, true, true, true, true, true, false},
    /* S    */ {true, true, true, true, false, true, false},
    /* SIRW */ {true, true, true, false, true, true, false},
    /* XIRW */ {true, true, false, false, false, true, false},
    /* RW   */ {true, false, true, false, false, true, false},
    /* U    */ {true, true, true, true, true, true, false},
    /* X    */ {false, false, false, false, false, false, false},
};

}  // namespace

bool IsLockCompatible(TOrvLockType held, TOrvLockType requested, bool allowXIRWAfterSIRW) {
  if (allowXIRWAfterSIRW && held == ltSIRW && requested == ltXIRW) return true;
  return kCompatible[held][requested];
}

bool IsStrongerOrEqual(TOrvLockType a, TOrvLockType b) {
  for (int32_t requested = 0; requested < OrvLockTypeCount; ++requested)
    if (kCompatible[a][requested] && !kCompatible[b][requested]) return false;
  return true;
}

}  // namespace orv
