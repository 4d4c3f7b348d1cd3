#include "app/core/RapportoLogica.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "app/core/CalcoloCedolinoLogica.h"
#include "app/core/CalcoloLiquidazione.h"
#include "app/core/DocumentiArchiviati.h"
#include "app/core/MeseCessazione.h"
#include "platform/data/DataSet.h"
#include "platform/os/Variant.h"
#include "testing/ui/RapportiDiProva.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

class RapportoLogicaTest : public ::testing::Test {
protected:
  RapportoLogicaTest() : Programma(EncodeDate(2026, 12, 20)) {
    Rossi = Persona("DATORI", "Rossi", "Mario", "RSSMRA70A01H501U");
    Verdi = Persona("DATORI", "Verdi", "Carla", "VRDCRL60A41H501X");
    Bianchi = Persona("DOMESTICI", "Bianchi", "Anna", "BNCNNA80A41H501Z");
    Neri = Persona("DOMESTICI", "Neri", "Luca", "");
  }

  int Persona(const std::string& tabella, const std::string& cognome, const std::string& nome,
              const std::string& codice) {
    Programma.Execute("INSERT INTO " + tabella + " (COGNOME, NOME, CODICEFISCALE) VALUES ('" + cognome +
                      "', '" + nome + "', '" + codice + "')");
    return std::stoi(Programma.Value("SELECT MAX(ID) FROM " + tabella));
  }
  // An hourly relationship above the CCNL minimum, 20 hours a week, hired on `assunzione`.
  int Rapporto(int datore, int lavoratore, const std::string& assunzione) {
    Programma.Execute(
        "INSERT INTO RAPPORTI_LAVORO (IDDATORE, IDDOMESTICO, DATA_ASSUNZIONE, LIVELLO, CONVIVENTE, "
        "TIPO_ORARIO, TIPO_RETRIBUZIONE, ORE_SETTIMANALI, GIORNI_SETTIMANALI, PAGA_ORARIA, PAGA_MENSILE, "
        "ATTIVO, USA_TABELLA_CCNL) VALUES (" +
        std::to_string(datore) + ", " + std::to_string(lavoratore) + ", '" + assunzione +
        "', 'B', False, 'FISSO', 'ORARIA', 20, 5, 10, 0, True, False)");
    return std::stoi(Programma.Value("SELECT MAX(ID) FROM RAPPORTI_LAVORO"));
  }
  void Cedolino(int id, int anno, int mese) {
    Programma.Execute("INSERT INTO CEDOLINI (IDRAPPORTO, ANNO, MESE) VALUES (" + std::to_string(id) + ", " +
                      std::to_string(anno) + ", " + std::to_string(mese) + ")");
  }
  void Presenza(int id, const std::string& giorno, double ore) {
    Programma.Execute("INSERT INTO PRESENZE (IDRAPPORTO, DATA_PRESENZA, ORE_ORDINARIE) VALUES (" +
                      std::to_string(id) + ", '" + giorno + "', " + std::to_string(ore) + ")");
  }
  // A document written under the program folder and recorded as filed for relationship `id`.
  void Archivia(int id, const std::string& percorso) {
    const std::string file = Programma.Folder() + percorso;
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    std::ofstream(file) << "%PDF";
    RegistraDocumentoArchiviato(id, file);
  }
  std::string Campo(int id, const std::string& colonna) {
    return Programma.Value("SELECT " + colonna + " FROM RAPPORTI_LAVORO WHERE ID=" + std::to_string(id));
  }

  testing::TProgramFixture Programma;
  testing::TScriptedDialogs Dialoghi;
  int Rossi = 0, Verdi = 0, Bianchi = 0, Neri = 0;
};

// "Modifica" on relationship `id`, the panel changed by `cambia`, then "Salva".
bool ModificaESalva(int id, const std::function<void(TRapportoDati&)>& cambia) {
  TRapportoLogica logica;
  EXPECT_TRUE(logica.Elenco().DataSet()->Locate("ID", TVariant::FromInteger(id), 0));
  EXPECT_TRUE(logica.Modifica());
  TRapportoDati dati;
  EXPECT_TRUE(logica.Seleziona(dati));
  cambia(dati);
  return logica.Salva(dati);
}

