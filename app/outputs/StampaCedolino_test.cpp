#include "app/outputs/StampaCedolino.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>

#include "app/core/CalcoloCedolino.h"
#include "app/core/LetturaCedolino.h"
#include "app/core/SalvataggioCedolino.h"
#include "app/core/VariazioniRapportoLogica.h"
#include "app/core/VoceCedolino.h"
#include "app/outputs/StampeFastReportLogica.h"
#include "platform/os/FormatFloat.h"
#include "platform/os/FormatSettings.h"
#include "platform/report/Report.h"
#include "platform/report/ReportTesting.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/RapportiDiProva.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

// A relationship of its own terms (no CCNL table), hired in 2025, CUAF, thirteenth month in
// December.
TRapportoCedolino Rapporto(const char* tipo, double pagaOraria, double pagaMensile,
                           double oreSettimanali) {
  TRapportoCedolino r;
  r.TIPO_RETRIBUZIONE = tipo;
  r.PAGA_ORARIA = Currency::FromDouble(pagaOraria);
  r.PAGA_MENSILE = Currency::FromDouble(pagaMensile);
  r.ORE_SETTIMANALI = oreSettimanali;
  r.DATA_ASSUNZIONE = EncodeDate(2025, 1, 7);
  r.CUAF = true;
  r.MODALITA_13 = "DICEMBRE";
  r.LIVELLO = "B";
  r.USA_TABELLA_CCNL = false;
  return r;
}
TRapportoCedolino Orario(double paga = 7.50, double ore = 25) {
  return Rapporto("ORARIA", paga, 0, ore);
}

TPresenza Giorno(int anno, int mese, int giorno, const char* causale) {
  TPresenza p;
  p.DATA_PRESENZA = EncodeDate(anno, mese, giorno);
  p.CAUSALE = causale;
  return p;
}
TPresenza Lavoro(int anno, int mese, int giorno, double ore = 8) {
  TPresenza p = Giorno(anno, mese, giorno, "LAV");
  p.ORE_ORDINARIE = ore;
  return p;
}
// A day of absence of one kind (ORE_MALATTIA, ORE_INFORTUNIO ...) of `ore` hours.
TPresenza Assenza(int anno, int mese, int giorno, const char* causale, double TPresenza::*tipo,
                  double ore = 5) {
  TPresenza p = Giorno(anno, mese, giorno, causale);
  p.*tipo = ore;
  return p;
}
// Days `dal` to `al` of a month, each made by `giorno`.
template <class TFa>
std::vector<TPresenza> Giorni(int dal, int al, TFa giorno) {
  std::vector<TPresenza> giorni;
  for (int g = dal; g <= al; ++g) giorni.push_back(giorno(g));
  return giorni;
}
std::vector<TPresenza> operator+(std::vector<TPresenza> a, const std::vector<TPresenza>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// A working day of overtime only.
TPresenza Straordinario(int giorno, double ore25) {
  TPresenza p = Lavoro(2026, 3, giorno, 0);
  p.ORE_STRAORD_25 = ore25;
  return p;
}

// Ten working days of 8 hours in March 2026: 80 ordinary hours.
std::vector<TPresenza> OttantaOreMarzo() {
  return Giorni(2, 6, [](int g) { return Lavoro(2026, 3, g); }) +
         Giorni(9, 13, [](int g) { return Lavoro(2026, 3, g); });
}

// "1.234,56" as cents.
int64_t Centesimi(const std::string& testo) {
  int64_t centesimi = 0;
  for (const char c : testo)
    if (c >= '0' && c <= '9') centesimi = centesimi * 10 + (c - '0');
  return testo.find(',') == std::string::npos ? centesimi * 100 : centesimi;
}

class StampaCedolino : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    ::setenv("TZ", "Europe/Rome", 1);
    ::tzset();
  }

  StampaCedolino() { Programma.CopyReports(); }

  // Employer "Bianchi Paolo", worker "D'Amico Anna Maria" and the relationship; its ID.
  int NuovoRapporto(const TRapportoCedolino& r, const std::vector<TPresenza>& presenze = {}) {
    const int id = testing::InserisciRapporto(r, "D'Amico", "Anna Maria", "Bianchi");
    Programma.Execute("UPDATE DATORI SET NOME='Paolo',CODICEFISCALE='BNCPLA60A01H501K'");
    Programma.Execute("UPDATE DOMESTICI SET CODICEFISCALE='DMCNMR80A41F839X'");
    testing::InserisciPresenzeSQL(id, presenze);
    return id;
  }
  // The month's payslip computed and saved by the payslip module; its ID.
  int Salva(int id, int anno, int mese) {
    const std::optional<TDatiCedolino> dati = LeggiDatiCedolino(id, anno, mese);
    if (!dati) throw std::runtime_error("no relationship");
    return SalvaCedolino({id, anno, mese}, CalcolaCedolino(*dati).Figure);
  }
  std::unique_ptr<TfrxReport> Stampa(int id, int anno, int mese) {
    std::unique_ptr<TfrxReport> report = PreparaCedolino({id, anno, mese});
    if (!report) throw std::runtime_error("no report");
    return report;
  }
  static const std::string& V(const TfrxReport& report, const std::string& nome) {
    return report.Variables().Value(nome);
  }
  // Item row n as {MV_DESC, MV_QTA, MV_BASE, MV_COMP, MV_TRATT}.
  static std::vector<std::string> Riga(const TfrxReport& report, int n) {
    std::vector<std::string> riga;
    for (const char* tipo : {"MV_DESC", "MV_QTA", "MV_BASE", "MV_COMP", "MV_TRATT"})
      riga.push_back(V(report, tipo + std::to_string(n)));
    return riga;
  }
  static void ExpectRighe(const TfrxReport& report,
                          const std::vector<std::vector<std::string>>& righe) {
    for (int n = 1; n <= 10; ++n) {
      const std::vector<std::string> attesa = n <= static_cast<int>(righe.size())
                                                  ? righe[static_cast<size_t>(n - 1)]
                                                  : std::vector<std::string>(5);
      EXPECT_EQ(Riga(report, n), attesa) << "row " << n;
    }
  }
  // The earnings of the rows inside the gross (not maternity, leave or INAIL's part) less the
  // absence deduction, against LORDO, in cents.
  static int64_t ScartoDalLordo(const TfrxReport& report) {
    int64_t somma = 0;
    for (int n = 1; n <= 10; ++n) {
      const std::vector<std::string> riga = Riga(report, n);
      const std::string& descrizione = riga[0];
      if (descrizione.rfind("Maternita", 0) == 0 || descrizione.rfind("Congedo", 0) == 0 ||
          descrizione.find("prestazione INAIL") != std::string::npos)
        continue;
      somma += Centesimi(riga[3]) - Centesimi(riga[4]);
    }
    return somma - Centesimi(V(report, "LORDO"));
  }

  testing::TProgramFixture Programma{EncodeDate(2026, 4, 15) + EncodeTime(10, 0, 0, 0)};
  testing::TScriptedDialogs Dialoghi;
};

