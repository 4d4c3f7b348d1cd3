// Saved payslips written straight into a test program's database, and the worked settlement
// case built on them: a live-in carer of level DS on the CCNL table (monthly pay 1474.73 plus the
// indemnity 207.69, 54 weekly hours, hired 01/01/2024, thirteenth month in December), worker
// "D'Amico" "Anna Maria", with one payslip a month from January 2024 to March 2026. For the tests
// of the yearly accruals, the severance fund, the settlement and its prints, which read them back
// through the program's own queries.
#pragma once

#include <string>

#include "app/core/DM.h"
#include "platform/data/Field.h"
#include "platform/os/Currency.h"
#include "platform/os/DateTime.h"
#include "testing/ui/RapportiDiProva.h"

namespace orv::testing {

// One CEDOLINI row: the figures the yearly accruals, the fund and the settlement read. Money as
// doubles, kept to four decimals as a save keeps them.
struct TCedolinoDiProva {
  int Anno = 0;
  int Mese = 0;
  double Lordo = 0;
  double ContributiLavoratore = 0;
  double Netto = 0;
  double FerieMaturate = 0;  // days
  double FerieGodute = 0;
  double PermessiMaturati = 0;  // hours
  double PermessiGoduti = 0;
  double RateoTredicesima = 0;
  double TredicesimaPagata = 0;
  double RateoTFR = 0;
};

inline void InserisciCedolinoSQL(int idRapporto, const TCedolinoDiProva& c) {
  const auto q = CreaQuery(
      "INSERT INTO CEDOLINI (IDRAPPORTO,ANNO,MESE,DATA_ELABORAZIONE,TIPO_RETRIBUZIONE,LORDO,"
      "CONTRIBUTI_LAVORATORE,NETTO,FERIE_MATURATE,FERIE_GODUTE,PERMESSI_MATURATI,PERMESSI_GODUTI,"
      "RATEO_TREDICESIMA,TREDICESIMA_PAGATA,RATEO_TFR,STATO) VALUES (:ID,:A,:M,:DE,'MENSILE',:L,"
      ":C,:N,:FM,:FG,:PM,:PG,:R13,:P13,:TFR,'BOZZA')");
  const auto soldi = [&](const char* nome, double importo) {
    q->ParamByName(nome).SetAsCurrency(Currency::FromDouble(importo));
  };
  q->ParamByName("ID").SetAsInteger(idRapporto);
  q->ParamByName("A").SetAsInteger(c.Anno);
  q->ParamByName("M").SetAsInteger(c.Mese);
  q->ParamByName("DE").SetAsDate(EncodeDate(c.Anno, c.Mese, DaysInMonth(c.Anno, c.Mese)));
  soldi("L", c.Lordo);
  soldi("C", c.ContributiLavoratore);
  soldi("N", c.Netto);
  q->ParamByName("FM").SetAsFloat(c.FerieMaturate);
  q->ParamByName("FG").SetAsFloat(c.FerieGodute);
  q->ParamByName("PM").SetAsFloat(c.PermessiMaturati);
  q->ParamByName("PG").SetAsFloat(c.PermessiGoduti);
  soldi("R13", c.RateoTredicesima);
  soldi("P13", c.TredicesimaPagata);
  soldi("TFR", c.RateoTFR);
  q->ExecSQL();
}

// The worked case's relationship (with its weekly schedule of 9 hours Monday to Saturday); answers
// its ID.
inline int InserisciRapportoDAmico() {
  TRapportoCedolino r = RapportoCCNL("MENSILE", "DS", true, 54, EncodeDate(2024, 1, 1));
  r.PAGA_MENSILE = Currency::FromDouble(1474.73);
  const int id = InserisciRapporto(r, "D'Amico", "Anna Maria", "Ferri");
  InserisciOrario(id, {9, 9, 9, 9, 9, 9, 0});
  return id;
}

// Holiday hours as the payslip counts them in days: a day is 54 x 4.333 / 26 hours.
inline double GiorniFerie(double ore) { return ore / (54 * 4.333 / 26); }

// The worked case's 27 payslips, January 2024 to March 2026: each month gross 1682.42, accruals
// of 26/12 holiday days, 16/12 permit hours, 140.2017 of thirteenth month and 135.0090 of
// severance pay; each December pays the thirteenth month, 1682.4204. The holidays taken, 22 days
// of 9 hours in 2024 and 26 in 2025, fall in August; the permits taken, 12 hours in 2024 and 16 in
// 2025, in October. March 2026 has worker's contributions 72.54 and net 1609.88.
inline void InserisciCedoliniDAmico(int idRapporto) {
  for (int anno = 2024; anno <= 2026; ++anno) {
    for (int mese = 1; mese <= (anno == 2026 ? 3 : 12); ++mese) {
      TCedolinoDiProva c;
      c.Anno = anno;
      c.Mese = mese;
      c.Lordo = 1682.42;
      c.FerieMaturate = 26.0 / 12;
      c.PermessiMaturati = 16.0 / 12;
      c.RateoTredicesima = 140.2017;
      c.RateoTFR = 135.0090;
      if (mese == 8) c.FerieGodute = GiorniFerie(anno == 2024 ? 22 * 9 : 26 * 9);
      if (mese == 10) c.PermessiGoduti = anno == 2024 ? 12 : 16;
      if (mese == 12) c.TredicesimaPagata = 1682.4204;
      if (anno == 2026 && mese == 3) {
        c.ContributiLavoratore = 72.54;
        c.Netto = 1609.88;
      }
      InserisciCedolinoSQL(idRapporto, c);
    }
  }
}

inline constexpr const char* kCognomeLiquidazione = "D'Amico";
inline constexpr const char* kNomeLiquidazione = "Anna Maria";

// The worked case's relationship and its 27 payslips; answers the relationship's ID.
inline int InserisciLiquidazioneDiProva() {
  const int id = InserisciRapportoDAmico();
  InserisciCedoliniDAmico(id);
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
