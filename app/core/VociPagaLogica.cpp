/*
 * Keeps the catalogue of pay-item types and the state of its editor. MostraVoce copies the list's
 * current row into the panel's values and remembers its ID in FID; Nuovo sets FID to 0, and Salva
 * hands FID on to tell a new item from an existing one. Salva and Elimina write, reopen the list
 * through Aggiorna and end editing, after which the view must call MostraVoce to refresh FID and
 * the panel.
 */
#include "app/core/VociPagaLogica.h"

#include "app/core/SqlRiferimenti.h"
#include "app/core/LetturaNumeri.h"
#include "app/core/LetturaTesti.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/NumberText.h"
#include "platform/ui/DialogService.h"

namespace orv {

namespace {


}  // namespace

// FSorgente points at the query FQ owns; being declared after FQ it is destroyed first, so the
// query outlives it.
TVociPagaLogica::TVociPagaLogica() : FQ(QueryElenco(TElencoRiferimento::VociPaga)) {
  FSorgente.SetDataSet(FQ.get());
}

void TVociPagaLogica::Aggiorna() {
  RipristinaElenco(*FQ, TElencoRiferimento::VociPaga);
  FQ->Open();
}

std::optional<TVocePagaDati> TVociPagaLogica::MostraVoce() {
  if (FQ->IsEmpty()) {
    // With FID at 0, Modifica and Elimina refuse to act on an item no longer listed.
    FID = 0;
    return std::nullopt;
  }
  auto testo = [&](const char* campo) { return FQ->FieldByName(campo)->AsString(); };
  auto flag = [&](const char* campo) { return FQ->FieldByName(campo)->AsBoolean(); };
  FID = FQ->FieldByName("ID")->AsInteger();
  TVocePagaDati dati;
  dati.Codice = testo("CODICE");
  dati.Descrizione = testo("DESCRIZIONE");
  dati.Tipo = testo("TIPO");
  dati.Unita = testo("UNITA");
  dati.Aliquota = FloatToStr(FQ->FieldByName("ALIQUOTA")->AsFloat());
  dati.Ordine = IntToStr(FQ->FieldByName("ORDINE")->AsInteger());
  dati.Automatica = flag("AUTOMATICA");
  dati.ImponibileINPS = flag("IMPONIBILE_INPS");
  dati.IncideFerie = flag("INCIDE_FERIE");
  dati.Incide13 = flag("INCIDE_13");
  dati.IncideTFR = flag("INCIDE_TFR");
  dati.Attiva = flag("ATTIVA");
  dati.Note = testo("NOTE");
  return dati;
}

TVocePagaDati TVociPagaLogica::PulisciCampi() {
  TVocePagaDati dati;
  dati.Tipo = "COMPETENZA";
  dati.Unita = "ORE";
  dati.Aliquota = "0";
  dati.Ordine = "100";
  dati.Attiva = true;
  return dati;
}

TVocePagaDati TVociPagaLogica::Nuovo() {
  FID = 0;
  ImpostaModifica(true);
  return PulisciCampi();
}

bool TVociPagaLogica::Modifica() {
  if (FID == 0) return false;
  ImpostaModifica(true);
  return true;
}

bool TVociPagaLogica::Salva(const TVocePagaDati& dati) {
  // Only ASCII letters are raised: "straord" becomes "STRAORD", an accented letter stays as typed.
  const std::string codice = AsciiUpperCase(LeggiTesto(dati.Codice, "Codice", "edCodice"));
  if (codice.empty()) {
    DialogService().ShowMessage("Inserire il codice della voce.");
    return false;
  }
  const std::string descrizione = LeggiTesto(dati.Descrizione, "Descrizione", "edDescrizione");
  if (descrizione.empty()) {
    DialogService().ShowMessage("Inserire la descrizione.");
    return false;
  }
  const double aliquota = Leggi(dati.Aliquota, CampoQuantita("Aliquota", -100, 1000), "edAliquota");
  TCampoNumero campoOrdine = CampoGiorni("Ordine", 9999);
  // The same default PulisciCampi offers.
  campoOrdine.SeVuoto = 100;
  const int ordine = LeggiIntero(dati.Ordine, campoOrdine, "edOrdine");
  const std::string note = LeggiTesto(dati.Note, "Note", "edNote");
  // The values go by position, and the order is not that of TVocePagaDati; two neighbouring flags
  // swapped would still compile.
  SalvaVocePaga(FID, {codice, descrizione, dati.Tipo, dati.Unita, aliquota, dati.Automatica,
                      dati.ImponibileINPS, dati.IncideFerie, dati.Incide13, dati.IncideTFR,
                      dati.Attiva, ordine, note});
  Aggiorna();
  ImpostaModifica(false);
  return true;
}

bool TVociPagaLogica::Elimina() {
  if (FID == 0) return false;
  if (!ConfirmDelete("Eliminare la voce selezionata?")) return false;
  EliminaVocePaga(FID);
  // Forgotten before the list is read again, so the deleted ID cannot be used once more.
  FID = 0;
  Aggiorna();
  ImpostaModifica(false);
  return true;
}

}  // namespace orv
