// The hiring documents' form driven through its controls: the relationship list, the letter and
// the contract composed in the editor, the rich-text file, the preview and the PDF, and where each
// file goes.
#include "app/outputs/FrmDocumentiAssunzione.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <filesystem>

#include "platform/os/AnsiString.h"
#include "platform/report/ReportTesting.h"
#include "platform/ui/RtfWriter.h"
#include "testing/ui/RecordingPreviews.h"
#include "testing/ui/AssunzioneDiProva.h"
#include "testing/ui/ScriptedDialogs.h"

namespace orv {
namespace {

namespace fs = std::filesystem;

// Sends a real press and release to the button, so the handler runs through the connection made in
// FormCreate and not by a direct call.
void Clic(QPushButton* pulsante) { QTest::mouseClick(pulsante, Qt::LeftButton); }

// A paragraph of the editor as the reader sees it.
struct TRiga {
  std::string Testo;
  // Holds the horizontal part only, so it can be compared directly with Qt::AlignLeft or
  // Qt::AlignHCenter.
  Qt::Alignment Allineamento;
  bool Grassetto;
  double Punti;
};

// Takes a snapshot of the editor, one entry for each block, empty lines included. It does not
// follow later changes, so the tests call it again after each new composition.
std::vector<TRiga> Righe(const QTextEdit& editor) {
  std::vector<TRiga> righe;
  for (QTextBlock b = editor.document()->begin(); b.isValid(); b = b.next()) {
    // An empty block has no fragment to read, so its format comes from the block itself. Otherwise
    // the first fragment speaks for the whole paragraph, which is enough because the form inserts
    // each line with a single format.
    const QTextCharFormat formato = b.begin().atEnd() ? b.charFormat() : b.begin().fragment().charFormat();
    righe.push_back({b.text().toStdString(), b.blockFormat().alignment() & Qt::AlignHorizontal_Mask,
                     formato.fontWeight() >= QFont::Bold, formato.fontPointSize()});
  }
  return righe;
}

// Matches the whole text of a paragraph and returns the first one found, or null. The pointer
// leads into `righe`, so it may be kept only as long as that vector lives unchanged; with a
// temporary vector it can only be compared within the same expression.
const TRiga* Trova(const std::vector<TRiga>& righe, const std::string& testo) {
  for (const TRiga& riga : righe)
    if (riga.Testo == testo) return &riga;
  return nullptr;
}

bool Inizia(const std::vector<TRiga>& righe, const std::string& inizio) {
  // Searching backwards from position 0 can match only at the very start, so this is a prefix test
  // that does not scan the rest of the paragraph.
  for (const TRiga& riga : righe)
    if (riga.Testo.rfind(inizio, 0) == 0) return true;
  return false;
}

class FrmDocumentiAssunzioneTest : public ::testing::Test {
protected:
  // Assigned in the body because the insertion needs Programma, and by then all the members are
  // built, including the 0 that IdDAmico starts from.
  FrmDocumentiAssunzioneTest() { IdDAmico = testing::InserisciDAmico(Programma); }

  // The form with relationship `id` chosen.
  std::unique_ptr<TFrmDocumentiAssunzione> Form(int id) {
    // Picks the entry by its visible text, not by its ID, so two relationships with the same names
    // and hire date could not be told apart and the later one would be chosen. The check on the
    // current text catches an entry that was not found. It is an EXPECT because an ASSERT cannot
    // be used in a function that returns a value.
    auto form = std::make_unique<TFrmDocumentiAssunzione>();
    const auto& ids = form->cbRapporto;
    for (int i = 0; i < ids->count(); ++i)
      if (ItemDi(id) == ids->itemText(i).toStdString()) ids->setCurrentIndex(i);
    EXPECT_EQ(form->cbRapporto->currentText().toStdString(), ItemDi(id));
    return form;
  }

  // Rebuilds the combo's text from the stored fields, for example "D'Amico Anna Maria - Bianchi
  // Paolo - dal 01/01/2026". The employer is written in as a constant, so this holds only for
  // relationships of that employer. A missing hire date is read as the text "NULL" and drops the
  // "dal" part.
  std::string ItemDi(int id) {
    const std::string where = " FROM RAPPORTI_LAVORO R JOIN DOMESTICI L ON L.ID=R.IDDOMESTICO "
                              "WHERE R.ID=" + std::to_string(id);
    const std::string data = Programma.Value("SELECT R.DATA_ASSUNZIONE" + where);
    return Programma.Value("SELECT L.COGNOME" + where) + " " +
           Programma.Value("SELECT L.NOME" + where) + " - Bianchi Paolo" +
           (data == "NULL" ? "" : " - dal " + data);
  }

