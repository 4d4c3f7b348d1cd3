/*
 * Drives the quarterly contributions form through its own widgets and checks what comes out: grid
 * cells, labels, dialog texts, stored rows, PDFs and filed copies. The fixture fills a database
 * with one work relationship and its payslips, fixes the clock, and then opens the form, so each
 * test starts with a form that has loaded data but computed nothing. A test selects a quarter,
 * queues the replies to the dialogs it expects, clicks a button, and then compares the recorded
 * dialogs with the row in CONTRIBUTI_TRIMESTRALI. Replies have to be queued before the click,
 * because the dialog is answered while the click is still running. Some tests change the tables by
 * SQL behind the form's back, to show that the next action reads the database again.
 */
#include "app/outputs/FrmContributiTrimestrali.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/DateTime.h"
#include "platform/os/ProgramFolder.h"
#include "platform/report/ReportTesting.h"
#include "platform/ui/StringGrid.h"
#include "testing/FaultFileSystem.h"
#include "testing/RecordingDesktop.h"
#include "testing/ui/RecordingPreviews.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

namespace fs = std::filesystem;
using Testi = std::vector<std::string>;

// Converts to UTF-8 bytes, so a label can be compared directly with a plain string literal.
std::string T(const QLabel* label) { return label->text().toStdString(); }

