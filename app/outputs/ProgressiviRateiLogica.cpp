/*
 * Turns one year's payslip months into ready-made text for a grid and a summary line. A single
 * pass over the query adds each month to a shared set of sums and writes that month's row from
 * them, so row order follows query order. The summary is built from the same sums after the last
 * row, so its residuals agree with those of the last month.
 */
#include "app/outputs/ProgressiviRateiLogica.h"

#include "app/core/SqlCedolini.h"
#include "app/core/SqlRapporti.h"
#include "app/core/TestoEuro.h"
#include "engine/components/OrvQuery.h"
#include "platform/data/Field.h"
#include "platform/os/Currency.h"
#include "platform/os/FormatFloat.h"
#include "platform/os/NumberText.h"
#include "platform/os/Trim.h"

namespace orv {

namespace {

// Days and hours, and money, as the grid and the totals write them.
std::string Quantita(double valore) { return FormatFloat("0.00", valore); }
std::string Importo(Currency valore) { return FormatFloat("#,##0.00", valore); }

// The year's running sums: holidays and permits as doubles, money as money.
struct TSomme {
  double FerieMaturate = 0, FerieGodute = 0, PermessiMaturati = 0, PermessiGoduti = 0;
  Currency TredicesimaMaturata, TredicesimaPagata, TFR;
};

}  // namespace

const TRigaProgressivi& TitoliProgressivi() {
  // The titles pair with the row values by position alone, so a column moved here must also move
  // in the row that Carica builds.
  static const TRigaProgressivi titoli = {
      "Mese",           "Ferie maturate", "Ferie godute", "Ferie residue",
      "Permessi maturati", "Permessi goduti", "Permessi residui", "13a maturata",
      "13a pagata",     "13a residua",    "TFR progressivo"};
  return titoli;
}

void TProgressiviRateiLogica::CaricaRapporti() {
  CaricaElenco(FRapporti, TSceltaRapporti::Tutti);
}

bool TProgressiviRateiLogica::Carica(int idRapporto, const std::string& testoAnno) {
  if (idRapporto == 0) return false;
  // The year is parsed before anything is cleared, so a rejected text leaves the previous rows and
  // totals in place.
  const int anno = AnnoDaTesto(testoAnno);
  FRighe.clear();
  FTotali.clear();

  const auto query = ApriMesiAnno(TMesiAnno::Ratei, idRapporto, anno);

  // Rows collect in a local list and reach FRighe only after the loop, so an error halfway leaves
  // no partial year behind.
  std::vector<TRigaProgressivi> righe;
  TSomme s;
  for (; !query->Eof(); query->Next()) {
    const double ferieMaturate = query->FieldByName("FERIE_MATURATE")->AsFloat();
    const double ferieGodute = query->FieldByName("FERIE_GODUTE")->AsFloat();
    const double permessiMaturati = query->FieldByName("PERMESSI_MATURATI")->AsFloat();
    const double permessiGoduti = query->FieldByName("PERMESSI_GODUTI")->AsFloat();
    // The sums take in the month before its row is written, so its residual includes it: 2.00
    // accrued and 0.50 taken, then 2.00 and 3.00, give 1.50 and then 0.50.
    s.FerieMaturate += ferieMaturate;
    s.FerieGodute += ferieGodute;
    s.PermessiMaturati += permessiMaturati;
    s.PermessiGoduti += permessiGoduti;
    // Unlike holidays and permits, these columns show the sums themselves: accruals of 100.00 in
    // two successive months appear as 100.00 and 200.00.
    s.TredicesimaMaturata += query->FieldByName("RATEO_TREDICESIMA")->AsCurrency();
    s.TredicesimaPagata += query->FieldByName("TREDICESIMA_PAGATA")->AsCurrency();
    s.TFR += query->FieldByName("RATEO_TFR")->AsCurrency();
    righe.push_back({IntToStr(query->FieldByName("MESE")->AsInteger()),
                     Quantita(ferieMaturate),
                     Quantita(ferieGodute),
                     Quantita(s.FerieMaturate - s.FerieGodute),
                     Quantita(permessiMaturati),
                     Quantita(permessiGoduti),
                     Quantita(s.PermessiMaturati - s.PermessiGoduti),
                     Importo(s.TredicesimaMaturata),
                     Importo(s.TredicesimaPagata),
                     Importo(s.TredicesimaMaturata - s.TredicesimaPagata),
                     Importo(s.TFR)});
  }
  query->Close();

  FRighe = std::move(righe);
  // A year without payslips still gets this line, with zero figures, and Carica answers true with
  // no rows.
  FTotali = "Ferie: maturate " + Quantita(s.FerieMaturate) + " - godute " +
            Quantita(s.FerieGodute) + " = residue " + Quantita(s.FerieMaturate - s.FerieGodute) +
            " gg   |  Permessi: maturati " + Quantita(s.PermessiMaturati) + " - goduti " +
            Quantita(s.PermessiGoduti) + " = residui " +
            Quantita(s.PermessiMaturati - s.PermessiGoduti) + " ore   |  13a: maturata " +
            TestoEuro(s.TredicesimaMaturata) + " - pagata " + TestoEuro(s.TredicesimaPagata) +
            " = residua " + TestoEuro(s.TredicesimaMaturata - s.TredicesimaPagata) +
            "   |  TFR maturato: " + TestoEuro(s.TFR);
  return true;
}

}  // namespace orv
