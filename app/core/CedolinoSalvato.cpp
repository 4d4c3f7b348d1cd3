/*
 * Reads a month's saved payslip and sets five of its figures against a new calculation.
 * LeggiCedolinoSalvato fills the record that the two comparisons take; both go through Cifre, so
 * the yes-or-no answer and the text work on the same pairs. Ask CifreDiverse first, because the
 * text names a figure even when none differs.
 */
#include "app/core/CedolinoSalvato.h"

#include <vector>

#include "app/core/ColonneRiga.h"
#include "app/core/ConvenzioniStampa.h"
#include "app/core/ElencoRapporti.h"
#include "app/core/SqlCedolini.h"
#include "platform/data/Field.h"
#include "platform/os/FormatFloat.h"

namespace orv {

std::optional<TCedolinoSalvato> LeggiCedolinoSalvato(const TChiaveCedolino& chiave) {
  const auto q = ApriCedolinoSalvato(chiave.IDRapporto, chiave.Anno, chiave.Mese);
  if (q->Eof()) return std::nullopt;
  TCedolinoSalvato s;
  const TField* data = q->FieldByName("DATA_ELABORAZIONE");
  // A NULL date leaves Data at 0, which TestoCifreDiverse takes as no date and omits.
  if (!data->IsNull()) s.Data = DateOf(data->AsDateTime());
  s.Lordo = ColonnaDenaro(*q, "LORDO");
  s.Contributi = ColonnaDenaro(*q, "CONTRIBUTI_LAVORATORE");
  s.ContributiDatore = ColonnaDenaro(*q, "CONTRIBUTI_DATORE");
  s.Netto = ColonnaDenaro(*q, "NETTO");
  s.Liquidazione = ColonnaDenaro(*q, "LIQUIDAZIONE_CESSAZIONE");
  s.ArchiviatoPDF = CedolinoArchiviatoPDF({chiave.IDRapporto, chiave.Anno, chiave.Mese});
  return s;
}

namespace {

// The figures compared, in the order the text names the first that differs.
struct TCifra {
  const char* Nome;
  Currency Salvata, Nuova;
};
// The order sets priority: if net and gross both differ, the text names the net.
std::vector<TCifra> Cifre(const TCedolinoSalvato& s, const TFigureCedolino& f) {
  return {{"netto", s.Netto, f.FNetto},
          {"lordo", s.Lordo, f.FLordo},
          {"contributi del lavoratore", s.Contributi, f.FContributi},
          {"contributi del datore", s.ContributiDatore, f.FContributiDatore},
          {"liquidazione di cessazione", s.Liquidazione, f.FLiquidazioneTotale}};
}

}  // namespace

// The comparison has no tolerance: 613,81 against 613,82 counts as different.
bool CifreDiverse(const TCedolinoSalvato& salvato, const TFigureCedolino& figure) {
  for (const TCifra& c : Cifre(salvato, figure))
    if (c.Salvata != c.Nuova) return true;
  return false;
}

std::string TestoCifreDiverse(const TChiaveCedolino& chiave, const TCedolinoSalvato& salvato,
                              const TFigureCedolino& figure) {
  const std::vector<TCifra> cifre = Cifre(salvato, figure);
  // Points into `cifre`, which must outlive it; starting at the net keeps it from being null.
  const TCifra* diversa = &cifre.front();
  for (const TCifra& c : cifre) {
    if (c.Salvata != c.Nuova) {
      diversa = &c;
      break;
    }
  }
  std::string testo = "Il cedolino di " + NomeMese(chiave.Anno, chiave.Mese) + " salvato" +
                      (salvato.Data == 0 ? "" : " il " + DateToStr(salvato.Data)) + " ha " +
                      diversa->Nome + " " + FormatFloat("#,##0.00", diversa->Salvata) +
                      "; il nuovo calcolo dà " + FormatFloat("#,##0.00", diversa->Nuova) + ".";
  if (salvato.ArchiviatoPDF) testo += kPDFDaArchiviare;
  return testo;
}

// `mese` must be 1 to 12: the names are indexed from 0, so April, 4, reads entry 3.
std::string NomeMese(int anno, int mese) {
  return NomiMesi()[static_cast<size_t>(mese - 1)] + " " + std::to_string(anno);
}

}  // namespace orv
