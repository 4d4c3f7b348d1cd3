/*
 * Brings the grid to the table's column and row counts before the cell loop, so that each cell the
 * loop compares or writes lies inside the grid.
 */
#include "app/core/GrigliaTabella.h"

#include "app/core/TabellaTesti.h"
#include "platform/ui/StringGrid.h"

namespace orv {

void MostraTabella(TStringGrid& grid, const TTabellaTesti& tabella) {
  if (grid.ColCount() != tabella.Colonne()) grid.SetColCount(tabella.Colonne());
  if (grid.RowCount() != tabella.Righe()) grid.SetRowCount(tabella.Righe());
  for (int row = 0; row < tabella.Righe(); ++row)
    for (int col = 0; col < tabella.Colonne(); ++col)
      if (grid.Cells(col, row) != tabella.Cella(col, row))
        grid.SetCells(col, row, tabella.Cella(col, row));
}

}  // namespace orv