  // Joined without a separator, so the program's folder must already end with one.
  std::string Cartella(const std::string& resto) const {
    return Programma.Folder() + "DocumentiAssunzione/" + resto;
  }

  // The clock stands still at 2 January 2026, 09:30:00, unless a test advances it. That is why the
  // expected file names end in 20260102_093000.
  testing::TProgramFixture Programma{EncodeDate(2026, 1, 2) + EncodeTime(9, 30, 0, 0)};
  testing::TScriptedDialogs Dialoghi;
  int IdDAmico = 0;
};

// The entry without a hire date comes last and has no "dal" part. The first entry is selected from
// the start, yet the editor stays empty until a compose button is pressed.
TEST_F(FrmDocumentiAssunzioneTest, ListsEveryRelationshipNewestHireFirstInAnEmptyEditor) {
  testing::InserisciAssunzione(Programma, "Verdi", "Luca", {{"DATA_ASSUNZIONE", "'2025-06-01'"}});
  testing::InserisciAssunzione(Programma, "Neri", "Rita", {{"DATA_ASSUNZIONE", "NULL"}});
  TFrmDocumentiAssunzione form;
  EXPECT_EQ(form.objectName(), "FrmDocumentiAssunzione");
  EXPECT_EQ(form.Caption(), "Documenti di assunzione");
  EXPECT_EQ(form.size(), QSize(920, 680));
  ASSERT_EQ(form.cbRapporto->count(), 3);
  EXPECT_EQ(form.cbRapporto->itemText(0).toStdString(),
            "D'Amico Anna Maria - Bianchi Paolo - dal 01/01/2026");
  EXPECT_EQ(form.cbRapporto->itemText(1).toStdString(), "Verdi Luca - Bianchi Paolo - dal 01/06/2025");
  EXPECT_EQ(form.cbRapporto->itemText(2).toStdString(), "Neri Rita - Bianchi Paolo");
  EXPECT_EQ(form.cbRapporto->currentIndex(), 0);
  EXPECT_TRUE(form.reDocumento->document()->isEmpty());
  EXPECT_FALSE(form.reDocumento->acceptRichText());
  // This is the family that was asked for, so the check does not depend on the font being
  // installed.
  EXPECT_EQ(form.reDocumento->font().family(), "Times New Roman");
  EXPECT_EQ(form.reDocumento->font().pointSize(), 11);
  for (const auto& [pulsante, testo] : std::vector<std::pair<QPushButton*, const char*>>{
           {form.btnLettera, "Lettera assunzione"}, {form.btnContratto, "Contratto assunzione"},
           {form.btnSalva, "Salva RTF"}, {form.btnStampa, "Anteprima FastReport"},
           {form.btnPDF, "Salva PDF"}, {form.btnChiudi, "Chiudi"}})
    EXPECT_EQ(pulsante->text().toStdString(), testo);
}

TEST_F(FrmDocumentiAssunzioneTest, TheLetterIsComposedFromTheStoredTerms) {
  const auto form = Form(IdDAmico);
  Clic(form->btnLettera);
  const std::vector<TRiga> righe = Righe(*form->reDocumento);
  ASSERT_GE(righe.size(), 4u);
  EXPECT_EQ(righe[0].Testo, "LETTERA DI ASSUNZIONE - LAVORO DOMESTICO");
  EXPECT_EQ(righe[0].Allineamento, Qt::AlignHCenter);
  EXPECT_TRUE(righe[0].Grassetto);
  EXPECT_EQ(righe[0].Punti, 14);
  EXPECT_EQ(righe[1].Testo, "");
  EXPECT_EQ(righe[2].Testo, "Roma, 01/01/2026");
  EXPECT_EQ(righe[2].Allineamento, Qt::AlignLeft);
  EXPECT_FALSE(righe[2].Grassetto);
  EXPECT_EQ(righe[2].Punti, 11);
  for (const char* paragrafo :
       {"Datore di lavoro: Bianchi Paolo, C.F. BNCPLA70A01H501X, residente in Via Appia 10, 00100 "
        "Roma (RM).",
        "Con la presente Le comunichiamo l'assunzione a decorrere dal 01/01/2026 con "
        "mansione/qualifica mansioni riconducibili al livello contrattuale, inquadramento al "
        "livello B - Livello B, in regime non convivente.",
        "L'orario contrattuale è stabilito in 20 ore settimanali distribuite su 3 giorni, secondo "
        "l'orario concordato e registrato nel rapporto di lavoro.",
        "La retribuzione pattuita è pari a 7,01 euro lordi per ora. Restano dovuti gli ulteriori "
        "istituti economici e normativi previsti dal CCNL applicabile, nonché gli eventuali importi "
        "aggiuntivi concordati.",
        "Il datore di lavoro ______________________________        Il lavoratore "
        "______________________________"}) {
    const TRiga* riga = Trova(righe, paragrafo);
    ASSERT_NE(riga, nullptr) << paragrafo;
    EXPECT_FALSE(riga->Grassetto) << paragrafo;
  }
  const TRiga* oggetto =
      Trova(righe, "Oggetto: assunzione con rapporto di lavoro domestico a tempo indeterminato.");
  ASSERT_NE(oggetto, nullptr);
  EXPECT_TRUE(oggetto->Grassetto);
  // No extra pay is stored yet, so its paragraph must be left out altogether, not printed with a
  // zero amount. The update further down brings it in.
  EXPECT_FALSE(Inizia(righe, "Superminimo concordato"));
  // Each paragraph is followed by an empty line, and the editor's title is what the file keeps.
  EXPECT_EQ(righe.back().Testo, "");
  // RTF gives font sizes in half points, so 14 pt is written as fs28 and 11 pt as fs22. The place
  // and date line repeats neither size nor weight, because they have not changed since the empty
  // line before it.
  EXPECT_NE(RtfText(*form->reDocumento->document())
                .find("\\pard\\qc\\f0\\fs28\\b LETTERA DI ASSUNZIONE - LAVORO DOMESTICO\\par\n"
                      "\\pard\\ql\\fs22\\b0\\par\n\\pard\\ql Roma, 01/01/2026\\par"),
            std::string::npos);

  // The form stays open across the update: the second click has to read the terms again and not
  // reuse those of the first letter. There is no WHERE because this test has a single
  // relationship.
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET SUPERMINIMO=50");
  Clic(form->btnLettera);
  EXPECT_NE(Trova(Righe(*form->reDocumento), "Superminimo concordato: 50,00 euro."), nullptr);
}

// Headings are checked for bold as well as for text, since in the editor only the weight sets them
// apart from the clauses.
TEST_F(FrmDocumentiAssunzioneTest, TheContractHasItsElevenClausesUnderBoldHeadings) {
  const auto form = Form(IdDAmico);
  Clic(form->btnContratto);
  std::vector<TRiga> righe = Righe(*form->reDocumento);
  ASSERT_FALSE(righe.empty());
  EXPECT_EQ(righe[0].Testo, "CONTRATTO INDIVIDUALE DI LAVORO DOMESTICO");
  for (const char* titolo :
       {"1. Decorrenza e durata", "2. Inquadramento e mansioni", "3. Convivenza e luogo di lavoro",
        "4. Orario di lavoro", "5. Retribuzione", "6. Periodo di prova",
        "7. Riposi, ferie e festività", "8. Mensilità aggiuntiva e TFR",
        "9. Contributi e comunicazioni", "10. Condizioni particolari", "11. Rinvio"}) {
    const TRiga* riga = Trova(righe, titolo);
    ASSERT_NE(riga, nullptr) << titolo;
    EXPECT_TRUE(riga->Grassetto) << titolo;
  }
  for (const char* paragrafo :
       {"Tra Bianchi Paolo, C.F. BNCPLA70A01H501X, residente in Via Appia 10, 00100 Roma (RM), di "
        "seguito “datore di lavoro”,",
        "Il rapporto decorre dal 01/01/2026 ed è instaurato a tempo indeterminato.",
        "La retribuzione pattuita è di 7,01 euro lordi per ora. Superminimo: 0,00 euro. Altre "
        "indennità: 0,00 euro. Gli importi non potranno essere inferiori ai minimi previsti dal "
        "CCNL applicabile.",
        "Periodo di prova: non prevista, nel rispetto dei limiti previsti dal CCNL vigente.",
        "Nessuna condizione particolare ulteriore.", "Letto, confermato e sottoscritto.",
        "Roma, 01/01/2026"})
    EXPECT_NE(Trova(righe, paragrafo), nullptr) << paragrafo;
  // Gives a paragraph's index by subtracting the start of the vector, so it makes sense only for a
  // text that Trova finds in `righe`.
  const auto posizione = [&](const std::string& testo) {
    return Trova(righe, testo) - righe.data();
  };
  // The distance is 2 because the empty line added after the heading stands between it and its
  // text: heading at n, empty line at n + 1, clause at n + 2.
  EXPECT_EQ(posizione("Nessuna condizione particolare ulteriore."),
            posizione("10. Condizioni particolari") + 2);

  Programma.Execute("UPDATE RAPPORTI_LAVORO SET TEMPO_DETERMINATO=True, DATA_TERMINE='2026-06-30'");
  Clic(form->btnContratto);
  // The earlier lines are a snapshot of the open-ended contract, so they are read again after the
  // new composition.
  righe = Righe(*form->reDocumento);
  EXPECT_NE(Trova(righe, "Il rapporto decorre dal 01/01/2026 ed è instaurato a tempo determinato "
                         "fino al 30/06/2026."),
            nullptr);
}

TEST_F(FrmDocumentiAssunzioneTest, SalvaRtfFilesTheAmendedTextInTheWorkersFolder) {
  const auto form = Form(IdDAmico);
  // With nothing composed, the save must stop before it creates even the archive folder.
  Clic(form->btnSalva);
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>{"Generare prima il documento."});
  EXPECT_FALSE(fs::exists(Programma.Folder() + "DocumentiAssunzione"));

