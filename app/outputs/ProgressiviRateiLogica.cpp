#include "app/outputs/ProgressiviRateiLogica.h"

#include "app/core/DM.h"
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
  static const TRigaProgressivi titoli = {
      "Mese",           "Ferie maturate", "Ferie godute", "Ferie residue",
      "Permessi maturati", "Permessi goduti", "Permessi residui", "13a maturata",
      "13a pagata",     "13a residua",    "TFR progressivo"};
  return titoli;
}

void TProgressiviRateiLogica::CaricaRapporti() {
  const auto query = CreaQuery(
      "SELECT R.ID, R.DATA_ASSUNZIONE, D.COGNOME AS DC, D.NOME AS DN, L.COGNOME AS LC, L.NOME AS LN "
      "FROM "
      "RAPPORTI_LAVORO R LEFT JOIN DATORI D ON D.ID = R.IDDATORE LEFT JOIN DOMESTICI L ON L.ID = "
      "R.IDDOMESTICO ORDER BY L.COGNOME, L.NOME");
  FRapporti.Carica(*query, NomeRapporto);
}

bool TProgressiviRateiLogica::Carica(int idRapporto, const std::string& testoAnno) {
  if (idRapporto == 0) return false;
  const int anno = AnnoDaTesto(testoAnno);
  FRighe.clear();
  FTotali.clear();

  const auto query = CreaQuery(
      "SELECT MESE, MAX(FERIE_MATURATE) AS FERIE_MATURATE, MAX(FERIE_GODUTE) AS FERIE_GODUTE, "
      "MAX(PERMESSI_MATURATI) AS PERMESSI_MATURATI, MAX(PERMESSI_GODUTI) AS PERMESSI_GODUTI, "
      "MAX(RATEO_TREDICESIMA) AS RATEO_TREDICESIMA, MAX(TREDICESIMA_PAGATA) AS "
      "TREDICESIMA_PAGATA, MAX(RATEO_TFR) AS RATEO_TFR FROM CEDOLINI WHERE IDRAPPORTO = :ID AND "
      "ANNO = :A GROUP BY MESE ORDER BY MESE");
  query->ParamByName("ID").SetAsInteger(idRapporto);
  query->ParamByName("A").SetAsInteger(anno);
  query->Open();

  std::vector<TRigaProgressivi> righe;
  TSomme s;
  for (; !query->Eof(); query->Next()) {
    const double ferieMaturate = query->FieldByName("FERIE_MATURATE")->AsFloat();
    const double ferieGodute = query->FieldByName("FERIE_GODUTE")->AsFloat();
    const double permessiMaturati = query->FieldByName("PERMESSI_MATURATI")->AsFloat();
    const double permessiGoduti = query->FieldByName("PERMESSI_GODUTI")->AsFloat();
    s.FerieMaturate += ferieMaturate;
    s.FerieGodute += ferieGodute;
    s.PermessiMaturati += permessiMaturati;
    s.PermessiGoduti += permessiGoduti;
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
