/*
 * Checks the certification at two levels: most tests build the report and read its memos directly,
 * and the last two go through the printing frame to the dialogs, the preview and the archived PDF.
 * The fixture inserts one employer, one worker, their relationship, three payslips and one
 * settlement; a test then changes rows with SQL and builds a fresh report from them. Memos are
 * looked up by their top-left corner, so the coordinates here must follow those of the page code.
 */
#include "app/outputs/StampaCertificazione.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/outputs/StampeFastReportLogica.h"
#include "platform/os/DateTime.h"
#include "platform/report/Report.h"
#include "platform/report/ReportTesting.h"
#include "testing/ui/RecordingPreviews.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

// The fills of titles, blocks and totals, written out again instead of shared with the page code,
// so that a colour changed there shows up here.
constexpr TColor A = 0xE8D3BE, B = 0xF3E7DB, C = 0xEAD9C8, W = clWhite;

// Bianchi Paolo of Roma (RM) employed D'Amico Anna Maria until 31/03/2026: three payslips of
// 2026 and the settlement of that day. Today is 06/07/2026.
class StampaCertificazioneTest : public ::testing::Test {
protected:
  // The order counts: the employer and the worker must exist before the relationship, which takes
  // the highest ID of each table, and the relationship before the payslips and the settlement,
  // which need Id.
  StampaCertificazioneTest() {
    Programma.Execute(
        "INSERT INTO DATORI (COGNOME,NOME,CODICEFISCALE,INDIRIZZO,CAP,COMUNE,PROVINCIA,TELEFONO,"
        "EMAIL) VALUES ('Bianchi','Paolo','BNCPLA60A01H501K','Via Appia 12','00179','Roma','RM',"
        "'06 5551234','p.bianchi@posta.it')");
    Programma.Execute(
        "INSERT INTO DOMESTICI (COGNOME,NOME,CODICEFISCALE,INDIRIZZO,CAP,COMUNE,PROVINCIA) VALUES "
        "('D''Amico','Anna Maria','DMCNMR80A41F839Y','Via Tuscolana 4','00181','Roma','RM')");
    Programma.Execute(
        "INSERT INTO RAPPORTI_LAVORO (IDDATORE,IDDOMESTICO,DATA_ASSUNZIONE,DATA_CESSAZIONE,LIVELLO,"
        "CONVIVENTE,ORE_SETTIMANALI,ATTIVO) VALUES (" +
        Programma.Value("SELECT MAX(ID) FROM DATORI") + "," +
        Programma.Value("SELECT MAX(ID) FROM DOMESTICI") +
        ",'2025-01-07','2026-03-31','B',False,20,False)");
    Id = std::stoi(Programma.Value("SELECT MAX(ID) FROM RAPPORTI_LAVORO"));
    // Equal payslips keep the yearly sums easy to follow: each figure is three times the month's.
    for (int mese = 1; mese <= 3; ++mese) Cedolino(mese, "1682.42", "0");
    // The other sums are 0 and the notice pay is 841.21, so the summary row that joins them reads
    // 841,21.
    Liquidazione("'2026-03-31'", "0", "841.21");
  }

  // Each call inserts a new row, so calling it again for a month leaves two payslips there and
  // tests which one counts. The contributions are fixed at 72.54 for the worker and 217.62 for the
  // employer.
  void Cedolino(int mese, const std::string& lordo, const std::string& tredicesima) {
    Programma.Execute(
        "INSERT INTO CEDOLINI (IDRAPPORTO,ANNO,MESE,LORDO,TREDICESIMA_PAGATA,"
        "CONTRIBUTI_LAVORATORE,CONTRIBUTI_DATORE,STATO) VALUES (" +
        std::to_string(Id) + ",2026," + std::to_string(mese) + "," + lordo + "," + tredicesima +
        ",72.54,217.62,'BOZZA')");
  }
  // The arguments go into the SQL as they are, so the date must bring its own quotes. Holidays,
  // thirteenth month and TFR have parts below the cent, which makes rounding visible: 420.6051 has
  // to print as 420,61.
  void Liquidazione(const std::string& data, const std::string& altre,
                    const std::string& preavviso) {
    Programma.Execute(
        "INSERT INTO LIQUIDAZIONI_RAPPORTO (IDRAPPORTO,DATA_CESSAZIONE,IMPORTO_FERIE,"
        "TREDICESIMA_RESIDUA,ALTRE_COMPETENZE,PREAVVISO,TRATTENUTE,TFR_DA_LIQUIDARE,"
        "IMPORTO_PERMESSI) VALUES (" +
        std::to_string(Id) + "," + data + ",679.2003,420.6051," + altre + "," + preavviso +
        ",0,3676.3208,55.55)");
  }