TEST_F(RapportoLogicaTest, ARelationshipWithHistoryKeepsItsPartiesAndAHiringDateNotPastIt) {
  const int id = Rapporto(Rossi, Bianchi, "2026-11-01");
  Cedolino(id, 2026, 12);
  Presenza(id, "2026-11-30", 0);  // a rest day does not hold the date
  Presenza(id, "2026-12-01", 4);
  Presenza(id, "2026-12-02", 4);
  const std::string tenuto = Campo(id, "IDDATORE") + Campo(id, "IDDOMESTICO") + Campo(id, "DATA_ASSUNZIONE");
  struct TCaso {
    std::function<void(TRapportoDati&)> Cambia;
    std::string Messaggio;
  };
  const std::vector<TCaso> casi = {
      {[&](TRapportoDati& d) { d.IdDomestico = Neri; },
       "Il rapporto ha 1 cedolino: il lavoratore non si può cambiare. Cessare il rapporto e aprirne uno "
       "nuovo con l'altro lavoratore."},
      {[&](TRapportoDati& d) { d.IdDatore = Verdi; },
       "Il rapporto ha 1 cedolino: il datore di lavoro non si può cambiare. Cessare il rapporto e aprirne "
       "uno nuovo con l'altro datore di lavoro."},
      {[&](TRapportoDati& d) { d.Assunzione = "01/01/2027"; },
       "Data di assunzione 01/01/2027 successiva alla storia del rapporto: cedolino di Dicembre 2026; "
       "presenze con ore di Dicembre 2026. La data di assunzione non può essere successiva al "
       "01/12/2026."},
      // inside the payslip's month, past its first day with hours
      {[&](TRapportoDati& d) { d.Assunzione = "02/12/2026"; },
       "Data di assunzione 02/12/2026 successiva alla storia del rapporto: presenze con ore di Dicembre "
       "2026. La data di assunzione non può essere successiva al 01/12/2026."},
  };
  for (const TCaso& caso : casi) {
    EXPECT_FALSE(ModificaESalva(id, caso.Cambia));
    ASSERT_FALSE(Dialoghi.Records().empty());
    EXPECT_EQ(Dialoghi.Records().back().Text, caso.Messaggio);
    EXPECT_EQ(Campo(id, "IDDATORE") + Campo(id, "IDDOMESTICO") + Campo(id, "DATA_ASSUNZIONE"), tenuto);
  }
  EXPECT_EQ(Dialoghi.Records().size(), casi.size());

  // Up to the first day with hours, and any earlier date, is saved without a word.
  EXPECT_TRUE(ModificaESalva(id, [](TRapportoDati& d) { d.Assunzione = "01/12/2026"; }));
  EXPECT_EQ(Campo(id, "DATA_ASSUNZIONE"), "01/12/2026");
  EXPECT_TRUE(ModificaESalva(id, [](TRapportoDati& d) { d.Assunzione = "01/10/2026"; }));
  EXPECT_EQ(Campo(id, "DATA_ASSUNZIONE"), "01/10/2026");
  EXPECT_EQ(Dialoghi.Records().size(), casi.size());
}

TEST_F(RapportoLogicaTest, TheMonthsNamedAreTheFirstThreeOfEachKindAndTheLastDateIsTheEarlierOne) {
  const int id = Rapporto(Rossi, Bianchi, "2026-01-01");
  for (int mese = 1; mese <= 5; ++mese) Cedolino(id, 2026, mese);
  Presenza(id, "2026-03-15", 8);
  Presenza(id, "2026-02-20", 8);
  EXPECT_FALSE(ModificaESalva(id, [](TRapportoDati& d) { d.Assunzione = "15/06/2026"; }));
  EXPECT_EQ(Dialoghi.Texts().back(),
            "Data di assunzione 15/06/2026 successiva alla storia del rapporto: cedolini di Gennaio 2026, "
            "Febbraio 2026, Marzo 2026, ...; presenze con ore di Febbraio 2026 e Marzo 2026. La data di "
            "assunzione non può essere successiva al 31/01/2026.");
}

