// The engine's error codes in two lists: those that tell a file damaged, and those that say
// something else (a lock, the memory limit, SQL text, a refused write, ...). An error met on the
// file is damage unless its code is in the second list, so a check added to the engine counts
// as damage until it is listed otherwise; every code the engine raises stands in exactly one
// list, each with a one-line reason (checked by OrvKnownDamage_test.cpp against the raise sites).
#pragma once

#include <cstdint>
#include <span>

namespace orv {

struct TOrvErrorCodeReason {
  int32_t Code;
  const char* Reason;
};

// Both lists are sorted by code.
std::span<const TOrvErrorCodeReason> DamageErrorCodes();
std::span<const TOrvErrorCodeReason> OtherErrorCodes();

// Whether the code is in the list of codes that say something else than damage.
bool IsOtherErrorCode(int32_t code);

}  // namespace orv
