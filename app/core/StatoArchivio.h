// What the program tells the household about its database file: the class of an engine failure
// (at the start-up's open or during later work), the state the start-up left the archive in, and
// the Italian messages for both. The engine's own text is never shown alone: it goes under
// "Dettagli", after words that say what happened, whether the data were changed and what to do.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

namespace orv {

// The class of a failure met on the database file.
enum TGuastoArchivio : uint8_t {
  gaDanneggiato,   // the engine found the file damaged: any engine error met on it whose code
                   // says nothing else (OrvKnownDamage.h), or a read past its end
  gaIrreparabile,  // the file is no archive a repair can open: cut short, emptied, random bytes
                   // or a header chain that cannot be right
  gaIlleggibile,   // the file could not be read or written: I/O error, permission, end of file
  gaDiscoPieno,    // no space left on the disk
  gaInUso,         // another program holds the file or a lock that did not come in time
  gaSolaLettura,   // a write refused because the file is open for reading only
  gaAltro,         // anything else (the folder cannot be made, the file cannot be created, a lock
                   // of a table or of the session file, the engine's memory limit, an SQL text:
                   // the codes the engine lists as saying something else than damage)
  gaVersioneRecente  // the file was written by a later version of the program, in a format this
                     // one does not know: it is left untouched, repair included
};

// The class of an exception raised by the engine, the data-set framework or the platform. An
// engine error that no other class explains is damage unless the engine lists its code as saying
// something else (then gaAltro).
TGuastoArchivio ClassificaGuasto(const std::exception& errore);

// Whether the error is the engine's 20160, a table's autoinc counter at the end of its range. It
// is damage when the table's keys are far below that end (ContatoreFuoriPosto); the class alone
// cannot tell, since the keys are in the file.
bool ContatoreEsaurito(const std::exception& errore);
// Whether a table whose highest key is `chiaveMassima` cannot have used up its counter honestly:
// the key lies below half the range of the 32-bit field.
bool ContatoreFuoriPosto(int64_t chiaveMassima);

// The state the start-up left the archive in.
enum TStatoArchivio : uint8_t {
  saAperto,         // open for reading and writing
  saSolaLettura,    // open for reading only (TCausaSolaLettura says why)
  saNonDisponibile  // the open failed (TGuastoArchivio says how): nothing may read or write it
};

// Why an open archive reads only.
enum TCausaSolaLettura : uint8_t {
  slFile,       // the file cannot be written
  slCartella,   // its folder cannot be written (or the medium is mounted read-only)
  slAltraCopia  // another copy of the program holds it
};

// The start-up's message for an archive that could not be opened: the file, what happened in
// plain words and what to do, then "Dettagli:" and `dettagli` (the engine's text).
std::string MessaggioNonDisponibile(TGuastoArchivio guasto, const std::string& percorso,
                                    const std::string& dettagli);
// The start-up's message for an archive open for reading only.
std::string MessaggioSolaLettura(TCausaSolaLettura causa, const std::string& percorso);
// The message for an operation that failed while working: nothing was saved, why, and that the
// window keeps what was typed; then "Dettagli:" and the error's own text.
std::string MessaggioErroreLavoro(const std::exception& errore);

// The question asked before the file is repaired: "Riparare l'archivio <file>?", or, for a file
// not closed cleanly last time (`nonChiusoBene`), that it was not and whether to repair it now;
// then that a copy comes first and that unreadable rows will be lost.
std::string DomandaRiparazione(const std::string& percorso, bool nonChiusoBene);

// Whether "Ripara archivio..." may help an archive that failed its open so.
bool ArchivioRiparabile(TGuastoArchivio guasto);
// The class of a failure of the open itself. The repair starts with the same open, so damage met
// there cannot be repaired: gaIrreparabile; any other class stands.
TGuastoArchivio GuastoAllApertura(TGuastoArchivio guasto);
// Whether a failure met while working tells that the file itself is in trouble (damaged,
// unreadable, beyond repair), so that the archive stops being used as at a start that failed so.
bool GuastoDelFile(TGuastoArchivio guasto);

// The dashboard's text for the state ("" for an archive open for reading and writing).
std::string TestoStatoArchivio(TStatoArchivio stato);

}  // namespace orv