TEST_F(RapportoLogicaTest, PartiesChangeFreelyWithoutHistoryAndAFiledDocumentIsHistory) {
  const int id = Rapporto(Rossi, Bianchi, "2026-11-01");
  Presenza(id, "2026-11-02", 4);  // attendance alone is no history: the worker may still change
  EXPECT_TRUE(ModificaESalva(id, [&](TRapportoDati& d) { d.IdDomestico = Neri; }));
  EXPECT_EQ(Campo(id, "IDDOMESTICO"), std::to_string(Neri));

  Archivia(id, "DocumentiAssunzione/2026/Neri_Luca/Lettera.pdf");
  Archivia(id, "DocumentiAssunzione/2026/Neri_Luca/Contratto.rtf");
  EXPECT_FALSE(ModificaESalva(id, [&](TRapportoDati& d) { d.IdDatore = Verdi; }));
  EXPECT_EQ(Dialoghi.Texts(),
            std::vector<std::string>{"Il rapporto ha 2 documenti archiviati: il datore di lavoro non si può "
                                     "cambiare. Cessare il rapporto e aprirne uno nuovo con l'altro "
                                     "datore di lavoro."});
  EXPECT_EQ(Campo(id, "IDDATORE"), std::to_string(Rossi));
}

TEST_F(RapportoLogicaTest, AnEmployerAndAWorkerWithOneTaxCodeAreAskedAboutWhenPutTogether) {
  const int stessa = Persona("DOMESTICI", "Rossi", "Mario", "rssmra70a01h501u");
  const std::string domanda =
      "Il datore di lavoro e il lavoratore hanno lo stesso codice fiscale RSSMRA70A01H501U. Salvare "
      "comunque?";
  const auto nuovo = [&](int datore, int lavoratore) {
    TRapportoLogica logica;
    logica.Nuovo();
    TRapportoDati dati = logica.PulisciCampi();
    dati.IdDatore = datore;
    dati.IdDomestico = lavoratore;
    dati.Livello = "B";
    dati.UsaCCNL = false;
    dati.Ore = "20";
    dati.PagaOra = "10";
    return logica.Salva(dati);
  };
  Dialoghi.Answer(mrNo);
  EXPECT_FALSE(nuovo(Rossi, stessa));
  EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO"), 0);
  Dialoghi.Answer(mrYes);
  EXPECT_TRUE(nuovo(Rossi, stessa));
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>(2, domanda));
  const int id = std::stoi(Programma.Value("SELECT MAX(ID) FROM RAPPORTI_LAVORO"));

  // Saved again with the same pair: not asked again. A worker without a code: nothing to ask.
  EXPECT_TRUE(ModificaESalva(id, [](TRapportoDati& d) { d.Ore = "22"; }));
  EXPECT_TRUE(nuovo(Rossi, Neri));
  EXPECT_TRUE(nuovo(Verdi, Bianchi));
  EXPECT_EQ(Dialoghi.Records().size(), 2u);
  // Another relationship of the two is a new pair: asked again.
  Dialoghi.Answer(mrNo);
  EXPECT_FALSE(ModificaESalva(id + 1, [&](TRapportoDati& d) { d.IdDomestico = stessa; }));
  EXPECT_EQ(Dialoghi.Texts().back(), domanda);
  EXPECT_EQ(Campo(id + 1, "IDDOMESTICO"), std::to_string(Neri));
}

// "Elimina" on relationship `id`: false when refused or not confirmed.
bool Elimina(int id) {
  TRapportoLogica logica;
  EXPECT_TRUE(logica.Elenco().DataSet()->Locate("ID", TVariant::FromInteger(id), 0));
  return logica.Elimina();
}

