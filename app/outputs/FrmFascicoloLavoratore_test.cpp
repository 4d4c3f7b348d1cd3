/*
 * Drives the worker dossier through its own controls and compares what its labels, grids, messages
 * and files then hold. The fixture stores one employer, one worker and their relationship; a test
 * adds its rows and files before building the form, because the constructor already loads the
 * first relationship. Later changes show only after a click that reads again. Messages and desktop
 * openings are recorded in order, so a test can compare the whole sequence at its end. Two tests
 * also ask the logic directly for a report, to check single variables that are hard to tell apart
 * in a PDF's text.
 */
#include "app/outputs/FrmFascicoloLavoratore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QComboBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/ConvenzioniStampa.h"
#include "platform/os/FileSystem.h"
#include "platform/report/Report.h"
#include "platform/report/ReportTesting.h"
#include "platform/ui/StringGrid.h"
#include "testing/RecordingDesktop.h"
#include "testing/ui/RecordingPreviews.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

// Goes through the button's mouse handling, so the form's connection is tested along with the
// handler; the handler has finished when this returns.
void Clic(QPushButton* pulsante) { QTest::mouseClick(pulsante, Qt::LeftButton); }
std::string T(const QLabel* l) { return l->text().toStdString(); }

// The program on 02/01/2026 at 09:30: "Bianchi" "Paolo" of Roma employs "D'Amico" "Anna Maria"
// at level B since 01/01/2026; the dialogs scripted, the desktop recording.
class FrmFascicoloLavoratoreTest : public ::testing::Test {
protected:
  FrmFascicoloLavoratoreTest() {
    // The tax code is stored because both yearly prints are searched for it.
    IdBianchi = Inserisci("INSERT INTO DATORI (COGNOME,NOME,CODICEFISCALE,INDIRIZZO,CAP,COMUNE,"
                          "PROVINCIA) VALUES ('Bianchi','Paolo','BNCPLA70A01H501X','Via Appia 1',"
                          "'00100','Roma','RM')",
                          "DATORI");
    // The quote is doubled because the name is pasted into an SQL literal; the row holds D'Amico.
    IdDAmico = Rapporto(IdBianchi, "D''Amico", "Anna Maria", "2026-01-01");
  }

  // Answers the new row's ID by reading the table's highest one, which holds as long as IDs grow
  // and nothing else inserts in between.
  int Inserisci(const std::string& sql, const std::string& tabella) {
    Programma.Execute(sql);
    return std::stoi(Programma.Value("SELECT MAX(ID) FROM " + tabella));
  }
  // A new worker and a relationship with the employer at level B; answers its ID.
  int Rapporto(int idDatore, const std::string& cognome, const std::string& nome,
               const std::string& assunzione) {
    // All workers made here share one tax code, so tests must tell them apart by name.
    const int lavoratore = Inserisci("INSERT INTO DOMESTICI (COGNOME,NOME,CODICEFISCALE) VALUES ('" +
                                         cognome + "','" + nome + "','DMCNMR80A41H501Y')",
                                     "DOMESTICI");
    // The job title, the end date and the stored state are left unset; the tests of missing values
    // rely on that.
    return Inserisci("INSERT INTO RAPPORTI_LAVORO (IDDATORE,IDDOMESTICO,DATA_ASSUNZIONE,LIVELLO,"
                     "CODICE_RAPPORTO_INPS) VALUES (" + std::to_string(idDatore) + "," +
                         std::to_string(lavoratore) + ",'" + assunzione + "','B','1234567890')",
                     "RAPPORTI_LAVORO");
  }
  std::string Id(int id) const { return std::to_string(id); }

  // A file below the program folder, last written at the local time given.
  std::string File(const std::string& percorso, int giorno = 2, int ora = 9, int minuto = 30) {
    // The program folder already ends with a separator, so the path given must not start with one.
    const std::string pieno = Programma.Folder() + percorso;
    std::filesystem::create_directories(std::filesystem::path(pieno).parent_path());
    // The temporary stream closes at the end of this statement, before the time is set; a write
    // still pending would stamp the file with the present time again.
    std::ofstream(pieno) << "%PDF";
    std::tm locale{};
    // tm_year counts from 1900 and tm_mon from 0, so each file falls in January 2026: day 31 at
    // 18:05 is listed as 31/01/2026 18:05.
    locale.tm_year = 2026 - 1900;
    locale.tm_mon = 0;
    locale.tm_mday = giorno;
    locale.tm_hour = ora;
    locale.tm_min = minuto;
    // A negative value lets mktime work out daylight saving from the machine's zone, so the local
    // time comes back as given.
    locale.tm_isdst = -1;
    // The first entry is the access time, the second the modification time; both get the same
    // moment.
    const timespec tempi[2] = {{std::mktime(&locale), 0}, {std::mktime(&locale), 0}};
    EXPECT_EQ(::utimensat(AT_FDCWD, pieno.c_str(), tempi, 0), 0);
    // The full path is answered so that a test can compare it with what the desktop was asked to
    // open.
    return pieno;
  }

  // A grid row as text, one entry for each column. Comparing it with a vector also checks the
  // number of columns, and an empty row equals a vector of that many empty strings.
  static std::vector<std::string> Riga(const TStringGrid& griglia, int riga) {
    std::vector<std::string> celle;
    for (int col = 0; col < griglia.ColCount(); ++col) celle.push_back(griglia.Cells(col, riga));
    return celle;
  }
  // The form on the item with this text, chosen by the user.
  static void Scegli(TFrmFascicoloLavoratore& form, const std::string& voce) {
    const int indice = form.cbRapporto->findText(QString::fromStdString(voce));
    // A fatal check leaves only this helper; the calling test goes on with the relationship shown
    // before.
    ASSERT_GE(indice, 0) << voce;
    form.cbRapporto->setCurrentIndex(indice);
    // Qt sends activated only for a user's choice, not for setCurrentIndex, so it is sent by hand,
    // after the index is set so that a handler reads the new item.
    emit form.cbRapporto->activated(indice);
  }