  Clic(form->btnLettera);
  // A cursor on the document stands for the user typing at the end. The letter ł is chosen because
  // the ANSI text of the file cannot hold it, and it is expected back as a question mark.
  QTextCursor fine(form->reDocumento->document());
  fine.movePosition(QTextCursor::End);
  fine.insertText("Aggiunta a mano: ł");
  Clic(form->btnSalva);
  const std::string primo =
      Cartella("2026/D'Amico_Anna_Maria/Lettera_Assunzione_20260102_093000.rtf");
  ASSERT_EQ(Dialoghi.Texts().size(), 2u);
  EXPECT_EQ(Dialoghi.Texts()[1], "Documento salvato in:\n" + primo);
  // The tool's output is taken as ANSI and turned into UTF-8, or the accented "è" in the expected
  // text would not match.
  const std::string testo =
      AnsiToUtf8(AnsiString(testing::RunTool("unrtf --text " + testing::Quoted(primo))));
  for (const char* atteso : {"LETTERA DI ASSUNZIONE - LAVORO DOMESTICO",
                             "L'orario contrattuale è stabilito", "Aggiunta a mano: ?"})
    EXPECT_NE(testo.find(atteso), std::string::npos) << atteso << "\n" << testo;

  // A save a second later makes a second file.
  Programma.Clock().Advance(1000);
  // The stamp in the name counts whole seconds, so 093000 becomes 093001 and the first file is
  // kept. The folder must then hold exactly two entries.
  Clic(form->btnSalva);
  EXPECT_TRUE(fs::exists(Cartella("2026/D'Amico_Anna_Maria/Lettera_Assunzione_20260102_093001.rtf")));
  EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(primo).parent_path()),
                          fs::directory_iterator()),
            2);
}

