// Visitors that move the fields of a stored record to and from its bytes. Each record's stored
// form is listed once, as a visit of its fields with their offsets; Store and Load walk that one
// list, with a TOrvFieldStorer or a TOrvFieldLoader. Values are little-endian and unaligned, a
// Boolean byte is written 0xFF for true and reads true when not zero, and arrays of bytes or
// characters are copied as they are.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/foundations/OrvBytes.h"
#include "engine/storage/OrvPageItemID.h"

namespace orv {

class TOrvFieldStorer {
public:
  explicit TOrvFieldStorer(void* dest) : FDest(static_cast<uint8_t*>(dest)) {}
  template <typename T>
  void operator()(const T& field, int offset) const {
    StoreValue(FDest + offset, field);
  }
  void operator()(bool field, int offset) const {
    StoreValue(FDest + offset, static_cast<uint8_t>(field ? 0xFF : 0));
  }
  template <typename T, size_t N>
  void operator()(const std::array<T, N>& field, int offset) const {
    std::memcpy(FDest + offset, field.data(), N);
  }
  void operator()(const TOrvPageItemID& field, int offset) const { field.Store(FDest + offset); }

private:
  uint8_t* FDest;
};

class TOrvFieldLoader {
public:
  explicit TOrvFieldLoader(const void* source) : FSource(static_cast<const uint8_t*>(source)) {}
  template <typename T>
  void operator()(T& field, int offset) const {
    field = LoadValue<T>(FSource + offset);
  }
  void operator()(bool& field, int offset) const {
    field = LoadValue<uint8_t>(FSource + offset) != 0;
  }
  template <typename T, size_t N>
  void operator()(std::array<T, N>& field, int offset) const {
    std::memcpy(field.data(), FSource + offset, N);
  }
  void operator()(TOrvPageItemID& field, int offset) const {
    field = TOrvPageItemID::Load(FSource + offset);
  }

private:
  const uint8_t* FSource;
};

}  // namespace orv
