/*
 * Runs both look-ups over the 2026 fixture tables. The pay test adds rows of its own that compete
 * with a fixture row; the contribution test uses the fixture as it is and aims at the edges of its
 * bands.
 */
#include "app/core/TabelleCedolino.h"

#include <gtest/gtest.h>

#include "testing/CedolinoFixture.h"

namespace orv {
namespace {

using testing::Euro;

TEST(TabelleCedolino, CCNLRowInForceAtADate) {
  std::vector<TRigaCCNL> righe = testing::MinimiCCNL2026();
  TRigaCCNL vecchia = righe[10];  // B NON_CONVIVENTE ORARIA
  vecchia.DECORRENZA = EncodeDate(2025, 1, 1);
  vecchia.DATA_FINE = EncodeDate(2025, 12, 31);
  vecchia.MINIMO = Euro(6.90);
  // Copied while index 10 still names the wanted row; the insert at the front shifts that row to
  // 13.
  TRigaCCNL futura = righe[10];
  futura.DECORRENZA = EncodeDate(2027, 1, 1);
  futura.MINIMO = Euro(7.20);
  TRigaCCNL spenta = righe[10];
  spenta.DECORRENZA = EncodeDate(2026, 6, 1);
  spenta.ATTIVA = false;
  // The future row stands first, so on 01/03/2027 it must win by its later start, not by being
  // last in the list.
  righe.insert(righe.begin(), {futura, spenta, vecchia});

  // The old row's last day, 31/12/2025, still gives 6.90 and the day before its start gives none.
  // On 01/07/2026 the inactive row would be the newest, so 7.01 shows that it is skipped.
  const struct {
    TDateTime data;
    std::optional<double> minimo;
  } casi[] = {{EncodeDate(2024, 12, 31), std::nullopt}, {EncodeDate(2025, 12, 31), 6.90},
              {EncodeDate(2026, 1, 1), 7.01},          {EncodeDate(2026, 7, 1), 7.01},
              {EncodeDate(2027, 3, 1), 7.20}};
  for (const auto& caso : casi) {
    const auto riga = CercaRigaCCNL(righe, "B", "NON_CONVIVENTE", "ORARIA", caso.data);
    ASSERT_EQ(riga.has_value(), caso.minimo.has_value()) << caso.data;
    if (riga) {
      EXPECT_EQ(riga->MINIMO, Euro(*caso.minimo)) << caso.data;
    }
  }

  // Level, table type and pay type compare exactly; a relationship gives its own.
  EXPECT_FALSE(CercaRigaCCNL(righe, "b", "NON_CONVIVENTE", "ORARIA", EncodeDate(2026, 3, 1)));
  TRapportoCedolino rapporto;
  rapporto.LIVELLO = "D";
  rapporto.CONVIVENTE = true;
  // Lower case on purpose: the relationship overload raises it to "MENSILE" before the exact
  // comparison.
  rapporto.TIPO_RETRIBUZIONE = "mensile";
  const auto riga = CercaRigaCCNL(righe, rapporto, EncodeDate(2026, 3, 1));
  ASSERT_TRUE(riga);
  EXPECT_EQ(riga->MINIMO, Euro(1404.51));
  EXPECT_EQ(riga->INDENNITA, Euro(207.69));
}

TEST(TabelleCedolino, ContributionBand) {
  const std::vector<TFasciaContributiva> fasce = testing::FasceContributive2026();
  // At 24 hours a pay of 9.61 falls in F2 and 9.6099 in F1. At 24.0001 hours a pay of 0 still
  // finds OLTRE24. The last two cases find none, one for its hours and one for its pay.
  const struct {
    bool determinato, cuaf;
    double ore, paga;
    const char* fascia;  // nullptr: none
    double contributo;
  } casi[] = {
      {false, true, 24, 9.61, "F2", 1.92},     {false, true, 24, 9.6099, "F1", 1.70},
      {false, true, 0, 0, "F1", 1.70},         {false, true, 10, 11.70, "F3", 2.34},
      {false, true, 24.0001, 0, "OLTRE24", 1.24}, {false, false, 54, 4.5, "OLTRE24", 1.25},
      {true, false, 20, 10, "F2", 2.06},       {false, true, 1000, 5, nullptr, 0},
      {false, true, 20, 10000, nullptr, 0},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(::testing::Message() << caso.ore << " " << caso.paga);
    const auto fascia =
        CercaFasciaContributiva(fasce, 2026, caso.determinato, caso.cuaf, caso.ore, caso.paga);
    ASSERT_EQ(fascia.has_value(), caso.fascia != nullptr);
    if (!fascia) continue;
    EXPECT_EQ(fascia->TIPO_FASCIA, caso.fascia);
    EXPECT_EQ(fascia->CONTRIBUTO_ORARIO, Euro(caso.contributo));
    EXPECT_EQ(fascia->CUAF, caso.cuaf);
    EXPECT_EQ(fascia->TEMPO_DETERMINATO, caso.determinato);
  }
  EXPECT_FALSE(CercaFasciaContributiva(fasce, 2027, false, true, 20, 9));
}

}  // namespace
}  // namespace orv
