// The documents the archive folders beside the program hold for one worker, as the worker dossier
// lists them. Each writer files under a folder name of its own making (the prints, the
// contributions and the dossier clean names differently), so the worker's and the employer's
// documents are looked for under every name a writer may have used. No Qt header.
#pragma once

#include <string>
#include <vector>

#include "platform/os/DateTime.h"

namespace orv {

// The folder names under which the writers file a relationship's documents: each list holds the
// distinct names in the order dossier, prints, contributions; an empty name (only the
// contributions make one) is left out.
struct TCartelleFascicolo {
  std::vector<std::string> Lavoratore;
  std::vector<std::string> Datore;
};

// The names for a worker and an employer, from their surnames and first names as stored.
TCartelleFascicolo CartelleFascicolo(const std::string& cognomeLavoratore,
                                     const std::string& nomeLavoratore,
                                     const std::string& cognomeDatore,
                                     const std::string& nomeDatore);

// One document filed for the worker, as the dossier lists it.
struct TDocumentoFascicolo {
  std::string Percorso;  // the full path
  std::string Tipo;      // "Assunzione", "Cedolino", ...
  TDateTime Data = 0;    // the file's last change, local time
};

// Every document filed for the worker under `programma` (the program folder, ending in "/"):
// the eight archive roots in turn (hiring, payslips, changes, terminations, yearly sheets, yearly
// certifications, INPS contributions, pagoPA), in each the year folders, the worker's folders
// (under each of the employer's folders for the payslips) and the files in them and in their
// subfolders, PDF (and RTF in the folders that take it; extensions in any case). Year folders,
// folders and files come in name order ignoring case; a file reached twice is listed once, as the
// same canonical path; symbolic links are neither listed nor entered. A file that vanishes before
// its date is read raises the system's error.
std::vector<TDocumentoFascicolo> ElencaDocumentiFascicolo(const std::string& programma,
                                                          const TCartelleFascicolo& cartelle);

// The documents the dossier lists for relationship `id` filed under `cartelle` (its people's
// names now): those ElencaDocumentiFascicolo finds, then the ones recorded as filed for the
// relationship (app/core/DocumentiArchiviati.h) that the walk did not reach, say under a name
// the worker had before, each typed by its root (INPS ones by file name; "Documento" outside the
// roots), in the order filed.
std::vector<TDocumentoFascicolo> DocumentiFascicoloRapporto(const std::string& programma, int id,
                                                            const TCartelleFascicolo& cartelle);

// Records the documents filed before the program kept its record: every document found under
// the names of a relationship's people that no relationship has recorded is recorded for each
// relationship whose people's folders hold it (a worker's folder does not tell apart two of her
// relationships, so both keep it). Run at start-up, before anything is renamed; a relationship
// whose folders cannot be read is passed over until the next start.
void RegistraDocumentiPrecedenti(const std::string& programma);

// The type of a document in the INPS folders by its file name (case ignored): "Ricevuta PagoPA
// INPS" for a receipt, "Avviso PagoPA INPS" for a notice or another pagoPA file, else "Contributi
// INPS".
std::string TipoDocumentoINPS(const std::string& nomeFile);

}  // namespace orv