TEST_F(RapportoLogicaTest, AFiledLetterKeepsItsOwnRelationshipOnlyWhateverTheWorkerIsCalled) {
  const int conLettera = Rapporto(Rossi, Bianchi, "2026-03-01");
  const int senza = Rapporto(Verdi, Bianchi, "2026-09-01");
  const int altra = Rapporto(Verdi, Neri, "2026-10-01");
  const std::string lettera = "DocumentiAssunzione/2026/Bianchi_Anna/LetteraAssunzione_20260301.pdf";
  Archivia(conLettera, lettera);
  const std::string rifiuto = "Il rapporto ha 1 documento archiviato: non si può eliminare.";

  EXPECT_FALSE(Elimina(conLettera));
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>{rifiuto});
  // The worker renamed: her folder's name no longer matches, the record still does.
  Programma.Execute("UPDATE DOMESTICI SET COGNOME='Bianchi Ferri' WHERE ID=" + std::to_string(Bianchi));
  EXPECT_FALSE(Elimina(conLettera));
  EXPECT_EQ(Dialoghi.Texts().back(), rifiuto);
  EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO", "ID=" + std::to_string(conLettera)), 1);

  // The same worker's other relationship, and another worker's, have nothing filed: asked, deleted.
  Dialoghi.Answer(mrYes);
  Dialoghi.Answer(mrYes);
  EXPECT_TRUE(Elimina(senza));
  EXPECT_TRUE(Elimina(altra));
  EXPECT_EQ(Dialoghi.Texts().back(), "Eliminare il rapporto selezionato?");
  EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO"), 1);

  // Once the letter is gone from the archive, its relationship goes too, and the record with it.
  std::filesystem::remove(Programma.Folder() + lettera);
  Dialoghi.Answer(mrYes);
  EXPECT_TRUE(Elimina(conLettera));
  EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO"), 0);
  EXPECT_EQ(Programma.Count("DOCUMENTI_ARCHIVIATI"), 0);
}

// ---- A termination date typed in the relationship's panel -------------------------------------
// Kowalski Lukasz, hourly at 7.01 (level B), 20 weekly hours (Monday 8, Wednesday 8, Friday 4),
// hired 01/01/2026; the attendance of January and February generated from the schedule.
//
// January, whole month: 84 ordinary hours x 7.01 = 588.84, the holidays of 1 and 6 January
// 2 x 20 / 6 h x 7.01 = 46.73; gross 635.57, contributions 90.6667 hours x 0.43 = 38.99, net
// 596.58. Up to a termination on 20/01 (52 hours x 7.01 = 364.52 + 46.73 = 411.25) with the
// settlement's lines: holidays 26 / 12 days x the day 20 / 6 x 7.01 = 23.3667, 50.63; permits
// 20 / 30 x 12 / 12 = 0.6667 h x 23.3667 / (20 / 6), 4.67; 13th 411.25 / 12, 34.27; TFR (411.25 + 34.27) / 13.5, 33.00; notice 8 days of
// 7.01 x 20 x 52 / 12, 162.01; total 284.58; net 411.25 + 284.58 - 58.6667 x 0.43 (25.23) =
// 670.60.
class CessazioneDalRapportoTest : public ::testing::Test {
protected:
  CessazioneDalRapportoTest() {
    Id = testing::InserisciRapporto(testing::RapportoOrario("B", 20, 7.01, EncodeDate(2026, 1, 1)),
                                    "Kowalski", "Lukasz", "Rossi");
    testing::InserisciOrario(Id, {8, 0, 8, 0, 4, 0, 0});
    testing::GeneraPresenze(Id, 2026, 1);
    testing::GeneraPresenze(Id, 2026, 2);
  }