  // An id of 0 stands for the fixture's own relationship. The 1 is the month, which the
  // certification does not use.
  std::unique_ptr<TfrxReport> Prepara(int id = 0) {
    auto report = PreparaCertificazione({id ? id : Id, 2026, 1});
    EXPECT_TRUE(report);
    return report;
  }

  // The memo whose top-left corner is at (left, top).
  static const TfrxMemoView& Memo(const TfrxReport& report, double left, double top) {
    // Comparing doubles exactly works because the coordinates are small whole numbers, which a
    // double holds without error.
    for (const auto& memo : report.Pages().at(0)->Bands().at(0)->Memos())
      if (memo->Left() == left && memo->Top() == top) return *memo;
    // A wrong position ends the test with the coordinates in the message, instead of returning a
    // memo that does not belong there.
    throw std::runtime_error("no memo at " + std::to_string(left) + "," + std::to_string(top));
  }
  static std::string Testo(const TfrxReport& report, double left, double top) {
    return Memo(report, left, top).Text();
  }

  // Sets the program's clock to 06/07/2026 at 10:00, which the expected "Luogo e data" depends on.
  testing::TProgramFixture Programma{EncodeDate(2026, 7, 6) + EncodeTime(10, 0, 0, 0)};
  testing::TScriptedDialogs Dialoghi;
  // Filled in the constructor once the relationship is inserted; as the highest ID of its table,
  // it also lets a test use Id + 1 for a row that does not exist.
  int Id = 0;
};

TEST_F(StampaCertificazioneTest, ThePageIsOneA4TitleBandWithTheReportsName) {
  const auto report = Prepara();
  EXPECT_EQ(report->GetReportOptions().Name(), "Certificazione annuale somme corrisposte");
  ASSERT_EQ(report->Pages().size(), 1u);
  const TfrxReportPage& pagina = *report->Pages()[0];
  EXPECT_EQ(pagina.PaperSize(), DMPAPER_A4);
  EXPECT_FALSE(pagina.Landscape());
  ASSERT_EQ(pagina.Bands().size(), 1u);
  EXPECT_EQ(pagina.Bands()[0]->Kind(), TBandKind::Title);
  EXPECT_EQ(pagina.Bands()[0]->Height(), 1040);
  // 16 heading memos, 7 column titles, 12 rows and the total row of 7 cells, 2 block titles,
  // 5 rows of two label-value pairs and 4 closing memos.
  EXPECT_EQ(pagina.Bands()[0]->Memos().size(), 16u + 7 + 13 * 7 + 2 + 20 + 4);
}

