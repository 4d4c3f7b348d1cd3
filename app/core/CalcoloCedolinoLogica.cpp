#include "app/core/CalcoloCedolinoLogica.h"

#include "app/core/CalcoloCedolino.h"
#include "app/core/CedolinoSalvato.h"
#include "app/core/DM.h"
#include "app/core/MeseCessazione.h"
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
    Svuota();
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
  for (const std::string* avviso : {&FCedolino->AvvisoFestivita, &FCedolino->AvvisoPresenze})
    if (!avviso->empty()) DialogService().MessageDlg(*avviso, mtWarning, {mbOK});
  if (const auto diverso = SalvatoDiverso())
    DialogService().MessageDlg(*diverso, mtWarning, {mbOK});
  return true;
}

std::optional<std::string> TCalcoloCedolinoLogica::SalvatoDiverso() const {
  const std::optional<TCedolinoSalvato> salvato = LeggiCedolinoSalvato(*FChiave);
  if (!salvato || !CifreDiverse(*salvato, FCedolino->Figure)) return std::nullopt;
  return TestoCifreDiverse(*FChiave, *salvato, FCedolino->Figure);
}

void TCalcoloCedolinoLogica::Svuota() {
  FCedolino.reset();
  FInfo = kInfoIniziale;
}

void TCalcoloCedolinoLogica::SalvaBozza() {
  if (!FChiave || !FCedolino) return;
  // A saved payslip may have been paid: it is replaced by other figures only when the user says.
  if (const auto diverso = SalvatoDiverso();
      diverso && DialogService().MessageDlg(*diverso + kSostituireCedolino, mtConfirmation,
                                            {mbYes, mbNo}, mbNo) != mrYes)
    return;
  std::optional<TLiquidazioneRicalcolata> ricalcolata;
  {
    TTransazione transazione(DM().OrvDatabase1);
    SalvaCedolino(*FChiave, FCedolino->Figure);
    ricalcolata = AllineaLiquidazione(FChiave->IDRapporto);
    transazione.Commit();
  }
  // The payslip shown is the one saved, the settlement's lines as they now stand.
  if (ricalcolata && ricalcolata->Cedolino) {
    const TChiaveCedolino& finale = ricalcolata->Cedolino->Chiave;
    if (finale.Anno == FChiave->Anno && finale.Mese == FChiave->Mese) {
      FCedolino = ricalcolata->Cedolino->Cedolino;
      FInfo = FCedolino->Info;
      ricalcolata->Cedolino.reset();
    }
  }
  DialogService().ShowMessage("Cedolino salvato/aggiornato.");
  if (ricalcolata && ImportiCambiati(*ricalcolata))
    DialogService().ShowMessage(TestoLiquidazioneRicalcolata(*ricalcolata));
  // The termination month's payslip, another month's, replaced with the settlement's new lines.
  if (ricalcolata && ricalcolata->Cedolino)
    DialogService().ShowMessage(TestoCedolinoCessazione(*ricalcolata->Cedolino));
}

}  // namespace orv
