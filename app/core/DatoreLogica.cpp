#include "app/core/DatoreLogica.h"

#include "app/core/DM.h"
#include "app/core/LetturaNumeri.h"
#include "engine/components/OrvQuery.h"
#include "platform/os/DateTime.h"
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
  if (!VerificaCognome(dati)) return false;
  // The patron's day and month keep their own messages; the reader decides what is a number.
  auto leggi = [&](const char* colonna, int massimo, const char* messaggio) {
    const std::optional<double> valore =
        LeggiNumero(Testo(dati, colonna), CampoGiorni(colonna, massimo));
    if (!valore) throw ENumeroNonValido(messaggio, std::string("ed") + colonna);
    return static_cast<int>(*valore);
  };
  const int giorno = leggi("GIORNO_PATRONO", 31, "Giorno patrono non valido.");
  const int mese = leggi("MESE_PATRONO", 12, "Mese patrono non valido.");
  // A leap year, so that 29/02 stands.
  if (mese > 0 && giorno > DaysInMonth(2000, mese))
    throw ENumeroNonValido("Giorno patrono non valido per il mese.", "edGIORNO_PATRONO");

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
