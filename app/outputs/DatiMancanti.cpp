/*
 * Looks for the blank items in one reading of the relationship's row, collects them as lines of
 * text and adds the heading and the closing sentence only if there are lines, so that an empty
 * result tells the warning to stay away.
 */
#include "app/outputs/DatiMancanti.h"

#include "app/core/ColonneRiga.h"
#include "app/core/SqlRapporti.h"
#include "platform/os/Trim.h"
#include "platform/ui/DialogService.h"

namespace orv {

std::string DatiMancanti(int idRapporto, TDatiRichiesti richiesti) {
  const auto q = ApriPerDocumento(TDatiRapporto::DatiDocumento, idRapporto);
  if (q->Eof()) return "";
  std::string mancanti;
  const auto manca = [&](const char* colonna, const std::string& voce) {
    // Trimming makes a code of blanks only count as missing. Each item starts with its own line
    // break, so the calls' order is the lines' order.
    if (Trim(ColonnaTesto(*q, colonna)).empty()) mancanti += "\n- " + voce;
  };
  manca("DCF", "codice fiscale del datore di lavoro (" + ColonnaPersona(*q, "DC", "DN") + ")");
  manca("LCF", "codice fiscale del lavoratore (" + ColonnaPersona(*q, "LC", "LN") + ")");
  if (richiesti == TDatiRichiesti::CodiciFiscaliECodiceINPS)
    manca("CODICE_RAPPORTO_INPS", "codice rapporto INPS");
  if (mancanti.empty()) return "";
  return "Dati mancanti nel documento:" + mancanti +
         "\n\nIl documento viene prodotto comunque: completare i dati nelle anagrafiche.";
}

void AvvisaDatiMancanti(int idRapporto, TDatiRichiesti richiesti) {
  const std::string avviso = DatiMancanti(idRapporto, richiesti);
  if (!avviso.empty()) DialogService().MessageDlg(avviso, mtWarning, {mbOK});
}

}  // namespace orv
