#include "app/outputs/StampaLiquidazione.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>
#include <sstream>

#include "app/core/SqlLiquidazione.h"
#include "app/outputs/LiquidazioneRapportoLogica.h"
#include "app/outputs/StampeFastReportLogica.h"
#include "platform/report/Report.h"
#include "platform/report/ReportTesting.h"
#include "testing/ui/LiquidazioneDiProva.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

// Also keeps the name each save dialog proposed.
class TDialoghiConProposta : public testing::TScriptedDialogs {
public:
  std::string SaveFileName(const std::string& filter, const std::string& defaultExt,
                           const std::string& proposedName, const std::string& folder) override {
    Proposti.push_back(proposedName);
    return TScriptedDialogs::SaveFileName(filter, defaultExt, proposedName, folder);
  }
  std::vector<std::string> Proposti;
};

// The cents of a word printed as an amount ("-1.234,50"), or nothing for any other word.
std::optional<long> Centesimi(const std::string& parola) {
  const size_t virgola = parola.find(',');
  if (virgola == std::string::npos || virgola + 3 != parola.size()) return std::nullopt;
  std::string cifre;
  for (size_t i = parola[0] == '-' ? 1 : 0; i < parola.size(); ++i) {
    if (std::isdigit(static_cast<unsigned char>(parola[i]))) cifre += parola[i];
    else if (parola[i] != '.' && i != virgola) return std::nullopt;
  }
  if (cifre.size() < 3) return std::nullopt;
  return (parola[0] == '-' ? -1 : 1) * std::stol(cifre);
}

// The amounts a PDF statement prints in its rightmost column, from the table's heading to its
// total row, as cents; the total's figure closes the list. Other figures of those rows end well
// left of the total's.
std::vector<long> ColonnaImporti(const std::string& pdf) {
  std::vector<std::pair<long, size_t>> figure;  // cents, the column its figure ends at
  size_t fineTotale = 0;
  bool tabella = false;
  std::istringstream righe(testing::PdfText(pdf));
  for (std::string riga; std::getline(righe, riga);) {
    if (riga.find("Voce") != std::string::npos) tabella = true;
    if (!tabella) continue;
    for (size_t inizio = riga.find_first_not_of(' '); inizio != std::string::npos;) {
      const size_t fine = std::min(riga.find(' ', inizio), riga.size());
      if (const auto centesimi = Centesimi(riga.substr(inizio, fine - inizio)))
        figure.push_back({*centesimi, fine});
      inizio = riga.find_first_not_of(' ', fine);
    }
    if (riga.find("TOTALE LIQUIDAZIONE") != std::string::npos) {
      fineTotale = figure.back().second;
      break;
    }
  }
  std::vector<long> colonna;
  for (const auto& [centesimi, fineFigura] : figure)
    if (fineFigura + 3 >= fineTotale) colonna.push_back(centesimi);
  return colonna;
}

class StampaLiquidazioneTest : public ::testing::Test {
protected:
  StampaLiquidazioneTest() {
    Programma.CopyReports();
    Id = testing::InserisciLiquidazioneDiProva();
    testing::InserisciRivalutazioniDiProva(Id);
    Programma.Execute(
        "UPDATE DOMESTICI SET DATA_NASCITA='12/05/1980',COMUNE_NASCITA='Lima',"
        "PROVINCIA_NASCITA='EE',INDIRIZZO='Via Po 1',CAP='10100',COMUNE='Torino',PROVINCIA='TO'");
  }

  // Works the settlement of 31/03/2026 out and stores it as worked out. The form's save would
  // also compute the hand-written March payslip again (and the settlement after it, see
  // LiquidazioneRapportoLogica_test.cpp); the prints are tested on the worked figures.
  void Salva(const char* motivo, bool senzaPreavviso, const char* altre = "",
             const char* trattenute = "") {
    testing::TScriptedDialogs dialoghi;
    TLiquidazioneRapportoLogica logica;
    TInputLiquidazione input;
    input.IDRapporto = Id;
    input.Data = "31/03/2026";
    input.Motivo = motivo;
    input.SenzaPreavviso = senzaPreavviso;
    input.Altre = altre;
    input.Trattenute = trattenute;
    ASSERT_TRUE(logica.Calcola(input));
    RegistraCessazione(Id, EncodeDate(2026, 3, 31), motivo, senzaPreavviso, logica.Figure());
  }

