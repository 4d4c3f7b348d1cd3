#include "app/core/ControlliPaga.h"

#include <gtest/gtest.h>

#include <functional>

#include "app/core/RapportoLogica.h"
#include "app/core/VariazioniRapportoLogica.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

// Today is 15/03/2026; the CCNL table in force from 01/01/2026 gives level B 7,01 an hour (not
// living in) and 983,16 a month (living in).
class ControlliPaga : public ::testing::Test {
protected:
  ControlliPaga() {
    Programma.Execute("INSERT INTO DATORI (COGNOME, NOME) VALUES ('Bianchi', 'Anna')");
    Programma.Execute("INSERT INTO DOMESTICI (COGNOME, NOME) VALUES ('De Luca', 'Maria')");
  }

  // A relationship of level B from 01/02/2026, 25 hours a week at 8,00 an hour, its pay typed
  // rather than taken from the CCNL table.
  TRapportoDati Dati() {
    TRapportoDati dati = Logica.PulisciCampi();
    dati.IdDatore = std::stoi(Programma.Value("SELECT ID FROM DATORI"));
    dati.IdDomestico = std::stoi(Programma.Value("SELECT ID FROM DOMESTICI"));
    dati.Livello = "B";
    dati.Assunzione = "01/02/2026";
    dati.Ore = "25";
    dati.PagaOra = "8,00";
    dati.PagaMese = "0";
    dati.UsaCCNL = false;
    return dati;
  }
  // Living in, on a monthly pay of 1.000,00.
  static void Convivente(TRapportoDati& d) {
    d.Convivente = true;
    d.TipoRetribuzione = "MENSILE";
    d.PagaOra = "0";
    d.PagaMese = "1000";
  }

  testing::TProgramFixture Programma{EncodeDate(2026, 3, 15) + EncodeTime(10, 15, 0, 0)};
  testing::TScriptedDialogs Dialoghi;
  TRapportoLogica Logica;
};

using TCambio = std::function<void(TRapportoDati&)>;

TEST_F(ControlliPaga, ARelationshipWithoutHoursOrWithoutItsPayIsRefused) {
  const struct {
    const char* Caso;
    TCambio Cambia;
    const char* Messaggio;
  } casi[] = {
      {"ore 0", [](TRapportoDati& d) { d.Ore = "0"; }, "Inserire le ore settimanali."},
      {"ore vuote", [](TRapportoDati& d) { d.Ore = " "; }, "Inserire le ore settimanali."},
      {"paga oraria vuota", [](TRapportoDati& d) { d.PagaOra = ""; }, "Inserire la paga oraria."},
      {"paga oraria 0", [](TRapportoDati& d) { d.PagaOra = "0,00"; }, "Inserire la paga oraria."},
      // The pay of the other type does not stand in for it.
      {"paga mensile 0",
       [](TRapportoDati& d) {
         Convivente(d);
         d.PagaOra = "8";
         d.PagaMese = "";
       },
       "Inserire la paga mensile."},
      // Under the CCNL table the hours are still needed.
      {"tabella senza ore",
       [](TRapportoDati& d) {
         d.UsaCCNL = true;
         d.Ore = "0";
       },
       "Inserire le ore settimanali."},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.Caso);
    testing::TScriptedDialogs dialoghi;
    TRapportoDati dati = Dati();
    caso.Cambia(dati);
    Logica.Nuovo();
    EXPECT_FALSE(Logica.Salva(dati));
    EXPECT_EQ(dialoghi.Texts(), std::vector<std::string>{caso.Messaggio});
    EXPECT_TRUE(Logica.InModifica());
    EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO"), 0);
    Logica.Annulla();
  }
  // Under the CCNL table the payslip takes the table's pay: none typed is asked for.
  TRapportoDati dati = Dati();
  dati.UsaCCNL = true;
  dati.PagaOra = "";
  Logica.Nuovo();
  EXPECT_TRUE(Logica.Salva(dati));
  EXPECT_TRUE(Dialoghi.Records().empty());
}

