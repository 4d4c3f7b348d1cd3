#include "app/outputs/LiquidazioneRapportoLogica.h"

#include <gtest/gtest.h>

#include <optional>

#include "app/core/LetturaNumeri.h"
#include "testing/ui/LiquidazioneDiProva.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

using L = TLiquidazioneRapportoLogica;

// Calendar months from a day the target month lacks land on that month's last day.
TEST(LiquidazioneRapportoLogica, MonthsAreAddedOnTheCalendar) {
  const struct {
    TDateTime da;
    int mesi;
    TDateTime atteso;
  } casi[] = {{EncodeDate(2024, 2, 29), 24, EncodeDate(2026, 2, 28)},
              {EncodeDate(2024, 2, 29), 60, EncodeDate(2029, 2, 28)},
              {EncodeDate(2024, 2, 29), 48, EncodeDate(2028, 2, 29)},
              {EncodeDate(2025, 1, 31), 1, EncodeDate(2025, 2, 28)},
              {EncodeDate(2025, 8, 31), 5, EncodeDate(2026, 1, 31)},
              {EncodeDate(2025, 3, 15) + EncodeTime(23, 0, 0, 0), 12, EncodeDate(2026, 3, 15)}};
  for (const auto& caso : casi) {
    SCOPED_TRACE(DateToStr(caso.da) + " + " + std::to_string(caso.mesi));
    EXPECT_EQ(L::AggiungiMesi(caso.da, caso.mesi), caso.atteso);
  }
}

// The bands of notice: 25 hours are the upper band, the boundary day belongs to the longer
// notice, an ordinary resignation halves only the upper band (rounding up).
TEST(LiquidazioneRapportoLogica, NoticeDays) {
  const TDateTime assunzione = EncodeDate(2024, 2, 29);
  const struct {
    double ore;
    TDateTime cessazione;
    const char* motivo;
    int giorni;
  } casi[] = {
      {25, EncodeDate(2029, 2, 28), "Licenziamento con preavviso", 30},
      {25, EncodeDate(2029, 2, 27), "Licenziamento con preavviso", 15},
      {25, EncodeDate(2029, 2, 28), "Dimissioni ordinarie", 15},
      {25, EncodeDate(2029, 2, 27), "  dimissioni ordinarie ", 8},
      {54, EncodeDate(2024, 3, 1), "Decesso datore di lavoro", 15},
      {20, EncodeDate(2026, 2, 28), "Licenziamento con preavviso", 15},
      {20, EncodeDate(2026, 2, 27), "Licenziamento con preavviso", 8},
      {20, EncodeDate(2026, 2, 28), "Dimissioni ordinarie", 15},
      {20, EncodeDate(2026, 2, 27), "Dimissioni ordinarie", 8},
      {24.99, EncodeDate(2029, 2, 28), "Dimissioni ordinarie", 15},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(std::to_string(caso.ore) + " " + DateToStr(caso.cessazione) + " " + caso.motivo);
    EXPECT_EQ(L::GiorniPreavviso(assunzione, caso.cessazione, caso.ore, caso.motivo), caso.giorni);
  }
}

TEST(LiquidazioneRapportoLogica, WhatEachReasonDoesToTheNoNoticeBox) {
  const std::vector<std::string>& motivi = L::Motivi();
  const std::optional<bool> attesi[] = {false, false, false, true, true, true, std::nullopt, true};
  ASSERT_EQ(motivi.size(), std::size(attesi));
  for (size_t i = 0; i < motivi.size(); ++i)
    EXPECT_EQ(L::SenzaPreavvisoDelMotivo(motivi[i]), attesi[i]) << motivi[i];
  EXPECT_EQ(L::SenzaPreavvisoDelMotivo(" risoluzione consensuale "), true);
  EXPECT_EQ(L::SenzaPreavvisoDelMotivo(""), std::nullopt);
}