  static std::string Variabile(const TfrxReport& report, const char* nome) {
    return report.Variables().Value(nome);
  }

  testing::TProgramFixture Programma{EncodeDate(2026, 4, 15) + EncodeTime(10, 0, 0, 0)};
  TDialoghiConProposta Dialoghi;
  int Id = 0;
};

TEST_F(StampaLiquidazioneTest, BeforeASaveOrWithoutARelationship) {
  EXPECT_EQ(PreparaLiquidazione({Id, 0, 0}), nullptr);
  EXPECT_EQ(PreparaLetteraCessazione({Id, 0, 0}), nullptr);
  EXPECT_EQ(PreparaLetteraCessazione({0, 0, 0}), nullptr);
  EXPECT_EQ(PreparaLiquidazione({0, 0, 0}), nullptr);
  EXPECT_EQ(Dialoghi.Texts(),
            (std::vector<std::string>{
                "Liquidazione non trovata. Calcolarla e salvarla prima della stampa.",
                "Salvare prima la cessazione.", "Selezionare un rapporto."}));

  std::filesystem::remove(Programma.Folder() + "Reports/LetteraCessazione.fr3");
  Salva("Licenziamento con preavviso", false);
  EXPECT_EQ(PreparaLetteraCessazione({Id, 0, 0}), nullptr);
  EXPECT_EQ(Dialoghi.Texts().back(),
            "Modello non trovato: " + Programma.Folder() + "Reports/LetteraCessazione.fr3");
}

TEST_F(StampaLiquidazioneTest, TheStatementsVariablesAreTheStoredRow) {
  Salva("Licenziamento con preavviso", false);
  // The screen's figures do not reach the print: only the stored row does.
  Programma.Execute("UPDATE LIQUIDAZIONI_RAPPORTO SET TFR_MATURATO=1234.5");
  const auto report = PreparaLiquidazione({Id, 0, 0});
  ASSERT_NE(report, nullptr);
  const std::pair<const char*, const char*> attese[] = {
      {"DATORE", "Ferri Anna"},
      {"LAVORATORE", "D'Amico Anna Maria"},
      {"IND_LAVORATORE", "Via Po 1 - 10100 Torino (TO)"},
      {"NASCITA_LAVORATORE", "Nato/a: 12/05/1980 - Lima (EE)"},
      {"DATA_ASSUNZIONE", "01/01/2024"},
      {"LIVELLO", "DS"},
      {"CONVIVENZA", "Si"},
      {"ORE_SETT", "54"},
      {"DATA_CESS", "31/03/2026"},
      {"MOTIVO", "Licenziamento con preavviso"},
      {"FERIE_RES", "10,50"},
      {"IMP_FERIE", "679,20"},
      {"PERMESSI_RES", "8,00"},
      {"IMP_PERMESSI", "57,52"},
      {"RES_13", "420,61"},
      {"TFR_MAT", "1.234,50"},
      {"TFR_RIV", "31,08"},
      {"ANTICIPI", "0,00"},
      {"TFR_LIQ", "3.676,32"},
      {"GIORNI_PREAVVISO", "15"},
      {"PREAVVISO", "841,21"},
      {"TRATT", "0,00"},
      {"IMPORTO_TRATT", "0,00"},  // no deductions print no minus
      {"TOTALE", "5.674,86"},  // 679,20 + 57,52 + 420,61 + 3.676,32 + 841,21
      {"ULTIMO_LORDO", "1.682,42"},
      {"ULTIMI_CONTRIBUTI", "72,54"},
      {"ULTIMO_NETTO", "1.609,88"},
      {"DATA_ELAB", "15/04/2026"}};
  for (const auto& [nome, valore] : attese) EXPECT_EQ(Variabile(*report, nome), valore) << nome;

  const struct {
    const char* aggiornamento;
    const char* nascita;
  } nascite[] = {{"DATA_NASCITA=NULL", "Nato/a: Lima (EE)"},
                 {"PROVINCIA_NASCITA=''", "Nato/a: Lima"},
                 {"COMUNE_NASCITA=NULL", ""},
                 {"DATA_NASCITA='1980-05-12'", "Nato/a: 12/05/1980"},
                 {"DATA_NASCITA=NULL,COMUNE_NASCITA=NULL,PROVINCIA_NASCITA=NULL", ""}};
  for (const auto& caso : nascite) {
    Programma.Execute(std::string("UPDATE DOMESTICI SET ") + caso.aggiornamento);
    EXPECT_EQ(Variabile(*PreparaLiquidazione({Id, 0, 0}), "NASCITA_LAVORATORE"), caso.nascita);
  }
}