// Reads in binary, so the bytes come back unchanged. A file that cannot be opened gives an empty
// string rather than an error, so a missing file shows up as a failed comparison.
std::string Leggi(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Replaces the content of an existing file. The stream is a temporary, closed at the end of the
// statement, so the bytes are written out before the form is asked to read the file.
void Scrivi(const std::string& file, const std::string& byte) {
  std::ofstream(file, std::ios::binary) << byte;
}

constexpr const char* kAvvisoScelto = "Seleziona l'avviso pagoPA INPS scaricato dal Portale";
// The recorder keeps this filter as the text of a file dialog, so it also turns up among the
// dialog texts and has to be set aside when only message boxes are counted.
constexpr const char* kFiltro = "Documento PDF (*.pdf)|*.pdf";

// The worked quarter: "D'Amico" "Anna Maria" working for "Bianchi" "Paolo", hourly at 7,01, level
// B, 20 hours a week, with the draft payslips of April, May and June 2026 saved; today is
// 06/07/2026 10:00, so the form opens on the third quarter.
class FrmContributiTrimestraliTest : public ::testing::Test {
protected:
  // The order matters: employer and worker come first because the relationship looks up their ids,
  // the payslips need the relationship's id, and the form comes last so that its list already
  // finds the relationship.
  FrmContributiTrimestraliTest() {
    Programma.Execute(
        "INSERT INTO DATORI (COGNOME,NOME,CODICEFISCALE,INDIRIZZO,CAP,COMUNE,PROVINCIA) VALUES "
        "('Bianchi','Paolo','BNCPLA60A01H501K','Via Appia 12','00183','Roma','RM')");
    Programma.Execute(
        "INSERT INTO DOMESTICI (COGNOME,NOME,CODICEFISCALE,INDIRIZZO,CAP,COMUNE,PROVINCIA) VALUES "
        "('D''Amico','Anna Maria','DMCNMR80A41F839X','Via Tuscolana 3','00181','Roma','RM')");
    // MAX(ID) picks the employer and the worker inserted just above, so no other person may be
    // inserted in between.
    Programma.Execute(
        "INSERT INTO RAPPORTI_LAVORO (IDDATORE,IDDOMESTICO,TIPO_RETRIBUZIONE,PAGA_ORARIA,"
        "ORE_SETTIMANALI,LIVELLO,CUAF,CODICE_RAPPORTO_INPS,DATA_ASSUNZIONE,ATTIVO) VALUES (" +
        Programma.Value("SELECT MAX(ID) FROM DATORI") + "," +
        Programma.Value("SELECT MAX(ID) FROM DOMESTICI") +
        ",'ORARIA',7.01,20,'B',True,'1234567890','2025-09-01',True)");
    // Has to be set before the first payslip, since Cedolino writes it as the payslip's
    // relationship.
    Id = std::stoi(Programma.Value("SELECT MAX(ID) FROM RAPPORTI_LAVORO"));
    // An April payslip saved before the one that counts: only a month's newest row is read.
    Cedolino(4, 80, 1, 2, 3, "SUPERATO");
    // The row that counts for April: 37,84 + 111,76 = 149,60 on 88 hours. If the earlier row were
    // read, the month would show 80 hours and 1 + 2 = 3,00 instead.
    Cedolino(4, 88, 37.84, 111.76, 616.88, "BOZZA");
    Cedolino(5, 84, 36.12, 106.68, 588.84, "BOZZA");
    Cedolino(6, 88, 37.84, 111.76, 651.93, "BOZZA");
    Form = std::make_unique<TFrmContributiTrimestrali>(nullptr);
  }

  // Adds a 2026 payslip for the fixture's relationship. A second call for the same month adds
  // another row and does not replace the first. The numbers are written with six decimals, so
  // shares below the cent such as 37.2650 reach the table unrounded.
  void Cedolino(int mese, double ore, double lavoratore, double datore, double lordo,
                const char* stato) {
    Programma.Execute(
        "INSERT INTO CEDOLINI (IDRAPPORTO,ANNO,MESE,ORE_CONTRIBUTIVE,CONTRIBUTI_LAVORATORE,"
        "CONTRIBUTI_DATORE,LORDO,STATO) VALUES (" +
        std::to_string(Id) + ",2026," + std::to_string(mese) + "," + std::to_string(ore) + "," +
        std::to_string(lavoratore) + "," + std::to_string(datore) + "," + std::to_string(lordo) +
        ",'" + stato + "')");
  }

  // Turns a quarter from 1 to 4 into a list index from 0 to 3. It changes the selection without
  // pressing the compute button, which lets a test leave the figures of another quarter, or none,
  // on screen.
  void Trimestre(int trimestre) { Form->cbTrimestre->setCurrentIndex(trimestre - 1); }
  void Elabora(int trimestre) {
    Trimestre(trimestre);
    Form->btnElabora->click();
  }
  // Reads the seven columns of one grid row. Row 0 holds the headings, rows 1 to 3 the months and
  // row 4 the totals.
  std::vector<std::string> Riga(int riga) {
    std::vector<std::string> celle;
    for (int col = 0; col < 7; ++col) celle.push_back(Form->Grid->Cells(col, riga));
    return celle;
  }
  // The grid's three months and totals, and the totals' line under it.
  void EsitoTrimestre(const std::vector<Testi>& righe, const std::string& totali) {
    // Grid row 1 is compared with entry 0, row 4 with entry 3. Fewer than four expected rows make
    // at() throw instead of letting a row go unchecked.
    for (size_t riga = 1; riga <= 4; ++riga)
      EXPECT_EQ(Riga(static_cast<int>(riga)), righe.at(riga - 1)) << "row " << riga;
    EXPECT_EQ(T(Form->lblTotali), totali);
  }
  // A column of the quarter's rows, as text ("NULL" for NULL); "" without a row.
  std::string Colonna(const std::string& colonna, int trimestre = 2) {
    // Filters by year and quarter but not by relationship, so it suits tests where one
    // relationship has rows. The quarter defaults to the second, the one the payslips of the
    // fixture fill.
    return Programma.Value("SELECT " + colonna + " FROM CONTRIBUTI_TRIMESTRALI WHERE ANNO=2026 "
                           "AND TRIMESTRE=" + std::to_string(trimestre));
  }
  // A count of 1 after repeated actions shows that the quarter's row was rewritten and not added
  // again.
  int64_t RigheTrimestre(int trimestre = 2) {
    return Programma.Count("CONTRIBUTI_TRIMESTRALI",
                           "ANNO=2026 AND TRIMESTRE=" + std::to_string(trimestre));
  }

  // The expected folder name keeps the apostrophe of the surname and has underscores for the
  // spaces. The path ends with a slash, so a file name can be appended directly.
  std::string CartellaPagoPA() const {
    return Programma.Folder() + "PagoPA_INPS/2026/D'Amico_Anna_Maria/";
  }
  std::string Avviso() const { return CartellaPagoPA() + "Avviso_pagoPA_INPS_T2_2026.pdf"; }
  std::string Ricevuta() const { return CartellaPagoPA() + "Ricevuta_pagoPA_INPS_T2_2026.pdf"; }
  // A PDF the user downloaded, outside the program's folders.
  std::string Scaricato(const std::string& nome, const std::string& byte) {
    // Does nothing when the folder already exists, so a test can download several files. The same
    // name used twice overwrites the earlier file.
    fs::create_directories(Programma.Folder() + "Download");
    const std::string file = Programma.Folder() + "Download/" + nome;
    Scrivi(file, byte);
    return file;
  }
  // "Acquisisci avviso" with the code typed and the file chosen.
  void AcquisisciAvviso(const std::string& codice, const std::string& file) {
    Form->edCodiceAvviso->setText(QString::fromStdString(codice));
    // The choice is queued before the click because the form asks for the file inside the click.
    // An empty answer stands for a cancelled choice.
    Dialoghi.AnswerFile(file);
    Form->btnAcquisisciPagoPA->click();
  }

  // Declared first, so the database and the fixed clock exist before the form is built and outlive
  // it: members are destroyed in reverse order, Form before the others.
  testing::TProgramFixture Programma{EncodeDate(2026, 7, 6) + EncodeTime(10, 0, 0, 0)};
  // Answers the dialogs with the replies queued by the test and records each one, in order, with
  // its kind, caption, text and buttons.
  testing::TScriptedDialogs Dialoghi;
  testing::TRecordingDesktop Scrivania;
  int Id = 0;
  // Held by pointer because it can be built only after the constructor has filled the tables, and
  // because a test can replace it with a fresh form.
  std::unique_ptr<TFrmContributiTrimestrali> Form;
};

// Adds a second relationship that is not active and has no hiring date, then opens a new form,
// since the fixture's form was built before that row existed.
TEST_F(FrmContributiTrimestraliTest, OpensOnTodaysQuarterWithEveryRelationshipAndNothingComputed) {
  Programma.Execute("INSERT INTO DOMESTICI (COGNOME,NOME) VALUES ('Abate','Rita')");
  Programma.Execute(
      "INSERT INTO RAPPORTI_LAVORO (IDDATORE,IDDOMESTICO,LIVELLO,ATTIVO) VALUES (" +
      Programma.Value("SELECT MAX(ID) FROM DATORI") + "," +
      Programma.Value("SELECT MAX(ID) FROM DOMESTICI") + ",'CS',False)");
  TFrmContributiTrimestrali form(nullptr);
  EXPECT_EQ(form.objectName(), "FrmContributiTrimestrali");
  EXPECT_EQ(form.Caption(), "Contributi INPS trimestrali");
  EXPECT_EQ(form.size(), QSize(980, 620));  // within a laptop screen with a task bar
  // The inactive relationship is listed too. Abate comes before D'Amico although it was inserted
  // later, so the order does not follow the ids.
  ASSERT_EQ(form.cbRapporto->count(), 2);
  EXPECT_EQ(form.cbRapporto->itemText(0).toStdString(), "Abate Rita - Bianchi Paolo");
  // The hiring date is part of the entry when there is one; the entry above has none and ends
  // after the employer's name.
  EXPECT_EQ(form.cbRapporto->itemText(1).toStdString(),
            "D'Amico Anna Maria - Bianchi Paolo - dal 01/09/2025");
  EXPECT_EQ(form.cbRapporto->currentIndex(), 0);
  EXPECT_EQ(form.edAnno->text(), "2026");
  ASSERT_EQ(form.cbTrimestre->count(), 4);
  // July is the first month of the third quarter: (7 - 1) / 3 + 1 = 3.
  EXPECT_EQ(form.cbTrimestre->currentText(), "3 - Luglio / Settembre");
  EXPECT_EQ(form.cbTrimestre->itemText(3), "4 - Ottobre / Dicembre");
  EXPECT_EQ(Riga(1), (Testi{"", "", "", "", "", "", ""}));
  // One heading row, three months and the totals.
  EXPECT_EQ(form.Grid->RowCount(), 5);
  EXPECT_EQ(form.Grid->Cells(6, 0), "Cedolino");
  EXPECT_EQ(form.Grid->Cells(0, 4), "");
  EXPECT_EQ(T(form.lblTotali), "");
  EXPECT_EQ(T(form.lblPagamento), "");
  EXPECT_EQ(form.edCodiceAvviso->maxLength(), 40);
  EXPECT_EQ(form.edRifPagamento->maxLength(), 80);
  EXPECT_TRUE(Dialoghi.Records().empty());
}

// The totals to expect are 88 + 84 + 88 = 260 hours, 37,84 + 36,12 + 37,84 = 111,80 for the worker
// and 111,76 + 106,68 + 111,76 = 330,20 for the employer, 442,00 together.
TEST_F(FrmContributiTrimestraliTest, TheWorkedQuarterSumsTheNewestPayslipOfEachMonth) {
  // A year that is no number is refused, named and focused.
  Form->edAnno->setText("anno");
  Elabora(2);
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>{"Anno: valore non valido."});
  EXPECT_EQ(Form->focusWidget(), Form->edAnno);
  // The refused year stops the computation before the grid is touched.
  EXPECT_EQ(Riga(1)[1], "");
  Form->edAnno->setText("2026");
  Elabora(2);
  EsitoTrimestre(
      {{"Aprile", "88,00", "37,84", "111,76", "149,60", "616,88", "BOZZA"},
       {"Maggio", "84,00", "36,12", "106,68", "142,80", "588,84", "BOZZA"},
       {"Giugno", "88,00", "37,84", "111,76", "149,60", "651,93", "BOZZA"},
       {"TOTALE", "260,00", "111,80", "330,20", "442,00", "", ""}},
      "Totale contributi trimestre: 442,00 EUR   (lavoratore 111,80 EUR - datore 330,20 EUR)");
  EXPECT_EQ(T(Form->lblScadenza), "Scadenza ordinaria: 10/07/2026");
  EXPECT_EQ(T(Form->lblPagamento), "Stato pagamento: DA PAGARE");
  EXPECT_EQ(T(Form->lblPagoPA), "Avviso pagoPA: non acquisito");
  EXPECT_EQ(T(Form->lblRicevuta), "Ricevuta pagamento: non acquisita");
  // The one dialog so far is the refusal of the year: computing a quarter shows no box.
  EXPECT_EQ(Dialoghi.Records().size(), 1u);
  // Computing fills the screen and stores nothing; a row appears when a later action needs one.
  EXPECT_EQ(Programma.Count("CONTRIBUTI_TRIMESTRALI"), 0);

  // A quarter with two months saved: the third reads "Non elaborato", the totals are the two.
  Programma.Execute("DELETE FROM CEDOLINI WHERE MESE=5");
  // Computing again reads the payslips afresh, so the deleted May drops out: 88 + 88 = 176 hours
  // and 149,60 + 149,60 = 299,20.
  Form->btnElabora->click();
  EXPECT_EQ(Riga(2), (Testi{"Maggio", "0,00", "0,00", "0,00", "0,00", "0,00", "Non elaborato"}));
  EXPECT_EQ(Riga(4), (Testi{"TOTALE", "176,00", "75,68", "223,52", "299,20", "", ""}));
}

