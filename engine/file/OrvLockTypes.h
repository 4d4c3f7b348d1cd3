// The kinds of table lock a session can hold, and which of them sessions may hold together.
//
// A record lock is held as an ltU lock on its table. ltX has no lock byte of its own: its holder
// keeps the table locks file's whole-file lock for the lock's life.
#pragma once

#include <cstdint>

namespace orv {

enum TOrvLockType : uint8_t {
  ltIS = 0,
  ltS = 1,
  ltSIRW = 2,
  ltXIRW = 3,
  ltRW = 4,
  ltU = 5,
  ltX = 6
};
inline constexpr int32_t OrvLockTypeCount = 7;

// True when a session may be granted `requested` while another session holds `held`. A requested
// ltXIRW beside a held ltSIRW is granted only when the caller allows it (allowXIRWAfterSIRW).
bool IsLockCompatible(TOrvLockType held, TOrvLockType requested, bool allowXIRWAfterSIRW = false);
// True when every type allowed beside a held `a` is also allowed beside a held `b`: ltX is at
// least as strong as every type; only ltRW and ltX are at least as strong as ltRW.
bool IsStrongerOrEqual(TOrvLockType a, TOrvLockType b);

}  // namespace orv