  // Declared first, so the program exists before the other members and the constructor's inserts,
  // and outlives them all at the end.
  testing::TProgramFixture Programma{EncodeDate(2026, 1, 2) + EncodeTime(9, 30, 0, 0)};
  testing::TScriptedDialogs Dialoghi;
  testing::TRecordingDesktop Scrivania;
  int IdBianchi = 0;
  // The ID of the relationship, not of the worker, while IdBianchi is the employer's own ID.
  int IdDAmico = 0;
};

TEST_F(FrmFascicoloLavoratoreTest, OpensOnTheFirstRelationshipWithItsSummaryAndEmptyYear) {
  TFrmFascicoloLavoratore form;
  EXPECT_EQ(form.objectName(), "FrmFascicoloLavoratore");
  EXPECT_EQ(form.Caption(), "Fascicolo del lavoratore");
  EXPECT_EQ(form.size(), QSize(1300, 672));  // within a laptop screen with a task bar
  ASSERT_EQ(form.cbRapporto->count(), 1);
  EXPECT_EQ(form.cbRapporto->itemText(0).toStdString(),
            "D'Amico Anna Maria - Bianchi Paolo - dal 01/01/2026");
  EXPECT_EQ(form.edAnno->text(), "2026");
  EXPECT_EQ(T(form.lblInfo), "0 documenti trovati - doppio clic per aprire");
  // No state and no end date are stored, so the state shown is worked out as active.
  EXPECT_EQ(T(form.lblStato), "ATTIVO");
  EXPECT_EQ(T(form.lblAssunzione), "01/01/2026");
  for (const QLabel* vuota : {form.lblCessazione, form.lblUltimoCedolino, form.lblMansione})
    EXPECT_EQ(T(vuota), "-") << vuota->objectName().toStdString();
  // The severance label has its own wording when no settlement is stored, where the other missing
  // values show a dash.
  EXPECT_EQ(T(form.lblTFR), "non liquidato");
  EXPECT_EQ(T(form.lblLivello), "B");
  EXPECT_EQ(form.lbStorico->count(), 0);

  EXPECT_EQ(Riga(*form.GridDocumenti, 0), (std::vector<std::string>{"Data", "Tipo", "Documento", "Stato"}));
  // Without documents the grid keeps one blank row under its header, so a row count of 2 does not
  // mean that a document was found.
  EXPECT_EQ(form.GridDocumenti->RowCount(), 2);
  EXPECT_EQ(form.GridDocumenti->ColWidths(2), 820);
  EXPECT_EQ(Riga(*form.GridProgressivi, 0),
            (std::vector<std::string>{"Mese", "Ferie mat.", "Ferie god.", "Ferie res.", "Perm. mat.",
                                      "Perm. god.", "Perm. res.", "13a prog.", "TFR prog.",
                                      "Contr. lav.", "Contr. dat."}));
  EXPECT_EQ(form.GridProgressivi->RowCount(), 2);
  EXPECT_EQ(Riga(*form.GridProgressivi, 1), std::vector<std::string>(11));
  // A valid year without payslips still gets its totals line, with zeros; only an unusable year or
  // no relationship leaves a totals line blank.
  EXPECT_EQ(T(form.lblTotaliProgressivi),
            "Anno 2026  |  Ferie residue 0,00 gg  |  Permessi residui 0,00 ore  |  13a 0,00 EUR  |  "
            "TFR 0,00 EUR  |  Contributi lav. 0,00 EUR  |  datore 0,00 EUR");
  ASSERT_EQ(form.GridContributi->RowCount(), 5);
  EXPECT_EQ(Riga(*form.GridContributi, 0),
            (std::vector<std::string>{"Trimestre", "Dovuto", "Pagato", "Data pagamento", "Stato",
                                      "Avviso", "Ricevuta"}));
  // Quarters without a stored row are shown all the same, with zero amounts and "DA ELABORARE", so
  // the grid has five rows for a valid year.
  EXPECT_EQ(Riga(*form.GridContributi, 4),
            (std::vector<std::string>{"4° trimestre", "0,00", "0,00", "-", "DA ELABORARE", "-", "-"}));
  EXPECT_TRUE(Dialoghi.Texts().empty());
}

