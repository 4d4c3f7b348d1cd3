#include "app/outputs/LiquidazioneRapportoLogica.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "app/core/CalcoloCedolinoLogica.h"
#include "app/core/LetturaNumeri.h"
#include "app/core/VariazioniRapportoLogica.h"
#include "app/outputs/StampaCedolino.h"
#include "app/outputs/StampaCertificazione.h"
#include "app/outputs/StampaLiquidazione.h"
#include "platform/report/Report.h"
#include "testing/ui/RapportiDiProva.h"
#include "testing/ui/LiquidazioneDiProva.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

using L = TLiquidazioneRapportoLogica;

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

// The save ends the relationship, stores the settlement and computes the termination month's
// payslip again with the settlement's lines, from what is stored: March of the worked case has no
// attendance, so no contribution hours (contributions 0, not 72.54), and its 13th is taken to the
// cent, 1682.42 / 12 = 140.2017, 140.20. The settlement follows: 13th 140.2017 x 2 + 140.20 =
// 420.6034, 420.60 (TFR 135.0090 x 26 + (1682.42 + 140.20) / 13.5 = 135.01, 3645.2440, still
// 3645.24); total 5674.86 - 0.01 = 5674.85; the last net 1682.42 + 5674.85 = 7357.27.
TEST_F(LiquidazioneRapportoLogicaTest, TheSaveStoresTheSettlementAndEndsTheRelationship) {
  L logica;
  ASSERT_TRUE(logica.Calcola(Input()));
  Dialoghi.Answer(mrYes);
  ASSERT_TRUE(logica.Salva(Input()));
  EXPECT_EQ(Dialoghi.Texts(),
            (std::vector<std::string>{
                "Salvare la cessazione del rapporto di D'Amico Anna Maria - Ferri Anna - dal "
                "01/01/2024 al 31/03/2026? Il rapporto risulterà cessato.",
                "Cessazione e liquidazione salvate.",
                "Cedolino di Marzo 2026 ricalcolato con la liquidazione: netto 7.357,27 EUR. Il "
                "cedolino di Marzo 2026 salvato il 31/03/2026 ha netto 1.609,88; il nuovo "
                "calcolo dà 7.357,27.",
                "Liquidazione ricalcolata con i cedolini salvati: totale competenze di cessazione "
                "5.674,85 EUR (prima 5.674,86 EUR)."}));
  EXPECT_EQ(logica.Figure().FTotale, Euro(5674.85));
  EXPECT_EQ(Programma.Value("SELECT NETTO FROM CEDOLINI WHERE ANNO=2026 AND MESE=3"), "7357,27");
  const std::pair<std::string, const char*> attesi[] = {
      {"IMPORTO_FERIE", "679,2"},
      {"IMPORTO_PERMESSI", "57,52"},
      {"TREDICESIMA_RESIDUA", "420,6"},
      {"TFR_MATURATO", "3645,24"},
      {"TFR_RIVALUTATO", "31,08"},
      {"TFR_DA_LIQUIDARE", "3676,32"},
      {"PREAVVISO", "841,21"},
      {"TOTALE_LIQUIDAZIONE", "5674,85"},
      {"ANTICIPI_TFR", "0"},
      {"ULTIMO_NETTO", "7357,27"},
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

  // Terminated again for another reason (in March, whose payslip is saved): one row, the newer
  // one.
  TInputLiquidazione ancora = Input("25/03/2026");
  ancora.Motivo = "Risoluzione consensuale";
  ancora.SenzaPreavviso = true;
  ASSERT_TRUE(logica.Calcola(ancora));
  Dialoghi.Answer(mrYes);
  ASSERT_TRUE(logica.Salva(ancora));
  EXPECT_EQ(Programma.Count("LIQUIDAZIONI_RAPPORTO"), 1);
  EXPECT_EQ(Liquidazione("MOTIVO"), "Risoluzione consensuale");
  EXPECT_EQ(Liquidazione("ESCLUDI_PREAVVISO"), "True");
  EXPECT_EQ(Liquidazione("PREAVVISO"), "0");
  EXPECT_EQ(Rapporto("DATA_CESSAZIONE"), "25/03/2026");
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
                                  "Salvare la cessazione del rapporto di D'Amico Anna Maria - Ferri Anna - dal 01/01/2024 al "
                                  "31/03/2026? Il rapporto risulterà cessato."}));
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

