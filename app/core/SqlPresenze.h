// The weekly schedule (ORARIO_SETTIMANALE), the attendance (PRESENZE) and its reasons
// (CAUSALI_PRESENZA): the statements the program runs on them. The Apri... calls answer the query
// opened; the Istruzione... calls answer a closed statement whose parameters the caller sets.
#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "app/core/IstruzioniSql.h"
#include "platform/os/DateTime.h"

namespace orv {

// The active attendance reasons by code: CODICE, DESCRIZIONE.
std::unique_ptr<TOrvQuery> ApriCausaliAttive();

// The weekly schedule of relationship `id`, every column, by weekday (1 Monday .. 7 Sunday).
std::unique_ptr<TOrvQuery> ApriOrario(int id);
// One weekday of a schedule: the two bands' start and end times (none for an empty cell) and
// the day's hours; a day with hours is a working day, one without a rest day.
struct TGiornoOrario {
  std::array<std::optional<TDateTime>, 4> Orari;  // start 1, end 1, start 2, end 2
  double Ore = 0;
};
// Replaces the weekly schedule of relationship `id` with `giorni` (Monday first), in one
// transaction.
void SalvaOrario(int id, const std::vector<TGiornoOrario>& giorni);

// The attendance of relationship `id` dated from `dal` to `al`, every column, by date.
std::unique_ptr<TOrvQuery> ApriPresenze(int id, TDateTime dal, TDateTime al);
void EliminaPresenze(int id, TDateTime dal, TDateTime al);
// One day's row: :ID, :DATA, :CAU, the hours :ORD, :S25, :S40, :S50, :FER, :PER, :MAL, :INF, :MAT,
// :CNG, :ANR, :FEST, :DOM, :DES, :OLF, :OLDOM and :NOTE.
std::unique_ptr<TOrvQuery> IstruzioneInserisciPresenza();

}  // namespace orv
