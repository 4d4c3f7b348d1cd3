// Draws the weekly schedule form with a saved week on a real X server: the loaded times show as
// dark text in their cells and an empty day's band cells stay blank. The picture is kept as
// <build>/artifacts/FrmOrarioSettimanale.png.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "app/core/FrmOrarioSettimanale.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/Screenshot.h"

namespace orv {
namespace {

using Col = TOrarioSettimanaleLogica::TColonna;

TEST(FrmOrarioSettimanaleScreenshot, TheSavedWeekShowsInTheGrid) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  testing::TProgramFixture programma(EncodeDate(2026, 3, 15) + EncodeTime(10, 15, 0, 0));
  programma.Execute("INSERT INTO DATORI (COGNOME,NOME) VALUES ('Bianchi','Anna')");
  programma.Execute("INSERT INTO DOMESTICI (COGNOME,NOME) VALUES ('Rossi','Maria')");
  programma.Execute("INSERT INTO RAPPORTI_LAVORO (IDDATORE,IDDOMESTICO,LIVELLO,ORE_SETTIMANALI,"
                    "TIPO_ORARIO,ATTIVO) VALUES (1,1,'B',8,'FISSO',True)");
  programma.Execute("INSERT INTO ORARIO_SETTIMANALE (IDRAPPORTO,GIORNO,ORA_INIZIO_1,ORA_FINE_1,"
                    "ORE,LAVORATIVO,RIPOSO) VALUES (1,1,'08:00','16:00',8,True,False)");
  TFrmOrarioSettimanale form;
  ASSERT_EQ(form.Grid->Cells(Col::ColInizio1, 1), "08:00");

  const QImage image = testing::GrabWindow(form, "FrmOrarioSettimanale");
  ASSERT_FALSE(image.isNull());
  const auto cella = [&](int col, int row) { return testing::CellInWindow(*form.Grid, col, row); };
  EXPECT_GT(testing::CountPixels(image, cella(Col::ColInizio1, 1), testing::Dark), 20);
  EXPECT_GT(testing::CountPixels(image, cella(Col::ColOre, 1), testing::Dark), 20);
  EXPECT_EQ(testing::CountPixels(image, cella(Col::ColInizio1, 2), testing::Dark), 0);
}

}  // namespace
}  // namespace orv
