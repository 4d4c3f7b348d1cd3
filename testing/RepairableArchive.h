// The program's database file damaged in a way the engine's repair mends, its rows whole: the
// block of autoinc counters in the state of the DATORI table says one column more than the table
// has, so that opening the table fails. The block is found by its bytes: the column count, then
// the ID counter, which a row inserted with ID kMarkedEmployerId has set to that value.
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

}  // namespace orv::testing