// ---- The termination month kept in step ---------------------------------------------------
// Kowalski Lukasz, hourly, level B (7.01), 20 weekly hours (Monday 8, Wednesday 8, Friday 4),
// hired 01/01/2026 and terminated 20/01/2026 ("Licenziamento con preavviso").
//
// The final payslip, January: 52 ordinary hours (Mondays 5, 12, 19, Wednesdays 7, 14, Fridays 2,
// 9, 16) x 7.01 = 364.52, the holidays of 1 and 6 January 2 x 20 / 6 h x 7.01 = 46.73; gross
// 411.25. 20 days covered accrue: holidays 26 / 12 days, permits 20 / 30 x 12 / 12 = 0.6667 h,
// 13th 411.25 / 12 = 34.2708, 34.27, TFR (411.25 + 34.27) / 13.5 = 33.0015, 33.00.
// The settlement over it: the day 20 / 6 x 7.01 = 23.3667; holidays 2.1667 x 23.3667 = 50.6279,
// 50.63; permits 0.6667 x 23.3667 / (20 / 6) = 4.6733, 4.67; 13th 34.27; TFR 33.00; notice 8
// days (under 25 hours, within 24 months) of 7.01 x 20 x 52 / 12 = 607.5333, 162.0089, 162.01.
// Total 50.63 + 4.67 + 34.27 + 33.00 + 162.01 = 284.58.
class MeseCessazioneTest : public ::testing::Test {
protected:
  MeseCessazioneTest() {
    Programma.CopyReports();
    Id = testing::InserisciRapporto(
        testing::RapportoCCNL("ORARIA", "B", false, 20, EncodeDate(2026, 1, 1)), "Kowalski",
        "Lukasz", "Rossi");
    testing::InserisciOrario(Id, {8, 0, 8, 0, 4, 0, 0});
  }

  // Answers the total the form shows after the save.
  Currency SalvaLiquidazione(const std::string& data = "20/01/2026") {
    const TInputLiquidazione input{Id, data, "Licenziamento con preavviso", false, "0", "0"};
    L logica;
    EXPECT_TRUE(logica.Calcola(input));
    Dialoghi.Answer(mrYes);
    EXPECT_TRUE(logica.Salva(input));
    return logica.Figure().FTotale;
  }
  void SalvaCedolinoDiGennaio() { SalvaCedolino(1); }
  void SalvaCedolino(int mese) {
    TCalcoloCedolinoLogica cedolino;
    ASSERT_TRUE(cedolino.Calcola(Id, 2026, mese));
    cedolino.SalvaBozza();
  }

  // The settlement lives on one payslip: the months whose payslip carries its lines, and the sum
  // of the settlement amounts over every payslip against the stored total.
  std::vector<std::string> MesiConLiquidazione() {
    std::vector<std::string> mesi;
    for (int mese = 1; mese <= 3; ++mese) {
      const std::string dove = "IDRAPPORTO=" + std::to_string(Id) + " AND ANNO=2026 AND MESE=" +
                               std::to_string(mese);
      const bool righe = Programma.Count("VOCI_CEDOLINO", dove + " AND CODICE LIKE 'LIQ!_%' "
                                                                 "ESCAPE '!'") > 0;
      const bool totale = Programma.Count("CEDOLINI", dove + " AND LIQUIDAZIONE_CESSAZIONE<>0") > 0;
      EXPECT_EQ(righe, totale) << mese;
      if (righe) mesi.push_back(std::to_string(mese));
    }
    return mesi;
  }
  void ExpectSommaInPari() {
    EXPECT_EQ(Programma.Value("SELECT SUM(LIQUIDAZIONE_CESSAZIONE) FROM CEDOLINI"),
              Programma.Value("SELECT TOTALE_LIQUIDAZIONE FROM LIQUIDAZIONI_RAPPORTO"));
  }

