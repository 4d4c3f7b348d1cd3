// The parameter values the fuzz entry points bind: ID = 5, A = 2024, M = 3, D = a date (day
// 45001), P = 'Ro%', C = NULL text, N = 'DATORI' and T = 3.
#pragma once

namespace orv {

class TOrvSQLParams;

// Appends the parameters to the list.
void FillFuzzParams(TOrvSQLParams& params);

}  // namespace orv
