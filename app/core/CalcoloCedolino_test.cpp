#include "app/core/CalcoloCedolino.h"

#include <gtest/gtest.h>

#include "platform/os/FormatFloat.h"
#include "testing/CedolinoFixture.h"

namespace orv {
namespace {

using testing::DatiCedolino;
using testing::Euro;
using testing::ExpectVoci;
using testing::Giorno;
using testing::Voce;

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

// ---- Scenario (a): hourly, level B (7.01), 20 hours (Mon 8, Wed 8, Fri 4), hired 1 April 2026 --
// Every holiday of the month is paid a sixth of the weekly hours, 20 / 6 = 3.3333 hours, at the
// hourly pay, whatever its weekday; those hours bear contributions (0.43 the worker's of the band
// F1's 1.70).

TRapportoCedolino RapportoOrario() {
  TRapportoCedolino r;
  r.TIPO_RETRIBUZIONE = "ORARIA";
  r.LIVELLO = "B";
  r.ORE_SETTIMANALI = 20;
  r.DATA_ASSUNZIONE = EncodeDate(2026, 4, 1);
  return r;
}
constexpr std::array<double, 7> kOrarioOrario = {8, 0, 8, 0, 4, 0, 0};

// Case (B): June 2026 with Monday 15 June worked 12 hours, 4 of them overtime at 25 %.
TDatiCedolino GiugnoOrario() {
  TDatiCedolino dati = DatiCedolino(2026, 6, RapportoOrario(), kOrarioOrario);
  Giorno(dati.Presenze, 15).ORE_STRAORD_25 = 4;
  return dati;
}

// 2 June, a Tuesday off the schedule, is a holiday. Every amount is taken to the cent. Ordinary
// 88 h (five Mondays, four Wednesdays, four Fridays): 88 x 7.01 = 616.88. Holiday 20 / 6 h x 7.01
// = 23.3667, 23.37. Overtime 4 x 7.01 x 1.25 = 35.05. Gross 616.88 + 23.37 + 35.05 = 675.30.
// Contribution hours 88 + 3.3333 = 91.3333 (overtime never bears them): worker 0.43 x 91.3333 =
// 39.2733, 39.27; employer 1.27 x 91.3333 = 115.9933, 115.99. Net 675.30 - 39.27 = 636.03. 13th
// 675.30 / 12 = 56.275, 56.28; TFR (675.30 + 56.28) / 13.5 = 54.1911, 54.19.
TFigureCedolino FigureOrario() {
  TFigureCedolino f;
  f.FTipoRetribuzione = "ORARIA";
  f.FOreOrd = 88;
  f.FOre25 = 4;
  f.FPagaBase = Euro(7.01);
  f.FLordo = Euro(675.30);
  f.FOreContributive = 88 + 20.0 / 6;
  f.FContributi = Euro(39.27);
  f.FContributiDatore = Euro(115.99);
  f.FFerieMaturate = 26.0 / 12;
  f.FPermessiMaturati = 8.0 / 12;
  f.FRateoTredicesima = Euro(56.28);
  f.FRateoTFR = Euro(54.19);
  f.FNetto = Euro(636.03);
  f.FMinimoCCNL = Euro(7.01);
  f.FDecorrenzaCCNL = EncodeDate(2026, 1, 1);
  f.FTipoTabellaCCNL = "NON_CONVIVENTE";
  return f;
}

TEST(CalcoloCedolino, HourlyJuneWithOvertimeAndAHolidayOffTheSchedule) {
  TDatiCedolino dati = GiugnoOrario();
  ASSERT_EQ(Giorno(dati.Presenze, 2).CAUSALE, "FES");
  EXPECT_EQ(Giorno(dati.Presenze, 2).ORE_LAVORATE_FESTIVO, 3.33);  // as generated
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  ExpectVoci(c.Voci, {{"ORD", 88, 7.01, 0, 616.88, "COMP"},
                      {"STR25", 4, 7.01, 25, 35.05, "COMP"},
                      {"FES", 20.0 / 6, 7.01, 0, 23.37, "COMP"},
                      {"FERMAT", 26.0 / 12, 0, 0, 0, "RATEO"},
                      {"PERMAT", 8.0 / 12, 0, 0, 0, "RATEO"},
                      {"13RATEO", 1, 56.28, 0, 56.28, "RATEO"},
                      {"TFR", 1, 54.19, 0, 54.19, "RATEO"},
                      {"INPS", 88 + 20.0 / 6, 0.43, 0, -39.27, "TRATT"}});
  EXPECT_EQ(c.Voci[2].Descrizione, "Festivita non lavorata");
  ExpectFigure(c.Figure, FigureOrario());
  EXPECT_TRUE(c.FasciaTrovata);
  EXPECT_EQ(c.PagaOraria, Euro(7.01));
  EXPECT_EQ(c.Info, "INPS 2026: 91,33 ore contributive; contributo totale/orario 1,70 EUR.");
  EXPECT_EQ(c.AvvisoFestivita, "");
  EXPECT_EQ(c.TestoLordo, "Lordo: 675,30 EUR");
  EXPECT_EQ(c.TestoContributi, "INPS lavoratore: 39,27 EUR  | Datore: 115,99 EUR");
  EXPECT_EQ(c.TestoNetto, "Netto provvisorio: 636,03 EUR");
}

// Without CUAF the band is 1.71: employer 1.28 x 91.3333 = 116.9067, 116.91.
TEST(CalcoloCedolino, WithoutCUAFTheEmployerPaysTheOtherBand) {
  TDatiCedolino dati = GiugnoOrario();
  dati.Rapporto.CUAF = false;
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  TFigureCedolino attese = FigureOrario();
  attese.FContributiDatore = Euro(116.91);
  ExpectFigure(c.Figure, attese);
  EXPECT_EQ(c.Info, "INPS 2026: 91,33 ore contributive; contributo totale/orario 1,71 EUR.");
}

TEST(CalcoloCedolino, WithoutBandsNoContributionAndAWarning) {
  TDatiCedolino dati = GiugnoOrario();
  dati.Fasce.clear();
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  ASSERT_FALSE(c.Voci.empty());
  EXPECT_EQ(c.Voci.back().Codice, "TFR");
  TFigureCedolino attese = FigureOrario();
  attese.FContributi = attese.FContributiDatore = Currency{};
  attese.FNetto = Euro(675.30);
  ExpectFigure(c.Figure, attese);
  EXPECT_FALSE(c.FasciaTrovata);
  EXPECT_EQ(c.Info, kFasciaNonTrovata);
  EXPECT_EQ(c.TestoContributi, "INPS lavoratore: 0,00 EUR  | Datore: 0,00 EUR");
}

// Case (A): Easter Monday (6 April, a scheduled Monday) and 25 April (a Saturday off the
// schedule) are each paid 20 / 6 hours. Ordinary 80 h (Mondays 13, 20, 27; five Wednesdays; four
// Fridays): 560.80. Holidays 6.6667 h x 7.01 = 46.7333, 46.73. Gross 607.53. Contribution hours
// 86.6667: worker 0.43 x 86.6667 = 37.2667, 37.27; employer 1.27 x 86.6667 = 110.0667, 110.07.
// Net 607.53 - 37.27 = 570.26. 13th 607.53 / 12 = 50.6275, 50.63; TFR (607.53 + 50.63) / 13.5 =
// 48.7526, 48.75.
TEST(CalcoloCedolino, HourlyAprilHolidaysPaidASixthOfTheWeekWhateverTheDay) {
  TDatiCedolino dati = DatiCedolino(2026, 4, RapportoOrario(), kOrarioOrario);
  EXPECT_EQ(Giorno(dati.Presenze, 6).CAUSALE, "FES");
  EXPECT_EQ(Giorno(dati.Presenze, 25).CAUSALE, "FES");
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  ExpectVoci(c.Voci, {{"ORD", 80, 7.01, 0, 560.80, "COMP"},
                      {"FES", 2 * 20.0 / 6, 7.01, 0, 46.73, "COMP"},
                      {"FERMAT", 26.0 / 12, 0, 0, 0, "RATEO"},
                      {"PERMAT", 8.0 / 12, 0, 0, 0, "RATEO"},
                      {"13RATEO", 1, 50.63, 0, 50.63, "RATEO"},
                      {"TFR", 1, 48.75, 0, 48.75, "RATEO"},
                      {"INPS", 80 + 2 * 20.0 / 6, 0.43, 0, -37.27, "TRATT"}});
  EXPECT_EQ(c.Voci[1].Descrizione, "Festivita non lavorata");
  TFigureCedolino attese = FigureOrario();
  attese.FOreOrd = 80;
  attese.FOre25 = 0;
  attese.FLordo = Euro(607.53);
  attese.FOreContributive = 80 + 2 * 20.0 / 6;
  attese.FContributi = Euro(37.27);
  attese.FContributiDatore = Euro(110.07);
  attese.FRateoTredicesima = Euro(50.63);
  attese.FRateoTFR = Euro(48.75);
  attese.FNetto = Euro(570.26);
  ExpectFigure(c.Figure, attese);
}

// ---- Every amount to the cent: what the payslip prints adds up --------------------------------
// (a)'s relationship hired on 1 January 2026. January: ordinary 84 h (four Mondays, four
// Wednesdays, five Fridays) x 7.01 = 588.84; 1 and 6 January 2 x 20 / 6 h x 7.01 = 46.7333, 46.73;
// gross 635.57. Contribution hours 90.6667: worker 0.43 x 90.6667 = 38.9867, 38.99, employer 1.27 x
// 90.6667 = 115.1467, 115.15; net 635.57 - 38.99 = 596.58 (kept with four decimals, 596.5866 and a
// printed 596,59). 13th 635.57 / 12 = 52.9642, 52.96; TFR (635.57 + 52.96) / 13.5 = 51.0022,
// 51.00. February: 80 h, 560.80; worker 80 x 0.43 = 34.40; net 526.40; 13th 46.7333, 46.73; TFR
// (560.80 + 46.73) / 13.5 = 45.0022, 45.00. The progressives are 52.96 + 46.73 = 99.69 and 51.00 +
// 45.00 = 96.00 (with four decimals the 13th's read 99,70).
TEST(CalcoloCedolino, PrintedLinesAddUpToThePrintedTotalsAndProgressives) {
  TRapportoCedolino r = RapportoOrario();
  r.DATA_ASSUNZIONE = EncodeDate(2026, 1, 1);
  const TCedolinoCalcolato gennaio = CalcolaCedolino(DatiCedolino(2026, 1, r, kOrarioOrario));
  const TCedolinoCalcolato febbraio = CalcolaCedolino(DatiCedolino(2026, 2, r, kOrarioOrario));

  ExpectVoci(gennaio.Voci, {{"ORD", 84, 7.01, 0, 588.84, "COMP"},
                            {"FES", 2 * 20.0 / 6, 7.01, 0, 46.73, "COMP"},
                            {"FERMAT", 26.0 / 12, 0, 0, 0, "RATEO"},
                            {"PERMAT", 8.0 / 12, 0, 0, 0, "RATEO"},
                            {"13RATEO", 1, 52.96, 0, 52.96, "RATEO"},
                            {"TFR", 1, 51.00, 0, 51.00, "RATEO"},
                            {"INPS", 84 + 2 * 20.0 / 6, 0.43, 0, -38.99, "TRATT"}});
  const TFigureCedolino& g = gennaio.Figure;
  EXPECT_EQ(g.FLordo, Euro(635.57));
  EXPECT_EQ(g.FContributi, Euro(38.99));
  EXPECT_EQ(g.FContributiDatore, Euro(115.15));
  EXPECT_EQ(g.FNetto, Euro(596.58));
  EXPECT_EQ(gennaio.TestoLordo, "Lordo: 635,57 EUR");
  EXPECT_EQ(gennaio.TestoContributi, "INPS lavoratore: 38,99 EUR  | Datore: 115,15 EUR");
  EXPECT_EQ(gennaio.TestoNetto, "Netto provvisorio: 596,58 EUR");

  const TFigureCedolino& f = febbraio.Figure;
  EXPECT_EQ(f.FLordo, Euro(560.80));
  EXPECT_EQ(f.FContributi, Euro(34.40));
  EXPECT_EQ(f.FNetto, Euro(526.40));
  EXPECT_EQ(f.FRateoTredicesima, Euro(46.73));
  EXPECT_EQ(f.FRateoTFR, Euro(45.00));
  EXPECT_EQ(FormatFloat("#,##0.00", g.FRateoTredicesima + f.FRateoTredicesima), "99,69");
  EXPECT_EQ(FormatFloat("#,##0.00", g.FRateoTFR + f.FRateoTFR), "96,00");
}

// ---- Scenario (b): live-in, level BS, monthly pay without an hourly pay, 54 hours ------------

TRapportoCedolino RapportoConvivente() {
  TRapportoCedolino r;
  r.TIPO_RETRIBUZIONE = "MENSILE";
  r.LIVELLO = "BS";
  r.CONVIVENTE = true;
  r.ORE_SETTIMANALI = 54;
  r.DATA_ASSUNZIONE = EncodeDate(2025, 9, 1);
  return r;
}
constexpr std::array<double, 7> kOrarioConvivente = {9, 9, 9, 9, 9, 9, 0};

// The figures of its month of 225 ordinary hours and 234 contribution hours (worker 0.31 and
// employer 0.93 of the band above 24 hours), without the amounts that depend on the month.
TFigureCedolino FigureConvivente() {
  TFigureCedolino f;
  f.FTipoRetribuzione = "MENSILE";
  f.FOreOrd = 225;
  f.FPagaBase = Euro(1053.39);
  f.FOreContributive = 234;
  f.FContributi = Euro(72.54);
  f.FContributiDatore = Euro(217.62);
  f.FFerieMaturate = 26.0 / 12;
  f.FPermessiMaturati = 16.0 / 12;
  f.FMinimoCCNL = Euro(1053.39);
  f.FDecorrenzaCCNL = EncodeDate(2026, 1, 1);
  f.FTipoTabellaCCNL = "CONVIVENTE";
  return f;
}

// 2 June is a Tuesday: the holiday is inside the monthly pay, its 9 scheduled hours bear
// contributions, and nothing is added (no Sunday holiday). The hourly pay is 1053.39 / 234 =
// 4.5017; overtime 4 x 1.25 x 4.5017 = 22.5085, 22.51. Gross 1053.39 + 22.51 = 1075.90; net
// 1075.90 - 72.54 = 1003.36. 13th 1075.90 / 12 = 89.6583, 89.66; TFR (1075.90 + 89.66) / 13.5 =
// 86.3378, 86.34.
TEST(CalcoloCedolino, MonthlyOvertimeAtTheMonthlyPaySpreadOverTheHours) {
  TDatiCedolino dati = DatiCedolino(2026, 6, RapportoConvivente(), kOrarioConvivente);
  EXPECT_EQ(Giorno(dati.Presenze, 2).ORE_LAVORATE_FESTIVO, 9);
  Giorno(dati.Presenze, 13).ORE_STRAORD_25 = 4;
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  ExpectVoci(c.Voci, {{"BASE", 1, 1053.39, 0, 1053.39, "COMP"},
                      {"STR25", 4, 4.5017, 25, 22.51, "COMP"},
                      {"FERMAT", 26.0 / 12, 0, 0, 0, "RATEO"},
                      {"PERMAT", 16.0 / 12, 0, 0, 0, "RATEO"},
                      {"13RATEO", 1, 89.66, 0, 89.66, "RATEO"},
                      {"TFR", 1, 86.34, 0, 86.34, "RATEO"},
                      {"INPS", 234, 0.31, 0, -72.54, "TRATT"}});
  TFigureCedolino f = FigureConvivente();
  f.FOre25 = 4;
  f.FLordo = Euro(1075.90);
  f.FRateoTredicesima = Euro(89.66);
  f.FRateoTFR = Euro(86.34);
  f.FNetto = Euro(1003.36);
  ExpectFigure(c.Figure, f);
  EXPECT_EQ(c.PagaOraria, Euro(4.5017));
  EXPECT_EQ(c.TestoLordo, "Lordo: 1.075,90 EUR");
  EXPECT_EQ(c.TestoNetto, "Netto provvisorio: 1.003,36 EUR");
  const std::array<std::string, 7> testi = TestiVoce(c.Voci[1]);
  EXPECT_EQ(testi, (std::array<std::string, 7>{"STR25", "Straordinario", "4,00", "4,5017",
                                               "25,00%", "22,51", "COMP"}));
  EXPECT_EQ(TestiVoce(c.Voci[0])[4], "");  // no rate shown when it is 0
}

// Case (C): November 2026, the same live-in BS relationship; 1 November is a Sunday. Monthly pay
// 1053.39; "Festivita coincidente con domenica" 1053.39 / 26 = 40.5150 (its base), 40.52. Gross
// 1093.91. Contribution hours 25 working days x 9 = 225, plus the Sunday holiday's 54 / 6 = 9:
// 234 in the band above 24 hours, worker 234 x 0.31 = 72.54, employer 234 x 0.93 = 217.62. Net
// 1021.37. 13th 1093.91 / 12 = 91.1592, 91.16; TFR (1093.91 + 91.16) / 13.5 = 87.7830, 87.78.
TEST(CalcoloCedolino, MonthlySundayHolidayAddsATwentySixth) {
  TDatiCedolino dati = DatiCedolino(2026, 11, RapportoConvivente(), kOrarioConvivente);
  ASSERT_EQ(Giorno(dati.Presenze, 1).CAUSALE, "FES");
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  ExpectVoci(c.Voci, {{"BASE", 1, 1053.39, 0, 1053.39, "COMP"},
                      {"FESDOM", 1, 40.515, 0, 40.52, "COMP"},
                      {"FERMAT", 26.0 / 12, 0, 0, 0, "RATEO"},
                      {"PERMAT", 16.0 / 12, 0, 0, 0, "RATEO"},
                      {"13RATEO", 1, 91.16, 0, 91.16, "RATEO"},
                      {"TFR", 1, 87.78, 0, 87.78, "RATEO"},
                      {"INPS", 234, 0.31, 0, -72.54, "TRATT"}});
  EXPECT_EQ(c.Voci[1].Descrizione, "Festivita coincidente con domenica");
  TFigureCedolino f = FigureConvivente();
  f.FLordo = Euro(1093.91);
  f.FRateoTredicesima = Euro(91.16);
  f.FRateoTFR = Euro(87.78);
  f.FNetto = Euro(1021.37);
  ExpectFigure(c.Figure, f);
  EXPECT_EQ(c.TestoLordo, "Lordo: 1.093,91 EUR");
}

// ---- Holidays by weekday, pay type and work -----------------------------------------------
// March 2026 has no holiday of its own; one day of its first week (Monday 2 .. Sunday 8) is made a
// holiday, generated as "FES" or worked as "LFES" for 5 hours (at 160 %).
//  - hourly (A's relationship, 88 ordinary hours in March): the holiday's scheduled hours leave the
//    ordinary ones (Mon and Wed 8, Fri 4, else 0); 20 / 6 h x 7.01 = 23.3667, 23.37, is paid
//    whatever the day; worked, 5 x 7.01 x 1.6 = 56.08 more. Contribution hours: ordinary + 3.3333
//    (+ 5). Gross: 80 h 560.80 + 23.37 = 584.17, 88 h 640.25, 84 h 612.21; worked, 56.08 more.
//  - monthly (C's relationship, 1053.39, hourly pay 1053.39 / 234 = 4.5017): on Monday to Saturday
//    the holiday is inside the pay and its 9 scheduled hours bear contributions when not worked
//    (worked: its 5 hours instead, 5 x 4.5017 x 1.6 = 36.0136, 36.01 more); on Sunday it adds
//    1053.39 / 26 = 40.515, 40.52, and its 54 / 6 = 9 hours, worked or not.
TEST(CalcoloCedolino, HolidaysByWeekdayPayTypeAndWork) {
  const struct {
    int giorno;  // 2 Monday .. 8 Sunday
    bool mensile, lavorata;
    double oreOrd, lordo, oreContributive;
    const char* voce;  // the holiday's own line, "" when none
  } casi[] = {
      {2, false, false, 80, 584.17, 80 + 20.0 / 6, "FES"},
      {3, false, false, 88, 640.25, 88 + 20.0 / 6, "FES"},
      {4, false, false, 80, 584.17, 80 + 20.0 / 6, "FES"},
      {5, false, false, 88, 640.25, 88 + 20.0 / 6, "FES"},
      {6, false, false, 84, 612.21, 84 + 20.0 / 6, "FES"},
      {7, false, false, 88, 640.25, 88 + 20.0 / 6, "FES"},
      {8, false, false, 88, 640.25, 88 + 20.0 / 6, "FES"},
      {2, false, true, 80, 640.25, 85 + 20.0 / 6, "FES"},
      {3, false, true, 88, 696.33, 93 + 20.0 / 6, "FES"},
      {4, false, true, 80, 640.25, 85 + 20.0 / 6, "FES"},
      {5, false, true, 88, 696.33, 93 + 20.0 / 6, "FES"},
      {6, false, true, 84, 668.29, 89 + 20.0 / 6, "FES"},
      {7, false, true, 88, 696.33, 93 + 20.0 / 6, "FES"},
      {8, false, true, 88, 696.33, 93 + 20.0 / 6, "FES"},
      {2, true, false, 225, 1053.39, 234, ""},
      {3, true, false, 225, 1053.39, 234, ""},
      {4, true, false, 225, 1053.39, 234, ""},
      {5, true, false, 225, 1053.39, 234, ""},
      {6, true, false, 225, 1053.39, 234, ""},
      {7, true, false, 225, 1053.39, 234, ""},
      {8, true, false, 234, 1093.91, 243, "FESDOM"},
      {2, true, true, 225, 1089.40, 230, ""},
      {3, true, true, 225, 1089.40, 230, ""},
      {4, true, true, 225, 1089.40, 230, ""},
      {5, true, true, 225, 1089.40, 230, ""},
      {6, true, true, 225, 1089.40, 230, ""},
      {7, true, true, 225, 1089.40, 230, ""},
      {8, true, true, 234, 1129.92, 248, "FESDOM"},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(::testing::Message() << "day " << caso.giorno
                                      << (caso.mensile ? " monthly" : " hourly")
                                      << (caso.lavorata ? " worked" : " not worked"));
    TDatiCedolino dati =
        caso.mensile ? DatiCedolino(2026, 3, RapportoConvivente(), kOrarioConvivente)
                     : DatiCedolino(2026, 3, RapportoOrario(), kOrarioOrario);
    if (!caso.mensile) dati.Rapporto.DATA_ASSUNZIONE = EncodeDate(2026, 3, 1);
    TPresenza& festa = Giorno(dati.Presenze, caso.giorno);
    const double previste = festa.ORE_ORDINARIE;
    festa.FESTIVO = true;
    festa.ORE_ORDINARIE = 0;
    festa.CAUSALE = caso.lavorata ? "LFES" : "FES";
    festa.ORE_LAVORATE_FESTIVO = caso.lavorata ? 5 : caso.mensile ? previste : 3.33;
    const TCedolinoCalcolato c = CalcolaCedolino(dati);
    EXPECT_EQ(c.Figure.FOreOrd, caso.oreOrd);
    EXPECT_EQ(c.Figure.FOreFest, caso.lavorata ? 5 : 0);
    EXPECT_EQ(c.Figure.FLordo, Euro(caso.lordo));
    EXPECT_NEAR(c.Figure.FOreContributive, caso.oreContributive, 1e-9);
    EXPECT_EQ(Voce(c, "LFES") != nullptr, caso.lavorata);
    EXPECT_EQ(Voce(c, "FES") != nullptr, std::string(caso.voce) == "FES");
    EXPECT_EQ(Voce(c, "FESDOM") != nullptr, std::string(caso.voce) == "FESDOM");
    if (const TVoceCedolino* fes = Voce(c, "FES")) {
      EXPECT_NEAR(fes->Quantita, 20.0 / 6, 1e-9);
      EXPECT_EQ(fes->Importo, Euro(23.37));
    }
    if (const TVoceCedolino* fesdom = Voce(c, "FESDOM")) {
      EXPECT_EQ(fesdom->Quantita, 1);
      EXPECT_EQ(fesdom->Importo, Euro(40.52));
    }
  }
}

// Only the holidays inside the relationship are paid, and only with weekly hours: a relationship
// without them takes its weekly schedule's total; with neither, no holiday is paid and the payslip
// warns. The month is generated whole: the ordinary hours outside the relationship are left out
// too (April's 80 are Wednesday 1 and Friday 3, 12, then 16 a week, and Monday 27 and Wednesday
// 29, 16).
TEST(CalcoloCedolino, HolidaysInsideTheRelationshipAndTheirHours) {
  const struct {
    const char* caso;
    TDateTime assunzione;
    std::optional<TDateTime> cessazione;
    double oreSettimanali, oreOrario;
    double oreOrd;
    double oreFes, importoFes;  // the "FES" line, 0 when there is none (x 7.01, to the cent)
    bool avviso;
  } casi[] = {
      {"both April holidays", EncodeDate(2026, 4, 1), std::nullopt, 20, 20, 80, 2 * 20.0 / 6,
       46.73, false},
      {"hired after Easter Monday", EncodeDate(2026, 4, 7), std::nullopt, 20, 20, 80 - 12,
       20.0 / 6, 23.37, false},
      {"hired on 25 April", EncodeDate(2026, 4, 25), std::nullopt, 20, 20, 16, 20.0 / 6, 23.37,
       false},
      {"terminated on 24 April", EncodeDate(2026, 4, 1), EncodeDate(2026, 4, 24), 20, 20,
       80 - 16, 20.0 / 6, 23.37, false},
      {"no weekly hours: the schedule's 18", EncodeDate(2026, 4, 1), std::nullopt, 0, 18, 80, 6,
       42.06, false},
      {"neither", EncodeDate(2026, 4, 1), std::nullopt, 0, 0, 80, 0, 0, true},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.caso);
    TDatiCedolino dati = DatiCedolino(2026, 4, RapportoOrario(), kOrarioOrario);
    dati.Rapporto.DATA_ASSUNZIONE = caso.assunzione;
    dati.Rapporto.DATA_CESSAZIONE = caso.cessazione;
    dati.Rapporto.ORE_SETTIMANALI = caso.oreSettimanali;
    dati.OreOrario = caso.oreOrario;
    const TCedolinoCalcolato c = CalcolaCedolino(dati);
    const TVoceCedolino* fes = Voce(c, "FES");
    ASSERT_EQ(fes != nullptr, caso.oreFes > 0);
    if (fes) {
      EXPECT_NEAR(fes->Quantita, caso.oreFes, 1e-9);
      EXPECT_EQ(fes->Importo, Euro(caso.importoFes));
    }
    EXPECT_EQ(c.Figure.FOreOrd, caso.oreOrd);
    EXPECT_NEAR(c.Figure.FOreContributive, caso.oreOrd + caso.oreFes, 1e-9);
    EXPECT_EQ(c.AvvisoFestivita, caso.avviso ? kFestivitaSenzaOre : "");
  }
}

// Hired 01/01/2026, terminated 20/01/2026, with a file holding hours after the 20th (generated
// before the termination, and Tuesday 27th typed): those rows are left out and named. Kept: the
// Mondays 5, 12, 19 (3 x 8), the Wednesdays 7, 14 (2 x 8), the Fridays 2, 9, 16 (3 x 4), 52 hours,
// 52 x 7.01 = 364.52; the holidays 1 and 6 January, 2 x 20 / 6 h x 7.01 = 46.7333, 46.73. Gross
// 411.25 (with the rows after the 20th it would pay 92 hours).
TEST(CalcoloCedolino, AttendanceAfterTheTerminationIsLeftOutAndNamed) {
  TRapportoCedolino r = RapportoOrario();
  r.DATA_ASSUNZIONE = EncodeDate(2026, 1, 1);
  r.DATA_CESSAZIONE = EncodeDate(2026, 1, 20);
  TDatiCedolino dati = DatiCedolino(2026, 1, r, kOrarioOrario);
  Giorno(dati.Presenze, 27).CAUSALE = "LAV";
  Giorno(dati.Presenze, 27).ORE_ORDINARIE = 8;
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  EXPECT_EQ(c.Figure.FOreOrd, 52);
  EXPECT_EQ(Voce(c, "ORD")->Importo, Euro(364.52));
  EXPECT_EQ(Voce(c, "FES")->Importo, Euro(46.73));
  EXPECT_EQ(c.Figure.FLordo, Euro(411.25));
  EXPECT_EQ(c.AvvisoPresenze, std::string(kPresenzeFuoriRapporto) +
                                  "21/01/2026, 23/01/2026, 26/01/2026, 27/01/2026, 28/01/2026, "
                                  "30/01/2026.");

  // Inside the relationship nothing is said; a rest day outside it has no hours to name.
  r.DATA_CESSAZIONE = std::nullopt;
  EXPECT_EQ(CalcolaCedolino(DatiCedolino(2026, 1, r, kOrarioOrario)).AvvisoPresenze, "");
}

// A monthly worker's Sunday holiday is paid its 26th without weekly hours or a schedule: only
// its hours, the contribution hours, need them. November 2026 as case (C): 1053.39 + 40.52 =
// 1093.91; contribution hours only the 225 worked (the holiday's 9 are missing), and the payslip
// says so.
TEST(CalcoloCedolino, AMonthlySundayHolidayIsPaidWithoutWeeklyHours) {
  TDatiCedolino dati = DatiCedolino(2026, 11, RapportoConvivente(), kOrarioConvivente);
  dati.Rapporto.ORE_SETTIMANALI = 0;
  dati.OreOrario = 0;
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  ASSERT_NE(Voce(c, "FESDOM"), nullptr);
  EXPECT_EQ(Voce(c, "FESDOM")->Importo, Euro(40.52));
  EXPECT_EQ(c.Figure.FLordo, Euro(1093.91));
  EXPECT_NEAR(c.Figure.FOreContributive, 225, 1e-9);
  EXPECT_EQ(c.AvvisoFestivita, kFestivitaSenzaOreContributive);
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
  f.FRateoTredicesima = Euro(140.20);  // 1682.42 / 12 = 140.2017
  f.FRateoTFR = Euro(135.01);          // (1682.42 + 140.20) / 13.5 = 135.0089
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
                      {"13RATEO", 1, 140.20, 0, 140.20, "RATEO"},
                      {"TFR", 1, 135.01, 0, 135.01, "RATEO"},
                      {"INPS", 234, 0.31, 0, -72.54, "TRATT"}});
  ExpectFigure(c.Figure, FigureBadante());
}