// Shares with parts below the cent: each is taken as its payslip shows it, so the months, the
// totals, the stored row, the amount to pay and the prospectus add up as printed. Summed exactly,
// the worker's share would be 112.3777 (112,38), the employer's 336.9177 (336,92), the total
// 449.2954 (449,30) and January's 154.1334 (154,13).
TEST_F(FrmContributiTrimestraliTest, TheQuarterAddsUpToTheCentAsEachPayslipShowsItsShares) {
  // The report template has to be in the program folder before the PDF is asked for; without it
  // the button shows an error and makes no file.
  Programma.CopyReports();
  Cedolino(1, 90.6667, 38.9867, 115.1467, 635.5733, "BOZZA");  // 38,99 + 115,15 = 154,14
  Cedolino(2, 80, 37.2650, 110.0050, 560.80, "BOZZA");         // halves up: 37,27 + 110,01
  Cedolino(3, 88, 36.1260, 111.7660, 616.8850, "BOZZA");       // 36,13 + 111,77 = 147,90
  Elabora(1);
  // The totals: 38,99 + 37,27 + 36,13; 115,15 + 110,01 + 111,77; 154,14 + 147,28 + 147,90.
  EsitoTrimestre(
      {{"Gennaio", "90,67", "38,99", "115,15", "154,14", "635,57", "BOZZA"},
       {"Febbraio", "80,00", "37,27", "110,01", "147,28", "560,80", "BOZZA"},
       {"Marzo", "88,00", "36,13", "111,77", "147,90", "616,89", "BOZZA"},
       {"TOTALE", "258,67", "112,39", "336,93", "449,32", "", ""}},
      "Totale contributi trimestre: 449,32 EUR   (lavoratore 112,39 EUR - datore 336,93 EUR)");

  Form->btnPagato->click();
  // The stored row holds the sums of the rounded shares, and the amount paid equals the stored
  // total. The quarter is passed because Colonna would otherwise read the second.
  EXPECT_EQ(Colonna("QUOTA_LAVORATORE", 1) + " " + Colonna("QUOTA_DATORE", 1) + " " +
                Colonna("TOTALE", 1) + " " + Colonna("IMPORTO_VERSATO", 1),
            "112,39 336,93 449,32 449,32");
  Form->btnPreparaPagoPA->click();
  // The last text is the one to look at, whatever boxes came before it.
  EXPECT_NE(Dialoghi.Texts().back().find("Importo atteso: 449,32 EUR"), std::string::npos);
  Form->btnPDF->click();
  const std::string testo = testing::PdfText(
      Programma.Folder() + "ContributiINPS/2026/D'Amico_Anna_Maria/Contributi_INPS_T1_2026.pdf");
  for (const char* atteso : {"154,14", "147,28", "147,90", "112,39", "336,93", "449,32",
                             "C.F. BNCPLA60A01H501K", "C.F. DMCNMR80A41F839X"})
    EXPECT_NE(testo.find(atteso), std::string::npos) << atteso << "\n" << testo;

  // A tax code or a level not filled in leaves no bare "C.F." or "Livello" in the worker's box.
  Programma.Execute("UPDATE DOMESTICI SET CODICEFISCALE=NULL");
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET LIVELLO=NULL");
  // The quarter is not computed again by hand: the button alone has to pick up the emptied tax
  // code and level from the tables, and it writes to the same path as before.
  Form->btnPDF->click();
  const std::string senza = testing::PdfText(
      Programma.Folder() + "ContributiINPS/2026/D'Amico_Anna_Maria/Contributi_INPS_T1_2026.pdf");
  // The employer's tax code is printed before the worker's box. The search then goes on one
  // character past it, so it finds any later "C.F." without meeting the employer's own again.
  const size_t datore = senza.find("C.F. BNCPLA60A01H501K");
  EXPECT_NE(datore, std::string::npos) << senza;
  EXPECT_EQ(senza.find("C.F.", datore + 1), std::string::npos) << senza;
  EXPECT_EQ(senza.find("Livello"), std::string::npos) << senza;
}