TEST_F(StampaCertificazioneTest, EachMemoHasItsPlaceFontFillFrameAndAlignment) {
  const auto report = Prepara();
  // A sample covering each kind of memo: titles, personal data, January and December, the total
  // row, summary labels and figures, and the unframed closing lines. Positions follow from the
  // layout, as 489 = 280 + 19 * 11 for December and 600 = 370 + 230 for a figure on the right.
  const struct {
    double L, T, W, H;
    std::string Testo;
    double Font;
    bool Bold;
    TColor Fill;
    bool Framed;
    THAlign HAlign;
  } casi[] = {
      {20, 12, 565, 34, "CERTIFICAZIONE ANNUALE DELLE SOMME CORRISPOSTE", 13, true, A, true, haLeft},
      {20, 46, 680, 22, "Lavoro domestico - datore di lavoro privato non sostituto d'imposta", 10,
       true, A, true, haLeft},
      {585, 12, 115, 34, "ANNO\n2026", 10, true, A, true, haCenter},
      {20, 82, 330, 22, "DATI DEL DATORE DI LAVORO", 10, true, B, true, haLeft},
      {370, 82, 330, 22, "DATI DEL LAVORATORE", 10, true, B, true, haLeft},
      {20, 104, 330, 20, "Cognome e nome: Bianchi Paolo", 9, true, W, true, haLeft},
      {370, 104, 330, 20, "Cognome e nome: D'Amico Anna Maria", 9, true, W, true, haLeft},
      {20, 124, 330, 20, "Codice fiscale: BNCPLA60A01H501K", 9, false, W, true, haLeft},
      {370, 124, 330, 20, "Codice fiscale: DMCNMR80A41F839Y", 9, false, W, true, haLeft},
      {20, 144, 330, 28, "Indirizzo: Via Appia 12 - 00179 Roma (RM)", 8, false, W, true, haLeft},
      {370, 144, 330, 28, "Indirizzo: Via Tuscolana 4 - 00181 Roma (RM)", 8, false, W, true, haLeft},
      {20, 172, 330, 20, "Tel.: 06 5551234   E-mail: p.bianchi@posta.it", 7, false, W, true, haLeft},
      {370, 172, 330, 20, "Tel.:    E-mail: ", 7, false, W, true, haLeft},
      {20, 192, 330, 22, "Periodo di riferimento: dal 01/01/2026 al 31/03/2026", 9, true, B, true,
       haLeft},
      {370, 192, 330, 22, "Livello B - Convivenza: No - Ore sett.: 20", 8, false, B, true, haLeft},
      {20, 228, 680, 22, "DETTAGLIO MENSILE DELLE SOMME CORRISPOSTE", 10, true, A, true, haLeft},
      {20, 250, 70, 30, "Mese", 8, true, B, true, haLeft},
      {590, 250, 110, 30, "Reddito indicativo*", 8, true, B, true, haLeft},
      {20, 280, 70, 19, "Gennaio", 8, false, W, true, haLeft},
      {90, 280, 105, 19, "1.682,42", 8, false, W, true, haRight},
      {20, 489, 70, 19, "Dicembre", 8, false, W, true, haLeft},
      {380, 489, 105, 19, "0,00", 8, false, W, true, haRight},
      {20, 508, 70, 22, "TOTALE ANNO", 7, true, C, true, haLeft},
      {590, 508, 110, 22, "4.829,64", 9, true, C, true, haRight},
      {20, 530, 330, 22, "SOMME DI CESSAZIONE / TASSAZIONE SEPARATA", 9, true, A, true, haLeft},
      {370, 530, 330, 22, "RIEPILOGO CONTRIBUTI INPS DELL'ANNO", 9, true, A, true, haLeft},
      {20, 552, 230, 19, "Ferie e permessi residui liquidati", 8, false, W, true, haRight},
      {600, 571, 100, 19, "652,86", 8, false, W, true, haRight},
      {250, 590, 100, 19, "841,21", 8, false, W, true, haRight},
      {370, 590, 230, 19, "Totale contributi", 9, true, C, true, haRight},
      {20, 609, 230, 19, "TFR corrisposto (separato)", 9, true, W, true, haRight},
      {600, 609, 100, 19, "5.047,26", 8, false, W, true, haRight},
      {370, 628, 230, 22, "TOTALE COMPLESSIVO", 9, true, C, true, haRight},
      {20, 717, 360, 20, "Luogo e data: Roma (RM), 06/07/2026", 9, false, W, false, haLeft},
      {410, 717, 290, 20, "Firma del datore di lavoro ____________________", 9, false, W, false,
       haLeft},
  };
  for (const auto& c : casi) {
    const TfrxMemoView& m = Memo(*report, c.L, c.T);
    // The position goes into each failure message, because the loop would otherwise not tell which
    // memo differs.
    const std::string dove = std::to_string(int(c.L)) + "," + std::to_string(int(c.T));
    EXPECT_EQ(m.Text(), c.Testo) << dove;
    EXPECT_EQ(m.Width(), c.W) << dove;
    EXPECT_EQ(m.Height(), c.H) << dove;
    EXPECT_EQ(m.Font().Size, c.Font) << dove;
    EXPECT_EQ(m.Font().Bold, c.Bold) << dove;
    EXPECT_EQ(m.Font().Family, TFontFamily::Sans) << dove;
    EXPECT_EQ(m.Fill(), c.Fill) << dove;
    EXPECT_EQ(m.Framed(), c.Framed) << dove;
    EXPECT_EQ(m.HAlign(), c.HAlign) << dove;
    // Vertical centring comes with the frame, so the unframed closing lines are expected at the
    // top of their boxes.
    EXPECT_EQ(m.VAlign(), c.Framed ? vaCenter : vaTop) << dove;
  }
  const TfrxMemoView& nota = Memo(*report, 20, 650);
  EXPECT_EQ(nota.Font().Size, 7);
  // Searching backwards from position 0 can match just at the start, so this tests how the long
  // note begins without repeating it whole.
  EXPECT_EQ(nota.Text().rfind("* Reddito indicativo: totale lordo dei cedolini meno", 0), 0u);
  EXPECT_EQ(Memo(*report, 20, 681).Text().rfind("La presente certificazione e' rilasciata", 0), 0u);
}

