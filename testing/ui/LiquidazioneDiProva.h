// The relationship of a worked settlement, written into a test program's database: level DS,
// live-in, monthly pay 1474.73 following the CCNL table (whose row gives 1474.73 + 207.69), 54
// weekly hours, hired 01/01/2024, thirteenth month in December, worker "D'Amico" "Anna Maria";
// and its 27 saved payslips, January 2024 to March 2026, each with gross 1682.42, thirteenth-month
// accrual 140.2017, severance accrual 135.0090, holidays accrued 26/12 days and permits 16/12
// hours, the thirteenth month 1682.4204 paid in each December. Holidays taken: 22 days of 9 hours
// in 2024 and 26 in 2025 (stored in days: hours / (54 x 4.333 / 26)); permits taken 12 hours in
// 2024 and 16 in 2025 (both in August). March 2026 has worker's contributions 72.54 and net
// 1609.88.
#pragma once

#include "app/core/DM.h"
#include "testing/ui/RapportiDiProva.h"

namespace orv::testing {

inline constexpr const char* kCognomeLiquidazione = "D'Amico";
inline constexpr const char* kNomeLiquidazione = "Anna Maria";

// Writes the relationship and its payslips; answers the relationship's ID. The employer is
// "Ferri" "Anna".
inline int InserisciLiquidazioneDiProva() {
  TRapportoCedolino r = RapportoCCNL("MENSILE", "DS", true, 54, EncodeDate(2024, 1, 1));
  r.PAGA_MENSILE = Currency::FromDouble(1474.73);
  const int id = InserisciRapporto(r, kCognomeLiquidazione, kNomeLiquidazione, "Ferri");

  const double giornoDiFerie = 54 * 4.333 / 26;  // hours of an average day of the schedule
  for (int indice = 0; indice < 27; ++indice) {
    const int anno = 2024 + indice / 12;
    const int mese = indice % 12 + 1;
    double ferieGodute = 0, permessiGoduti = 0;
    if (mese == 8) {
      ferieGodute = (anno == 2024 ? 22 : 26) * 9 / giornoDiFerie;
      permessiGoduti = anno == 2024 ? 12 : 16;
    }
    const bool ultimo = anno == 2026 && mese == 3;
    const auto q = CreaQuery(
        "INSERT INTO CEDOLINI (IDRAPPORTO,ANNO,MESE,LORDO,RATEO_TREDICESIMA,RATEO_TFR,"
        "FERIE_MATURATE,FERIE_GODUTE,PERMESSI_MATURATI,PERMESSI_GODUTI,TREDICESIMA_PAGATA,"
        "CONTRIBUTI_LAVORATORE,NETTO) VALUES (:ID,:A,:M,:L,:R13,:TFR,:FM,:FG,:PM,:PG,:T13,:CL,:N)");
    q->ParamByName("ID").SetAsInteger(id);
    q->ParamByName("A").SetAsInteger(anno);
    q->ParamByName("M").SetAsInteger(mese);
    q->ParamByName("L").SetAsCurrency(Currency::FromDouble(1682.42));
    q->ParamByName("R13").SetAsCurrency(Currency::FromDouble(140.2017));
    q->ParamByName("TFR").SetAsCurrency(Currency::FromDouble(135.0090));
    q->ParamByName("FM").SetAsFloat(26.0 / 12);
    q->ParamByName("FG").SetAsFloat(ferieGodute);
    q->ParamByName("PM").SetAsFloat(16.0 / 12);
    q->ParamByName("PG").SetAsFloat(permessiGoduti);
    q->ParamByName("T13").SetAsCurrency(Currency::FromDouble(mese == 12 ? 1682.4204 : 0));
    q->ParamByName("CL").SetAsCurrency(Currency::FromDouble(ultimo ? 72.54 : 0));
    q->ParamByName("N").SetAsCurrency(Currency::FromDouble(ultimo ? 1609.88 : 0));
    q->ExecSQL();
  }
  return id;
}

// The severance fund's revaluations of the worked settlement as the fund's form registers them
// with the index 1,08153: 2024 with fund 0 and revaluation 0, 2025 with revaluation 37.4431 and
// substitute tax 6.3653 (net 31.0778).
inline void InserisciRivalutazioniDiProva(int idRapporto) {
  for (const char* valori : {",2024,0,1.08153,2.3111475,0,0,1620.108,",
                             ",2025,1620.108,1.08153,2.3111475,37.4431,6.3653,3271.2938,"}) {
    DM().EseguiSQL(
        "INSERT INTO TFR_RIVALUTAZIONI (IDRAPPORTO,ANNO,FONDO_INIZIALE,INDICE_ISTAT,"
        "COEFF_RIVALUTAZIONE,RIVALUTAZIONE,IMPOSTA_SOSTITUTIVA,FONDO_FINALE,NOTE) VALUES (" +
        std::to_string(idRapporto) + valori + "'Rivalutazione annuale')");
  }
}

}  // namespace orv::testing