class LiquidazioneRapportoLogicaTest : public ::testing::Test {
protected:
  LiquidazioneRapportoLogicaTest() {
    Id = testing::InserisciLiquidazioneDiProva();
    testing::InserisciRivalutazioniDiProva(Id);
  }

  TInputLiquidazione Input(const std::string& data = "31/03/2026") const {
    TInputLiquidazione input;
    input.IDRapporto = Id;
    input.Data = data;
    input.Motivo = "Licenziamento con preavviso";
    input.Altre = "0";
    input.Trattenute = "0";
    return input;
  }

  std::string Liquidazione(const std::string& colonna) {
    return Programma.Value("SELECT " + colonna +
                           " FROM LIQUIDAZIONI_RAPPORTO WHERE IDRAPPORTO=" + std::to_string(Id));
  }
  std::string Rapporto(const std::string& colonna) {
    return Programma.Value("SELECT " + colonna +
                           " FROM RAPPORTI_LAVORO WHERE ID=" + std::to_string(Id));
  }

  testing::TProgramFixture Programma{EncodeDate(2026, 4, 15) + EncodeTime(10, 0, 0, 0)};
  testing::TScriptedDialogs Dialoghi;
  int Id = 0;
};

Currency Euro(double importo) { return Currency::FromDouble(importo); }

// The worked settlement: the CCNL indemnity in the daily value and the notice, permits valued by
// the hour, the payslips up to March 2026 and the fund's net revaluation. Every amount is taken to
// the cent: holidays 10.4963 x 64.7085 = 679.2003, 679.20; permits 57.5187, 57.52; the payslips'
// thirteenth-month residue 420.6051, 420.61, and severance 3645.2430, 3645.24; the revaluation
// 31.0778, 31.08. Severance due 3645.24 + 31.08 = 3676.32; total 679.20 + 57.52 + 420.61 +
// 3676.32 + 841.21 = 5674.86.
TEST_F(LiquidazioneRapportoLogicaTest, TheWorkedSettlement) {
  // Payslips after the termination month and advances of any date also exist; only the advances
  // count.
  Programma.Execute("INSERT INTO CEDOLINI (IDRAPPORTO,ANNO,MESE,LORDO,RATEO_TFR,NETTO) VALUES (" +
                    std::to_string(Id) + ",2026,4,999,999,999)");
  L logica;
  ASSERT_TRUE(logica.Calcola(Input()));
  const TFigureLiquidazione& f = logica.Figure();
  EXPECT_EQ(f.FValoreGiorno, Euro(64.7085));
  EXPECT_NEAR(f.FFerieResidue, 10.4963, 1e-4);
  EXPECT_NEAR(f.FPermessiResidui, 8, 1e-9);
  EXPECT_EQ(f.FImportoFerie, Euro(679.20));
  EXPECT_EQ(f.FImportoPermessi, Euro(57.52));
  EXPECT_EQ(f.F13Residua, Euro(420.61));
  EXPECT_EQ(f.FTFRMaturato, Euro(3645.24));
  EXPECT_EQ(f.FTFRRivalutato, Euro(31.08));
  EXPECT_EQ(f.FAnticipi, Euro(0));
  EXPECT_EQ(f.FTFRDaLiquidare, Euro(3676.32));
  EXPECT_EQ(f.FGiorniPreavviso, 15);
  EXPECT_EQ(f.FPreavviso, Euro(841.21));
  EXPECT_EQ(f.FTotale, Euro(5674.86));
  EXPECT_EQ(f.FUltimoLordo, Euro(1682.42));
  EXPECT_EQ(f.FUltimiContributi, Euro(72.54));
  EXPECT_EQ(f.FUltimoNetto, Euro(1609.88));
  EXPECT_TRUE(logica.PreavvisoCalcolato());

  Programma.Execute(
      "INSERT INTO TFR_MOVIMENTI (IDRAPPORTO,DATA_MOVIMENTO,ANNO,TIPO,IMPORTO) VALUES (" +
      std::to_string(Id) + ",'10/04/2027',2027,'ANTICIPO',100)");
  Programma.Execute(
      "INSERT INTO TFR_MOVIMENTI (IDRAPPORTO,DATA_MOVIMENTO,ANNO,TIPO,IMPORTO) VALUES (" +
      std::to_string(Id) + ",'10/04/2025',2025,'LIQUIDAZIONE',50)");
  TInputLiquidazione altre = Input();
  altre.Altre = "100,504";  // a typed amount is taken to the cent, 100.50
  altre.Trattenute = "";
  ASSERT_TRUE(logica.Calcola(altre));
  EXPECT_EQ(logica.Figure().FAnticipi, Euro(100));
  EXPECT_EQ(logica.Figure().FAltre, Euro(100.50));
  EXPECT_EQ(logica.Figure().FTFRDaLiquidare, Euro(3576.32));
  EXPECT_EQ(logica.Figure().FTotale, Euro(5674.86 - 100 + 100.50));
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>{});
}

