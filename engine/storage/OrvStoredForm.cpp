/*
 * Moves Booleans, counts and names between a stream and their stored bytes, on top of the
 * exact-count templates in the header. Readers check a value before relying on it as a count or
 * length, and report a bad one with the position where it began.
 */
#include "engine/storage/OrvStoredForm.h"

#include <array>

#include "engine/foundations/OrvExcept.h"
#include "engine/storage/OrvNames.h"

namespace orv {

void WriteStoredBoolean(TStream& stream, bool value, int32_t errorCode) {
  WriteStored<uint8_t>(stream, value ? 0xFF : 0x00, errorCode);
}

bool ReadStoredBoolean(TStream& stream, int32_t errorCode) {
  return ReadStored<uint8_t>(stream, errorCode) != 0;
}

void RaiseInvalidStoredValue(int32_t errorCode, int64_t position, int64_t value) {
  throw EOrvException(errorCode, "Invalid value in stream. Position = %d, Value = %d",
                      {position, value});
}

int32_t ReadStoredCount(TStream& stream, int32_t errorCode) {
  // Taken before the read, which moves the stream on, so the error points at the count itself.
  const int64_t position = stream.GetPosition();
  const auto count = ReadStored<int32_t>(stream, errorCode);
  if (count < 0) RaiseInvalidStoredValue(errorCode, position, count);
  return count;
}

void WriteShortName(TStream& stream, std::string_view name, int32_t lengthCode,
                    int32_t bytesCode) {
  const AnsiString stored = NameToStored(name);
  CheckNameLength(name, MaxNameLength);
  WriteStored<uint8_t>(stream, static_cast<uint8_t>(stored.size()), lengthCode);
  WriteStreamExact(stored.data(), static_cast<int32_t>(stored.size()), stream, bytesCode);
}

std::string ReadShortName(TStream& stream, int32_t lengthCode, int32_t bytesCode) {
  // A length byte is at most 255, so it fits the buffer without a check, and 0 gives an empty
  // name.
  const auto length = ReadStored<uint8_t>(stream, lengthCode);
  std::array<char, 256> bytes;
  ReadStreamExact(bytes.data(), length, stream, bytesCode);
  return StoredToName(AnsiString(bytes.data(), length));
}

void WriteCountedName(TStream& stream, std::string_view name, bool wideCount, int32_t countCode,
                      int32_t bytesCode) {
  const AnsiString stored = NameToStored(name);
  // A one-byte count reaches 255 and includes the length byte, leaving room for 254 characters, so
  // the narrow form has its own limit.
  CheckNameLength(name, wideCount ? MaxNameLength : MaxCountedNameLength);
  // A stored name of 4 bytes gives count 5, followed by the length byte 4 and the 4 characters.
  const auto count = static_cast<int32_t>(stored.size()) + 1;
  if (wideCount) {
    WriteStored<int32_t>(stream, count, countCode);
  } else {
    WriteStored<uint8_t>(stream, static_cast<uint8_t>(count), countCode);
  }
  std::array<char, 257> bytes;
  bytes[0] = static_cast<char>(stored.size());
  stored.bytes().copy(bytes.data() + 1, stored.size());
  WriteStreamExact(bytes.data(), count, stream, bytesCode);
}

std::string ReadCountedName(TStream& stream, bool wideCount, int32_t countCode,
                            int32_t bytesCode) {
  const int64_t countPosition = stream.GetPosition();
  const int32_t count = wideCount ? ReadStored<int32_t>(stream, countCode)
                                  : ReadStored<uint8_t>(stream, countCode);
  // This must come before the bytes are read, because count decides how much goes into the
  // 256-byte buffer. A count of 0 is refused since the length byte is itself counted.
  if (count < 1 || count > MaxNameLength + 1) {
    RaiseInvalidStoredValue(countCode, countPosition, count);
  }
  const int64_t bytesPosition = stream.GetPosition();
  std::array<char, 256> bytes;
  ReadStreamExact(bytes.data(), count, stream, bytesCode);
  // Where char is signed, a length of 200 would read as -56 without this cast.
  const auto length = static_cast<uint8_t>(bytes[0]);
  // A mismatch raises bytesCode at the length byte, whereas a count out of range raises countCode.
  if (length != count - 1) RaiseInvalidStoredValue(bytesCode, bytesPosition, length);
  return StoredToName(AnsiString(bytes.data() + 1, length));
}

}  // namespace orv
