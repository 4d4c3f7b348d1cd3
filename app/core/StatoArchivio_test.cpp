/*
 * Checks how failures met on the database file are sorted into classes and turned into the Italian
 * messages the household reads. A table of sample exceptions is run through the classification,
 * the start-up message and the working message in one loop, so that the three cannot drift apart.
 * The later tests cover the rules built on the class: what the open makes of damage, when a
 * used-up counter counts as damage, and which classes offer a repair. No archive is opened: each
 * error is constructed in memory, and the expected texts all name one fixed path.
 */
#include "app/core/StatoArchivio.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>

#include "engine/foundations/OrvExcept.h"
#include "platform/data/DataTexts.h"
#include "platform/data/DatabaseError.h"
#include "platform/os/Exception.h"

namespace orv {
namespace {

// The expected texts below repeat this path literally, and the text for a file beyond repair also
// names the Copie folder beside it, so a change here must be made in each of them.
const std::string kPercorso = "/casa/Database/Cedolini.orv";

using TErrore = std::shared_ptr<const std::exception>;

// Returns the engine's exception behind a pointer to std::exception, so that one table can hold
// engine, data-set and system errors together. The object keeps its real type, which a copy into a
// std::exception would lose.
TErrore Motore(int32_t codice, const char* testo) {
  return std::make_shared<EOrvException>(codice, testo);
}

// Compared as the beginning of the message, since "Dettagli" and the error's text follow. It parts
// from the next text right after "danneggiato" (a full stop here, " e non si può riparare" there),
// so neither can pass for the other.
const char* const kDanneggiato =
    "L'archivio /casa/Database/Cedolini.orv è danneggiato. I dati non sono stati modificati. "
    "Chiudere il programma e ripristinare una copia, oppure usare Ripara archivio.";
// Offers only the restoring of a copy, where the text above also offers Ripara archivio. The Copie
// folder is expected in the same folder as the archive, /casa/Database here.
const char* const kIrreparabile =
    "L'archivio /casa/Database/Cedolini.orv è danneggiato e non si può riparare: il file è vuoto, "
    "incompleto o non è un archivio del programma. I dati non sono stati modificati. Chiudere il "
    "programma e ripristinare una copia: quelle fatte prima di ogni aggiornamento sono nella "
    "cartella /casa/Database/Copie.";
// Shared by the rows for a failed read, a refused permission and a journal that cannot be written:
// the household gets one explanation that lists the possible causes.
const char* const kIlleggibile =
    "Non è possibile leggere l'archivio /casa/Database/Cedolini.orv: il file è incompleto, non è "
    "permesso leggerlo o il disco non risponde. I dati non sono stati modificati.";
// The start-up uses this when not even reading was possible. An archive held by another copy but
// still readable gets the slAltraCopia text of MessaggioSolaLettura instead.
const char* const kInUso =
    "L'archivio /casa/Database/Cedolini.orv è in uso da un'altra copia del programma, che non ne "
    "permette nemmeno la lettura.";
// The general text, expected for both gaSolaLettura and gaAltro. Rows of these two classes are
// therefore told apart by the class and by the working message, not by this beginning.
const char* const kNonAperto =
    "Non è stato possibile aprire l'archivio /casa/Database/Cedolini.orv. I dati non sono stati "
    "modificati.";

// Each class of failure the engine, the data sets and the system raise, as they word it, to its
// class and to the first words of the start-up's message and of the working message; both end
// with the error's own text under "Dettagli".
TEST(StatoArchivio, EachClassOfFailureHasItsOwnItalianMessage) {
  // Several rows differ in one detail that must decide the class. Code 30364 is gaIlleggibile with
  // system error 13 in its text but gaInUso with 16, so the code alone is not enough. Error 13
  // under code 30361, a file that cannot be created, is gaAltro, so the text alone is not enough
  // either. "Reached end of file" is gaIrreparabile under 10464, the header's read, and
  // gaDanneggiato under 30439. Code 10303 wraps another error, and the native error 20299 at the
  // end of its text makes it damage.
  const struct {
    const char* Nome;
    TErrore Errore;
    TGuastoArchivio Guasto;
    // Either beginning may be shortened to its first words, as in "Il disco dell'archivio", where
    // another row of the same class already checks the longer text.
    const char* Apertura;  // the start-up's message begins so
    const char* Lavoro;    // the working message begins so
  } casi[] = {
      {"index that does not match its table",
       Motore(20554, "Index 'ID' does not match its table. PageNo=12, PageItemNo=3"),
       gaDanneggiato, kDanneggiato, "Nulla è stato salvato: l'archivio risulta danneggiato."},
      {"cut short",
       Motore(20553, "Damaged database header. LastUsedPageNo=154, TotalPageCount=160, "
                     "FileSize=327870"),
       gaIrreparabile, kIrreparabile, "Nulla è stato salvato: l'archivio risulta danneggiato."},
      {"random bytes: no signature",
       Motore(10470, "Invalid file format. Found signature: 'x', expected: 'y'"), gaIrreparabile,
       kIrreparabile, "Nulla è stato salvato: l'archivio risulta danneggiato."},
      {"empty: the header's read ends early",
       Motore(10464, "Cannot Read from file: 'f' Position = 0, Count = 76, FilePosition = 0, "
                     "FileSize = 0, ErrorCode:0. ErrorMessage: Reached end of file."),
       gaIrreparabile, kIrreparabile, "Nulla è stato salvato: l'archivio risulta danneggiato."},
      {"header chain that cannot be right", Motore(20237, "Invalid database format"),
       gaIrreparabile, kIrreparabile, "Nulla è stato salvato: l'archivio risulta danneggiato."},
      // Errors a damaged file gave, which no list names: damage all the same.
      {"a page that cannot be read", Motore(20299, "Error reading database file page. Page No: "
                                                   "16777200, type 3"),
       gaDanneggiato, kDanneggiato, "Nulla è stato salvato: l'archivio risulta danneggiato."},
      {"a free-space page", Motore(30434, "Cannot delete PFS or EAM page. PageNo=0"),
       gaDanneggiato, kDanneggiato, "Nulla è stato salvato: l'archivio risulta danneggiato."},
      {"a BLOB that does not decompress",
       Motore(10087, "Decompress buffer failed. CompAlg = 2, InSize = 40, OutSize = 300"),
       gaDanneggiato, kDanneggiato, "Nulla è stato salvato: l'archivio risulta danneggiato."},
      {"an encrypted page whose CRC does not match",
       Motore(30446, "Decrypt page error. Check CRC failed. PageNo: 9"), gaDanneggiato,
       kDanneggiato, "Nulla è stato salvato: l'archivio risulta danneggiato."},
      {"a read past the end of a file cut short",
       Motore(30439, "Cannot Read from file: 'f' Position = 200, Count = 280, FilePosition = 0, "
                     "FileSize = 259, ErrorCode:0. ErrorMessage: Reached end of file."),
       gaDanneggiato, kDanneggiato, "Nulla è stato salvato: l'archivio risulta danneggiato."},
      {"a damaged page met by an SQL statement",
       Motore(10303, "Error on opening table \"DATORI\" (InMemory = 0) in SQL query: Error "
                     "reading database file page. Page No: 9, type 3 - Native error: 20299"),
       gaDanneggiato, kDanneggiato, "Nulla è stato salvato: l'archivio risulta danneggiato."},
      {"decompression",
       Motore(20189, "Table file decompression error. Possible table corruption (x)"),
       gaDanneggiato, kDanneggiato, "Nulla è stato salvato: l'archivio risulta danneggiato."},
      {"a page that cannot be read",
       Motore(10475, "Cannot Read from file: 'f' Position = 4096, Count = 4096, FilePosition = "
                     "0, FileSize = 8192, ErrorCode:5. ErrorMessage: Input/output error"),
       gaIlleggibile, kIlleggibile,
       "Nulla è stato salvato: il disco non ha permesso di leggere o scrivere l'archivio."},
      {"permission",
       Motore(30364, "Cannot open file:'f' Error code: 13. ErrorMessage: Permission denied"),
       gaIlleggibile, kIlleggibile, "Nulla è stato salvato: il disco"},
      {"journal", Motore(20440, "Cannot write the rollback journal f. x"), gaIlleggibile,
       kIlleggibile, "Nulla è stato salvato: il disco"},
      {"disk full",
       Motore(10469, "Cannot Write to file: 'f' Position = 0, Count = 4096, FilePosition = 0, "
                     "FileSize = 0, ErrorCode:28. ErrorMessage: No space left on device"),
       gaDiscoPieno, "Il disco dell'archivio /casa/Database/Cedolini.orv è pieno.",
       "Nulla è stato salvato: il disco è pieno."},
      {"system disk full", std::make_shared<EOSError>(ENOSPC, "No space left on device"),
       gaDiscoPieno, "Il disco dell'archivio", "Nulla è stato salvato: il disco è pieno."},
      {"lock that does not come", Motore(20230, "Database is locked"), gaInUso, kInUso,
       "Nulla è stato salvato: l'archivio è occupato da un'altra copia del programma."},
      {"held exclusively",
       Motore(30364, "Cannot open file:'f' Error code: 16. ErrorMessage: The process cannot "
                     "access the file because it is being used by another process."),
       gaInUso, kInUso, "Nulla è stato salvato: l'archivio è occupato"},
      {"engine write refused",
       Motore(20557, "Cannot change database D. It is open for reading only"), gaSolaLettura,
       kNonAperto, "Nulla è stato salvato: l'archivio è aperto in sola lettura."},
      {"read-only dataset", std::make_shared<EDatabaseError>(DataTexts::SDataSetReadOnly),
       gaSolaLettura, kNonAperto, "Nulla è stato salvato: l'archivio è aperto in sola lettura."},
      {"a new file cannot be made",
       Motore(30361, "Cannot create file: 'f' Error code: 13. ErrorMessage: Permission denied"),
       gaAltro, kNonAperto, "Nulla è stato salvato: l'operazione non è riuscita."},
      {"a later format",
       Motore(20561, "Cannot open database f. Its format version 8.00 is newer than version "
                     "7.96 of this program"),
       gaVersioneRecente,
       "L'archivio /casa/Database/Cedolini.orv è stato creato da una versione più recente del "
       "programma e questa versione non può leggerlo. I dati non sono stati modificati.",
       "Nulla è stato salvato: l'archivio è stato creato da una versione più recente del "
       "programma."},
      {"a table locked by another program", Motore(20225, "Table 'DATORI' is locked"), gaAltro,
       kNonAperto, "Nulla è stato salvato: l'operazione non è riuscita."},
      {"a table's lock", Motore(20227, "Cannot lock table 'DATORI'"), gaAltro, kNonAperto,
       "Nulla è stato salvato: l'operazione non è riuscita."},
      {"the session file's lock", Motore(20240, "Cannot lock the sessions file"), gaAltro,
       kNonAperto, "Nulla è stato salvato: l'operazione non è riuscita."},
      {"the session file's unlock", Motore(20241, "Cannot unlock the sessions file"), gaAltro,
       kNonAperto, "Nulla è stato salvato: l'operazione non è riuscita."},
      {"the memory limit", Motore(30004, "Memory limit exceeded"), gaAltro, kNonAperto,
       "Nulla è stato salvato: l'operazione non è riuscita."},
      {"a counter used up", Motore(20160, "Autoinc max value exceeded for field 'ID'"), gaAltro,
       kNonAperto, "Nulla è stato salvato: l'operazione non è riuscita."},
      {"an SQL text", Motore(30181, "Table name expected at line 1, column 15"), gaAltro,
       kNonAperto, "Nulla è stato salvato: l'operazione non è riuscita."},
      {"folder that cannot be made", std::make_shared<EOSError>(EEXIST, "File exists"), gaAltro,
       kNonAperto, "Nulla è stato salvato: l'operazione non è riuscita."},
  };
  // Each row passes through the same checks, so a new kind of failure needs only a new row. The
  // EXPECT macros do not stop the loop, and one run reports every row that fails.
  for (const auto& caso : casi) {
    // Adds the row's name to any failure reported inside this pass; the checks below share their
    // source lines among all rows and would not tell which one failed.
    SCOPED_TRACE(caso.Nome);
    const std::exception& errore = *caso.Errore;
    // Built from what() and not from the table's literal, so the check holds whatever the
    // exception class makes of the text it was given. The blank line before "Dettagli" is part of
    // what is expected.
    const std::string dettagli = std::string("\n\nDettagli:\n") + errore.what();
    EXPECT_EQ(ClassificaGuasto(errore), caso.Guasto);
    // Takes the expected class, not the computed one: a wrong classification is reported by the
    // check above and does not also fail the start-up message.
    const std::string apertura = MessaggioNonDisponibile(caso.Guasto, kPercorso, errore.what());
    EXPECT_TRUE(apertura.starts_with(caso.Apertura)) << apertura;
    EXPECT_TRUE(apertura.ends_with(dettagli)) << apertura;
    // This function receives only the error and must find the class by itself, so a classification
    // mistake can show here as well.
    const std::string lavoro = MessaggioErroreLavoro(errore);
    EXPECT_TRUE(lavoro.starts_with(caso.Lavoro)) << lavoro;
    // Searched for anywhere, because this sentence stands between the cause, which varies by
    // class, and the details. It must be there for every class, so that nobody closes the window
    // believing the typed data lost.
    EXPECT_NE(lavoro.find("I dati inseriti restano nella finestra"), std::string::npos) << lavoro;
    EXPECT_TRUE(lavoro.ends_with(dettagli)) << lavoro;
  }
}

// Every code a damaged file was seen to raise is damage while working; met by the open itself,
// which the repair runs first, damage cannot be repaired, and any other class stands.
TEST(StatoArchivio, DamageMetByTheOpenCannotBeRepaired) {
  // The text is just "x", so the code alone has to lead to damage. Some of these codes, such as
  // 20299 and 30446, also stand in the table above with a realistic text.
  for (const int32_t codice : {20299, 30434, 20345, 20333, 10087, 10088, 10089, 20143, 20170,
                               30446, 20153}) {
    EXPECT_EQ(ClassificaGuasto(EOrvException(codice, "x")), gaDanneggiato) << codice;
    // Damage met while working must also count as trouble of the file itself, which is what makes
    // the program stop using the archive.
    EXPECT_TRUE(GuastoDelFile(ClassificaGuasto(EOrvException(codice, "x")))) << codice;
  }
  // The one class that changes: an archive found damaged while working may still be repaired, but
  // the repair begins with the open that has just failed.
  EXPECT_EQ(GuastoAllApertura(gaDanneggiato), gaIrreparabile);
  // Lists the other seven classes of the enum; a class added there belongs here too. The cast
  // makes a failure print a number, since an enum based on uint8_t would be streamed as a
  // character.
  for (const TGuastoArchivio guasto : {gaIrreparabile, gaIlleggibile, gaDiscoPieno, gaInUso,
                                       gaSolaLettura, gaAltro, gaVersioneRecente})
    EXPECT_EQ(GuastoAllApertura(guasto), guasto) << static_cast<int>(guasto);
}

// A used-up counter is damage only where no key came near the end of the field's range.
TEST(StatoArchivio, AUsedUpCounterIsDamageOnlyFarBelowTheFieldsEnd) {
  // The code decides, not the words: the neighbouring code 20161 is refused, and so is a plain
  // Exception carrying nearly the same sentence.
  EXPECT_TRUE(ContatoreEsaurito(EOrvException(20160, "Autoinc max value exceeded for field 'ID'")));
  EXPECT_FALSE(ContatoreEsaurito(EOrvException(20161, "x")));
  EXPECT_FALSE(ContatoreEsaurito(Exception("Autoinc max value exceeded")));
  // The field's last value is 2147483647, and half of it, rounded down, is 1073741823. A highest
  // key of 0 or 1073741822 lies below the half, so the counter is out of place; from 1073741823
  // upwards it may have been used up honestly.
  EXPECT_TRUE(ContatoreFuoriPosto(0));
  EXPECT_TRUE(ContatoreFuoriPosto(1073741822));
  EXPECT_FALSE(ContatoreFuoriPosto(1073741823));
  EXPECT_FALSE(ContatoreFuoriPosto(2147483647));
}

// Compares whole texts with EXPECT_EQ, unlike the table test, because these messages carry no
// error text at their end. Any change of wording must be made here too.
TEST(StatoArchivio, ReadOnlyIsToldWithItsCauseAndOnlyDamageOffersTheRepair) {
  EXPECT_EQ(MessaggioSolaLettura(slFile, kPercorso),
            "L'archivio è aperto in sola lettura: il file /casa/Database/Cedolini.orv non può "
            "essere scritto. Le modifiche non potranno essere salvate.");
  EXPECT_EQ(MessaggioSolaLettura(slCartella, kPercorso),
            "L'archivio è aperto in sola lettura: la cartella dell'archivio "
            "/casa/Database/Cedolini.orv non può essere scritta. Le modifiche non potranno "
            "essere salvate.");
  // The only cause that adds that the data can still be consulted. The final warning about changes
  // not being saved is common to all three.
  EXPECT_EQ(MessaggioSolaLettura(slAltraCopia, kPercorso),
            "L'archivio è aperto in sola lettura: il file /casa/Database/Cedolini.orv è in uso "
            "da un'altra copia del programma; i dati si possono consultare. Le modifiche non "
            "potranno essere salvate.");
  // Runs through all eight classes, so the two rules below are checked for the classes that must
  // answer no as well as for those that answer yes.
  for (const TGuastoArchivio guasto :
       {gaDanneggiato, gaIrreparabile, gaIlleggibile, gaDiscoPieno, gaInUso, gaSolaLettura,
        gaAltro, gaVersioneRecente}) {
    // A repair is offered for gaDanneggiato and also for gaIlleggibile, but not for
    // gaIrreparabile, whose message already says that it cannot help.
    EXPECT_EQ(ArchivioRiparabile(guasto), guasto == gaDanneggiato || guasto == gaIlleggibile)
        << static_cast<int>(guasto);
    // Ties the two answers together: whatever can be repaired is trouble of the file, and
    // gaIrreparabile is the single class that is trouble without being repairable. A full disk or
    // a lock, for instance, gives false on both sides, so work can go on with the same archive.
    EXPECT_EQ(GuastoDelFile(guasto), ArchivioRiparabile(guasto) || guasto == gaIrreparabile)
        << static_cast<int>(guasto);
  }
  // Both forms of the question must end with the same promise of a copy and the same warning about
  // lost rows; only the opening depends on the flag.
  EXPECT_EQ(DomandaRiparazione(kPercorso, false),
            "Riparare l'archivio /casa/Database/Cedolini.orv? Prima di scrivere, il programma ne "
            "fa una copia accanto al file; le righe che non si possono leggere andranno perse.");
  EXPECT_EQ(DomandaRiparazione(kPercorso, true),
            "L'archivio /casa/Database/Cedolini.orv non è stato chiuso correttamente l'ultima "
            "volta. Ripararlo ora? Prima di scrivere, il programma ne fa una copia accanto al "
            "file; le righe che non si possono leggere andranno perse.");
  EXPECT_EQ(TestoStatoArchivio(saNonDisponibile), "Archivio non disponibile");
  // An archive open for reading and writing has nothing to report, and the empty string is how the
  // dashboard learns it.
  EXPECT_EQ(TestoStatoArchivio(saAperto), "");
}

}  // namespace
}  // namespace orv