// Without payslips up to the month, without a hiring date, with hourly pay and no table: the
// figures that exist and zero for the rest.
TEST_F(LiquidazioneRapportoLogicaTest, HourlyPayAndNoHiringDate) {
  TRapportoCedolino oraria =
      testing::RapportoCCNL("ORARIA", "B", false, 20, EncodeDate(2020, 1, 1));
  oraria.USA_TABELLA_CCNL = false;
  oraria.PAGA_ORARIA = Euro(7.01);
  TInputLiquidazione input = Input("31/12/2020");
  input.IDRapporto = testing::InserisciRapporto(oraria, "Rossi", "Maria", "Bianchi");
  L logica;
  ASSERT_TRUE(logica.Calcola(input));
  EXPECT_EQ(logica.Figure().FValoreGiorno, Euro(20.0 / 6 * 7.01));
  EXPECT_EQ(logica.Figure().FGiorniPreavviso, 8);
  // 7.01 x 20 x 52 / 12 = 607.5333 a month; 8 days of it, 162.0089, 162.01.
  EXPECT_EQ(logica.Figure().FPreavviso, Euro(162.01));
  EXPECT_EQ(logica.Figure().FTotale, Euro(162.01));
  EXPECT_EQ(logica.Figure().FUltimoLordo, Euro(0));

  Programma.Execute("UPDATE RAPPORTI_LAVORO SET DATA_ASSUNZIONE=NULL WHERE ID=" +
                    std::to_string(input.IDRapporto));
  ASSERT_TRUE(logica.Calcola(input));
  EXPECT_FALSE(logica.PreavvisoCalcolato());
  EXPECT_EQ(logica.Figure().FGiorniPreavviso, 0);
  EXPECT_EQ(logica.Figure().FPreavviso, Euro(0));

  input.SenzaPreavviso = true;  // the box ticked: no notice whatever the terms
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET DATA_ASSUNZIONE='01/01/2020'");
  ASSERT_TRUE(logica.Calcola(input));
  EXPECT_FALSE(logica.PreavvisoCalcolato());
  EXPECT_EQ(logica.Figure().FPreavviso, Euro(0));
}

