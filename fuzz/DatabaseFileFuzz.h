// Entry point that opens a database file made of arbitrary bytes and reads every table of it, for
// a fuzzer and for the seeded mutation run of the test suite. It takes any data of any size and
// returns normally: the engine's own errors are the expected answer to a damaged file. Another
// kind of failure comes back as false with a description; sanitizers catch the rest, and a walk
// that never ends shows as a hang.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace orv {

// The bytes become a database file in a scratch folder, opened by a single-user session; each
// table in its list is opened and read in physical order and in the order of each of its indexes,
// with every BLOB value read whole.
bool FuzzDatabaseFile(const uint8_t* data, size_t size, std::string& failure);

}  // namespace orv
