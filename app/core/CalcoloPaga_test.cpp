// Pay base, hours, premiums and the absence deduction of the payslip calculation.
#include <gtest/gtest.h>

#include <optional>

#include "app/core/CalcoloCedolino.h"
#include "testing/CedolinoFixture.h"

namespace orv {
namespace {

using testing::Codici;
using testing::Euro;
using testing::Voce;

// A relationship with its own pay (no CCNL table) in June 2026 and no attendance yet.
TDatiCedolino Giugno(const char* tipo, double paga, double oreSettimanali) {
  TRapportoCedolino r;
  r.TIPO_RETRIBUZIONE = tipo;
  r.ORE_SETTIMANALI = oreSettimanali;
  r.DATA_ASSUNZIONE = EncodeDate(2020, 1, 1);
  (r.TIPO_RETRIBUZIONE == "MENSILE" ? r.PAGA_MENSILE : r.PAGA_ORARIA) = Euro(paga);
  TDatiCedolino dati = testing::DatiCedolino(2026, 6, r, {});
  dati.Rapporto.USA_TABELLA_CCNL = false;
  dati.Presenze.clear();
  return dati;
}

TPresenza Riga(int giorno, const char* causale) {
  TPresenza p;
  p.DATA_PRESENZA = EncodeDate(2026, 6, giorno);
  p.CAUSALE = causale;
  return p;
}

// A month with every kind of paid hour: ordinary, overtime, holiday and Sunday work, holidays
// and permits taken.
void OgniOra(TDatiCedolino& dati) {
  TPresenza lav = Riga(3, "LAV");
  lav.ORE_ORDINARIE = 8;
  lav.ORE_STRAORD_25 = 2;
  TPresenza lfes = Riga(2, "LFES");
  lfes.ORE_LAVORATE_FESTIVO = 3;
  lfes.FESTIVO = true;
  TPresenza ldom = Riga(7, "LDOM");
  ldom.ORE_LAVORATE_DOMENICA = 4;
  TPresenza fer = Riga(4, "FER");
  fer.ORE_FERIE = 8;
  TPresenza per = Riga(5, "PER");
  per.ORE_PERMESSO = 2;
  dati.Presenze = {lav, lfes, ldom, fer, per};
}

// Without an hourly pay of its own the relationship falls back on PAGA_ORARIA_CALCOLO, after the
// base line; a monthly one first spreads its monthly pay over the contractual hours.
TEST(CalcoloPaga, HourlyPayFallbacks) {
  const struct {
    const char* tipo;
    double paga;
    double oreSettimanali;
    std::optional<double> parametro;
    double pagaOraria;  // after the fallbacks; 0: no premium line at all
    double straordinario;  // 2 hours at 125 % of it, to the cent
    std::vector<std::string> codici;
  } casi[] = {
      {"ORARIA", 0, 20, std::nullopt, 0, 0,
       {"ORD", "FERMAT", "FERGOD", "PERMAT", "PERGOD", "13RATEO", "TFR", "INPS"}},
      {"ORARIA", 0, 20, 7.00, 7.00, 17.50,
       {"ORD", "STR25", "LFES", "LDOM", "FES", "FER", "PER", "FERMAT", "FERGOD", "PERMAT",
        "PERGOD", "13RATEO", "TFR", "INPS"}},
      {"MENSILE", 1000, 0, std::nullopt, 0, 0,
       {"BASE", "FERMAT", "PERMAT", "PERGOD", "13RATEO", "TFR", "INPS"}},
      // 1000 / (40 x 52 / 12) = 5.7692; 2 x 1.25 x 5.7692 = 14.423
      {"MENSILE", 1000, 40, std::nullopt, 5.7692, 14.42,
       {"BASE", "STR25", "LFES", "LDOM", "FERMAT", "FERGOD", "PERMAT", "PERGOD", "13RATEO",
        "TFR", "INPS"}},
      {"MENSILE", 1000, 40, 7.00, 5.7692, 14.42,
       {"BASE", "STR25", "LFES", "LDOM", "FERMAT", "FERGOD", "PERMAT", "PERGOD", "13RATEO",
        "TFR", "INPS"}},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(::testing::Message() << caso.tipo << " " << caso.oreSettimanali);
    TDatiCedolino dati = Giugno(caso.tipo, caso.paga, caso.oreSettimanali);
    dati.Parametri.PAGA_ORARIA_CALCOLO = caso.parametro;
    OgniOra(dati);
    const TCedolinoCalcolato c = CalcolaCedolino(dati);
    EXPECT_EQ(Codici(c), caso.codici);
    EXPECT_EQ(c.PagaOraria, Euro(caso.pagaOraria));
    if (const TVoceCedolino* ord = Voce(c, "ORD")) { EXPECT_EQ(ord->Importo, Currency{}); }
    if (const TVoceCedolino* str = Voce(c, "STR25")) {
      EXPECT_EQ(str->Base, Euro(caso.pagaOraria));
      EXPECT_EQ(str->Importo, Euro(caso.straordinario));
    }
    if (const TVoceCedolino* per = Voce(c, "PER")) { EXPECT_EQ(per->Importo, Euro(14.00)); }
  }
}

// How a day's reason places its hours: Sunday and holiday work are paid whole at 160 % with the
// seeded premiums, a holiday not worked never is. Every holiday row, worked or not, is also paid
// a sixth of the 20 weekly hours at the hourly pay 10: 3.3333 hours, 33.33, which bear
// contributions.
TEST(CalcoloPaga, ReasonsPlaceTheHours) {
  const struct {
    const char* causale;
    bool festivo;
    double ordinarie, festivo_, domenica;
    double oreOrd, oreFest, oreDom;
  } casi[] = {
      {"LDOM", false, 8, 0, 4, 0, 0, 4},
      {"ldom", false, 8, 0, 4, 0, 0, 4},
      {"LFES", true, 8, 5, 0, 0, 5, 0},
      {"LAV", true, 6, 0, 0, 0, 6, 0},  // a holiday worked without holiday hours
      {"LAV", true, 6, 3, 0, 0, 3, 0},
      {"FES", true, 6, 0, 0, 0, 0, 0},  // a holiday not worked: only its sixth
      {"LAV", false, 6, 2, 2, 6, 0, 0},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(::testing::Message() << caso.causale << " " << caso.festivo);
    TDatiCedolino dati = Giugno("ORARIA", 10, 20);
    TPresenza p = Riga(1, caso.causale);
    p.FESTIVO = caso.festivo;
    p.ORE_ORDINARIE = caso.ordinarie;
    p.ORE_LAVORATE_FESTIVO = caso.festivo_;
    p.ORE_LAVORATE_DOMENICA = caso.domenica;
    dati.Presenze = {p};
    const TCedolinoCalcolato c = CalcolaCedolino(dati);
    EXPECT_EQ(c.Figure.FOreOrd, caso.oreOrd);
    EXPECT_EQ(c.Figure.FOreFest, caso.oreFest);
    EXPECT_EQ(c.Figure.FOreDom, caso.oreDom);
    const double festivita = caso.festivo ? 20.0 / 6 : 0;
    EXPECT_NEAR(c.Figure.FOreContributive, caso.oreOrd + caso.oreFest + caso.oreDom + festivita,
                1e-9);
    EXPECT_EQ(c.Figure.FLordo, Euro(10 * caso.oreOrd + 16 * (caso.oreFest + caso.oreDom)) +
                                   Euro(caso.festivo ? 33.33 : 0));
    if (caso.oreFest > 0) {
      ASSERT_NE(Voce(c, "LFES"), nullptr);
      EXPECT_EQ(Voce(c, "LFES")->Aliquota, 60);
    }
  }
}

// A holiday not worked (2 June, a Tuesday) with 8 hours on its row: under hourly pay (1000 an
// hour, 40 weekly hours) it is paid 40 / 6 = 6.6667 hours, 6666.67, whatever its row says, and
// those are its contribution hours; under monthly pay it is inside the pay and its row's 8 hours
// bear contributions.
TEST(CalcoloPaga, HolidayNotWorked) {
  for (const char* tipo : {"ORARIA", "MENSILE"}) {
    SCOPED_TRACE(tipo);
    const bool oraria = tipo == std::string("ORARIA");
    TDatiCedolino dati = Giugno(tipo, 1000, 40);
    TPresenza fes = Riga(2, "FES");
    fes.FESTIVO = true;
    fes.ORE_LAVORATE_FESTIVO = 8;
    dati.Presenze = {fes};
    const TCedolinoCalcolato c = CalcolaCedolino(dati);
    EXPECT_EQ(c.Figure.FOreFest, 0);
    EXPECT_NEAR(c.Figure.FOreContributive, oraria ? 40.0 / 6 : 8, 1e-9);
    EXPECT_EQ(Voce(c, "LFES"), nullptr);
    EXPECT_EQ(Voce(c, "FESDOM"), nullptr);
    const TVoceCedolino* voce = Voce(c, "FES");
    EXPECT_EQ(voce != nullptr, oraria);
    if (voce) { EXPECT_EQ(voce->Importo, Euro(6666.67)); }
  }
}

TEST(CalcoloPaga, PayTypeByTIPO_RETRIBUZIONE) {
  const struct {
    const char* tipo;
    const char* codice;
  } casi[] = {{"mensile", "BASE"}, {"MENSILE", "BASE"}, {"", "ORD"}, {"ORARIA", "ORD"},
              {"SETTIMANALE", "ORD"}};
  for (const auto& caso : casi) {
    TDatiCedolino dati = Giugno("ORARIA", 8, 20);
    dati.Rapporto.TIPO_RETRIBUZIONE = caso.tipo;
    EXPECT_EQ(CalcolaCedolino(dati).Voci.front().Codice, caso.codice) << caso.tipo;
  }
}

// The monthly pay is never reduced for a partial month; its allowances join it.
TEST(CalcoloPaga, MonthlyPayInFullWithAllowances) {
  TDatiCedolino dati = Giugno("MENSILE", 1000, 40);
  dati.Rapporto.DATA_ASSUNZIONE = EncodeDate(2026, 6, 20);
  dati.Rapporto.SUPERMINIMO = Euro(50);
  dati.Rapporto.ALTRE_INDENNITA = Euro(25.5);
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  EXPECT_EQ(c.Voci.front().Importo, Euro(1075.5));
  EXPECT_EQ(c.Figure.FPagaBase, Euro(1075.5));
  EXPECT_EQ(c.Figure.FSuperminimo, Euro(50));
  EXPECT_EQ(c.Figure.FAltre, Euro(25.5));
  // The hourly pay it derives for overtime spreads the monthly pay with its allowances.
  EXPECT_EQ(c.PagaOraria, Euro(1075.5 / (40 * 52.0 / 12)));
}

// One daily value is deducted per date with absence hours, whatever their kinds.
TEST(CalcoloPaga, AbsenceDeductionCountsDates) {
  const struct {
    std::vector<std::array<double, 3>> giorni;  // day, sickness hours, unpaid hours
    double dedotti;
  } casi[] = {
      {{{3, 8, 0}, {4, 8, 0}, {10, 0, 8}}, 3},
      {{{3, 4, 4}}, 1},
      {{{3, 4, 4}, {4, 0, 8}}, 2},
  };
  for (const auto& caso : casi) {
    TDatiCedolino dati = Giugno("MENSILE", 1500, 40);
    for (const auto& g : caso.giorni) {
      TPresenza p = Riga(static_cast<int>(g[0]), g[1] > 0 ? "MAL" : "ANR");
      p.ORE_MALATTIA = g[1];
      p.ORE_ASSENZA_NR = g[2];
      dati.Presenze.push_back(p);
    }
    const TCedolinoCalcolato c = CalcolaCedolino(dati);
    const TVoceCedolino* storno = Voce(c, "ASSDED");
    ASSERT_NE(storno, nullptr);
    EXPECT_EQ(storno->Quantita, caso.dedotti);
    EXPECT_EQ(storno->Base, Euro(50));
    EXPECT_EQ(storno->Importo, Euro(-50 * caso.dedotti));
  }
}

// A public holiday stays paid inside the monthly pay when the worker is sick on it: sick on 2 June
// (a holiday, Tuesday) and 3 June, monthly pay 1500 (daily value 50), only 3 June is deducted,
// -50.00; the sickness is paid by its own rule, days 1 and 2 of the event at half, 50.00. Gross
// 1500 - 50 + 50 = 1500.00.
TEST(CalcoloPaga, HolidayInsideSicknessIsNotDeducted) {
  TDatiCedolino dati = Giugno("MENSILE", 1500, 40);
  TPresenza festa = Riga(2, "MAL");
  festa.FESTIVO = true;
  festa.ORE_MALATTIA = 8;
  TPresenza malattia = Riga(3, "MAL");
  malattia.ORE_MALATTIA = 8;
  dati.Presenze = {festa, malattia};
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  const TVoceCedolino* storno = Voce(c, "ASSDED");
  ASSERT_NE(storno, nullptr);
  EXPECT_EQ(storno->Quantita, 1);
  EXPECT_EQ(storno->Importo, Euro(-50));
  EXPECT_EQ(Voce(c, "MAL")->Quantita, 2);
  EXPECT_EQ(Voce(c, "MAL")->Importo, Euro(50));
  EXPECT_EQ(c.Figure.FLordo, Euro(1500));
}

// Hourly pay: the monthly reference value is the hourly pay over 52/12 weeks, and there is no
// deduction.
TEST(CalcoloPaga, HourlyDailyValue) {
  TDatiCedolino dati = Giugno("ORARIA", 8, 40);
  TPresenza anr = Riga(3, "ANR");
  anr.ORE_ASSENZA_NR = 8;
  dati.Presenze = {anr};
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  EXPECT_EQ(Voce(c, "ASSDED"), nullptr);
  EXPECT_EQ(Voce(c, "ANR")->Base, Euro(46.2222));  // 1386.6667 / 30
}

TEST(CalcoloPaga, CCNLTable) {
  TDatiCedolino dati = Giugno("ORARIA", 8, 20);
  dati.Rapporto.LIVELLO = "B";
  dati.Rapporto.USA_TABELLA_CCNL = true;
  dati.Rapporto.SUPERMINIMO = Euro(0.5);
  dati.Presenze = {Riga(3, "LAV")};
  dati.Presenze[0].ORE_ORDINARIE = 10;

  // No row in force on the 1st: the relationship's own pay, no CCNL figures.
  dati.RigaCCNL = CercaRigaCCNL(testing::MinimiCCNL2026(), dati.Rapporto,
                                         EncodeDate(2025, 12, 1));
  TCedolinoCalcolato c = CalcolaCedolino(dati);
  EXPECT_EQ(c.Figure.FPagaBase, Euro(8.5));
  EXPECT_EQ(c.Figure.FTipoTabellaCCNL, "");
  EXPECT_EQ(c.Figure.FDecorrenzaCCNL, 0);

  // The row's minimum replaces the pay; the superminimum is added to it.
  dati.RigaCCNL = CercaRigaCCNL(testing::MinimiCCNL2026(), dati.Rapporto,
                                         EncodeDate(2026, 6, 1));
  c = CalcolaCedolino(dati);
  EXPECT_EQ(c.Figure.FPagaBase, Euro(7.51));
  EXPECT_EQ(c.Voci.front().Importo, Euro(75.10));
  EXPECT_EQ(c.Figure.FMinimoCCNL, Euro(7.01));

  // A row given while the relationship does not follow the table is not used.
  dati.Rapporto.USA_TABELLA_CCNL = std::nullopt;
  c = CalcolaCedolino(dati);
  EXPECT_EQ(c.Figure.FPagaBase, Euro(8.5));
  EXPECT_EQ(c.Figure.FMinimoCCNL, Currency{});
}

}  // namespace
}  // namespace orv
