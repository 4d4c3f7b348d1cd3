/*
 * Cuts a semicolon-separated list into trimmed names in one pass, keeping their order and
 * duplicates.
 */
#include "platform/data/FieldList.h"

namespace orv {

std::vector<std::string> SplitFieldList(const std::string& fields) {
  std::vector<std::string> names;
  size_t start = 0;
  while (start <= fields.size()) {
    size_t end = fields.find(';', start);
    if (end == std::string::npos) end = fields.size();
    size_t first = fields.find_first_not_of(' ', start);
    size_t last = fields.find_last_not_of(' ', end == 0 ? 0 : end - 1);
    // Testing first < end keeps a blank entry from reaching into the next one: in "A; ;B" the
    // second entry finds its first non-blank at the semicolon and is skipped.
    if (first != std::string::npos && first < end && last != std::string::npos && last >= first)
      names.push_back(fields.substr(first, last - first + 1));
    start = end + 1;
  }
  return names;
}

}  // namespace orv
