/*
 * Checks the relationship picker against the fixture's database and real Qt widgets: texts matched
 * to IDs, the wording of a relationship's name, and the month and year controls. The database
 * tests load a list through a query and compare its items; the last one needs no database and
 * works on the widgets alone. The date is set by the test in all three, so no expected value
 * depends on the day of the run.
 */
#include "app/core/ElencoRapporti.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>

#include "app/core/LetturaNumeri.h"
#include "app/core/SelettoreRapporto.h"
#include "app/core/SqlRapporti.h"
#include "testing/ui/ProgramFixture.h"

namespace orv {
namespace {

// The rows come from the attendance reasons, not from relationships: Carica asks nothing of a row
// but an ID column and whatever the callback reads.
TEST(ElencoRapporti, ItemsAndIdsStayIndexForIndexAndAnIndexOutsideAnswersZero) {
  testing::TProgramFixture programma(EncodeDate(2026, 3, 15));
  // Emptied first, so that the two rows inserted below are the whole table and the positions and
  // counts can be exact.
  programma.Execute("DELETE FROM CAUSALI_PRESENZA");
  programma.Execute("INSERT INTO CAUSALI_PRESENZA (CODICE, DESCRIZIONE) VALUES ('ORD', 'Ordinario')");
  programma.Execute("INSERT INTO CAUSALI_PRESENZA (CODICE, DESCRIZIONE) VALUES ('MAL', 'Malattia')");
  const std::string idOrd = programma.Value("SELECT ID FROM CAUSALI_PRESENZA WHERE CODICE='ORD'");
  const std::string idMal = programma.Value("SELECT ID FROM CAUSALI_PRESENZA WHERE CODICE='MAL'");

  TElencoRapporti elenco;
  // Sorting by CODICE puts MAL before ORD, the reverse of the insertion, so an ID paired by
  // insertion order instead of by row would fail the checks below.
  const auto query = CreaQuery("SELECT ID, CODICE, DESCRIZIONE FROM CAUSALI_PRESENZA ORDER BY CODICE");
  elenco.Carica(*query, [](TOrvQuery& riga) {
    return riga.FieldByName("CODICE")->AsString() + " - " + riga.FieldByName("DESCRIZIONE")->AsString();
  });
  EXPECT_EQ(elenco.Voci(), (std::vector<std::string>{"MAL - Malattia", "ORD - Ordinario"}));
  EXPECT_EQ(std::to_string(elenco.IDRapporto(0)), idMal);
  EXPECT_EQ(std::to_string(elenco.IDRapporto(1)), idOrd);
  EXPECT_EQ(elenco.IndiceDi(std::stoi(idOrd)), 1);
  // -1 is a combo with nothing selected, 2 is one past the last of two items and 100 lies far
  // outside.
  for (int fuori : {-1, 2, 100}) EXPECT_EQ(elenco.IDRapporto(fuori), 0) << fuori;

  QComboBox combo;
  MostraElenco(combo, elenco);
  EXPECT_EQ(combo.count(), 2);
  EXPECT_EQ(combo.currentText().toStdString(), "MAL - Malattia");
  EXPECT_EQ(std::to_string(IDRapportoSelezionato(combo, elenco)), idMal);

  // The combo still shows the old items until MostraElenco runs again; after it the index must be
  // -1, which IDRapporto turns into 0.
  elenco.Svuota();
  MostraElenco(combo, elenco);
  EXPECT_EQ(combo.currentIndex(), -1);
  EXPECT_EQ(IDRapportoSelezionato(combo, elenco), 0);
}

// Every picker names a relationship the same way; a missing first name or hiring date leaves no
// stray blank or dash behind, and an employer or worker gone is named as such, so that its
// relationship stays within reach.
TEST(ElencoRapporti, ARelationshipIsNamedByWorkerEmployerAndHiringDate) {
  testing::TProgramFixture programma(EncodeDate(2026, 3, 15));
  programma.Execute("INSERT INTO DATORI (COGNOME, NOME) VALUES ('Bianchi', 'Paolo')");
  programma.Execute("INSERT INTO DOMESTICI (COGNOME, NOME) VALUES ('D''Amico', 'Anna Maria')");
  // No NOME here, so the name must end at "Neri" without a trailing blank.
  programma.Execute("INSERT INTO DOMESTICI (COGNOME) VALUES ('Neri')");
  const std::string bianchi = programma.Value("SELECT ID FROM DATORI");
  const std::string damico = programma.Value("SELECT ID FROM DOMESTICI WHERE COGNOME='D''Amico'");
  const std::string neri = programma.Value("SELECT ID FROM DOMESTICI WHERE COGNOME='Neri'");
  programma.Execute("INSERT INTO RAPPORTI_LAVORO (IDDATORE, IDDOMESTICO, DATA_ASSUNZIONE) VALUES (" +
                    bianchi + ", " + damico + ", '2026-04-01')");
  programma.Execute("INSERT INTO RAPPORTI_LAVORO (IDDATORE, IDDOMESTICO) VALUES (" + bianchi +
                    ", " + neri + ")");
  // 999 here and 998 below match no row of their registries, which is how a relationship looks
  // once its employer or worker is gone.
  programma.Execute("INSERT INTO RAPPORTI_LAVORO (IDDATORE, IDDOMESTICO, DATA_ASSUNZIONE) VALUES "
                    "(999, " + neri + ", '2025-10-15')");
  programma.Execute("INSERT INTO RAPPORTI_LAVORO (IDDATORE, IDDOMESTICO, DATA_ASSUNZIONE) VALUES (" +
                    bianchi + ", 998, '2025-09-01')");

  TElencoRapporti elenco;
  CaricaElenco(elenco, TSceltaRapporti::PiuRecenti);
  // The list runs against the insertion order, not by hiring date: the relationship of 01/09/2025
  // was inserted last and comes first, ahead of 15/10/2025 and 01/04/2026.
  EXPECT_EQ(elenco.Voci(), (std::vector<std::string>{
                               "(lavoratore eliminato) - Bianchi Paolo - dal 01/09/2025",
                               "Neri - (datore eliminato) - dal 15/10/2025",
                               "Neri - Bianchi Paolo",
                               "D'Amico Anna Maria - Bianchi Paolo - dal 01/04/2026",
                           }));
}

TEST(ElencoRapporti, MonthAndYearStartAtTheClockAndAYearOutside1900To2100IsRefused) {
  testing::TFakeClock orologio(EncodeDate(2026, 3, 15) + EncodeTime(10, 15, 0, 0));
  QComboBox cbMese;
  QLineEdit edAnno;
  PreparaMeseAnno(cbMese, edAnno);
  ASSERT_EQ(cbMese.count(), 12);
  EXPECT_EQ(cbMese.itemText(0).toStdString(), "Gennaio");
  EXPECT_EQ(cbMese.itemText(11).toStdString(), "Dicembre");
  EXPECT_EQ(cbMese.currentText().toStdString(), "Marzo");
  // The selected month counts from 1 while the combo counts from 0: Marzo is item 2 and reads as
  // 3.
  EXPECT_EQ(MeseSelezionato(cbMese), 3);
  EXPECT_EQ(edAnno.text().toStdString(), "2026");

  // Blanks around the number are accepted, and both ends of the range, 1900 and 2100, belong to
  // it.
  for (const auto& [testo, anno] : std::vector<std::pair<std::string, int>>{
           {"2025", 2025}, {" 2024 ", 2024}, {"1900", 1900}, {"2100", 2100}}) {
    edAnno.setText(QString::fromStdString(testo));
    EXPECT_EQ(AnnoSelezionato(edAnno), anno) << testo;
  }
  // Three kinds of refusal with their own wording: a text that is no number, a number with
  // decimals, and a whole number outside the range, of which 2101 is the nearest above.
  for (const auto& [testo, messaggio] : std::vector<std::pair<std::string, std::string>>{
           {"", "Anno: valore non valido."},
           {"abcd", "Anno: valore non valido."},
           {"20.5", "Anno: valore non valido (senza decimali)."},
           {"0", "Anno: valore non valido (da 1900 a 2100)."},
           {"1", "Anno: valore non valido (da 1900 a 2100)."},
           {"2101", "Anno: valore non valido (da 1900 a 2100)."}}) {
    edAnno.setText(QString::fromStdString(testo));
    try {
      AnnoSelezionato(edAnno);
      // Without this line a year wrongly accepted would pass unnoticed, because the checks in the
      // catch block run only when something is thrown.
      ADD_FAILURE() << testo << " was read";
    } catch (const ENumeroNonValido& e) {
      EXPECT_EQ(e.Message, messaggio) << testo;
      EXPECT_EQ(e.Controllo, "edAnno");
    }
  }
}

}  // namespace
}  // namespace orv
