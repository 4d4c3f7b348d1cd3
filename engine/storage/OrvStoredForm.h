// Reading and writing the fields of the schema's stored form: little-endian integers, Boolean
// bytes (true when non-zero, written as 0xFF) and names. Every field moves through the exact-count
// stream routines and raises the code its caller gives for it. A value that was read whole but
// cannot be right (a negative count, a count the stream cannot hold, a length byte that disagrees)
// raises the same read code with the text "Invalid value in stream. Position = %d, Value = %d".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/foundations/OrvStreams.h"

namespace orv {

template <typename T>
void WriteStored(TStream& stream, T value, int32_t errorCode) {
  WriteStreamExact(&value, sizeof value, stream, errorCode);
}

template <typename T>
T ReadStored(TStream& stream, int32_t errorCode) {
  T value;
  ReadStreamExact(&value, sizeof value, stream, errorCode);
  return value;
}

void WriteStoredBoolean(TStream& stream, bool value, int32_t errorCode);
bool ReadStoredBoolean(TStream& stream, int32_t errorCode);

// Raises errorCode for a value just read (it began at position) that cannot be right.
[[noreturn]] void RaiseInvalidStoredValue(int32_t errorCode, int64_t position, int64_t value);

// Reads a count of items and refuses a negative one. Readers take no memory for a count up front:
// they make each item as they read it, so a count larger than the stream holds ends in the short
// read of the field where the bytes run out.
int32_t ReadStoredCount(TStream& stream, int32_t errorCode);

// A name as a length byte and its Windows-1252 bytes.
void WriteShortName(TStream& stream, std::string_view name, int32_t lengthCode, int32_t bytesCode);
std::string ReadShortName(TStream& stream, int32_t lengthCode, int32_t bytesCode);

// A name as a count L = length + 1 (one byte, or four when the count is wide), then L bytes: the
// length byte again and the characters. On reading, L must lie in 1..256 and the length byte must
// equal L - 1.
void WriteCountedName(TStream& stream, std::string_view name, bool wideCount, int32_t countCode,
                      int32_t bytesCode);
std::string ReadCountedName(TStream& stream, bool wideCount, int32_t countCode, int32_t bytesCode);

}  // namespace orv