  void SalvaCedolino(int mese) {
    TCalcoloCedolinoLogica cedolino;
    ASSERT_TRUE(cedolino.Calcola(Id, 2026, mese));
    cedolino.SalvaBozza();
  }
  // The settlement saved as its form saves it, on `data` for a dismissal with notice.
  void SalvaLiquidazione(TDateTime data) {
    const TFigureLiquidazione figure =
        CalcolaLiquidazione({Id, data, "Licenziamento con preavviso", false, {}, {}}).Figure;
    SalvaCessazione(Id, data, "Licenziamento con preavviso", false, figure);
  }
  std::string Cedolino(int mese, const std::string& colonna) {
    return Programma.Value("SELECT " + colonna + " FROM CEDOLINI WHERE ANNO=2026 AND MESE=" +
                           std::to_string(mese));
  }
  std::string Cessazioni() {
    return Programma.Value("SELECT DATA_CESSAZIONE FROM RAPPORTI_LAVORO") + " " +
           Programma.Value("SELECT DATA_CESSAZIONE FROM LIQUIDAZIONI_RAPPORTO");
  }
  // The settlement lives on one payslip: its total on the payslips sums to the stored one.
  void ExpectSommaInPari() {
    EXPECT_EQ(Programma.Value("SELECT SUM(LIQUIDAZIONE_CESSAZIONE) FROM CEDOLINI"),
              Programma.Value("SELECT TOTALE_LIQUIDAZIONE FROM LIQUIDAZIONI_RAPPORTO"));
  }
  // The texts shown since the last call.
  std::vector<std::string> Nuovi() {
    std::vector<std::string> testi = Dialoghi.Texts();
    testi.erase(testi.begin(), testi.begin() + static_cast<long>(Visti));
    Visti += testi.size();
    return testi;
  }
  bool SalvaCessazioneDigitata(const std::string& cessazione) {
    return ModificaESalva(Id, [&](TRapportoDati& d) { d.Cessazione = cessazione; });
  }

  testing::TProgramFixture Programma{EncodeDate(2026, 2, 10) + EncodeTime(10, 0, 0, 0)};
  testing::TScriptedDialogs Dialoghi;
  int Id = 0;
  size_t Visti = 0;
};

// Moved from 20/01 to 20/02: January is computed again over the whole month without the
// settlement (net 670.60 -> 596.58) in the same save, and the settlement is worked out on the
// new date over it: holidays 50.63 and permits 4.67 as before (a month's accrual either way),
// 13th 635.57 / 12 = 52.96, TFR (635.57 + 52.96) / 13.5 = 51.0022, 51.00, notice 162.01 (8 days
// still): 321.27. No payslip carries it until February's is saved. A reason typed alone moves it
// as well.
TEST_F(CessazioneDalRapportoTest, ATerminationMovedLaterTakesTheSettlementOffTheFormerMonth) {
  SalvaLiquidazione(EncodeDate(2026, 1, 20));
  SalvaCedolino(1);
  ASSERT_EQ(Cedolino(1, "NETTO"), "670,6");
  ASSERT_EQ(Cedolino(1, "LIQUIDAZIONE_CESSAZIONE"), "284,58");
  Nuovi();

  EXPECT_TRUE(SalvaCessazioneDigitata("20/02/2026"));
  EXPECT_EQ(Nuovi(),
            (std::vector<std::string>{
                "Liquidazione ricalcolata alla cessazione del 20/02/2026.",
                "Cedolino di Gennaio 2026 ricalcolato senza la liquidazione, ora in un altro mese: "
                "netto 596,58 EUR. Il cedolino di Gennaio 2026 salvato il 10/02/2026 ha netto "
                "670,60; il nuovo calcolo dà 596,58.",
                "Liquidazione ricalcolata con i cedolini salvati: totale competenze di cessazione "
                "321,27 EUR (prima 284,58 EUR)."}));
  EXPECT_EQ(Cessazioni(), "20/02/2026 20/02/2026");
  EXPECT_EQ(Cedolino(1, "LORDO") + " " + Cedolino(1, "NETTO"), "635,57 596,58");
  EXPECT_EQ(Cedolino(1, "LIQUIDAZIONE_CESSAZIONE"), "0");

  // Another reason typed moves it too, the no-notice box set by the reason: 321.27 - 162.01.
  EXPECT_TRUE(ModificaESalva(
      Id, [](TRapportoDati& d) { d.MotivoCessazione = "Licenziamento per giusta causa"; }));
  EXPECT_EQ(Nuovi(), (std::vector<std::string>{
                         "Liquidazione ricalcolata alla cessazione del 20/02/2026.",
                         "Liquidazione ricalcolata con i cedolini salvati: totale competenze di "
                         "cessazione 159,26 EUR (prima 321,27 EUR)."}));
  EXPECT_EQ(Programma.Value("SELECT MOTIVO || ' ' || ESCLUDI_PREAVVISO FROM LIQUIDAZIONI_RAPPORTO"),
            "Licenziamento per giusta causa True");

  SalvaCedolino(2);
  EXPECT_NE(Cedolino(2, "LIQUIDAZIONE_CESSAZIONE"), "0");
  ExpectSommaInPari();
}

