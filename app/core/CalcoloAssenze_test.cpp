// Sickness, injury, maternity, parental leave and unpaid absence in the payslip calculation.
#include <gtest/gtest.h>

#include "app/core/CalcoloCedolino.h"
#include "testing/CedolinoFixture.h"

namespace orv {
namespace {

using testing::Codici;
using testing::Euro;
using testing::ExpectVoci;
using testing::Riga;
using testing::Voce;

// A monthly relationship of 40 hours whose daily value is 50.00, in a month of 2026.
TDatiCedolino Mese(int mese, TDateTime assunzione) {
  TRapportoCedolino r;
  r.TIPO_RETRIBUZIONE = "MENSILE";
  r.PAGA_MENSILE = Euro(1500);
  r.ORE_SETTIMANALI = 40;
  r.DATA_ASSUNZIONE = assunzione;
  TDatiCedolino dati = testing::DatiCedolino(2026, mese, r, {});
  dati.Rapporto.USA_TABELLA_CCNL = false;
  dati.Presenze.clear();
  return dati;
}

void Assente(TDatiCedolino& dati, int giorno, double TPresenza::*ore) {
  TPresenza p;
  p.DATA_PRESENZA = EncodeDate(dati.Anno, dati.Mese, giorno);
  p.*ore = 8;
  dati.Presenze.push_back(p);
}

// Sickness is paid out of the year's entitlement (8, 10 or 15 days by seniority): days 1 to 3 of
// an event at half the daily value, later days in full.
TEST(CalcoloAssenze, SicknessEvents) {
  const struct {
    const char* nome;
    std::optional<TDateTime> assunzione;
    int giaUsati;  // sickness days earlier in the year
    std::vector<int> giorni;
    std::vector<Riga> righe;
  } casi[] = {
      {"five days, four months of seniority", EncodeDate(2026, 2, 1), 0, {3, 4, 5, 6, 7},
       {{"MAL", 5, 50, 0, 175, "COMP"}}},
      {"entitlement of 8 runs out", EncodeDate(2026, 2, 1), 6, {3, 4, 5, 6, 7},
       {{"MAL", 5, 50, 0, 50, "COMP"}}},
      {"a gap starts a new event", EncodeDate(2026, 2, 1), 0, {3, 4, 6},
       {{"MAL", 2, 50, 0, 50, "COMP"}, {"MAL", 1, 50, 0, 25, "COMP"}}},
      {"no hire date: 15 days", std::nullopt, 14, {3, 4}, {{"MAL", 2, 50, 0, 25, "COMP"}}},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.nome);
    TDatiCedolino dati = Mese(6, 0);
    dati.Rapporto.DATA_ASSUNZIONE = caso.assunzione;
    for (int i = 0; i < caso.giaUsati; ++i)
      dati.GiorniMalattia.push_back(EncodeDate(2026, 1, 5 + i));
    dati.GiorniMalattia.push_back(EncodeDate(2025, 12, 1));  // another year: not counted
    for (const int g : caso.giorni) Assente(dati, g, &TPresenza::ORE_MALATTIA);
    const TCedolinoCalcolato c = CalcolaCedolino(dati);
    std::vector<TVoceCedolino> malattie;
    Currency totale;
    for (const TVoceCedolino& v : c.Voci) {
      if (v.Codice == "MAL") {
        malattie.push_back(v);
        totale += v.Importo;
      }
    }
    ExpectVoci(malattie, caso.righe);
    EXPECT_EQ(c.Figure.FImpMal, totale);
    EXPECT_EQ(c.Figure.FLordo, Euro(1500) - Euro(50 * caso.giorni.size()) + totale);
    EXPECT_EQ(c.Figure.FOreMal, 8.0 * caso.giorni.size());
  }
}

TEST(CalcoloAssenze, SicknessDescriptionAndHalfADailyValue) {
  TDatiCedolino dati = Mese(3, EncodeDate(2024, 1, 1));
  dati.Rapporto.PAGA_MENSILE = Euro(1682.42);  // daily value 56.0807
  Assente(dati, 9, &TPresenza::ORE_MALATTIA);
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  const TVoceCedolino* mal = Voce(c, "MAL");
  ASSERT_NE(mal, nullptr);
  EXPECT_EQ(mal->Descrizione, "Malattia 09/03-09/03");
  // 0.5 x 56.0807 = 28.04035, kept as 28.0404 for the day; the line is 28.04.
  EXPECT_EQ(mal->Importo, Euro(28.04));
}

// Seniority in whole months of 30.4375 days up to the month's last moment.
TEST(CalcoloAssenze, SicknessEntitlementBySeniority) {
  const struct {
    int anno, mese;
    int diritto;
  } casi[] = {{2024, 6, 8}, {2024, 7, 10}, {2025, 11, 10}, {2025, 12, 15}};
  for (const auto& caso : casi) {
    SCOPED_TRACE(::testing::Message() << caso.mese << "/" << caso.anno);
    // Entitlement less one day used earlier in the year: a two-day event gets one paid day.
    TDatiCedolino dati = Mese(caso.mese, EncodeDate(2024, 1, 1));
    dati.Anno = caso.anno;
    for (int i = 0; i < caso.diritto - 1; ++i)
      dati.GiorniMalattia.push_back(EncodeDate(caso.anno, 1, 1) + i);
    Assente(dati, 10, &TPresenza::ORE_MALATTIA);
    Assente(dati, 11, &TPresenza::ORE_MALATTIA);
    dati.Presenze[0].DATA_PRESENZA = EncodeDate(caso.anno, caso.mese, 10);
    dati.Presenze[1].DATA_PRESENZA = EncodeDate(caso.anno, caso.mese, 11);
    dati.Fasce.clear();
    const TCedolinoCalcolato c = CalcolaCedolino(dati);
    ASSERT_NE(Voce(c, "MAL"), nullptr);
    EXPECT_EQ(Voce(c, "MAL")->Importo, Euro(25));
  }
}

TEST(CalcoloAssenze, InjuryEvents) {
  // An injury running on from March: 1 April is its fifth day, so INAIL pays all of April's days.
  TDatiCedolino aprile = Mese(4, EncodeDate(2020, 1, 1));
  for (int g = 28; g <= 31; ++g) aprile.GiorniInfortunio.push_back(EncodeDate(2026, 3, g));
  for (int g = 1; g <= 3; ++g) {
    aprile.GiorniInfortunio.push_back(EncodeDate(2026, 4, g));
    Assente(aprile, g, &TPresenza::ORE_INFORTUNIO);
  }
  aprile.GiorniInfortunio.push_back(EncodeDate(2026, 5, 4));  // after the month: ignored
  TCedolinoCalcolato c = CalcolaCedolino(aprile);
  EXPECT_EQ(Voce(c, "INF"), nullptr);
  ASSERT_NE(Voce(c, "INAIL"), nullptr);
  EXPECT_EQ(Voce(c, "INAIL")->Descrizione, "Infortunio 28/03-03/04 - prestazione INAIL");
  EXPECT_EQ(Voce(c, "INAIL")->Quantita, 3);
  EXPECT_EQ(c.Figure.FImpInf, Currency{});

  // Days 10 to 16: day 1 in full, days 2 to 4 at 60 %, days 5 to 7 INAIL's; an event that ended
  // in an earlier month gives no line.
  TDatiCedolino giugno = Mese(6, EncodeDate(2020, 1, 1));
  giugno.GiorniInfortunio.push_back(EncodeDate(2026, 5, 20));
  for (int g = 10; g <= 16; ++g) {
    giugno.GiorniInfortunio.push_back(EncodeDate(2026, 6, g));
    Assente(giugno, g, &TPresenza::ORE_INFORTUNIO);
  }
  c = CalcolaCedolino(giugno);
  std::vector<TVoceCedolino> infortuni(c.Voci.begin() + 2, c.Voci.begin() + 4);
  ExpectVoci(infortuni, {{"INF", 7, 50, 0, 140, "COMP"}, {"INAIL", 3, 50, 0, 0, "INFO"}});
  EXPECT_EQ(infortuni[0].Descrizione, "Infortunio 10/06-16/06 - quota datore");
  EXPECT_EQ(c.Figure.FImpInf, Euro(140));
  EXPECT_EQ(c.Figure.FLordo, Euro(1500 - 7 * 50 + 140));
}

// The conventional maternity wage: 6.20 above 24 weekly hours, else by the hourly figure. The
// indemnity is 8 hours x 80 % of it, to the cent: 39.68, 54.528 (54.53), 61.504 (61.50), 74.88.
TEST(CalcoloAssenze, MaternityWage) {
  const struct {
    const char* tipo;
    double paga;
    double oreSettimanali;
    double salario, indennita;
  } casi[] = {
      {"ORARIA", 9.61, 30, 6.20, 39.68},   {"ORARIA", 9.61, 20, 8.52, 54.53},
      {"ORARIA", 9.62, 20, 9.61, 61.50},   {"ORARIA", 11.70, 20, 9.61, 61.50},
      {"ORARIA", 11.71, 20, 11.70, 74.88},
      {"MENSILE", 900, 20, 9.61, 61.50},  // 900 / (20 x 52 / 12) = 10.3846
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(::testing::Message() << caso.tipo << " " << caso.paga << " "
                                      << caso.oreSettimanali);
    TDatiCedolino dati = Mese(6, EncodeDate(2020, 1, 1));
    dati.Rapporto.TIPO_RETRIBUZIONE = caso.tipo;
    dati.Rapporto.ORE_SETTIMANALI = caso.oreSettimanali;
    (caso.tipo == std::string("MENSILE") ? dati.Rapporto.PAGA_MENSILE
                                         : dati.Rapporto.PAGA_ORARIA) = Euro(caso.paga);
    Assente(dati, 3, &TPresenza::ORE_MATERNITA);
    Assente(dati, 4, &TPresenza::ORE_CONGEDO);
    const TCedolinoCalcolato c = CalcolaCedolino(dati);
    const TVoceCedolino* mat = Voce(c, "MAT");
    ASSERT_NE(mat, nullptr);
    EXPECT_EQ(mat->Base, Euro(caso.salario));
    EXPECT_EQ(mat->Importo, Euro(caso.indennita));
    EXPECT_EQ(mat->Aliquota, 80);
    EXPECT_EQ(mat->Tipo, "INFO");
    // Leave shows the hourly figure only in a maternity month of 24 hours or fewer.
    const double figura = caso.tipo == std::string("MENSILE") ? 10.3846 : caso.paga;
    EXPECT_EQ(Voce(c, "CNG")->Base, Euro(caso.oreSettimanali <= 24 ? figura : 0));
  }
}

TEST(CalcoloAssenze, LeaveWithoutMaternityAndUnpaidAbsence) {
  TDatiCedolino dati = Mese(6, EncodeDate(2020, 1, 1));
  Assente(dati, 3, &TPresenza::ORE_CONGEDO);
  Assente(dati, 4, &TPresenza::ORE_ASSENZA_NR);
  Assente(dati, 5, &TPresenza::ORE_ASSENZA_NR);
  const TCedolinoCalcolato c = CalcolaCedolino(dati);
  EXPECT_EQ(Codici(c), (std::vector<std::string>{"BASE", "ASSDED", "CNG", "ANR", "FERMAT",
                                                 "PERMAT", "13RATEO", "TFR", "INPS"}));
  EXPECT_EQ(Voce(c, "CNG")->Base, Currency{});
  EXPECT_EQ(Voce(c, "CNG")->Quantita, 8);
  EXPECT_EQ(Voce(c, "ANR")->Quantita, 2);  // days, not hours
  EXPECT_EQ(c.Figure.FOreANR, 16);
  // Neither counts in the gross beyond the deduction of their days.
  EXPECT_EQ(c.Figure.FLordo, Euro(1500 - 3 * 50));
}

}  // namespace
}  // namespace orv