// The month due is three times the quarter plus one: the second gives 2 x 3 + 1 = 7, July. The
// fourth would give 13, which is January of the following year.
TEST_F(FrmContributiTrimestraliTest, EachQuarterIsDueOnTheTenthOfTheMonthAfterIt) {
  // Quarter 0, which the list cannot produce, gets the date of the fourth quarter. The 2024 case
  // shows that the year comes from the argument and not from the clock.
  const struct {
    int Anno, Trimestre;
    TDateTime Scadenza;
  } casi[] = {{2026, 1, EncodeDate(2026, 4, 10)},  {2026, 2, EncodeDate(2026, 7, 10)},
              {2026, 3, EncodeDate(2026, 10, 10)}, {2026, 4, EncodeDate(2027, 1, 10)},
              {2026, 0, EncodeDate(2027, 1, 10)},  {2024, 4, EncodeDate(2025, 1, 10)}};
  for (const auto& caso : casi)
    EXPECT_EQ(TContributiTrimestraliLogica::ScadenzaTrimestre(caso.Anno, caso.Trimestre),
              caso.Scadenza)
        << caso.Anno << " " << caso.Trimestre;
  Elabora(4);
  EXPECT_EQ(T(Form->lblScadenza), "Scadenza ordinaria: 10/01/2027");
}

// Follows one row through paid, unpaid and paid again, with columns changed by SQL in between.
// Each action has to carry over what it does not own, so the stored row, and not the screen, is
// the source of those columns.
TEST_F(FrmContributiTrimestraliTest, PaidAndUnpaidRewriteTheQuartersOneRowAndKeepThePagoPAData) {
  Elabora(2);
  Form->btnPagato->click();
  // The second click has to find the row written by the first and rewrite it.
  Form->btnPagato->click();
  ASSERT_EQ(RigheTrimestre(), 1);
  EXPECT_EQ(Colonna("PAGATO"), "True");
  EXPECT_EQ(Colonna("DATA_PAGAMENTO"), "06/07/2026");
  // The database gives numbers without padding, 442 and 111,8, where the form shows 442,00 and
  // 111,80.
  EXPECT_EQ(Colonna("TOTALE"), "442");
  EXPECT_EQ(Colonna("QUOTA_LAVORATORE") + " " + Colonna("QUOTA_DATORE") + " " +
                Colonna("ORE_CONTRIBUTIVE") + " " + Colonna("DATA_SCADENZA") + " " +
                Colonna("IDRAPPORTO"),
            "111,8 330,2 260 10/07/2026 " + std::to_string(Id));
  EXPECT_EQ(T(Form->lblPagamento), "Stato pagamento: PAGATO il 06/07/2026");
  // Paid without an amount typed: what was paid is what was due; unpaid again, nothing was paid.
  EXPECT_EQ(Colonna("IMPORTO_VERSATO"), "442");
  Form->btnNonPagato->click();
  // This row has no notice code, receipt or payment method, and marking it unpaid clears the
  // amount.
  EXPECT_EQ(Colonna("IMPORTO_VERSATO"), "NULL");
  // An amount already stored is what was paid.
  Programma.Execute("UPDATE CONTRIBUTI_TRIMESTRALI SET IMPORTO_VERSATO=400");
  Form->btnPagato->click();
  EXPECT_EQ(Colonna("IMPORTO_VERSATO"), "400");

  Programma.Execute(
      "UPDATE CONTRIBUTI_TRIMESTRALI SET CODICE_AVVISO_PAGOPA='301',FILE_RICEVUTA_PAGOPA='/r.pdf',"
      "MODALITA_PAGAMENTO='pagoPA',IMPORTO_VERSATO=442,NOTE='nota'");
  // With a notice code, a receipt file and a payment method stored, marking the quarter unpaid
  // clears the date but leaves the amount of 442 in place, unlike in the bare row above.
  Form->btnNonPagato->click();
  ASSERT_EQ(RigheTrimestre(), 1);
  EXPECT_EQ(Colonna("PAGATO"), "False");
  EXPECT_EQ(Colonna("DATA_PAGAMENTO"), "NULL");
  EXPECT_EQ(Colonna("CODICE_AVVISO_PAGOPA") + " " + Colonna("FILE_RICEVUTA_PAGOPA") + " " +
                Colonna("MODALITA_PAGAMENTO") + " " + Colonna("IMPORTO_VERSATO") + " " +
                Colonna("NOTE"),
            "301 /r.pdf pagoPA 442 nota");
  EXPECT_EQ(T(Form->lblPagamento), "Stato pagamento: DA PAGARE");

  // Paid without a date (written elsewhere): no date is invented, shown or stored.
  Programma.Execute("UPDATE CONTRIBUTI_TRIMESTRALI SET PAGATO=True");
  Form->btnElabora->click();
  EXPECT_EQ(T(Form->lblPagamento), "Stato pagamento: PAGATO");
  Dialoghi.AnswerFile("");
  // Even with the file choice cancelled this button rewrites the quarter's row, so it shows that
  // the rewrite does not fill in the missing date.
  Form->btnAcquisisciPagoPA->click();
  EXPECT_EQ(Colonna("PAGATO") + " " + Colonna("DATA_PAGAMENTO"), "True NULL");
}

// No payslip from July to September is saved, so the third quarter computes to zero and the form
// asks before it records a payment.
TEST_F(FrmContributiTrimestraliTest, AZeroQuarterIsPaidOnlyAfterAYes) {
  Elabora(3);
  for (int riga = 1; riga <= 3; ++riga) EXPECT_EQ(Form->Grid->Cells(6, riga), "Non elaborato");
  Dialoghi.Answer(mrNo);
  Form->btnPagato->click();
  // A no leaves the table without a row: the question comes before anything is stored.
  EXPECT_EQ(Programma.Count("CONTRIBUTI_TRIMESTRALI"), 0);
  ASSERT_EQ(Dialoghi.Records().size(), 1u);
  EXPECT_EQ(Dialoghi.Records()[0].Text,
            "Il totale contributi e' zero. Registrare comunque il pagamento?");
  EXPECT_EQ(Dialoghi.Records()[0].Buttons, (std::vector<TMsgDlgBtn>{mbYes, mbNo}));

  // A yes stores an ordinary paid row with a total of 0 and the quarter's own due date.
  Dialoghi.Answer(mrYes);
  Form->btnPagato->click();
  ASSERT_EQ(RigheTrimestre(3), 1);
  EXPECT_EQ(Colonna("PAGATO", 3) + " " + Colonna("TOTALE", 3) + " " + Colonna("DATA_SCADENZA", 3),
            "True 0 10/10/2026");
}

