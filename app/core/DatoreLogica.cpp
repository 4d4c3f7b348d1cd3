#include "app/core/DatoreLogica.h"

#include "app/core/DM.h"
#include "engine/components/OrvQuery.h"
#include "platform/os/NumberText.h"
#include "platform/os/Trim.h"
#include "platform/ui/DialogService.h"

namespace orv {
namespace {

constexpr const char* kTabella = "DATORI";

// The texts bound as typed, with the parameter each goes to.
const std::pair<const char*, const char*> kTestiComeScritti[] = {
    {"COGNOME", "COGNOME"},     {"NOME", "NOME"},         {"CODICEFISCALE", "CF"},
    {"INDIRIZZO", "INDIRIZZO"}, {"CAP", "CAP"},           {"COMUNE", "COMUNE"},
    {"PROVINCIA", "PROVINCIA"}, {"TELEFONO", "TELEFONO"}, {"EMAIL", "EMAIL"},
};

std::vector<TCampoAnagrafica> CampiDatore() {
  std::vector<TCampoAnagrafica> campi = CampiPersona(kTabella);
  campi.push_back(CampoTesto(kTabella, "PATRONO", "Santo Patrono"));
  campi.push_back({"GIORNO_PATRONO", "Giorno patrono", 2});
  campi.push_back({"MESE_PATRONO", "Mese patrono", 2});
  return campi;
}

}  // namespace

TDatoreLogica::TDatoreLogica() : TAnagraficaLogica(kTabella, CampiDatore()) {}

bool TDatoreLogica::Salva(const TDati& dati) {
  const int giorno = StrToIntDef(Testo(dati, "GIORNO_PATRONO"), 0);
  const int mese = StrToIntDef(Testo(dati, "MESE_PATRONO"), 0);
  if (!VerificaCognome(dati) ||
      !Verifica(giorno >= 0 && giorno <= 31, "Giorno patrono non valido.") ||
      !Verifica(mese >= 0 && mese <= 12, "Mese patrono non valido."))
    return false;

  const bool nuovo = Stato().Nuovo();
  const auto istruzione = CreaQuery(
      nuovo ? "INSERT INTO DATORI (COGNOME,NOME,CODICEFISCALE,INDIRIZZO,CAP,COMUNE,PROVINCIA,"
              "TELEFONO,EMAIL,PATRONO,GIORNO_PATRONO,MESE_PATRONO) VALUES (:COGNOME,:NOME,:CF,"
              ":INDIRIZZO,:CAP,:COMUNE,:PROVINCIA,:TELEFONO,:EMAIL,:PATRONO,:GP,:MP)"
            : "UPDATE DATORI SET COGNOME=:COGNOME,NOME=:NOME,CODICEFISCALE=:CF,"
              "INDIRIZZO=:INDIRIZZO,CAP=:CAP,COMUNE=:COMUNE,PROVINCIA=:PROVINCIA,"
              "TELEFONO=:TELEFONO,EMAIL=:EMAIL,PATRONO=:PATRONO,GIORNO_PATRONO=:GP,"
              "MESE_PATRONO=:MP WHERE ID=:ID");
  for (const auto& [colonna, parametro] : kTestiComeScritti)
    istruzione->ParamByName(parametro).SetAsString(Testo(dati, colonna));
  istruzione->ParamByName("PATRONO").SetAsString(Trim(Testo(dati, "PATRONO")));
  istruzione->ParamByName("GP").SetAsInteger(giorno);
  istruzione->ParamByName("MP").SetAsInteger(mese);
  if (nuovo) {
    istruzione->ExecSQL();
  } else {
    istruzione->ParamByName("ID").SetAsInteger(Stato().Chiave());
    if (!TModificaAnagrafica::AggiornaRiga(*istruzione)) {
      DialogService().ShowMessage("Datore non trovato. Aggiornare l'elenco e riprovare.");
      return false;
    }
  }
  Annulla();
  Aggiorna();
  return true;
}

void TDatoreLogica::EliminaRiga(int id) {
  const auto istruzione = CreaQuery("DELETE FROM DATORI WHERE ID=:ID");
  istruzione->ParamByName("ID").SetAsInteger(id);
  istruzione->ExecSQL();
}

}  // namespace orv
