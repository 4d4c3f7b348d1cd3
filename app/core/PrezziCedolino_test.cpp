#include "app/core/PrezziCedolino.h"

#include <gtest/gtest.h>

namespace orv {
namespace {

Currency Euro(double importo) { return Currency::FromDouble(importo); }

TEST(PrezziCedolino, HourlyPayOfTheMonth) {
  TParametriCedolino senza;
  TParametriCedolino conParametro;
  conParametro.PAGA_ORARIA_CALCOLO = 6.5;
  const struct {
    const char* caso;
    bool mensile;
    double base, orariaRapporto, ore;
    const TParametriCedolino& parametri;
    double attesa;
  } casi[] = {
      {"hourly: the pay base", false, 8.20, 5.00, 25, senza, 8.20},
      {"monthly with its own hourly pay", true, 983.16, 6.00, 54, senza, 6.00},
      {"monthly without: base over weekly hours x 52 / 12", true, 1300, 0, 30, senza, 10.00},
      {"monthly without, 1000 over 20 hours: kept as money", true, 1000, 0, 20, senza, 11.5385},
      {"monthly without hours: the parameter", true, 1300, 0, 0, conParametro, 6.50},
      {"hourly at 0: the parameter", false, 0, 0, 25, conParametro, 6.50},
      {"nothing at all", false, 0, 0, 25, senza, 0},
  };
  for (const auto& c : casi)
    EXPECT_EQ(
        PagaOrariaDelMese(c.mensile, Euro(c.base), Euro(c.orariaRapporto), c.ore, c.parametri),
        Euro(c.attesa))
        << c.caso;
}

// Amounts are money to the cent: four decimals first (halves to even), then the cent as
// "#,##0.00" shows it (halves away from zero). The values they come from keep four decimals.
TEST(PrezziCedolino, AmountsToTheCentValuesWithFourDecimals) {
  const struct {
    double valore, atteso;
  } centesimi[] = {
      {38.9867, 38.99},    // the worker's INPS share of a household January
      {596.5866, 596.59},  //
      {28.04035, 28.04},   // 28.0404 first
      {38.98665, 38.99},   // 38.9866 first, then up
      {0.00495, 0.01},     // 0.0050 first (halves to even), then away from zero
      {0.00485, 0},        // 0.0048 first
      {-28.045, -28.05},   // a deduction: away from zero
      {12.345, 12.35},     //
  };
  for (const auto& c : centesimi)
    EXPECT_EQ(ImportoAlCentesimo(c.valore), Euro(c.atteso)) << c.valore;

  EXPECT_EQ(ImportoOre(80, Euro(7.50)), Euro(600));
  // 983.16 / 30 = 32.772 a day; one day is 32.77.
  EXPECT_EQ(ValoreGiornaliero(Euro(983.16)), Euro(32.772));
  EXPECT_EQ(ImportoOre(1, ValoreGiornaliero(Euro(983.16))), Euro(32.77));
  EXPECT_EQ(ImportoOre(2.5, Euro(10.8333)), Euro(27.08));  // 27.08325
  EXPECT_EQ(ImportoMaggiorato(2, 25, Euro(7.50)), Euro(18.75));
  EXPECT_EQ(ImportoMaggiorato(8, 60, Euro(7.50)), Euro(96));
  EXPECT_EQ(ImportoMaggiorato(3, 25, Euro(7.333)), Euro(27.50));  // 27.49875
  EXPECT_EQ(ValoreGiornaliero(Euro(812.50)), Euro(27.0833));
  EXPECT_EQ(IndennitaMaternita(8, Euro(9.61)), Euro(61.50));  // 61.504
}

TEST(PrezziCedolino, SharesOfEventDaysAndMaternityWage) {
  const double malattia[] = {0.5, 0.5, 0.5, 1, 1};
  const double infortunio[] = {1, 0.6, 0.6, 0.6, 0, 0};
  for (int giorno = 1; giorno <= 5; ++giorno)
    EXPECT_EQ(QuotaMalattia(giorno), malattia[giorno - 1]) << giorno;
  for (int giorno = 1; giorno <= 6; ++giorno)
    EXPECT_EQ(QuotaInfortunio(giorno), infortunio[giorno - 1]) << giorno;
  EXPECT_FALSE(NuovoEvento(EncodeDate(2026, 10, 24), EncodeDate(2026, 10, 25)));
  EXPECT_TRUE(NuovoEvento(EncodeDate(2026, 10, 24), EncodeDate(2026, 10, 26)));

  const struct {
    double ore, figura, salario;
  } salari[] = {
      {25, 20, 6.20}, {24, 9.61, 8.52}, {24, 9.62, 9.61}, {20, 11.70, 9.61}, {20, 11.71, 11.70}};
  for (const auto& s : salari)
    EXPECT_EQ(SalarioConvenzionaleMaternita(s.ore, s.figura), Euro(s.salario))
        << s.ore << " " << s.figura;
}

TEST(PrezziCedolino, HolidaysNotWorkedAndDaysOfAbsence) {
  const auto giorno = [](int g, const char* causale) {
    TPresenza p;
    p.DATA_PRESENZA = EncodeDate(2026, 3, g);
    p.CAUSALE = causale;
    return p;
  };
  TPresenza festa = giorno(19, " fes ");
  festa.FESTIVO = true;
  EXPECT_TRUE(FestivitaNonLavorata(festa));
  EXPECT_FALSE(FestivitaNonLavorata(giorno(19, "FES")));
  festa.CAUSALE = "LFES";
  EXPECT_FALSE(FestivitaNonLavorata(festa));

  TPresenza malattia = giorno(3, "MAL");
  malattia.ORE_MALATTIA = 4;
  TPresenza anr = giorno(3, "ANR");
  anr.ORE_ASSENZA_NR = 4;
  TPresenza congedo = giorno(4, "CNG");
  congedo.ORE_CONGEDO = 2;
  TPresenza ferie = giorno(5, "FER");
  ferie.ORE_FERIE = 8;
  TPresenza aprile = congedo;
  aprile.DATA_PRESENZA = EncodeDate(2026, 4, 1);
  // A public holiday is never a day of absence, whatever its row holds.
  TPresenza festaMalata = giorno(19, "MAL");
  festaMalata.FESTIVO = true;
  festaMalata.ORE_MALATTIA = 8;
  EXPECT_EQ(GiorniConAssenze({malattia, anr, congedo, ferie, aprile, festaMalata},
                             EncodeDate(2026, 3, 1),
                             EncodeDate(2026, 3, 31)),
            2);
}

// A month's holidays are its holiday rows inside the relationship, once per date: November 2026
// with 1 November (a Sunday) on two rows, 8 November not marked, 30 November after the
// termination and a holiday row of October, for 18 weekly hours (3 each).
TEST(PrezziCedolino, HolidaysOfTheMonthOncePerDateInsideTheRelationship) {
  const auto festa = [](int mese, int giorno, bool festivo) {
    TPresenza p;
    p.DATA_PRESENZA = EncodeDate(2026, mese, giorno) + 0.5;
    p.CAUSALE = "FES";
    p.FESTIVO = festivo;
    return p;
  };
  TRapportoCedolino rapporto;
  rapporto.ORE_SETTIMANALI = 18;
  rapporto.DATA_CESSAZIONE = EncodeDate(2026, 11, 29);
  const std::vector<TPresenza> presenze = {festa(11, 1, true), festa(11, 1, true),
                                           festa(11, 8, false), festa(11, 17, true),
                                           festa(11, 30, true), festa(10, 31, true)};
  const TFestivitaRetribuite f = FestivitaRetribuite(rapporto, 0, presenze, 2026, 11);
  EXPECT_EQ(f.Ore, 6);
  EXPECT_EQ(f.Domenicali, 1);
  EXPECT_EQ(f.OreDomenicali, 3);
  EXPECT_FALSE(f.SenzaOre);

  rapporto.DATA_ASSUNZIONE = EncodeDate(2026, 11, 2);
  EXPECT_EQ(FestivitaRetribuite(rapporto, 0, presenze, 2026, 11).Domenicali, 0);

  EXPECT_EQ(OreDiUnaFestivita(18, 30), 3);
  EXPECT_EQ(OreDiUnaFestivita(0, 30), 5);
  EXPECT_EQ(OreDiUnaFestivita(0, 0), 0);
  rapporto.ORE_SETTIMANALI = 0;
  const TFestivitaRetribuite senzaOre = FestivitaRetribuite(rapporto, 0, presenze, 2026, 11);
  EXPECT_TRUE(senzaOre.SenzaOre);
  EXPECT_EQ(senzaOre.Ore, 0);
  EXPECT_FALSE(FestivitaRetribuite(rapporto, 0, {festa(11, 8, false)}, 2026, 11).SenzaOre);

  // A 26th of 1053.39 is 40.515: the line's base keeps it, the amount is 40.52; two 26ths of
  // 1000 are 76.923..., 76.92.
  EXPECT_EQ(QuotaFestivitaDomenicale(Euro(1053.39)), Euro(40.515));
  EXPECT_EQ(ImportoFestivitaDomenicali(1, Euro(1053.39)), Euro(40.52));
  EXPECT_EQ(ImportoFestivitaDomenicali(2, Euro(1000)), Euro(76.92));
}

}  // namespace
}  // namespace orv