// A monthly pay kept with four decimals, 1250.5075: its line shows it as the base and pays it to
// the cent, 1250.51, so the gross and the net are cent amounts the lines add up to. June 2026, 234
// contribution hours: worker 72.54; net 1250.51 - 72.54 = 1177.97. 13th 1250.51 / 12 = 104.2092,
// 104.21; TFR (1250.51 + 104.21) / 13.5 = 100.3496, 100.35.
TEST(CalcoloCedolino, AMonthlyPayWithFourDecimalsIsPaidToTheCent) {
  TRapportoCedolino r = RapportoConvivente();
  r.PAGA_MENSILE = Euro(1250.5075);
  TDatiCedolino dati = DatiCedolino(2026, 6, r, kOrarioConvivente);
  dati.Rapporto.USA_TABELLA_CCNL = false;  // the relationship's own pay
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  ExpectVoci(c.Voci, {{"BASE", 1, 1250.5075, 0, 1250.51, "COMP"},
                      {"FERMAT", 26.0 / 12, 0, 0, 0, "RATEO"},
                      {"PERMAT", 16.0 / 12, 0, 0, 0, "RATEO"},
                      {"13RATEO", 1, 104.21, 0, 104.21, "RATEO"},
                      {"TFR", 1, 100.35, 0, 100.35, "RATEO"},
                      {"INPS", 234, 0.31, 0, -72.54, "TRATT"}});
  EXPECT_EQ(c.Figure.FPagaBase, Euro(1250.5075));
  EXPECT_EQ(c.Figure.FLordo, Euro(1250.51));
  EXPECT_EQ(c.Figure.FNetto, Euro(1177.97));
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

// A day with hours of two kinds of absence is one day of deduction: the daily value 1682.42 / 30
// = 56.0807 (its base), 56.08. Gross 1682.42 - 56.08 = 1626.34; net 1626.34 - 69.75 = 1556.59.
// 13th 1626.34 / 12 = 135.5283, 135.53; TFR (1626.34 + 135.53) / 13.5 = 130.5089, 130.51.
TEST(CalcoloCedolino, LeaveAndUnpaidAbsenceOnOneDay) {
  TDatiCedolino dati = DatiCedolino(2026, 3, RapportoBadante(), kOrarioBadante);
  TPresenza& giorno = Giorno(dati.Presenze, 11);
  giorno.CAUSALE = "CNG";
  giorno.ORE_ORDINARIE = 0;
  giorno.ORE_CONGEDO = 4;
  giorno.ORE_ASSENZA_NR = 4;
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  ExpectVoci(c.Voci, {{"BASE", 1, 1682.42, 0, 1682.42, "COMP"},
                      {"ASSDED", 1, 56.0807, 0, -56.08, "TRATT"},
                      {"CNG", 4, 0, 0, 0, "INFO"},
                      {"ANR", 1, 56.0807, 0, 0, "INFO"},
                      {"FERMAT", 26.0 / 12, 0, 0, 0, "RATEO"},
                      {"PERMAT", 16.0 / 12, 0, 0, 0, "RATEO"},
                      {"13RATEO", 1, 135.53, 0, 135.53, "RATEO"},
                      {"TFR", 1, 130.51, 0, 130.51, "RATEO"},
                      {"INPS", 225, 0.31, 0, -69.75, "TRATT"}});
  TFigureCedolino f = FigureBadante();
  f.FOreOrd = f.FOreContributive = 225;
  f.FLordo = Euro(1626.34);
  f.FOreCng = 4;
  f.FOreANR = 4;
  f.FContributi = Euro(69.75);
  f.FContributiDatore = Euro(209.25);
  f.FRateoTredicesima = Euro(135.53);
  f.FRateoTFR = Euro(130.51);
  f.FNetto = Euro(1556.59);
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