// 19 March is a holiday worked for 8 hours: 8 x 7.50 x 1.6 = 96.00 as holiday work, and the day
// itself a sixth of the 25 weekly hours, 4.1667 h x 7.50 = 31.25. Gross 600.00 + 18.75 + 96.00 +
// 31.25 + 60.00 = 806.00.
TEST_F(StampaCedolino, HourlyMonthPricedAsCalculated) {
  const TPresenza straordinario = Straordinario(16, 2);
  TPresenza festivo = Giorno(2026, 3, 19, "LFES");
  festivo.FESTIVO = true;
  festivo.ORE_LAVORATE_FESTIVO = 8;
  TPresenza ferie = Assenza(2026, 3, 20, "FER", &TPresenza::ORE_FERIE, 8);
  const int id =
      NuovoRapporto(Orario(), OttantaOreMarzo() + std::vector{straordinario, festivo, ferie});
  const int cedolino = Salva(id, 2026, 3);

  const auto report = Stampa(id, 2026, 3);
  ExpectRighe(*report, {{"Ore ordinarie", "80,00", "7,50", "600,00", ""},
                        {"Straordinario 25%", "2,00", "7,50", "18,75", ""},
                        {"Ore festive", "8,00", "7,50", "96,00", ""},
                        {"Festivita non lavorata", "4,1667", "7,50", "31,25", ""},
                        {"Ferie godute", "8,00", "7,50", "60,00", ""}});
  EXPECT_EQ(ScartoDalLordo(*report), 0);
  const std::map<std::string, std::string> attese{
      {"DATORE", "Bianchi Paolo"},
      {"LAVORATORE", "D'Amico Anna Maria"},
      {"IND_DATORE", ""},  // no address stored: nothing, not "- ()"
      {"DATI_PAGAMENTO", "Pagamento: CONTANTI"},
      {"LIVELLO", "B"},
      {"TESTO_LIVELLO", "Livello: B"},
      {"COMP_TITOLO", "COMPOSIZIONE RETRIBUZIONE - valori definiti nel rapporto"},
      {"COMP_MINIMO", "-"},
      {"COMP_INDCCNL", "-"},
      {"COMP_TOTALE", "7,50 / ora"},
      {"TITOLO_DOCUMENTO", "CEDOLINO PAGA - LAVORATORE DOMESTICO"},
      {"PERIODO", "Marzo 2026"},
      {"NUMERO", std::to_string(cedolino)},
      {"DATA_ELAB", "15/04/2026"},
      {"ORE_ORD", "80,00"},
      {"ORE_S25", "2,00"},
      {"ORE_S40", "0,00"},
      {"ORE_FEST", "8,00"},
      {"BASE_ORD", "7,50"},
      {"BASE_S25", "7,50"},
      {"BASE_FEST", "7,50"},
      {"IMP_ORD", "600,00"},
      {"IMP_S25", "18,75"},
      {"IMP_S50", "0,00"},
      {"IMP_FEST", "96,00"},
      {"LORDO", "806,00"},
      {"CAUS_02", "LAV"},
      {"ORE_02", "8,00"},
      {"CAUS_16", "LAV"},
      {"ORE_16", "2,00"},
      {"CAUS_19", "FES"},
      {"ORE_19", "8,00"},
      {"CAUS_20", "FER"},
      {"ORE_20", "8,00"},
      {"CAUS_01", ""},
      {"ORE_31", ""},
  };
  for (const auto& [nome, valore] : attese) EXPECT_EQ(V(*report, nome), valore) << nome;
  EXPECT_TRUE(Dialoghi.Texts().empty());
}

TEST_F(StampaCedolino, MonthlyPayPricesSundayWorkAtTheModulesHourlyPay) {
  TRapportoCedolino r = Rapporto("MENSILE", 6.00, 983.16, 54);
  r.CONVIVENTE = true;
  TPresenza domenica = Giorno(2026, 3, 8, "LDOM");
  domenica.ORE_LAVORATE_DOMENICA = 4;
  // Holidays taken are inside the monthly pay: no row of their own.
  const int id = NuovoRapporto(
      r, OttantaOreMarzo() +
             std::vector{domenica, Assenza(2026, 3, 17, "ANR", &TPresenza::ORE_ASSENZA_NR, 8),
                         Assenza(2026, 3, 18, "FER", &TPresenza::ORE_FERIE, 8)});
  Salva(id, 2026, 3);

  const auto report = Stampa(id, 2026, 3);
  ExpectRighe(*report, {{"Retribuzione mensile", "1,00", "983,16", "983,16", ""},
                        {"Lavoro domenicale", "4,00", "6,00", "38,40", ""},
                        {"Assenze - storno retribuzione", "1,00", "32,772", "", "32,77"}});
  EXPECT_EQ(V(*report, "LORDO"), "988,79");
  EXPECT_EQ(ScartoDalLordo(*report), 0);
  EXPECT_EQ(V(*report, "BASE_ORD"), "983,16");
  EXPECT_EQ(V(*report, "IMP_ORD"), "983,16");
  EXPECT_EQ(V(*report, "BASE_S25"), "6,00");
  EXPECT_EQ(V(*report, "COMP_TOTALE"), "983,16 / mese");
}

// Sick on 19 March (a holiday, Thursday) and 20 March under monthly pay 983.16 (daily value
// 32.7720): the print deducts only the 20th, 32,77, as the calculation does, and the sickness
// rows give the two half days back, 2 x 16.3860 = 32,77; the rows add up to LORDO 983,16.
TEST_F(StampaCedolino, MonthlyPayKeepsAHolidayInsideSicknessPaid) {
  TPresenza festa = Assenza(2026, 3, 19, "MAL", &TPresenza::ORE_MALATTIA, 9);
  festa.FESTIVO = true;
  const int id = NuovoRapporto(Rapporto("MENSILE", 6.00, 983.16, 54),
                               {festa, Assenza(2026, 3, 20, "MAL", &TPresenza::ORE_MALATTIA, 9)});
  Salva(id, 2026, 3);

  const auto report = Stampa(id, 2026, 3);
  ExpectRighe(*report, {{"Retribuzione mensile", "1,00", "983,16", "983,16", ""},
                        {"Assenze - storno retribuzione", "1,00", "32,772", "", "32,77"},
                        {"Malattia 19/03-20/03", "2 gg", "", "32,77", ""}});
  EXPECT_EQ(V(*report, "LORDO"), "983,16");
  EXPECT_EQ(ScartoDalLordo(*report), 0);
}

// Without an hourly pay of its own, monthly pay prices overtime at the monthly pay over the
// month's contractual hours, as the calculation does, never at the monthly pay itself.
TEST_F(StampaCedolino, MonthlyPayWithoutHourlyPayPricesOvertimeFromTheMonthlyPay) {
  const TPresenza straordinario = Straordinario(16, 2);
  const int id = NuovoRapporto(Rapporto("MENSILE", 0, 1300, 30),
                               OttantaOreMarzo() + std::vector{straordinario});
  Salva(id, 2026, 3);

  const auto report = Stampa(id, 2026, 3);
  // 1300 / (30 x 52 / 12) = 10.00; 2 hours at 125 %.
  ExpectRighe(*report, {{"Retribuzione mensile", "1,00", "1.300,00", "1.300,00", ""},
                        {"Straordinario 25%", "2,00", "10,00", "25,00", ""}});
  EXPECT_EQ(V(*report, "BASE_S25"), "10,00");
  EXPECT_EQ(V(*report, "IMP_S25"), "25,00");
  EXPECT_EQ(ScartoDalLordo(*report), 0);
}

// Thirteenth month paid every month, and the totals up to the printed month (a later payslip
// does not count).
TEST_F(StampaCedolino, ThirteenthMonthPaidMonthlyAndTotalsUpToTheMonth) {
  TRapportoCedolino r = Orario();
  r.MODALITA_13 = "MENSILE";
  const int id = NuovoRapporto(r, OttantaOreMarzo() + Giorni(2, 11, [](int g) {
                                    return Lavoro(2026, 2, g);
                                  }) + Giorni(1, 10, [](int g) { return Lavoro(2026, 4, g); }));
  Salva(id, 2026, 2);
  Salva(id, 2026, 3);
  Salva(id, 2026, 4);

  const auto report = Stampa(id, 2026, 3);
  ExpectRighe(*report, {{"Ore ordinarie", "80,00", "7,50", "600,00", ""},
                        {"Tredicesima corrisposta", "1,00", "50,00", "50,00", ""}});
  EXPECT_EQ(V(*report, "LORDO"), "650,00");
  EXPECT_EQ(ScartoDalLordo(*report), 0);
  const std::map<std::string, std::string> attese{
      {"RATEO_13", "50,00"}, {"PAGATA_13", "50,00"}, {"TRED_PROG", "100,00"},
      {"TRED_RES", "0,00"},  {"RATEO_TFR", "48,15"}, {"TFR_PROG", "96,30"},
      {"TFR_RES", "96,30"},  {"FERIE_MAT", "2,17"},  {"FERIE_RES", "4,33"},
      {"PERM_RES", "1,67"},
  };
  for (const auto& [nome, valore] : attese) EXPECT_EQ(V(*report, nome), valore) << nome;
}