// With February's payslip saved, the termination may neither move into January nor be taken
// away while its settlement stands: refused before anything is asked, and nothing changes.
TEST_F(CessazioneDalRapportoTest, ATerminationIsNeitherMovedBeforeASavedPayslipNorTakenAway) {
  SalvaCedolino(1);
  SalvaCedolino(2);
  SalvaLiquidazione(EncodeDate(2026, 2, 20));
  const std::string netti = Cedolino(1, "NETTO") + " " + Cedolino(2, "NETTO");
  EXPECT_EQ(Cedolino(1, "NETTO"), "596,58");
  const std::string totale = Programma.Value("SELECT TOTALE_LIQUIDAZIONE FROM LIQUIDAZIONI_RAPPORTO");
  ExpectSommaInPari();
  Nuovi();

  const std::vector<std::pair<std::string, std::string>> casi = {
      {"20/01/2026",
       "Il rapporto ha cedolini salvati dopo il mese della cessazione al 20/01/2026: Febbraio "
       "2026. Indicare una data di cessazione nel mese dell'ultimo cedolino salvato o "
       "successiva."},
      {" ",
       "Il rapporto ha la liquidazione salvata con la cessazione al 20/02/2026: la data di "
       "cessazione non si può togliere. Per spostare la cessazione indicare la nuova data."},
  };
  for (const auto& [cessazione, rifiuto] : casi) {
    EXPECT_FALSE(SalvaCessazioneDigitata(cessazione));
    EXPECT_EQ(Nuovi(), std::vector<std::string>{rifiuto});
    EXPECT_EQ(Cessazioni(), "20/02/2026 20/02/2026");
    EXPECT_EQ(Cedolino(1, "NETTO") + " " + Cedolino(2, "NETTO"), netti);
    EXPECT_EQ(Cedolino(2, "LIQUIDAZIONE_CESSAZIONE"), totale);
  }
}

// A termination typed on a relationship without a settlement is saved and the user told the
// settlement is still to be made; the payslips already saved are not computed again. Taken away
// again, it goes without a word.
TEST_F(CessazioneDalRapportoTest, ATerminationWithoutASettlementSaysItIsStillToBeMade) {
  SalvaCedolino(1);
  Nuovi();
  EXPECT_TRUE(SalvaCessazioneDigitata("20/01/2026"));
  EXPECT_EQ(Nuovi(),
            std::vector<std::string>{"Rapporto cessato al 20/01/2026 senza liquidazione salvata: "
                                     "calcolarla e salvarla in \"Cessazione e liquidazione "
                                     "rapporto\"."});
  EXPECT_EQ(Programma.Value("SELECT DATA_CESSAZIONE FROM RAPPORTI_LAVORO"), "20/01/2026");
  EXPECT_EQ(Cedolino(1, "NETTO"), "596,58");
  EXPECT_EQ(Programma.Count("LIQUIDAZIONI_RAPPORTO"), 0);

  EXPECT_TRUE(SalvaCessazioneDigitata(""));
  EXPECT_EQ(Nuovi(), std::vector<std::string>{});
  EXPECT_EQ(Programma.Value("SELECT DATA_CESSAZIONE FROM RAPPORTI_LAVORO"), "NULL");
}

}  // namespace
}  // namespace orv