// Every action that stores or shows the figures computes the quarter it is asked about when the
// figures on screen belong to another one.
TEST_F(FrmContributiTrimestraliTest, AnActionOnAnotherQuarterComputesItFirst) {
  Programma.CopyReports();
  // Made once for the whole table of cases, which works because filing copies the download and
  // leaves it in place.
  const std::string avviso = Scaricato("avviso.pdf", "%PDF avviso");
  // Each case pairs a click with a check of its result. The lambdas capture by reference, so they
  // act on the form that the loop has just created and not on the one alive when the table was
  // built.
  const struct {
    const char* Nome;
    std::function<void()> Azione;
    std::function<void()> Verifica;
  } casi[] = {
      {"Segna pagato oggi", [&] { Form->btnPagato->click(); },
       [&] {
         // Dialogs are not cleared between cases, so this holds because the case runs first. A
         // stale zero total would also have raised the question about a zero payment here.
         EXPECT_TRUE(Dialoghi.Texts().empty());
         EXPECT_EQ(Colonna("TOTALE") + " " + Colonna("DATA_SCADENZA"), "442 10/07/2026");
       }},
      {"Segna da pagare", [&] { Form->btnNonPagato->click(); },
       [&] { EXPECT_EQ(Colonna("TOTALE") + " " + Colonna("PAGATO"), "442 False"); }},
      {"Prepara pagoPA", [&] { Form->btnPreparaPagoPA->click(); },
       [&] {
         // Counts the texts of the whole test so far: the two cases before this one show no box. A
         // case that shows one has to be placed after it.
         ASSERT_EQ(Dialoghi.Texts().size(), 1u);
         EXPECT_NE(Dialoghi.Texts()[0].find("Importo atteso: 442,00 EUR"), std::string::npos);
       }},
      {"Archivia PDF", [&] { Form->btnPDF->click(); },
       [&] {
         const std::string testo = testing::PdfText(
             Programma.Folder() + "ContributiINPS/2026/D'Amico_Anna_Maria/Contributi_INPS_T2_2026.pdf");
         EXPECT_NE(testo.find("442,00"), std::string::npos) << testo;
       }},
      {"Acquisisci avviso", [&] { AcquisisciAvviso("301", avviso); },
       [&] { EXPECT_EQ(Colonna("TOTALE") + " " + Colonna("IMPORTO_PAGOPA"), "442 442"); }},
  };
  for (const auto& caso : casi) {
    SCOPED_TRACE(caso.Nome);
    // Without this a row left by the previous case could satisfy the check of the next one.
    Programma.Execute("DELETE FROM CONTRIBUTI_TRIMESTRALI");
    Form = std::make_unique<TFrmContributiTrimestrali>(nullptr);
    // Leaves the figures of the first quarter on screen, zero because no payslip is saved for it,
    // and then selects the second. An action that used the screen as it stands would give 0
    // instead of 442.
    Elabora(1);
    Trimestre(2);
    const size_t prima = Dialoghi.Records().size();
    caso.Azione();
    EXPECT_EQ(Riga(4)[4], "442,00");
    EXPECT_EQ(T(Form->lblScadenza), "Scadenza ordinaria: 10/07/2026");
    // The figures that were on screen must not be stored under the quarter they belonged to
    // either.
    EXPECT_EQ(Programma.Count("CONTRIBUTI_TRIMESTRALI", "TRIMESTRE=1"), 0);
    // One named copy, so both iterators below belong to the same vector. The count of earlier
    // records serves as the offset because each record has one text.
    const Testi tutti = Dialoghi.Texts();
    Testi nuovi(tutti.begin() + static_cast<std::ptrdiff_t>(prima), tutti.end());
    // Filing the notice records two texts, the filter of the file choice and the closing message.
    // With the filter removed, the limit of one applies to message boxes alone.
    std::erase(nuovi, kFiltro);
    EXPECT_LE(nuovi.size(), 1u) << "one box at most";
    caso.Verifica();
  }
}

// A new form is needed because the fixture's form had already loaded the relationship before it
// was deleted.
TEST_F(FrmContributiTrimestraliTest, WithoutARelationshipNothingIsComputedOrStored) {
  Programma.Execute("DELETE FROM RAPPORTI_LAVORO");
  TFrmContributiTrimestrali form(nullptr);
  ASSERT_EQ(form.cbRapporto->count(), 0);
  testing::TRecordingPreviews anteprime;
  // With the templates in place, the missing preview can be put down to the missing relationship
  // and not to a missing template.
  Programma.CopyReports();
  for (QPushButton* pulsante : {form.btnElabora, form.btnPagato, form.btnNonPagato,
                                form.btnPreparaPagoPA, form.btnAcquisisciPagoPA,
                                form.btnAcquisisciRicevuta, form.btnAnteprima, form.btnPDF,
                                form.btnApriPagoPA, form.btnApriRicevuta})
    pulsante->click();
  // Ten clicks give six refusals, so four of the buttons do nothing and say nothing.
  EXPECT_EQ(Dialoghi.Texts(), Testi(6, "Selezionare un rapporto di lavoro."));
  EXPECT_TRUE(anteprime.Shown.empty());
  EXPECT_EQ(Programma.Count("CONTRIBUTI_TRIMESTRALI"), 0);
  EXPECT_EQ(form.Grid->Cells(0, 1), "");
  EXPECT_TRUE(Scrivania.Opened.empty());
}