// The thirteenth month is a year's: its progressive starts again in January, after December
// paid it, while the severance pay and the holidays and permits left carry on.
TEST_F(StampaCedolino, TheThirteenthMonthsProgressiveStartsAgainWithTheYear) {
  const auto dieci = [](int anno, int mese, int dal, int dal2) {
    return Giorni(dal, dal + 4, [=](int g) { return Lavoro(anno, mese, g); }) +
           Giorni(dal2, dal2 + 4, [=](int g) { return Lavoro(anno, mese, g); });
  };
  const int id = NuovoRapporto(Orario(), dieci(2025, 11, 3, 10) + dieci(2025, 12, 1, 15) +
                                             dieci(2026, 1, 12, 19));
  Salva(id, 2025, 11);
  Salva(id, 2025, 12);
  Salva(id, 2026, 1);

  // Each month 80 hours x 7.50 = 600.00; the 13th accrues 600 / 12 = 50.00, the TFR (600 + 50) /
  // 13.5 = 48.15; holidays 26 / 12 days and permits 25 / 30 x 12 / 12 = 0.8333 hours a month.
  // December pays its 50.00 and November's.
  struct TAttese {
    int Anno, Mese;
    std::map<std::string, std::string> Valori;
  };
  for (const TAttese& caso : std::vector<TAttese>{
           {2025, 12, {{"PAGATA_13", "100,00"}, {"TRED_PROG", "100,00"}, {"TRED_RES", "0,00"},
                       {"TFR_PROG", "96,30"}}},
           {2026, 1, {{"PAGATA_13", "0,00"}, {"TRED_PROG", "50,00"}, {"TRED_RES", "50,00"},
                      {"TFR_PROG", "144,45"}, {"TFR_RES", "144,45"}, {"FERIE_RES", "6,50"},
                      {"PERM_RES", "2,50"}}}}) {
    const auto report = Stampa(id, caso.Anno, caso.Mese);
    for (const auto& [nome, valore] : caso.Valori)
      EXPECT_EQ(V(*report, nome), valore) << nome << " " << caso.Mese << "/" << caso.Anno;
  }
}

// Sickness and injury split their stored amounts over the events to the cent, the last event
// taking the rest: the rows add up to the gross.
TEST_F(StampaCedolino, SicknessAndInjurySumToTheGrossToTheCent) {
  const auto malattia = [](int g) { return Assenza(2026, 3, g, "MAL", &TPresenza::ORE_MALATTIA); };
  const auto infortunio = [](int g) {
    return Assenza(2026, 3, g, "INF", &TPresenza::ORE_INFORTUNIO);
  };
  const int id = NuovoRapporto(Orario(), OttantaOreMarzo() + Giorni(16, 18, malattia) +
                                             Giorni(20, 20, malattia) + Giorni(23, 28, infortunio));
  Salva(id, 2026, 3);

  const auto report = Stampa(id, 2026, 3);
  EXPECT_EQ(V(*report, "MV_DESC2"), "Malattia 16/03-18/03");
  EXPECT_EQ(V(*report, "MV_DESC3"), "Malattia 20/03-20/03");
  EXPECT_EQ(V(*report, "MV_DESC4"), "Infortunio 23/03-28/03 - quota datore");
  EXPECT_EQ(V(*report, "MV_DESC5"), "Infortunio 23/03-28/03 - prestazione INAIL");
  EXPECT_EQ(ScartoDalLordo(*report), 0);
}

struct TCasoLimite {
  const char* Nome;
  TRapportoCedolino Rapporto;
  std::vector<TPresenza> Presenze;
  int Anno, Mese;
  std::string Dopo;  // SQL run on the saved payslip, with ":C" its ID
  std::vector<std::pair<std::string, std::string>> Attesi;
};

TEST_F(StampaCedolino, EdgeCasesOfTheRows) {
  const auto mal = [](int anno, int mese, int g) {
    return Assenza(anno, mese, g, "MAL", &TPresenza::ORE_MALATTIA);
  };
  const auto mat = [](int g) { return Assenza(2026, 3, g, "MAT", &TPresenza::ORE_MATERNITA, 4); };
  TPresenza riposo = Giorno(2026, 3, 1, "RIP");
  TPresenza festa = Giorno(2026, 3, 19, "LAV");
  festa.FESTIVO = true;
  TPresenza congedo = Assenza(2026, 3, 25, "CNG", &TPresenza::ORE_CONGEDO, 4);
  const std::vector<TCasoLimite> casi{
      {"sickness in two events splits 3.5 / 4.5 and 1 / 4.5",
       Orario(),
       Giorni(3, 7, [&](int g) { return mal(2026, 3, g); }) +
           Giorni(20, 21, [&](int g) { return mal(2026, 3, g); }),
       2026,
       3,
       "UPDATE CEDOLINI SET IMPORTO_MALATTIA=90 WHERE ID=:C",
       {{"MV_DESC1", "Malattia 03/03-07/03"},
        {"MV_QTA1", "5 gg"},
        {"MV_BASE1", ""},
        {"MV_COMP1", "70,00"},
        {"MV_DESC2", "Malattia 20/03-21/03"},
        {"MV_QTA2", "2 gg"},
        {"MV_COMP2", "20,00"},
        {"MV_DESC3", ""}}},
      {"three events of equal weight: 33,33 and 33,33, the last the rest, 33,34",
       Orario(),
       {mal(2026, 3, 3), mal(2026, 3, 5), mal(2026, 3, 7)},
       2026,
       3,
       "UPDATE CEDOLINI SET IMPORTO_MALATTIA=100 WHERE ID=:C",
       {{"MV_DESC1", "Malattia 03/03-03/03"},
        {"MV_COMP1", "33,33"},
        {"MV_DESC2", "Malattia 05/03-05/03"},
        {"MV_COMP2", "33,33"},
        {"MV_DESC3", "Malattia 07/03-07/03"},
        {"MV_COMP3", "33,34"},
        {"MV_DESC4", ""}}},
      {"sickness across the clock change is one event",
       Orario(),
       Giorni(24, 27, [&](int g) { return mal(2026, 10, g); }),
       2026,
       10,
       "UPDATE CEDOLINI SET IMPORTO_MALATTIA=50 WHERE ID=:C",
       {{"MV_DESC1", "Malattia 24/10-27/10"},
        {"MV_QTA1", "4 gg"},
        {"MV_COMP1", "50,00"},
        {"MV_DESC2", ""}}},
      {"an injury begun in June counts its July days from its first day",
       Orario(),
       Giorni(28, 30,
              [](int g) { return Assenza(2026, 6, g, "INF", &TPresenza::ORE_INFORTUNIO); }) +
           Giorni(1, 6,
                  [](int g) { return Assenza(2026, 7, g, "INF", &TPresenza::ORE_INFORTUNIO); }),
       2026,
       7,
       "UPDATE CEDOLINI SET IMPORTO_INFORTUNIO=40 WHERE ID=:C",
       {{"MV_DESC1", "Infortunio 28/06-06/07 - quota datore"},
        {"MV_QTA1", "6 gg"},
        {"MV_COMP1", "40,00"},
        {"MV_DESC2", "Infortunio 28/06-06/07 - prestazione INAIL"},
        {"MV_QTA2", "5 gg"},
        {"MV_COMP2", ""},
        {"MV_DESC3", ""}}},
      {"maternity above 24 weekly hours: 6.20",
       Orario(7.50, 25),
       Giorni(2, 3, mat),
       2026,
       3,
       "",
       {{"MV_DESC1", "Maternita 02/03-03/03 - INPS (fuori netto)"},
        {"MV_QTA1", "2 gg"},
        {"MV_BASE1", "80%"},
        {"MV_COMP1", "39,68"}}},
      {"maternity at 20 weekly hours and 10.00 an hour: 9.61",
       Orario(10.00, 20),
       Giorni(2, 3, mat),
       2026,
       3,
       "",
       {{"MV_DESC1", "Maternita 02/03-03/03 - INPS (fuori netto)"}, {"MV_COMP1", "61,50"}}},
      {"maternity of monthly pay without an hourly pay: by the monthly pay over the hours",
       Rapporto("MENSILE", 0, 1300, 20),
       Giorni(2, 3, mat),
       2026,
       3,
       "",
       {{"MV_DESC3", "Maternita 02/03-03/03 - INPS (fuori netto)"}, {"MV_COMP3", "74,88"}}},
      {"leave: a row per event without an amount",
       Orario(),
       {congedo},
       2026,
       3,
       "",
       {{"MV_DESC1", "Congedo 25/03-25/03 - non indennizzato"},
        {"MV_QTA1", "1 gg"},
        {"MV_BASE1", ""},
        {"MV_COMP1", ""}}},
      {"without an hourly pay overtime has no row, as in the calculation",
       Orario(0),
       {Lavoro(2026, 3, 2), Straordinario(3, 2)},
       2026,
       3,
       "",
       {{"MV_DESC1", "Ore ordinarie"}, {"MV_COMP1", "0,00"}, {"MV_DESC2", ""}, {"IMP_S25", "0,00"}}},
      {"days: a rest day, a working day without hours, a holiday",
       Orario(),
       {riposo, Lavoro(2026, 3, 2, 0), festa},
       2026,
       3,
       "",
       {{"CAUS_01", "RIP"},
        {"ORE_01", "0,00"},
        {"CAUS_02", "LAV"},
        {"ORE_02", ""},
        {"CAUS_19", "FES"},
        {"ORE_19", ""}}},
  };
  for (const TCasoLimite& caso : casi) {
    SCOPED_TRACE(caso.Nome);
    const int id = NuovoRapporto(caso.Rapporto, caso.Presenze);
    const int cedolino = Salva(id, caso.Anno, caso.Mese);
    if (!caso.Dopo.empty()) {
      std::string sql = caso.Dopo;
      sql.replace(sql.find(":C"), 2, std::to_string(cedolino));
      Programma.Execute(sql);
    }
    const auto report = Stampa(id, caso.Anno, caso.Mese);
    for (const auto& [nome, valore] : caso.Attesi) EXPECT_EQ(V(*report, nome), valore) << nome;
  }
}

