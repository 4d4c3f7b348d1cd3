// Draws the manual payslip items on a real X server with one item and checks that its amount is
// written in its cell while the grid's empty rows stay blank. The picture is kept as
// <build>/artifacts/FrmVociCedolino.png.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include "app/core/FrmVociCedolino.h"
#include "platform/ui/StringGrid.h"
#include "testing/ui/ProgramFixture.h"
#include "testing/ui/Screenshot.h"

namespace orv {
namespace {

bool Scuro(QColor c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; }

TEST(FrmVociCedolinoScreenshot, TheItemsAmountIsWrittenInItsCell) {
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run under Xvfb with QT_QPA_PLATFORM=xcb";
  testing::TProgramFixture programma(EncodeDate(2026, 3, 15));
  programma.Execute("INSERT INTO VOCI_CEDOLINO (IDCEDOLINO,IDRAPPORTO,ANNO,MESE,ORDINE,CODICE,"
                    "DESCRIZIONE,QUANTITA,BASE,ALIQUOTA,IMPORTO,TIPO,MANUALE) VALUES (0,7,2026,3,"
                    "70,'VITALL','Indennita vitto e alloggio',2,50,10,110,'COMPETENZA',True)");
  const auto form = TFrmVociCedolino::CreatePeriodo(nullptr, 3, 2026, 7);
  form->Grid->SetRowCount(4);  // room for empty rows to compare with
  const QImage immagine = testing::GrabWindow(*form, "FrmVociCedolino");
  ASSERT_FALSE(immagine.isNull());
  const QPoint griglia = testing::RectInWindow(*form->Grid).topLeft();
  auto cella = [&](int colonna, int riga) {
    return form->Grid->CellRect(colonna, riga).adjusted(2, 2, -2, -2).translated(griglia);
  };
  EXPECT_GT(testing::CountPixels(immagine, cella(5, 1), Scuro), 10) << "\"110,00\"";
  EXPECT_GT(testing::CountPixels(immagine, cella(2, 1), Scuro), 10) << "the description";
  EXPECT_EQ(testing::CountPixels(immagine, cella(5, 2), Scuro), 0);
  EXPECT_EQ(testing::CountPixels(immagine, cella(2, 3), Scuro), 0);
}

}  // namespace
}  // namespace orv