// A worker with two relationships is listed twice, the newest hire first; the summary follows the
// item chosen.
TEST_F(FrmFascicoloLavoratoreTest, AWorkersRelationshipsAreListedNewestHireFirst) {
  const int neri = Inserisci("INSERT INTO DATORI (COGNOME,NOME) VALUES ('Neri','Ada')", "DATORI");
  const int primo = Rapporto(neri, "Abate", "Rita", "2024-02-01");
  // Rapporto answers the relationship's ID, so the worker's is read back from the row.
  const std::string abate = Programma.Value("SELECT IDDOMESTICO FROM RAPPORTI_LAVORO WHERE ID=" + Id(primo));
  // Inserted directly because Rapporto would make a second worker, and this test needs two
  // relationships of the same one.
  Programma.Execute("INSERT INTO RAPPORTI_LAVORO (IDDATORE,IDDOMESTICO,DATA_ASSUNZIONE,LIVELLO) "
                    "VALUES (" + Id(IdBianchi) + "," + abate + ",'2025-03-01','C')");
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET DATA_CESSAZIONE='2025-01-31' WHERE ID=" + Id(primo));
  TFrmFascicoloLavoratore form;
  ASSERT_EQ(form.cbRapporto->count(), 3);
  // The worker's name comes before the hire date in the order: D'Amico has the latest hire,
  // 01/01/2026, yet both of Abate's relationships stand ahead.
  EXPECT_EQ(form.cbRapporto->itemText(0).toStdString(), "Abate Rita - Bianchi Paolo - dal 01/03/2025");
  EXPECT_EQ(form.cbRapporto->itemText(1).toStdString(), "Abate Rita - Neri Ada - dal 01/02/2024");
  EXPECT_EQ(T(form.lblLivello), "C");
  EXPECT_EQ(T(form.lblStato), "ATTIVO");
  Scegli(form, "Abate Rita - Neri Ada - dal 01/02/2024");
  // Each relationship keeps its own end date and level: choosing the older one turns the state to
  // ended and the level from C back to B.
  EXPECT_EQ(T(form.lblStato), "CESSATO");
  EXPECT_EQ(T(form.lblCessazione), "31/01/2025");
  EXPECT_EQ(T(form.lblLivello), "B");
}

// With no relationship to show, the form must still open, and its buttons must answer without one.
TEST_F(FrmFascicoloLavoratoreTest, WithoutRelationshipsEverythingStaysEmpty) {
  Programma.Execute("DELETE FROM RAPPORTI_LAVORO");
  TFrmFascicoloLavoratore form;
  EXPECT_EQ(form.cbRapporto->count(), 0);
  EXPECT_EQ(T(form.lblInfo), "Nessun rapporto di lavoro presente.");
  EXPECT_EQ(T(form.lblStato), "-");
  // Even the quarters' names are missing here, unlike a relationship with nothing paid, whose four
  // rows are filled with zeros and dashes.
  EXPECT_EQ(Riga(*form.GridContributi, 1), std::vector<std::string>(7));
  EXPECT_EQ(T(form.lblTotaliContributi), "");
  Clic(form.btnApri);
  Clic(form.btnSchedaAnnuale);
  Clic(form.btnINPSPDF);  // no relationship: nothing, not even a message
  // Three clicks give two messages: opening asks for a document, the yearly sheet for a
  // relationship, and the INPS summary stays silent.
  EXPECT_EQ(Dialoghi.Texts(), (std::vector<std::string>{"Selezionare un documento.",
                                                        "Selezionare un rapporto di lavoro."}));
  EXPECT_FALSE(std::filesystem::exists(Programma.Folder() + "ContributiINPS"));
}

// Files in all eight roots for the worker and one of another worker: ten rows in the roots'
// order, each with its file's time, its type and "Disponibile"; each opens through the desktop.
TEST_F(FrmFascicoloLavoratoreTest, ListsEveryDocumentFiledForTheWorkerAndOpensIt) {
  const std::string w = "/2026/D'Amico_Anna_Maria/";
  // Written before the .pdf and stamped a minute later, yet expected after it: neither the order
  // of writing nor the time decides the order within a folder.
  File("DocumentiAssunzione" + w + "Lettera_Assunzione_20260102_093000.rtf", 2, 9, 31);
  File("DocumentiAssunzione" + w + "Lettera_Assunzione_20260102_093000.pdf", 2, 9, 30);
  // Another worker's file in the same root and year; it is the eleventh file written and must not
  // be counted.
  File("DocumentiAssunzione/2026/Rossi_Maria/Lettera_Assunzione_20260102_093000.pdf");
  // Payslips are filed one level deeper, with the employer's folder between the year and the
  // worker's.
  File("CedoliniPDF/2026/Bianchi_Paolo/D'Amico_Anna_Maria/Cedolino_2026_01_D'Amico_Anna_Maria.pdf", 31, 18, 5);
  File("DocumentiVariazioni" + w + "Variazione_20260601_100000.pdf");
  File("DocumentiCessazione" + w + "Lettera_Cessazione_20260331.pdf");
  File("SchedeAnnuali" + w + "Scheda_Annuale_2026.pdf");
  File("CertificazioniAnnuali" + w + "Certificazione_2026_D'Amico_Anna_Maria.pdf");
  File("ContributiINPS" + w + "Contributi_INPS_T1_2026.pdf");
  File("PagoPA_INPS" + w + "Ricevuta_pagoPA_INPS_T1_2026.pdf");
  // This root holds two types of document, told apart by the file's name. The notice is listed
  // before the receipt although it was written after it and carries a later time.
  const std::string avviso = File("PagoPA_INPS" + w + "Avviso_pagoPA_INPS_T1_2026.pdf", 12, 7, 0);

  TFrmFascicoloLavoratore form;
  EXPECT_EQ(T(form.lblInfo), "10 documenti trovati - doppio clic per aprire");
  ASSERT_EQ(form.GridDocumenti->RowCount(), 11);
  const std::vector<std::vector<std::string>> attese = {
      {"02/01/2026 09:30", "Assunzione", "Lettera_Assunzione_20260102_093000.pdf", "Disponibile"},
      {"02/01/2026 09:31", "Assunzione", "Lettera_Assunzione_20260102_093000.rtf", "Disponibile"},
      {"31/01/2026 18:05", "Cedolino", "Cedolino_2026_01_D'Amico_Anna_Maria.pdf", "Disponibile"},
      {"02/01/2026 09:30", "Variazione", "Variazione_20260601_100000.pdf", "Disponibile"},
      {"02/01/2026 09:30", "Cessazione", "Lettera_Cessazione_20260331.pdf", "Disponibile"},
      {"02/01/2026 09:30", "Scheda annuale", "Scheda_Annuale_2026.pdf", "Disponibile"},
      {"02/01/2026 09:30", "Certificazione annuale", "Certificazione_2026_D'Amico_Anna_Maria.pdf",
       "Disponibile"},
      {"02/01/2026 09:30", "Contributi INPS", "Contributi_INPS_T1_2026.pdf", "Disponibile"},
      {"12/01/2026 07:00", "Avviso PagoPA INPS", "Avviso_pagoPA_INPS_T1_2026.pdf", "Disponibile"},
      {"02/01/2026 09:30", "Ricevuta PagoPA INPS", "Ricevuta_pagoPA_INPS_T1_2026.pdf", "Disponibile"},
  };
  for (int riga = 1; riga <= 10; ++riga)
    EXPECT_EQ(Riga(*form.GridDocumenti, riga), attese[static_cast<size_t>(riga - 1)]) << riga;

  // Row 9 is the notice, the ninth of the ten documents, as row 0 is the header.
  form.GridDocumenti->setCurrentCell(9, 1);
  Clic(form.btnApri);
  // The double click is sent as the grid's own signal and must open the same file as the button,
  // hence the path twice in the list below.
  emit form.GridDocumenti->cellDoubleClicked(9, 1);
  Clic(form.btnCartella);
  EXPECT_EQ(Scrivania.Opened, (std::vector<std::string>{avviso, avviso, FolderOf(avviso)}));

  // The row stays in the grid after its file is gone, so the file must be looked for at the click
  // and not only when the list was filled.
  std::filesystem::remove(avviso);
  Clic(form.btnApri);
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>{"File non trovato: " + avviso});
  // The count stays at three: the missing file gave a message and was not passed to the desktop.
  EXPECT_EQ(Scrivania.Opened.size(), 3u);
}