TEST_F(StampaCertificazioneTest, TheWorkedYearGivesItsTotalsAndTheSettlementsSeparateSums) {
  const auto report = Prepara();
  // Three equal months: 3 x 1.682,42 = 5.047,26 gross, 3 x 72,54 = 217,62 and 3 x 217,62 = 652,86
  // contributions, and 5.047,26 - 217,62 = 4.829,64 income. The worker's yearly 217,62 happens to
  // equal the employer's monthly figure.
  const std::vector<std::string> totale{"TOTALE ANNO", "5.047,26", "0,00", "5.047,26",
                                        "217,62",      "652,86",   "4.829,64"};
  const double colonne[] = {20, 90, 195, 280, 380, 485, 590};
  for (size_t c = 0; c < totale.size(); ++c) EXPECT_EQ(Testo(*report, colonne[c], 508), totale[c]);
  // Holidays and permits are 679,20 + 55,55 = 734,75, and with 420,61, 841,21 and 3.676,32 they
  // make 5.672,89. On the right 217,62 + 652,86 = 870,48, and 5.047,26 + 5.672,89 = 10.720,15.
  const struct {
    double L, T;
    const char* Etichetta;
    const char* Valore;
  } riepilogo[] = {
      {20, 552, "Ferie e permessi residui liquidati", "734,75"},
      {20, 571, "Tredicesima residua liquidata", "420,61"},
      {20, 590, "Altre competenze / trattenute", "841,21"},
      {20, 609, "TFR corrisposto (separato)", "3.676,32"},
      {20, 628, "TOTALE SOMME SEPARATE", "5.672,89"},
      {370, 552, "Quota a carico lavoratore", "217,62"},
      {370, 571, "Quota a carico datore", "652,86"},
      {370, 590, "Totale contributi", "870,48"},
      {370, 609, "Totale lordo ordinario", "5.047,26"},
      {370, 628, "TOTALE COMPLESSIVO", "10.720,15"},
  };
  for (const auto& r : riepilogo) {
    EXPECT_EQ(Testo(*report, r.L, r.T), r.Etichetta);
    // A figure's box starts 230 to the right of its label's, the width of the label.
    EXPECT_EQ(Testo(*report, r.L + 230, r.T), r.Valore) << r.Etichetta;
  }
  EXPECT_EQ(Testo(*report, 20, 717), "Luogo e data: Roma (RM), 06/07/2026");
}

// Figures with parts below the cent are taken as printed. Summed exactly, January's income would
// read 596,59, the year's 3.816,35, the contributions 734,45, the holidays and permits 734,76, the
// separate sums 5.672,90 and the whole 9.673,31.
TEST_F(StampaCertificazioneTest, EveryFigureIsTakenToTheCentSoItsRowsAndTotalsAddUpAsPrinted) {
  // Changes January alone, so the other two months stay at whole cents and any difference in the
  // totals comes from this row.
  Programma.Execute("UPDATE CEDOLINI SET LORDO=635.5733,CONTRIBUTI_LAVORATORE=38.9867,"
                    "CONTRIBUTI_DATORE=115.1467 WHERE MESE=1");
  // Both amounts lie just under half a cent above the printed one. Added first they make 734.7598,
  // which rounds up, so this pair tells the two orders of rounding apart.
  Programma.Execute("UPDATE LIQUIDAZIONI_RAPPORTO SET IMPORTO_FERIE=679.2049,"
                    "IMPORTO_PERMESSI=55.5549");
  const auto report = Prepara();
  const double colonne[] = {90, 195, 280, 380, 485, 590};
  // 635,57 - 38,99; then 635,57 + 2 x 1.682,42, 38,99 + 2 x 72,54, 115,15 + 2 x 217,62 and
  // 596,58 + 2 x 1.609,88.
  const std::vector<std::string> gennaio{"635,57", "0,00", "635,57", "38,99", "115,15", "596,58"};
  const std::vector<std::string> anno{"4.000,41", "0,00",   "4.000,41",
                                      "184,07",   "550,39", "3.816,34"};
  for (size_t c = 0; c < 6; ++c) {
    // The same loop checks January's row at 280 and the total row at 508, which share their column
    // positions.
    EXPECT_EQ(Testo(*report, colonne[c], 280), gennaio[c]) << c;
    EXPECT_EQ(Testo(*report, colonne[c], 508), anno[c]) << c;
  }
  const struct {
    double L, T;
    const char* Valore;
  } riepilogo[] = {
      {20, 552, "734,75"},     // 679,20 + 55,55
      {20, 628, "5.672,89"},   // 734,75 + 420,61 + 841,21 + 3.676,32
      {370, 590, "734,46"},    // 184,07 + 550,39
      {370, 628, "9.673,30"},  // 4.000,41 + 5.672,89
  };
  for (const auto& r : riepilogo) EXPECT_EQ(Testo(*report, r.L + 230, r.T), r.Valore) << r.T;
}

