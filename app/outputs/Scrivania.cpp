/*
 * Hands files, folders and web addresses to the desktop and turns a failure into one message box.
 * Each entry point makes a single Desktop() call, stays quiet on success and otherwise builds its
 * text around DescriviEsito; only printing also tells its caller how it went.
 */
#include "app/outputs/Scrivania.h"

#include "platform/ui/DialogService.h"

namespace orv {

std::string DescriviEsito(const TDesktopResult& esito) {
  switch (esito.Status) {
    case dsDone:
      return "";
    case dsMissing:
      return esito.Program + " non trovato";
    case dsTimedOut:
      return esito.Program + " non ha risposto entro il tempo previsto";
    case dsFailed:
      // Leaves the switch for the text below, which needs the program's error output or, without
      // any, its exit code.
      break;
  }
  if (esito.Error.empty())
    return esito.Program + " terminato con codice " + std::to_string(esito.ExitCode);
  // A program's own message usually names it already ("lp: Error - ...").
  return esito.Error.rfind(esito.Program + ":", 0) == 0 ? esito.Error
                                                         : esito.Program + ": " + esito.Error;
}

void ApriPDFSulDesktop(const std::string& file) {
  const TDesktopResult esito = Desktop().Open(file);
  if (!esito.Ok())
    DialogService().ShowMessage(std::string(kNessunLettorePDF) + "\n(" + DescriviEsito(esito) +
                                ")");
}

void ApriCartellaSulDesktop(const std::string& cartella) {
  const TDesktopResult esito = Desktop().Open(cartella);
  if (!esito.Ok())
    DialogService().ShowMessage("Impossibile aprire la cartella: " + cartella + "\n(" +
                                DescriviEsito(esito) + ")");
}

void ApriPaginaSulDesktop(const std::string& indirizzo) {
  const TDesktopResult esito = Desktop().OpenUrl(indirizzo);
  if (!esito.Ok())
    DialogService().ShowMessage("Impossibile aprire la pagina: " + indirizzo + "\n(" +
                                DescriviEsito(esito) + ")");
}

bool StampaPDFSulDesktop(const std::string& file) {
  const TDesktopResult esito = Desktop().PrintPdf(file);
  if (esito.Ok()) return true;
  std::string descrizione = DescriviEsito(esito);
  // back() needs a non-empty text, and DescriviEsito returns an empty one only for dsDone. "lp non
  // trovato" gains a full stop, while "No default destination." keeps its own.
  if (descrizione.back() != '.') descrizione += '.';
  DialogService().ShowMessage("Stampa non riuscita: " + descrizione);
  return false;
}

}  // namespace orv
