// The payslip's reference data as a new database holds it (the 2026 contribution bands with and
// without CUAF, the 2026 CCNL minimums, the attendance reasons), a month of attendance generated
// from a weekly schedule as the attendance form's "Genera mese" makes it, and a payslip's inputs
// built from them, and checks of its lines. Header-only: the payslip tests link no engine.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/core/CalcoloCedolino.h"
#include "app/core/DatiCedolino.h"
#include "app/core/PrezziCedolino.h"
#include "app/core/TabelleCedolino.h"
#include "platform/os/AsciiCase.h"
#include "platform/os/DateTime.h"

namespace orv::testing {

inline Currency Euro(double amount) { return Currency::FromDouble(amount); }

inline std::vector<TFasciaContributiva> FasceContributive2026() {
  struct Riga {
    const char* fascia;
    bool determinato;
    double oreDa, oreA, retribuzioneDa, retribuzioneA;
    double contributo, contributoSenzaCUAF, quota;
  };
  const Riga righe[] = {
      {"F1", false, 0, 24, 0.00, 9.61, 1.70, 1.71, 0.43},
      {"F2", false, 0, 24, 9.61, 11.70, 1.92, 1.93, 0.48},
      {"F3", false, 0, 24, 11.70, 9999.00, 2.34, 2.35, 0.59},
      {"OLTRE24", false, 24.0001, 999, 0.00, 9999.00, 1.24, 1.25, 0.31},
      {"F1", true, 0, 24, 0.00, 9.61, 1.82, 1.83, 0.43},
      {"F2", true, 0, 24, 9.61, 11.70, 2.05, 2.06, 0.48},
      {"F3", true, 0, 24, 11.70, 9999.00, 2.50, 2.51, 0.59},
      {"OLTRE24", true, 24.0001, 999, 0.00, 9999.00, 1.32, 1.33, 0.31},
  };
  std::vector<TFasciaContributiva> fasce;
  for (const bool cuaf : {true, false}) {
    for (const Riga& r : righe) {
      fasce.push_back({2026, r.fascia, r.oreDa, r.oreA, Euro(r.retribuzioneDa),
                       Euro(r.retribuzioneA), r.determinato, cuaf,
                       Euro(cuaf ? r.contributo : r.contributoSenzaCUAF), Euro(r.quota)});
    }
  }
  return fasce;
}

inline std::vector<TRigaCCNL> MinimiCCNL2026() {
  struct Riga {
    const char* livello;
    bool convivente;
    double minimo, indennita;
  };
  const Riga righe[] = {
      {"A", true, 908.10, 0},   {"AS", true, 958.55, 0},  {"B", true, 983.16, 0},
      {"BS", true, 1053.39, 0}, {"C", true, 1123.63, 0},  {"CS", true, 1193.84, 0},
      {"D", true, 1404.51, 207.69}, {"DS", true, 1474.73, 207.69},
      {"A", false, 6.51, 0},    {"AS", false, 6.76, 0},   {"B", false, 7.01, 0},
      {"BS", false, 7.45, 0},   {"C", false, 7.86, 0},    {"CS", false, 8.30, 0},
      {"D", false, 9.57, 0},    {"DS", false, 9.97, 0},
  };
  std::vector<TRigaCCNL> minimi;
  for (const Riga& r : righe) {
    minimi.push_back({EncodeDate(2026, 1, 1), std::nullopt, r.livello,
                      r.convivente ? "CONVIVENTE" : "NON_CONVIVENTE",
                      r.convivente ? "MENSILE" : "ORARIA", Euro(r.minimo), Euro(r.indennita),
                      true});
  }
  return minimi;
}

inline std::vector<TCausaleContributiva> CausaliPresenza() {
  return {{"LAV", true},  {"RIP", false}, {"FES", true},  {"FER", true},  {"PER", true},
          {"MAL", false}, {"INF", false}, {"MAT", false}, {"CNG", false}, {"ANR", false},
          {"LFES", true}, {"LDOM", true}, {"RPC", false}};
}

// Easter Sunday of a year (the anonymous Gregorian computus).
inline TDateTime Pasqua(int y) {
  const int a = y % 19, b = y / 100, c = y % 100, d = b / 4, e = b % 4, f = (b + 8) / 25;
  const int g = (b - f + 1) / 3, h = (19 * a + b - d - g + 15) % 30, i = c / 4, k = c % 4;
  const int l = (32 + 2 * e + 2 * i - h - k) % 7, m = (a + 11 * h + 22 * l) / 451;
  const int n = h + l - 7 * m + 114;
  return EncodeDate(y, n / 31, n % 31 + 1);
}

// Whether a date is a public holiday of the seeded table or Easter Monday (no patron day).
inline bool Festivo(TDateTime data) {
  int y, m, d;
  DecodeDate(data, y, m, d);
  if (data == Pasqua(y) + 1) return true;
  const int feste[][3] = {{1, 1, 0},  {6, 1, 0},  {25, 4, 0},  {1, 5, 0},
                          {2, 6, 0},  {15, 8, 0}, {4, 10, 2026}, {1, 11, 0},
                          {8, 12, 0}, {25, 12, 0}, {26, 12, 0}};
  for (const auto& f : feste) {
    if (f[0] == d && f[1] == m && (f[2] == 0 || f[2] <= y)) return true;
  }
  return false;
}

// The month as "Genera mese" writes it and "Salva presenze" stores it: a holiday is "FES" with
// `oreFestivita` (an hourly relationship's sixth of the weekly hours, to two decimals) or, without
// them, the day's scheduled hours (monthly pay) as holiday hours; a scheduled day "LAV" with its
// hours as ordinary hours, another day "RIP". `orario` holds the hours of Monday (index 0) to
// Sunday.
inline std::vector<TPresenza> GeneraMese(int anno, int mese, const std::array<double, 7>& orario,
                                         std::optional<double> oreFestivita = std::nullopt) {
  std::vector<TPresenza> presenze;
  for (int giorno = 1; giorno <= DaysInMonth(anno, mese); ++giorno) {
    TPresenza p;
    p.DATA_PRESENZA = EncodeDate(anno, mese, giorno);
    const double ore = orario[static_cast<size_t>((DayOfWeek(p.DATA_PRESENZA) + 5) % 7)];
    if (Festivo(p.DATA_PRESENZA)) {
      p.CAUSALE = "FES";
      p.ORE_LAVORATE_FESTIVO = oreFestivita.value_or(ore);
      p.FESTIVO = true;
    } else if (ore > 0) {
      p.CAUSALE = "LAV";
      p.ORE_ORDINARIE = ore;
    } else {
      p.CAUSALE = "RIP";
    }
    presenze.push_back(p);
  }
  return presenze;
}

// The day of a generated month.
inline TPresenza& Giorno(std::vector<TPresenza>& presenze, int giorno) {
  return presenze.at(static_cast<size_t>(giorno - 1));
}

// A payslip's inputs for a relationship following the CCNL table, with the weekly schedule
// `orario`, without superminimum or allowances, with CUAF, not fixed term, thirteenth month in
// December, no manual item and no settlement; the CCNL row is the one in force on the 1st of the
// month.
inline TDatiCedolino DatiCedolino(int anno, int mese, const TRapportoCedolino& rapporto,
                                  const std::array<double, 7>& orario) {
  TDatiCedolino dati;
  dati.Anno = anno;
  dati.Mese = mese;
  dati.Rapporto = rapporto;
  dati.Rapporto.USA_TABELLA_CCNL = true;
  dati.Rapporto.CUAF = true;
  dati.Rapporto.MODALITA_13 = "DICEMBRE";
  dati.RigaCCNL = CercaRigaCCNL(MinimiCCNL2026(), dati.Rapporto, EncodeDate(anno, mese, 1));
  for (const double ore : orario) dati.OreOrario += ore;
  std::optional<double> oreFestivita;
  if (AsciiUpperCase(rapporto.TIPO_RETRIBUZIONE) != "MENSILE")
    oreFestivita = std::round(OreDiUnaFestivita(rapporto.ORE_SETTIMANALI, dati.OreOrario) * 100) /
                   100;
  dati.Presenze = GeneraMese(anno, mese, orario, oreFestivita);
  dati.Causali = CausaliPresenza();
  dati.Fasce = FasceContributive2026();
  return dati;
}

// A line as the payslip shows it: code, quantity | base | rate | amount, kind.
struct Riga {
  const char* codice;
  double quantita;
  double base;
  double aliquota;
  double importo;
  const char* tipo;
};

inline void ExpectVoci(const std::vector<TVoceCedolino>& voci, const std::vector<Riga>& attese) {
  ASSERT_EQ(voci.size(), attese.size());
  size_t i = 0;
  for (const Riga& r : attese) {
    const TVoceCedolino& v = voci[i++];
    SCOPED_TRACE(::testing::Message() << "line " << i << " " << r.codice);
    EXPECT_EQ(v.Codice, r.codice);
    EXPECT_NEAR(v.Quantita, r.quantita, 1e-9);
    EXPECT_EQ(v.Base, Euro(r.base));
    EXPECT_NEAR(v.Aliquota, r.aliquota, 1e-9);
    EXPECT_EQ(v.Importo, Euro(r.importo));
    EXPECT_EQ(v.Tipo, r.tipo);
  }
}

// The line of a code, nullptr when the payslip has none.
inline const TVoceCedolino* Voce(const TCedolinoCalcolato& c, std::string_view codice) {
  for (const TVoceCedolino& v : c.Voci) {
    if (v.Codice == codice) return &v;
  }
  return nullptr;
}

inline std::vector<std::string> Codici(const TCedolinoCalcolato& c) {
  std::vector<std::string> codici;
  for (const TVoceCedolino& v : c.Voci) codici.push_back(v.Codice);
  return codici;
}

}  // namespace orv::testing