// A relationship that follows the CCNL table is paid the table's minimum of its level, whatever
// pay it still stores (a change of level recorded without a new pay, a new year's table): the day
// and the notice are worth what the payslip pays. Level BS, not live-in, 25 hours, hired
// 01/11/2025, an ordinary resignation on 13/03/2026; the stored 7.01 is the old level's pay.
TEST_F(LiquidazioneRapportoLogicaTest, UnderTheTableTheDayAndTheNoticeAreWorthTheTablesPay) {
  TRapportoCedolino bs = testing::RapportoCCNL("ORARIA", "BS", false, 25, EncodeDate(2025, 11, 1));
  bs.PAGA_ORARIA = Euro(7.01);
  TInputLiquidazione input = Input("13/03/2026");
  input.IDRapporto = testing::InserisciRapporto(bs, "Rossi", "Maria", "Bianchi");
  input.Motivo = "Dimissioni ordinarie";
  L logica;
  ASSERT_TRUE(logica.Calcola(input));
  // 25 / 6 x 7.45 = 31.0417 a day (not 25 / 6 x 7.01 = 29.2083).
  EXPECT_EQ(logica.Figure().FValoreGiorno, Euro(31.0417));
  // 15 days within 60 months, halved up to 8; 7.45 x 25 x 52 / 12 = 807.0833 a month, 8 / 30 of
  // it 215.2222, 215.22 (not 202.51 at 7.01).
  EXPECT_EQ(logica.Figure().FGiorniPreavviso, 8);
  EXPECT_EQ(logica.Figure().FPreavviso, Euro(215.22));

  // Without the table the stored pay stands.
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET USA_TABELLA_CCNL=False WHERE ID=" +
                    std::to_string(input.IDRapporto));
  ASSERT_TRUE(logica.Calcola(input));
  EXPECT_EQ(logica.Figure().FValoreGiorno, Euro(29.2083));
  EXPECT_EQ(logica.Figure().FPreavviso, Euro(202.51));
}

TEST_F(LiquidazioneRapportoLogicaTest, TheSaveStoresTheSettlementAndEndsTheRelationship) {
  L logica;
  ASSERT_TRUE(logica.Calcola(Input()));
  Dialoghi.Answer(mrYes);
  ASSERT_TRUE(logica.Salva(Input()));
  EXPECT_EQ(Dialoghi.Texts(), (std::vector<std::string>{
                                  "Salvare la cessazione del rapporto al 31/03/2026? Il rapporto risulterà cessato.",
                                  "Cessazione e liquidazione salvate."}));
  const std::pair<std::string, const char*> attesi[] = {
      {"IMPORTO_FERIE", "679,2"},
      {"IMPORTO_PERMESSI", "57,52"},
      {"TREDICESIMA_RESIDUA", "420,61"},
      {"TFR_MATURATO", "3645,24"},
      {"TFR_RIVALUTATO", "31,08"},
      {"TFR_DA_LIQUIDARE", "3676,32"},
      {"PREAVVISO", "841,21"},
      {"TOTALE_LIQUIDAZIONE", "5674,86"},
      {"ANTICIPI_TFR", "0"},
      {"ULTIMO_NETTO", "1609,88"},
      {"GIORNI_PREAVVISO", "15"},
      {"ESCLUDI_PREAVVISO", "False"},
      {"DATA_CESSAZIONE", "31/03/2026"},
      {"DATA_ELABORAZIONE", "15/04/2026"},
      {"MOTIVO", "Licenziamento con preavviso"},
      {"NOTE", "Liquidazione calcolata dalla procedura"}};
  for (const auto& [colonna, valore] : attesi) EXPECT_EQ(Liquidazione(colonna), valore) << colonna;
  EXPECT_EQ(Rapporto("STATO_RAPPORTO"), "CESSATO");
  EXPECT_EQ(Rapporto("ATTIVO"), "False");
  EXPECT_EQ(Rapporto("DATA_CESSAZIONE"), "31/03/2026");
  EXPECT_EQ(Rapporto("MOTIVO_CESSAZIONE"), "Licenziamento con preavviso");

  // Terminated again for another reason: one row, the newer one.
  TInputLiquidazione ancora = Input("28/02/2026");
  ancora.Motivo = "Risoluzione consensuale";
  ancora.SenzaPreavviso = true;
  ASSERT_TRUE(logica.Calcola(ancora));
  Dialoghi.Answer(mrYes);
  ASSERT_TRUE(logica.Salva(ancora));
  EXPECT_EQ(Programma.Count("LIQUIDAZIONI_RAPPORTO"), 1);
  EXPECT_EQ(Liquidazione("MOTIVO"), "Risoluzione consensuale");
  EXPECT_EQ(Liquidazione("ESCLUDI_PREAVVISO"), "True");
  EXPECT_EQ(Liquidazione("PREAVVISO"), "0");
  EXPECT_EQ(Rapporto("DATA_CESSAZIONE"), "28/02/2026");
}

