/*
 * Fills a picker's two parallel vectors from a query and translates between a position in the
 * combo and a relationship ID, in both directions. Carica replaces the contents; the lookups then
 * work on memory alone, so they answer as of the last load. The free functions beside the class
 * build the name of one row from its columns, supply month and weekday names and read a year from
 * a text or from the clock.
 */
#include "app/core/ElencoRapporti.h"

#include "app/core/ColonneRiga.h"
#include "app/core/LetturaNumeri.h"
#include "engine/components/OrvQuery.h"
#include "platform/os/DateTime.h"
#include "platform/os/ScopeGuard.h"

namespace orv {

void TElencoRapporti::Svuota() {
  FVoci.clear();
  FIds.clear();
}

void TElencoRapporti::Carica(TOrvQuery& query, const TTestoVoce& testo) {
  Svuota();
  // A list read in part is not shown: it is emptied again when the reading fails.
  TScopeGuard svuota([this] { Svuota(); });
  query.Open();
  while (!query.Eof()) {
    FVoci.push_back(testo(query));
    // Pushed in the same pass as the text: the two vectors must grow together, or IDRapporto would
    // answer with another row's ID.
    FIds.push_back(query.FieldByName("ID")->AsInteger());
    query.Next();
  }
  query.Close();
  // Reached after Close, so an exception from Open, the callback, Next or Close itself still
  // leaves both vectors empty.
  svuota.Dismiss();
}

int TElencoRapporti::IDRapporto(int indice) const {
  if (indice < 0 || static_cast<size_t>(indice) >= FIds.size()) return 0;
  return FIds[static_cast<size_t>(indice)];
}

// A linear scan that stops at the first match, should an ID appear twice.
int TElencoRapporti::IndiceDi(int idRapporto) const {
  for (size_t i = 0; i < FIds.size(); ++i)
    if (FIds[i] == idRapporto) return static_cast<int>(i);
  return -1;
}

std::string NomeRapporto(TOrvQuery& riga) {
  const std::string assunzione = ColonnaData(riga, "DATA_ASSUNZIONE");
  std::string nome;
  // Without a hiring date the third part stays empty instead of becoming a lone "dal ", so the
  // loop skips it: "Neri", "Bianchi Paolo" and no date give "Neri - Bianchi Paolo".
  for (const std::string& parte :
       {ColonnaPersona(riga, "LC", "LN"), ColonnaPersona(riga, "DC", "DN"),
        assunzione.empty() ? assunzione : "dal " + assunzione}) {
    if (parte.empty()) continue;
    if (!nome.empty()) nome += " - ";
    nome += parte;
  }
  return nome;
}

const std::vector<std::string>& NomiMesi() {
  // Position 0 is Gennaio, so month m stands at m - 1.
  static const std::vector<std::string> nomi = {"Gennaio", "Febbraio", "Marzo",     "Aprile",
                                                "Maggio",  "Giugno",   "Luglio",    "Agosto",
                                                "Settembre", "Ottobre", "Novembre", "Dicembre"};
  return nomi;
}

const std::vector<std::string>& NomiGiorni() {
  static const std::vector<std::string> nomi = {"Lunedi",  "Martedi", "Mercoledi", "Giovedi",
                                                "Venerdi", "Sabato",  "Domenica"};
  return nomi;
}

int AnnoCorrente() {
  int anno = 0, mese = 0, giorno = 0;
  DecodeDate(Now(), anno, mese, giorno);
  return anno;
}

int AnnoDaTesto(const std::string& testo) { return LeggiIntero(testo, CampoAnno(), "edAnno"); }

}  // namespace orv
