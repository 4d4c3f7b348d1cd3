// Look-ups in the reference tables the payslip prices from, over rows already read: the CCNL
// minimum pay valid at a date and the INPS contribution band of a relationship. The calculation
// chooses its band here (CalcoloRatei.cpp). The program's reader picks the CCNL row with the SQL
// of the statement Cedolini.RigaCCNL (LeggiRigaCCNL, app/core/LetturaCedolino.h), by the rule
// CercaRigaCCNL states; the payslip's tests build their inputs with CercaRigaCCNL.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "app/core/DatiCedolino.h"

namespace orv {

// The newest active row of the level, table type and pay type (compared exactly) that is in
// force on `data`: DECORRENZA on or before it and DATA_FINE absent or on or after it. Among rows
// of one DECORRENZA the first in the list. None when no row fits.
std::optional<TRigaCCNL> CercaRigaCCNL(const std::vector<TRigaCCNL>& righe,
                                       std::string_view livello, std::string_view tipo,
                                       std::string_view tipoRetribuzione, TDateTime data);
// The same for a relationship: its LIVELLO, the table type "CONVIVENTE" or "NON_CONVIVENTE" by
// CONVIVENTE, and its TIPO_RETRIBUZIONE in upper case.
std::optional<TRigaCCNL> CercaRigaCCNL(const std::vector<TRigaCCNL>& righe,
                                       const TRapportoCedolino& rapporto, TDateTime data);

// The contribution band of the year, fixed-term and CUAF flags whose weekly hours hold
// `oreSettimanali`. Above 24 weekly hours the band with the highest ORE_SETTIMANALI_DA; at 24 or
// fewer the pay bounds must also hold `pagaOraria`, and the band with the highest RETRIBUZIONE_DA
// wins, so a pay on a boundary falls in the higher band. None when no band fits.
std::optional<TFasciaContributiva> CercaFasciaContributiva(
    const std::vector<TFasciaContributiva>& fasce, int anno, bool tempoDeterminato, bool cuaf,
    double oreSettimanali, double pagaOraria);

}  // namespace orv
