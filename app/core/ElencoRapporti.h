// The relationship picker that several forms share. Each form reads its relationships with its
// own query; the list keeps the item texts the form's combo shows and, index for index, the
// relationship IDs behind them. The month and year a form works on come from a month combo
// ("Gennaio" .. "Dicembre") and a year edit.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace orv {

class TOrvQuery;

class TElencoRapporti {
public:
  using TTestoVoce = std::function<std::string(TOrvQuery&)>;

  // Empties the list, opens `query` and adds one item per row: the text `testo` makes of the
  // current row and the row's "ID". The query is closed again; an engine error passes with the
  // list left empty.
  void Carica(TOrvQuery& query, const TTestoVoce& testo);
  void Svuota();

  const std::vector<std::string>& Voci() const { return FVoci; }
  bool Vuoto() const { return FIds.empty(); }
  // The ID behind item `indice`; 0 when nothing is selected (-1) or the index lies outside the list.
  int IDRapporto(int indice) const;
  // The item of a relationship, -1 when the list does not hold it.
  int IndiceDi(int idRapporto) const;

private:
  std::vector<std::string> FVoci;
  std::vector<int> FIds;
};

// The one name of a relationship, which every picker shows: "worker - employer - dal hiring
// date", each person as "surname name" ("D'Amico Anna Maria - Bianchi Paolo - dal 01/04/2026"),
// from the row's columns LC, LN (the worker's surname and name), DC, DN (the employer's) and
// DATA_ASSUNZIONE. A NULL column reads as empty, and an empty part (no hiring date) is left out
// with its dash; the pickers' statements name an employer or worker gone "(datore eliminato)" or
// "(lavoratore eliminato)" (app/core/SqlRapporti.h).
std::string NomeRapporto(TOrvQuery& riga);

// The condition on RAPPORTI_LAVORO R of the relationships whose months can still be worked on:
// the active ones and the terminated ones (their months up to the termination).
inline constexpr const char* kRapportiConMesiAperti =
    "(R.ATTIVO=True OR R.DATA_CESSAZIONE IS NOT NULL)";

// "Gennaio" .. "Dicembre".
const std::vector<std::string>& NomiMesi();
// "Lunedi" .. "Domenica": the weekdays 1 to 7 of the weekly schedule.
const std::vector<std::string>& NomiGiorni();
// The year of today on the clock in force.
int AnnoCorrente();
// The year an edit holds, read by the numbers' reader (app/core/LetturaNumeri.h): 1900 to 2100,
// else ENumeroNonValido naming "edAnno" ("Anno: valore non valido (da 1900 a 2100).").
int AnnoDaTesto(const std::string& testo);

}  // namespace orv
