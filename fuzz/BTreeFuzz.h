// Entry point that opens a page-number index over arbitrary page bytes, for a fuzzer and for the
// seeded mutation run of the test suite. It takes any data of any size and returns normally: the
// engine's own errors are the expected answer to damaged pages. A broken contract (another kind of
// failure, a page left in use, pages of the tree given back twice) comes back as false with a
// description; sanitizers catch the rest, and a walk that never ends shows as a hang.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace orv {

// The first byte chooses the page data size (bit 0: 96 or 256 bytes) and the index (bit 1: the
// record page index or the BLOB page index); the rest are the data areas of pages 0, 1, 2 ... in
// turn (the last one zero-filled), page 0 the root. The tree is checked, validated, walked, given
// records and BLOBs, emptied and dropped.
bool FuzzBTreePages(const uint8_t* data, size_t size, std::string& failure);

// Inputs of FuzzBTreePages holding valid trees made by the index itself: pageCount page entries
// (each page's value its number mod 40) on pages of the size the control byte chooses.
std::vector<uint8_t> BTreePagesSeed(uint8_t control, int32_t pageCount);

}  // namespace orv