  // The statement, the final payslip and the certification show the same amounts, and the
  // payslip leaves no residue.
  void ExpectInPari() {
    EXPECT_EQ(Programma.Count("CEDOLINI"), 1);
    EXPECT_EQ(Programma.Value("SELECT LORDO FROM CEDOLINI"), "411,25");
    const auto liquidazione = PreparaLiquidazione({Id, 0, 0});
    ASSERT_TRUE(liquidazione);
    const auto& v = liquidazione->Variables();
    EXPECT_EQ(v.Value("IMP_FERIE"), "50,63");
    EXPECT_EQ(v.Value("IMP_PERMESSI"), "4,67");
    EXPECT_EQ(v.Value("RES_13"), "34,27");
    EXPECT_EQ(v.Value("TFR_LIQ"), "33,00");
    EXPECT_EQ(v.Value("PREAVVISO"), "162,01");
    EXPECT_EQ(v.Value("TOTALE"), "284,58");

    const auto cedolino = PreparaCedolino({Id, 2026, 1});
    ASSERT_TRUE(cedolino);
    const auto& c = cedolino->Variables();
    for (const char* residuo : {"FERIE_RES", "PERM_RES", "TRED_RES", "TFR_RES"})
      EXPECT_EQ(c.Value(residuo), "0,00") << residuo;
    std::map<std::string, std::string> righe;
    for (int n = 1; !c.Value("MV_DESC" + std::to_string(n)).empty(); ++n)
      righe[c.Value("MV_DESC" + std::to_string(n))] = c.Value("MV_COMP" + std::to_string(n));
    EXPECT_EQ(righe["Liquidazione ferie residue"], "50,63");
    EXPECT_EQ(righe["Liquidazione permessi residui"], "4,67");
    EXPECT_EQ(righe["Tredicesima residua cessazione"], "34,27");
    EXPECT_EQ(righe["TFR da liquidare"], "33,00");
    EXPECT_EQ(righe["Indennita sostitutiva preavviso (8 gg)"], "162,01");

    const auto certificazione = PreparaCertificazione({Id, 2026, 1});
    ASSERT_TRUE(certificazione);
    const auto riepilogo = [&](const std::string& etichetta) {
      const auto& memo = certificazione->Pages().at(0)->Bands().at(0)->Memos();
      for (const auto& m : memo) {
        if (m->Text() != etichetta) continue;
        for (const auto& valore : memo)
          if (valore->Top() == m->Top() && valore->Left() == m->Left() + 230)
            return valore->Text();
      }
      return std::string("(none)");
    };
    EXPECT_EQ(riepilogo("Ferie e permessi residui liquidati"), "55,30");
    EXPECT_EQ(riepilogo("Tredicesima residua liquidata"), "34,27");
    EXPECT_EQ(riepilogo("Altre competenze / trattenute"), "162,01");
    EXPECT_EQ(riepilogo("TFR corrisposto (separato)"), "33,00");
    EXPECT_EQ(riepilogo("TOTALE SOMME SEPARATE"), "284,58");
  }

  testing::TProgramFixture Programma{EncodeDate(2026, 2, 10) + EncodeTime(10, 0, 0, 0)};
  testing::TScriptedDialogs Dialoghi;
  int Id = 0;
};

