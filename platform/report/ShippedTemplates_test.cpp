// The ten templates shipped in "Reports": each declares exactly the variables its document is
// filled with and prints every one but those it prints only through a composed line; filled with awkward values it exports a PDF on A4 in Liberation
// faces holding every value whole, and its first page looks like the reviewed image.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "platform/report/Report.h"
#include "platform/report/ReportTesting.h"
#include "testing/ScratchFolder.h"

namespace orv {
namespace {

using TNames = std::vector<std::string>;

// Both ends are included: "CAUS_%02d" from 1 to 31 gives CAUS_01 to CAUS_31. The format must hold
// exactly one conversion, for an int, and a name longer than 63 bytes would be cut.
TNames Numbered(const std::string& format, int from, int to) {
  TNames names;
  char buffer[64];
  for (int i = from; i <= to; ++i) {
    std::snprintf(buffer, sizeof buffer, format.c_str(), i);
    names.push_back(buffer);
  }
  return names;
}

// Keeps the order of the parts and any repeated name; both matter, since the result is compared
// with the template's declarations as a sequence.
TNames Join(std::initializer_list<TNames> parts) {
  TNames all;
  for (const TNames& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Builds the names in the order the template declares them: 23 single names, 15 for hours, 50 for
// items, 17 more single ones and two runs of 31, which makes 167.
TNames PayslipNames() {
  TNames items;
  // Items run number by number (MV_DESC1, MV_QTA1, ...), while the hours below run prefix by
  // prefix (ORE_ORD, ORE_S25, ...). Swapping the loops would keep the set but break the order.
  for (int n = 1; n <= 10; ++n)
    for (const char* kind : {"DESC", "QTA", "BASE", "COMP", "TRATT"})
      items.push_back("MV_" + std::string(kind) + std::to_string(n));
  TNames hours;
  for (const char* prefix : {"ORE_", "BASE_", "IMP_"})
    for (const char* kind : {"ORD", "S25", "S40", "S50", "FEST"}) hours.push_back(prefix + std::string(kind));
  return Join({{"DATORE", "CF_DATORE", "TESTO_CF_DATORE", "IND_DATORE", "LAVORATORE", "CF_LAVORATORE",
                "TESTO_CF_LAVORATORE", "IND_LAVORATORE", "DATI_DATORE", "DATI_LAVORATORE", "DATI_PAGAMENTO", "LIVELLO", "TESTO_LIVELLO", "COMP_TITOLO", "COMP_MINIMO", "COMP_INDCCNL", "COMP_SUPER",
                "COMP_ALTRI", "COMP_TOTALE", "TITOLO_DOCUMENTO", "PERIODO", "NUMERO", "DATA_ELAB"},
               hours, items,
               {"LORDO", "INPS_LAV", "INPS_DAT", "NETTO", "FERIE_MAT", "FERIE_GOD", "PERM_MAT", "PERM_GOD",
                "RATEO_13", "PAGATA_13", "RATEO_TFR", "FERIE_RES", "PERM_RES", "TRED_PROG", "TFR_PROG",
                "TRED_RES", "TFR_RES"},
               Numbered("CAUS_%02d", 1, 31), Numbered("ORE_%02d", 1, 31)});
}

// The letters share these 16 names at the head of their lists. Less the twelve of the next list,
// the two names and the two street addresses remain to be printed directly; a letter that composes
// the addresses too adds them to its own unprinted names.
const TNames PartiesOfLetters = {
    "DATORE", "DATORE_CF", "DATORE_INDIRIZZO", "DATORE_CAP", "DATORE_COMUNE", "DATORE_PROVINCIA",
    "DATORE_TELEFONO", "DATORE_EMAIL", "LAVORATORE", "LAVORATORE_CF", "LAVORATORE_INDIRIZZO",
    "LAVORATORE_CAP", "LAVORATORE_COMUNE", "LAVORATORE_PROVINCIA", "LAVORATORE_TELEFONO",
    "LAVORATORE_EMAIL"};
// What the letters print of the parties only through the lines composed from it.
const TNames PartiesOfLettersUnprinted = {
    "DATORE_CF", "DATORE_CAP", "DATORE_COMUNE", "DATORE_PROVINCIA", "DATORE_TELEFONO", "DATORE_EMAIL",
    "LAVORATORE_CF", "LAVORATORE_CAP", "LAVORATORE_COMUNE", "LAVORATORE_PROVINCIA",
    "LAVORATORE_TELEFONO", "LAVORATORE_EMAIL"};
// A tax code is filled in twice, bare and within a labelled text, and only the latter reaches the
// page directly.
const TNames TaxCodes = {"CF_DATORE", "CF_LAVORATORE"};
// The payslip and the quarter's prospectus print the level too through its labelled line.
const TNames LevelAndTaxCodes = {"CF_DATORE", "CF_LAVORATORE", "LIVELLO"};

// All 28 are filled in; the nine of HiringUnprinted are then expected to be absent from the memos
// as references of their own.
const TNames HiringNames = {
    "DATORE", "LAVORATORE", "CF_DATORE", "CF_LAVORATORE", "IND_DATORE", "IND_LAVORATORE", "COMUNE",
    "DATA_ASSUNZIONE", "DURATA", "DURATA_DETTAGLIO", "LIVELLO", "LIV_DESC", "CONVIVENZA", "ORE_SETT",
    "GIORNI_SETT", "RETRIBUZIONE", "SUPERMINIMO", "ALTRE_INDENNITA", "MANSIONE", "PERIODO_PROVA",
    "FRASE_TERMINE", "CONDIZIONI_PARTICOLARI", "ORARIO_DETTAGLIO", "DATA_STAMPA", "PARTE_DATORE",
    "PARTE_LAVORATORE", "LUOGO_DATA", "INQUADRAMENTO"};

// The contract says the term in its own sentence, without the letter's short "DURATA".
const TNames ContractNames = {
    "DATORE", "LAVORATORE", "CF_DATORE", "CF_LAVORATORE", "IND_DATORE", "IND_LAVORATORE", "COMUNE",
    "DATA_ASSUNZIONE", "DURATA_DETTAGLIO", "LIVELLO", "LIV_DESC", "CONVIVENZA", "ORE_SETT",
    "GIORNI_SETT", "RETRIBUZIONE", "SUPERMINIMO", "ALTRE_INDENNITA", "MANSIONE", "PERIODO_PROVA",
    "FRASE_TERMINE", "CONDIZIONI_PARTICOLARI", "ORARIO_DETTAGLIO", "DATA_STAMPA", "PARTE_DATORE",
    "PARTE_LAVORATORE", "LUOGO_DATA", "INQUADRAMENTO"};
// The hiring documents print the parties, the place and date and the level through composed lines.
const TNames HiringUnprinted = {"DATORE", "LAVORATORE", "CF_DATORE", "CF_LAVORATORE", "IND_DATORE",
                                "IND_LAVORATORE", "COMUNE", "LIVELLO", "LIV_DESC"};

// Row by row: MESE1, ORE1, QL1, QD1, TOT1, then MESE2. These 15 names with the 12 before and the 7
// after them give the document's 34.
TNames QuarterRows() {
  TNames rows;
  for (int r = 1; r <= 3; ++r)
    for (const char* kind : {"MESE", "ORE", "QL", "QD", "TOT"}) rows.push_back(kind + std::to_string(r));
  return rows;
}

// Month by month, M1_LORDO to M12_CDAT: 48 names, which with 14 before and 13 after make the
// yearly sheet's 75.
TNames MonthRows() {
  TNames rows;
  for (int m = 1; m <= 12; ++m)
    for (const char* kind : {"LORDO", "NETTO", "CLAV", "CDAT"})
      rows.push_back("M" + std::to_string(m) + "_" + kind);
  return rows;
}

// Quarter by quarter, T1_DOVUTO to T4_RICEVUTA: 24 names, which with 8 before and 3 after make 35.
TNames QuarterSummary() {
  TNames rows;
  for (int q = 1; q <= 4; ++q)
    for (const char* kind : {"DOVUTO", "PAGATO", "DATA", "STATO", "AVVISO", "RICEVUTA"})
      rows.push_back("T" + std::to_string(q) + "_" + kind);
  return rows;
}

// One row of the table that drives both tests. Rows are filled by position, so a new field belongs
// at the end with a default, as Unprinted has, or every row must change.
struct TShippedTemplate {
  const char* File;
  TNames Names;
  // Written by hand and not taken from Names, so that a slip in a loop or a joined list shows up.
  size_t Count;          // the reader's count of the document's variables
  TNames FreeText;       // memos that hold free text and stretch
  int Pages;             // pages of the filled document
  TNames Unprinted = {};  // filled in, but printed only through a composed line
};

// GoogleTest finds this by argument-dependent lookup and names the file in its messages; without
// it the parameter would be dumped as raw bytes.
void PrintTo(const TShippedTemplate& shipped, std::ostream* out) { *out << shipped.File; }

// The table is built at the first call and kept, so the reference stays valid. A new template
// needs a row here, with its names in the order of declaration, and a reference image named after
// its file.
const std::vector<TShippedTemplate>& Templates() {
  static const std::vector<TShippedTemplate> templates = {
      {"CedolinoDomestico.fr3", PayslipNames(), 167, {"DATI_PAGAMENTO"}, 1,
       Join({LevelAndTaxCodes,
             {"TESTO_CF_DATORE", "IND_DATORE", "TESTO_CF_LAVORATORE", "IND_LAVORATORE"}})},
      {"LiquidazioneDomestico.fr3",
       {"DATORE", "CF_DATORE", "TESTO_CF_DATORE", "IND_DATORE", "LAVORATORE", "CF_LAVORATORE",
        "TESTO_CF_LAVORATORE", "IND_LAVORATORE", "NASCITA_LAVORATORE", "DATA_ASSUNZIONE", "LIVELLO", "CONVIVENZA", "ORE_SETT", "DATA_CESS", "MOTIVO",
        "FERIE_RES", "IMP_FERIE", "PERMESSI_RES", "IMP_PERMESSI", "RES_13", "TFR_MAT", "TFR_RIV",
        "ANTICIPI", "TFR_LIQ", "GIORNI_PREAVVISO", "PREAVVISO", "ALTRE_COMP", "TRATT", "IMPORTO_TRATT",
        "TOTALE", "ULTIMO_LORDO", "ULTIMI_CONTRIBUTI", "ULTIMO_NETTO", "DATA_ELAB", "FRASE_MOTIVO",
        "DATI_DATORE", "DATI_LAVORATORE"},
       37, {"FRASE_MOTIVO", "DATI_LAVORATORE"}, 1,
       Join({TaxCodes,
             {"TRATT", "MOTIVO", "TESTO_CF_DATORE", "IND_DATORE", "TESTO_CF_LAVORATORE",
              "NASCITA_LAVORATORE", "IND_LAVORATORE"}})},
      {"LetteraCessazione.fr3",
       Join({PartiesOfLetters,
             {"DATA_ASSUNZIONE", "DATA_CESSAZIONE", "MOTIVO", "LIVELLO", "MANSIONE", "ORE_SETT",
              "CONVIVENZA", "PREAVVISO", "COMUNE", "DATA_STAMPA", "DATORE_TESTO_CF", "DATORE_LOCALITA",
              "DATORE_CONTATTI", "LAVORATORE_TESTO_CF", "LAVORATORE_LOCALITA", "LAVORATORE_CONTATTI",
              "LUOGO_DATA", "TERMINI_RAPPORTO", "FRASE_MOTIVO"}}),
       35, {"FRASE_MOTIVO"}, 1,
       Join({PartiesOfLettersUnprinted,
             {"DATA_ASSUNZIONE", "MOTIVO", "LIVELLO", "MANSIONE", "COMUNE", "DATA_STAMPA"}})},
      {"VariazioneRapporto.fr3",
       Join({PartiesOfLetters,
             {"COMUNE", "DATA_DECORRENZA", "TIPO_VARIAZIONE", "LIVELLO", "MANSIONE", "ORE", "GIORNI",
              "PAGA_ORARIA", "PAGA_MENSILE", "SUPERMINIMO", "ALTRE_INDENNITA", "CONVIVENZA", "DURATA",
              "DATA_TERMINE", "NOTE", "TESTO_NOTE", "DATA_STAMPA", "DATORE_TESTO_CF", "DATORE_RESIDENZA",
              "DATORE_CONTATTI", "LAVORATORE_TESTO_CF", "LAVORATORE_RESIDENZA", "LAVORATORE_CONTATTI",
              "LUOGO_DATA", "TESTO_DURATA"}}),
       41, {"TESTO_NOTE"}, 1,
       Join({PartiesOfLettersUnprinted,
             {"DATORE_INDIRIZZO", "LAVORATORE_INDIRIZZO", "COMUNE", "DATA_STAMPA", "NOTE", "DURATA",
              "DATA_TERMINE"}})},
      {"ContributiTrimestrali.fr3",
       Join({{"ANNO", "TRIMESTRE", "DATORE", "LAVORATORE", "CF_DATORE", "CF_LAVORATORE",
              "TESTO_CF_DATORE", "TESTO_CF_LAVORATORE", "IND_DATORE", "IND_LAVORATORE", "LIVELLO",
              "TESTO_LIVELLO"},
             QuarterRows(),
             {"ORE_TOT", "QL_TOT", "QD_TOT", "TOTALE", "SCADENZA", "STATO_PAGAMENTO", "DATA_STAMPA"}}),
       34, {}, 1, LevelAndTaxCodes},
      {"LetteraAssunzione.fr3", HiringNames, 28, {"CONDIZIONI_PARTICOLARI", "ORARIO_DETTAGLIO"}, 1,
       HiringUnprinted},
      {"ContrattoAssunzione.fr3", ContractNames, 27, {"CONDIZIONI_PARTICOLARI", "ORARIO_DETTAGLIO"}, 1,
       HiringUnprinted},
      {"SchedaAnnualeLavoratore.fr3",
       Join({{"ANNO", "DATORE", "LAVORATORE", "CF_DATORE", "CF_LAVORATORE", "TESTO_CF_DATORE",
              "TESTO_CF_LAVORATORE", "IND_DATORE", "IND_LAVORATORE", "ASSUNZIONE", "CESSAZIONE", "LIVELLO", "MANSIONE", "STATO"},
             MonthRows(),
             {"TOT_LORDO", "TOT_NETTO", "TREDICESIMA", "TFR", "CONTR_LAV", "CONTR_DAT", "FERIE_MAT",
              "FERIE_GOD", "FERIE_RES", "PERM_MAT", "PERM_GOD", "PERM_RES", "DATA_STAMPA"}}),
       75, {}, 1, TaxCodes},
      {"RiepilogoAnnualeINPS.fr3",
       Join({{"ANNO", "DATORE", "CF_DATORE", "LAVORATORE", "CF_LAVORATORE", "TESTO_CF_DATORE",
              "TESTO_CF_LAVORATORE", "DATA_STAMPA"},
             QuarterSummary(), {"TOT_DOVUTO", "TOT_PAGATO", "RESIDUO"}}),
       35, {}, 1, TaxCodes},
      {"Scadenzario.fr3", Join({{"ANNO", "DATA_STAMPA", "RAPPORTO", "FILTRO"}, Numbered("RIGA%d", 1, 22)}),
       26, {}, 1},
  };
  return templates;
}

// A short value with a quote, an accent and the euro sign, different for every variable; a line
// of the deadline list comes in its fixed-width columns.
std::string ShortValue(const std::string& name, size_t index) {
  // Index 7 gives v7'è€. The quote right after the number keeps v1 from being found inside v12
  // when the exported text is searched.
  const std::string tag = "v" + std::to_string(index) + "'è€";
  // Searching backwards from position 0 can only match at the start, so this is a prefix test.
  if (name.rfind("RIGA", 0) != 0) return tag;
  char line[256];
  // The widths count bytes, so the padded columns hold plain ASCII; the tag with its accent and
  // euro sign comes last, where no padding follows.
  std::snprintf(line, sizeof line, "%-10s  %-20s  %-22s  %-22s  %-9s  %s", "16/01/2026", "Contributi INPS",
                "D'Amico Lucia", "Neri Rosa", "DA FARE", tag.c_str());
  return line;
}

// Free text of 500 characters: quotes, accents, the euro sign and a line break.
std::string FreeTextValue() {
  // The length is measured in UTF-8 bytes. Each added piece carries the length reached so far, so
  // no two pieces are alike and a missing one cannot be hidden by its neighbour.
  std::string text = "Condizioni dell'accordo: “pagamento” in € con accredito è garantito";
  text += "\r\n";
  while (text.size() < 480) text += " riga d'esempio n. " + std::to_string(text.size()) + " àèìòù €";
  return text;
}

// The inverse of UnquoteLiteral: D'Amico becomes 'D''Amico'. It serves SetVariable; paths in shell
// commands go through testing::Quoted, which escapes quotes differently.
std::string Quote(const std::string& value) {
  std::string quoted = "'";
  for (char c : value) quoted += c == '\'' ? std::string("''") : std::string(1, c);
  return quoted + "'";
}

// Lines wrap wherever the layout breaks them, so the value and the PDF text are both stripped
// before they are compared. The cast matters: isspace is undefined for the negative chars that
// UTF-8 bytes can be.
std::string WithoutBlanks(const std::string& text) {
  std::string result;
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) result += c;
  return result;
}

// Runs each test once for every row of Templates, with a scratch folder of its own, so one
// document's files never meet another's.
class ShippedTemplates : public ::testing::TestWithParam<TShippedTemplate> {
protected:
  void SetUp() override { testing::EnsureApplication(); }
  testing::TScratchFolder Scratch;
};

TEST_P(ShippedTemplates, DeclaresExactlyItsDocumentsVariablesAndUsesThemAll) {
  const TShippedTemplate& shipped = GetParam();
  TfrxReport report;
  ASSERT_TRUE(report.LoadFromFile(testing::ReportsFolder() + "/" + shipped.File));
  // Two separate checks: the list against the hand-written count, then the template against the
  // list, order included.
  EXPECT_EQ(shipped.Names.size(), shipped.Count);
  EXPECT_EQ(report.Variables().Names(), shipped.Names);

  std::set<std::string> used;
  for (const auto& page : report.Pages())
    for (const auto& band : page->Bands())
      for (const auto& memo : band->Memos()) {
        bool ok = false;
        size_t offset = 0;
        // Page numbers and counts are left out, as they are not declared. A name is never empty
        // here, since SplitMemoText refuses "[]", so reading its first character is valid. A
        // malformed memo yields no pieces, and names used only there will be missing below.
        for (const TTextPiece& piece : SplitMemoText(memo->Text(), ok, offset))
          if (piece.IsVariable && piece.Text[0] != '#') used.insert(piece.Text);
      }
  std::set<std::string> printed(shipped.Names.begin(), shipped.Names.end());
  // Erasing must remove exactly one name, so an entry that is misspelt or listed twice fails.
  for (const std::string& name : shipped.Unprinted) EXPECT_EQ(printed.erase(name), 1u) << name;
  // Equality works both ways: a listed name that no memo uses fails, and so does a memo's
  // reference to a name declared as unprinted.
  EXPECT_EQ(used, printed);
}

TEST_P(ShippedTemplates, FilledWithAwkwardValuesExportsEveryValueOnA4InLiberationFaces) {
  const TShippedTemplate& shipped = GetParam();
  TfrxReport report;
  ASSERT_TRUE(report.LoadFromFile(testing::ReportsFolder() + "/" + shipped.File));
  std::vector<std::string> values;
  for (size_t i = 0; i < shipped.Names.size(); ++i) {
    // Only the memos that can stretch receive the long text; the others get a short value.
    const bool free = std::count(shipped.FreeText.begin(), shipped.FreeText.end(), shipped.Names[i]) > 0;
    values.push_back(free ? FreeTextValue() : ShortValue(shipped.Names[i], i));
    // The plain value stays in the vector for the search in the PDF; only the report sees the
    // quoted form.
    report.SetVariable(shipped.Names[i], Quote(values.back()));
  }
  const std::string pdf = Scratch.File("document.pdf");
  TfrxPDFExport filter;
  filter.SetFileName(pdf);
  ASSERT_TRUE(report.PrepareReport());
  ASSERT_TRUE(report.Export(filter));
  // Every warning is reported and fails the test, but the checks below still run.
  for (const std::string& warning : report.GetWarnings()) ADD_FAILURE() << warning;

  const std::string info = testing::RunTool("pdfinfo " + testing::Quoted(pdf));
  EXPECT_NE(info.find("Pages:           " + std::to_string(shipped.Pages) + "\n"), std::string::npos)
      << info;
  EXPECT_NE(info.find("(A4)"), std::string::npos) << info;
  // The title set in the template must travel into the PDF's own properties.
  EXPECT_NE(info.find("Title:           " + report.GetReportOptions().Name()), std::string::npos) << info;

  // Every font a Liberation face, embedded; the first two lines of pdffonts are its heading.
  const std::string fonts = testing::RunTool("pdffonts " + testing::Quoted(pdf));
  size_t lines = 0;
  // Starts after the second line end. The step uses the end found in the body, so it relies on
  // pdffonts closing every line with a line end.
  for (size_t start = fonts.find('\n', fonts.find('\n') + 1) + 1, end; start < fonts.size(); start = end + 1) {
    end = fonts.find('\n', start);
    const std::string line = fonts.substr(start, end - start);
    ++lines;
    EXPECT_EQ(line.rfind("Liberation", 0), 0u) << line;
    // The columns end with emb, sub, uni, object number and generation.
    std::vector<std::string> columns;
    std::istringstream words(line);
    for (std::string word; words >> word;) columns.push_back(word);
    // Guards the index below, which counts back from the end and would otherwise run before the
    // first column.
    ASSERT_GE(columns.size(), 6u) << line;
    // Counted from the right because a font type may be several words, such as "CID TrueType". The
    // last five columns are emb, sub, uni, object number and generation, so this one is emb.
    EXPECT_EQ(columns[columns.size() - 5], "yes") << line;
  }
  // With no fonts listed the loop would have checked nothing and passed.
  EXPECT_GT(lines, 0u) << fonts;

  // Raw mode follows the order in which the text was drawn, which keeps the wrapped lines of a
  // memo together.
  const std::string text =
      WithoutBlanks(testing::RunTool("pdftotext -raw -enc UTF-8 " + testing::Quoted(pdf) + " -"));
  for (size_t i = 0; i < values.size(); ++i) {
    const bool printed = std::count(shipped.Unprinted.begin(), shipped.Unprinted.end(), shipped.Names[i]) == 0;
    // Checked in both directions: a value printed only through a composed line must be absent,
    // since the test fills the composed variable with a value of its own.
    EXPECT_EQ(text.find(WithoutBlanks(values[i])) != std::string::npos, printed) << shipped.Names[i];
  }

  // The first page at 50 dpi against the reviewed image: few pixels differ by more than 64 grey
  // levels. ORV_REFRESH_REPORT_IMAGES=1 (tools/refresh-report-images) writes the images instead.
  const QImage page = testing::RenderPdfPage(pdf, 50, Scratch.Path());
  const std::string reference =
      testing::ReferenceImagesFolder() + "/" + std::filesystem::path(shipped.File).stem().string() + ".png";
  // Any value turns this on, even 0 or an empty one. The test then ends without comparing, but
  // only after all the checks above have run.
  if (std::getenv("ORV_REFRESH_REPORT_IMAGES")) {
    ASSERT_TRUE(page.save(QString::fromStdString(reference)));
    return;
  }
  const QImage expected(QString::fromStdString(reference));
  ASSERT_FALSE(expected.isNull()) << reference;
  // The loops below read both images at the same coordinates, so a size mismatch must stop the
  // test first.
  ASSERT_EQ(page.size(), expected.size());
  // Counts pixels, not the size of their differences: a grey level off by 65 counts as much as
  // black against white, and one off by 64 does not count.
  int64_t differing = 0;
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < page.width(); ++x)
      differing += std::abs(qGray(page.pixel(x, y)) - qGray(expected.pixel(x, y))) > 64;
  // At 50 dpi an A4 page is about 413 by 585 pixels, so roughly 1200 may differ, which leaves room
  // for small shifts at the edges of letters.
  EXPECT_LT(double(differing), 0.005 * page.width() * page.height()) << differing << " pixels differ";
}

INSTANTIATE_TEST_SUITE_P(Reports, ShippedTemplates, ::testing::ValuesIn(Templates()),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the extension with its dot is dropped:
                           // CedolinoDomestico.fr3 runs as CedolinoDomestico. Stems must also be
                           // unique within the table.
                           return std::filesystem::path(info.param.File).stem().string();
                         });

}  // namespace
}  // namespace orv