// An address prints the parts filled in, never the dash and brackets of the parts missing.
TEST_F(StampaLiquidazioneTest, AnAddressPrintsOnlyThePartsKnown) {
  Salva("Licenziamento con preavviso", false);
  const struct {
    const char* aggiornamento;
    const char* indirizzo;
  } casi[] = {{"PROVINCIA=NULL", "Via Po 1 - 10100 Torino"},
              {"INDIRIZZO=' '", "10100 Torino"},
              {"CAP=NULL,COMUNE=NULL", ""},
              {"INDIRIZZO='Via Po 1',COMUNE='Torino',PROVINCIA='TO'", "Via Po 1 - Torino (TO)"}};
  for (const auto& caso : casi) {
    Programma.Execute(std::string("UPDATE DOMESTICI SET ") + caso.aggiornamento);
    EXPECT_EQ(Variabile(*PreparaLiquidazione({Id, 0, 0}), "IND_LAVORATORE"), caso.indirizzo)
        << caso.aggiornamento;
  }
}

// Each party's box prints the lines known, one under the other: a missing tax code, birth or
// address leaves neither its label nor an empty framed row.
TEST_F(StampaLiquidazioneTest, APartysBoxPrintsOnlyTheLinesKnown) {
  Programma.Execute(
      "UPDATE DATORI SET CODICEFISCALE='FRRNNA60A41L219X',INDIRIZZO='Corso Re 5',CAP='10121',"
      "COMUNE='Moncalieri',PROVINCIA='TO'");
  Programma.Execute("UPDATE DOMESTICI SET CODICEFISCALE='DMCNMR80E52Z611K'");
  Salva("Dimissioni", false);
  const struct {
    const char* datori;
    const char* domestici;
    const char* datore;
    const char* lavoratore;
  } casi[] = {
      {"NOME=NOME", "NOME=NOME", "C.F. FRRNNA60A41L219X\nCorso Re 5 - 10121 Moncalieri (TO)",
       "C.F. DMCNMR80E52Z611K\nNato/a: 12/05/1980 - Lima (EE)\nVia Po 1 - 10100 Torino (TO)"},
      {"NOME=NOME",
       "DATA_NASCITA=NULL,COMUNE_NASCITA=NULL,PROVINCIA_NASCITA=NULL,INDIRIZZO=NULL,CAP=NULL,"
       "COMUNE=NULL,PROVINCIA=NULL",
       "C.F. FRRNNA60A41L219X\nCorso Re 5 - 10121 Moncalieri (TO)", "C.F. DMCNMR80E52Z611K"},
      {"CODICEFISCALE=NULL", "CODICEFISCALE='',COMUNE_NASCITA='Lima',COMUNE='Torino'",
       "Corso Re 5 - 10121 Moncalieri (TO)", "Nato/a: Lima\nTorino"},
  };
  const std::string pdf = Programma.Folder() + "parti.pdf";
  for (const auto& caso : casi) {
    Programma.Execute(std::string("UPDATE DATORI SET ") + caso.datori);
    Programma.Execute(std::string("UPDATE DOMESTICI SET ") + caso.domestici);
    const auto report = PreparaLiquidazione({Id, 0, 0});
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(Variabile(*report, "DATI_DATORE"), caso.datore) << caso.domestici;
    EXPECT_EQ(Variabile(*report, "DATI_LAVORATORE"), caso.lavoratore) << caso.domestici;
    testing::ReportText(*report, pdf);
    EXPECT_EQ(testing::EmptyFramedBoxesAbove(report->PreparedReport().Pages.at(0), "Assunzione"), 0)
        << caso.domestici;
  }
}