// The settlement first (no payslip yet: 162,01 of notice alone), then the final payslip: its save
// works the settlement out again over it and takes the new settlement's lines, and says so.
TEST_F(MeseCessazioneTest, TheSettlementThenTheFinalPayslip) {
  EXPECT_EQ(SalvaLiquidazione(), Euro(162.01));
  EXPECT_EQ(Programma.Value("SELECT TOTALE_LIQUIDAZIONE FROM LIQUIDAZIONI_RAPPORTO"), "162,01");
  testing::GeneraPresenze(Id, 2026, 1);
  SalvaCedolinoDiGennaio();
  const std::vector<std::string> testi = Dialoghi.Texts();
  ASSERT_GE(testi.size(), 2u);
  EXPECT_EQ(testi[testi.size() - 2], "Cedolino salvato/aggiornato.");
  EXPECT_EQ(testi.back(),
            "Liquidazione ricalcolata con i cedolini salvati: totale competenze di cessazione "
            "284,58 EUR (prima 162,01 EUR).");
  ExpectInPari();
}

// The final payslip first, made before the termination was registered (84 hours, the whole
// month: 588.84 + 46.73 = 635.57), then the settlement: worked out over that payslip (13th
// 52.96, TFR (635.57 + 52.96) / 13.5 = 51.0022, 51.00; total 50.63 + 4.67 + 52.96 + 51.00 +
// 162.01 = 321.27), its save computes the payslip again up to the 20th and the settlement
// follows it.
TEST_F(MeseCessazioneTest, TheFinalPayslipThenTheSettlement) {
  testing::GeneraPresenze(Id, 2026, 1);
  SalvaCedolinoDiGennaio();
  EXPECT_EQ(Programma.Value("SELECT LORDO FROM CEDOLINI"), "635,57");
  EXPECT_EQ(SalvaLiquidazione(), Euro(284.58));  // the form shows the settlement as stored
  const std::vector<std::string> testi = Dialoghi.Texts();
  ASSERT_GE(testi.size(), 3u);
  EXPECT_EQ(testi[testi.size() - 3], "Cessazione e liquidazione salvate.");
  EXPECT_EQ(testi[testi.size() - 2].rfind("Cedolino di Gennaio 2026 ricalcolato con la "
                                          "liquidazione: netto ",
                                          0),
            0u)
      << testi[testi.size() - 2];
  EXPECT_EQ(testi.back(),
            "Liquidazione ricalcolata con i cedolini salvati: totale competenze di cessazione "
            "284,58 EUR (prima 321,27 EUR).");
  ExpectInPari();
  // Saved again as it stands, the payslip changes nothing and says no more.
  SalvaCedolinoDiGennaio();
  EXPECT_EQ(Dialoghi.Texts().back(), "Cedolino salvato/aggiornato.");
  ExpectInPari();
}

// The question of the save names the relationship it ends.
TEST_F(MeseCessazioneTest, TheQuestionNamesTheRelationship) {
  L logica;
  EXPECT_EQ(logica.DomandaCessazione(Id, EncodeDate(2026, 1, 20)),
            "Salvare la cessazione del rapporto di Kowalski Lukasz - Rossi Anna - dal 01/01/2026 al "
            "20/01/2026? Il rapporto risulterà cessato.");
}