TEST_F(StampaCertificazioneTest, SettlementsAndPayslipsCountAsTheirRowsSay) {
  // Notice pay NULL beside other sums: the other sums still count.
  Programma.Execute("UPDATE LIQUIDAZIONI_RAPPORTO SET ALTRE_COMPETENZE=100,PREAVVISO=NULL");
  // March saved again with the thirteenth month paid: the newer row counts, its thirteenth month
  // apart from the pay.
  Cedolino(3, "2100.00", "400.00");
  const auto report = Prepara();
  // 100 from the other sums, 0 for the NULL notice pay and no deductions.
  EXPECT_EQ(Testo(*report, 250, 590), "100,00");
  // March is the third row, two row heights below January, at 318.
  const double marzo = 280 + 19 * 2;
  EXPECT_EQ(Testo(*report, 90, marzo), "1.700,00");
  EXPECT_EQ(Testo(*report, 195, marzo), "400,00");
  EXPECT_EQ(Testo(*report, 280, marzo), "2.100,00");
  // 2.100,00 - 72,54: the thirteenth month stays in the income although the pay column leaves it
  // out.
  EXPECT_EQ(Testo(*report, 590, marzo), "2.027,46");
  // 2 x 1.682,42 + 2.100,00. Adding the older March payslip as well would give 7.147,26.
  EXPECT_EQ(Testo(*report, 280, 508), "5.464,84");
  EXPECT_EQ(Testo(*report, 195, 508), "400,00");
  // Still 3 x 72,54, since the two March rows count as one payslip; four would give 290,16.
  EXPECT_EQ(Testo(*report, 380, 508), "217,62");

  // A settlement of another year is not among this year's sums.
  Programma.Execute("UPDATE LIQUIDAZIONI_RAPPORTO SET DATA_CESSAZIONE='2025-12-31'");
  // The report is built again because the first one keeps the texts it was made with.
  const auto altroAnno = Prepara();
  // The date is the last day before the year, so it also checks the lower limit of the range. All
  // five figures on the left fall to zero.
  for (double top : {552, 571, 590, 609, 628}) EXPECT_EQ(Testo(*altroAnno, 250, top), "0,00");
  // With nothing separate to add, the overall total is the ordinary gross alone.
  EXPECT_EQ(Testo(*altroAnno, 600, 628), "5.464,84");
}

// The period runs from the later of 1 January and the hiring to the earlier of 31 December and
// the termination.
TEST_F(StampaCertificazioneTest, ThePeriodIsTheYearsPartOfTheRelationship) {
  // The dates are SQL literals with their quotes, so that NULL can stand in the same place. The
  // cases cover a hiring before and inside the year, a termination inside and after it, and both
  // dates missing.
  const struct {
    const char* Assunzione;
    const char* Cessazione;
    const char* Periodo;
  } casi[] = {
      {"'2025-01-07'", "'2026-03-31'", "dal 01/01/2026 al 31/03/2026"},
      {"'2026-02-10'", "NULL", "dal 10/02/2026 al 31/12/2026"},
      {"'2026-02-10'", "'2026-11-30'", "dal 10/02/2026 al 30/11/2026"},
      {"'2024-05-02'", "'2027-01-15'", "dal 01/01/2026 al 31/12/2026"},
      {"NULL", "NULL", "dal 01/01/2026 al 31/12/2026"},
  };
  for (const auto& c : casi) {
    Programma.Execute(std::string("UPDATE RAPPORTI_LAVORO SET DATA_ASSUNZIONE=") + c.Assunzione +
                      ",DATA_CESSAZIONE=" + c.Cessazione);
    // The report is a temporary that lasts until the end of this statement, which is enough
    // because Testo returns its own copy of the text.
    EXPECT_EQ(Testo(*Prepara(), 20, 192), std::string("Periodo di riferimento: ") + c.Periodo)
        << c.Assunzione << " " << c.Cessazione;
  }
}