// Stale figures and a date that is no date write nothing.
TEST_F(LiquidazioneRapportoLogicaTest, NothingIsSavedWithoutACurrentCalculation) {
  L logica;
  EXPECT_FALSE(logica.Salva(Input()));
  ASSERT_TRUE(logica.Calcola(Input()));
  logica.Invalida();
  EXPECT_FALSE(logica.Salva(Input()));
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>{});

  // No day 31 in February; a year typed with a digit missing is no year of a relationship.
  std::vector<std::string> messaggi;
  for (const char* data : {"31/02/2026", "31/03/206", "01/01/2101"}) {
    SCOPED_TRACE(data);
    ASSERT_TRUE(logica.Calcola(Input()));
    EXPECT_FALSE(logica.Salva(Input(data)));
    EXPECT_FALSE(logica.Calcola(Input(data)));
    EXPECT_TRUE(logica.Righe().empty());
    EXPECT_EQ(logica.Figure().FTFRMaturato, Euro(0));
    EXPECT_FALSE(logica.Pronta());
    messaggi.insert(messaggi.end(), 2, "Data cessazione non valida.");
    EXPECT_EQ(Dialoghi.Texts(), messaggi);
  }
  EXPECT_EQ(Programma.Count("LIQUIDAZIONI_RAPPORTO"), 0);
  EXPECT_EQ(Rapporto("STATO_RAPPORTO"), "NULL");
}

// A termination before the hiring date is refused by the calculation and by the save, and the
// save ends the relationship only after the user's Yes.
TEST_F(LiquidazioneRapportoLogicaTest, ADateBeforeHiringIsRefusedAndTheSaveAsksFirst) {
  L logica;
  EXPECT_FALSE(logica.Calcola(Input("01/01/1990")));
  EXPECT_FALSE(logica.Pronta());
  ASSERT_TRUE(logica.Calcola(Input()));
  EXPECT_FALSE(logica.Salva(Input("01/01/1990")));
  Dialoghi.Answer(mrNo);
  EXPECT_FALSE(logica.Salva(Input()));
  EXPECT_EQ(Dialoghi.Texts(), (std::vector<std::string>{
                                  "Data cessazione precedente all'assunzione.",
                                  "Data cessazione precedente all'assunzione.",
                                  "Salvare la cessazione del rapporto al 31/03/2026? Il rapporto risulterà cessato."}));
  EXPECT_EQ(Programma.Count("LIQUIDAZIONI_RAPPORTO"), 0);
  EXPECT_EQ(Rapporto("DATA_CESSAZIONE"), "NULL");
  EXPECT_EQ(Rapporto("ATTIVO"), "True");
}

// "Altre competenze" and "Altre trattenute" go through the numbers' reader: a refused one raises
// naming its edit and leaves no settlement to store.
TEST_F(LiquidazioneRapportoLogicaTest, TypedAmountsAreReadOrRefused) {
  L logica;
  TInputLiquidazione input = Input();
  input.Altre = "50.5";
  input.Trattenute = "1.000,00";
  ASSERT_TRUE(logica.Calcola(input));
  EXPECT_EQ(logica.Figure().FAltre, Euro(50.5));
  EXPECT_EQ(logica.Figure().FTrattenute, Euro(1000));
  input.Altre = "abc";
  try {
    logica.Calcola(input);
    ADD_FAILURE() << "abc was read";
  } catch (const ENumeroNonValido& e) {
    EXPECT_EQ(e.Message, "Altre competenze: importo non valido.");
    EXPECT_EQ(e.Controllo, "edAltre");
  }
  EXPECT_FALSE(logica.Pronta());
  EXPECT_FALSE(logica.Salva(input));
  EXPECT_EQ(Programma.Count("LIQUIDAZIONI_RAPPORTO"), 0);
}

}  // namespace
}  // namespace orv