// The quarter is only selected, so the figures in the box come from a computation that the button
// itself starts.
TEST_F(FrmContributiTrimestraliTest, TheNoticeDataNameBothPartiesTheAmountAndTheDueDate) {
  Trimestre(2);
  Form->btnPreparaPagoPA->click();
  EXPECT_EQ(Dialoghi.Texts(),
            Testi{"DATI PER AVVISO pagoPA INPS\n"
                  "\n"
                  "Datore: Bianchi Paolo\n"
                  "Codice fiscale datore: BNCPLA60A01H501K\n"
                  "Codice rapporto INPS: 1234567890\n"
                  "Lavoratore: D'Amico Anna Maria\n"
                  "Anno / trimestre: 2026 / 2\n"
                  "Ore contributive: 260,00\n"
                  "Importo atteso: 442,00 EUR\n"
                  "Scadenza: 10/07/2026\n"
                  "\n"
                  "Verificare i dati nel Portale INPS prima di generare l'avviso ufficiale."});
  // The same click has filled the grid, but preparing the data stores no row.
  EXPECT_EQ(Riga(4)[4], "442,00");
  EXPECT_EQ(Programma.Count("CONTRIBUTI_TRIMESTRALI"), 0);

  // The address goes to the recording desktop, so no browser starts during the test.
  Form->btnPortaleINPS->click();
  EXPECT_EQ(Scrivania.OpenedUrls, Testi{"https://www.inps.it"});
}

// The INPS documents of a relationship without its INPS code are still made, after a warning
// naming what they lack.
TEST_F(FrmContributiTrimestraliTest, AMissingINPSCodeIsNamedBeforeTheINPSDocuments) {
  Programma.CopyReports();
  // NULL in the relationship is enough: the warning is decided from the data in the table when
  // each button is pressed.
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET CODICE_RAPPORTO_INPS=NULL");
  const std::string avviso =
      "Dati mancanti nel documento:\n- codice rapporto INPS\n\nIl documento viene prodotto "
      "comunque: completare i dati nelle anagrafiche.";
  Trimestre(2);
  Form->btnPreparaPagoPA->click();
  Form->btnPDF->click();
  const std::string pdf =
      Programma.Folder() + "ContributiINPS/2026/D'Amico_Anna_Maria/Contributi_INPS_T2_2026.pdf";
  // The texts come in pairs, warning then result, once for the notice data and once for the PDF.
  // The warning is repeated for each document and does not stop it.
  const Testi testi = Dialoghi.Texts();
  ASSERT_EQ(testi.size(), 4u);
  EXPECT_EQ(testi[0], avviso);
  // Looking backwards from position 0 can match only at the very start, so this checks what the
  // text begins with.
  EXPECT_EQ(testi[1].rfind("DATI PER AVVISO pagoPA INPS\n", 0), 0u);
  EXPECT_EQ(testi[2], avviso);
  EXPECT_EQ(testi[3], "Prospetto archiviato in:\n" + pdf);
  EXPECT_NE(testing::PdfText(pdf).find("442,00"), std::string::npos);
}

// The first two clicks come before the templates are copied, the later ones after, so the same
// form meets both a missing and a present template.
TEST_F(FrmContributiTrimestraliTest, TheProspectusIsPreviewedOrFiledAsPdfUnderTheWorkersName) {
  testing::TRecordingPreviews anteprime;
  Trimestre(2);
  Form->btnAnteprima->click();
  Form->btnPDF->click();
  const std::string modello = Programma.Folder() + "Reports/ContributiTrimestrali.fr3";
  EXPECT_EQ(Dialoghi.Texts(), Testi(2, "Modello FastReport non trovato: " + modello));
  EXPECT_TRUE(anteprime.Shown.empty());
  // The missing template is noticed before the output folder is created, so a failed attempt
  // leaves nothing on disk.
  EXPECT_FALSE(fs::exists(Programma.Folder() + "ContributiINPS"));

  Programma.CopyReports();
  Form->btnAnteprima->click();
  EXPECT_EQ(anteprime.Shown.size(), 1u);
  Form->btnPDF->click();
  const std::string pdf =
      Programma.Folder() + "ContributiINPS/2026/D'Amico_Anna_Maria/Contributi_INPS_T2_2026.pdf";
  EXPECT_EQ(Dialoghi.Texts().back(), "Prospetto archiviato in:\n" + pdf);
  const std::string testo = testing::PdfText(pdf);
  for (const char* atteso :
       {"442,00", "10/07/2026", "Giugno", "DA PAGARE", "Anno 2026 - Trimestre 2", "Bianchi Paolo", "Ore contributive",
        "D'Amico Anna Maria", "BNCPLA60A01H501K", "Via Appia 12 - 00183 Roma (RM)", "Livello B",
        "260,00", "111,80", "330,20", "Stampato il 06/07/2026"})
    EXPECT_NE(testo.find(atteso), std::string::npos) << atteso << "\n" << testo;

  // Paid, and archived again: the same file, replaced.
  Form->btnPagato->click();
  Form->btnPDF->click();
  // The payment was recorded after the first PDF, so this text proves that the file was written
  // again.
  EXPECT_NE(testing::PdfText(pdf).find("PAGATO il 06/07/2026"), std::string::npos);
  // Counts the entries of the folder: one means the second PDF took the place of the first and
  // left no extra file beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(pdf).parent_path()),
                          fs::directory_iterator()),
            1);
}