TEST_F(FrmDocumentiAssunzioneTest, TheRtfStaysWithItsRelationshipWhileThePdfFollowsTheSelection) {
  Programma.CopyReports();
  // Inserted before the form is created, because the combo is filled only then.
  const int idVerdi =
      testing::InserisciAssunzione(Programma, "Verdi", "Luca", {{"DATA_ASSUNZIONE", "'2025-06-01'"}});
  const auto form = Form(IdDAmico);
  Clic(form->btnLettera);
  // Changes the selection without composing again. The editor still holds the first worker's
  // letter, so the RTF must go to the folder of that worker and hire year,
  // 2026/D'Amico_Anna_Maria.
  form->cbRapporto->setCurrentText(QString::fromStdString(ItemDi(idVerdi)));
  Clic(form->btnSalva);
  const std::string rtf = Cartella("2026/D'Amico_Anna_Maria/Lettera_Assunzione_20260102_093000.rtf");
  EXPECT_TRUE(fs::exists(rtf));
  EXPECT_FALSE(fs::exists(Cartella("2025")));

  Clic(form->btnPDF);
  // The PDF is filled from the template for the relationship now selected, hence 2025/Verdi_Luca.
  // It is still a letter, because that is the kind last composed.
  const std::string pdf = Cartella("2025/Verdi_Luca/Lettera_Assunzione_20260102_093000.pdf");
  EXPECT_EQ(Dialoghi.Texts(), (std::vector<std::string>{"Documento salvato in:\n" + rtf,
                                                         "PDF salvato in:\n" + pdf}));
  const std::string testo = testing::PdfText(pdf);
  EXPECT_NE(testo.find("Lavoratore: Verdi Luca"), std::string::npos) << testo;
  EXPECT_EQ(testo.find("D'Amico"), std::string::npos) << testo;
}