// Without a document row "Apri documento" asks for one and "Apri cartella" opens the hiring
// documents' root, made when missing.
TEST_F(FrmFascicoloLavoratoreTest, WithoutADocumentRowOpensTheHiringRoot) {
  TFrmFascicoloLavoratore form;
  form.GridDocumenti->setCurrentCell(1, 0);  // the empty row
  Clic(form.btnApri);
  Clic(form.btnCartella);
  const std::string radice = Programma.Folder() + "DocumentiAssunzione";
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>{"Selezionare un documento."});
  // Asking for the folder gives no message when no document is chosen, only the root itself,
  // without a closing separator.
  EXPECT_EQ(Scrivania.Opened, std::vector<std::string>{radice});
  EXPECT_TRUE(std::filesystem::is_directory(radice));
}

// A worker stored with two blanks inside the first name: the prints file under one "_", the
// contributions and the dossier under two; the dossier finds all three.
TEST_F(FrmFascicoloLavoratoreTest, FindsDocumentsFiledUnderEachWritersCleaningOfTheName) {
  // The yearly sheet is really printed in this test and needs its template in the program folder.
  Programma.CopyReports();
  const int deLuca = Rapporto(IdBianchi, "De Luca", "Anna  Maria", "2026-01-01");
  // The payslip's place is asked of the function that decides it, for relationship, year and
  // month, so the test follows that naming rule instead of copying it.
  const TPostoArchivio cedolino = PostoCedolinoPDF({deLuca, 2026, 1});
  // Fatal, because the next step cuts the program folder off the front of this path and would make
  // a wrong name if the path began otherwise.
  ASSERT_EQ(cedolino.Cartella, Programma.Folder() + "CedoliniPDF/2026/Bianchi_Paolo/De_Luca_Anna_Maria");
  File(cedolino.Percorso().substr(Programma.Folder().size()));
  // The contributions' own cleaning of the name chooses this folder, so the search is tested
  // against a second rule.
  File("ContributiINPS/2026/" + PulisciNomeContributi("De Luca Anna  Maria") +
       "/Contributi_INPS_T1_2026.pdf");
  TFrmFascicoloLavoratore form;
  // The list shows the name as stored, both blanks included, so the item must be looked up with
  // them.
  Scegli(form, "De Luca Anna  Maria - Bianchi Paolo - dal 01/01/2026");
  Clic(form.btnSchedaPDF);
  const std::string scheda = Programma.Folder() +
                             "SchedeAnnuali/2026/De_Luca_Anna__Maria/"
                             "Scheda_Annuale_2026_De_Luca_Anna__Maria.pdf";
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>{"Scheda annuale archiviata in:\n" + scheda});
  EXPECT_TRUE(std::filesystem::exists(scheda));
  // Two files were placed by hand and the third is the sheet just archived: the list is read again
  // after an archive, without a click on refresh.
  EXPECT_EQ(T(form.lblInfo), "3 documenti trovati - doppio clic per aprire");
  // The rows follow the order of the roots, payslips, yearly sheets, contributions, and not the
  // order in which the files were made.
  EXPECT_EQ(form.GridDocumenti->Cells(2, 1), "Cedolino_2026_01_De_Luca_Anna_Maria.pdf");
  EXPECT_EQ(form.GridDocumenti->Cells(2, 2), "Scheda_Annuale_2026_De_Luca_Anna__Maria.pdf");
  EXPECT_EQ(form.GridDocumenti->Cells(2, 3), "Contributi_INPS_T1_2026.pdf");
}

