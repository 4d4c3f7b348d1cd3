/*
 * Builds a string from a raw byte block two bytes at a time; a size below 2 reads nothing and
 * gives empty text.
 */
#include "engine/foundations/OrvWideText.h"

#include "engine/foundations/OrvBytes.h"

namespace orv {

std::u16string WideTextOf(const void* block, int32_t size) {
  const char* bytes = static_cast<const char*>(block);
  std::u16string text;
  for (int32_t i = 0; i + 1 < size; i += 2) {
    const char16_t unit = LoadValue<char16_t>(bytes + i);
    if (unit == 0) break;
    text += unit;
  }
  return text;
}

}  // namespace orv