TEST_F(FrmDocumentiAssunzioneTest, AStoredNameCannotLeadOutOfTheArchive) {
  // The surname holds path separators. Surname and name give "../../x y", whose slashes and space
  // turn into underscores, so the folder is the single name ".._.._x_y".
  const int id = testing::InserisciAssunzione(Programma, "../../x", "y");
  const auto form = Form(id);
  Clic(form->btnLettera);
  Clic(form->btnSalva);
  const std::string rtf = Cartella("2026/.._.._x_y/Lettera_Assunzione_20260102_093000.rtf");
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>{"Documento salvato in:\n" + rtf});
  EXPECT_TRUE(fs::exists(rtf));
  EXPECT_EQ(std::distance(fs::directory_iterator(Cartella("2026")), fs::directory_iterator()), 1);
  // Had the slashes been kept, DocumentiAssunzione/2026/../../x_y would have led here, next to the
  // archive and not inside it.
  EXPECT_FALSE(fs::exists(Programma.Folder() + "x_y"));
}

TEST_F(FrmDocumentiAssunzioneTest, ThePdfFillsTheTemplateOfTheDocumentComposed) {
  Programma.CopyReports();
  testing::TRecordingPreviews anteprime;
  const auto form = Form(IdDAmico);
  // A relationship is selected but no document has been composed, so the program cannot tell which
  // template to use. Each of the two clicks must give the message and nothing else.
  Clic(form->btnPDF);
  Clic(form->btnStampa);
  EXPECT_EQ(Dialoghi.Texts(),
            std::vector<std::string>(2, "Generare prima la lettera o il contratto."));
  EXPECT_TRUE(anteprime.Shown.empty());

  Clic(form->btnLettera);
  Clic(form->btnStampa);
  EXPECT_EQ(anteprime.Shown.size(), 1u);
  Clic(form->btnPDF);
  const std::string lettera =
      Cartella("2026/D'Amico_Anna_Maria/Lettera_Assunzione_20260102_093000.pdf");
  ASSERT_EQ(Dialoghi.Texts().size(), 3u);
  EXPECT_EQ(Dialoghi.Texts()[2], "PDF salvato in:\n" + lettera);
  const std::string testo = testing::PdfText(lettera);
  // The leading line breaks check that each working day starts a line of its own. The hours add up
  // to 8 + 8 + 4 = 20, the weekly total the composed letter states.
  for (const char* atteso :
       {"LETTERA DI ASSUNZIONE", "7,01 euro lordi per ora", "\nLunedi: 08:00-12:00 / 13:00-17:00 (8 ore)",
        "\nMercoledi: 08:00-12:00 / 13:00-17:00 (8 ore)", "\nVenerdi: 08:00-12:00 (4 ore)",
        "Stampato il 02/01/2026"})
    EXPECT_NE(testo.find(atteso), std::string::npos) << atteso << "\n" << testo;
  // Leaving out the first letter catches both "Termine" and "termine".
  EXPECT_EQ(testo.find("ermine"), std::string::npos) << testo;

  Clic(form->btnContratto);
  Clic(form->btnPDF);
  const std::string contratto =
      Cartella("2026/D'Amico_Anna_Maria/Contratto_Assunzione_20260102_093000.pdf");
  EXPECT_EQ(Dialoghi.Texts().back(), "PDF salvato in:\n" + contratto);
  const std::string indeterminato = testing::PdfText(contratto);
  EXPECT_NE(indeterminato.find("CONTRATTO INDIVIDUALE DI LAVORO DOMESTICO"), std::string::npos);
  // The sentence on the term belongs to a fixed term only.
  EXPECT_NE(indeterminato.find("ed è instaurato a tempo indeterminato.\n"), std::string::npos)
      << indeterminato;
  EXPECT_EQ(indeterminato.find("data termine"), std::string::npos) << indeterminato;

  Programma.Execute("UPDATE RAPPORTI_LAVORO SET TEMPO_DETERMINATO=True, DATA_TERMINE='2026-06-30'");
  Clic(form->btnContratto);
  Clic(form->btnPDF);
  // The clock has not moved, so the second contract has the same path as the first. The file is
  // read again to get the fixed-term text.
  const std::string determinato = testing::PdfText(contratto);
  EXPECT_NE(determinato.find("determinato; data termine: 30/06/2026."), std::string::npos)
      << determinato;
}