// The newest payslip and settlement make the summary; the history reads newest first, the level
// in brackets when it changed, the new job when there is one.
TEST_F(FrmFascicoloLavoratoreTest, SummaryAndHistoryOfATerminatedRelationship) {
  const std::string id = Id(IdDAmico);
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET DATA_CESSAZIONE='2026-03-31',MANSIONE='Colf' WHERE ID=" + id);
  // December 2025 is inserted last and has the highest net, yet March 2026 must win: the newest
  // payslip goes by year and month, not by insertion or amount.
  for (const char* cedolino : {"2026,2,1500.10", "2026,3,1609.88", "2025,12,1999"})
    Programma.Execute("INSERT INTO CEDOLINI (IDRAPPORTO,ANNO,MESE,NETTO) VALUES (" + id + "," +
                      cedolino + ")");
  // Neither settlement has a date here; the one inserted last, 3676.32, is the one shown.
  for (const char* tfr : {"100", "3676.32"})
    Programma.Execute("INSERT INTO LIQUIDAZIONI_RAPPORTO (IDRAPPORTO,TFR_DA_LIQUIDARE) VALUES (" +
                      id + "," + tfr + ")");
  Programma.Execute("INSERT INTO STORICO_RAPPORTO (IDRAPPORTO,DATA_DECORRENZA,TIPO_VARIAZIONE,"
                    "LIVELLO_PRE,LIVELLO_NEW,MANSIONE_PRE,MANSIONE_NEW) VALUES (" + id +
                    ",'2026-06-01','Passaggio di livello','B','C','Colf','Badante')");
  // Inserted after the June change but effective earlier, so it must come second. Level and job
  // are the same before and after, so its line has neither brackets nor a job.
  Programma.Execute("INSERT INTO STORICO_RAPPORTO (IDRAPPORTO,DATA_DECORRENZA,TIPO_VARIAZIONE,"
                    "LIVELLO_PRE,LIVELLO_NEW,MANSIONE_PRE,MANSIONE_NEW,ORE_PRE,ORE_NEW) VALUES (" +
                    id + ",'2026-02-01','Variazione orario','B','B','Colf','Colf',20,25)");
  TFrmFascicoloLavoratore form;
  // The clock stands at 2 January 2026 and the end date is 31 March: a stored end date is enough
  // for the ended state, even when the day is still to come.
  EXPECT_EQ(T(form.lblStato), "CESSATO");
  EXPECT_EQ(T(form.lblCessazione), "31/03/2026");
  EXPECT_EQ(T(form.lblUltimoCedolino), "03/2026  -  netto 1.609,88 EUR");
  EXPECT_EQ(T(form.lblTFR), "3.676,32 EUR");
  EXPECT_EQ(T(form.lblMansione), "Colf");
  ASSERT_EQ(form.lbStorico->count(), 2);
  EXPECT_EQ(form.lbStorico->item(0)->text().toStdString(),
            "01/06/2026 - Passaggio di livello  [B -> C]  Badante");
  EXPECT_EQ(form.lbStorico->item(1)->text().toStdString(), "01/02/2026 - Variazione orario");

  // A stored state wins over the dates.
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET STATO_RAPPORTO=' SOSPESO ' WHERE ID=" + id);
  // The form shows the new state only after this click reads the relationship again; the blanks
  // around the stored word are dropped.
  Clic(form.btnAggiorna);
  EXPECT_EQ(T(form.lblStato), "SOSPESO");
}

// A job title longer than its label's line wraps onto the second line; one longer than both lines
// is cut with an ellipsis and shown whole in the tooltip. A long change line wraps in the history.
TEST_F(FrmFascicoloLavoratoreTest, ALongJobTitleWrapsOrIsCutWithItsWholeTextInTheTooltip) {
  const std::string id = Id(IdDAmico);
  const std::string lunga = "Collaboratrice familiare con cura della casa e assistenza";
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET MANSIONE='" + lunga + "' WHERE ID=" + id);
  Programma.Execute("INSERT INTO STORICO_RAPPORTO (IDRAPPORTO,DATA_DECORRENZA,TIPO_VARIAZIONE,"
                    "LIVELLO_PRE,LIVELLO_NEW,MANSIONE_PRE,MANSIONE_NEW) VALUES (" + id +
                    ",'2026-06-01','Passaggio di livello','B','C','Colf','" + lunga + "')");
  TFrmFascicoloLavoratore form;
  const QFontMetrics metrica(form.lblMansione->font());
  // Counts the lines a text takes when wrapped by words in the label's own width: the height of
  // its wrapped box divided by the line spacing, with the label's font.
  const auto righe = [&](const QString& testo) {
    return metrica.boundingRect(form.lblMansione->contentsRect(), Qt::TextWordWrap, testo).height() /
           metrica.lineSpacing();
  };
  EXPECT_EQ(T(form.lblMansione), lunga);
  EXPECT_EQ(righe(form.lblMansione->text()), 2);
  // The tooltip is set only for a title that was cut; one that fits on two lines leaves it empty.
  EXPECT_TRUE(form.lblMansione->toolTip().isEmpty());

  // Fatal, because item(0) would be null in an empty list and is dereferenced below.
  ASSERT_EQ(form.lbStorico->count(), 1);
  const QListWidgetItem* variazione = form.lbStorico->item(0);
  EXPECT_EQ(variazione->text().toStdString(), "01/06/2026 - Passaggio di livello  [B -> C]  " + lunga);
  // Taller than two lines of text, so the row's height follows the wrapped line; the width check
  // next to it shows that nothing runs past the list's edge.
  EXPECT_GT(form.lbStorico->visualItemRect(variazione).height(), 2 * metrica.height());
  EXPECT_LE(form.lbStorico->visualItemRect(variazione).width(), form.lbStorico->viewport()->width());

  const std::string lunghissima = lunga + " a tempo pieno, con vitto e alloggio";
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET MANSIONE='" + lunghissima + "' WHERE ID=" + id);
  Clic(form.btnAggiorna);
  const QString mostrata = form.lblMansione->text();
  // The cut is marked with the single ellipsis character, not with three dots, so one character is
  // taken off below to compare the rest.
  EXPECT_TRUE(mostrata.endsWith(QChar(0x2026))) << mostrata.toStdString();
  // What remains must be the beginning of the stored title, so the cut comes at its end and
  // changes nothing before it.
  EXPECT_TRUE(QString::fromStdString(lunghissima).startsWith(mostrata.chopped(1)));
  EXPECT_LE(righe(mostrata), 2);
  EXPECT_EQ(form.lblMansione->toolTip().toStdString(), lunghissima);

  // Back to a short title: whole, and the tooltip goes.
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET MANSIONE='Colf' WHERE ID=" + id);
  Clic(form.btnAggiorna);
  EXPECT_EQ(T(form.lblMansione), "Colf");
  EXPECT_TRUE(form.lblMansione->toolTip().isEmpty());
}