// Moved later, from 20/01 to 20/02: January's payslip is computed again without the settlement
// (the whole month now: 84 hours x 7.01 = 588.84 + the holidays 46.73 = 635.57) and the user is
// told; February's payslip, once saved, carries it (up to the 20th: Mondays 2, 9, 16,
// Wednesdays 4, 11, 18, Fridays 6, 13, 20, 60 hours x 7.01 = 420.60).
TEST_F(MeseCessazioneTest, ATerminationMovedLaterLeavesTheFormerMonth) {
  testing::GeneraPresenze(Id, 2026, 1);
  SalvaLiquidazione();
  SalvaCedolinoDiGennaio();
  EXPECT_EQ(MesiConLiquidazione(), std::vector<std::string>{"1"});

  const size_t prima = Dialoghi.Texts().size();
  SalvaLiquidazione("20/02/2026");
  EXPECT_EQ(Programma.Value("SELECT LORDO FROM CEDOLINI WHERE MESE=1"), "635,57");
  // January's net was 411.25 + 284.58 - 58.6667 contribution hours x 0.43 (25.23) = 670.60; now
  // 635.57 - 90.6667 x 0.43 (38.99) = 596.58. The settlement follows January's whole month.
  std::vector<std::string> testi = Dialoghi.Texts();
  testi.erase(testi.begin(), testi.begin() + static_cast<long>(prima));
  ASSERT_EQ(testi.size(), 4u);
  EXPECT_EQ(testi[1], "Cessazione e liquidazione salvate.");
  EXPECT_EQ(testi[2], "Cedolino di Gennaio 2026 ricalcolato senza la liquidazione, ora in un "
                      "altro mese: netto 596,58 EUR. Il cedolino di Gennaio 2026 salvato il "
                      "10/02/2026 ha netto 670,60; il nuovo calcolo dà 596,58.");
  EXPECT_EQ(testi[3].rfind("Liquidazione ricalcolata con i cedolini salvati", 0), 0u) << testi[3];
  EXPECT_EQ(MesiConLiquidazione(), std::vector<std::string>{});

  testing::GeneraPresenze(Id, 2026, 2);
  SalvaCedolino(2);
  EXPECT_EQ(Programma.Value("SELECT LORDO FROM CEDOLINI WHERE MESE=2"), "420,6");
  EXPECT_EQ(MesiConLiquidazione(), std::vector<std::string>{"2"});
  ExpectSommaInPari();
}

// Moved earlier, from 20/02 to 20/01 while February's payslip is saved: refused, naming it, and
// nothing changes.
TEST_F(MeseCessazioneTest, ATerminationMovedEarlierIsRefusedWhileLaterPayslipsStand) {
  testing::GeneraPresenze(Id, 2026, 1);
  testing::GeneraPresenze(Id, 2026, 2);
  SalvaCedolinoDiGennaio();
  SalvaCedolino(2);
  SalvaLiquidazione("20/02/2026");
  EXPECT_EQ(MesiConLiquidazione(), std::vector<std::string>{"2"});
  ExpectSommaInPari();

  const TInputLiquidazione input{Id, "20/01/2026", "Licenziamento con preavviso", false, "0", "0"};
  L logica;
  ASSERT_TRUE(logica.Calcola(input));
  EXPECT_FALSE(logica.Salva(input));
  EXPECT_EQ(Dialoghi.Texts().back(),
            "Il rapporto ha cedolini salvati dopo il mese della cessazione al 20/01/2026: Febbraio "
            "2026. Indicare una data di cessazione nel mese dell'ultimo cedolino salvato o "
            "successiva.");
  EXPECT_EQ(Programma.Value("SELECT DATA_CESSAZIONE FROM RAPPORTI_LAVORO"), "20/02/2026");
  EXPECT_EQ(Programma.Value("SELECT DATA_CESSAZIONE FROM LIQUIDAZIONI_RAPPORTO"), "20/02/2026");
  EXPECT_EQ(MesiConLiquidazione(), std::vector<std::string>{"2"});
  ExpectSommaInPari();
}