// The parties, the place and the level print the fields filled in, in the editor and on both
// templates alike, and nothing of a field not filled in: no bare "C.F.", comma or brackets.
TEST_F(FrmDocumentiAssunzioneTest, AFieldNotFilledInLeavesNoLabelOrPunctuation) {
  // Copies the templates into the program's folder; without them no PDF would be made and only the
  // editor's half could be checked.
  Programma.CopyReports();
  const auto form = Form(IdDAmico);
  const std::string lettera =
      Cartella("2026/D'Amico_Anna_Maria/Lettera_Assunzione_20260102_093000.pdf");
  const std::string contratto =
      Cartella("2026/D'Amico_Anna_Maria/Contratto_Assunzione_20260102_093000.pdf");
  // The editor's paragraphs and the PDF's text of the letter, then of the contract.
  auto documenti = [&] {
    std::string testo;
    for (auto [pulsante, pdf] : {std::pair{form->btnLettera, lettera}, {form->btnContratto, contratto}}) {
      Clic(pulsante);
      // The editor is read right after its button is pressed, before the next document replaces
      // its content.
      for (const TRiga& riga : Righe(*form->reDocumento)) testo += riga.Testo + "\n";
      Clic(form->btnPDF);
      testo += testing::PdfText(pdf);
    }
    return testo;
  };
  // The complete case comes first as a control: it proves that the labels looked for below do
  // appear when the fields are filled in.
  const std::string pieni = documenti();
  // In the editor and on the template's PDF: of one document or of both.
  const std::pair<const char*, size_t> attesi[] = {
      {"Datore di lavoro: Bianchi Paolo, C.F. BNCPLA70A01H501X, residente in Via Appia 10, 00100 "
       "Roma (RM).",
       2},
      {"Tra Bianchi Paolo, C.F. BNCPLA70A01H501X, residente in Via Appia 10, 00100 Roma (RM), di",
       2},
      {"livello B - Livello B", 4},
      {"Roma, 01/01/2026", 4}};
  // A text belonging to one document is expected 2 times, once in the editor and once in the PDF.
  // One shared by the letter and the contract is expected 4 times. An exact count shows that no
  // output lacks it or prints it twice.
  for (const auto& [atteso, volte] : attesi) {
    size_t trovati = 0;
    for (size_t da = pieni.find(atteso); da != std::string::npos; da = pieni.find(atteso, da + 1))
      ++trovati;
    EXPECT_EQ(trovati, volte) << atteso << "\n" << pieni;
  }

  // NULL, an empty text and a single space are all used, since each must count as not filled in.
  // The employer's CAP is left alone, so the address shrinks to "residente in 00100" and does not
  // vanish.
  Programma.Execute("UPDATE DATORI SET CODICEFISCALE=NULL,INDIRIZZO='',COMUNE=NULL,PROVINCIA=' '");
  Programma.Execute("UPDATE DOMESTICI SET CODICEFISCALE='',INDIRIZZO=NULL,CAP=NULL,COMUNE=NULL,"
                    "PROVINCIA=NULL");
  Programma.Execute("UPDATE RAPPORTI_LAVORO SET LIVELLO='Z'");
  const std::string vuoti = documenti();
  for (const char* atteso :
       {"Datore di lavoro: Bianchi Paolo, residente in 00100.", "Lavoratore: D'Amico Anna Maria.",
        "Tra Bianchi Paolo, residente in 00100, di seguito", "e D'Amico Anna Maria, di seguito",
        "inquadramento al livello Z, in regime", "inquadrato al livello Z con mansione",
        "\n01/01/2026\n"})
    EXPECT_NE(vuoti.find(atteso), std::string::npos) << atteso << "\n" << vuoti;
  // These are the remains that a fixed sentence would leave around empty values: the label, the
  // brackets of the province, the dash before a level's description and the comma after the place.
  for (const char* resto : {"C.F.", "()", "Z - ", ", 01/01/2026"})
    EXPECT_EQ(vuoti.find(resto), std::string::npos) << resto << "\n" << vuoti;
}