// Months with payslips, each by the highest value of its saved rows, with running sums; the year
// is read only on "Carica progressivi" (or the next refresh).
TEST_F(FrmFascicoloLavoratoreTest, ProgressivesRunThroughTheYearsMonths) {
  const std::string id = Id(IdDAmico);
  // January is stored twice, and the highest value is taken column by column: 2.17 earned days
  // come from the first row, 1 day taken from the second, so no single row gives the month.
  for (const char* valori : {"2026,1,2.17,0,8,0,150.5,110.25,30,90",
                             "2026,1,2.16,1,7,0,150,110,29,89",  // the same month saved again
                             "2026,3,2.17,3,8,4.5,151,111,31,91", "2025,12,9,9,9,9,9,9,9,9"})
    Programma.Execute("INSERT INTO CEDOLINI (IDRAPPORTO,ANNO,MESE,FERIE_MATURATE,FERIE_GODUTE,"
                      "PERMESSI_MATURATI,PERMESSI_GODUTI,RATEO_TREDICESIMA,RATEO_TFR,"
                      "CONTRIBUTI_LAVORATORE,CONTRIBUTI_DATORE) VALUES (" + id + "," + valori + ")");
  TFrmFascicoloLavoratore form;
  // The header, January and March: a month without a payslip gets no row.
  ASSERT_EQ(form.GridProgressivi->RowCount(), 3);
  // The days left are 2.17 - 1 = 1.17, using the highest value of each column.
  EXPECT_EQ(Riga(*form.GridProgressivi, 1),
            (std::vector<std::string>{"1", "2,17", "1,00", "1,17", "8,00", "0,00", "8,00", "150,50",
                                      "110,25", "30,00", "90,00"}));
  // Earned and taken are the month's own; the rest runs on from January. Days left are 1.17 + 2.17
  // - 3 = 0.34, hours 8 + 8 - 4.5 = 11.5, the thirteenth month 150.5 + 151 = 301.5.
  EXPECT_EQ(Riga(*form.GridProgressivi, 2),
            (std::vector<std::string>{"3", "2,17", "3,00", "0,34", "8,00", "4,50", "11,50", "301,50",
                                      "221,25", "61,00", "181,00"}));
  EXPECT_EQ(T(form.lblTotaliProgressivi),
            "Anno 2026  |  Ferie residue 0,34 gg  |  Permessi residui 11,50 ore  |  13a 301,50 EUR  "
            "|  TFR 221,25 EUR  |  Contributi lav. 61,00 EUR  |  datore 181,00 EUR");

  // The blanks around the year must not stop it from being read.
  form.edAnno->setText(" 2025 ");
  EXPECT_EQ(form.GridProgressivi->RowCount(), 3);  // no change handler on the year
  Clic(form.btnProgressivi);
  ASSERT_EQ(form.GridProgressivi->RowCount(), 2);
  // December alone is stored for 2025, and its sums start afresh with the year.
  EXPECT_EQ(form.GridProgressivi->Cells(0, 1), "12");
  EXPECT_EQ(form.GridContributi->Cells(0, 1), "1° trimestre");

  // Text that is no number empties both grids and both totals, quarter names included, and gives
  // no message on loading; the prints do complain of an unusable year.
  form.edAnno->setText("anno");
  Clic(form.btnProgressivi);
  EXPECT_EQ(Riga(*form.GridProgressivi, 1), std::vector<std::string>(11));
  EXPECT_EQ(Riga(*form.GridContributi, 1), std::vector<std::string>(7));
  EXPECT_EQ(T(form.lblTotaliProgressivi), "");
  EXPECT_EQ(T(form.lblTotaliContributi), "");
}

