#include "app/core/CalcoloCedolino.h"

#include <gtest/gtest.h>

#include "testing/CedolinoFixture.h"

namespace orv {
namespace {

using testing::DatiCedolino;
using testing::Euro;
using testing::ExpectVoci;
using testing::Giorno;

// Every figure: those the scenario names are set in `attese`, every other one is 0 or empty.
void ExpectFigure(const TFigureCedolino& f, const TFigureCedolino& a) {
#define ORV_MONEY(x) EXPECT_EQ(f.x, a.x) << #x
#define ORV_HOURS(x) EXPECT_NEAR(f.x, a.x, 1e-9) << #x
  ORV_MONEY(FLordo); ORV_MONEY(FContributi); ORV_MONEY(FContributiDatore); ORV_MONEY(FNetto);
  ORV_HOURS(FOreOrd); ORV_HOURS(FOre25); ORV_HOURS(FOre40); ORV_HOURS(FOre50);
  ORV_HOURS(FOreFest); ORV_HOURS(FOreDom); ORV_HOURS(FOreContributive);
  ORV_MONEY(FPagaBase); ORV_MONEY(FSuperminimo); ORV_MONEY(FAltre);
  ORV_MONEY(FMinimoCCNL); ORV_MONEY(FIndennitaCCNL); ORV_MONEY(FDecorrenzaCCNL);
  ORV_MONEY(FTipoTabellaCCNL); ORV_MONEY(FTipoRetribuzione);
  ORV_HOURS(FOreMal); ORV_HOURS(FOreInf); ORV_HOURS(FOreMat); ORV_HOURS(FOreCng);
  ORV_HOURS(FOreANR); ORV_MONEY(FImpMal); ORV_MONEY(FImpInf);
  ORV_HOURS(FFerieMaturate); ORV_HOURS(FFerieGodute);
  ORV_HOURS(FPermessiMaturati); ORV_HOURS(FPermessiGoduti);
  ORV_MONEY(FRateoTredicesima); ORV_MONEY(FRateoTFR); ORV_MONEY(FTredicesimaPagata);
  ORV_MONEY(FLiqFerie); ORV_MONEY(FLiq13); ORV_MONEY(FLiqTFR); ORV_MONEY(FLiqPreavviso);
  ORV_MONEY(FLiqAltre); ORV_MONEY(FLiqTrattenute); ORV_MONEY(FLiquidazioneTotale);
  ORV_MONEY(FGiorniPreavviso);
#undef ORV_MONEY
#undef ORV_HOURS
}

// ---- Scenario (a): hourly, level B, 20 hours (Mon 8, Wed 8, Fri 4), hired 2 February 2026 ----

TRapportoCedolino RapportoOrario() {
  TRapportoCedolino r;
  r.TIPO_RETRIBUZIONE = "ORARIA";
  r.LIVELLO = "B";
  r.ORE_SETTIMANALI = 20;
  r.DATA_ASSUNZIONE = EncodeDate(2026, 2, 2);
  return r;
}
constexpr std::array<double, 7> kOrarioOrario = {8, 0, 8, 0, 4, 0, 0};

TDatiCedolino GiugnoOrario() {
  TDatiCedolino dati = DatiCedolino(2026, 6, RapportoOrario(), kOrarioOrario);
  Giorno(dati.Presenze, 15).ORE_STRAORD_25 = 4;
  return dati;
}

TFigureCedolino FigureOrario() {
  TFigureCedolino f;
  f.FTipoRetribuzione = "ORARIA";
  f.FOreOrd = 88;
  f.FOre25 = 4;
  f.FPagaBase = Euro(7.01);
  f.FLordo = Euro(651.93);
  f.FOreContributive = 88;
  f.FContributi = Euro(37.84);
  f.FContributiDatore = Euro(111.76);
  f.FFerieMaturate = 26.0 / 12;
  f.FPermessiMaturati = 8.0 / 12;
  f.FRateoTredicesima = Euro(54.3275);
  f.FRateoTFR = Euro(52.3154);
  f.FNetto = Euro(614.09);
  f.FMinimoCCNL = Euro(7.01);
  f.FDecorrenzaCCNL = EncodeDate(2026, 1, 1);
  f.FTipoTabellaCCNL = "NON_CONVIVENTE";
  return f;
}

TEST(CalcoloCedolino, HourlyJuneWithOvertime) {
  TDatiCedolino dati = GiugnoOrario();
  ASSERT_EQ(Giorno(dati.Presenze, 2).CAUSALE, "FES");
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  ExpectVoci(c.Voci, {{"ORD", 88, 7.01, 0, 616.88, "COMP"},
                      {"STR25", 4, 7.01, 25, 35.05, "COMP"},
                      {"FERMAT", 26.0 / 12, 0, 0, 0, "RATEO"},
                      {"PERMAT", 8.0 / 12, 0, 0, 0, "RATEO"},
                      {"13RATEO", 1, 54.3275, 0, 54.3275, "RATEO"},
                      {"TFR", 1, 52.3154, 0, 52.3154, "RATEO"},
                      {"INPS", 88, 0.43, 0, -37.84, "TRATT"}});
  ExpectFigure(c.Figure, FigureOrario());
  EXPECT_TRUE(c.FasciaTrovata);
  EXPECT_EQ(c.PagaOraria, Euro(7.01));
  EXPECT_EQ(c.Info, "INPS 2026: 88,00 ore contributive; contributo totale/orario 1,70 EUR.");
  EXPECT_EQ(c.TestoLordo, "Lordo: 651,93 EUR");
  EXPECT_EQ(c.TestoContributi, "INPS lavoratore: 37,84 EUR  | Datore: 111,76 EUR");
  EXPECT_EQ(c.TestoNetto, "Netto provvisorio: 614,09 EUR");
}

TEST(CalcoloCedolino, WithoutCUAFTheEmployerPaysTheOtherBand) {
  TDatiCedolino dati = GiugnoOrario();
  dati.Rapporto.CUAF = false;
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  TFigureCedolino attese = FigureOrario();
  attese.FContributiDatore = Euro(112.64);
  ExpectFigure(c.Figure, attese);
  EXPECT_EQ(c.Info, "INPS 2026: 88,00 ore contributive; contributo totale/orario 1,71 EUR.");
}

TEST(CalcoloCedolino, WithoutBandsNoContributionAndAWarning) {
  TDatiCedolino dati = GiugnoOrario();
  dati.Fasce.clear();
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  ASSERT_FALSE(c.Voci.empty());
  EXPECT_EQ(c.Voci.back().Codice, "TFR");
  TFigureCedolino attese = FigureOrario();
  attese.FContributi = attese.FContributiDatore = Currency{};
  attese.FNetto = Euro(651.93);
  ExpectFigure(c.Figure, attese);
  EXPECT_FALSE(c.FasciaTrovata);
  EXPECT_EQ(c.Info, kFasciaNonTrovata);
  EXPECT_EQ(c.TestoContributi, "INPS lavoratore: 0,00 EUR  | Datore: 0,00 EUR");
}

// Easter Monday (6 April) is a scheduled Monday not worked: paid plain at the hourly pay, and a
// contribution hour; 25 April falls on an unscheduled Saturday.
TEST(CalcoloCedolino, HourlyAprilHolidayNotWorkedIsPaidPlain) {
  TDatiCedolino dati = DatiCedolino(2026, 4, RapportoOrario(), kOrarioOrario);
  EXPECT_EQ(Giorno(dati.Presenze, 6).ORE_LAVORATE_FESTIVO, 8);
  EXPECT_EQ(Giorno(dati.Presenze, 25).CAUSALE, "FES");
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  ExpectVoci(c.Voci, {{"ORD", 80, 7.01, 0, 560.80, "COMP"},
                      {"FES", 8, 7.01, 0, 56.08, "COMP"},
                      {"FERMAT", 26.0 / 12, 0, 0, 0, "RATEO"},
                      {"PERMAT", 8.0 / 12, 0, 0, 0, "RATEO"},
                      {"13RATEO", 1, 51.4067, 0, 51.4067, "RATEO"},
                      {"TFR", 1, 49.5027, 0, 49.5027, "RATEO"},
                      {"INPS", 88, 0.43, 0, -37.84, "TRATT"}});
  EXPECT_EQ(c.Voci[1].Descrizione, "Festività non lavorata");
  TFigureCedolino attese = FigureOrario();
  attese.FOreOrd = 80;
  attese.FOre25 = 0;
  attese.FLordo = Euro(616.88);
  attese.FRateoTredicesima = Euro(51.4067);
  attese.FRateoTFR = Euro(49.5027);
  attese.FNetto = Euro(579.04);
  ExpectFigure(c.Figure, attese);
}

// ---- Scenario (b): live-in, level BS, monthly pay without an hourly pay, 54 hours ------------

TEST(CalcoloCedolino, MonthlyOvertimeAtTheMonthlyPaySpreadOverTheHours) {
  TRapportoCedolino r;
  r.TIPO_RETRIBUZIONE = "MENSILE";
  r.LIVELLO = "BS";
  r.CONVIVENTE = true;
  r.ORE_SETTIMANALI = 54;
  r.DATA_ASSUNZIONE = EncodeDate(2025, 9, 1);
  TDatiCedolino dati = DatiCedolino(2026, 6, r, {9, 9, 9, 9, 9, 9, 0});
  EXPECT_EQ(Giorno(dati.Presenze, 2).ORE_LAVORATE_FESTIVO, 9);
  Giorno(dati.Presenze, 13).ORE_STRAORD_25 = 4;
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  ExpectVoci(c.Voci, {{"BASE", 1, 1053.39, 0, 1053.39, "COMP"},
                      {"STR25", 4, 4.5017, 25, 22.5085, "COMP"},
                      {"FERMAT", 26.0 / 12, 0, 0, 0, "RATEO"},
                      {"PERMAT", 16.0 / 12, 0, 0, 0, "RATEO"},
                      {"13RATEO", 1, 89.6582, 0, 89.6582, "RATEO"},
                      {"TFR", 1, 86.3375, 0, 86.3375, "RATEO"},
                      {"INPS", 234, 0.31, 0, -72.54, "TRATT"}});
  TFigureCedolino f;
  f.FTipoRetribuzione = "MENSILE";
  f.FOreOrd = 225;
  f.FOre25 = 4;
  f.FPagaBase = Euro(1053.39);
  f.FLordo = Euro(1075.8985);
  f.FOreContributive = 234;
  f.FContributi = Euro(72.54);
  f.FContributiDatore = Euro(217.62);
  f.FFerieMaturate = 26.0 / 12;
  f.FPermessiMaturati = 16.0 / 12;
  f.FRateoTredicesima = Euro(89.6582);
  f.FRateoTFR = Euro(86.3375);
  f.FNetto = Euro(1003.3585);
  f.FMinimoCCNL = Euro(1053.39);
  f.FDecorrenzaCCNL = EncodeDate(2026, 1, 1);
  f.FTipoTabellaCCNL = "CONVIVENTE";
  ExpectFigure(c.Figure, f);
  EXPECT_EQ(c.PagaOraria, Euro(4.5017));
  EXPECT_EQ(c.TestoLordo, "Lordo: 1.075,90 EUR");
  EXPECT_EQ(c.TestoNetto, "Netto provvisorio: 1.003,36 EUR");
  const std::array<std::string, 7> testi = TestiVoce(c.Voci[1]);
  EXPECT_EQ(testi, (std::array<std::string, 7>{"STR25", "Straordinario", "4,00", "4,50",
                                               "25,00%", "22,51", "COMP"}));
  EXPECT_EQ(TestiVoce(c.Voci[0])[4], "");  // no rate shown when it is 0
}

// ---- Scenario (c): live-in carer, level DS, monthly, 54 hours (Mon-Sat 9), March 2026 --------

TRapportoCedolino RapportoBadante() {
  TRapportoCedolino r;
  r.TIPO_RETRIBUZIONE = "MENSILE";
  r.LIVELLO = "DS";
  r.CONVIVENTE = true;
  r.ORE_SETTIMANALI = 54;
  r.DATA_ASSUNZIONE = EncodeDate(2024, 1, 1);
  return r;
}
constexpr std::array<double, 7> kOrarioBadante = {9, 9, 9, 9, 9, 9, 0};

TFigureCedolino FigureBadante() {
  TFigureCedolino f;
  f.FTipoRetribuzione = "MENSILE";
  f.FOreOrd = 234;
  f.FPagaBase = Euro(1682.42);
  f.FLordo = Euro(1682.42);
  f.FOreContributive = 234;
  f.FContributi = Euro(72.54);
  f.FContributiDatore = Euro(217.62);
  f.FFerieMaturate = 26.0 / 12;
  f.FPermessiMaturati = 16.0 / 12;
  f.FRateoTredicesima = Euro(140.2017);
  f.FRateoTFR = Euro(135.0090);
  f.FNetto = Euro(1609.88);
  f.FMinimoCCNL = Euro(1474.73);
  f.FIndennitaCCNL = Euro(207.69);
  f.FDecorrenzaCCNL = EncodeDate(2026, 1, 1);
  f.FTipoTabellaCCNL = "CONVIVENTE";
  return f;
}

TEST(CalcoloCedolino, MonthlyWithTheCCNLIndemnity) {
  const TCedolinoCalcolato c =
      CalcolaCedolino(DatiCedolino(2026, 3, RapportoBadante(), kOrarioBadante));
  ExpectVoci(c.Voci, {{"BASE", 1, 1682.42, 0, 1682.42, "COMP"},
                      {"FERMAT", 26.0 / 12, 0, 0, 0, "RATEO"},
                      {"PERMAT", 16.0 / 12, 0, 0, 0, "RATEO"},
                      {"13RATEO", 1, 140.2017, 0, 140.2017, "RATEO"},
                      {"TFR", 1, 135.0090, 0, 135.0090, "RATEO"},
                      {"INPS", 234, 0.31, 0, -72.54, "TRATT"}});
  ExpectFigure(c.Figure, FigureBadante());
}

// Hired on the 10th and terminated on the 20th: 11 days of relationship, so the full monthly
// pay and no accruals.
TEST(CalcoloCedolino, HiredAndTerminatedInOneMonth) {
  TRapportoCedolino r = RapportoBadante();
  r.DATA_ASSUNZIONE = EncodeDate(2026, 3, 10);
  r.DATA_CESSAZIONE = EncodeDate(2026, 3, 20);
  TDatiCedolino dati = DatiCedolino(2026, 3, r, kOrarioBadante);
  dati.Presenze.erase(dati.Presenze.begin() + 20, dati.Presenze.end());
  dati.Presenze.erase(dati.Presenze.begin(), dati.Presenze.begin() + 9);
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  ExpectVoci(c.Voci, {{"BASE", 1, 1682.42, 0, 1682.42, "COMP"},
                      {"FERMAT", 0, 0, 0, 0, "RATEO"},
                      {"PERMAT", 0, 0, 0, 0, "RATEO"},
                      {"13RATEO", 1, 0, 0, 0, "RATEO"},
                      {"TFR", 1, 0, 0, 0, "RATEO"},
                      {"INPS", 90, 0.31, 0, -27.90, "TRATT"}});
  TFigureCedolino f = FigureBadante();
  f.FOreOrd = f.FOreContributive = 90;
  f.FContributi = Euro(27.90);
  f.FContributiDatore = Euro(83.70);
  f.FFerieMaturate = f.FPermessiMaturati = 0;
  f.FRateoTredicesima = f.FRateoTFR = Currency{};
  f.FNetto = Euro(1654.52);
  ExpectFigure(c.Figure, f);
}

// A day with hours of two kinds of absence is one day of deduction.
TEST(CalcoloCedolino, LeaveAndUnpaidAbsenceOnOneDay) {
  TDatiCedolino dati = DatiCedolino(2026, 3, RapportoBadante(), kOrarioBadante);
  TPresenza& giorno = Giorno(dati.Presenze, 11);
  giorno.CAUSALE = "CNG";
  giorno.ORE_ORDINARIE = 0;
  giorno.ORE_CONGEDO = 4;
  giorno.ORE_ASSENZA_NR = 4;
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  ExpectVoci(c.Voci, {{"BASE", 1, 1682.42, 0, 1682.42, "COMP"},
                      {"ASSDED", 1, 56.0807, 0, -56.0807, "TRATT"},
                      {"CNG", 4, 0, 0, 0, "INFO"},
                      {"ANR", 1, 56.0807, 0, 0, "INFO"},
                      {"FERMAT", 26.0 / 12, 0, 0, 0, "RATEO"},
                      {"PERMAT", 16.0 / 12, 0, 0, 0, "RATEO"},
                      {"13RATEO", 1, 135.5283, 0, 135.5283, "RATEO"},
                      {"TFR", 1, 130.5087, 0, 130.5087, "RATEO"},
                      {"INPS", 225, 0.31, 0, -69.75, "TRATT"}});
  TFigureCedolino f = FigureBadante();
  f.FOreOrd = f.FOreContributive = 225;
  f.FLordo = Euro(1626.3393);
  f.FOreCng = 4;
  f.FOreANR = 4;
  f.FContributi = Euro(69.75);
  f.FContributiDatore = Euro(209.25);
  f.FRateoTredicesima = Euro(135.5283);
  f.FRateoTFR = Euro(130.5087);
  f.FNetto = Euro(1556.5893);
  ExpectFigure(c.Figure, f);
}

// ---- Months the relationship does not reach ---------------------------------------------------

TEST(CalcoloCedolino, RefusesMonthsOutsideTheRelationship) {
  TRapportoCedolino r = RapportoBadante();
  r.DATA_ASSUNZIONE = EncodeDate(2026, 3, 31);
  r.DATA_CESSAZIONE = EncodeDate(2026, 5, 1);
  const struct {
    int mese;
    const char* rifiuto;  // nullptr: calculated
  } casi[] = {{2, kMesePrimaAssunzione}, {3, nullptr}, {5, nullptr}, {6, kMeseDopoCessazione}};
  for (const auto& caso : casi) {
    const TDatiCedolino dati = DatiCedolino(2026, caso.mese, r, kOrarioBadante);
    if (!caso.rifiuto) {
      EXPECT_NO_THROW(CalcolaCedolino(dati)) << caso.mese;
      continue;
    }
    try {
      CalcolaCedolino(dati);
      ADD_FAILURE() << "month " << caso.mese << " was calculated";
    } catch (const ECedolinoRifiutato& e) {
      EXPECT_EQ(e.Message, caso.rifiuto);
    }
  }
}

}  // namespace
}  // namespace orv