// Saved with the no-notice box ticked: the letter says there is no notice, the statement shows
// the stored zero.
TEST_F(StampaLiquidazioneTest, NoNoticeOnTheLetterAndZeroOnTheStatement) {
  Salva("Licenziamento per giusta causa", true);
  const auto lettera = PreparaLetteraCessazione({Id, 0, 0});
  ASSERT_NE(lettera, nullptr);
  EXPECT_EQ(Variabile(*lettera, "PREAVVISO"), "Non previsto / escluso");
  EXPECT_EQ(Variabile(*lettera, "LAVORATORE_COMUNE"), "Torino");
  EXPECT_EQ(Variabile(*lettera, "COMUNE"), "");
  EXPECT_EQ(Variabile(*lettera, "DATA_STAMPA"), "15/04/2026");
  const auto liquidazione = PreparaLiquidazione({Id, 0, 0});
  ASSERT_NE(liquidazione, nullptr);
  EXPECT_EQ(Variabile(*liquidazione, "GIORNI_PREAVVISO"), "0");
  EXPECT_EQ(Variabile(*liquidazione, "PREAVVISO"), "0,00");
}

// "Liquidazione PDF" of the printing frame: the save dialog proposes the relationship's name and
// the chosen file is the A4 statement.
TEST_F(StampaLiquidazioneTest, TheStatementAsPDFThroughTheSaveDialog) {
  Salva("Licenziamento con preavviso", false);
  const std::string pdf = Programma.Folder() + "scelto.pdf";
  Dialoghi.AnswerFile(pdf);
  TStampeFastReportLogica(PreparazioniDocumenti()).LiquidazionePDF({Id, 2026, 4});
  EXPECT_EQ(Dialoghi.Proposti,
            std::vector<std::string>{"Liquidazione_" + std::to_string(Id) + ".pdf"});
  EXPECT_EQ(Dialoghi.Texts().back(), "PDF creato: " + pdf);
  ASSERT_TRUE(std::filesystem::exists(pdf));
  EXPECT_NE(testing::RunTool("pdfinfo " + testing::Quoted(pdf)).find("(A4)"), std::string::npos);
  const std::string testo = testing::RunTool("pdftotext " + testing::Quoted(pdf) + " -");
  for (const char* importo : {"5.674,86", "3.676,32", "57,52", "Nato/a: 12/05/1980 - Lima (EE)"})
    EXPECT_NE(testo.find(importo), std::string::npos) << importo << "\n" << testo;

  // Without a birth date or place the statement says nothing of the birth.
  Programma.Execute("UPDATE DOMESTICI SET DATA_NASCITA=NULL,COMUNE_NASCITA=NULL,"
                    "PROVINCIA_NASCITA=NULL");
  Dialoghi.AnswerFile(pdf);
  TStampeFastReportLogica(PreparazioniDocumenti()).LiquidazionePDF({Id, 2026, 4});
  const std::string senzaNascita = testing::RunTool("pdftotext " + testing::Quoted(pdf) + " -");
  EXPECT_NE(senzaNascita.find("5.674,86"), std::string::npos) << senzaNascita;
  EXPECT_EQ(senzaNascita.find("Nato/a"), std::string::npos) << senzaNascita;
}

// The amounts column holds only what makes the total, a deduction with its minus, so a reader
// adding it finds the total; the fund's derivation stays beside it. With an advance of 500,00,
// 100,00 of other items and 250,50 of deductions: 679,20 + 57,52 + 420,61 + 3.176,32 (the fund
// 3.676,32 less the advance) + 841,21 + 100,00 - 250,50 = 5.024,36.
TEST_F(StampaLiquidazioneTest, TheAmountsColumnAddsUpToTheTotal) {
  Programma.Execute("INSERT INTO TFR_MOVIMENTI (IDRAPPORTO,DATA_MOVIMENTO,ANNO,TIPO,IMPORTO) VALUES (" +
                    std::to_string(Id) + ",'10/06/2025',2025,'ANTICIPO',500)");
  Salva("Licenziamento con preavviso", false, "100", "250,50");
  const std::string pdf = Programma.Folder() + "prospetto.pdf";
  Dialoghi.AnswerFile(pdf);
  TStampeFastReportLogica(PreparazioniDocumenti()).LiquidazionePDF({Id, 2026, 4});
  const std::vector<long> colonna = ColonnaImporti(pdf);
  EXPECT_EQ(colonna, (std::vector<long>{67920, 5752, 42061, 317632, 84121, 10000, -25050, 502436}))
      << testing::PdfText(pdf);
  ASSERT_FALSE(colonna.empty());
  long somma = 0;
  for (size_t i = 0; i + 1 < colonna.size(); ++i) somma += colonna[i];
  EXPECT_EQ(somma, colonna.back());
}

