// Bytes written as hexadecimal text, for tests that compare against published known answers.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace orv::testing {

using TBytes = std::vector<uint8_t>;

// "00 11aa" -> {0x00, 0x11, 0xAA}; blanks are ignored.
inline TBytes HexToBytes(std::string_view hex) {
  auto nibble = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    throw std::invalid_argument("not a hex digit");
  };
  TBytes out;
  int high = -1;
  for (char c : hex) {
    if (c == ' ') continue;
    if (high < 0) {
      high = nibble(c);
    } else {
      out.push_back(static_cast<uint8_t>(high * 16 + nibble(c)));
      high = -1;
    }
  }
  if (high >= 0) throw std::invalid_argument("odd number of hex digits");
  return out;
}

// The parts one after the other, for golden bytes written field by field.
inline TBytes Concat(std::initializer_list<TBytes> parts) {
  TBytes out;
  for (const TBytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// The stored form of a record that has StoredSize and Store, written over 0xCC bytes so that a
// byte Store leaves out shows.
template <typename T>
TBytes Stored(const T& record) {
  TBytes bytes(T::StoredSize, 0xCC);
  record.Store(bytes.data());
  return bytes;
}

inline std::string BytesToHex(const void* data, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  const auto* p = static_cast<const uint8_t*>(data);
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += kDigits[p[i] >> 4];
    out += kDigits[p[i] & 15];
  }
  return out;
}

inline std::string BytesToHex(const TBytes& bytes) {
  return BytesToHex(bytes.data(), bytes.size());
}

// Each byte as two hex digits followed by a blank, for messages that show a value's bytes:
// "\x04\xff" -> "04 ff ".
inline std::string SpacedHex(std::string_view bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += kDigits[c >> 4];
    out += kDigits[c & 15];
    out += ' ';
  }
  return out;
}

}  // namespace orv::testing