TEST_F(StampaCertificazioneTest, ThePlaceIsTheBareMunicipalityWithoutAProvince) {
  // Blanks instead of NULL, to show that the province is trimmed before it is tested for being
  // empty.
  Programma.Execute("UPDATE DATORI SET PROVINCIA='  '");
  EXPECT_EQ(Testo(*Prepara(), 20, 717), "Luogo e data: Roma, 06/07/2026");
  Programma.Execute("UPDATE DATORI SET COMUNE=NULL,PROVINCIA=NULL");
  // A NULL municipality reads as empty text, so the line keeps its comma and the date follows it.
  EXPECT_EQ(Testo(*Prepara(), 20, 717), "Luogo e data: , 06/07/2026");
}

TEST_F(StampaCertificazioneTest, WithoutARelationshipNothingIsPreparedAndTheUserIsTold) {
  testing::TRecordingPreviews anteprime;
  TStampeFastReportLogica logica;
  // The two calls take different ways in, preview and PDF, and each meets a different refusal: no
  // relationship chosen, then an ID above the highest one stored.
  logica.AnteprimaCertificazione({0, 2026, 1});
  logica.CertificazionePDF({Id + 1, 2026, 1});
  // The whole list is compared, so the order of the messages counts and any further dialog would
  // fail the test.
  EXPECT_EQ(Dialoghi.Texts(),
            (std::vector<std::string>{"Selezionare un rapporto.", "Rapporto non trovato."}));
  EXPECT_TRUE(anteprime.Shown.empty());
  // A refused request must not leave an empty folder for the year behind.
  EXPECT_FALSE(std::filesystem::exists(Programma.Folder() + "CertificazioniAnnuali/2026"));
}

TEST_F(StampaCertificazioneTest, ThePrintingFramePreviewsItAndArchivesOneA4PageWithEveryFigure) {
  testing::TRecordingPreviews anteprime;
  TStampeFastReportLogica logica;
  logica.AnteprimaCertificazione({Id, 2026, 1});
  EXPECT_EQ(anteprime.Shown.size(), 1u);

  logica.CertificazionePDF({Id, 2026, 1});
  // In the folder and the file name the worker's spaces become underscores, while the apostrophe
  // of D'Amico stays.
  const std::string pdf = Programma.Folder() +
                          "CertificazioniAnnuali/2026/D'Amico_Anna_Maria/"
                          "Certificazione_2026_D'Amico_Anna_Maria.pdf";
  // One message in all: the preview before it must not have shown any dialog.
  EXPECT_EQ(Dialoghi.Texts(),
            std::vector<std::string>{"Certificazione PDF archiviata in:\n" + pdf});
  // Runs pdfinfo on the archived file, so that tool has to be installed where the tests run.
  const std::string info = testing::RunTool("pdfinfo " + testing::Quoted(pdf));
  EXPECT_NE(info.find("Title:           Certificazione annuale somme corrisposte"),
            std::string::npos)
      << info;
  // The line break after the 1 keeps a count such as 10 from matching.
  EXPECT_NE(info.find("Pages:           1\n"), std::string::npos) << info;
  EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
  const std::string testo = testing::PdfText(pdf);
  // Looks for each text anywhere in the PDF, so it proves that the figures reach the file, not
  // where they stand; the tests on the memos check the places.
  for (const char* atteso :
       {"CERTIFICAZIONE ANNUALE DELLE SOMME CORRISPOSTE", "TOTALE ANNO", "5.047,26", "217,62",
        "652,86", "4.829,64", "734,75", "420,61", "841,21", "3.676,32", "5.672,89", "870,48",
        "10.720,15", "Luogo e data: Roma (RM), 06/07/2026", "Dicembre", "Reddito indicativo*",
        "Periodo di riferimento: dal 01/01/2026 al 31/03/2026"})
    EXPECT_NE(testo.find(atteso), std::string::npos) << atteso;
}

}  // namespace
}  // namespace orv
