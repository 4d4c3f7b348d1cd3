#include "app/core/CalcoloCedolinoLogica.h"

#include "app/core/CalcoloCedolino.h"
#include "app/core/SqlRapporti.h"
#include "app/core/LetturaCedolino.h"
#include "app/core/SalvataggioCedolino.h"
#include "platform/ui/DialogService.h"

namespace orv {

void TCalcoloCedolinoLogica::CaricaRapporti() {
  CaricaElenco(FRapporti, TSceltaRapporti::MesiAperti);
}

bool TCalcoloCedolinoLogica::Calcola(int idRapporto, int anno, int mese) {
  if (idRapporto == 0) {
    DialogService().ShowMessage(kSelezionareRapporto);
    return false;
  }
  FChiave.reset();

  std::optional<TDatiCedolino> dati;
  try {
    dati = LeggiDatiCedolino(idRapporto, anno, mese);
  } catch (...) {
    Svuota();
    throw;
  }
  if (!dati) {
    Svuota();
    return false;
  }

  TCedolinoCalcolato cedolino;
  try {
    cedolino = CalcolaCedolino(*dati);
  } catch (const ECedolinoRifiutato& rifiuto) {
    DialogService().ShowMessage(rifiuto.Message);
    return false;
  }
  // A month without contribution hours pays a monthly worker in full with no INPS: most often
  // its attendance was never generated. The user is told before the figures show.
  if (cedolino.Figure.FOreContributive <= 0)
    DialogService().MessageDlg(kNessunaOraContributiva, mtWarning, {mbOK});
  FCedolino = std::move(cedolino);
  FInfo = FCedolino->Info;
  FChiave = TChiaveCedolino{idRapporto, anno, mese};
  if (!FCedolino->FasciaTrovata) DialogService().MessageDlg(FCedolino->Info, mtWarning, {mbOK});
  if (!FCedolino->AvvisoFestivita.empty())
    DialogService().MessageDlg(FCedolino->AvvisoFestivita, mtWarning, {mbOK});
  return true;
}

void TCalcoloCedolinoLogica::Svuota() {
  FCedolino.reset();
  FInfo = kInfoIniziale;
}

void TCalcoloCedolinoLogica::SalvaBozza() {
  if (!FChiave || !FCedolino) return;
  SalvaCedolino(*FChiave, FCedolino->Figure);
  DialogService().ShowMessage("Cedolino salvato/aggiornato.");
}

}  // namespace orv