// A rest day shows "0,00" with a comma whatever the separators in force; other figures follow them.
TEST_F(StampaCedolino, RestDayReadsZeroWithACommaInAnyLocale) {
  const int id = NuovoRapporto(Orario(), {Giorno(2026, 3, 1, "rip"), Lavoro(2026, 3, 2)});
  Salva(id, 2026, 3);
  TFormatSettings punto = TFormatSettings::Italian();
  punto.DecimalSeparator = '.';
  punto.ThousandSeparator = ',';
  const TScopedFormatSettings impostazioni(punto);
  const auto report = Stampa(id, 2026, 3);
  EXPECT_EQ(V(*report, "ORE_01"), "0,00");
  EXPECT_EQ(V(*report, "ORE_02"), "8.00");
  EXPECT_EQ(V(*report, "LORDO"), "60.00");
}

// Eleven kinds of row: the first ten fill the template, the eleventh is counted and told.
TEST_F(StampaCedolino, RowsBeyondTheTenthAreCountedAndTold) {
  TPresenza straordinari = Straordinario(16, 1);
  straordinari.ORE_STRAORD_40 = 1;
  straordinari.ORE_STRAORD_50 = 1;
  TPresenza lavoroFestivo = Giorno(2026, 3, 17, "LFES");
  lavoroFestivo.ORE_LAVORATE_FESTIVO = 2;
  TPresenza domenica = Giorno(2026, 3, 22, "LDOM");
  domenica.ORE_LAVORATE_DOMENICA = 2;
  TPresenza festivita = Giorno(2026, 3, 19, "FES");
  festivita.FESTIVO = true;
  festivita.ORE_LAVORATE_FESTIVO = 8;
  const int id = NuovoRapporto(
      Orario(),
      OttantaOreMarzo() + std::vector{straordinari, lavoroFestivo, domenica, festivita,
                                      Assenza(2026, 3, 20, "FER", &TPresenza::ORE_FERIE, 8),
                                      Assenza(2026, 3, 23, "PER", &TPresenza::ORE_PERMESSO, 2),
                                      Assenza(2026, 3, 24, "MAL", &TPresenza::ORE_MALATTIA, 8)});
  Programma.Execute(
      "INSERT INTO VOCI_CEDOLINO (IDRAPPORTO,ANNO,MESE,ORDINE,CODICE,DESCRIZIONE,"
      "QUANTITA,BASE,IMPORTO,TIPO,MANUALE) VALUES (" +
      std::to_string(id) + ",2026,3,1,'RIMB','Rimborso spese',1,12,12,'COMPETENZA',True)");
  Salva(id, 2026, 3);

  const auto report = Stampa(id, 2026, 3);
  const std::vector<std::string> descrizioni{
      "Ore ordinarie",       "Straordinario 25%",   "Straordinario 40%",      "Straordinario 50%",
      "Ore festive",         "Lavoro domenicale",   "Festivita non lavorata", "Ferie godute",
      "Permessi retribuiti", "Malattia 24/03-24/03"};
  for (int n = 1; n <= 10; ++n)
    EXPECT_EQ(V(*report, "MV_DESC" + std::to_string(n)), descrizioni[n - 1]);
  EXPECT_EQ(
      Dialoghi.Texts(),
      std::vector<std::string>{"Righe del cedolino non stampate: 1 (il modello ne contiene 10)."});
  EXPECT_EQ(Dialoghi.Records().at(0).Caption, MessageCaption(mtInformation));
}

// The termination payslip: its title, the settlement's lines and a manual deduction among the rows.
TEST_F(StampaCedolino, SettlementPayslipShowsItsTitleAndLines) {
  TRapportoCedolino r = Orario();
  r.DATA_CESSAZIONE = EncodeDate(2026, 3, 31);
  const int id = NuovoRapporto(r, OttantaOreMarzo());
  Programma.Execute(
      "INSERT INTO LIQUIDAZIONI_RAPPORTO (IDRAPPORTO,DATA_CESSAZIONE,IMPORTO_FERIE,"
      "IMPORTO_PERMESSI,TFR_DA_LIQUIDARE,TRATTENUTE,TOTALE_LIQUIDAZIONE) VALUES (" +
      std::to_string(id) + ",'31/03/2026',100,4.67,500,20,584.67)");
  Programma.Execute(
      "INSERT INTO VOCI_CEDOLINO (IDRAPPORTO,ANNO,MESE,ORDINE,CODICE,DESCRIZIONE,"
      "QUANTITA,BASE,IMPORTO,TIPO,MANUALE) VALUES (" +
      std::to_string(id) + ",2026,3,1,'ACC','Acconto',1,30,-30,'TRATTENUTA',True)");
  Salva(id, 2026, 3);

  const auto report = Stampa(id, 2026, 3);
  EXPECT_EQ(V(*report, "TITOLO_DOCUMENTO"), "CEDOLINO DI CESSAZIONE - LAVORATORE DOMESTICO");
  ExpectRighe(*report, {{"Ore ordinarie", "80,00", "7,50", "600,00", ""},
                        {"Acconto", "1,00", "30,00", "", "30,00"},
                        {"Liquidazione ferie residue", "1,00", "100,00", "100,00", ""},
                        {"Liquidazione permessi residui", "1,00", "4,67", "4,67", ""},
                        {"TFR da liquidare", "1,00", "500,00", "500,00", ""},
                        {"Trattenute cessazione", "1,00", "20,00", "", "20,00"}});
  // Every amount paid is a row: earnings less deductions, less the worker's INPS, are the net.
  int64_t righe = 0;
  for (int n = 1; n <= 10; ++n) {
    const std::vector<std::string> riga = Riga(*report, n);
    righe += Centesimi(riga[3]) - Centesimi(riga[4]);
  }
  EXPECT_EQ(righe - Centesimi(V(*report, "INPS_LAV")), Centesimi(V(*report, "NETTO")));
}