// The worked quarter paid without a receipt owes its whole amount still; a quarter worked out
// again counts by its newest row, in the grid and in the yearly INPS summary alike.
TEST_F(FrmFascicoloLavoratoreTest, QuartersAndTheYearlyINPSSummary) {
  Programma.CopyReports();
  const std::string id = Id(IdDAmico);
  // The older row for the second quarter; its 300 must not be added to the 442 of the next one.
  Programma.Execute("INSERT INTO CONTRIBUTI_TRIMESTRALI (IDRAPPORTO,ANNO,TRIMESTRE,TOTALE,PAGATO) "
                    "VALUES (" + id + ",2026,2,300,False)");
  // Marked as paid with a date but no amount paid in, so the state and the amounts are checked
  // apart.
  Programma.Execute("INSERT INTO CONTRIBUTI_TRIMESTRALI (IDRAPPORTO,ANNO,TRIMESTRE,TOTALE,PAGATO,"
                    "DATA_PAGAMENTO) VALUES (" + id + ",2026,2,442,True,'2026-07-06')");
  // The receipt's name is a single blank, which must count as no receipt, while any real name
  // counts as a notice on file.
  Programma.Execute("INSERT INTO CONTRIBUTI_TRIMESTRALI (IDRAPPORTO,ANNO,TRIMESTRE,TOTALE,PAGATO,"
                    "IMPORTO_VERSATO,FILE_AVVISO_PAGOPA,FILE_RICEVUTA_PAGOPA) VALUES (" + id +
                    ",2025,4,1234.5,True,1234.5,'a.pdf',' ')");
  TFrmFascicoloLavoratore form;
  EXPECT_EQ(Riga(*form.GridContributi, 1),
            (std::vector<std::string>{"1° trimestre", "0,00", "0,00", "-", "DA ELABORARE", "-", "-"}));
  // The state and the date come from the paid mark, the amount from its own column: "PAGATO"
  // therefore stands beside 0,00.
  EXPECT_EQ(Riga(*form.GridContributi, 2),
            (std::vector<std::string>{"2° trimestre", "442,00", "0,00", "06/07/2026", "PAGATO", "-", "-"}));
  // The remainder is due less paid in, 442 - 0 = 442, whatever the state says.
  EXPECT_EQ(T(form.lblTotaliContributi),
            "Anno 2026  |  Dovuto 442,00 EUR  |  Versato 0,00 EUR  |  Residuo 442,00 EUR");

  Clic(form.btnINPSPDF);
  const std::string pdf = Programma.Folder() +
                          "ContributiINPS/2026/D'Amico_Anna_Maria/Riepilogo_INPS_2026_D'Amico_Anna_Maria.pdf";
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>{"Riepilogo annuale INPS archiviato in:\n" + pdf});
  EXPECT_EQ(form.GridDocumenti->Cells(1, 1), "Contributi INPS");
  // The summary just archived is already in the list, under the same type as the quarterly
  // contributions.
  EXPECT_EQ(form.GridDocumenti->Cells(2, 1), "Riepilogo_INPS_2026_D'Amico_Anna_Maria.pdf");
  const std::string testo = testing::PdfText(pdf);
  EXPECT_NE(testo.find("D'Amico Anna Maria"), std::string::npos) << testo;
  EXPECT_NE(testo.find("06/07/2026"), std::string::npos) << testo;
  for (const char* codice : {"C.F. BNCPLA70A01H501X", "C.F. DMCNMR80A41H501Y"})
    EXPECT_NE(testo.find(codice), std::string::npos) << codice << "\n" << testo;

  TFascicoloLavoratoreLogica logica;
  // A separate logic starts without relationships, so they are loaded first; the 0 below is a
  // place in that list, not an ID.
  logica.CaricaRapporti();
  const auto report = logica.PreparaRiepilogoINPS(0, 2026);
  // A report that could not be prepared comes back empty, so the test stops here before reading
  // its variables.
  ASSERT_TRUE(report);
  for (const auto& [nome, valore] : std::vector<std::pair<std::string, std::string>>{
           {"TOT_DOVUTO", "442,00"}, {"TOT_PAGATO", "0,00"}, {"RESIDUO", "442,00"},
           {"T2_DOVUTO", "442,00"}, {"T2_STATO", "PAGATO"}, {"T1_STATO", "DA ELABORARE"},
           {"T2_RICEVUTA", "-"}, {"DATORE", "Bianchi Paolo"}, {"CF_DATORE", "BNCPLA70A01H501X"},
           {"LAVORATORE", "D'Amico Anna Maria"}, {"DATA_STAMPA", "02/01/2026"}, {"ANNO", "2026"}})
    EXPECT_EQ(report->Variables().Value(nome), valore) << nome;
  const auto precedente = logica.PreparaRiepilogoINPS(0, 2025);
  ASSERT_TRUE(precedente);
  EXPECT_EQ(precedente->Variables().Value("T4_PAGATO"), "1.234,50");
  // The notice is judged by the stored name alone: no file a.pdf is made in this test.
  EXPECT_EQ(precedente->Variables().Value("T4_AVVISO"), "SI");
  EXPECT_EQ(precedente->Variables().Value("T4_RICEVUTA"), "-");
  // 1234.5 due less 1234.5 paid in leaves zero, against the 442 still open in 2026.
  EXPECT_EQ(precedente->Variables().Value("RESIDUO"), "0,00");
}