// Takes one quarter through a first notice, the same file again, a replacement, a cancelled choice
// and a refused code, checking the filed copy and the row after each.
TEST_F(FrmContributiTrimestraliTest, TheNoticeIsFiledAsACopyWithItsCodeAndTheExpectedAmount) {
  Elabora(2);
  const std::string scaricato = Scaricato("avviso INPS.pdf", "%PDF-1.4 avviso T2");
  // The spaces around the code are dropped before it is stored, and the field then shows the
  // trimmed code.
  AcquisisciAvviso("  301000000012345678 ", scaricato);

  ASSERT_EQ(Dialoghi.Records().size(), 2u);
  EXPECT_EQ(Dialoghi.Records()[0].Kind, "OpenFileName");
  EXPECT_EQ(Dialoghi.Records()[0].Caption, kAvvisoScelto);
  EXPECT_EQ(Dialoghi.Records()[0].Text, kFiltro);
  // The choice opens in the folder where the copy will go. The recorded folder has no final slash,
  // so one is added for the comparison.
  EXPECT_EQ(Dialoghi.Records()[0].Folder + "/", CartellaPagoPA()) << "where the notice is filed";
  EXPECT_EQ(Dialoghi.Records()[1].Text, "Avviso pagoPA archiviato in:\n" + Avviso());
  EXPECT_EQ(Leggi(Avviso()), "%PDF-1.4 avviso T2");
  // The download is copied, not moved.
  EXPECT_EQ(Leggi(scaricato), "%PDF-1.4 avviso T2");
  ASSERT_EQ(RigheTrimestre(), 1);
  EXPECT_EQ(Colonna("CODICE_AVVISO_PAGOPA"), "301000000012345678");
  EXPECT_EQ(Colonna("FILE_AVVISO_PAGOPA"), Avviso());
  // The amount of the notice is the computed total, and acquiring a notice does not mark the
  // quarter as paid.
  EXPECT_EQ(Colonna("IMPORTO_PAGOPA") + " " + Colonna("TOTALE") + " " + Colonna("PAGATO") + " " +
                Colonna("DATA_PAGAMENTO"),
            "442 442 False NULL");
  EXPECT_EQ(T(Form->lblPagoPA), "Avviso pagoPA acquisito - 442,00 EUR");
  EXPECT_EQ(Form->edCodiceAvviso->text(), "301000000012345678");

  // The filed copy chosen again: nothing copied, done all the same.
  const auto scritto = fs::last_write_time(Avviso());
  AcquisisciAvviso("301000000012345678", Avviso());
  EXPECT_EQ(Dialoghi.Texts().back(), "Avviso pagoPA archiviato in:\n" + Avviso());
  EXPECT_EQ(Leggi(Avviso()), "%PDF-1.4 avviso T2");
  // An equal write time shows that the file was left alone; equal content would also be found
  // after a needless copy onto itself.
  EXPECT_EQ(fs::last_write_time(Avviso()), scritto);

  // Another notice replaces the copy and the stored data.
  AcquisisciAvviso("302", Scaricato("nuovo.pdf", "%PDF-1.4 secondo"));
  EXPECT_EQ(Leggi(Avviso()), "%PDF-1.4 secondo");
  EXPECT_EQ(Colonna("CODICE_AVVISO_PAGOPA"), "302");
  EXPECT_EQ(RigheTrimestre(), 1);
  EXPECT_EQ(std::distance(fs::directory_iterator(CartellaPagoPA()), fs::directory_iterator()), 1);

  // Cancelling the choice stores the row (already there) and nothing else.
  Dialoghi.AnswerFile("");
  Form->edCodiceAvviso->setText("999");
  // The code 999 is in the field but was never confirmed by a file, so the stored 302 stays.
  Form->btnAcquisisciPagoPA->click();
  EXPECT_EQ(Colonna("CODICE_AVVISO_PAGOPA"), "302");

  // A code the file cannot hold is refused before any file is asked for.
  const size_t finestre = Dialoghi.Records().size();
  Form->edCodiceAvviso->setText("302 №1");
  Form->btnAcquisisciPagoPA->click();
  // Exactly one more record, the refusal: the file dialog was not opened.
  ASSERT_EQ(Dialoghi.Records().size(), finestre + 1);
  EXPECT_EQ(Dialoghi.Records().back().Text, "Codice avviso: il carattere № non si può memorizzare.");
  EXPECT_EQ(Form->focusWidget(), Form->edCodiceAvviso);
  EXPECT_EQ(Colonna("CODICE_AVVISO_PAGOPA"), "302");
}

// The copy gets its final name by a rename, so a failure at that step must leave the earlier
// notice whole, the row unchanged and the temporary copy removed.
TEST_F(FrmContributiTrimestraliTest, AFailedCopyKeepsTheFiledNoticeAndItsData) {
  Elabora(2);
  AcquisisciAvviso("301000000012345678", Scaricato("avviso.pdf", "%PDF primo"));
  // Longer than the first notice and different from it, so a partly overwritten file would not
  // match the first content.
  const std::string nuovo = Scaricato("nuovo.pdf", "%PDF nuovo, piu' lungo del primo");
  const size_t prima = Dialoghi.Records().size();
  {
    testing::TFaultFileSystem guasto;
    // Every rename fails from the first one on. The fault ends with the block, when the override
    // is removed, and the checks below run on the normal file system.
    guasto.FailFrom(testing::TFileOp::Rename, 1);
    const testing::TFileSystemOverride installato(guasto);
    AcquisisciAvviso("302", nuovo);
  }
  // Two more records: the file choice and the error.
  ASSERT_EQ(Dialoghi.Records().size(), prima + 2);
  EXPECT_EQ(Dialoghi.Records().back().Kind, "MessageDlg");
  EXPECT_EQ(Dialoghi.Records().back().Text, "Impossibile copiare l'avviso pagoPA nel fascicolo.");
  EXPECT_EQ(Leggi(Avviso()), "%PDF primo");
  EXPECT_EQ(std::distance(fs::directory_iterator(CartellaPagoPA()), fs::directory_iterator()), 1)
      << "no temporary copy is left behind";
  EXPECT_EQ(Colonna("CODICE_AVVISO_PAGOPA") + " " + Colonna("FILE_AVVISO_PAGOPA"),
            "301000000012345678 " + Avviso());

  // A source that cannot be read fails the same way.
  AcquisisciAvviso("303", Programma.Folder() + "Download/sparito.pdf");
  EXPECT_EQ(Dialoghi.Records().back().Text, "Impossibile copiare l'avviso pagoPA nel fascicolo.");
  EXPECT_EQ(Colonna("CODICE_AVVISO_PAGOPA"), "301000000012345678");
}

// The row keeps the filed path in 250 characters: a longer path is refused before anything is
// copied, so no stored path is ever cut short.
TEST_F(FrmContributiTrimestraliTest, AFilingPathLongerThanItsColumnIsAFailedCopy) {
  const std::string scaricato = Scaricato("avviso.pdf", "%PDF avviso");
  const std::string coda = "PagoPA_INPS/2026/D'Amico_Anna_Maria/Avviso_pagoPA_INPS_T2_2026.pdf";
  Trimestre(2);
  // 250 is the longest path accepted and 251 the shortest one refused.
  for (const size_t lunghezza : {250u, 251u}) {
    SCOPED_TRACE(lunghezza);
    // A program folder that makes the notice's path exactly `lunghezza` characters long.
    const std::string base = Programma.Folder() + std::to_string(lunghezza) + "/";
    // The path is base, filler, one slash and the 66 characters of coda. With a base of 60 and a
    // length of 250 the filler is 250 - 60 - 66 - 1 = 123, and 60 + 123 + 1 + 66 gives 250 again.
    // The subtraction is unsigned, so the base must be shorter than what is left for it.
    const std::string cartella =
        base + std::string(lunghezza - base.size() - coda.size() - 1, 'c') + "/";
    fs::create_directories(cartella);
    // The form files under this folder until the end of the round; the next round then builds its
    // base from the fixture's folder again.
    const TScopedProgramFolder programma(cartella);
    // Clears the path stored in the first round, which would otherwise still be there when the
    // refused one is checked.
    Programma.Execute("DELETE FROM CONTRIBUTI_TRIMESTRALI");
    AcquisisciAvviso("301", scaricato);
    const std::string percorso = cartella + coda;
    ASSERT_EQ(percorso.size(), lunghezza);
    if (lunghezza == 250) {
      EXPECT_EQ(Colonna("FILE_AVVISO_PAGOPA"), percorso);
      EXPECT_EQ(Leggi(percorso), "%PDF avviso");
    } else {
      EXPECT_EQ(Dialoghi.Texts().back(), "Impossibile copiare l'avviso pagoPA nel fascicolo.");
      // "NULL" rather than an empty text means that the row exists without a path: it was stored
      // before the copy was refused.
      EXPECT_EQ(Colonna("FILE_AVVISO_PAGOPA"), "NULL");
      EXPECT_FALSE(fs::exists(percorso));
    }
  }
}

