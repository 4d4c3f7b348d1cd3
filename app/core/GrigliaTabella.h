// Shows a form's table of texts in its string grid: the grid takes the table's row count and
// every cell's text. Cells whose text is already shown are left alone, so the grid keeps its
// current cell and open editor wherever nothing changed.
#pragma once

namespace orv {

class TStringGrid;
class TTabellaTesti;

void MostraTabella(TStringGrid& grid, const TTabellaTesti& tabella);

}  // namespace orv
