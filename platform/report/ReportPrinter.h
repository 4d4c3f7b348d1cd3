// Printing a prepared report: the printer comes from the report seam (the user's choice of
// printer, copies and page range) and the pages are drawn into it.
#pragma once

#include <QPrinter>
#include <QWidget>

#include "platform/report/PreparedReport.h"

namespace orv {

// Asks the seam for a printer and prints; false when the user cancels. A printer that cannot
// start raises EReportError.
bool PrintReport(const TPreparedReport& report, QWidget* parent);

// Draws the pages the printer's range asks for (all when it asks for none) into it.
void PrintToPrinter(const TPreparedReport& report, QPrinter& printer);

}  // namespace orv
