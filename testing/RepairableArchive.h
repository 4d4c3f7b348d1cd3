// The program's database file damaged in ways the engine's repair mends:
//   - the block of autoinc counters in the state of the DATORI table says one column more than the
//     table has, so that opening the table fails, its rows whole. The block is found by its bytes:
//     the column count, then the ID counter, which a row inserted with ID kMarkedEmployerId has set
//     to that value;
//   - one page of a plain file zeroed, found by a text one of its rows holds: a table whose later
//     record page is so opens, and fails only when a read reaches that page.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/ApplicationSchema.h"
#include "testing/FileBytes.h"

namespace orv::testing {

constexpr int32_t kMarkedEmployerId = 0x5EC0DE11;

// "INSERT INTO DATORI (ID, COGNOME) VALUES (<kMarkedEmployerId>, '<surname>')".
inline std::string InsertMarkedEmployer(const std::string& surname) {
  return "INSERT INTO DATORI (ID, COGNOME) VALUES (" + std::to_string(kMarkedEmployerId) + ", '" +
         surname + "')";
}

// Damages the closed file; answers its damaged bytes. std::runtime_error when the block is not
// found (no marked row).
inline std::vector<uint8_t> DamageEmployerCounters(const std::string& fileName) {
  const auto columns = static_cast<int32_t>(SchemaTable("DATORI").Columns.size());
  uint8_t block[12] = {};
  std::memcpy(block, &columns, 4);
  std::memcpy(block + 4, &kMarkedEmployerId, 4);
  std::vector<uint8_t> bytes = ReadFileBytes(fileName);
  const auto at = std::search(bytes.begin(), bytes.end(), block, block + sizeof block);
  if (at == bytes.end()) throw std::runtime_error("no counters of DATORI in " + fileName);
  *at = static_cast<uint8_t>(columns + 1);
  WriteFileBytes(fileName, bytes);
  return bytes;
}

// Zeroes, in the closed plain file, the page that holds the first occurrence of `text`; answers
// the damaged bytes. std::runtime_error when the text is not found past the header chain.
inline std::vector<uint8_t> ZeroPageHolding(const std::string& fileName, const std::string& text) {
  // The header chain of a file as the engine creates it: the database header (its page size a
  // 16-bit value at 26), the crypto header, the lock bytes and the last object id, then page 0.
  constexpr size_t kPageSizeAt = 26;
  constexpr size_t kFirstPage = 76 + 280 + 20 + 4;
  std::vector<uint8_t> bytes = ReadFileBytes(fileName);
  if (bytes.size() < kFirstPage) throw std::runtime_error("no header chain in " + fileName);
  uint16_t pageSize = 0;
  std::memcpy(&pageSize, bytes.data() + kPageSizeAt, 2);
  const auto at = std::search(bytes.begin() + static_cast<ptrdiff_t>(kFirstPage), bytes.end(),
                              text.begin(), text.end());
  if (pageSize == 0 || at == bytes.end())
    throw std::runtime_error("'" + text + "' is not in " + fileName);
  const size_t page = (static_cast<size_t>(at - bytes.begin()) - kFirstPage) / pageSize;
  const size_t start = kFirstPage + page * pageSize;
  std::fill_n(bytes.begin() + static_cast<ptrdiff_t>(start),
              std::min<size_t>(pageSize, bytes.size() - start), uint8_t{0});
  WriteFileBytes(fileName, bytes);
  return bytes;
}

}  // namespace orv::testing
