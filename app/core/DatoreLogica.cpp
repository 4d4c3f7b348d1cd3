/*
 * Checks what was typed for an employer and writes it as one DATORI row. The constructor gives the
 * base class the table and its fields; Salva works on the copy that TestiDaSalvare returns, and
 * Stato() decides between insert and update. A refusal reaches the caller either as false or, for
 * the patron's numbers, as ENumeroNonValido, so both must be handled.
 */
#include "app/core/DatoreLogica.h"

#include "app/core/EliminazioniRegistri.h"
#include "app/core/LetturaNumeri.h"
#include "app/core/SqlAnagrafiche.h"
#include "platform/os/DateTime.h"
#include "platform/ui/DialogService.h"

namespace orv {
namespace {

constexpr const char* kTabella = "DATORI";

std::vector<TCampoAnagrafica> CampiDatore() {
  std::vector<TCampoAnagrafica> campi = CampiPersona(kTabella);
  campi.push_back(CampoTesto(kTabella, "PATRONO", "Santo Patrono"));
  campi.push_back({"GIORNO_PATRONO", "Giorno patrono", 2});
  campi.push_back({"MESE_PATRONO", "Mese patrono", 2});
  return campi;
}

}  // namespace

TDatoreLogica::TDatoreLogica() : TAnagraficaLogica(kTabella, CampiDatore()) {}

bool TDatoreLogica::Salva(const TDati& digitati) {
  const TDati dati = TestiDaSalvare(digitati);
  if (!VerificaCognome(dati)) return false;
  // The patron's day and month keep their own messages; the reader decides what is a number.
  auto leggi = [&](const char* colonna, int massimo, const char* messaggio) {
    const std::optional<double> valore =
        LeggiNumero(Testo(dati, colonna), CampoGiorni(colonna, massimo));
    // The control name is "ed" plus the column, so a renamed column needs its edit renamed too.
    if (!valore) throw ENumeroNonValido(messaggio, std::string("ed") + colonna);
    return static_cast<int>(*valore);
  };
  // Each number is checked alone before the pair: 31 with month 4 passes here, then fails against
  // April's 30 days. Month 0 skips that comparison.
  const int giorno = leggi("GIORNO_PATRONO", 31, "Giorno patrono non valido.");
  const int mese = leggi("MESE_PATRONO", 12, "Mese patrono non valido.");
  // A leap year, so that 29/02 stands.
  if (mese > 0 && giorno > DaysInMonth(2000, mese))
    throw ENumeroNonValido("Giorno patrono non valido per il mese.", "edGIORNO_PATRONO");
  const std::optional<std::string> codiceFiscale = CodiceFiscaleDaSalvare(dati);
  // This tests whether a value is present, not its text, so an empty code would go on to be
  // stored.
  if (!codiceFiscale) return false;

  // Filled by position: two texts swapped here would still compile.
  const TDatiDatore datore{Testo(dati, "COGNOME"),  Testo(dati, "NOME"),     *codiceFiscale,
                           Testo(dati, "INDIRIZZO"), Testo(dati, "CAP"),      Testo(dati, "COMUNE"),
                           Testo(dati, "PROVINCIA"), Testo(dati, "TELEFONO"), Testo(dati, "EMAIL"),
                           Testo(dati, "PATRONO"), giorno, mese};
  if (Stato().Nuovo()) {
    InserisciDatore(datore);
  } else if (!AggiornaDatore(Stato().Chiave(), datore)) {
    DialogService().ShowMessage("Datore non trovato. Aggiornare l'elenco e riprovare.");
    return false;
  }
  // Reached only once the row is written.
  Annulla();
  Aggiorna();
  return true;
}

std::string TDatoreLogica::RifiutoElimina(int id) const { return RifiutoEliminaDatore(id); }

void TDatoreLogica::EliminaRiga(int id) { EliminaDatore(id); }

}  // namespace orv
