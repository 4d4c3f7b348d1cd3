/*
 * Saves and deletes workers through a DOMESTICI table object opened for each operation. Salva
 * finishes its checks before opening it, so a refused value touches no row. It then finds the row
 * by key or appends one, fills it from the field list, and refreshes the registry's own list.
 */
#include "app/core/DomesticoLogica.h"

#include <algorithm>

#include "app/core/DM.h"
#include "app/core/EliminazioniRegistri.h"
#include "app/core/Iban.h"
#include "engine/components/OrvQuery.h"
#include "engine/components/OrvTable.h"
#include "platform/os/AsciiCase.h"
#include "platform/ui/DialogService.h"

namespace orv {
namespace {

constexpr const char* kTabella = "DOMESTICI";

std::vector<TCampoAnagrafica> CampiDomestico() {
  std::vector<TCampoAnagrafica> campi = CampiPersona(kTabella);
  campi.push_back(CampoTesto(kTabella, "IBAN", "IBAN"));
  return campi;
}

// The table DOMESTICI, open.
std::unique_ptr<TOrvTable> ApriDomestici() {
  auto tabella = std::make_unique<TOrvTable>(nullptr);
  tabella->SetDatabaseName(DM().OrvDatabase1.GetDatabaseName());
  tabella->SetTableName(kTabella);
  tabella->Open();
  return tabella;
}

// Makes the row with the key current; false when there is none.
bool TrovaChiave(TDataSet& righe, int id) {
  return righe.Locate("ID", TVariant::FromInteger(id), 0);
}

}  // namespace

TDomesticoLogica::TDomesticoLogica() : TAnagraficaLogica(kTabella, CampiDomestico()) {}

bool TDomesticoLogica::Salva(const TDati& digitati) {
  const TDati dati = TestiDaSalvare(digitati);
  if (!VerificaCognome(dati)) return false;
  const std::optional<std::string> codiceFiscale = CodiceFiscaleDaSalvare(dati);
  if (!codiceFiscale) return false;
  const std::string iban = AsciiUpperCase(IbanSenzaSpazi(Testo(dati, "IBAN")));
  // An empty IBAN skips the check; otherwise a false from SalvareComunque stops the save.
  if (!iban.empty() && !SalvareComunque(IbanValido(iban), "L'IBAN", iban)) return false;
  // Copied now because it is still needed after Annulla() and Aggiorna().
  const int chiave = Stato().Chiave();
  {
    // The inner block destroys this table before the list is refreshed.
    const auto tabella = ApriDomestici();
    if (Stato().Nuovo()) {
      tabella->Append();
    } else if (!Verifica(TrovaChiave(*tabella, chiave),
                         "Lavoratore non trovato. Aggiornare l'elenco e riprovare.")) {
      return false;
    } else {
      tabella->Edit();
    }
    for (const TCampoAnagrafica& campo : Campi())
      tabella->FieldByName(campo.Colonna)->SetAsString(Testo(dati, campo.Colonna));
    // This and the IBAN must follow the loop, which writes both columns as typed: "it60 x" becomes
    // "IT60X" only here.
    tabella->FieldByName("CODICEFISCALE")->SetAsString(*codiceFiscale);
    tabella->FieldByName("IBAN")->SetAsString(iban);
    tabella->Post();
  }
  Annulla();
  Aggiorna();
  // Returns to the edited row after the reload; a key of 0 has none to look for.
  if (chiave != 0) TrovaChiave(Lista(), chiave);
  return true;
}

std::string TDomesticoLogica::RifiutoElimina(int id) const { return RifiutoEliminaLavoratore(id); }

void TDomesticoLogica::EliminaRiga(int id) {
  const auto tabella = ApriDomestici();
  // A row already gone is passed over without a message.
  if (TrovaChiave(*tabella, id)) tabella->Delete();
}

std::string IbanSenzaSpazi(std::string_view iban) {
  std::string compatto(iban);
  // Tabs and other control characters go too. Without the cast, bytes above 127 would be negative
  // where char is signed, and be removed as well.
  std::erase_if(compatto, [](char c) { return static_cast<unsigned char>(c) <= ' '; });
  return compatto;
}

}  // namespace orv
