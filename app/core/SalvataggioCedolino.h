// The draft save of a computed payslip: the figures of one relationship's month written to
// CEDOLINI as its one draft payslip, in one transaction on the program's database.
#pragma once

#include "app/core/CalcoloCedolinoLogica.h"
#include "app/core/DatiCedolino.h"

namespace orv {

// Writes `figure` as the payslip of `chiave`: the newest payslip of that month is updated (or a
// new one inserted) with STATO "BOZZA" and today's date, the month's other payslips are deleted,
// its CCNL columns and the terms it was priced under set, the month's manual items pointed to it, its settlement items (codes
// "LIQ_" followed by anything, manual ones excepted) deleted and, when the settlement total is not
// 0, written again from the figures. Everything is committed together; a failure rolls it all
// back and passes on. Answers the payslip's ID.
int SalvaCedolino(const TChiaveCedolino& chiave, const TFigureCedolino& figure);

}  // namespace orv
