/*
 * Holds the main window's work without its widgets. Conta derives today, the end of the month and
 * the look-ahead limits from one reading of the clock and passes them to the counting functions;
 * Cruscotto then turns the counts into captions and alerts without touching the database. The
 * deadline pass is a replaceable function kept in one static slot, shared by all TMainLogica
 * objects.
 */
#include "app/core/MainLogica.h"

#include <exception>
#include <utility>

#include "app/core/SqlContributi.h"
#include "app/core/SqlRapporti.h"
#include "app/core/SqlScadenze.h"
#include "platform/os/DateTime.h"
#include "platform/os/FileSystem.h"
#include "platform/os/Format.h"
#include "platform/os/ProgramFolder.h"

namespace orv {

namespace {

// Made on first use, so a pass can be installed even while other statics are being initialized. It
// starts empty.
TControlloScadenze& ControlloInstallato() {
  static TControlloScadenze controllo;
  return controllo;
}

TEtichettaCruscotto Etichetta(std::string caption, int conteggio) {
  return {std::move(caption), conteggio > 0};
}

}  // namespace

TControlloScadenze RegistraControlloScadenze(TControlloScadenze controllo) {
  return std::exchange(ControlloInstallato(), std::move(controllo));
}

void TMainLogica::CreaCartellaCedoliniPDF() {
  const std::string cartella = ProgramFolder() + "CedoliniPDF";
  try {
    if (!FileSystem().DirectoryExists(cartella)) FileSystem().ForceDirectories(cartella);
  } catch (const std::exception&) {
    // The archive's own forms report a folder they cannot use; the start goes on without it.
  }
}

void TMainLogica::ControllaScadenze() {
  // Calling an empty std::function would throw std::bad_function_call, hence the test.
  if (ControlloInstallato()) ControlloInstallato()();
}

TConteggiCruscotto TMainLogica::Conta() {
  // The time is dropped so that a deadline dated today is not yet overdue.
  const TDateTime oggi = DateOf(Now());
  int anno = 0, mese = 0, giorno = 0;
  DecodeDate(oggi, anno, mese, giorno);
  // The last day of the month, not today, limits the hiring dates: on 15 March someone hired on 31
  // March is counted.
  const TDateTime fineMese = EncodeDate(anno, mese, DaysInMonth(anno, mese));

  TConteggiCruscotto conteggi;
  conteggi.INPS = TrimestriDaPagare();
  conteggi.Scadenze = ScadenzeEntro(oggi + 15);
  conteggi.Scadute = ScadenzeScadute(oggi);
  conteggi.Cedolini = ContaSenzaCedolino(anno, mese, fineMese);

  conteggi.Rapporti = ContaTerminiTra(oggi, oggi + 30);
  return conteggi;
}

TCruscotto TMainLogica::Cruscotto(const TConteggiCruscotto& c) {
  const std::string scadenze =
      c.Scadute <= 0 ? Format("Scadenze (15 gg): %d", {c.Scadenze})
                     : Format("Scadenze: %d  (scadute: %d)", {c.Scadenze, c.Scadute});
  return {Etichetta(Format("INPS da pagare: %d", {c.INPS}), c.INPS),
          Etichetta(scadenze, c.Scadenze),
          Etichetta(Format("Cedolini da elaborare: %d", {c.Cedolini}), c.Cedolini),
          Etichetta(Format("Rapporti in scadenza: %d", {c.Rapporti}), c.Rapporti)};
}

}  // namespace orv
