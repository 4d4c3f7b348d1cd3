// Lists of field names as the framework writes them: names separated by ";" ("ID;NOME"), blanks
// around a name ignored, empty names skipped.
#pragma once

#include <string>
#include <vector>

namespace orv {

std::vector<std::string> SplitFieldList(const std::string& fields);

}  // namespace orv
