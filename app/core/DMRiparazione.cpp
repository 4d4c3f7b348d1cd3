// The repair of a database file the start-up could not open: a copy of the damaged file kept
// beside it, then the engine's repair into a new file that takes the file's place.
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/CopieArchivio.h"
#include "app/core/DM.h"
#include "app/core/StrutturaDatabase.h"
#include "engine/components/OrvDatabaseReplace.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/DateTime.h"
#include "platform/os/Exception.h"
#include "platform/os/FileSystem.h"

namespace orv {

namespace {

// Removes the file when it exists; a failure is left: the repair's own error is the one to tell.
void RimuoviSeEsiste(const std::string& file) noexcept {
  try {
    if (FileSystem().FileExists(file)) FileSystem().DeleteFile(file);
  } catch (...) {
  }
}

// What the repair made of one of the program's tables, as the outcome tells it: the rows copied
// and those lost by the table's own count, or the table lost (the start-up has made it again).
std::string EsitoTabella(std::string_view nome, const std::vector<TOrvRepairedTable>& riparate) {
  const auto riparata = std::find_if(riparate.begin(), riparate.end(), [&](const auto& tabella) {
    return SameAsciiText(tabella.TableName, nome);
  });
  std::string esito = std::string(nome) + ": ";
  if (riparata == riparate.end())
    return esito + "tabella non trovata nell'archivio danneggiato, ricreata";
  if (riparata->Lost) return esito + "tabella persa (la sua struttura non si legge), ricreata";
  const int64_t copiate = riparata->RowsCopied;
  esito += std::to_string(copiate) + (copiate == 1 ? " riga recuperata" : " righe recuperate");
  const int64_t perse = riparata->RowsLost;
  if (perse < 0) return esito + " (il numero di righe di prima non si legge)";
  return esito + ", " + std::to_string(perse) + (perse == 1 ? " persa" : " perse");
}

}  // namespace

std::string TDM::RiparaArchivio() {
  if (FStato != saNonDisponibile || !ArchivioRiparabile(FGuasto))
    throw std::logic_error("The archive does not need a repair");
  // A table opened by the database's name since the damage was met has opened it again, for
  // reading: the repair needs the file closed.
  OrvDatabase1.Close();
  const std::string copia = CopiaDanneggiata(FDatabasePath, Now());
  const std::string riparato = FDatabasePath + ".riparato";
  RimuoviSeEsiste(riparato);
  std::string log;
  std::vector<TOrvRepairedTable> riparate;
  try {
    OrvDatabase1.SetNoRequestAutoRepair(true);
    const bool riuscita = OrvDatabase1.RepairDatabase(riparato, log);
    OrvDatabase1.SetNoRequestAutoRepair(false);
    if (!riuscita) throw Exception(log.empty() ? "Unknown error" : log);
    riparate = OrvDatabase1.GetRepairedTables();
    ReplaceDatabaseFile(riparato, FDatabasePath, false);
  } catch (const std::exception& errore) {
    OrvDatabase1.SetNoRequestAutoRepair(false);
    RimuoviSeEsiste(riparato);
    throw Exception("La riparazione dell'archivio " + FDatabasePath +
                    " non è riuscita: l'archivio e la sua copia " + copia +
                    " sono rimasti com'erano. Chiudere il programma e ripristinare una copia."
                    "\n\nDettagli:\n" + errore.what());
  }

  // The repaired file opens as at a start: read-only checks, and the tables a repair could not
  // copy made again.
  FStato = saAperto;
  FDettagli.clear();
  try {
    ApriDatabase();
    VerificaTabelle();
  } catch (const std::exception& errore) {
    SegnaNonDisponibile(errore);
    throw Exception("L'archivio riparato " + FDatabasePath +
                    " non si apre. La copia dell'archivio danneggiato è " + copia + ".");
  }
  VerificaSolaLettura();
  if (FStato == saAperto) AggiornaConCopia(false);
  if (FStato == saNonDisponibile)
    throw Exception("L'archivio riparato " + FDatabasePath +
                    " non è utilizzabile. La copia dell'archivio danneggiato è " + copia + ".");

  std::string esito = "L'archivio è stato riparato. La copia dell'archivio danneggiato è " +
                      copia + ".\n\nRighe conservate:";
  for (const TTabellaDB& tabella : TabelleDatabase())
    esito += "\n" + EsitoTabella(tabella.Nome, riparate);
  if (!log.empty()) esito += "\n\nDettagli:\n" + log;
  return esito;
}

}  // namespace orv
