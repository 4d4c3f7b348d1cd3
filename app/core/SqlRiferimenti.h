// The reference tables (the CCNL pay table, levels, attendance reasons, holidays, parameters, pay
// item types and the other lists the program keeps): the statements the program runs on them.
#pragma once

#include <memory>
#include <string>

#include "app/core/IstruzioniSql.h"
#include "platform/os/DateTime.h"

namespace orv {

// The levels' CODICE and DESCRIZIONE in their order, closed: the list a level's picker keeps.
std::unique_ptr<TOrvQuery> QueryLivelli();

// The CCNL pay table's rows in force on `data` for the level, type ("CONVIVENTE",
// "NON_CONVIVENTE") and kind of pay ("MENSILE", "ORARIA"), opened, the latest start first:
// DECORRENZA, MINIMO, INDENNITA.
std::unique_ptr<TOrvQuery> ApriMinimoCCNL(const std::string& livello, const std::string& tipo,
                                          const std::string& tipoRetribuzione, TDateTime data);

}  // namespace orv
