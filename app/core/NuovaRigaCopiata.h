// The reference tables whose new row is most often the next period of a row already there (a
// level's CCNL minimum from a later date, a contribution band of a later year): a row inserted in
// the grid starts as a copy of the chosen columns of the row the cursor stood on, and a completion
// then sets what a new row must not repeat (its date or year, its flags). The copy is what the
// user sees and changes before posting; nothing is stored until the row is posted.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orv {

class TDataSet;

// `copiata` tells whether the row was copied: false when the table was empty.
using TCompletaNuovaRiga = std::function<void(TDataSet& dati, bool copiata)>;

// Installs `dati`'s BeforeInsert and OnNewRecord events (replacing any): every row inserted or
// appended takes the values of `campi` from the row the cursor stood on, then runs `completa`.
void NuoveRigheDaRigaCorrente(TDataSet& dati, std::vector<std::string> campi,
                              TCompletaNuovaRiga completa);

}  // namespace orv
