// The refusal of attendance hours on days a relationship does not cover: before its hiring or
// after its termination. The attendance form saves no such month, so no payslip pays a day the
// worker was not employed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/os/DateTime.h"

namespace orv {

// The message naming the first of `giorniConOre` (days holding hours, in any order) outside
// relationship `idRapporto`, with the hiring or termination date it falls beyond; none when every
// day is inside or the relationship has no row. An engine error passes on.
std::optional<std::string> RifiutoGiorniFuoriRapporto(int idRapporto,
                                                      std::vector<TDateTime> giorniConOre);

}  // namespace orv
