/*
 * Checks the shared read-only list through two forms made of it, the attendance reasons and the
 * holidays. Casi() describes each form by its expected look and by a row that is written with SQL
 * while the form is open, and one test takes both through the same steps: look, refresh, keys,
 * close. The other two tests cover the navigator and the year columns of the holidays. The program
 * fixture is made before the form, which loads its rows as it is constructed.
 */
#include "app/core/FrmElencoRiferimento.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <functional>
#include <tuple>

#include "app/core/FrmCausaliPresenza.h"
#include "app/core/FrmFestivita.h"
#include "platform/ui/DBGrid.h"
#include "platform/ui/DBNavigator.h"
#include "testing/ui/ProgramFixture.h"

namespace orv {
namespace {

struct TCaso {
  const char* Nome;
  std::function<std::unique_ptr<TFrmElencoRiferimento>()> Crea;
  const char* Titolo;
  QSize Dimensione;
  const char* Informazione;
  std::vector<std::string> Colonne;  // the titles, in order
  const char* Tabella;
  const char* Inserimento;  // a row written behind the form
  const char* CampoNuovo;   // the field and value that tell the new row
  const char* ValoreNuovo;
};

// Built on the first call and kept, so the reference stays valid for the whole run.
const std::vector<TCaso>& Casi() {
  static const std::vector<TCaso> casi = {
      {"reasons",
       [] { return std::make_unique<TFrmCausaliPresenza>(); },
       "Causali presenze",
       {1080, 480},
       "Le colonne sono visuali e personalizzabili dal Designer. Modificare i flag con attenzione.",
       {"Codice", "Descrizione", "Retribuita", "Ore INPS", "Ferie", "13a", "TFR", "Attiva", "Ordine"},
       "CAUSALI_PRESENZA",
       "INSERT INTO CAUSALI_PRESENZA (CODICE,DESCRIZIONE,ORDINE) VALUES ('ZZZ','Nuova',1)",
       "CODICE",
       "ZZZ"},
      {"holidays",
       [] { return std::make_unique<TFrmFestivita>(); },
       "Tabella festività",
       {980, 520},
       "Festività nazionali e personalizzate. Per il Santo Patrono restano disponibili anche giorno "
       "e mese nell'anagrafica del datore di lavoro.",
       {"ID", "Descrizione", "Giorno", "Mese", "Dal", "Al", "Mobile", "Nazionale", "Patrono", "Attiva"},
       "FESTIVITA",
       "INSERT INTO FESTIVITA (DESCRIZIONE,GIORNO,MESE) VALUES ('Aaa nuova',1,1)",
       "DESCRIZIONE",
       "Aaa nuova"},
  };
  return casi;
}

std::vector<std::string> Titoli(const TDBGrid& grid) {
  std::vector<std::string> titoli;
  for (int c = 0; c < grid.model()->columnCount(); ++c)
    titoli.push_back(grid.model()->headerData(c, Qt::Horizontal).toString().toStdString());
  return titoli;
}

TEST(FrmElencoRiferimento, AReadOnlyListShowsRowsWrittenBehindItAfterAggiorna) {
  for (const TCaso& caso : Casi()) {
    SCOPED_TRACE(caso.Nome);
    // Each case starts from a freshly seeded program; declared before the form, it is also
    // destroyed after it.
    testing::TProgramFixture programma(EncodeDate(2026, 3, 15));
    auto form = caso.Crea();
    form->show();
    EXPECT_EQ(form->Caption(), caso.Titolo);
    EXPECT_EQ(form->size(), caso.Dimensione);
    EXPECT_EQ(form->lblInfo->text(), QString::fromUtf8(caso.Informazione));
    EXPECT_EQ(Titoli(*form->Grid), caso.Colonne);
    TDataSet& dati = *form->Grid->DataSource()->DataSet();
    const int64_t seminate = programma.Count(caso.Tabella);
    EXPECT_EQ(dati.RecordCount(), seminate);

    programma.Execute(caso.Inserimento);
    // The open list keeps the rows it has loaded: the new one is in the table but not yet in the
    // data set.
    EXPECT_EQ(dati.RecordCount(), seminate);
    QTest::mouseClick(form->btnAggiorna, Qt::LeftButton);
    EXPECT_EQ(dati.RecordCount(), seminate + 1);
    // The new row sorts first.
    EXPECT_EQ(dati.FieldByName(caso.CampoNuovo)->AsString(), caso.ValoreNuovo);

    // No cell opens an editor, and the grid's keys change nothing.
    QApplication::setActiveWindow(form.get());
    form->Grid->setFocus();
    for (int c = 0; c < form->Grid->model()->columnCount(); ++c) {
      EXPECT_FALSE(form->Grid->CanEditColumn(c)) << c;
      form->Grid->setCurrentIndex(form->Grid->model()->index(0, c));
      QTest::keyClicks(form->Grid, "7");
      EXPECT_FALSE(form->Grid->EditorMode()) << c;
    }
    // Insert would start a new record in a list that could be modified; here the state has to stay
    // dsBrowse.
    QTest::keyClick(form->Grid, Qt::Key_Insert);
    EXPECT_EQ(dati.State(), dsBrowse);
    EXPECT_FALSE(dati.CanModify());

    QTest::mouseClick(form->btnChiudi, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
    // Only the row written with SQL was added: neither the keys nor closing stored anything.
    EXPECT_EQ(programma.Count(caso.Tabella), seminate + 1);
  }
}

TEST(FrmElencoRiferimento, TheHolidaysNavigatorMovesButItsEditingButtonsStayDisabled) {
  testing::TProgramFixture programma(EncodeDate(2026, 3, 15));
  TFrmFestivita form;
  form.show();
  for (TNavigateBtn b : {nbInsert, nbDelete, nbEdit, nbPost})
    EXPECT_FALSE(form.Navigator->Button(b)->isEnabled()) << b;
  // Cancel and refresh are not among the buttons the form asks for, so they are hidden and not
  // merely disabled.
  for (TNavigateBtn b : {nbCancel, nbRefresh}) EXPECT_TRUE(form.Navigator->Button(b)->isHidden()) << b;
  EXPECT_TRUE(form.Navigator->Button(nbNext)->isEnabled());
  TDataSet& dati = *form.Grid->DataSource()->DataSet();
  QTest::mouseClick(form.Navigator->Button(nbLast), Qt::LeftButton);
  // Last leaves the cursor on the final record with Eof already true, without a further step.
  EXPECT_TRUE(dati.Eof());
  EXPECT_EQ(dati.RecNo(), dati.RecordCount());
  EXPECT_FALSE(form.Navigator->Button(nbInsert)->isEnabled());
}

TEST(FrmElencoRiferimento, AHolidayWithoutYearsShowsEmptyYearCells) {
  testing::TProgramFixture programma(EncodeDate(2026, 3, 15));
  // ANNO_DAL is left out and so stays null, while ANNO_AL is given: the row shows an empty Dal and
  // 2030 under Al.
  programma.Execute("INSERT INTO FESTIVITA (DESCRIZIONE,GIORNO,MESE,ANNO_AL) VALUES ('Aaa nuova',1,1,2030)");
  TFrmFestivita form;
  // Columns 1, 4 and 5 are Descrizione, Dal and Al.
  const QAbstractItemModel& righe = *form.Grid->model();
  // The new row sorts first; the seeded New Year's Day after it keeps its stored 0.
  for (const auto& [riga, colonna, atteso] : std::vector<std::tuple<int, int, const char*>>{
           {0, 1, "Aaa nuova"}, {0, 4, ""}, {0, 5, "2030"}, {1, 4, "0"}, {1, 5, ""}}) {
    EXPECT_EQ(righe.data(righe.index(riga, colonna)).toString().toStdString(), atteso) << riga << "," << colonna;
  }
}

}  // namespace
}  // namespace orv
