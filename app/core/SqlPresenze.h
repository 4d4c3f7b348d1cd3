// The weekly schedule (ORARIO_SETTIMANALE), the attendance (PRESENZE) and its reasons
// (CAUSALI_PRESENZA): the statements the program runs on them. The Apri... calls answer the query
// opened; the Istruzione... calls answer a closed statement whose parameters the caller sets.
#pragma once

#include <memory>

#include "app/core/IstruzioniSql.h"
#include "platform/os/DateTime.h"

namespace orv {

// The active attendance reasons by code: CODICE, DESCRIZIONE.
std::unique_ptr<TOrvQuery> ApriCausaliAttive();

// The weekly schedule of relationship `id`, every column, by weekday (1 Monday .. 7 Sunday).
std::unique_ptr<TOrvQuery> ApriOrario(int id);
void EliminaOrario(int id);
// One weekday's row: :ID, :G, :I1, :F1, :I2, :F2 (the two bands' times), :ORE, :LAV, :RIP.
std::unique_ptr<TOrvQuery> IstruzioneInserisciOrario();

// The attendance of relationship `id` dated from `dal` to `al`, every column, by date.
std::unique_ptr<TOrvQuery> ApriPresenze(int id, TDateTime dal, TDateTime al);
void EliminaPresenze(int id, TDateTime dal, TDateTime al);
// One day's row: :ID, :DATA, :CAU, the hours :ORD, :S25, :S40, :S50, :FER, :PER, :MAL, :INF, :MAT,
// :CNG, :ANR, :FEST, :DOM, :DES, :OLF, :OLDOM and :NOTE.
std::unique_ptr<TOrvQuery> IstruzioneInserisciPresenza();

}  // namespace orv
