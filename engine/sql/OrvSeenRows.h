// TOrvSeenRows: the rows a DISTINCT fill has already handed to its result table, each remembered
// by the exact bytes of its compared values (type, null state and data, in column order). Two rows
// of the same bytes are equal however the result table's unique index compares texts, so a row
// found here is left out without being built and refused there; a row not found still goes to the
// index, which alone judges rows that differ in bytes (texts equal by the collation, a number held
// in two types, a text cut to the column's width).
//
// Memory is bounded: once the keys remembered pass MaxBytes, no further row is remembered and
// every new row goes to the index, as it would without this set.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_set>

namespace orv {

class TOrvVariant;

class TOrvSeenRows {
public:
  static constexpr size_t MaxBytes = size_t{16} << 20;

  // Starts the key of the next row; AddValue appends one compared value to it.
  void StartRow() { FKey.clear(); }
  void AddValue(const TOrvVariant& value);
  // True when a row of the same key was remembered before; otherwise remembers this one (while
  // the budget lasts) and answers False.
  bool SeenBefore();

private:
  static constexpr size_t EntryOverhead = 64;

  std::string FKey;
  std::unordered_set<std::string> FKeys;
  size_t FBytes = 0;
};

}  // namespace orv
