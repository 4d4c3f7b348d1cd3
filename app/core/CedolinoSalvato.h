// A month's saved payslip set against a new calculation of the same month. A payslip once saved
// may have been paid and filed: whoever computes a month again (the payslip form, the termination
// month kept in step with the settlement) reads what was saved first, and the user is told when
// the new figures differ and when the payslip's PDF, filed already, must be filed again.
#pragma once

#include <optional>
#include <string>

#include "app/core/CalcoloCedolinoLogica.h"
#include "app/core/DatiCedolino.h"
#include "platform/os/Currency.h"
#include "platform/os/DateTime.h"

namespace orv {

// The figures of the month's newest saved payslip that a new calculation is compared on.
struct TCedolinoSalvato {
  TDateTime Data = 0;  // DATA_ELABORAZIONE, the day it was saved
  Currency Lordo, Contributi, ContributiDatore, Netto, Liquidazione;
  bool ArchiviatoPDF = false;  // its PDF is in the payslips' archive
};

// The saved payslip of `chiave`'s month; none when the month has none.
std::optional<TCedolinoSalvato> LeggiCedolinoSalvato(const TChiaveCedolino& chiave);

// Whether `figure` differ from the saved payslip: its gross, either contribution, its net or its
// settlement lines' total.
bool CifreDiverse(const TCedolinoSalvato& salvato, const TFigureCedolino& figure);

// "Il cedolino di Aprile 2026 salvato il 30/04/2026 ha netto 613,81; il nuovo calcolo dà
// 691,58.": the first figure that differs of the net, the gross ("lordo"), the worker's and the
// employer's contributions ("contributi del lavoratore", "contributi del datore") and the
// settlement ("liquidazione di cessazione"); without a saving date " il ..." is left out. When the
// payslip was filed, kPDFDaArchiviare follows.
std::string TestoCifreDiverse(const TChiaveCedolino& chiave, const TCedolinoSalvato& salvato,
                              const TFigureCedolino& figure);
inline constexpr const char* kPDFDaArchiviare =
    " Il PDF del cedolino è già archiviato: dopo il salvataggio va archiviato di nuovo.";

// "Aprile 2026".
std::string NomeMese(int anno, int mese);

}  // namespace orv
