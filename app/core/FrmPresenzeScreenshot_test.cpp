// Draws the monthly attendance form on April 2026 on a real X server and checks the row colours:
// Easter Monday and Liberation Day on the holiday colour, the Sundays grey, an ordinary day on
// neither. The picture is kept as <build>/artifacts/FrmPresenze.png.
#include <gtest/gtest.h>

#include <QGuiApplication>

#include "app/core/FrmPresenze.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/Screenshot.h"

namespace orv {
namespace {

using TPL = TPresenzeLogica;

TEST(FrmPresenzeScreenshot, HolidayRowsAndSundaysStandOutByColour) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  testing::TProgramFixture programma(EncodeDate(2026, 3, 15) + EncodeTime(10, 15, 0, 0));
  programma.Execute("INSERT INTO DATORI (COGNOME,NOME) VALUES ('Bianchi','Anna')");
  programma.Execute("INSERT INTO DOMESTICI (COGNOME,NOME) VALUES ('Rossi','Maria')");
  programma.Execute("INSERT INTO RAPPORTI_LAVORO (IDDATORE,IDDOMESTICO,LIVELLO,ATTIVO) "
                    "VALUES (1,1,'B',True)");
  for (int giorno : {1, 3, 5})
    programma.Execute("INSERT INTO ORARIO_SETTIMANALE (IDRAPPORTO,GIORNO,ORE) VALUES (1," +
                      std::to_string(giorno) + ",8)");
  TFrmPresenze form;
  form.cbMese->setCurrentIndex(3);
  form.btnGenera->click();
  ASSERT_EQ(form.Grid->RowCount(), 31);

  const QImage image = testing::GrabWindow(form, "FrmPresenze");
  ASSERT_FALSE(image.isNull());
  // A day's row in the picture, a pixel inside its grid lines, from "Causale" to "Note".
  const auto riga = [&](int row) {
    const QRect griglia = testing::RectInWindow(*form.Grid);
    const QRect cella = form.Grid->CellRect(TPL::ColCausale, row)
                            .united(form.Grid->CellRect(TPL::ColNote, row));
    return cella.translated(griglia.topLeft()).adjusted(1, 1, -2, -2);
  };
  const auto festivo = [](QColor c) { return c == QColor(255, 239, 217); };
  const auto domenica = [](QColor c) { return c == QColor(232, 232, 232); };
  for (int row : {6, 25}) {  // Easter Monday, Liberation Day
    EXPECT_GT(testing::CountPixels(image, riga(row), festivo), riga(row).width() * 8) << row;
    EXPECT_EQ(testing::CountPixels(image, riga(row), domenica), 0) << row;
  }
  for (int row : {5, 12, 19, 26}) {
    EXPECT_GT(testing::CountPixels(image, riga(row), domenica), riga(row).width() * 8) << row;
    EXPECT_EQ(testing::CountPixels(image, riga(row), festivo), 0) << row;
  }
  EXPECT_EQ(testing::CountPixels(image, riga(1), festivo), 0);
  EXPECT_EQ(testing::CountPixels(image, riga(1), domenica), 0);
}

}  // namespace
}  // namespace orv
