// The numbers' reader (app/core/LetturaNumeri.h), the dates' (app/core/LetturaDate.h) and the
// texts' (app/core/LetturaTesti.h) under a grid that edits a dataset's fields: the text typed in a
// cell of a numeric, date or text column is read by the program's reader, not by the field's own
// parsing, so the grid takes what the program shows ("1.404,51", "01/07/2026") and refuses the
// rest with an Italian message naming the column.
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
// For each (field name, name in the message) of the open `dati`: an empty text clears the date,
// any other is read by LeggiDataDigitata; a refused one raises Exception "<name>: data non
// valida." and the field keeps its value. Set again after every open.
void LeggiDateConLettore(TDataSet& dati,
                         const std::vector<std::pair<std::string, std::string>>& campi);

// For each (field name, name in the message) of the open `dati`: the text typed is read by
// LeggiTesto (app/core/LetturaTesti.h), trimmed, empty clearing the field; a text the file cannot
// hold raises EDatoNonValido and the field keeps its value. Set again after every open.
void LeggiTestiConLettore(TDataSet& dati,
                          const std::vector<std::pair<std::string, std::string>>& campi);

}  // namespace orv