// The termination payslip shows the residues left after the settlement it pays. February and
// March of 80 hours at 7.50 each accrue 26 / 12 = 2.1667 days of holidays, 25 / 30 = 0.8333 hours
// of permits, 600 / 12 = 50.00 of thirteenth month and 650 / 13.5 = 48.15 of severance pay.
TEST_F(StampaCedolino, TerminationPayslipShowsTheResiduesLeftAfterItsSettlement) {
  TRapportoCedolino r = Orario();
  r.DATA_CESSAZIONE = EncodeDate(2026, 3, 31);
  const int id = NuovoRapporto(
      r, Giorni(2, 11, [](int g) { return Lavoro(2026, 2, g); }) + OttantaOreMarzo());
  Salva(id, 2026, 2);
  struct TCaso {
    const char* Nome;
    // FERIE_RESIDUE, IMPORTO_FERIE, PERMESSI_RESIDUI, IMPORTO_PERMESSI, TREDICESIMA_RESIDUA,
    // TFR_MATURATO, TFR_DA_LIQUIDARE as the settlement stored them.
    const char* Liquidazione;
    std::map<std::string, std::string> Attese;
  };
  for (const TCaso& caso : std::vector<TCaso>{
           {"settled with March: nothing is left",
            "4.3333,134.51,1.6667,2.08,100,96.30,96.30",
            {{"FERIE_RES", "0,00"}, {"PERM_RES", "0,00"}, {"TRED_RES", "0,00"},
             {"TFR_RES", "0,00"}, {"TRED_PROG", "100,00"}, {"TFR_PROG", "96,30"}}},
           {"settled before March was saved: March's accruals are left",
            "2.1667,67.26,0.8333,1.04,50,48.15,48.15",
            {{"FERIE_RES", "2,17"}, {"PERM_RES", "0,83"}, {"TRED_RES", "50,00"},
             {"TFR_RES", "48,15"}, {"TRED_PROG", "100,00"}, {"TFR_PROG", "96,30"}}},
           {"holidays and permits without a line are still owed",
            "4.3333,0,1.6667,0,100,96.30,90",
            {{"FERIE_RES", "4,33"}, {"PERM_RES", "1,67"}, {"TRED_RES", "0,00"},
             {"TFR_RES", "0,00"}}}}) {
    Programma.Execute("DELETE FROM LIQUIDAZIONI_RAPPORTO");
    Programma.Execute(
        "INSERT INTO LIQUIDAZIONI_RAPPORTO (IDRAPPORTO,DATA_CESSAZIONE,FERIE_RESIDUE,"
        "IMPORTO_FERIE,PERMESSI_RESIDUI,IMPORTO_PERMESSI,TREDICESIMA_RESIDUA,TFR_MATURATO,"
        "TFR_DA_LIQUIDARE,TOTALE_LIQUIDAZIONE) VALUES (" +
        std::to_string(id) + ",'31/03/2026'," + caso.Liquidazione + ",500)");
    Salva(id, 2026, 3);
    const auto report = Stampa(id, 2026, 3);
    for (const auto& [nome, valore] : caso.Attese)
      EXPECT_EQ(V(*report, nome), valore) << nome << ": " << caso.Nome;
  }
  // February's ordinary payslip pays no settlement: its residues are what it leaves.
  const auto febbraio = Stampa(id, 2026, 2);
  EXPECT_EQ(V(*febbraio, "FERIE_RES"), "2,17");
  EXPECT_EQ(V(*febbraio, "TRED_RES"), "50,00");
  EXPECT_EQ(V(*febbraio, "TFR_RES"), "48,15");
}

TEST_F(StampaCedolino, PrintsTheNewestPayslipOfTheMonth) {
  const int id = NuovoRapporto(Orario(), OttantaOreMarzo());
  Salva(id, 2026, 3);
  Programma.Execute(
      "INSERT INTO CEDOLINI (IDRAPPORTO,ANNO,MESE,TIPO_RETRIBUZIONE,PAGA_BASE,LORDO) "
      "VALUES (" +
      std::to_string(id) + ",2026,3,'ORARIA',7.5,123.45)");
  const auto report = Stampa(id, 2026, 3);
  EXPECT_EQ(V(*report, "NUMERO"), Programma.Value("SELECT MAX(ID) FROM CEDOLINI"));
  EXPECT_EQ(V(*report, "LORDO"), "123,45");
}

// An overtime percentage changed in an earlier month prices the month; the row keeps its name.
TEST_F(StampaCedolino, OvertimePercentageInForcePricesTheRow) {
  Programma.Execute(
      "INSERT INTO PARAMETRI_CEDOLINO (DECORRENZA,CODICE,VALORE) VALUES ('15/02/2026','STR25',30)");
  const TPresenza straordinario = Straordinario(16, 2);
  const int id = NuovoRapporto(Orario(), OttantaOreMarzo() + std::vector{straordinario});
  Salva(id, 2026, 3);

  const auto report = Stampa(id, 2026, 3);
  EXPECT_EQ(Riga(*report, 2),
            (std::vector<std::string>{"Straordinario 25%", "2,00", "7,50", "19,50", ""}));
  EXPECT_EQ(V(*report, "IMP_S25"), "19,50");
  EXPECT_EQ(ScartoDalLordo(*report), 0);
}

TEST_F(StampaCedolino, PaymentTextAndCCNLComposition) {
  TRapportoCedolino r = testing::RapportoCCNL("ORARIA", "B", false, 20, EncodeDate(2025, 1, 7));
  const int id = NuovoRapporto(r, OttantaOreMarzo());
  Programma.Execute(
      "UPDATE DATORI SET INDIRIZZO='Via Roma 1',CAP='00100',COMUNE='Roma',PROVINCIA='RM'");
  Programma.Execute("UPDATE DOMESTICI SET IBAN='IT60X0542811101000000123456'");
  Salva(id, 2026, 3);
  const struct {
    const char* Modalita;
    const char* Testo;
  } pagamenti[] = {{"  ", "Pagamento: CONTANTI"},
                   {"bonifico", "Pagamento: BONIFICO\nIBAN: IT60X0542811101000000123456"},
                   {"ASSEGNO", "Pagamento: ASSEGNO"}};
  for (const auto& p : pagamenti) {
    Programma.Execute(std::string("UPDATE RAPPORTI_LAVORO SET MODALITA_PAGAMENTO='") + p.Modalita +
                      "'");
    EXPECT_EQ(V(*Stampa(id, 2026, 3), "DATI_PAGAMENTO"), p.Testo) << p.Modalita;
  }
  const auto report = Stampa(id, 2026, 3);
  EXPECT_EQ(V(*report, "IND_DATORE"), "Via Roma 1 - 00100 Roma (RM)");
  EXPECT_EQ(V(*report, "COMP_TITOLO"),
            "COMPOSIZIONE RETRIBUZIONE - Livello B - CCNL dal 01/01/2026");
  EXPECT_EQ(V(*report, "COMP_MINIMO"), "7,01 / ora");
  EXPECT_EQ(V(*report, "COMP_INDCCNL"), "0,00");
  EXPECT_EQ(V(*report, "COMP_TOTALE"), "7,01 / ora");
  EXPECT_EQ(V(*report, "BASE_ORD"), "7,01");
}

TEST_F(StampaCedolino, StopsWithItsMessage) {
  const int id = NuovoRapporto(Orario(), OttantaOreMarzo());
  EXPECT_EQ(PreparaCedolino({0, 2026, 3}), nullptr);
  EXPECT_EQ(PreparaCedolino({id, 2026, 3}), nullptr);
  std::filesystem::remove(Programma.Folder() + "Reports/CedolinoDomestico.fr3");
  Salva(id, 2026, 3);
  EXPECT_EQ(PreparaCedolino({id, 2026, 3}), nullptr);
  EXPECT_EQ(Dialoghi.Texts(),
            (std::vector<std::string>{
                "Selezionare un rapporto.",
                "Cedolino non trovato. Calcolarlo e salvarlo prima della stampa.",
                "Modello non trovato: " + Programma.Folder() + "Reports/CedolinoDomestico.fr3"}));
}