// Goes through the three states of a document: no row, a row without the file's path, and a path
// whose file is there or has since been removed.
TEST_F(FrmContributiTrimestraliTest, TheFiledNoticeAndReceiptOpenOnTheDesktopWhileTheirFilesExist) {
  Trimestre(2);
  Form->btnApriPagoPA->click();  // no row yet: nothing at all
  Form->btnApriRicevuta->click();
  EXPECT_TRUE(Dialoghi.Records().empty());
  // Creates the quarter's row without a notice or a receipt, so the same two buttons now have
  // something to report.
  Form->btnPagato->click();
  Form->btnApriPagoPA->click();
  Form->btnApriRicevuta->click();
  EXPECT_EQ(Dialoghi.Texts(),
            (Testi{"Avviso pagoPA non ancora acquisito o file non disponibile.",
                   "Ricevuta di pagamento non ancora acquisita o file non disponibile."}));

  AcquisisciAvviso("301", Scaricato("avviso.pdf", "%PDF avviso"));
  Dialoghi.AnswerFile(Scaricato("ricevuta.pdf", "%PDF ricevuta"));
  Form->btnAcquisisciRicevuta->click();
  Form->btnApriPagoPA->click();
  Form->btnApriRicevuta->click();
  // What opens is the filed copy and not the download it was made from.
  EXPECT_EQ(Scrivania.Opened, (Testi{Avviso(), Ricevuta()}));

  fs::remove(Avviso());
  const size_t prima = Dialoghi.Records().size();
  // The row still holds the path, so the form has to look for the file itself before it hands it
  // to the desktop.
  Form->btnApriPagoPA->click();
  EXPECT_EQ(Dialoghi.Records().size(), prima + 1);
  EXPECT_EQ(Dialoghi.Texts().back(), "Avviso pagoPA non ancora acquisito o file non disponibile.");
  EXPECT_EQ(Scrivania.Opened.size(), 2u);
}

// The click stores the payment first and asks for the receipt afterwards. Cancelling the choice or
// failing the copy therefore leaves the quarter paid, with the receipt's own columns empty.
TEST_F(FrmContributiTrimestraliTest, TheReceiptMarksTheQuarterPaidBeforeItIsChosen) {
  Elabora(2);
  Form->edRifPagamento->setText("RIF-1");
  Dialoghi.AnswerFile("");
  Form->btnAcquisisciRicevuta->click();
  ASSERT_EQ(RigheTrimestre(), 1);
  EXPECT_EQ(Colonna("PAGATO") + " " + Colonna("DATA_PAGAMENTO") + " " +
                Colonna("FILE_RICEVUTA_PAGOPA") + " " + Colonna("RIF_PAGAMENTO_PAGOPA") + " " +
                Colonna("IMPORTO_VERSATO"),
            "True 06/07/2026 NULL NULL 442");
  EXPECT_EQ(T(Form->lblPagamento), "Stato pagamento: PAGATO il 06/07/2026");
  // The file choice is the only dialog: neither the payment nor the cancelled choice brings up a
  // message.
  ASSERT_EQ(Dialoghi.Records().size(), 1u);
  EXPECT_EQ(Dialoghi.Records()[0].Caption, "Seleziona la ricevuta del pagamento contributi INPS");
  EXPECT_EQ(Dialoghi.Records()[0].Text, kFiltro);

  // Unpaid again, then a receipt whose copy fails: paid all the same, no receipt data.
  Form->btnNonPagato->click();
  {
    testing::TFaultFileSystem guasto;
    guasto.FailFrom(testing::TFileOp::Rename, 1);
    const testing::TFileSystemOverride installato(guasto);
    // The download is written with the standard library directly, so the fault in the form's file
    // system does not touch it.
    Dialoghi.AnswerFile(Scaricato("ricevuta.pdf", "%PDF ricevuta"));
    Form->btnAcquisisciRicevuta->click();
  }
  EXPECT_EQ(Dialoghi.Texts().back(), "Impossibile copiare la ricevuta nel fascicolo.");
  EXPECT_EQ(Colonna("PAGATO") + " " + Colonna("FILE_RICEVUTA_PAGOPA"), "True NULL");

  // The quarter is still paid from the failed attempt, and the receipt is added to that same row.
  Form->edRifPagamento->setText(" RIF-2 ");
  // The download is still there after the failed copy, so it can be chosen again.
  Dialoghi.AnswerFile(Programma.Folder() + "Download/ricevuta.pdf");
  Form->btnAcquisisciRicevuta->click();
  EXPECT_EQ(Dialoghi.Texts().back(), "Ricevuta pagamento archiviata in:\n" + Ricevuta());
  EXPECT_EQ(Leggi(Ricevuta()), "%PDF ricevuta");
  EXPECT_EQ(Colonna("FILE_RICEVUTA_PAGOPA"), Ricevuta());
  // A filed receipt also stores the trimmed reference and the payment method, while the amount and
  // the date of payment stay as they were.
  EXPECT_EQ(Colonna("RIF_PAGAMENTO_PAGOPA") + " " + Colonna("IMPORTO_VERSATO") + " " +
                Colonna("MODALITA_PAGAMENTO") + " " + Colonna("PAGATO") + " " +
                Colonna("DATA_PAGAMENTO"),
            "RIF-2 442 pagoPA True 06/07/2026");
  EXPECT_EQ(T(Form->lblRicevuta), "Ricevuta acquisita - 442,00 EUR");
  EXPECT_EQ(Form->edRifPagamento->text(), "RIF-2");
  EXPECT_EQ(RigheTrimestre(), 1);
}

}  // namespace
}  // namespace orv
