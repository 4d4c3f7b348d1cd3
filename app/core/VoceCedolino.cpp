/*
 * Turns one payslip line into the texts of its grid row; the order of the initialisers is the
 * order of the columns, so both change together.
 */
#include "app/core/VoceCedolino.h"

#include "app/core/ColonneRiga.h"
#include "platform/os/FormatFloat.h"

namespace orv {

std::array<std::string, 7> TestiVoce(const TVoceCedolino& voce) {
  return {voce.Codice,
          voce.Descrizione,
          TestoQuantita(voce.Quantita),
          TestoImporto(voce.Base),
          voce.Aliquota == 0 ? std::string() : FormatFloat("0.00", voce.Aliquota) + "%",
          FormatFloat("#,##0.00", voce.Importo),
          voce.Tipo};
}

}  // namespace orv