// The gross of a payslip's PDF: the first amount under the "Lordo" title of the totals band.
int64_t LordoStampato(const std::vector<std::string>& righe) {
  for (size_t i = 0; i + 1 < righe.size(); ++i) {
    if (righe[i].rfind("Lordo Contributi INPS lavoratore", 0) != 0) continue;
    return Centesimi(righe[i + 1].substr(0, righe[i + 1].find(' ')));
  }
  ADD_FAILURE() << "no gross in the PDF";
  return 0;
}

// The lines of a PDF's text with their runs of blanks made one blank, the empty ones left out.
std::vector<std::string> RighePdf(const std::string& testo) {
  std::vector<std::string> righe;
  std::istringstream linee(testo);
  for (std::string linea; std::getline(linee, linea);) {
    std::istringstream parole(linea);
    std::string riga, parola;
    while (parole >> parola) riga += (riga.empty() ? "" : " ") + parola;
    if (!riga.empty()) righe.push_back(riga);
  }
  return righe;
}

// Each item row (description, quantity, base, earning) stands on a line of the PDF, and the
// earnings add up to the gross the PDF prints.
void ExpectRighePdf(const std::vector<std::string>& pdf,
                    const std::vector<std::vector<std::string>>& righe) {
  int64_t somma = 0;
  for (const std::vector<std::string>& r : righe) {
    const std::string riga = r[0] + " " + r[1] + " " + r[2] + " " + r[3];
    EXPECT_TRUE(std::any_of(pdf.begin(), pdf.end(), [&](const std::string& linea) {
      return linea.find(riga) != std::string::npos;
    })) << riga;
    somma += Centesimi(r[3]);
  }
  EXPECT_EQ(somma, LordoStampato(pdf));
}

// The three worked cases of the holidays, from attendance generated by the attendance form and
// payslips saved by the payslip module, filed as PDF: every row is there and their amounts add up
// to the gross printed beside them.
//  (A) April 2026, hourly B 7.01, 20 hours (Mon 8, Wed 8, Fri 4), hired 1 April: 80 ordinary hours
//      560.80; Easter Monday and 25 April 2 x 20 / 6 h = 6.67 h, 46.73; gross 607.53.
//  (B) June 2026, the same, 4 overtime hours on 15 June: 616.88 + 35.05 + 2 June's 3.33 h 23.37 =
//      675.30.
//  (C) November 2026, live-in BS monthly 1053.39, 54 hours Monday to Saturday: 1 November a
//      Sunday adds 1053.39 / 26 = 40.52; gross 1093.91.
TEST_F(StampaCedolino, HolidayCasesPrintedAddUpToTheirGross) {
  const int orario =
      testing::InserisciRapporto(testing::RapportoCCNL("ORARIA", "B", false, 20,
                                                       EncodeDate(2026, 4, 1)),
                                 "D'Amico", "Anna Maria", "Bianchi");
  testing::InserisciOrario(orario, {8, 0, 8, 0, 4, 0, 0});
  const int mensile =
      testing::InserisciRapporto(testing::RapportoCCNL("MENSILE", "BS", true, 54,
                                                       EncodeDate(2025, 9, 1)),
                                 "Esposito", "Rita", "Bianchi");
  testing::InserisciOrario(mensile, {9, 9, 9, 9, 9, 9, 0});
  Programma.Execute("UPDATE DATORI SET NOME='Paolo'");
  testing::GeneraPresenze(orario, 2026, 4);
  testing::GeneraPresenze(orario, 2026, 6);
  testing::GeneraPresenze(mensile, 2026, 11);
  Programma.Execute("UPDATE PRESENZE SET ORE_STRAORD_25=4 WHERE IDRAPPORTO=" +
                    std::to_string(orario) + " AND DATA_PRESENZA='15/06/2026'");

  using Righe = std::vector<std::vector<std::string>>;
  const struct {
    const char* caso;
    int id, mese;
    const char* file;
    Righe righe;
    const char* lordo;
  } casi[] = {
      {"A", orario, 4, "Bianchi_Paolo/D'Amico_Anna_Maria/Cedolino_2026_04_D'Amico_Anna_Maria.pdf",
       {{"Ore ordinarie", "80,00", "7,01", "560,80", ""},
        {"Festivita non lavorata", "6,6667", "7,01", "46,73", ""}},
       "607,53"},
      {"B", orario, 6, "Bianchi_Paolo/D'Amico_Anna_Maria/Cedolino_2026_06_D'Amico_Anna_Maria.pdf",
       {{"Ore ordinarie", "88,00", "7,01", "616,88", ""},
        {"Straordinario 25%", "4,00", "7,01", "35,05", ""},
        {"Festivita non lavorata", "3,3333", "7,01", "23,37", ""}},
       "675,30"},
      {"C", mensile, 11, "Bianchi_Paolo/Esposito_Rita/Cedolino_2026_11_Esposito_Rita.pdf",
       {{"Retribuzione mensile", "1,00", "1.053,39", "1.053,39", ""},
        {"Festivita coincidente con domenica", "1,00", "40,515", "40,52", ""}},
       "1.093,91"},
  };
  const TStampeFastReportLogica frame(PreparazioniDocumenti());
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.caso);
    Salva(caso.id, 2026, caso.mese);
    const auto report = Stampa(caso.id, 2026, caso.mese);
    ExpectRighe(*report, caso.righe);
    EXPECT_EQ(V(*report, "LORDO"), caso.lordo);

    frame.CedolinoPDF({caso.id, 2026, caso.mese});
    const std::vector<std::string> pdf =
        RighePdf(testing::PdfText(Programma.Folder() + "CedoliniPDF/2026/" + caso.file));
    ExpectRighePdf(pdf, caso.righe);
    EXPECT_EQ(LordoStampato(pdf), Centesimi(caso.lordo));
  }
}

// "7,0149" as ten-thousandths.
int64_t DecimiDiMillesimo(const std::string& testo) {
  const size_t virgola = testo.find(',');
  const std::string decimali =
      (virgola == std::string::npos ? std::string() : testo.substr(virgola + 1)) + "0000";
  return Centesimi(testo.substr(0, virgola)) * 100 + std::stoll(decimali.substr(0, 4));
}