// The settlement prices by the terms in force on the termination date. Hourly, level B, 7.20 off
// the table, 20 hours Monday to Friday, hired 01/04/2026; April saved (84 hours x 7.20 = 604.80,
// the holidays of 6 and 25 April 2 x 20 / 6 h x 7.20 = 48.00: 652.80); then changes from 01/05
// (7.80) and from 01/06 (BS, 25 hours). Terminated on 15/04: the day is 20 / 6 x 7.20 = 24.00
// (not 25 / 6 x 7.80 = 32.50), the notice 8 days (under 25 hours, within 24 months) of 7.20 x 20
// x 52 / 12 = 624.00, 166.40 (not 15 days of 845.00, 422.50). Over April's payslip: holidays 26 /
// 12 = 2.1667 days x 24.00 = 52.00; permits 20 / 30 x 12 / 12 = 0.6667 hours x 24.00 / (20 / 6)
// = 4.80; 13th 652.80 / 12 = 54.40; TFR (652.80 + 54.40) / 13.5 = 52.3852, 52.39; total 329.99.
TEST(LiquidazioneRapportoLogica, TheTermsInForceOnTheTerminationDate) {
  testing::TProgramFixture programma(EncodeDate(2026, 6, 10) + EncodeTime(10, 0, 0, 0));
  testing::TScriptedDialogs dialoghi;
  const int id = testing::InserisciRapporto(
      testing::RapportoOrario("B", 20, 7.20, EncodeDate(2026, 4, 1)), "Kowalski", "Lukasz",
      "Rossi");
  testing::InserisciOrario(id, {4, 4, 4, 4, 4, 0, 0});
  testing::GeneraPresenze(id, 2026, 4);
  TCalcoloCedolinoLogica cedolino;
  ASSERT_TRUE(cedolino.Calcola(id, 2026, 4));
  cedolino.SalvaBozza();
  EXPECT_EQ(programma.Value("SELECT LORDO FROM CEDOLINI"), "652,8");

  TVariazioniRapportoLogica variazioni;
  const auto registra = [&](const char* decorrenza, const char* livello, const char* ore) {
    TVariazioneDati dati;
    variazioni.MostraRapporto(id, dati);
    dati.Decorrenza = decorrenza;
    dati.Livello = livello;
    dati.Ore = ore;
    dati.PagaOra = "7,80";
    return variazioni.Registra(id, dati);
  };
  ASSERT_TRUE(registra("01/05/2026", "B", "20"));
  ASSERT_TRUE(registra("01/06/2026", "BS", "25"));

  const TInputLiquidazione input{id, "15/04/2026", "Licenziamento con preavviso", false, "0", "0"};
  L logica;
  ASSERT_TRUE(logica.Calcola(input));
  EXPECT_EQ(logica.Figure().FValoreGiorno, Euro(24.00));
  EXPECT_EQ(logica.Figure().FGiorniPreavviso, 8);
  EXPECT_EQ(logica.Figure().FPreavviso, Euro(166.40));
  EXPECT_EQ(logica.Figure().FImportoFerie, Euro(52.00));
  EXPECT_EQ(logica.Figure().FImportoPermessi, Euro(4.80));
  EXPECT_EQ(logica.Figure().FTotale, Euro(329.99));

  // Saved, April is computed again up to the 15th at 7.20 and level B.
  dialoghi.Answer(mrYes);
  ASSERT_TRUE(logica.Salva(input));
  EXPECT_EQ(programma.Value("SELECT RAPPORTO_PAGA_ORARIA FROM CEDOLINI"), "7,2");
  EXPECT_EQ(programma.Value("SELECT RAPPORTO_LIVELLO FROM CEDOLINI"), "B");
  EXPECT_EQ(programma.Value("SELECT RAPPORTO_ORE_SETTIMANALI FROM CEDOLINI"), "20");
  EXPECT_EQ(programma.Value("SELECT LIQUIDAZIONE_CESSAZIONE FROM CEDOLINI"),
            programma.Value("SELECT TOTALE_LIQUIDAZIONE FROM LIQUIDAZIONI_RAPPORTO"));

  // A change that would start after the termination is refused, naming it.
  EXPECT_FALSE(registra("01/07/2026", "BS", "25"));
  EXPECT_EQ(dialoghi.Texts().back(),
            "La decorrenza 01/07/2026 è successiva alla cessazione del rapporto al 15/04/2026: la "
            "variazione non può essere registrata.");
  EXPECT_EQ(programma.Count("STORICO_RAPPORTO"), 2);
}

}  // namespace
}  // namespace orv