// A field not filled in prints nothing, nor the label, brackets or commas that exist only for it;
// filled in, it prints as the letter and the statement lay it out.
TEST_F(StampaLiquidazioneTest, AFieldNotFilledInLeavesNoLabelOrPunctuation) {
  Programma.Execute(
      "UPDATE DATORI SET CODICEFISCALE='FRRNNA60A41L219X',INDIRIZZO='Corso Re 5',CAP='10121',"
      "COMUNE='Moncalieri',PROVINCIA='TO',TELEFONO='011 555',EMAIL='anna@posta.it'");
  Programma.Execute(
      "UPDATE DOMESTICI SET CODICEFISCALE='DMCNMR80E52Z611K',TELEFONO='333 1',EMAIL='am@posta.it'");
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET MANSIONE='Colf'");
  Salva("Licenziamento con preavviso", false);
  const std::string pdf = Programma.Folder() + "stampa.pdf";
  auto lettera = [&] { return testing::ReportText(*PreparaLetteraCessazione({Id, 0, 0}), pdf); };
  auto prospetto = [&] { return testing::ReportText(*PreparaLiquidazione({Id, 0, 0}), pdf); };

  const std::string piena = lettera();
  for (const char* riga :
       {"C.F. FRRNNA60A41L219X Corso Re 5 10121 Moncalieri (TO) Tel. 011 555 E-mail: anna@posta.it",
        "C.F. DMCNMR80E52Z611K Via Po 1 10100 Torino (TO) Tel. 333 1 E-mail: am@posta.it",
        "Moncalieri, 15/04/2026",
        "in essere con Lei dal 01/01/2024, inquadrato al livello DS con mansione Colf, per 54 ore "
        "settimanali, convivenza: Si.",
        "Motivo della cessazione: Licenziamento con preavviso"})
    EXPECT_NE(piena.find(riga), std::string::npos) << riga << "\n" << piena;
  const std::string prospettoPieno = prospetto();
  for (const char* riga : {"C.F. FRRNNA60A41L219X", "C.F. DMCNMR80E52Z611K",
                           "Motivo della cessazione: Licenziamento con preavviso"})
    EXPECT_NE(prospettoPieno.find(riga), std::string::npos) << riga << "\n" << prospettoPieno;

  Programma.Execute(
      "UPDATE DATORI SET CODICEFISCALE=NULL,CAP='',COMUNE=NULL,PROVINCIA=' ',TELEFONO=NULL,EMAIL=''");
  Programma.Execute(
      "UPDATE DOMESTICI SET CODICEFISCALE='',PROVINCIA=NULL,TELEFONO=NULL,EMAIL='am@posta.it'");
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET MANSIONE=NULL,DATA_ASSUNZIONE=NULL");
  Programma.Execute("UPDATE LIQUIDAZIONI_RAPPORTO SET MOTIVO=NULL");
  const std::string vuota = lettera();
  for (const char* riga : {"Anna Corso Re 5 Spett.le", "Via Po 1 10100 Torino E-mail: am@posta.it",
                           "in essere con Lei, inquadrato al livello DS, per 54 ore settimanali",
                           "Il rapporto cessa in data 31/03/2026. Preavviso: 15 giorni."})
    EXPECT_NE(vuota.find(riga), std::string::npos) << riga << "\n" << vuota;
  for (const char* resto : {"C.F.", "()", "Torino (", "Tel.", " , ", ", 15/04/2026", "mansione", "Motivo"})
    EXPECT_EQ(vuota.find(resto), std::string::npos) << resto << "\n" << vuota;
  const std::string prospettoVuoto = prospetto();
  for (const char* resto : {"C.F.", "Motivo"})
    EXPECT_EQ(prospettoVuoto.find(resto), std::string::npos) << resto << "\n" << prospettoVuoto;
}

}  // namespace
}  // namespace orv
