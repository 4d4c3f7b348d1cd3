// Typing into a string grid as the user does: the cell made current, the text typed (the first
// key opens the editor) and Enter committing it, so the grid reports the edit. The grid's window
// must be shown.
#pragma once

#include <string>

namespace orv {
class TStringGrid;
}

namespace orv::testing {

void TypeInCell(TStringGrid& grid, int col, int row, const std::string& text);

}  // namespace orv::testing
