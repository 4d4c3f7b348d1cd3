// Manual items, accruals, the thirteenth month, contributions, the settlement and the net pay.
#include <gtest/gtest.h>

#include "app/core/CalcoloCedolino.h"
#include "testing/CedolinoFixture.h"

namespace orv {
namespace {

using testing::Codici;
using testing::Euro;
using testing::Voce;

// A relationship with its own pay (no CCNL table) in a month of 2026, without attendance.
TDatiCedolino Mese(int mese, const char* tipo, double paga, double oreSettimanali) {
  // The type also picks the field that receives the pay: the exact text "MENSILE" fills
  // PAGA_MENSILE, and other text fills PAGA_ORARIA.
  TRapportoCedolino r;
  r.TIPO_RETRIBUZIONE = tipo;
  r.ORE_SETTIMANALI = oreSettimanali;
  // Hired years before the months tested, so the whole month is covered and accrues unless a test
  // changes the dates.
  r.DATA_ASSUNZIONE = EncodeDate(2020, 1, 1);
  (r.TIPO_RETRIBUZIONE == "MENSILE" ? r.PAGA_MENSILE : r.PAGA_ORARIA) = Euro(paga);
  TDatiCedolino dati = testing::DatiCedolino(2026, mese, r, {});
  // Set after the fixture call, so that the pay given above is used and each test adds just the
  // attendance it needs.
  dati.Rapporto.USA_TABELLA_CCNL = false;
  dati.Presenze.clear();
  return dati;
}

// Appends one attendance row of ordinary hours, dated with the year and month already in `dati`: a
// test that changes either must do so before calling. The hours are not limited to a day's length,
// so one row can carry a month's total.
void Lavora(TDatiCedolino& dati, int giorno, double ore) {
  TPresenza p;
  p.DATA_PRESENZA = EncodeDate(dati.Anno, dati.Mese, giorno);
  p.CAUSALE = "LAV";
  p.ORE_ORDINARIE = ore;
  dati.Presenze.push_back(p);
}

// Builds an item whose base and amount are equal. The flags for the contribution, thirteenth-month
// and severance bases are not touched here; a test turns on those it is about.
TVoceManuale Manuale(const char* tipo, double importo) {
  TVoceManuale v;
  v.CODICE = "X";
  v.DESCRIZIONE = "Voce";
  v.QUANTITA = 1;
  v.BASE = Euro(importo);
  v.IMPORTO = Euro(importo);
  v.TIPO = tipo;
  return v;
}

// A month accrues when the relationship covers 15 or more of its days (June has 30).
TEST(CalcoloRatei, AccrualDays) {
  // Both ends count: from the 16th to the 30th is 30 - 16 + 1 = 15 days. A missing hiring date
  // stands for the 1st and a missing termination for the last day, so two empty dates give 30
  // days.
  const struct {
    std::optional<TDateTime> assunzione, cessazione;
    bool matura;
  } casi[] = {
      {EncodeDate(2026, 6, 17), std::nullopt, false},  // 14 days
      {EncodeDate(2026, 6, 16), std::nullopt, true},   // 15
      {EncodeDate(2026, 6, 1), std::nullopt, true},
      {std::nullopt, std::nullopt, true},
      {EncodeDate(2020, 1, 1), EncodeDate(2026, 6, 15), true},   // 15
      {EncodeDate(2020, 1, 1), EncodeDate(2026, 6, 14), false},  // 14
      {EncodeDate(2026, 6, 10), EncodeDate(2026, 6, 20), false},  // 11
      {EncodeDate(2026, 6, 1), EncodeDate(2026, 6, 15), true},
      {EncodeDate(2026, 6, 2), EncodeDate(2026, 6, 16), true},
      {EncodeDate(2026, 6, 3), EncodeDate(2026, 6, 16), false},  // 14
  };
  for (const auto& caso : casi) {
    TDatiCedolino dati = Mese(6, "MENSILE", 1000, 40);
    dati.Rapporto.DATA_ASSUNZIONE = caso.assunzione;
    dati.Rapporto.DATA_CESSAZIONE = caso.cessazione;
    const TCedolinoCalcolato c = CalcolaCedolino(dati);
    const TFigureCedolino& f = c.Figure;
    // The row number for the failure message. The subtraction is valid only while `caso` is a
    // reference into the array; a copy would have an unrelated address.
    const int n = static_cast<int>(&caso - casi);
    // Exact equality of doubles holds because the expected value is the same division that Ratei
    // performs.
    EXPECT_EQ(f.FFerieMaturate, caso.matura ? 26.0 / 12 : 0) << n;
    EXPECT_EQ(f.FPermessiMaturati, caso.matura ? 12.0 / 12 : 0) << n;
    // 1000 / 12 = 83.333..., 83.33; (1000 + 83.33) / 13.5 = 80.2467, 80.25.
    EXPECT_EQ(f.FRateoTredicesima, caso.matura ? Euro(83.33) : Currency{}) << n;
    EXPECT_EQ(f.FRateoTFR, caso.matura ? Euro(80.25) : Currency{}) << n;
    // The gross stays at 1000 even where only 11 days are covered: here the dates decide the
    // accruals, not the monthly pay.
    EXPECT_EQ(f.FLordo, Euro(1000)) << n;
  }
}

TEST(CalcoloRatei, PermitsAndHolidaysTaken) {
  // Living in is tested before the hours, so 54 and 0 hours both give 16 / 12. Otherwise 30 hours
  // reach the full 12 a year, and fewer are in proportion: 25 / 30 * 12 = 10 a year, 0.8333 a
  // month.
  const struct {
    bool convivente;
    double oreSettimanali;
    double permessi;
  } casi[] = {{true, 54, 16.0 / 12}, {true, 0, 16.0 / 12}, {false, 25, 25.0 / 30 * 12 / 12},
              {false, 30, 1}, {false, 40, 1}, {false, 0, 0}};
  for (const auto& caso : casi) {
    TDatiCedolino dati = Mese(6, "MENSILE", 1000, caso.oreSettimanali);
    dati.Rapporto.CONVIVENTE = caso.convivente;
    EXPECT_NEAR(CalcolaCedolino(dati).Figure.FPermessiMaturati, caso.permessi, 1e-12)
        << caso.convivente << " " << caso.oreSettimanali;
  }

  TDatiCedolino dati = Mese(6, "MENSILE", 1000, 40);
  TPresenza ferie;
  ferie.DATA_PRESENZA = EncodeDate(2026, 6, 8);
  ferie.CAUSALE = "FER";
  ferie.ORE_FERIE = 20;
  ferie.ORE_PERMESSO = 3;
  dati.Presenze = {ferie};
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  // Hours become days through the divisor 40 * 4.333 / 26 = 6.6662 hours a day, so 20 hours are
  // 3.0002 days and not exactly 3.
  EXPECT_NEAR(c.Figure.FFerieGodute, 20 / (40 * 4.333 / 26), 1e-12);
  EXPECT_NEAR(c.Figure.FFerieGodute, 3.0002, 5e-5);
  EXPECT_EQ(c.Figure.FPermessiGoduti, 3);
  // FERGOD and PERGOD are present because something was taken; Ratei adds FERMAT, PERMAT and
  // 13RATEO without a condition.
  EXPECT_EQ(Codici(c), (std::vector<std::string>{"BASE", "FERMAT", "FERGOD", "PERMAT", "PERGOD",
                                                 "13RATEO", "TFR", "INPS"}));
  EXPECT_EQ(Voce(c, "FERGOD")->Quantita, c.Figure.FFerieGodute);
}

// The month's accrual is 1000 / 12 = 83.33. A residue of payslips saved with four decimals
// (916.6663) is taken to the cent (916.67): December pays 83.33 + 916.67 = 1000.00.
TEST(CalcoloRatei, ThirteenthMonthPaid) {
  // The residue is paid as it is, without topping up to a full month's pay: 83.33 + 916.63 =
  // 999.96. With no residue December pays its own accrual alone, and an unknown mode pays nothing.
  // Tredicesima compares with upper-case text, so the lower-case row needs the mode converted
  // before that step.
  const struct {
    const char* modalita;
    int mese;
    std::optional<Currency> residuo;
    double pagata;
  } casi[] = {
      {"DICEMBRE", 12, Euro(916.6663), 1000},
      {"DICEMBRE", 12, Euro(916.63), 999.96},
      {"dicembre", 12, std::nullopt, 83.33},
      {"DICEMBRE", 11, Euro(916.6663), 0},
      {"MENSILE", 6, Euro(916.6663), 83.33},
      {"ALTRO", 12, Euro(916.6663), 0},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(::testing::Message() << caso.modalita << " " << caso.mese);
    TDatiCedolino dati = Mese(caso.mese, "MENSILE", 1000, 40);
    dati.Rapporto.MODALITA_13 = caso.modalita;
    dati.Residuo13 = caso.residuo;
    const TCedolinoCalcolato c = CalcolaCedolino(dati);
    EXPECT_EQ(c.Figure.FTredicesimaPagata, Euro(caso.pagata));
    // What is paid enters the gross, 2000 in the first row. Ratei works from lordoAutomatico_, the
    // gross held before manual items and this payment, so the accrual checked below does not move.
    EXPECT_EQ(c.Figure.FLordo, Euro(1000 + caso.pagata));
    // The accruals never hold the thirteenth month paid.
    EXPECT_EQ(c.Figure.FRateoTredicesima, Euro(83.33));
    const TVoceCedolino* pagata = Voce(c, "13PAG");
    // Tredicesima returns before adding a line when the amount is zero.
    EXPECT_EQ(pagata != nullptr, caso.pagata > 0);
    if (pagata) {
      EXPECT_EQ(pagata->Importo, Euro(caso.pagata));
      // Voce must return a pointer into c.Voci for the subtraction to give the line's index. The
      // payment is expected directly before TFR.
      EXPECT_EQ(c.Voci[static_cast<size_t>(pagata - c.Voci.data()) + 1].Codice, "TFR");
    }
  }
}

// The band is chosen on the hourly pay (plus taxable manual earnings per contribution hour); a
// pay on a boundary falls in the higher band; above 24 hours the pay does not matter.
TEST(CalcoloRatei, ContributionBand) {
  // At 24 hours 9.61 opens a band and 9.60 is still below it. The 100 hours worked spread the
  // taxable earnings: 50 / 100 lifts 9.20 to 9.70, past the boundary, while 40 / 100 gives 9.60
  // and stays under.
  const struct {
    double oreSettimanali, paga, imponibile;
    bool determinato;
    int anno;
    const char* contributo;  // nullptr: no band
  } casi[] = {
      {24, 9.61, 0, false, 2026, "1,92"},   {24, 9.60, 0, false, 2026, "1,70"},
      {24, 11.70, 0, false, 2026, "2,34"},  {24.5, 9.61, 0, false, 2026, "1,24"},
      {24.5, 50, 0, false, 2026, "1,24"},   {24, 9.61, 0, true, 2026, "2,05"},
      {30, 10, 0, true, 2026, "1,32"},      {20, 9.20, 50, false, 2026, "1,92"},  // 9.20 + 0.50
      {20, 9.20, 40, false, 2026, "1,70"},  {24, 9.61, 0, false, 2027, nullptr},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(::testing::Message() << caso.oreSettimanali << " " << caso.paga << " "
                                      << caso.imponibile << " " << caso.anno);
    TDatiCedolino dati = Mese(1, "ORARIA", caso.paga, caso.oreSettimanali);
    // Changed before Lavora, which dates its row by this year; the other way round, the 2027 case
    // would hold attendance of 2026.
    dati.Anno = caso.anno;
    dati.Rapporto.TEMPO_DETERMINATO = caso.determinato;
    Lavora(dati, 2, 100);  // 100 contribution hours
    if (caso.imponibile > 0) {
      TVoceManuale voce = Manuale("COMPETENZA", caso.imponibile);
      // Without this flag the earning would still join the gross but leave the pay used for the
      // band unchanged.
      voce.IMPONIBILE_INPS = true;
      dati.VociManuali = {voce};
    }
    const TCedolinoCalcolato c = CalcolaCedolino(dati);
    EXPECT_EQ(c.FasciaTrovata, caso.contributo != nullptr);
    const Currency lordo = c.Figure.FLordo;
    if (!caso.contributo) {
      EXPECT_EQ(c.Info, kFasciaNonTrovata);
      EXPECT_EQ(Voce(c, "INPS"), nullptr);
      // With no band, Contributi returns before it computes a contribution or adds the INPS line,
      // so nothing is taken from the gross.
      EXPECT_EQ(c.Figure.FNetto, lordo);
      continue;
    }
    EXPECT_EQ(c.Info, "INPS " + std::to_string(caso.anno) +
                          ": 100,00 ore contributive; contributo totale/orario " +
                          caso.contributo + " EUR.");
    EXPECT_EQ(c.Figure.FNetto, lordo - c.Figure.FContributi);
  }
}

// Manual earnings join the gross and, by their flags, the accrual bases; deductions of any case
// only lower the net.
TEST(CalcoloRatei, ManualItems) {
  TDatiCedolino dati = Mese(6, "MENSILE", 1000, 40);
  TVoceManuale premio = Manuale("COMPETENZA", 120);
  premio.INCIDE_13 = true;
  TVoceManuale rimborso = Manuale("COMPETENZA", 27);
  rimborso.INCIDE_TFR = true;
  rimborso.IMPORTO = Euro(-27);  // the sign of a stored amount is ignored
  const TVoceManuale trattenuta = Manuale("TRATTENUTA", 30);
  const TVoceManuale minuscola = Manuale("trattenuta", 5);
  dati.VociManuali = {premio, rimborso, trattenuta, minuscola};
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  const std::vector<TVoceCedolino> manuali(c.Voci.begin() + 1, c.Voci.begin() + 5);
  // A deduction keeps its base positive and only its amount turns negative. The stored -27 comes
  // out as an earning of 27.
  testing::ExpectVoci(manuali, {{"X", 1, 120, 0, 120, "COMP"},
                                {"X", 1, 27, 0, 27, "COMP"},
                                {"X", 1, 30, 0, -30, "TRATT"},
                                {"X", 1, 5, 0, -5, "TRATT"}});
  // 1000 + 120 + 27; the deductions of 30 and 5 leave the gross alone and appear as the 35 taken
  // from the net below.
  EXPECT_EQ(c.Figure.FLordo, Euro(1147));
  EXPECT_EQ(c.Figure.FRateoTredicesima, Euro(93.33));  // 1120 / 12 = 93.333...
  EXPECT_EQ(c.Figure.FRateoTFR, Euro(82.99));          // (1027 + 93.33) / 13.5 = 82.9874
  EXPECT_EQ(c.Figure.FNetto, Euro(1147) - c.Figure.FContributi - Euro(35));
}

// Computes three payslips from the same data: a settlement in June, one with four decimals, and
// one with the termination moved to July.
TEST(CalcoloRatei, SettlementInTheTerminationMonth) {
  TDatiCedolino dati = Mese(6, "MENSILE", 1000, 40);
  Lavora(dati, 1, 8);
  dati.Rapporto.DATA_CESSAZIONE = EncodeDate(2026, 6, 30);
  TLiquidazioneRapporto liq;
  liq.IMPORTO_FERIE = Euro(100);
  liq.IMPORTO_PERMESSI = Euro(4.67);
  liq.TFR_DA_LIQUIDARE = Euro(2000);
  liq.GIORNI_PREAVVISO = 8;
  liq.PREAVVISO = Euro(250.5);
  liq.TRATTENUTE = Euro(10);
  // Liquidazione copies this total and does not sum the items, so it must agree with them: 100 +
  // 4.67 + 2000 + 250.5 - 10 = 2345.17. Otherwise the sum of lines checked below would miss the
  // net.
  liq.TOTALE_LIQUIDAZIONE = Euro(2345.17);
  dati.Liquidazione = liq;
  TCedolinoCalcolato c = CalcolaCedolino(dati);
  // The settlement closes the list, so its lines are taken from the end. The residual thirteenth
  // month and the other earnings are not set, and zero items get no line.
  const std::vector<TVoceCedolino> liquidazione(c.Voci.end() - 5, c.Voci.end());
  testing::ExpectVoci(liquidazione, {{"LIQ_FER", 1, 100, 0, 100, "LIQ"},
                                     {"LIQ_PER", 1, 4.67, 0, 4.67, "LIQ"},
                                     {"LIQ_PRE", 1, 250.5, 0, 250.5, "LIQ"},
                                     {"LIQ_TFR", 1, 2000, 0, 2000, "LIQ"},
                                     {"LIQ_TRA", 1, 10, 0, -10, "LIQ"}});
  EXPECT_EQ(liquidazione[1].Descrizione, "Liquidazione permessi residui");
  EXPECT_EQ(liquidazione[2].Descrizione, "Indennita sostitutiva preavviso (8 gg)");
  // The settlement stays out of the gross and reaches the net once, through its total.
  EXPECT_EQ(c.Figure.FLordo, Euro(1000));
  EXPECT_EQ(c.Figure.FLiquidazioneTotale, Euro(2345.17));
  EXPECT_EQ(c.Figure.FGiorniPreavviso, 8);
  EXPECT_GT(c.Figure.FContributi, Currency{});
  EXPECT_EQ(c.Figure.FNetto, Euro(1000) - c.Figure.FContributi + Euro(2345.17));

  // Every amount paid is a line: earnings, deductions and the settlement's items add up to the
  // net; accruals and information do not count.
  Currency righe;
  for (const TVoceCedolino& v : c.Voci)
    if (v.Tipo == kVoceCompetenza || v.Tipo == kVoceTrattenuta || v.Tipo == kVoceLiquidazione)
      righe = righe + v.Importo;
  EXPECT_EQ(righe, c.Figure.FNetto);

  // A settlement saved with four decimals shows its items and total to the cent: 151.8836 is
  // 151.88, 162.0089 is 162.01, the total 313.8925 is 313.89 (= 151.88 + 162.01).
  TLiquidazioneRapporto vecchia;
  vecchia.IMPORTO_FERIE = Euro(151.8836);
  vecchia.GIORNI_PREAVVISO = 8;
  vecchia.PREAVVISO = Euro(162.0089);
  vecchia.TOTALE_LIQUIDAZIONE = Euro(313.8925);
  // A new record replaces the first, so the amounts set there, such as the severance pay and the
  // deductions, do not carry over.
  dati.Liquidazione = vecchia;
  c = CalcolaCedolino(dati);
  testing::ExpectVoci(std::vector<TVoceCedolino>(c.Voci.end() - 2, c.Voci.end()),
                      {{"LIQ_FER", 1, 151.88, 0, 151.88, "LIQ"},
                       {"LIQ_PRE", 1, 162.01, 0, 162.01, "LIQ"}});
  EXPECT_EQ(c.Figure.FLiquidazioneTotale, Euro(313.89));
  EXPECT_EQ(c.Figure.FNetto, Euro(1000) - c.Figure.FContributi + Euro(313.89));

  // Another month has no settlement lines.
  dati.Rapporto.DATA_CESSAZIONE = EncodeDate(2026, 7, 1);
  // The settlement is still in the data; 1 July, one day past the end of June, is enough to keep
  // it out.
  c = CalcolaCedolino(dati);
  EXPECT_EQ(c.Voci.back().Codice, "INPS");
  EXPECT_EQ(c.Figure.FLiquidazioneTotale, Currency{});
  EXPECT_EQ(c.Figure.FNetto, Euro(1000) - c.Figure.FContributi);
}

}  // namespace
}  // namespace orv
