// The program's documents, folders and web pages handed to the desktop (platform/os/Desktop.h),
// and what the user is told when the desktop cannot take them: never silence, and always the
// program that failed and how.
#pragma once

#include <string>

#include "platform/os/Desktop.h"

namespace orv {

inline constexpr const char* kNessunLettorePDF =
    "Nessun programma per aprire i PDF: installare un lettore PDF.";

// What failed, in one line: "xdg-open non trovato", "lp: Error - No default destination.",
// "xdg-open terminato con codice 3", "lp non ha risposto entro il tempo previsto".
std::string DescriviEsito(const TDesktopResult& esito);

// Open a filed PDF, a folder, a web page. When the desktop cannot, a message box: for a PDF
// "Nessun programma per aprire i PDF: installare un lettore PDF." with what failed on the line
// below; for a folder or a page "Impossibile aprire <what>: <path>" and what failed.
void ApriPDFSulDesktop(const std::string& file);
void ApriCartellaSulDesktop(const std::string& cartella);
void ApriPaginaSulDesktop(const std::string& indirizzo);

// Sends a PDF to the default printer; when it cannot, "Stampa non riuscita: " and what failed.
// True once the spooler took it.
bool StampaPDFSulDesktop(const std::string& file);

}  // namespace orv