TEST_F(ControlliPaga, APayBelowTheMinimumOrHoursAboveTheMostAskAndOnlyYesStores) {
  const struct {
    const char* Caso;
    TCambio Cambia;
    std::vector<std::string> Domande;  // none: stored without a question
    const char* Colonna;
    const char* Salvato;  // the column stored after Yes to every question
  } casi[] = {
      {"paga oraria sotto il minimo", [](TRapportoDati& d) { d.PagaOra = "5"; },
       {"Paga oraria 5,00 inferiore al minimo CCNL 7,01 per il livello B. Salvare comunque?"},
       "PAGA_ORARIA", "5"},
      {"con i decimali che ha", [](TRapportoDati& d) { d.PagaOra = "7,0095"; },
       {"Paga oraria 7,0095 inferiore al minimo CCNL 7,01 per il livello B. Salvare comunque?"},
       "PAGA_ORARIA", "7,0095"},
      {"paga oraria al minimo", [](TRapportoDati& d) { d.PagaOra = "7,01"; }, {}, "PAGA_ORARIA",
       "7,01"},
      {"paga mensile sotto il minimo",
       [](TRapportoDati& d) {
         Convivente(d);
         d.PagaMese = "900";
       },
       {"Paga mensile 900,00 inferiore al minimo CCNL 983,16 per il livello B. Salvare comunque?"},
       "PAGA_MENSILE", "900"},
      // The table for the level of another type is not the one compared with.
      {"paga mensile sopra il minimo", Convivente, {}, "PAGA_MENSILE", "1000"},
      {"40 ore", [](TRapportoDati& d) { d.Ore = "40"; }, {}, "ORE_SETTIMANALI", "40"},
      {"oltre 40 ore",
       [](TRapportoDati& d) { d.Ore = "40,5"; },
       {"Ore settimanali 40,5 oltre il massimo CCNL di 40 per il lavoratore non convivente. "
        "Salvare comunque?"},
       "ORE_SETTIMANALI", "40,5"},
      {"54 ore conviventi",
       [](TRapportoDati& d) {
         Convivente(d);
         d.Ore = "54";
       },
       {}, "ORE_SETTIMANALI", "54"},
      {"oltre 54 ore conviventi",
       [](TRapportoDati& d) {
         Convivente(d);
         d.Ore = "55";
       },
       {"Ore settimanali 55 oltre il massimo CCNL di 54 per il lavoratore convivente. Salvare "
        "comunque?"},
       "ORE_SETTIMANALI", "55"},
      {"paga e ore",
       [](TRapportoDati& d) {
         d.PagaOra = "6";
         d.Ore = "45";
       },
       {"Paga oraria 6,00 inferiore al minimo CCNL 7,01 per il livello B. Salvare comunque?",
        "Ore settimanali 45 oltre il massimo CCNL di 40 per il lavoratore non convivente. Salvare "
        "comunque?"},
       "PAGA_ORARIA", "6"},
      // Ended before the table of 2026 came in force: no row to compare with.
      {"cessato prima della tabella",
       [](TRapportoDati& d) {
         d.Assunzione = "01/02/2025";
         d.Cessazione = "31/12/2025";
         d.PagaOra = "5";
       },
       {}, "PAGA_ORARIA", "5"},
      // Under the CCNL table the typed pay is not compared.
      {"tabella CCNL",
       [](TRapportoDati& d) {
         d.UsaCCNL = true;
         d.PagaOra = "5";
       },
       {}, "PAGA_ORARIA", "5"},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.Caso);
    Programma.Execute("DELETE FROM RAPPORTI_LAVORO");
    TRapportoDati dati = Dati();
    caso.Cambia(dati);
    if (!caso.Domande.empty()) {
      // No to the first question: nothing is stored and nothing more is asked.
      testing::TScriptedDialogs dialoghi;
      dialoghi.Answer(mrNo);
      Logica.Nuovo();
      EXPECT_FALSE(Logica.Salva(dati));
      EXPECT_EQ(dialoghi.Texts(), std::vector<std::string>{caso.Domande.front()});
      ASSERT_EQ(dialoghi.Records().size(), 1u);
      EXPECT_EQ(dialoghi.Records()[0].Default, mbNo);
      EXPECT_EQ(Programma.Count("RAPPORTI_LAVORO"), 0);
      EXPECT_TRUE(Logica.InModifica());
      Logica.Annulla();
    }
    testing::TScriptedDialogs dialoghi;
    for (size_t i = 0; i < caso.Domande.size(); ++i) dialoghi.Answer(mrYes);
    Logica.Nuovo();
    EXPECT_TRUE(Logica.Salva(dati));
    EXPECT_EQ(dialoghi.Texts(), caso.Domande);
    EXPECT_EQ(Programma.Value(std::string("SELECT ") + caso.Colonna + " FROM RAPPORTI_LAVORO"),
              caso.Salvato);
  }
}

// A change of the relationship stores its pay and hours as the relationship form does, so it
// checks them alike: the minimum of the level the change gives on the change's date, under the
// relationship's pay type.
TEST_F(ControlliPaga, AChangeOfTheRelationshipChecksThePayAndHoursItStores) {
  TRapportoDati rapporto = Dati();
  Logica.Nuovo();
  ASSERT_TRUE(Logica.Salva(rapporto));
  const int id = std::stoi(Programma.Value("SELECT ID FROM RAPPORTI_LAVORO"));
  TVariazioniRapportoLogica variazioni;
  TVariazioneDati dati;
  variazioni.MostraRapporto(id, dati);
  dati.Decorrenza = "01/03/2026";
  dati.Tipo = TVariazioniRapportoLogica::TipiVariazione().front();
  {
    testing::TScriptedDialogs dialoghi;
    dati.Ore = "0";
    EXPECT_FALSE(variazioni.Registra(id, dati));
    EXPECT_EQ(dialoghi.Texts(), std::vector<std::string>{"Inserire le ore settimanali."});
  }
  dati.Ore = "25";
  dati.Livello = "D";  // 9,57 an hour
  const std::string domanda =
      "Paga oraria 8,00 inferiore al minimo CCNL 9,57 per il livello D. Salvare comunque?";
  {
    testing::TScriptedDialogs dialoghi;
    dialoghi.Answer(mrNo);
    EXPECT_FALSE(variazioni.Registra(id, dati));
    EXPECT_EQ(dialoghi.Texts(), std::vector<std::string>{domanda});
    EXPECT_EQ(Programma.Count("STORICO_RAPPORTO"), 0);
    EXPECT_EQ(Programma.Value("SELECT LIVELLO FROM RAPPORTI_LAVORO"), "B");
  }
  testing::TScriptedDialogs dialoghi;
  dialoghi.Answer(mrYes);
  EXPECT_TRUE(variazioni.Registra(id, dati));
  EXPECT_EQ(dialoghi.Texts(),
            (std::vector<std::string>{domanda, "Variazione registrata e rapporto aggiornato."}));
  EXPECT_EQ(Programma.Count("STORICO_RAPPORTO"), 1);
  EXPECT_EQ(Programma.Value("SELECT LIVELLO FROM RAPPORTI_LAVORO"), "D");
}

}  // namespace
}  // namespace orv