TEST_F(FrmDocumentiAssunzioneTest, AMissingTemplateIsNamedAndNothingIsFiled) {
  testing::TRecordingPreviews anteprime;
  const auto form = Form(IdDAmico);
  // This test does not copy the templates. Composing works all the same, because the editor's text
  // does not come from them; only the preview and the PDF need the file.
  Clic(form->btnContratto);
  Clic(form->btnStampa);
  Clic(form->btnPDF);
  const std::string messaggio =
      "Modello FastReport non trovato:\n" + Programma.Folder() + "Reports/ContrattoAssunzione.fr3";
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>(2, messaggio));
  EXPECT_TRUE(anteprime.Shown.empty());
  EXPECT_FALSE(fs::exists(Programma.Folder() + "DocumentiAssunzione"));
}

TEST_F(FrmDocumentiAssunzioneTest, WithoutAHireDateTheRtfStopsAndThePdfTakesThisYear) {
  Programma.CopyReports();
  const int id = testing::InserisciAssunzione(Programma, "Neri", "Rita", {{"DATA_ASSUNZIONE", "NULL"}});
  const auto form = Form(id);
  Clic(form->btnLettera);
  // The place alone, without the comma of the date not known.
  EXPECT_NE(Trova(Righe(*form->reDocumento), "Roma"), nullptr);
  Clic(form->btnSalva);
  ASSERT_EQ(Dialoghi.Records().size(), 1u);
  // The failure reaches the user as an error dialog, unlike the plain notices that the other tests
  // read by their text alone.
  EXPECT_EQ(Dialoghi.Records()[0].Caption, "Errore");
  EXPECT_EQ(Dialoghi.Records()[0].Text, "'' is not a valid date.");
  EXPECT_FALSE(fs::exists(Programma.Folder() + "DocumentiAssunzione"));

  Clic(form->btnPDF);
  // Here 2026 is the year of the program's clock, used because there is no hire date to take it
  // from.
  const std::string pdf = Cartella("2026/Neri_Rita/Lettera_Assunzione_20260102_093000.pdf");
  EXPECT_EQ(Dialoghi.Texts().back(), "PDF salvato in:\n" + pdf);
  EXPECT_TRUE(fs::exists(pdf));
}

TEST_F(FrmDocumentiAssunzioneTest, WithoutARelationshipEveryActionSaysSoOrStopsQuietly) {
  Programma.Execute("DELETE FROM RAPPORTI_LAVORO");
  TFrmDocumentiAssunzione vuoto;
  Clic(vuoto.btnLettera);
  Clic(vuoto.btnContratto);
  // Text is put in by hand so that an empty editor cannot be what stops the save. The message must
  // be about the relationship, and the text must survive.
  vuoto.reDocumento->setPlainText("testo scritto a mano");
  Clic(vuoto.btnSalva);
  EXPECT_EQ(Dialoghi.Texts(), std::vector<std::string>(3, "Selezionare un rapporto di lavoro."));
  EXPECT_EQ(vuoto.reDocumento->toPlainText(), "testo scritto a mano");

  // A relationship gone after the list was read: nothing happens and nothing is said.
  const int id = testing::InserisciDAmico(Programma);
  // The form reads its list before the row is deleted, so the combo still offers a relationship
  // that is gone. The count stays at the 3 earlier messages and the editor stays empty.
  const auto form = Form(id);
  Programma.Execute("DELETE FROM RAPPORTI_LAVORO");
  Clic(form->btnLettera);
  EXPECT_EQ(Dialoghi.Texts().size(), 3u);
  EXPECT_TRUE(form->reDocumento->document()->isEmpty());
}

}  // namespace
}  // namespace orv
