// The numbers' reader (app/core/LetturaNumeri.h) under a grid that edits a dataset's fields: the
// text typed in a cell of a numeric column is read by the reader, not by the field's own parsing,
// so the grid takes what the program shows ("1.404,51") and refuses the rest with a message
// naming the column.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/core/LetturaNumeri.h"

namespace orv {

class TDataSet;

// For each (field name, rule) of the open `dati`: an empty text clears the field, any other is
// read under the rule and stored in the field's kind (integer, money or float); a refused one
// raises ENumeroNonValido naming the field, which keeps its value. Set again after every open.
void LeggiCampiConLettore(TDataSet& dati,
                          const std::vector<std::pair<std::string, TCampoNumero>>& regole);

}  // namespace orv