// A pay kept with four decimals, 7.0149 an hour, 25 weekly hours, March 2026: 14 days of 8.25
// ordinary hours, 2 overtime hours on the 24th, 19 March a holiday not worked and 8 hours of
// holidays taken on the 20th. Every row shows its quantity and the pay with the decimals they
// hold, on the screen and on paper, and quantity x pay (x 1.25 for the overtime) is the amount:
//   Ore ordinarie          115,50 x 7,0149          = 810,22095 -> 810,22
//   Straordinario 25%        2,00 x 7,0149 x 1,25   =  17,53725 ->  17,54
//   Festivita non lavorata 4,1667 x 7,0149 (25 / 6 h) = 29,2290 ->  29,23
//   Ferie godute             8,00 x 7,0149          =  56,1192  ->  56,12
// gross 913,11.
TEST_F(StampaCedolino, APayWithFourDecimalsIsShownAndPrintedWithThemAndEveryRowAddsUp) {
  std::vector<TPresenza> presenze = OttantaOreMarzo();
  for (const int giorno : {16, 17, 18, 23}) presenze.push_back(Lavoro(2026, 3, giorno));
  for (TPresenza& p : presenze) p.ORE_ORDINARIE = 8.25;
  TPresenza festivo = Giorno(2026, 3, 19, "FES");
  festivo.FESTIVO = true;
  presenze.push_back(festivo);
  presenze.push_back(Assenza(2026, 3, 20, "FER", &TPresenza::ORE_FERIE, 8));
  presenze.push_back(Straordinario(24, 2));
  const int id = NuovoRapporto(Orario(7.0149), presenze);

  const std::vector<std::vector<std::string>> righe = {
      {"Ore ordinarie", "115,50", "7,0149", "810,22", ""},
      {"Straordinario 25%", "2,00", "7,0149", "17,54", ""},
      {"Festivita non lavorata", "4,1667", "7,0149", "29,23", ""},
      {"Ferie godute", "8,00", "7,0149", "56,12", ""}};
  for (const auto& r : righe) {
    const int64_t maggiorazione = r[0] == "Straordinario 25%" ? 125 : 100;
    const int64_t importo =
        DecimiDiMillesimo(r[1]) * DecimiDiMillesimo(r[2]) * maggiorazione / 100;  // 10^-8
    EXPECT_EQ((importo + 500'000) / 1'000'000, Centesimi(r[3])) << r[0];
  }

  // The screen: the payslip form's grid rows.
  const std::optional<TDatiCedolino> dati = LeggiDatiCedolino(id, 2026, 3);
  ASSERT_TRUE(dati);
  std::vector<std::array<std::string, 7>> schermo;
  for (const TVoceCedolino& voce : CalcolaCedolino(*dati).Voci)
    if (voce.Tipo == kVoceCompetenza) schermo.push_back(TestiVoce(voce));
  EXPECT_EQ(schermo, (std::vector<std::array<std::string, 7>>{
                         {"ORD", "Ore ordinarie", "115,50", "7,0149", "", "810,22", "COMP"},
                         {"STR25", "Straordinario", "2,00", "7,0149", "25,00%", "17,54", "COMP"},
                         {"FES", "Festivita non lavorata", "4,1667", "7,0149", "", "29,23", "COMP"},
                         {"FER", "Ferie godute", "8,00", "7,0149", "", "56,12", "COMP"}}));

  // Paper: the print's values and the filed PDF as pdftotext reads it.
  Salva(id, 2026, 3);
  const auto report = Stampa(id, 2026, 3);
  ExpectRighe(*report, righe);
  EXPECT_EQ(V(*report, "LORDO"), "913,11");
  for (const auto& [nome, valore] : std::map<std::string, std::string>{
           {"BASE_ORD", "7,0149"}, {"BASE_S25", "7,0149"}, {"COMP_TOTALE", "7,0149 / ora"}})
    EXPECT_EQ(V(*report, nome), valore) << nome;
  TStampeFastReportLogica(PreparazioniDocumenti()).CedolinoPDF({id, 2026, 3});
  const std::vector<std::string> pdf = RighePdf(testing::PdfText(
      Programma.Folder() +
      "CedoliniPDF/2026/Bianchi_Paolo/D'Amico_Anna_Maria/Cedolino_2026_03_D'Amico_Anna_Maria.pdf"));
  ExpectRighePdf(pdf, righe);
  for (const char* riga : {"Ore ordinarie 115,50 7,0149 810,22", "7,0149 / ora"})
    EXPECT_TRUE(std::any_of(pdf.begin(), pdf.end(), [&](const std::string& linea) {
      return linea.find(riga) != std::string::npos;
    })) << riga;
}

std::string Contenuto(const std::string& percorso) {
  std::ifstream file(percorso, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// "Cedolino PDF" through the printing frame: archived under the employer and the worker, then
// replaced only after a Yes.
// A payslip whose worker has no codice fiscale is printed all the same, after a warning naming
// what it lacks.
TEST_F(StampaCedolino, AMissingCodiceFiscaleIsNamedAndThePayslipStillPrintsWithoutBareLabels) {
  const int id = NuovoRapporto(Orario(), OttantaOreMarzo());
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET LIVELLO=' '");
  Salva(id, 2026, 3);
  Programma.Execute("UPDATE DOMESTICI SET CODICEFISCALE=NULL,INDIRIZZO='Via Po 1'");
  TStampeFastReportLogica(PreparazioniDocumenti()).CedolinoPDF({id, 2026, 3});
  const std::string pdf = Programma.Folder() +
                          "CedoliniPDF/2026/Bianchi_Paolo/D'Amico_Anna_Maria/"
                          "Cedolino_2026_03_D'Amico_Anna_Maria.pdf";
  ASSERT_EQ(Dialoghi.Records().size(), 2u);
  EXPECT_EQ(Dialoghi.Records()[0].Caption, "Attenzione");
  EXPECT_EQ(Dialoghi.Records()[0].Text,
            "Dati mancanti nel documento:\n- codice fiscale del lavoratore (D'Amico Anna Maria)"
            "\n\nIl documento viene prodotto comunque: completare i dati nelle anagrafiche.");
  EXPECT_EQ(Dialoghi.Records()[1].Text, "Cedolino PDF archiviato in:\n" + pdf);
  // The worker's box has no bare "C.F." line; the employer's keeps its own.
  const std::string testo = testing::PdfText(pdf);
  EXPECT_NE(testo.find("D'Amico Anna Maria"), std::string::npos);
  const size_t codice = testo.find("C.F. BNCPLA60A01H501K");
  EXPECT_NE(codice, std::string::npos) << testo;
  EXPECT_EQ(testo.find("C.F.", codice + 1), std::string::npos) << testo;
  EXPECT_EQ(testo.rfind("C.F.", codice - 1), std::string::npos) << testo;
  // Nor a bare "Livello:" for a level left blank.
  EXPECT_EQ(testo.find("Livello"), std::string::npos) << testo;
  // Each party's box holds the lines known, the employer's tax code and the worker's street,
  // with no empty row for the employer's address or the worker's tax code.
  auto report = Stampa(id, 2026, 3);
  EXPECT_EQ(V(*report, "DATI_DATORE"), "C.F. BNCPLA60A01H501K");
  EXPECT_EQ(V(*report, "DATI_LAVORATORE"), "Via Po 1");
  testing::ReportText(*report, Programma.Folder() + "parti.pdf");
  EXPECT_EQ(testing::EmptyFramedBoxesAbove(report->PreparedReport().Pages.at(0),
                                           "Pagamento: CONTANTI"),
            0);
}

TEST_F(StampaCedolino, PdfArchivedAndReplacedOnlyAfterYes) {
  const TPresenza straordinario = Straordinario(16, 2);
  TPresenza festivo = Giorno(2026, 3, 19, "LFES");
  festivo.ORE_LAVORATE_FESTIVO = 8;
  const int id = NuovoRapporto(
      Orario(),
      OttantaOreMarzo() + std::vector{straordinario, festivo,
                                      Assenza(2026, 3, 20, "FER", &TPresenza::ORE_FERIE, 8)});
  Salva(id, 2026, 3);
  const TStampeFastReportLogica frame(PreparazioniDocumenti());
  const std::string pdf = Programma.Folder() +
                          "CedoliniPDF/2026/Bianchi_Paolo/D'Amico_Anna_Maria/"
                          "Cedolino_2026_03_D'Amico_Anna_Maria.pdf";

  frame.CedolinoPDF({id, 2026, 3});
  ASSERT_EQ(Dialoghi.Texts(), std::vector<std::string>{"Cedolino PDF archiviato in:\n" + pdf});
  const std::string info = testing::RunTool("pdfinfo " + testing::Quoted(pdf));
  EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
  std::istringstream righe(info);
  std::string chiave, pagine;
  while (righe >> chiave && chiave != "Pages:") {
  }
  righe >> pagine;
  EXPECT_EQ(pagine, "1") << info;
  const std::string testo = testing::RunTool("pdftotext " + testing::Quoted(pdf) + " -");
  EXPECT_NE(testo.find("D'Amico Anna Maria"), std::string::npos) << testo;
  EXPECT_NE(testo.find("774,75"), std::string::npos) << testo;
  EXPECT_NE(testo.find("Ferie (giorni)"), std::string::npos) << testo;

  const std::string domanda = "Esiste gia' un cedolino definitivo per questo lavoratore e mese.\n" +
                              pdf + "\n\nSostituirlo?";
  const std::string primo = Contenuto(pdf);
  Dialoghi.Answer(mrNo);
  frame.CedolinoPDF({id, 2026, 3});
  EXPECT_EQ(Dialoghi.Texts().back(), domanda);
  EXPECT_EQ(Contenuto(pdf), primo);

  std::ofstream(pdf, std::ios::trunc) << "vecchio";
  Dialoghi.Answer(mrYes);
  frame.CedolinoPDF({id, 2026, 3});
  const std::vector<std::string> testi = Dialoghi.Texts();
  ASSERT_EQ(testi.size(), 4u);
  EXPECT_EQ(testi[2], domanda);
  EXPECT_EQ(testi[3], "Cedolino PDF archiviato in:\n" + pdf);
  EXPECT_EQ(Contenuto(pdf).rfind("%PDF", 0), 0u);
}

// Every variable of a prepared report, by name.
std::map<std::string, std::string> Variabili(const TfrxReport& report) {
  std::map<std::string, std::string> valori;
  for (const std::string& nome : report.Variables().Names())
    valori[nome] = report.Variables().Value(nome);
  return valori;
}

// A change of the relationship's level ("BS"), hours and pay from `decorrenza`, recorded through
// the changes' form logic as the user records it.
void CambiaRapporto(int id, const char* decorrenza, const char* ore, const char* pagaOra,
                    const char* pagaMese) {
  TVariazioniRapportoLogica variazioni;
  TVariazioneDati dati;
  variazioni.MostraRapporto(id, dati);
  dati.Decorrenza = decorrenza;
  dati.Tipo = "Variazione orario";
  dati.Livello = "BS";
  dati.Ore = ore;
  dati.PagaOra = pagaOra;
  dati.PagaMese = pagaMese;
  ASSERT_TRUE(variazioni.Registra(id, dati));
}

// A payslip printed again after the relationship changed is the payslip that was paid: the same
// variables, rows and PDF text as its first print, its rows adding up to the saved gross.
//  (H) April 2026, hourly 7.50, 20 hours (Mon 8, Wed 8, Fri 4): 80 ordinary hours 600.00; Easter
//      Monday and 25 April 2 x 20 / 6 h = 6.67 h, 50.00; gross 650.00. From May 25 hours at
//      8.00 and level BS: the holidays would read 8.33 h, 62.50, the pay "8,00 / ora", the level
//      "BS".
//  (M) November 2026, monthly 1000.00 without hourly pay, 54 hours Monday to Saturday, 2
//      overtime hours on 16 November at 1000 / (54 x 52 / 12) = 4.2735: 2 x 1.25 x 4.2735 =
//      10.68; 1 November a Sunday adds 1000 / 26 = 38.46; gross 1049.14. From December 40 hours
//      at 1200.00: the overtime would be priced at 5.7692, 14.42.
TEST_F(StampaCedolino, APayslipPrintedAgainAfterAChangeOfTheRelationshipIsThePayslipPaid) {
  const TStampeFastReportLogica frame(PreparazioniDocumenti());
  using Righe = std::vector<std::vector<std::string>>;
  const struct {
    const char* caso;
    TRapportoCedolino rapporto;
    std::array<double, 7> orario;
    int mese;
    const char* straordinario;  // the day of 2 overtime hours, or ""
    const char* file;
    Righe righe;
    const char* lordo;
    const char *decorrenza, *ore, *pagaOra, *pagaMese;
  } casi[] = {
      {"H", Orario(7.50, 20), {8, 0, 8, 0, 4, 0, 0}, 4, "",
       "Bianchi_Paolo/D'Amico_Anna_Maria/Cedolino_2026_04_D'Amico_Anna_Maria.pdf",
       {{"Ore ordinarie", "80,00", "7,50", "600,00", ""},
        {"Festivita non lavorata", "6,6667", "7,50", "50,00", ""}},
       "650,00", "01/05/2026", "25", "8,00", "0"},
      {"M", Rapporto("MENSILE", 0, 1000.00, 54), {9, 9, 9, 9, 9, 9, 0}, 11, "16/11/2026",
       "Bianchi_Paolo/D'Amico_Anna_Maria/Cedolino_2026_11_D'Amico_Anna_Maria.pdf",
       {{"Retribuzione mensile", "1,00", "1.000,00", "1.000,00", ""},
        {"Straordinario 25%", "2,00", "4,2735", "10,68", ""},
        {"Festivita coincidente con domenica", "1,00", "38,4615", "38,46", ""}},
       "1.049,14", "01/12/2026", "40", "0", "1200,00"},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.caso);
    const int id = NuovoRapporto(caso.rapporto);
    testing::InserisciOrario(id, caso.orario);
    testing::GeneraPresenze(id, 2026, caso.mese);
    if (*caso.straordinario != '\0')
      Programma.Execute("UPDATE PRESENZE SET ORE_STRAORD_25=2 WHERE IDRAPPORTO=" +
                        std::to_string(id) + " AND DATA_PRESENZA='" + caso.straordinario + "'");
    const int cedolino = Salva(id, 2026, caso.mese);
    const auto primo = Stampa(id, 2026, caso.mese);
    ExpectRighe(*primo, caso.righe);
    EXPECT_EQ(V(*primo, "LORDO"), caso.lordo);
    EXPECT_EQ(ScartoDalLordo(*primo), 0);
    const std::string pdf = Programma.Folder() + "CedoliniPDF/2026/" + caso.file;
    frame.CedolinoPDF({id, 2026, caso.mese});
    const std::string primoTesto = testing::PdfText(pdf);

    CambiaRapporto(id, caso.decorrenza, caso.ore, caso.pagaOra, caso.pagaMese);
    ASSERT_EQ(Programma.Value("SELECT ORE_SETTIMANALI FROM RAPPORTI_LAVORO WHERE ID=" +
                              std::to_string(id)),
              caso.ore);

    const auto ristampa = Stampa(id, 2026, caso.mese);
    EXPECT_EQ(Variabili(*ristampa), Variabili(*primo));
    for (const char* totale : {"LORDO", "NETTO"}) {
      // The value as the program's settings write it ("976,6").
      std::string salvato = Programma.Value(std::string("SELECT ") + totale +
                                            " FROM CEDOLINI WHERE ID=" + std::to_string(cedolino));
      std::replace(salvato.begin(), salvato.end(), ',', '.');
      double importo = 0;
      std::from_chars(salvato.data(), salvato.data() + salvato.size(), importo);
      EXPECT_EQ(V(*ristampa, totale), FormatFloat("#,##0.00", Currency::FromDouble(importo)))
          << totale << " " << salvato;
    }
    Dialoghi.Answer(mrYes);
    frame.CedolinoPDF({id, 2026, caso.mese});
    const std::string testo = testing::PdfText(pdf);
    EXPECT_EQ(testo, primoTesto);
    ExpectRighePdf(RighePdf(testo), caso.righe);
  }
}

// A payslip saved before its terms were kept with it (the columns NULL) prints as it always did:
// from the relationship's current terms, its holidays worked out again, never a NULL read as 0.
// So it prints as a payslip that keeps them while the relationship is unchanged, and follows a
// later change of the relationship.
TEST_F(StampaCedolino, APayslipSavedWithoutItsTermsPrintsFromTheRelationshipsCurrentOnes) {
  const int id = NuovoRapporto(Orario(7.50, 20));
  testing::InserisciOrario(id, {8, 0, 8, 0, 4, 0, 0});
  testing::GeneraPresenze(id, 2026, 4);
  Salva(id, 2026, 4);
  const auto tenuti = Stampa(id, 2026, 4);
  Programma.Execute(
      "UPDATE CEDOLINI SET RAPPORTO_PAGA_ORARIA=NULL,RAPPORTO_PAGA_MENSILE=NULL,"
      "RAPPORTO_ORE_SETTIMANALI=NULL,ORE_FESTIVITA=NULL,FESTIVITA_DOMENICALI=NULL");
  EXPECT_EQ(Variabili(*Stampa(id, 2026, 4)), Variabili(*tenuti));

  CambiaRapporto(id, "01/05/2026", "25", "8,00", "0");
  const auto dopo = Stampa(id, 2026, 4);
  ExpectRighe(*dopo, {{"Ore ordinarie", "80,00", "7,50", "600,00", ""},
                      {"Festivita non lavorata", "8,3333", "7,50", "62,50", ""}});
  EXPECT_EQ(V(*dopo, "COMP_TOTALE"), "8,00 / ora");
  EXPECT_EQ(V(*dopo, "LIVELLO"), "BS");
}

}  // namespace
}  // namespace orv
