// The reference tables (the CCNL pay table, levels, attendance reasons, holidays, parameters, pay
// item types and the other lists the program keeps): the statements the program runs on them.
#pragma once

#include <memory>
#include <string>

#include "app/core/IstruzioniSql.h"
#include "platform/os/DateTime.h"

namespace orv {

// The reference lists the forms keep, each one statement of this unit: the attendance reasons by
// ORDINE and CODICE, the holidays by MESE, GIORNO and DESCRIZIONE, the pay item types by ORDINE
// and CODICE, the INPS contribution bands (latest year first).
enum class TElencoRiferimento { CausaliPresenza, Festivita, VociPaga, ContributiDomestici };
// The list's query with its text, closed.
std::unique_ptr<TOrvQuery> QueryElenco(TElencoRiferimento elenco);
// Closes `query` and gives it the list's text again; the caller opens it.
void RipristinaElenco(TOrvQuery& query, TElencoRiferimento elenco);

// A pay item type's columns as the form writes them.
struct TVocePaga {
  std::string Codice, Descrizione, Tipo, Unita;
  double Aliquota = 0;
  bool Automatica = false, ImponibileINPS = false, IncideFerie = false, Incide13 = false,
       IncideTFR = false, Attiva = false;
  int Ordine = 0;
  std::string Note;
};
// Writes a pay item type: a new row when `id` is 0, else the row `id`.
void SalvaVocePaga(int id, const TVocePaga& voce);
void EliminaVocePaga(int id);

// The levels' CODICE and DESCRIZIONE in their order, closed: the list a level's picker keeps.
std::unique_ptr<TOrvQuery> QueryLivelli();

// The CCNL pay table's rows in force on `data` for the level, type ("CONVIVENTE",
// "NON_CONVIVENTE") and kind of pay ("MENSILE", "ORARIA"), opened, the latest start first:
// DECORRENZA, MINIMO, INDENNITA.
std::unique_ptr<TOrvQuery> ApriMinimoCCNL(const std::string& livello, const std::string& tipo,
                                          const std::string& tipoRetribuzione, TDateTime data);

// How many active rows of the CCNL pay table, other than the row `id` (0 for a row not stored
// yet), have this level, type, kind of pay and decorrenza.
int ContaRigheCCNLUguali(const std::string& livello, const std::string& tipo,
                         const std::string& tipoRetribuzione, TDateTime decorrenza, int id);
// How many contribution bands, other than the band `id` (0 for one not stored yet), have this
// year, band code and flags.
int ContaFasceUguali(int anno, const std::string& fascia, bool tempoDeterminato, bool cuaf, int id);

// The fixed holidays in force in `anno` that fall in `mese` (their GIORNO and DESCRIZIONE),
// opened.
std::unique_ptr<TOrvQuery> ApriFestivitaFisse(int mese, int anno);

}  // namespace orv