TEST_F(FrmFascicoloLavoratoreTest, TheYearlySheetIsPreviewedOrArchivedAndListed) {
  Programma.CopyReports();
  const std::string id = Id(IdDAmico);
  // The blanks around the street are there to be trimmed: the report must give "Via Po 2 - 00199
  // Roma (RM)". One worker is stored, so no condition is needed.
  Programma.Execute("UPDATE DOMESTICI SET INDIRIZZO=' Via Po 2 ',CAP='00199',COMUNE='Roma',"
                    "PROVINCIA='RM'");
  // A job title longer than its cell's one line.
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET MANSIONE='Collaboratrice familiare con cura della "
                    "casa' WHERE ID=" + id);
  // January is saved twice with the higher figures spread over both rows: gross 1010 from the
  // second, net 800 from the first. February has a single row.
  for (const char* valori : {"1,1000,800,50,150,2.17,0", "1,1010,790,51,151,2.16,1",
                             "2,1100.5,850.25,55,160,2.17,0"})
    Programma.Execute("INSERT INTO CEDOLINI (IDRAPPORTO,MESE,LORDO,NETTO,CONTRIBUTI_LAVORATORE,"
                      "CONTRIBUTI_DATORE,FERIE_MATURATE,FERIE_GODUTE,ANNO) VALUES (" + id + "," +
                      valori + ",2026)");
  // Must exist before the preview buttons are clicked, so that the previews are recorded instead
  // of shown.
  testing::TRecordingPreviews anteprime;
  TFrmFascicoloLavoratore form;
  Clic(form.btnSchedaAnnuale);
  Clic(form.btnINPSAnteprima);
  // One preview for each of the two buttons; neither leaves a file, as the count of one document
  // after the archive shows.
  EXPECT_EQ(anteprime.Shown.size(), 2u);

  Clic(form.btnSchedaPDF);
  const std::string pdf = Programma.Folder() +
                          "SchedeAnnuali/2026/D'Amico_Anna_Maria/Scheda_Annuale_2026_D'Amico_Anna_Maria.pdf";
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>{"Scheda annuale archiviata in:\n" + pdf});
  EXPECT_EQ(T(form.lblInfo), "1 documenti trovati - doppio clic per aprire");
  EXPECT_EQ(form.GridDocumenti->Cells(1, 1), "Scheda annuale");
  const std::string testo = testing::PdfText(pdf);
  // February's gross of 1100.5, as it reads once formatted in the printed file.
  EXPECT_NE(testo.find("1.100,50"), std::string::npos) << testo;
  // The title prints whole, smaller, on two lines of its cell.
  for (const char* parte : {"Collaboratrice familiare", "della casa"})
    EXPECT_NE(testo.find(parte), std::string::npos) << parte << "\n" << testo;
  for (const char* codice : {"C.F. BNCPLA70A01H501X", "C.F. DMCNMR80A41H501Y"})
    EXPECT_NE(testo.find(codice), std::string::npos) << codice << "\n" << testo;

  TFascicoloLavoratoreLogica logica;
  logica.CaricaRapporti();
  const auto report = logica.PreparaSchedaAnnuale(0, 2026);
  ASSERT_TRUE(report);
  // The totals add each month's highest values: gross 1010 + 1100.5 = 2110.5, net 800 + 850.25 =
  // 1650.25, days earned 2.17 + 2.17 = 4.34, less 1 taken = 3.34. Months without a payslip stay
  // blank instead of zero, and STATO is the stored state, blank here although the form would show
  // "ATTIVO".
  for (const auto& [nome, valore] : std::vector<std::pair<std::string, std::string>>{
           {"M1_LORDO", "1.010,00"}, {"M1_NETTO", "800,00"}, {"M1_CLAV", "51,00"},
           {"M2_CDAT", "160,00"}, {"M3_LORDO", ""}, {"M12_NETTO", ""}, {"TOT_LORDO", "2.110,50"},
           {"TOT_NETTO", "1.650,25"}, {"CONTR_DAT", "311,00"}, {"FERIE_MAT", "4,34"},
           {"FERIE_GOD", "1,00"}, {"FERIE_RES", "3,34"}, {"PERM_RES", "0,00"},
           {"TREDICESIMA", "0,00"}, {"ASSUNZIONE", "01/01/2026"}, {"CESSAZIONE", "-"},
           {"IND_LAVORATORE", "Via Po 2 - 00199 Roma (RM)"}, {"LAVORATORE", "D'Amico Anna Maria"},
           {"CF_LAVORATORE", "DMCNMR80A41H501Y"}, {"LIVELLO", "B"}, {"STATO", ""},
           {"DATA_STAMPA", "02/01/2026"}})
    EXPECT_EQ(report->Variables().Value(nome), valore) << nome;
}

// The templates are deliberately not copied here, so that a print with a valid year stops at the
// missing one.
TEST_F(FrmFascicoloLavoratoreTest, PrintsStopOnAYearOfZeroOrAMissingTemplate) {
  TFrmFascicoloLavoratore form;
  // Zero can be read as a number but is refused as a year, and this is checked before the
  // template: four clicks give four messages about the year and none about a file.
  form.edAnno->setText("0");
  for (QPushButton* pulsante : {form.btnSchedaAnnuale, form.btnSchedaPDF, form.btnINPSAnteprima,
                                form.btnINPSPDF})
    Clic(pulsante);
  // With a good year the prints get as far as looking for their templates.
  form.edAnno->setText("2026");
  Clic(form.btnSchedaPDF);
  Clic(form.btnINPSPDF);
  const std::string modelli = Programma.Folder() + "Reports/";
  // The two prints word the missing template differently, and each message names the full path it
  // looked for.
  EXPECT_EQ(Dialoghi.Texts(),
            (std::vector<std::string>{
                "Indicare un anno valido.", "Indicare un anno valido.", "Indicare un anno valido.",
                "Indicare un anno valido.",
                "Modello FastReport non trovato: " + modelli + "SchedaAnnualeLavoratore.fr3",
                "Modello di stampa non trovato: " + modelli + "RiepilogoAnnualeINPS.fr3"}));
  // Nothing is filed, and no folder is made, for a document that was not made.
  EXPECT_FALSE(std::filesystem::exists(Programma.Folder() + "SchedeAnnuali"));
  EXPECT_FALSE(std::filesystem::exists(Programma.Folder() + "ContributiINPS"));
}

}  // namespace
}  // namespace orv
